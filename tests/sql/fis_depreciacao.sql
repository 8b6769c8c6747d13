-- The monthly depreciation run.

INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'EMPRESA UM'), (2, 'EMPRESA DOIS');
-- company 2 adds the accumulated transfer value to the base
INSERT INTO kavro_fis.parametro_patrimonio (codigo_empresa, considera_depreciacao_acum) VALUES (1, 0), (2, 1);
INSERT INTO kavro_fis.categoria (id_categoria, descricao, calcular_depreciacao) VALUES (1, 'MAQUINAS', 1), (2, 'TERRENOS', 0);
INSERT INTO kavro_fis.marca_bem (id_marca_bem, codigo_marca_bem, descricao) VALUES (1, 1, 'MARCA');
INSERT INTO kavro_fis.modelo_bem (id_modelo_bem, id_marca_bem, codigo_modelo_bem, descricao) VALUES (1, 1, 1, 'MODELO');

INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, id_marca_bem, id_modelo_bem,
                           data_aquisicao, data_ativacao, data_baixa, valor_base_depreciacao,
                           valor_depreciacao_acumulada, taxa_depreciacao, depreciado)
VALUES
  -- 12,000 at 10 %: 100 a month for 120 months
  (1,  1, 101, 'A', 1, 1, 1, '2015-01-10', '2015-01-15', NULL,         12000,   0, 10, 0),
  -- 1,000 at 25 %: 20.83 a month; 47 x 20.83 = 979.01, the 48th month takes 20.99
  (2,  1, 102, 'B', 1, 1, 1, '2020-03-01', '2020-03-31', NULL,          1000,   0, 25, 0),
  -- written off on 20/03/2016: Nov, Dec, Jan, Feb only
  (3,  1, 103, 'C', 1, 1, 1, '2015-11-01', '2015-11-05', '2016-03-20', 12000,   0, 10, 0),
  -- as A, with revaluations (below)
  (4,  1, 104, 'D', 1, 1, 1, '2015-01-01', '2015-01-01', NULL,         12000,   0, 10, 0),
  -- category without depreciation
  (5,  1, 105, 'E', 2, 1, 1, '2015-01-01', '2015-01-01', NULL,         12000,   0, 10, 0),
  -- never activated
  (6,  1, 106, 'F', 1, 1, 1, '2015-01-01', NULL,         NULL,         12000,   0, 10, 0),
  -- company 2: base 1,000 + 200 brought in, 12 %: 12 a month for 100 months
  (7,  2, 107, 'G', 1, 1, 1, '2016-01-01', '2016-01-01', NULL,          1000, 200, 12, 0),
  -- 11,950 already entered by hand for its first month: only 50 remain
  (8,  1, 108, 'H', 1, 1, 1, '2025-01-01', '2025-01-01', NULL,         12000,   0, 10, 0),
  -- no rate of its own, but a revaluation
  (9,  1, 109, 'I', 1, 1, 1, '2019-06-01', '2019-06-01', NULL,          5000,   0,  0, 0),
  -- marked depreciated by hand
  (10, 1, 110, 'J', 1, 1, 1, '2020-01-01', '2020-01-01', NULL,         12000,   0, 10, 1),
  -- 100 at 7 %: 0.58 a month (rounded down); 171 x 0.58 = 99.18, the 172nd month takes 0.82
  (11, 1, 111, 'K', 1, 1, 1, '2010-01-01', '2010-01-01', NULL,           100,   0,  7, 0);

INSERT INTO kavro_fis.bem_reavaliacao (id_bem_reavaliacao, id_bem, data_reavaliacao, valor_depreciacao_reavaliacao,
                                       taxa_remanescente, taxa_depreciacao_bem_novo)
VALUES (1, 4, '2016-06-10', 2400,  25, 25),   -- 50 a month for 48 months
       (2, 4, '2017-01-01', -500,  50, 50),   -- below the residual: nothing to depreciate
       (3, 9, '2020-01-15',  600,   0, 100);  -- rate only in the new-rate column: 50 a month

INSERT INTO kavro_fis.conta_corrente_depreciacao (id_conta_corrente_depreciacao, id_bem, data_referencia, valor)
VALUES (900000, 8, '2025-01-01', 11950);

-- One month, then the same month again.
CALL kavro_fis.pkg_depreciacao_calcular('2015-01-20 08:00:00');
DO $$
BEGIN
  ASSERT (SELECT array_agg(id_bem || ':' || valor || ':' || data_referencia ORDER BY id_bem)
            FROM kavro_fis.conta_corrente_depreciacao WHERE id_historico_depreciacao IS NOT NULL)
         = ARRAY['1:100.00:2015-01-01 00:00:00', '4:100.00:2015-01-01 00:00:00', '11:0.58:2015-01-01 00:00:00'],
    'janeiro de 2015';
  ASSERT (SELECT count(*) FROM kavro_fis.historico_depreciacao WHERE mes_referencia = '2015-01-01'
             AND codigo_empresa IS NULL AND usuario = session_user) = 1, 'uma execução registrada';
END $$;
CALL kavro_fis.pkg_depreciacao_calcular('2015-01-01');
DO $$
BEGIN
  ASSERT (SELECT count(*) FROM kavro_fis.conta_corrente_depreciacao) = 4, 'repetir o mês não acrescenta nada';
  ASSERT (SELECT count(*) FROM kavro_fis.historico_depreciacao) = 1, 'repetir o mês não registra outra execução';
END $$;

-- One company only.
CALL kavro_fis.pkg_depreciacao_calcular('2016-01-31', 2);
DO $$
BEGIN
  ASSERT (SELECT array_agg(e.id_bem || ':' || e.valor || ':' || h.codigo_empresa)
            FROM kavro_fis.conta_corrente_depreciacao e
            JOIN kavro_fis.historico_depreciacao h USING (id_historico_depreciacao)
           WHERE e.data_referencia = '2016-01-01')
         = ARRAY['7:12.00:2'], 'execução só da empresa 2';
END $$;

-- Everything up to March 2025 (the months already run are skipped), then the whole
-- period again.
CALL kavro_fis.pkg_depreciacao_calcular_periodo('2010-01-01', '2025-03-01');

DO $$
DECLARE
  c record;
  r record;
BEGIN
  FOR c IN
    SELECT * FROM (VALUES
      -- id_bem, revaluation (0: the asset's own base), entries, sum, first month, last month, last value
      (1,  0, 120, 12000.00, '2015-01-01'::timestamp, '2024-12-01'::timestamp, 100.00),
      (2,  0,  48,  1000.00, '2020-03-01', '2024-02-01', 20.99),
      (3,  0,   4,   400.00, '2015-11-01', '2016-02-01', 100.00),
      (4,  0, 120, 12000.00, '2015-01-01', '2024-12-01', 100.00),
      (4,  1,  48,  2400.00, '2016-06-01', '2020-05-01', 50.00),
      (4,  2,   0,      NULL, NULL, NULL, NULL),
      (5,  0,   0,      NULL, NULL, NULL, NULL),
      (6,  0,   0,      NULL, NULL, NULL, NULL),
      (7,  0, 100,  1200.00, '2016-01-01', '2024-04-01', 12.00),
      (8,  0,   2, 12000.00, '2025-01-01', '2025-02-01', 50.00),
      (9,  0,   0,      NULL, NULL, NULL, NULL),
      (9,  3,  12,   600.00, '2020-01-01', '2020-12-01', 50.00),
      (10, 0,   0,      NULL, NULL, NULL, NULL),
      (11, 0, 172,   100.00, '2010-01-01', '2024-04-01', 0.82)
    ) AS t(id_bem, id_reav, qtd, soma, primeiro, ultimo, valor_ultimo)
  LOOP
    SELECT count(*) AS qtd, sum(valor) AS soma, min(data_referencia) AS primeiro, max(data_referencia) AS ultimo,
           (array_agg(valor ORDER BY data_referencia DESC))[1] AS valor_ultimo,
           count(DISTINCT date_trunc('month', data_referencia)) AS meses,
           -- every month in between, none skipped
           bool_and(data_referencia = date_trunc('month', data_referencia)) AS primeiro_dia
      INTO r
      FROM kavro_fis.conta_corrente_depreciacao
     WHERE id_bem = c.id_bem AND coalesce(id_bem_reavaliacao, 0) = c.id_reav;
    ASSERT r.qtd = c.qtd AND r.soma IS NOT DISTINCT FROM c.soma
       AND r.primeiro IS NOT DISTINCT FROM c.primeiro AND r.ultimo IS NOT DISTINCT FROM c.ultimo
       AND r.valor_ultimo IS NOT DISTINCT FROM c.valor_ultimo,
      format('bem %s/%s: %s lançamentos, soma %s, de %s a %s, último %s; esperado %s, %s, %s, %s, %s',
             c.id_bem, c.id_reav, r.qtd, r.soma, r.primeiro, r.ultimo, r.valor_ultimo,
             c.qtd, c.soma, c.primeiro, c.ultimo, c.valor_ultimo);
    ASSERT c.qtd = 0 OR (r.meses = r.qtd AND r.primeiro_dia
                         AND r.ultimo = r.primeiro + make_interval(months => r.qtd::int - 1)),
      format('bem %s/%s: meses pulados ou repetidos', c.id_bem, c.id_reav);
  END LOOP;

  -- fully depreciated assets, with the month of their last entry
  ASSERT (SELECT array_agg(id_bem || ':' || depreciado || ':' || coalesce(data_depreciado::text, '-') ORDER BY id_bem)
            FROM kavro_fis.bem)
         = ARRAY['1:1:2024-12-01 00:00:00', '2:1:2024-02-01 00:00:00', '3:0:-', '4:1:2024-12-01 00:00:00',
                 '5:0:-', '6:0:-', '7:1:2024-04-01 00:00:00', '8:1:2025-02-01 00:00:00', '9:0:-', '10:1:-',
                 '11:1:2024-04-01 00:00:00'],
    'bens depreciados: ' || (SELECT string_agg(id_bem || ':' || depreciado || ':' || coalesce(data_depreciado::text, '-'),
                                               ' ' ORDER BY id_bem) FROM kavro_fis.bem);

  -- every entry of a run belongs to the run of its month
  ASSERT NOT EXISTS (SELECT 1 FROM kavro_fis.conta_corrente_depreciacao e
                       JOIN kavro_fis.historico_depreciacao h USING (id_historico_depreciacao)
                      WHERE h.mes_referencia <> e.data_referencia),
    'lançamento ligado à execução de outro mês';
  ASSERT (SELECT count(*) FROM kavro_fis.conta_corrente_depreciacao WHERE id_historico_depreciacao IS NULL) = 1,
    'só o lançamento manual fica sem execução';
  -- months that wrote nothing leave no run: the last entry is of February 2025
  ASSERT (SELECT max(mes_referencia) FROM kavro_fis.historico_depreciacao) = '2025-02-01', 'última execução com lançamentos';
END $$;

DO $$
DECLARE
  v_lancamentos bigint := (SELECT count(*) FROM kavro_fis.conta_corrente_depreciacao);
  v_execucoes bigint := (SELECT count(*) FROM kavro_fis.historico_depreciacao);
BEGIN
  CALL kavro_fis.pkg_depreciacao_calcular_periodo('2010-01-01', '2025-03-01');
  ASSERT (SELECT count(*) FROM kavro_fis.conta_corrente_depreciacao) = v_lancamentos
     AND (SELECT count(*) FROM kavro_fis.historico_depreciacao) = v_execucoes,
    'repetir o período não muda nada';
END $$;

-- The running totals per base follow every change of the ledger.
CREATE TEMP VIEW diferenca_total AS
SELECT coalesce(l.id_bem, t.id_bem) AS id_bem
  FROM (SELECT id_bem, coalesce(id_bem_reavaliacao, 0) AS id_reav, sum(valor) AS total, count(*) AS qtd
          FROM kavro_fis.conta_corrente_depreciacao GROUP BY 1, 2) l
  FULL JOIN kavro_fis.conta_corrente_depreciacao_total t
    ON t.id_bem = l.id_bem AND t.id_bem_reavaliacao = l.id_reav
 WHERE l.total IS DISTINCT FROM t.valor_total OR l.qtd IS DISTINCT FROM t.quantidade;
DO $$
BEGIN
  ASSERT NOT EXISTS (SELECT 1 FROM diferenca_total), 'totais depois das execuções';
  UPDATE kavro_fis.conta_corrente_depreciacao SET valor = valor + 1 WHERE id_bem = 1 AND data_referencia < '2016-01-01';
  UPDATE kavro_fis.conta_corrente_depreciacao SET id_bem_reavaliacao = 1 WHERE id_bem = 4 AND data_referencia = '2015-03-01';
  ASSERT NOT EXISTS (SELECT 1 FROM diferenca_total), 'totais depois de alterar lançamentos';
  DELETE FROM kavro_fis.conta_corrente_depreciacao WHERE id_bem = 3 OR (id_bem = 9 AND data_referencia > '2020-06-01');
  ASSERT NOT EXISTS (SELECT 1 FROM diferenca_total), 'totais depois de excluir lançamentos';
  ASSERT NOT EXISTS (SELECT 1 FROM kavro_fis.conta_corrente_depreciacao_total WHERE id_bem = 3), 'totais do bem sem lançamentos';
  -- a base with entries deleted takes them again on the next run of those months
  CALL kavro_fis.pkg_depreciacao_calcular_periodo('2020-07-01', '2020-12-01');
  ASSERT (SELECT sum(valor) FROM kavro_fis.conta_corrente_depreciacao WHERE id_bem = 9) = 600, 'bem 9 recalculado';
  ASSERT NOT EXISTS (SELECT 1 FROM diferenca_total), 'totais depois de recalcular';
END $$;

-- Single months: an asset is marked when its last base runs out, not before; an entry
-- made by hand in the month itself keeps the run out of that month, and the mark with it.
INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, id_marca_bem, id_modelo_bem,
                           data_aquisicao, data_ativacao, valor_base_depreciacao, taxa_depreciacao, depreciado)
VALUES (12, 1, 112, 'L', 1, 1, 1, '2025-01-01', '2025-01-01', 1200, 10, 0),
       (13, 1, 113, 'M', 1, 1, 1, '2025-01-01', '2025-01-01', 1200, 10, 0),
       (14, 1, 114, 'N', 1, 1, 1, '2025-01-01', '2025-01-01', 1200, 10, 0);
INSERT INTO kavro_fis.bem_reavaliacao (id_bem_reavaliacao, id_bem, data_reavaliacao, valor_depreciacao_reavaliacao,
                                       taxa_remanescente, taxa_depreciacao_bem_novo)
VALUES (4, 12, '2025-01-01', 100, 120, 120),    -- 10 a month
       (5, 13, '2025-01-01', 1000, 120, 120);   -- 100 a month
-- 12 left on each own base (10 a month: the next month takes it all), 5 on the first
-- revaluation, 905 on the second
INSERT INTO kavro_fis.conta_corrente_depreciacao (id_conta_corrente_depreciacao, id_bem, id_bem_reavaliacao,
                                                  data_referencia, valor)
VALUES (900001, 12, NULL, '2025-01-01', 1188), (900002, 12, 4, '2025-01-01', 95),
       (900003, 13, NULL, '2025-01-01', 1188), (900004, 13, 5, '2025-01-01', 95),
       (900005, 14, NULL, '2025-02-10', 1188);
DO $$
DECLARE
  c record;
BEGIN
  FOR c IN
    SELECT * FROM (VALUES
      ('2025-02-01'::timestamp, ARRAY['12:0:12.00', '12:4:5.00', '13:0:12.00', '13:5:100.00'],
       ARRAY['12:1:2025-02-01 00:00:00', '13:0:-', '14:0:-']),
      ('2025-03-01', ARRAY['13:5:100.00', '14:0:12.00'],
       ARRAY['12:1:2025-02-01 00:00:00', '13:0:-', '14:1:2025-03-01 00:00:00'])
    ) AS t(mes, lancamentos, marcas)
  LOOP
    CALL kavro_fis.pkg_depreciacao_calcular(c.mes);
    ASSERT (SELECT array_agg(id_bem || ':' || coalesce(id_bem_reavaliacao, 0) || ':' || valor
                             ORDER BY id_bem, coalesce(id_bem_reavaliacao, 0))
              FROM kavro_fis.conta_corrente_depreciacao
             WHERE id_bem >= 12 AND data_referencia = c.mes AND id_historico_depreciacao IS NOT NULL)
           = c.lancamentos, format('lançamentos de %s', c.mes);
    ASSERT (SELECT array_agg(id_bem || ':' || depreciado || ':' || coalesce(data_depreciado::text, '-') ORDER BY id_bem)
              FROM kavro_fis.bem WHERE id_bem >= 12)
           = c.marcas, format('bens depreciados em %s', c.mes);
  END LOOP;
END $$;

-- Bad input: a clear message, and nothing written.
DO $$
DECLARE
  c record;
  v_msg text;
  v_antes text;
BEGIN
  FOR c IN
    SELECT * FROM (VALUES
      ('CALL kavro_fis.pkg_depreciacao_calcular(NULL)', 'Mês de referência da depreciação não informado.'),
      ('CALL kavro_fis.pkg_depreciacao_calcular(date_trunc(''month'', localtimestamp) + interval ''1 month'')',
       'Não é possível calcular a depreciação de um mês futuro (' || to_char(localtimestamp + interval '1 month', 'MM/YYYY') || ').'),
      ('CALL kavro_fis.pkg_depreciacao_calcular_periodo(''2016-05-01'', ''2016-04-30'')',
       'Mês inicial da depreciação (05/2016) posterior ao mês final (04/2016).'),
      ('CALL kavro_fis.pkg_depreciacao_calcular(''2016-01-01'', 3)', 'Empresa 3 não encontrada.')
    ) AS t(comando, mensagem)
  LOOP
    SELECT count(*) || '/' || (SELECT count(*) FROM kavro_fis.historico_depreciacao)
      INTO v_antes FROM kavro_fis.conta_corrente_depreciacao;
    v_msg := NULL;
    BEGIN
      EXECUTE c.comando;
    EXCEPTION WHEN raise_exception THEN
      v_msg := SQLERRM;
    END;
    ASSERT v_msg = c.mensagem, format('%s: mensagem %L, esperado %L', c.comando, v_msg, c.mensagem);
    ASSERT v_antes = (SELECT count(*) || '/' || (SELECT count(*) FROM kavro_fis.historico_depreciacao)
                        FROM kavro_fis.conta_corrente_depreciacao),
      format('%s: nada deveria mudar', c.comando);
  END LOOP;
END $$;
