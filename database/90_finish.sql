-- Last step of the install: what spans every schema.

-- Companies the session's login may use (needs kavro_fis.empresa).
CREATE VIEW kavro.empresas_permitidas AS
  SELECT e.codigo_empresa
    FROM kavro.usuario_empresa e
   WHERE e.username = session_user
  UNION
  SELECT e.codigo_empresa
    FROM kavro_fis.empresa e
    JOIN kavro.usuario_permissao p ON p.username = session_user AND p.todas_empresas = 1;

-- Creation user and date on every table that keeps them.
DO $$
DECLARE
  t record;
BEGIN
  FOR t IN
    SELECT c.table_schema, c.table_name
      FROM information_schema.columns c
      JOIN information_schema.tables tb
        ON tb.table_schema = c.table_schema AND tb.table_name = c.table_name
       AND tb.table_type = 'BASE TABLE'
     WHERE c.table_schema LIKE 'kavro%' AND c.column_name IN ('usuario_criacao', 'data_criacao')
     GROUP BY c.table_schema, c.table_name
    HAVING count(*) = 2
  LOOP
    EXECUTE format('CREATE TRIGGER tg_criacao BEFORE INSERT OR UPDATE ON %I.%I '
                   'FOR EACH ROW EXECUTE FUNCTION kavro.tg_criacao()', t.table_schema, t.table_name);
  END LOOP;
END $$;

-- The application role works on the business schemas; logins get nothing until they have
-- passed the role password check and run SET ROLE kavro_user.
DO $$
DECLARE
  s text;
BEGIN
  FOREACH s IN ARRAY ARRAY['kavro_fis', 'kavro_mat', 'kavro_man', 'kavro_fro', 'kavro_rh', 'kavro_ger', 'kavro_ven'] LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO kavro_user', s);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO kavro_user', s);
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO kavro_user', s);
    EXECUTE format('REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA %I FROM PUBLIC', s);
    EXECUTE format('REVOKE EXECUTE ON ALL PROCEDURES IN SCHEMA %I FROM PUBLIC', s);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO kavro_user', s);
    EXECUTE format('GRANT EXECUTE ON ALL PROCEDURES IN SCHEMA %I TO kavro_user', s);
  END LOOP;
END $$;

-- Schema kavro: logins reach the password check; the application role reads the options
-- and permissions and runs the shared routines, but cannot change who may do what.
GRANT USAGE ON SCHEMA kavro TO PUBLIC;
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA kavro FROM PUBLIC;
REVOKE EXECUTE ON ALL PROCEDURES IN SCHEMA kavro FROM PUBLIC;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA kavro TO kavro_user;
GRANT EXECUTE ON PROCEDURE kavro.set_nls_parameters(), kavro.pkg_kavro_set_empresa(numeric) TO kavro_user;
GRANT EXECUTE ON FUNCTION kavro.pkg_kavro_verifica_senha_papel(text) TO PUBLIC;
GRANT SELECT ON kavro.config_kavro, kavro.usuario_permissao, kavro.usuario_empresa,
                kavro.empresas_permitidas TO kavro_user;
