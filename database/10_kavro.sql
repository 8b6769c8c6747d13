-- Schema kavro: the suite's shared configuration, the session's company, the user's
-- permissions and small helper functions that every schema uses.

-- Suite options; always exactly one row.
CREATE TABLE kavro.config_kavro (
  id_config             numeric(1) NOT NULL DEFAULT 1 PRIMARY KEY CHECK (id_config = 1),
  ativar_bem_aquisicao  numeric(1) NOT NULL DEFAULT 0 CHECK (ativar_bem_aquisicao IN (0, 1))
);
INSERT INTO kavro.config_kavro DEFAULT VALUES;

-- Hash of the application role's password. Nobody but the owner reads it; the check
-- below runs with the owner's rights and answers only right or wrong.
CREATE TABLE kavro.senha_papel (
  id_senha    numeric(1) NOT NULL DEFAULT 1 PRIMARY KEY CHECK (id_senha = 1),
  hash_senha  text NOT NULL
);
REVOKE ALL ON kavro.senha_papel FROM PUBLIC;

-- What a database login may do in the module. A login without a row may do nothing.
CREATE TABLE kavro.usuario_permissao (
  username        varchar(63) NOT NULL PRIMARY KEY,
  no_insert       numeric(1) NOT NULL DEFAULT 0 CHECK (no_insert IN (0, 1)),
  no_update       numeric(1) NOT NULL DEFAULT 0 CHECK (no_update IN (0, 1)),
  no_delete       numeric(1) NOT NULL DEFAULT 0 CHECK (no_delete IN (0, 1)),
  todas_empresas  numeric(1) NOT NULL DEFAULT 0 CHECK (todas_empresas IN (0, 1))
);

-- Companies a login may work in, when it is not allowed all of them.
CREATE TABLE kavro.usuario_empresa (
  username        varchar(63) NOT NULL REFERENCES kavro.usuario_permissao ON DELETE CASCADE,
  codigo_empresa  numeric(4) NOT NULL,
  PRIMARY KEY (username, codigo_empresa)
);

-- Sets the role password (owner only): kept as a bcrypt hash, never in clear.
CREATE PROCEDURE kavro.pkg_kavro_define_senha_papel(p_senha text)
LANGUAGE plpgsql AS $$
BEGIN
  IF NULLIF(p_senha, '') IS NULL THEN
    RAISE EXCEPTION 'Senha do papel da aplicação não informada' USING ERRCODE = '22023';
  END IF;
  INSERT INTO kavro.senha_papel (hash_senha) VALUES (public.crypt(p_senha, public.gen_salt('bf', 8)))
  ON CONFLICT (id_senha) DO UPDATE SET hash_senha = EXCLUDED.hash_senha;
END $$;
REVOKE ALL ON PROCEDURE kavro.pkg_kavro_define_senha_papel(text) FROM PUBLIC;

-- The gate before "SET ROLE kavro_user": PostgreSQL has no role password, so the session
-- proves it knows it here. Security definer so that the hash stays unreadable to logins.
CREATE FUNCTION kavro.pkg_kavro_verifica_senha_papel(p_senha text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_hash text;
BEGIN
  SELECT hash_senha INTO v_hash FROM kavro.senha_papel;
  IF v_hash IS NULL OR p_senha IS NULL OR public.crypt(p_senha, v_hash) <> v_hash THEN
    RAISE EXCEPTION 'Senha do papel da aplicação inválida' USING ERRCODE = '28P01';
  END IF;
END $$;

-- Session language settings the module relies on: day-month-year dates.
CREATE PROCEDURE kavro.set_nls_parameters()
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('datestyle', 'ISO, DMY', false);
  PERFORM set_config('intervalstyle', 'postgres', false);
END $$;

-- The session's company, kept in a session setting.
CREATE PROCEDURE kavro.pkg_kavro_set_empresa(p_empresa numeric)
LANGUAGE plpgsql AS $$
BEGIN
  IF p_empresa IS NULL OR p_empresa < 0 OR p_empresa <> trunc(p_empresa) OR p_empresa > 9999 THEN
    RAISE EXCEPTION 'Código de empresa inválido: %', coalesce(p_empresa::text, 'nulo')
      USING ERRCODE = '22023';
  END IF;
  PERFORM set_config('kavro.empresa', p_empresa::text, false);
END $$;

CREATE FUNCTION kavro.pkg_kavro_get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('kavro.empresa', true), '')::numeric, 0)
$$;

-- Permission flags of the session's login: 1 when it may not insert, update, delete.
CREATE FUNCTION kavro.pkg_kavro_permissao_usuario(p_coluna text) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT CASE p_coluna WHEN 'NO_INSERT' THEN p.no_insert
                                        WHEN 'NO_UPDATE' THEN p.no_update
                                        WHEN 'NO_DELETE' THEN p.no_delete END
                     FROM kavro.usuario_permissao p
                    WHERE p.username = session_user), 1)
$$;

CREATE FUNCTION kavro.pkg_kavro_get_no_insert() RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT kavro.pkg_kavro_permissao_usuario('NO_INSERT') $$;
CREATE FUNCTION kavro.pkg_kavro_get_no_update() RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT kavro.pkg_kavro_permissao_usuario('NO_UPDATE') $$;
CREATE FUNCTION kavro.pkg_kavro_get_no_delete() RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT kavro.pkg_kavro_permissao_usuario('NO_DELETE') $$;

-- 1 when the session's login may use the company, else 0.
CREATE FUNCTION kavro.permissao_empresa(p_codigo numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM kavro.usuario_permissao p
                            WHERE p.username = session_user AND p.todas_empresas = 1)
                OR EXISTS (SELECT 1 FROM kavro.usuario_empresa e
                            WHERE e.username = session_user AND e.codigo_empresa = p_codigo)
              THEN 1 ELSE 0 END
$$;

CREATE FUNCTION kavro.primeiro_dia_mes(p_data timestamp) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT date_trunc('month', p_data)::timestamp(0) $$;

-- The digits of a text; null when there are none (empty text is null in the suite).
CREATE FUNCTION kavro.so_numero(p_texto text) RETURNS varchar
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), '') $$;

-- Text form of a value as users type it, for searching columns that are not text:
-- numbers with a decimal comma and no trailing zeros, dates as DD/MM/YYYY.
CREATE FUNCTION kavro.txt(p numeric) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT replace(trim_scale(p)::text, '.', ',') $$;
CREATE FUNCTION kavro.txt(p timestamp) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT to_char(p, 'DD/MM/YYYY') $$;
CREATE FUNCTION kavro.txt(p timestamptz) RETURNS text
LANGUAGE sql STABLE STRICT AS $$ SELECT to_char(p, 'DD/MM/YYYY') $$;
CREATE FUNCTION kavro.txt(p text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT p $$;

-- Creation user and date of a new row come from the server, whatever the client sent;
-- an update never changes them.
CREATE FUNCTION kavro.tg_criacao() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    NEW.usuario_criacao := session_user;
    NEW.data_criacao := date_trunc('second', localtimestamp);
  ELSE
    NEW.usuario_criacao := OLD.usuario_criacao;
    NEW.data_criacao := OLD.data_criacao;
  END IF;
  RETURN NEW;
END $$;
