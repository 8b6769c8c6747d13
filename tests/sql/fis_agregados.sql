-- Write-off of the assets aggregated to an asset, and its cancellation.

INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'EMPRESA TESTE');
INSERT INTO kavro_fis.categoria (id_categoria, descricao) VALUES (1, 'MAQUINAS');
INSERT INTO kavro_fis.marca_bem (id_marca_bem, codigo_marca_bem, descricao) VALUES (1, 1, 'MARCA');
INSERT INTO kavro_fis.modelo_bem (id_modelo_bem, id_marca_bem, codigo_modelo_bem, descricao) VALUES (1, 1, 1, 'MODELO');
INSERT INTO kavro_fis.tipo_baixa_bem (id_tipo_baixa_bem, descricao) VALUES (1, 'VENDA'), (2, 'PERDA');
INSERT INTO kavro_ven.categoria_pedido (sequencial_categoria_pedido, descricao, controle_patrimonial,
                                        operacao_controle_patrimonial)
VALUES (1, 'VENDA DE IMOBILIZADO', 1, 'B'), (2, 'REMESSA', 0, NULL);

INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, id_marca_bem, id_modelo_bem,
                           data_aquisicao, data_ativacao, valor_base_depreciacao,
                           data_baixa, usuario_baixa, id_tipo_baixa_bem, observacao_baixa)
VALUES (1, 1, 101, 'TRATOR',          1, 1, 1, '2020-01-10', '2020-02-01', 90000, NULL, NULL, NULL, NULL),
       (2, 1, 102, 'ARADO',           1, 1, 1, '2020-01-10', '2020-02-01', 8000,  NULL, NULL, NULL, NULL),
       (3, 1, 103, 'GRADE',           1, 1, 1, '2021-05-03', '2021-05-03', 5000,  NULL, NULL, NULL, NULL),
       -- aggregated, written off by hand long before
       (4, 1, 104, 'PLANTADEIRA',     1, 1, 1, '2019-01-10', '2019-01-10', 7000,
        '2022-03-01', 'outro', 2, 'PERDIDA'),
       -- aggregated, sold by an invoice of asset control
       (5, 1, 105, 'PULVERIZADOR',    1, 1, 1, '2019-01-10', '2019-01-10', 3000,
        '2023-08-15', 'outro', 1, 'NF 77'),
       -- aggregated, sent by an invoice that does not control assets
       (6, 1, 106, 'ROCADEIRA',       1, 1, 1, '2019-01-10', '2019-01-10', 1000,
        '2023-08-15', 'outro', 1, 'NF 78'),
       -- not aggregated
       (7, 1, 107, 'CAMINHAO',        1, 1, 1, '2020-01-10', '2020-02-01', 150000, NULL, NULL, NULL, NULL),
       -- aggregated to asset 7, acquired after the write-off date used below for 7
       (8, 1, 108, 'CARRETA',         1, 1, 1, '2025-07-01', '2025-07-01', 40000, NULL, NULL, NULL, NULL),
       (9, 1, 109, 'LONA',            1, 1, 1, '2021-01-01', '2021-01-01', 500, NULL, NULL, NULL, NULL);

INSERT INTO kavro_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, valor_total, situacao,
                                  sequencial_categoria_pedido)
VALUES (1, 1, 77, 2500, 'N', 1), (2, 1, 78, 100, 'N', 2);
INSERT INTO kavro_mat.item_nota_servico (sequencial_item_nota_servico, sequencial_nota_saida, id_bem)
VALUES (1, 1, 5), (2, 2, 6);

-- the client writes only the three ids
INSERT INTO kavro_fis.bem_agregado (id_bem_agregado, id_bem, id_agregado)
VALUES (1, 1, 2), (2, 1, 3), (3, 1, 4), (4, 1, 5), (5, 1, 6), (6, 7, 8), (7, 7, 9);

DO $$
BEGIN
  ASSERT (SELECT array_agg(data_ativacao || '/' || valor_base_depreciacao ORDER BY id_bem_agregado)
            FROM kavro_fis.bem_agregado WHERE id_bem = 1)
         = ARRAY['2020-02-01 00:00:00/8000.00', '2021-05-03 00:00:00/5000.00', '2019-01-10 00:00:00/7000.00',
                 '2019-01-10 00:00:00/3000.00', '2019-01-10 00:00:00/1000.00'],
    'o vínculo copia data de ativação e base do bem agregado';
END $$;
UPDATE kavro_fis.bem SET valor_base_depreciacao = 8500 WHERE id_bem = 2;
DO $$
BEGIN
  ASSERT (SELECT valor_base_depreciacao FROM kavro_fis.bem_agregado WHERE id_agregado = 2) = 8500,
    'o vínculo acompanha a base do bem agregado';
END $$;

CALL kavro_fis.pkg_bem_baixar_bens_agregados(1, '2025-06-30 10:15:00', 1, 'VENDA DO CONJUNTO');

DO $$
DECLARE
  c record;
  b record;
BEGIN
  FOR c IN
    SELECT * FROM (VALUES
      -- the two active aggregates follow the main asset
      (2, '2025-06-30 10:15:00'::timestamp, session_user::text, 1, 'VENDA DO CONJUNTO'),
      (3, '2025-06-30 10:15:00', session_user::text, 1, 'VENDA DO CONJUNTO'),
      -- already written off: kept as it was
      (4, '2022-03-01 00:00:00', 'outro', 2, 'PERDIDA'),
      (5, '2023-08-15 00:00:00', 'outro', 1, 'NF 77'),
      -- the main asset itself is saved by the screen, not here; others are not touched
      (1, NULL, NULL, NULL, NULL),
      (7, NULL, NULL, NULL, NULL),
      (8, NULL, NULL, NULL, NULL)
    ) AS t(id_bem, data_baixa, usuario_baixa, id_tipo_baixa_bem, observacao_baixa)
  LOOP
    SELECT * INTO b FROM kavro_fis.bem WHERE id_bem = c.id_bem;
    ASSERT b.data_baixa IS NOT DISTINCT FROM c.data_baixa
       AND b.usuario_baixa IS NOT DISTINCT FROM c.usuario_baixa
       AND b.id_tipo_baixa_bem IS NOT DISTINCT FROM c.id_tipo_baixa_bem
       AND b.observacao_baixa IS NOT DISTINCT FROM c.observacao_baixa,
      format('baixa do bem %s: %s %s %s %s', c.id_bem, b.data_baixa, b.usuario_baixa,
             b.id_tipo_baixa_bem, b.observacao_baixa);
  END LOOP;
END $$;

-- Bad input: a clear message, and nothing written. Asset 8 was acquired after the
-- write-off date, so asset 9 is not written off either.
DO $$
DECLARE
  c record;
  v_msg text;
  v_antes text;
BEGIN
  FOR c IN
    SELECT * FROM (VALUES
      ('CALL kavro_fis.pkg_bem_baixar_bens_agregados(7, ''2025-06-30'', 1, ''X'')',
       'Não foi possível baixar o bem agregado 108: a Data de Baixa deve ser posterior a Data de Aquisição.'),
      ('CALL kavro_fis.pkg_bem_baixar_bens_agregados(7, NULL, 1, ''X'')', 'Data de baixa não informada.'),
      ('CALL kavro_fis.pkg_bem_baixar_bens_agregados(7, ''2026-01-01'', 99, ''X'')', 'Tipo de baixa 99 não encontrado.'),
      ('CALL kavro_fis.pkg_bem_baixar_bens_agregados(999, ''2026-01-01'', 1, ''X'')', 'Bem 999 não encontrado.'),
      ('CALL kavro_fis.pkg_bem_baixar_bens_agregados(NULL, ''2026-01-01'', 1, ''X'')', 'Bem não informado.'),
      ('CALL kavro_fis.pkg_bem_cancelar_baixa_bem_agregados(999)', 'Bem 999 não encontrado.'),
      ('CALL kavro_fis.pkg_bem_cancelar_baixa_bem_agregados(NULL)', 'Bem não informado.')
    ) AS t(comando, mensagem)
  LOOP
    SELECT string_agg(concat_ws(':', id_bem, data_baixa, usuario_baixa, id_tipo_baixa_bem, observacao_baixa), ','
                      ORDER BY id_bem)
      INTO v_antes FROM kavro_fis.bem;
    v_msg := NULL;
    BEGIN
      EXECUTE c.comando;
    EXCEPTION WHEN raise_exception THEN
      v_msg := SQLERRM;
    END;
    ASSERT v_msg = c.mensagem, format('%s: mensagem %L, esperado %L', c.comando, v_msg, c.mensagem);
    ASSERT v_antes = (SELECT string_agg(concat_ws(':', id_bem, data_baixa, usuario_baixa, id_tipo_baixa_bem,
                                                  observacao_baixa), ',' ORDER BY id_bem)
                        FROM kavro_fis.bem),
      format('%s: nada deveria mudar', c.comando);
  END LOOP;
END $$;

-- A write-off type is optional.
CALL kavro_fis.pkg_bem_baixar_bens_agregados(7, '2026-01-01', NULL, NULL);
DO $$
BEGIN
  ASSERT (SELECT count(*) FROM kavro_fis.bem
           WHERE id_bem IN (8, 9) AND data_baixa = '2026-01-01' AND id_tipo_baixa_bem IS NULL
             AND observacao_baixa IS NULL) = 2, 'baixa sem tipo';
END $$;

-- Cancelling: every written-off aggregate comes back, except the one sold by an invoice of
-- asset control (only the invoice can undo that).
CALL kavro_fis.pkg_bem_cancelar_baixa_bem_agregados(1);
DO $$
BEGIN
  ASSERT (SELECT array_agg(id_bem ORDER BY id_bem) FROM kavro_fis.bem WHERE id_bem BETWEEN 1 AND 6
             AND data_baixa IS NULL AND usuario_baixa IS NULL AND id_tipo_baixa_bem IS NULL
             AND observacao_baixa IS NULL)
         = ARRAY[1, 2, 3, 4, 6]::numeric[], 'bens com a baixa cancelada';
  ASSERT (SELECT data_baixa FROM kavro_fis.bem WHERE id_bem = 5) = '2023-08-15', 'bem vendido por nota continua baixado';
  ASSERT (SELECT count(*) FROM kavro_fis.bem WHERE id_bem IN (8, 9) AND data_baixa IS NOT NULL) = 2,
    'agregados de outro bem não mudam';
END $$;
