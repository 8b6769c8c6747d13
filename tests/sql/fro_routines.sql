-- Fleet routines: vehicle description, tyre distances from the ledger and the last
-- preventive action per plan.
--
-- Vehicles: 101 tractor (odometer, last reading 150000.0), 102 trailer without
-- denomination/brand/model (no meter), 103 brand only (hour meter, last reading 5000.0).
--
-- Tyre 1 (current life 2), on 101:
--   life 1: M 100000.0 → D 112000.5 = 12000.5; R (ignored); M 120000.0 → D 125000.0 = 5000.0
--   life 2: M 130000.0, still mounted, vehicle at 150000.0             = 20000.0
--   total 37000.5
-- Tyre 2 (life 1): M on 101 at 100.0, removed on 102 at 500.0        = 0 (other meter)
--                  M 1000.0 → D 900.0                                 = 0 (backwards)
--                  M 2000.0, M again 2100.0 without removal           = 0
--                  then scrapped (S, no vehicle) at 2600.0            = 500.0
-- Tyre 3: never mounted = 0.  Tyre 4: on 103 at 4200.0, open = 800.0.
-- Tyre 5: on 102 (no meter) at 100.0, open = 0.  Tyre 6: on 103 at 6000.0 (> 5000.0) = 0.

INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Empresa');
INSERT INTO kavro_fis.categoria (id_categoria, descricao) VALUES (1, 'Veículos');
INSERT INTO kavro_fis.marca_bem (id_marca_bem, codigo_marca_bem, descricao) VALUES (1, 1, 'Volvo');
INSERT INTO kavro_fis.modelo_bem (id_modelo_bem, id_marca_bem, codigo_modelo_bem, descricao) VALUES (1, 1, 1, 'FH');
INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, id_marca_bem,
                           id_modelo_bem, data_aquisicao)
VALUES (1, 1, 101, 'CAMINHÃO A', 1, 1, 1, '2024-01-10'),
       (2, 1, 102, 'CARRETA BITREM', 1, 1, 1, '2024-01-10'),
       (3, 1, 103, 'PÁ CARREGADEIRA', 1, 1, 1, '2024-01-10');

INSERT INTO kavro_fro.denominacao (codigo_denominacao, descricao) VALUES (1, 'CAVALO MECÂNICO');
INSERT INTO kavro_fro.marca (codigo_marca, descricao, id_marca_bem) VALUES (1, 'VOLVO', 1), (2, '  RANDON ', NULL);
INSERT INTO kavro_fro.modelo (codigo_modelo, descricao, codigo_marca, id_modelo_bem) VALUES (1, 'FH 540', 1, 1);

INSERT INTO kavro_fro.equipamento (codigo_equipamento, id_bem, codigo_denominacao, codigo_marca, codigo_modelo,
                                   odometro_horimetro, ultimo_odometro_horimetro)
VALUES (101, 1, 1,    1,    1,    'O', 150000.0),
       (102, 2, NULL, NULL, NULL, 'N', 999.0),
       (103, 3, NULL, 2,    NULL, 'H', 5000.0);

INSERT INTO kavro_fro.tipo_pneu (codigo_tipo_pneu, descricao) VALUES (1, 'RADIAL');
INSERT INTO kavro_fro.localizacao_pneu (codigo_localizacao, descricao) VALUES (1, 'EM USO'), (2, 'ESTOQUE');
INSERT INTO kavro_fro.pneu (codigo_pneu, codigo_tipo_pneu, codigo_localizacao, nr_vida_atual)
VALUES (1, 1, 1, 2), (2, 1, 2, 1), (3, 1, 2, 1), (4, 1, 1, 1), (5, 1, 1, 1), (6, 1, 1, 1);
INSERT INTO kavro_fro.pneus_vidas (codigo_pneu, nr_vida, data_vida, valor)
VALUES (1, 1, '2025-12-01', 2000.00), (1, 2, '2026-04-15', 700.00);

-- sequence numbers deliberately out of date order: the ledger is read by date
INSERT INTO kavro_fro.conta_corrente_pneu (sequencial_conta_corrente_pneu, codigo_pneu, data_movimento,
       tipo_movimento, nr_vida, codigo_localizacao, codigo_equipamento, kmhs_montagem, kmhs_desmontagem)
VALUES (16, 1, '2026-01-01', 'M', 1, 1, 101, 100000.0, NULL),
       (15, 1, '2026-02-01', 'D', 1, 2, 101, NULL, 112000.5),
       (14, 1, '2026-02-10', 'R', 1, 2, NULL, NULL, NULL),
       (13, 1, '2026-03-01', 'M', 1, 1, 101, 120000.0, NULL),
       (12, 1, '2026-04-01', 'D', 1, 2, 101, NULL, 125000.0),
       (11, 1, '2026-05-01', 'M', 2, 1, 101, 130000.0, NULL),
       (21, 2, '2026-01-01', 'M', 1, 1, 101, 100.0, NULL),
       (22, 2, '2026-01-02', 'D', 1, 2, 102, NULL, 500.0),
       (23, 2, '2026-01-03', 'M', 1, 1, 101, 1000.0, NULL),
       (24, 2, '2026-01-04', 'D', 1, 2, 101, NULL, 900.0),
       (25, 2, '2026-01-05', 'M', 1, 1, 101, 2000.0, NULL),
       (26, 2, '2026-01-06', 'M', 1, 1, 101, 2100.0, NULL),
       (27, 2, '2026-01-07', 'S', 1, 2, NULL, NULL, 2600.0),
       (41, 4, '2026-01-01', 'M', 1, 1, 103, 4200.0, NULL),
       (51, 5, '2026-01-01', 'M', 1, 1, 102, 100.0, NULL),
       (61, 6, '2026-01-01', 'M', 1, 1, 103, 6000.0, NULL);

-- Preventive plans. Type 1 by km/hours, type 2 by time.
INSERT INTO kavro_fro.preventiva_tipo (codigo_preventiva_tipo, descricao, gatilho, unidade_plano)
VALUES (1, 'POR KM', 1, 'KM'), (2, 'POR TEMPO', 3, 'DIAS');
INSERT INTO kavro_fro.preventiva_plano_modelo (codigo_preventiva, descricao, codigo_preventiva_tipo, periodicidade, alerta)
VALUES (10, 'TROCA DE ÓLEO', 1, 10000, 500), (20, 'REVISÃO ANUAL', 2, 365, 30), (30, 'LUBRIFICAÇÃO', 1, 5000, 200);
INSERT INTO kavro_fro.ordem_servico (sequencial_ordem_servico, codigo_equipamento, data_abertura, data_encerramento, kmhs_abertura)
VALUES (1, 101, '2026-01-10', '2026-01-11', 110000.0),
       (2, 101, '2026-03-10', '2026-03-12', 121500.5),   -- plan 10's last closed order
       (3, 101, '2026-05-01', NULL,         131000.0),   -- still open: not an action
       (4, 101, '2025-06-01', '2025-06-03', 90000.0),
       (7, 101, '2025-06-01', '2025-06-03', 90500.0),    -- same closing as 4: the later order wins
       (5, 102, '2025-06-20', '2025-07-01', 777.0),      -- vehicle 102's
       (6, 101, '2026-05-02', NULL,         131100.0),
       (8, 103, '2026-02-01', '2026-02-02', 1234567.8);
INSERT INTO kavro_fro.preventiva_plano_modelo_item (id_preventiva_plano_modelo_item, codigo_preventiva,
       codigo_equipamento, data_inicial, kmhs_inicial, sequencial_ordem_servico)
VALUES (1, 10, 101, '2025-01-01', 100000.0, 1),
       (2, 10, 101, '2026-01-11', 110000.0, 2),
       (3, 10, 101, '2026-03-12', 121500.5, 3),
       (4, 10, 101, '2026-05-01', 131000.0, NULL),
       (5, 20, 101, '2024-06-03', NULL, 4),
       (6, 20, 101, '2025-06-03', NULL, 5),       -- points at another vehicle's order: ignored
       (9, 20, 101, '2024-06-03', NULL, 7),
       (11, 20, 101, '2025-06-03', NULL, NULL),
       (7, 30, 101, '2026-01-01', 120000.0, 6),
       (8, 10, 102, '2025-01-01', 0, 5),
       (10, 10, 103, '2025-01-01', 0, 8);

-- Vehicle description
DO $$
DECLARE
  c record;
  v varchar;
BEGIN
  FOR c IN SELECT * FROM (VALUES
      (101::numeric, 'CAVALO MECÂNICO VOLVO FH 540'),
      (102,          'CARRETA BITREM'),               -- nothing of its own: the asset's
      (103,          'RANDON'),                       -- blanks trimmed, empty parts skipped
      (999,          NULL),
      (NULL,         NULL)) AS t (codigo, esperado)
  LOOP
    v := kavro_fro.descricao_equipamento(c.codigo);
    ASSERT v IS NOT DISTINCT FROM c.esperado,
      format('descricao_equipamento(%s) = %L, esperado %L', c.codigo, v, c.esperado);
  END LOOP;
END $$;

-- Accumulated distance of a tyre
DO $$
DECLARE
  c record;
  v numeric;
BEGIN
  FOR c IN SELECT * FROM (VALUES
      (1::numeric, 37000.5),
      (2,          500.0),
      (3,          0),
      (4,          800.0),
      (5,          0),
      (6,          0),
      (999,        NULL),
      (NULL,       NULL)) AS t (pneu, esperado)
  LOOP
    v := kavro_fro.kmhs_acumulados_pneus(c.pneu);
    ASSERT v IS NOT DISTINCT FROM c.esperado,
      format('kmhs_acumulados_pneus(%s) = %s, esperado %s', c.pneu, v, c.esperado);
  END LOOP;
END $$;

-- Distance in one life
DO $$
DECLARE
  c record;
  v numeric;
BEGIN
  FOR c IN SELECT * FROM (VALUES
      (1::numeric, 1::numeric, 17000.5),
      (1,          2,          20000.0),
      (1,          NULL,       20000.0),   -- current life
      (1,          0,          0),         -- the life before the first
      (1,          -1,         0),
      (1,          3,          0),         -- not reached yet
      (2,          1,          500.0),
      (3,          1,          0),
      (999,        1,          NULL),
      (NULL,       1,          NULL)) AS t (pneu, vida, esperado)
  LOOP
    v := kavro_fro.kmhs_vida_pneu(c.pneu, c.vida);
    ASSERT v IS NOT DISTINCT FROM c.esperado,
      format('kmhs_vida_pneu(%s, %s) = %s, esperado %s', c.pneu, c.vida, v, c.esperado);
  END LOOP;
  ASSERT kavro_fro.kmhs_vida_pneu(1) = 20000.0, 'kmhs_vida_pneu sem vida: vida atual';
END $$;

-- Lives of a tyre add up to its total; the current life is marked
DO $$
DECLARE
  r record;
BEGIN
  SELECT sum(kmhs_acumulado) AS total, sum(vida_atual) AS atuais,
         max(nr_vida) FILTER (WHERE vida_atual = 1) AS vida
    INTO r FROM kavro_fro.v_pneus_vidas WHERE codigo_pneu = 1;
  ASSERT r.total = kavro_fro.kmhs_acumulados_pneus(1), format('soma das vidas %s', r.total);
  ASSERT r.atuais = 1 AND r.vida = 2, 'vida atual do pneu 1';
END $$;

-- Last preventive action per plan
DO $$
DECLARE
  c record;
  r record;
  n int;
BEGIN
  -- vehicle, plan → item, order, date, reading text, unit
  FOR c IN SELECT * FROM (VALUES
      (101::numeric, 10::numeric, 2::numeric, 2::numeric, timestamp '2026-03-12', '121.500,5', 'KM'),
      (101,          20,          9,          7,          timestamp '2025-06-03', '03/06/2025', NULL),
      (102,          10,          8,          5,          timestamp '2025-07-01', '777,0', NULL),  -- no meter
      (103,          10,          10,         8,          timestamp '2026-02-02', '1.234.567,8', 'HS')
    ) AS t (veiculo, plano, item, os, data, texto, unidade)
  LOOP
    SELECT * INTO r
      FROM kavro_fro.pkg_preventiva_plano_mod_item_ppl_ultima_acao(c.veiculo) u
     WHERE u.codigo_preventiva = c.plano;
    ASSERT FOUND, format('sem última ação: veículo %s, plano %s', c.veiculo, c.plano);
    ASSERT r.codigo_equipamento = c.veiculo
       AND r.id_preventiva_plano_modelo_item = c.item
       AND r.sequencial_ordem_servico = c.os
       AND r.data_ultima_acao = c.data
       AND r.ultima_acao = c.texto
       AND r.unidade_medida_acao IS NOT DISTINCT FROM c.unidade,
      format('veículo %s, plano %s: %s', c.veiculo, c.plano, row_to_json(r));
  END LOOP;

  -- one row per plan; plan 30 only has an open order
  SELECT count(*) INTO n FROM kavro_fro.pkg_preventiva_plano_mod_item_ppl_ultima_acao(101);
  ASSERT n = 2, format('veículo 101: %s planos com última ação', n);
  SELECT count(*) INTO n FROM kavro_fro.pkg_preventiva_plano_mod_item_ppl_ultima_acao(999);
  ASSERT n = 0, 'veículo desconhecido sem linhas';
  SELECT count(*) INTO n FROM kavro_fro.pkg_preventiva_plano_mod_item_ppl_ultima_acao(NULL);
  ASSERT n = 0, 'veículo nulo sem linhas';

  -- as the plans tab joins it: the items in force, each with its plan's last action
  SELECT string_agg(i.codigo_preventiva || '=' || COALESCE(u.ultima_acao, '-'), ' ' ORDER BY i.codigo_preventiva)
    INTO r
    FROM kavro_fro.preventiva_plano_modelo_item i
    LEFT JOIN kavro_fro.pkg_preventiva_plano_mod_item_ppl_ultima_acao(101) u
      ON u.codigo_preventiva = i.codigo_preventiva
   WHERE i.codigo_equipamento = 101 AND i.sequencial_ordem_servico IS NULL;
  ASSERT r.string_agg = '10=121.500,5 20=03/06/2025', format('planos em vigência: %s', r.string_agg);
END $$;

-- Schema rules the routines rely on
DO $$
BEGIN
  BEGIN
    INSERT INTO kavro_fro.preventiva_plano_modelo_item (id_preventiva_plano_modelo_item, codigo_preventiva,
           codigo_equipamento, data_inicial)
    VALUES (12, 10, 101, '2026-06-01');
    RAISE EXCEPTION 'segundo item em vigência do mesmo plano aceito';
  EXCEPTION WHEN unique_violation THEN NULL;
  END;
  BEGIN
    UPDATE kavro_fro.equipamento SET odometro_horimetro = 'X' WHERE codigo_equipamento = 101;
    RAISE EXCEPTION 'medidor X aceito';
  EXCEPTION WHEN check_violation THEN NULL;
  END;
  BEGIN
    INSERT INTO kavro_fro.equipamento (codigo_equipamento, id_bem) VALUES (104, 1);
    RAISE EXCEPTION 'segundo veículo para o mesmo bem aceito';
  EXCEPTION WHEN unique_violation THEN NULL;
  END;
  BEGIN
    INSERT INTO kavro_fro.equipamento_vinculado (id_equipamento_vinculado, codigo_equipamento, codigo_equipamento_vinculado)
    VALUES (1, 101, 102), (2, 103, 102);
    RAISE EXCEPTION 'veículo vinculado a dois conjuntos aceito';
  EXCEPTION WHEN unique_violation THEN NULL;
  END;
  BEGIN
    INSERT INTO kavro_fro.pneu_equipamento (codigo_pneu, codigo_equipamento, codigo_posicao)
    VALUES (4, 103, 5), (6, 103, 5);
    RAISE EXCEPTION 'dois pneus na mesma posição aceitos';
  EXCEPTION WHEN unique_violation THEN NULL;
  END;
END $$;

-- The vehicle's own lists go with it; its tyres and orders keep it
DO $$
DECLARE
  n int;
BEGIN
  INSERT INTO kavro_fro.ferramenta (codigo_ferramenta, descricao) VALUES (1, 'MACACO');
  INSERT INTO kavro_fro.ferramenta_equipamento (codigo_ferramenta, codigo_equipamento) VALUES (1, 102);
  INSERT INTO kavro_fro.equipamento_foto (id_equipamento_foto, codigo_equipamento, descricao) VALUES (1, 102, 'a.jpg');
  INSERT INTO kavro_fro.meta_combustivel (id_meta_combustivel, codigo_equipamento, data, consumo) VALUES (1, 102, '2026-01-01', 0.45);
  INSERT INTO kavro_fro.equipamento_vinculado (id_equipamento_vinculado, codigo_equipamento, codigo_equipamento_vinculado)
  VALUES (1, 101, 102);
  DELETE FROM kavro_fro.conta_corrente_pneu WHERE codigo_equipamento = 102;
  DELETE FROM kavro_fro.preventiva_plano_modelo_item
   WHERE sequencial_ordem_servico IN (SELECT sequencial_ordem_servico FROM kavro_fro.ordem_servico
                                       WHERE codigo_equipamento = 102);
  DELETE FROM kavro_fro.ordem_servico WHERE codigo_equipamento = 102;
  DELETE FROM kavro_fro.equipamento WHERE codigo_equipamento = 102;
  SELECT (SELECT count(*) FROM kavro_fro.ferramenta_equipamento) + (SELECT count(*) FROM kavro_fro.equipamento_foto)
       + (SELECT count(*) FROM kavro_fro.meta_combustivel) + (SELECT count(*) FROM kavro_fro.equipamento_vinculado)
    INTO n;
  ASSERT n = 0, format('%s linhas das listas do veículo excluído', n);

  INSERT INTO kavro_fro.pneu_equipamento (codigo_pneu, codigo_equipamento, codigo_posicao) VALUES (4, 103, 5);
  BEGIN
    DELETE FROM kavro_fro.equipamento WHERE codigo_equipamento = 103;
    RAISE EXCEPTION 'veículo com pneu montado excluído';
  EXCEPTION WHEN foreign_key_violation THEN NULL;
  END;
END $$;
