-- The session's company, the login's permissions, the role password check and the small
-- helper functions of schema kavro.

-- The company lives in the session: unset reads 0, set reads back, bad codes are refused.
DO $$
BEGIN
  ASSERT kavro.pkg_kavro_get_empresa() = 0, 'company of a new session must be 0';
  CALL kavro.pkg_kavro_set_empresa(12);
  ASSERT kavro.pkg_kavro_get_empresa() = 12, 'company must read back 12';
  CALL kavro.pkg_kavro_set_empresa(0);
  ASSERT kavro.pkg_kavro_get_empresa() = 0, 'company 0 must be accepted';
END $$;

DO $$
DECLARE
  bad numeric;
BEGIN
  FOREACH bad IN ARRAY ARRAY[-1, 1.5, 10000, NULL]::numeric[] LOOP
    BEGIN
      CALL kavro.pkg_kavro_set_empresa(bad);
      RAISE EXCEPTION 'company % was accepted', bad;
    EXCEPTION WHEN invalid_parameter_value THEN
      NULL;
    END;
  END LOOP;
  ASSERT kavro.pkg_kavro_get_empresa() = 0, 'a refused company must leave the session as it was';
END $$;

-- Permissions follow the session's login; a login without a row may do nothing.
-- Roles are cluster-wide: made once, kept for later runs.
DO $$
DECLARE
  r text;
BEGIN
  FOREACH r IN ARRAY ARRAY['kavro_teste_a', 'kavro_teste_b', 'kavro_teste_c'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
      EXECUTE format('CREATE ROLE %I NOLOGIN NOINHERIT', r);
    END IF;
    EXECUTE format('GRANT kavro_user TO %I', r);
  END LOOP;
END $$;
INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Um'), (2, 'Dois'), (3, 'Três');
INSERT INTO kavro.usuario_permissao (username, no_insert, no_update, no_delete, todas_empresas)
VALUES ('kavro_teste_a', 0, 0, 0, 1), ('kavro_teste_b', 1, 0, 1, 0);
INSERT INTO kavro.usuario_empresa VALUES ('kavro_teste_b', 2);

SET SESSION AUTHORIZATION kavro_teste_a;
SET ROLE kavro_user;
DO $$
BEGIN
  ASSERT (kavro.pkg_kavro_get_no_insert(), kavro.pkg_kavro_get_no_update(), kavro.pkg_kavro_get_no_delete())
         = (0::numeric, 0::numeric, 0::numeric), 'full login must have no restriction';
  ASSERT kavro.permissao_empresa(3) = 1, 'full login may use every company';
  ASSERT (SELECT array_agg(codigo_empresa ORDER BY codigo_empresa) FROM kavro.empresas_permitidas) = '{1,2,3}';
END $$;
RESET SESSION AUTHORIZATION;

SET SESSION AUTHORIZATION kavro_teste_b;
SET ROLE kavro_user;
DO $$
BEGIN
  ASSERT (kavro.pkg_kavro_get_no_insert(), kavro.pkg_kavro_get_no_update(), kavro.pkg_kavro_get_no_delete())
         = (1::numeric, 0::numeric, 1::numeric), 'restricted login flags';
  ASSERT kavro.permissao_empresa(2) = 1 AND kavro.permissao_empresa(1) = 0, 'restricted login companies';
  ASSERT (SELECT array_agg(codigo_empresa) FROM kavro.empresas_permitidas) = '{2}';
END $$;
RESET SESSION AUTHORIZATION;

SET SESSION AUTHORIZATION kavro_teste_c;
SET ROLE kavro_user;
DO $$
BEGIN
  ASSERT (kavro.pkg_kavro_get_no_insert(), kavro.pkg_kavro_get_no_update(), kavro.pkg_kavro_get_no_delete())
         = (1::numeric, 1::numeric, 1::numeric), 'a login without permissions may do nothing';
  ASSERT kavro.permissao_empresa(1) = 0;
  ASSERT NOT EXISTS (SELECT 1 FROM kavro.empresas_permitidas);
END $$;
RESET SESSION AUTHORIZATION;

-- The role password: right passes, wrong and null fail with invalid_password; the hash is
-- not the password.
CALL kavro.pkg_kavro_define_senha_papel('SEGREDO29');
DO $$
BEGIN
  PERFORM kavro.pkg_kavro_verifica_senha_papel('SEGREDO29');
  BEGIN
    PERFORM kavro.pkg_kavro_verifica_senha_papel('segredo29');
    RAISE EXCEPTION 'a wrong password passed';
  EXCEPTION WHEN invalid_password THEN NULL;
  END;
  BEGIN
    PERFORM kavro.pkg_kavro_verifica_senha_papel(NULL);
    RAISE EXCEPTION 'a null password passed';
  EXCEPTION WHEN invalid_password THEN NULL;
  END;
  ASSERT (SELECT hash_senha NOT LIKE '%SEGREDO29%' FROM kavro.senha_papel), 'password stored in clear';
END $$;

-- Helpers: digits of a text, first day of a month, text form of values for searching.
DO $$
BEGIN
  ASSERT kavro.so_numero('12.345.678/0001-95') = '12345678000195';
  ASSERT kavro.so_numero('sem dígitos') IS NULL;
  ASSERT kavro.primeiro_dia_mes('2024-02-29 17:45:10') = '2024-02-01 00:00:00';
  ASSERT kavro.txt(1234.500::numeric) = '1234,5';
  ASSERT kavro.txt(10::numeric) = '10';
  ASSERT kavro.txt(7) = '7';
  ASSERT kavro.txt('2024-03-05 10:00'::timestamp) = '05/03/2024';
  ASSERT kavro.txt('2024-03-05'::date) = '05/03/2024';
  ASSERT kavro.txt('abc'::varchar) = 'abc';
END $$;
