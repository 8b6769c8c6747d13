-- Schemas of the suite, the application role and the extensions the server code needs.
-- Roles are cluster-wide: they are created here only when missing, so the script also
-- runs on a server where another database of the suite made them already.

CREATE EXTENSION IF NOT EXISTS pgcrypto;

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kavro_user') THEN
    CREATE ROLE kavro_user NOLOGIN;
  END IF;
END $$;

CREATE SCHEMA kavro;
CREATE SCHEMA kavro_fis;
CREATE SCHEMA kavro_mat;
CREATE SCHEMA kavro_man;
CREATE SCHEMA kavro_fro;
CREATE SCHEMA kavro_rh;
CREATE SCHEMA kavro_ger;
CREATE SCHEMA kavro_ven;
