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

\ir grants.sql
