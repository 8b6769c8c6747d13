-- CIAP instalment generation: the asset ledger and the entry-invoice mirror.

INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'EMPRESA TESTE');
INSERT INTO kavro_fis.categoria (id_categoria, descricao) VALUES (1, 'MAQUINAS');
INSERT INTO kavro_fis.marca_bem (id_marca_bem, codigo_marca_bem, descricao) VALUES (1, 1, 'MARCA');
INSERT INTO kavro_fis.modelo_bem (id_modelo_bem, id_marca_bem, codigo_modelo_bem, descricao) VALUES (1, 1, 1, 'MODELO');
INSERT INTO kavro_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, data_entrada)
VALUES (1, 1, 555, '2024-03-15');
INSERT INTO kavro_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada) VALUES (10, 1), (11, 1);

INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, id_marca_bem,
                           id_modelo_bem, data_aquisicao, origem, sequencial_item_entrada)
VALUES (1, 1, 101, 'BEM 48', 1, 1, 1, '2024-03-15 14:30:00', 'C', NULL),
       (2, 1, 102, 'BEM 24', 1, 1, 1, '2024-12-31 00:00:00', 'C', NULL),
       (3, 1, 103, 'BEM 1',  1, 1, 1, '2025-07-01 00:00:00', 'C', NULL),
       (4, 1, 104, 'BEM 3',  1, 1, 1, '2025-11-20 00:00:00', 'N', 10),
       (5, 1, 105, 'BEM SEM NUMERO', 1, 1, 1, '2023-01-10 00:00:00', 'C', NULL);

-- Old ledger of asset 4 (one instalment cancelled): generation replaces all of it.
INSERT INTO kavro_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, numero_parcela, ano, mes, valor, ativo)
VALUES (900, 4, 1, 2020, 1, 10, 1), (901, 4, 2, 2020, 2, 10, 0), (902, 4, 7, 2020, 7, 10, 1);

CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(1, '2024-03-15 14:30:00', 1000, 48);
CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(2, '2024-12-31 00:00:00', 1000, 24);
CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(3, '2025-07-01 00:00:00', 500.5, 1);
CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(4, '2025-11-20 00:00:00', 100, 3);
-- no count given: 48; no date given: the asset's acquisition date
CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(5, NULL, 96, NULL);

-- Figures worked out by hand: base / n cut to 3 decimals, the last one takes the rest.
DO $$
DECLARE
  c record;
  r record;
BEGIN
  FOR c IN
    SELECT * FROM (VALUES
      -- id_bem, n, base, value of 1..n-1, value of n, first month, last month
      (1, 48, 1000.000, 20.833, 20.849,  '2024-03-01'::timestamp, '2028-02-01'::timestamp),
      (2, 24, 1000.000, 41.666, 41.682,  '2024-12-01', '2026-11-01'),
      (3,  1,  500.500, NULL,   500.500, '2025-07-01', '2025-07-01'),
      (4,  3,  100.000, 33.333, 33.334,  '2025-11-01', '2026-01-01'),
      (5, 48,   96.000,  2.000,  2.000,  '2023-01-01', '2026-12-01')
    ) AS t(id_bem, n, base, valor, ultimo, primeiro_mes, ultimo_mes)
  LOOP
    SELECT count(*) AS qtd, min(numero_parcela) AS menor, max(numero_parcela) AS maior,
           sum(valor) AS soma, bool_and(ativo = 1) AS ativas,
           min(data_referencia) AS primeiro, max(data_referencia) AS ultimo,
           count(DISTINCT valor) FILTER (WHERE numero_parcela < c.n) AS valores_iguais,
           max(valor) FILTER (WHERE numero_parcela < c.n) AS valor,
           max(valor) FILTER (WHERE numero_parcela = c.n) AS valor_ultima,
           bool_and(data_referencia = make_timestamp(ano::int, mes::int, 1, 0, 0, 0)
                    AND data_referencia = c.primeiro_mes + make_interval(months => numero_parcela::int - 1))
             AS meses_certos
      INTO r
      FROM kavro_fis.conta_corrente_ciap
     WHERE id_bem = c.id_bem;
    ASSERT r.qtd = c.n AND r.menor = 1 AND r.maior = c.n,
      format('bem %s: %s parcelas de %s a %s, esperado 1 a %s', c.id_bem, r.qtd, r.menor, r.maior, c.n);
    ASSERT r.soma = c.base, format('bem %s: soma %s, esperado %s', c.id_bem, r.soma, c.base);
    ASSERT r.ativas, format('bem %s: parcela não ativa', c.id_bem);
    ASSERT c.n = 1 OR (r.valores_iguais = 1 AND r.valor = c.valor),
      format('bem %s: parcelas %s, esperado %s', c.id_bem, r.valor, c.valor);
    ASSERT r.valor_ultima = c.ultimo, format('bem %s: última %s, esperado %s', c.id_bem, r.valor_ultima, c.ultimo);
    ASSERT r.primeiro = c.primeiro_mes AND r.ultimo = c.ultimo_mes AND r.meses_certos,
      format('bem %s: meses %s a %s, esperado %s a %s', c.id_bem, r.primeiro, r.ultimo, c.primeiro_mes, c.ultimo_mes);
  END LOOP;

  -- base 100 in 3, instalment by instalment
  ASSERT (SELECT array_agg(valor ORDER BY numero_parcela) FROM kavro_fis.conta_corrente_ciap WHERE id_bem = 4)
         = ARRAY[33.333, 33.333, 33.334]::numeric[], 'base 100 em 3 parcelas';
  ASSERT NOT EXISTS (SELECT 1 FROM kavro_fis.conta_corrente_ciap WHERE id_conta_corrente_ciap IN (900, 901, 902)),
    'as parcelas antigas devem ser substituídas';
END $$;

-- Regenerating with another count replaces the ledger again.
CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(4, '2025-11-20 00:00:00', 100, 2);
DO $$
BEGIN
  ASSERT (SELECT array_agg(valor ORDER BY numero_parcela) FROM kavro_fis.conta_corrente_ciap WHERE id_bem = 4)
         = ARRAY[50, 50]::numeric[], 'regerar com 2 parcelas';
END $$;

-- An instalment typed by hand gets its reference date from year and month.
INSERT INTO kavro_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, numero_parcela, ano, mes, valor)
VALUES (950, 3, 2, 2025, 8, 1);
UPDATE kavro_fis.conta_corrente_ciap SET mes = 9 WHERE id_conta_corrente_ciap = 950;
DO $$
BEGIN
  ASSERT (SELECT data_referencia FROM kavro_fis.conta_corrente_ciap WHERE id_conta_corrente_ciap = 950)
         = '2025-09-01 00:00:00', 'data de referência de parcela digitada';
END $$;

-- The entry-invoice mirror: the same split, old rows replaced; another item untouched.
INSERT INTO kavro_mat.item_entrada_bem_ciap (id_item_entrada_bem_ciap, sequencial_item_entrada, numero_parcela, valor)
VALUES (900, 10, 1, 5), (901, 10, 9, 5), (902, 11, 1, 7);
CALL kavro_mat.pkg_item_entrada_bem_ciap_gerar_parcela_item_entrada(10, 3, 100, 33.333333333333336);
DO $$
BEGIN
  ASSERT (SELECT array_agg(numero_parcela || '=' || valor ORDER BY numero_parcela)
            FROM kavro_mat.item_entrada_bem_ciap WHERE sequencial_item_entrada = 10)
         = ARRAY['1=33.333', '2=33.333', '3=33.334'], 'espelho da nota: 3 parcelas de 100';
  ASSERT (SELECT valor FROM kavro_mat.item_entrada_bem_ciap WHERE id_item_entrada_bem_ciap = 902) = 7,
    'o espelho de outro item não muda';
END $$;

-- Bad input: a clear message in Portuguese, and nothing written.
DO $$
DECLARE
  c record;
  v_msg text;
  v_antes text;
BEGIN
  FOR c IN
    SELECT * FROM (VALUES
      ('CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(1, ''2024-03-15'', 1000, -3)', 'Número de parcelas do CIAP inválido%'),
      ('CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(1, ''2024-03-15'', 1000, 2.5)', 'Número de parcelas do CIAP inválido%'),
      ('CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(1, ''2024-03-15'', 1000, 49)', 'Número de parcelas do CIAP inválido%'),
      ('CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(1, ''2024-03-15'', 0, 48)', 'Valor Base CIAP não pode ser menor ou igual a Zero!'),
      ('CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(1, ''2024-03-15'', NULL, 48)', 'Valor Base CIAP não informado.'),
      ('CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(1, ''2024-03-15'', 0.01, 48)', 'Valor Base CIAP 0.01 é pequeno demais para 48 parcelas.'),
      ('CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(999, ''2024-03-15'', 1000, 48)', 'Bem 999 não encontrado.'),
      ('CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(NULL, ''2024-03-15'', 1000, 48)', 'Bem não informado.'),
      ('CALL kavro_mat.pkg_item_entrada_bem_ciap_gerar_parcela_item_entrada(10, 0, 100, 0)', 'Número de parcelas do CIAP inválido%'),
      ('CALL kavro_mat.pkg_item_entrada_bem_ciap_gerar_parcela_item_entrada(99, 3, 100, 33.3)', 'Item da nota de entrada 99 não encontrado.')
    ) AS t(comando, mensagem)
  LOOP
    SELECT string_agg(id_conta_corrente_ciap || ':' || valor, ',' ORDER BY id_conta_corrente_ciap)
           || '|' || (SELECT string_agg(id_item_entrada_bem_ciap || ':' || valor, ',' ORDER BY id_item_entrada_bem_ciap)
                        FROM kavro_mat.item_entrada_bem_ciap)
      INTO v_antes FROM kavro_fis.conta_corrente_ciap;
    v_msg := NULL;
    BEGIN
      EXECUTE c.comando;
    EXCEPTION WHEN raise_exception THEN
      v_msg := SQLERRM;
    END;
    ASSERT v_msg LIKE c.mensagem, format('%s: mensagem %L, esperado %L', c.comando, v_msg, c.mensagem);
    ASSERT v_antes = (SELECT string_agg(id_conta_corrente_ciap || ':' || valor, ',' ORDER BY id_conta_corrente_ciap)
                        || '|' || (SELECT string_agg(id_item_entrada_bem_ciap || ':' || valor, ',' ORDER BY id_item_entrada_bem_ciap)
                                     FROM kavro_mat.item_entrada_bem_ciap)
                        FROM kavro_fis.conta_corrente_ciap),
      format('%s: nada deveria mudar', c.comando);
  END LOOP;
END $$;
