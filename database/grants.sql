-- Rights of the application role and of the logins over every schema, table, sequence and
-- routine. Run by the install and again after each migration, so what a migration creates
-- gets the same rights; a routine that needs other rights gets them here, not in its
-- migration (they would be reset).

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

-- The change stamps are the triggers' own record (they run with the owner's rights) and
-- stay readable by every login: a list learns from them that an asset it showed was
-- deleted, which no row of the asset's company tells any more. Nobody writes them by hand.
REVOKE INSERT, UPDATE, DELETE ON kavro_fis.bem_alteracao FROM kavro_user;
