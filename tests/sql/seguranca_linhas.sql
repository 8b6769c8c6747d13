-- What each login may read and write of the module's data, enforced by the server: its
-- companies (kavro.usuario_empresa, or all of them) and its asset rights
-- (kavro.usuario_permissao), through the application role as any tool would use it.

INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'EMPRESA UM'), (2, 'EMPRESA DOIS');
INSERT INTO kavro_fis.categoria (id_categoria, descricao) VALUES (1, 'VEICULOS');
INSERT INTO kavro_fis.marca_bem (id_marca_bem, codigo_marca_bem, descricao) VALUES (1, 1, 'MARCA');
INSERT INTO kavro_fis.modelo_bem (id_modelo_bem, id_marca_bem, codigo_modelo_bem, descricao) VALUES (1, 1, 1, 'MODELO');
INSERT INTO kavro_fis.local (id_local, descricao) VALUES (1, 'GALPAO 1'), (2, 'GALPAO 2');
-- 1 and 3 in company 1, 2 and 4 in company 2; 3 and 4 have nothing hanging off them
INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, id_marca_bem, id_modelo_bem,
                           data_aquisicao, id_local)
VALUES (1, 1, 101, 'CAMINHAO UM', 1, 1, 1, '2024-01-10', 1),
       (2, 2, 201, 'CAMINHAO DOIS', 1, 1, 1, '2024-01-10', 1),
       (3, 1, 102, 'MESA UM', 1, 1, 1, '2024-01-10', 1),
       (4, 2, 202, 'MESA DOIS', 1, 1, 1, '2024-01-10', 1);
INSERT INTO kavro_fro.equipamento (codigo_equipamento, id_bem) VALUES (10, 1), (20, 2);
INSERT INTO kavro_man.objeto_industria (sequencial_objeto_industria, id_bem) VALUES (100, 1), (200, 2);
INSERT INTO kavro_fis.historico_bem (id_historico_bem, id_bem, tipo, nome_campo) VALUES (-1, 1, 3, 'ID_LOCAL'), (-2, 2, 3, 'ID_LOCAL');

CREATE TEMP TABLE caso (
  ordem     serial,
  login     text,
  -- 'sem_permissao': kavro_manutencao with its permission row deleted
  comando   text,   -- a count(*) query, or a write whose affected rows are counted
  esperado  text    -- the count, or 'recusa' for a refusal (42501)
);
GRANT SELECT ON caso TO PUBLIC;

INSERT INTO caso (login, comando, esperado) VALUES
  -- reads
  ('kavro_gestor', 'SELECT count(*) FROM kavro_fis.bem', '4'),
  ('kavro_frota', 'SELECT count(*) FROM kavro_fis.bem', '2'),
  ('kavro_frota', 'SELECT count(*) FROM kavro_fis.bem WHERE codigo_empresa = 2', '0'),
  ('kavro_manutencao', 'SELECT count(*) FROM kavro_fis.bem', '2'),
  ('sem_permissao', 'SELECT count(*) FROM kavro_fis.bem', '0'),
  ('kavro_gestor', 'SELECT count(*) FROM kavro_fro.equipamento', '2'),
  ('kavro_frota', 'SELECT count(*) FROM kavro_fro.equipamento WHERE id_bem = 2', '0'),
  ('kavro_frota', 'SELECT count(*) FROM kavro_man.objeto_industria', '1'),
  ('kavro_frota', 'SELECT count(*) FROM kavro_fis.historico_bem', '1'),
  ('sem_permissao', 'SELECT count(*) FROM kavro_fro.equipamento', '0'),
  -- updates inside and outside the login's companies
  ('kavro_gestor', 'UPDATE kavro_fis.bem SET descricao = ''X'' WHERE id_bem = 2', '1'),
  ('kavro_frota', 'UPDATE kavro_fis.bem SET descricao = ''X'' WHERE id_bem = 1', '1'),
  ('kavro_frota', 'UPDATE kavro_fis.bem SET descricao = ''X'' WHERE id_bem = 2', '0'),
  ('kavro_manutencao', 'UPDATE kavro_fis.bem SET descricao = ''X''', '2'),
  ('sem_permissao', 'UPDATE kavro_fis.bem SET descricao = ''X''', '0'),
  ('kavro_frota', 'UPDATE kavro_fro.equipamento SET numero_placa = ''ABC1234'' WHERE codigo_equipamento = 10', '1'),
  ('kavro_frota', 'UPDATE kavro_fro.equipamento SET numero_placa = ''ABC1234'' WHERE codigo_equipamento = 20', '0'),
  -- company moves: out of one's companies is refused, in from outside finds nothing
  ('kavro_gestor', 'UPDATE kavro_fis.bem SET codigo_empresa = 2 WHERE id_bem = 1', '1'),
  ('kavro_frota', 'UPDATE kavro_fis.bem SET codigo_empresa = 2 WHERE id_bem = 1', 'recusa'),
  ('kavro_frota', 'UPDATE kavro_fis.bem SET codigo_empresa = 1 WHERE id_bem = 2', '0'),
  ('kavro_frota', 'UPDATE kavro_fro.equipamento SET id_bem = 2 WHERE codigo_equipamento = 10', 'recusa'),
  -- inserts: the company and the insert right
  ('kavro_gestor', 'INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, '
                   'id_marca_bem, id_modelo_bem, data_aquisicao) VALUES (9, 2, 9, ''N'', 1, 1, 1, ''2024-01-10'')', '1'),
  ('kavro_frota', 'INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, '
                  'id_marca_bem, id_modelo_bem, data_aquisicao) VALUES (9, 1, 9, ''N'', 1, 1, 1, ''2024-01-10'')', 'recusa'),
  ('kavro_frota', 'INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, '
                  'id_marca_bem, id_modelo_bem, data_aquisicao) VALUES (9, 2, 9, ''N'', 1, 1, 1, ''2024-01-10'')', 'recusa'),
  ('sem_permissao', 'INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, '
                    'id_marca_bem, id_modelo_bem, data_aquisicao) VALUES (9, 1, 9, ''N'', 1, 1, 1, ''2024-01-10'')', 'recusa'),
  ('kavro_frota', 'INSERT INTO kavro_fro.equipamento (codigo_equipamento, id_bem) VALUES (30, 3)', '1'),
  ('kavro_frota', 'INSERT INTO kavro_fro.equipamento (codigo_equipamento, id_bem) VALUES (40, 4)', 'recusa'),
  ('kavro_frota', 'INSERT INTO kavro_fis.historico_bem (id_historico_bem, id_bem, tipo, nome_campo) '
                  'VALUES (9, 2, 3, ''ID_LOCAL'')', 'recusa'),
  -- an aggregate must be visible at both ends
  ('kavro_gestor', 'INSERT INTO kavro_fis.bem_agregado (id_bem_agregado, id_bem, id_agregado) VALUES (1, 1, 4)', '1'),
  ('kavro_frota', 'INSERT INTO kavro_fis.bem_agregado (id_bem_agregado, id_bem, id_agregado) VALUES (1, 1, 4)', 'recusa'),
  -- deletes: the delete right, and only visible rows
  ('kavro_gestor', 'DELETE FROM kavro_fis.bem WHERE id_bem = 4', '1'),
  ('kavro_frota', 'DELETE FROM kavro_fis.bem WHERE id_bem = 3', 'recusa'),
  ('kavro_frota', 'DELETE FROM kavro_fis.historico_bem WHERE id_bem = 2', '0'),
  ('kavro_frota', 'DELETE FROM kavro_fis.historico_bem', '1'),
  -- the change stamps are the triggers' alone
  ('kavro_gestor', 'DELETE FROM kavro_fis.bem_alteracao', 'recusa');

-- Each case runs in a subtransaction that is always rolled back, so that cases do not
-- meet; the session's authorization and role go back with it.
DO $$
DECLARE
  c record;
  v_login text;
  v_obtido text;
  v_linhas bigint;
  v_falhas text[] := '{}';
BEGIN
  FOR c IN SELECT * FROM caso ORDER BY ordem LOOP
    v_login := CASE c.login WHEN 'sem_permissao' THEN 'kavro_manutencao' ELSE c.login END;
    BEGIN
      IF c.login = 'sem_permissao' THEN
        DELETE FROM kavro.usuario_permissao WHERE username = 'kavro_manutencao';
      END IF;
      EXECUTE format('SET SESSION AUTHORIZATION %I', v_login);
      SET ROLE kavro_user;
      IF c.comando LIKE 'SELECT%' THEN
        EXECUTE c.comando INTO v_linhas;
      ELSE
        EXECUTE c.comando;
        GET DIAGNOSTICS v_linhas = ROW_COUNT;
      END IF;
      v_obtido := v_linhas::text;
      RAISE EXCEPTION USING ERRCODE = 'KV000';
    EXCEPTION
      WHEN SQLSTATE 'KV000' THEN NULL;
      WHEN insufficient_privilege THEN v_obtido := 'recusa';
    END;
    IF v_obtido IS DISTINCT FROM c.esperado THEN
      v_falhas := v_falhas || format('%s: %s -> %s, esperado %s', c.login, c.comando, v_obtido, c.esperado);
    END IF;
  END LOOP;
  ASSERT session_user = current_user, 'a sessão voltou ao administrador';
  ASSERT cardinality(v_falhas) = 0, E'casos errados:\n' || array_to_string(v_falhas, E'\n');
END $$;

-- The bookkeeping triggers work for a limited login and reach what it cannot see itself.
SET SESSION AUTHORIZATION kavro_frota;
SET ROLE kavro_user;
UPDATE kavro_fis.bem SET id_local = 2 WHERE id_bem = 1;
RESET ROLE;
RESET SESSION AUTHORIZATION;
DO $$
BEGIN
  ASSERT (SELECT count(*) FROM kavro_fis.historico_bem WHERE id_bem = 1 AND usuario = 'kavro_frota') = 1,
    'histórico de localização gravado';
  ASSERT EXISTS (SELECT 1 FROM kavro_fis.bem_alteracao WHERE id_bem = 1), 'alteração carimbada';
END $$;

-- The aggregated write-off runs across companies, but only from an asset the caller sees.
INSERT INTO kavro_fis.bem_agregado (id_bem_agregado, id_bem, id_agregado) VALUES (1, 1, 4), (2, 2, 3);
SET SESSION AUTHORIZATION kavro_frota;
SET ROLE kavro_user;
CALL kavro_fis.pkg_bem_baixar_bens_agregados(1, '2024-06-01', NULL, 'VENDA');
DO $$
BEGIN
  CALL kavro_fis.pkg_bem_baixar_bens_agregados(2, '2024-06-01', NULL, 'VENDA');
  RAISE EXCEPTION 'baixa a partir de um bem de outra empresa aceita';
EXCEPTION WHEN raise_exception THEN
  ASSERT SQLERRM = 'Bem 2 não encontrado.', SQLERRM;
END $$;
RESET ROLE;
RESET SESSION AUTHORIZATION;
DO $$
BEGIN
  ASSERT (SELECT data_baixa FROM kavro_fis.bem WHERE id_bem = 4) = '2024-06-01', 'agregado de outra empresa baixado';
  ASSERT (SELECT data_baixa FROM kavro_fis.bem WHERE id_bem = 3) IS NULL, 'nada baixado pelo bem invisível';
END $$;

-- A refused right says which one, in the user's words.
SET SESSION AUTHORIZATION kavro_frota;
SET ROLE kavro_user;
DO $$
BEGIN
  DELETE FROM kavro_fis.bem WHERE id_bem = 3;
  RAISE EXCEPTION 'exclusão aceita';
EXCEPTION WHEN insufficient_privilege THEN
  ASSERT SQLERRM = 'Você não tem permissão para excluir bens.', SQLERRM;
END $$;
RESET ROLE;
RESET SESSION AUTHORIZATION;

-- The vehicle and equipment rows carry their asset's company, whatever the client sends,
-- and follow the asset to another company.
SET SESSION AUTHORIZATION kavro_frota;
SET ROLE kavro_user;
UPDATE kavro_fro.equipamento SET codigo_empresa = 2 WHERE codigo_equipamento = 10;
RESET ROLE;
RESET SESSION AUTHORIZATION;
DO $$
BEGIN
  ASSERT (SELECT codigo_empresa FROM kavro_fro.equipamento WHERE codigo_equipamento = 10) = 1, 'empresa do bem, não a enviada';
  UPDATE kavro_fis.bem SET codigo_empresa = 1 WHERE id_bem = 2;
  ASSERT (SELECT codigo_empresa FROM kavro_fro.equipamento WHERE codigo_equipamento = 20) = 1, 'veículo segue o bem';
  ASSERT (SELECT codigo_empresa FROM kavro_man.objeto_industria WHERE sequencial_objeto_industria = 200) = 1,
    'equipamento segue o bem';
END $$;
