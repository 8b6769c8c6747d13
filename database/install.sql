-- Creates the suite's schemas, tables and server code on an empty database, at version 1
-- of the schema (scripts/upgrade-schema then applies migrations/):
--   KAVRO_ROLE_PASSWORD=… psql -X -d DB -f database/install.sql
-- (scripts/install-schema does this, then the upgrade). The role password is read from the
-- environment, never from the command line, and stored only as a hash. Everything runs in
-- one transaction: an error leaves the database as it was.
\set ON_ERROR_STOP on
\getenv role_password KAVRO_ROLE_PASSWORD
BEGIN;
\ir 00_base.sql
\ir 10_kavro.sql
\ir 20_suite.sql
\ir 30_kavro_fis.sql
\ir 31_fis_routines.sql
\ir 32_depreciacao.sql
\ir 40_kavro_fro.sql
\ir 41_fro_routines.sql
\ir 50_kavro_man.sql
\ir 60_bem_alteracao.sql
\ir 90_finish.sql
\ir versao.sql
\if :{?role_password}
-- psql writes the password into the statement text: keep this one statement out of the
-- server's logs, whatever they are set to record.
SET LOCAL log_statement = 'none';
SET LOCAL log_min_duration_statement = -1;
SET LOCAL log_min_duration_sample = -1;
SET LOCAL log_min_error_statement = 'panic';
CALL kavro.pkg_kavro_define_senha_papel(:'role_password');
\endif
COMMIT;
