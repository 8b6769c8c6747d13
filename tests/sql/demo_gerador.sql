-- The demo generator at a small size: every kind of data the screens show is there, and the
-- data keeps the rules of the schema and of the server routines.

\set size 60
\ir ../../database/demo/demo.sql

-- Check digits: the classic examples worked out by hand, then every stored CNPJ and CPF
-- re-checked with the other form of the rule (d = (10 * sum) mod 11 mod 10).
DO $$
DECLARE
  r record;
BEGIN
  ASSERT pg_temp.cnpj(11222333, 1) = '11.222.333/0001-81', 'CNPJ de exemplo: ' || pg_temp.cnpj(11222333, 1);
  ASSERT pg_temp.cpf(111444777) = '111.444.777-35', 'CPF de exemplo: ' || pg_temp.cpf(111444777);

  FOR r IN
    SELECT e.id_entidade, e.cgc, kavro.so_numero(e.cgc) AS d,
           EXISTS (SELECT 1 FROM kavro_mat.fornecedor f WHERE f.id_entidade = e.id_entidade) AS empresa
      FROM kavro_ven.entidade e
  LOOP
    IF r.empresa THEN
      ASSERT r.cgc ~ '^\d{2}\.\d{3}\.\d{3}/\d{4}-\d{2}$', 'CNPJ mal formatado: ' || r.cgc;
      ASSERT (SELECT (10 * sum(substr(r.d, i::int, 1)::int * w)) % 11 % 10
                FROM unnest(ARRAY[5,4,3,2,9,8,7,6,5,4,3,2]) WITH ORDINALITY AS p (w, i)) = substr(r.d, 13, 1)::int
           AND (SELECT (10 * sum(substr(r.d, i::int, 1)::int * w)) % 11 % 10
                  FROM unnest(ARRAY[6,5,4,3,2,9,8,7,6,5,4,3,2]) WITH ORDINALITY AS p (w, i)) = substr(r.d, 14, 1)::int,
             'CNPJ com dígito inválido: ' || r.cgc;
    ELSE
      ASSERT r.cgc ~ '^\d{3}\.\d{3}\.\d{3}-\d{2}$', 'CPF mal formatado: ' || r.cgc;
      ASSERT (SELECT (10 * sum(substr(r.d, i, 1)::int * (11 - i))) % 11 % 10 FROM generate_series(1, 9) i)
               = substr(r.d, 10, 1)::int
           AND (SELECT (10 * sum(substr(r.d, i, 1)::int * (12 - i))) % 11 % 10 FROM generate_series(1, 10) i)
               = substr(r.d, 11, 1)::int,
             'CPF com dígito inválido: ' || r.cgc;
    END IF;
  END LOOP;
  ASSERT (SELECT count(DISTINCT cgc) = count(*) FROM kavro_ven.entidade), 'CNPJ/CPF repetido';
END $$;

-- Every kind of data that a screen lists is present.
DO $$
DECLARE
  r record;
BEGIN
  FOR r IN SELECT * FROM (VALUES
    ('três empresas com parâmetro', (SELECT count(*) FROM kavro_fis.parametro_patrimonio) = 3),
    ('bem simples', EXISTS (SELECT 1 FROM kavro_fis.bem b
                             WHERE NOT EXISTS (SELECT 1 FROM kavro_fro.equipamento e WHERE e.id_bem = b.id_bem)
                               AND NOT EXISTS (SELECT 1 FROM kavro_man.objeto_industria o WHERE o.id_bem = b.id_bem))),
    ('veículo', EXISTS (SELECT 1 FROM kavro_fro.equipamento)),
    ('equipamento', EXISTS (SELECT 1 FROM kavro_man.objeto_industria)),
    ('vários tipos de frota', (SELECT count(DISTINCT codigo_tipo) FROM kavro_fro.equipamento) >= 5),
    ('veículo por horímetro', EXISTS (SELECT 1 FROM kavro_fro.equipamento WHERE odometro_horimetro = 'H')),
    ('pneu montado', EXISTS (SELECT 1 FROM kavro_fro.pneu_equipamento)),
    ('pneu recapado', EXISTS (SELECT 1 FROM kavro_fro.pneu WHERE nr_vida_atual = 2)),
    ('movimento de pneu de todo tipo', (SELECT count(DISTINCT tipo_movimento) FROM kavro_fro.conta_corrente_pneu) = 4),
    ('pneu sucateado fora do veículo', EXISTS (SELECT 1 FROM kavro_fro.pneu p WHERE p.data_sucateamento IS NOT NULL
                                                  AND NOT EXISTS (SELECT 1 FROM kavro_fro.pneu_equipamento pe
                                                                   WHERE pe.codigo_pneu = p.codigo_pneu))),
    ('ferramenta de veículo', EXISTS (SELECT 1 FROM kavro_fro.ferramenta_equipamento)),
    ('foto de veículo', EXISTS (SELECT 1 FROM kavro_fro.equipamento_foto)),
    ('plano em vigência', EXISTS (SELECT 1 FROM kavro_fro.preventiva_plano_modelo_item WHERE sequencial_ordem_servico IS NULL)),
    ('última ação de plano', EXISTS (SELECT 1 FROM kavro_fro.equipamento e,
                                       kavro_fro.pkg_preventiva_plano_mod_item_ppl_ultima_acao(e.codigo_equipamento))),
    ('meta de combustível', EXISTS (SELECT 1 FROM kavro_fro.meta_combustivel)),
    ('conjunto de veículos', EXISTS (SELECT 1 FROM kavro_fro.equipamento_vinculado)),
    ('histórico do conjunto', EXISTS (SELECT 1 FROM kavro_fro.equipamento_historico
                                       WHERE data >= localtimestamp - interval '180 days')),
    ('histórico do conjunto pelo veículo vinculado',
     EXISTS (SELECT 1 FROM kavro_fro.equipamento_historico h
               JOIN kavro_fro.equipamento_vinculado v
                 ON v.codigo_equipamento_vinculado = h.codigo_equipamento
                AND v.codigo_equipamento = h.codigo_equipamento_conjunto
              WHERE h.data >= localtimestamp - interval '180 days')),
    ('meta de combustível em vários veículos',
     (SELECT count(DISTINCT codigo_equipamento) FROM kavro_fro.meta_combustivel) > 1),
    ('empresa em que um login não altera metas',
     EXISTS (SELECT 1 FROM kavro_fis.empresa e
              WHERE NOT EXISTS (SELECT 1 FROM kavro_ven.parametros_usu_alt_meta_comb m
                                 WHERE m.codigo_empresa = e.codigo_empresa AND m.usuario = 'kavro_gestor'))),
    ('estrutura de três níveis com bem baixado',
     EXISTS (SELECT 1 FROM kavro_man.objeto_industria a
               JOIN kavro_man.objeto_industria b ON b.sequencial_objeto_pai = a.sequencial_objeto_industria
               JOIN kavro_man.objeto_industria c ON c.sequencial_objeto_pai = b.sequencial_objeto_industria
               JOIN kavro_fis.bem bc ON bc.id_bem = c.id_bem
              WHERE a.sequencial_objeto_pai IS NULL AND bc.data_baixa IS NOT NULL)),
    ('equipamento avulso', EXISTS (SELECT 1 FROM kavro_man.objeto_industria o WHERE o.sequencial_objeto_pai IS NULL
                                      AND NOT EXISTS (SELECT 1 FROM kavro_man.objeto_industria f
                                                       WHERE f.sequencial_objeto_pai = o.sequencial_objeto_industria))),
    ('ferramenta de equipamento', EXISTS (SELECT 1 FROM kavro_man.ferramenta_objeto)),
    ('lubrificante', EXISTS (SELECT 1 FROM kavro_man.lubrificante_objeto)),
    ('classificação', EXISTS (SELECT 1 FROM kavro_man.classificacao_equipamento)),
    ('processo', EXISTS (SELECT 1 FROM kavro_man.processo_objeto)),
    ('característica', EXISTS (SELECT 1 FROM kavro_man.objeto_industria_caracteristic WHERE valor IS NOT NULL)),
    ('item de verificação', EXISTS (SELECT 1 FROM kavro_man.verificacao_objeto)),
    ('componente', EXISTS (SELECT 1 FROM kavro_man.componente_objeto_industria)),
    ('parâmetro de preventiva', EXISTS (SELECT 1 FROM kavro_man.parametros_preventiva)),
    ('anexo', EXISTS (SELECT 1 FROM kavro_man.anexo_equipamento WHERE nome_arquivo LIKE '%.png')
              AND EXISTS (SELECT 1 FROM kavro_man.anexo_equipamento WHERE nome_arquivo LIKE '%.txt')),
    ('CIAP de bem de origem N com espelho', EXISTS (SELECT 1 FROM kavro_fis.bem b
                                                     JOIN kavro_mat.item_entrada_bem_ciap m
                                                       ON m.sequencial_item_entrada = b.sequencial_item_entrada
                                                    WHERE b.origem = 'N')),
    ('CIAP com menos de 48 parcelas', EXISTS (SELECT 1 FROM kavro_fis.bem WHERE numero_parcela_ciap < 48
                                                AND valor_original_ciap > valor_base_ciap)),
    ('reavaliação depreciada', EXISTS (SELECT 1 FROM kavro_fis.conta_corrente_depreciacao WHERE id_bem_reavaliacao IS NOT NULL)),
    ('bem agregado', EXISTS (SELECT 1 FROM kavro_fis.bem_agregado)),
    ('histórico de localização', EXISTS (SELECT 1 FROM kavro_fis.historico_bem WHERE tipo = 3)),
    ('baixa manual', EXISTS (SELECT 1 FROM kavro_fis.bem b WHERE b.data_baixa IS NOT NULL
                               AND NOT EXISTS (SELECT 1 FROM kavro_mat.item_nota_servico i
                                                 JOIN kavro_mat.nota_saida n ON n.sequencial_nota_saida = i.sequencial_nota_saida
                                                 JOIN kavro_ven.categoria_pedido c
                                                   ON c.sequencial_categoria_pedido = n.sequencial_categoria_pedido
                                                WHERE i.id_bem = b.id_bem AND c.controle_patrimonial = 1))),
    ('baixa por nota de saída', EXISTS (SELECT 1 FROM kavro_fis.bem b
                                          JOIN kavro_mat.item_nota_servico i ON i.id_bem = b.id_bem
                                          JOIN kavro_mat.nota_saida n ON n.sequencial_nota_saida = i.sequencial_nota_saida
                                          JOIN kavro_ven.categoria_pedido c
                                            ON c.sequencial_categoria_pedido = n.sequencial_categoria_pedido
                                         WHERE b.data_baixa IS NOT NULL AND c.controle_patrimonial = 1
                                           AND c.operacao_controle_patrimonial IN ('B', 'T'))),
    ('depreciação pela rotina', EXISTS (SELECT 1 FROM kavro_fis.conta_corrente_depreciacao WHERE id_historico_depreciacao IS NOT NULL)),
    ('bem totalmente depreciado', EXISTS (SELECT 1 FROM kavro_fis.bem WHERE depreciado = 1)),
    ('login kavro_gestor vê tudo', EXISTS (SELECT 1 FROM kavro_rh.funcionario WHERE username = 'kavro_gestor'
                                             AND visualiza_bens_patrimoniais = 1 AND visualiza_bens_veiculos = 1
                                             AND visualiza_bens_equipamentos = 1)),
    ('login kavro_frota vê só veículos', EXISTS (SELECT 1 FROM kavro_rh.funcionario WHERE username = 'kavro_frota'
                                                   AND visualiza_bens_patrimoniais = 0 AND visualiza_bens_veiculos = 1
                                                   AND visualiza_bens_equipamentos = 0)),
    ('todos os perfis de permissão', (SELECT count(DISTINCT (visualiza_bens_patrimoniais, visualiza_bens_veiculos,
                                                            visualiza_bens_equipamentos))
                                        FROM kavro_rh.funcionario) = 8)
  ) AS c (descricao, ok)
  LOOP
    ASSERT r.ok, 'Demonstração sem: ' || r.descricao;
  END LOOP;
END $$;

-- Rules the generated rows must keep.
DO $$
DECLARE
  caso record;
BEGIN
  FOR caso IN SELECT * FROM (VALUES
    -- CIAP: as many instalments as the asset asks for, numbered 1..n, adding up to the base;
    -- the mirror of an asset of origin N matches it instalment by instalment
    ('CIAP confere com o bem', NOT EXISTS (
       SELECT 1 FROM kavro_fis.bem b
        WHERE b.valor_base_ciap > 0
          AND (SELECT (count(*), sum(c.valor), min(c.numero_parcela), max(c.numero_parcela))
                 FROM kavro_fis.conta_corrente_ciap c WHERE c.id_bem = b.id_bem)
              IS DISTINCT FROM (b.numero_parcela_ciap::bigint, b.valor_base_ciap, 1::numeric, b.numero_parcela_ciap::numeric))),
    ('CIAP a partir do mês de aquisição', NOT EXISTS (
       SELECT 1 FROM kavro_fis.conta_corrente_ciap c JOIN kavro_fis.bem b ON b.id_bem = c.id_bem
        WHERE c.numero_parcela = 1 AND c.data_referencia <> date_trunc('month', b.data_aquisicao))),
    ('espelho do CIAP igual ao razão', NOT EXISTS (
       SELECT 1 FROM kavro_fis.bem b
         JOIN kavro_fis.conta_corrente_ciap c ON c.id_bem = b.id_bem
         LEFT JOIN kavro_mat.item_entrada_bem_ciap m
           ON m.sequencial_item_entrada = b.sequencial_item_entrada AND m.numero_parcela = c.numero_parcela
        WHERE b.origem = 'N' AND m.valor IS DISTINCT FROM c.valor)),
    ('valor original do CIAP', NOT EXISTS (
       SELECT 1 FROM kavro_fis.bem b WHERE b.numero_parcela_ciap > 0
          AND NOT ((b.numero_parcela_ciap = 48 AND b.valor_original_ciap = b.valor_base_ciap)
                   OR (b.numero_parcela_ciap < 48 AND b.valor_original_ciap > b.valor_base_ciap)))),
    -- depreciation: never past the base, only between activation and write-off, never this month
    ('depreciação até a base', NOT EXISTS (
       SELECT 1
         FROM kavro_fis.conta_corrente_depreciacao e
         JOIN kavro_fis.bem b ON b.id_bem = e.id_bem
         JOIN kavro_fis.parametro_patrimonio p ON p.codigo_empresa = b.codigo_empresa
         LEFT JOIN kavro_fis.bem_reavaliacao r ON r.id_bem_reavaliacao = e.id_bem_reavaliacao
        GROUP BY e.id_bem, e.id_bem_reavaliacao, b.valor_base_depreciacao, b.valor_depreciacao_acumulada,
                 p.considera_depreciacao_acum, r.valor_depreciacao_reavaliacao, r.valor_depreciacao_acumulada
       HAVING sum(e.valor) > CASE WHEN e.id_bem_reavaliacao IS NULL THEN b.valor_base_depreciacao
                                  ELSE r.valor_depreciacao_reavaliacao END
                             + CASE WHEN p.considera_depreciacao_acum = 1
                                    THEN coalesce(CASE WHEN e.id_bem_reavaliacao IS NULL THEN b.valor_depreciacao_acumulada
                                                       ELSE r.valor_depreciacao_acumulada END, 0)
                                    ELSE 0 END)),
    ('depreciação no período de uso', NOT EXISTS (
       SELECT 1 FROM kavro_fis.conta_corrente_depreciacao e JOIN kavro_fis.bem b ON b.id_bem = e.id_bem
        WHERE e.data_referencia < date_trunc('month', b.data_ativacao)
           OR e.data_referencia >= date_trunc('month', coalesce(b.data_baixa, localtimestamp)))),
    ('bem depreciado com base esgotada', NOT EXISTS (
       SELECT 1 FROM kavro_fis.bem b WHERE b.depreciado = 1
          AND (SELECT sum(e.valor) FROM kavro_fis.conta_corrente_depreciacao e
                WHERE e.id_bem = b.id_bem AND e.id_bem_reavaliacao IS NULL) < b.valor_base_depreciacao)),
    -- dates and links
    ('datas de ativação e baixa', NOT EXISTS (
       SELECT 1 FROM kavro_fis.bem b
        WHERE b.data_ativacao < date_trunc('day', b.data_aquisicao) OR b.data_baixa <= b.data_aquisicao
           OR b.data_aquisicao > localtimestamp)),
    ('agregado na empresa do bem', NOT EXISTS (
       SELECT 1 FROM kavro_fis.bem_agregado a
         JOIN kavro_fis.bem h ON h.id_bem = a.id_bem JOIN kavro_fis.bem g ON g.id_bem = a.id_agregado
        WHERE h.codigo_empresa <> g.codigo_empresa OR a.data_ativacao IS DISTINCT FROM g.data_ativacao)),
    ('bem baixado sem pneu montado nem ordem aberta', NOT EXISTS (
       SELECT 1 FROM kavro_fis.bem b JOIN kavro_fro.equipamento e ON e.id_bem = b.id_bem
        WHERE b.data_baixa IS NOT NULL
          AND (EXISTS (SELECT 1 FROM kavro_fro.pneu_equipamento p WHERE p.codigo_equipamento = e.codigo_equipamento)
               OR EXISTS (SELECT 1 FROM kavro_fro.ordem_servico o
                           WHERE o.codigo_equipamento = e.codigo_equipamento AND o.data_encerramento IS NULL)))),
    ('veículo com código do bem e cadastros preenchidos', NOT EXISTS (
       SELECT 1 FROM kavro_fro.equipamento e JOIN kavro_fis.bem b ON b.id_bem = e.id_bem
        WHERE e.codigo_equipamento <> b.codigo_bem OR b.codigo_objeto_custo IS NULL
           OR e.codigo_tipo IS NULL OR e.codigo_denominacao IS NULL OR e.codigo_grupo IS NULL
           OR e.codigo_cor IS NULL OR e.codigo_proprietario IS NULL
           OR NOT EXISTS (SELECT 1 FROM kavro_fro.marca m WHERE m.id_marca_bem = b.id_marca_bem)
           OR NOT EXISTS (SELECT 1 FROM kavro_fro.modelo m WHERE m.id_modelo_bem = b.id_modelo_bem))),
    ('motorista é funcionário ativo', NOT EXISTS (
       SELECT 1 FROM kavro_fro.equipamento e
        WHERE e.id_entidade_motorista IS NOT NULL
          AND NOT EXISTS (SELECT 1 FROM kavro_rh.funcionario f JOIN kavro_ven.entidade en ON en.id_entidade = f.id_entidade
                           WHERE f.codigo_funcionario = e.id_entidade_motorista AND f.id_entidade = e.id_entidade_motorista
                             AND f.situacao = 'A' AND en.ativa = 1))),
    ('equipamento com objeto de custo, série e modelo de manutenção', NOT EXISTS (
       SELECT 1 FROM kavro_man.objeto_industria o JOIN kavro_fis.bem b ON b.id_bem = o.id_bem
        WHERE b.codigo_objeto_custo IS NULL OR b.numero_serie IS NULL OR o.sequencial_modelo IS NULL
           OR NOT EXISTS (SELECT 1 FROM kavro_man.modelo m WHERE m.id_modelo_bem = b.id_modelo_bem)
           OR o.empresa <> b.codigo_empresa)),
    ('conjunto de até três veículos ativados', NOT EXISTS (
       SELECT 1 FROM kavro_fro.equipamento_vinculado v
         JOIN kavro_fro.equipamento e ON e.codigo_equipamento = v.codigo_equipamento_vinculado
         JOIN kavro_fis.bem b ON b.id_bem = e.id_bem
        WHERE b.data_ativacao IS NULL
           OR (SELECT count(*) FROM kavro_fro.equipamento_vinculado w WHERE w.codigo_equipamento = v.codigo_equipamento) > 3)),
    -- tyres: on positions of the vehicle's map, one per position, distances from the ledger
    ('pneu em posição do mapa do veículo', NOT EXISTS (
       SELECT 1 FROM kavro_fro.pneu_equipamento pe
         JOIN kavro_fro.equipamento e ON e.codigo_equipamento = pe.codigo_equipamento
         JOIN kavro_fro.tipo_frota t ON t.codigo_tipo = e.codigo_tipo
         JOIN kavro_fro.posicao p ON p.codigo_posicao = pe.codigo_posicao
        WHERE p.sigla_posicao <> ALL (CASE t.tipo
                WHEN 0 THEN ARRAY['1U','2U']
                WHEN 1 THEN ARRAY['1E','1D','2E','2D','0ET1']
                WHEN 2 THEN ARRAY['1E','1D','2E','2D','0ET1','0ET2']
                WHEN 3 THEN ARRAY['1E','1D','2EE','2EI','2DE','2DI','0ET1','0ET2']
                WHEN 4 THEN ARRAY['1E','1D','2EE','2EI','2DE','2DI','3EE','3EI','3DE','3DI','0ET1','0ET2']
                WHEN 7 THEN ARRAY['1E','1D','2EE','2EI','2DE','2DI','3EE','3EI','3DE','3DI','4EE','4EI','4DE','4DI','0ET1','0ET2']
                WHEN 17 THEN ARRAY['1EE','1EI','1DE','1DI','2EE','2EI','2DE','2DI','0ET1','0ET2']
                WHEN 20 THEN ARRAY['1EE','1EI','1DE','1DI','2EE','2EI','2DE','2DI','3EE','3EI','3DE','3DI']
                ELSE ARRAY[]::text[] END))),
    ('vidas do pneu e rodagem', NOT EXISTS (
       SELECT 1 FROM kavro_fro.pneu p
        WHERE (SELECT count(*) FROM kavro_fro.pneus_vidas v WHERE v.codigo_pneu = p.codigo_pneu) <> p.nr_vida_atual
           OR kavro_fro.kmhs_acumulados_pneus(p.codigo_pneu) < kavro_fro.kmhs_vida_pneu(p.codigo_pneu)
           OR kavro_fro.kmhs_acumulados_pneus(p.codigo_pneu)
              > (SELECT e.ultimo_odometro_horimetro FROM kavro_fro.pneu_equipamento pe
                   JOIN kavro_fro.equipamento e ON e.codigo_equipamento = pe.codigo_equipamento
                  WHERE pe.codigo_pneu = p.codigo_pneu))),
    ('ação de plano encerrada por ordem do veículo', NOT EXISTS (
       SELECT 1 FROM kavro_fro.preventiva_plano_modelo_item i
        WHERE i.sequencial_ordem_servico IS NOT NULL
          AND NOT EXISTS (SELECT 1 FROM kavro_fro.ordem_servico o WHERE o.sequencial_ordem_servico = i.sequencial_ordem_servico
                             AND o.codigo_equipamento = i.codigo_equipamento AND o.data_encerramento IS NOT NULL)))
  ) AS c (descricao, ok)
  LOOP
    ASSERT caso.ok, 'Regra violada na demonstração: ' || caso.descricao;
  END LOOP;
END $$;

-- Sequences: the next value of each is past every key the generator used, so the screens'
-- NEXTVAL gives fresh keys.
DO $$
DECLARE
  r      record;
  v_max  numeric;
BEGIN
  FOR r IN
    SELECT s.schemaname, s.sequencename, coalesce(s.last_value, 0) AS ultimo, t.tabela, t.coluna
      FROM pg_sequences s
      JOIN (VALUES ('kavro_fis', 'sq_bem', 'kavro_fis.bem', 'id_bem'),
                   ('kavro_fro', 'sq_equipamento', 'kavro_fis.bem', 'codigo_bem'),
                   ('kavro_fro', 'sq_equipamento', 'kavro_fro.equipamento', 'codigo_equipamento'),
                   ('kavro_fis', 'sq_categoria', 'kavro_fis.categoria', 'id_categoria'),
                   ('kavro_fis', 'sq_marca_bem', 'kavro_fis.marca_bem', 'id_marca_bem'),
                   ('kavro_fis', 'sq_modelo_bem', 'kavro_fis.modelo_bem', 'id_modelo_bem'),
                   ('kavro_fis', 'sq_local', 'kavro_fis.local', 'id_local'),
                   ('kavro_fis', 'sq_tipo_baixa_bem', 'kavro_fis.tipo_baixa_bem', 'id_tipo_baixa_bem'),
                   ('kavro_fis', 'sq_categoria_meta', 'kavro_fis.categoria_meta', 'id_categoria_meta'),
                   ('kavro_fis', 'sq_conta_corrente_ciap', 'kavro_fis.conta_corrente_ciap', 'id_conta_corrente_ciap'),
                   ('kavro_fis', 'sq_bem_agregado', 'kavro_fis.bem_agregado', 'id_bem_agregado'),
                   ('kavro_fis', 'sq_bem_reavaliacao', 'kavro_fis.bem_reavaliacao', 'id_bem_reavaliacao'),
                   ('kavro_fis', 'sq_historico_bem', 'kavro_fis.historico_bem', 'id_historico_bem'),
                   ('kavro_fis', 'sq_conta_corrente_depreciacao', 'kavro_fis.conta_corrente_depreciacao', 'id_conta_corrente_depreciacao'),
                   ('kavro_mat', 'sq_item_entrada_bem', 'kavro_mat.item_entrada_bem', 'id_item_entrada_bem'),
                   ('kavro_mat', 'sq_item_entrada_bem_ciap', 'kavro_mat.item_entrada_bem_ciap', 'id_item_entrada_bem_ciap'),
                   ('kavro_mat', 'sq_fornecedor', 'kavro_mat.fornecedor', 'codigo_fornecedor'),
                   ('kavro_ven', 'sq_entidade', 'kavro_ven.entidade', 'id_entidade'),
                   ('kavro_rh', 'sq_funcionario', 'kavro_rh.funcionario', 'codigo_funcionario'),
                   ('kavro_fro', 'sq_equipamento_foto', 'kavro_fro.equipamento_foto', 'id_equipamento_foto'),
                   ('kavro_fro', 'sq_meta_combustivel', 'kavro_fro.meta_combustivel', 'id_meta_combustivel'),
                   ('kavro_fro', 'sq_equipamento_vinculado', 'kavro_fro.equipamento_vinculado', 'id_equipamento_vinculado'),
                   ('kavro_fro', 'sq_preventiva_plano_modelo_item', 'kavro_fro.preventiva_plano_modelo_item', 'id_preventiva_plano_modelo_item'),
                   ('kavro_fro', 'sq_ordem_servico', 'kavro_fro.ordem_servico', 'sequencial_ordem_servico'),
                   ('kavro_fro', 'sq_conta_corrente_pneu', 'kavro_fro.conta_corrente_pneu', 'sequencial_conta_corrente_pneu'),
                   ('kavro_man', 'sq_objeto_industria', 'kavro_man.objeto_industria', 'sequencial_objeto_industria'),
                   ('kavro_man', 'sq_obj_industria_caracteristic', 'kavro_man.objeto_industria_caracteristic', 'sequencial_objeto_caract'),
                   ('kavro_man', 'sq_anexo_equipamento', 'kavro_man.anexo_equipamento', 'id_anexo'))
        AS t (esquema, sequencia, tabela, coluna)
        ON t.esquema = s.schemaname AND t.sequencia = s.sequencename
  LOOP
    EXECUTE format('SELECT max(%I) FROM %s', r.coluna, r.tabela) INTO v_max;
    ASSERT v_max IS NOT NULL, 'Demonstração sem linhas em ' || r.tabela;
    ASSERT r.ultimo >= v_max, format('Sequência %s.%s (%s) atrás da chave %s de %s',
                                      r.schemaname, r.sequencename, r.ultimo, v_max, r.tabela);
  END LOOP;
  -- and every other sequence named after a table of its schema
  FOR r IN
    SELECT s.schemaname, s.sequencename, coalesce(s.last_value, 0) AS ultimo, a.attname AS coluna
      FROM pg_sequences s
      JOIN pg_class t ON t.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = s.schemaname)
                     AND t.relname = substr(s.sequencename, 4) AND t.relkind = 'r'
      JOIN pg_constraint c ON c.conrelid = t.oid AND c.contype = 'p' AND array_length(c.conkey, 1) = 1
      JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = c.conkey[1]
     WHERE s.schemaname LIKE 'kavro%'
  LOOP
    EXECUTE format('SELECT coalesce(max(%I), 0) FROM %I.%I', r.coluna, r.schemaname, substr(r.sequencename, 4)) INTO v_max;
    ASSERT r.ultimo >= v_max, format('Sequência %s.%s atrás das chaves', r.schemaname, r.sequencename);
  END LOOP;
END $$;

-- What the two logins see of company 1 in the asset list: the manager every active asset,
-- the fleet user only the vehicles.
SET SESSION AUTHORIZATION kavro_frota;
SET ROLE kavro_user;
SELECT set_config('teste.visiveis_frota', count(*)::text, false) AS visiveis_frota
  FROM kavro_fis.bem b
  JOIN kavro_rh.funcionario f ON f.username = session_user
 WHERE b.codigo_empresa = 1 AND b.data_baixa IS NULL AND kavro.permissao_empresa(b.codigo_empresa) = 1
   AND (   (f.visualiza_bens_veiculos = 1 AND EXISTS (SELECT 1 FROM kavro_fro.equipamento e WHERE e.id_bem = b.id_bem))
        OR (f.visualiza_bens_equipamentos = 1 AND EXISTS (SELECT 1 FROM kavro_man.objeto_industria o WHERE o.id_bem = b.id_bem))
        OR (f.visualiza_bens_patrimoniais = 1
            AND NOT EXISTS (SELECT 1 FROM kavro_fro.equipamento e WHERE e.id_bem = b.id_bem)
            AND NOT EXISTS (SELECT 1 FROM kavro_man.objeto_industria o WHERE o.id_bem = b.id_bem))) \gset
RESET ROLE;
RESET SESSION AUTHORIZATION;
SET SESSION AUTHORIZATION kavro_gestor;
SET ROLE kavro_user;
SELECT set_config('teste.visiveis_gestor', count(*)::text, false) AS visiveis_gestor
  FROM kavro_fis.bem b
  JOIN kavro_rh.funcionario f ON f.username = session_user
 WHERE b.codigo_empresa = 1 AND b.data_baixa IS NULL AND kavro.permissao_empresa(b.codigo_empresa) = 1
   AND (   (f.visualiza_bens_veiculos = 1 AND EXISTS (SELECT 1 FROM kavro_fro.equipamento e WHERE e.id_bem = b.id_bem))
        OR (f.visualiza_bens_equipamentos = 1 AND EXISTS (SELECT 1 FROM kavro_man.objeto_industria o WHERE o.id_bem = b.id_bem))
        OR (f.visualiza_bens_patrimoniais = 1
            AND NOT EXISTS (SELECT 1 FROM kavro_fro.equipamento e WHERE e.id_bem = b.id_bem)
            AND NOT EXISTS (SELECT 1 FROM kavro_man.objeto_industria o WHERE o.id_bem = b.id_bem))) \gset
RESET ROLE;
RESET SESSION AUTHORIZATION;

DO $$
DECLARE
  v_veiculos numeric := (SELECT count(*) FROM kavro_fis.bem b JOIN kavro_fro.equipamento e ON e.id_bem = b.id_bem
                          WHERE b.codigo_empresa = 1 AND b.data_baixa IS NULL);
  v_todos    numeric := (SELECT count(*) FROM kavro_fis.bem b WHERE b.codigo_empresa = 1 AND b.data_baixa IS NULL);
BEGIN
  ASSERT v_veiculos > 0 AND v_veiculos < v_todos, 'Empresa 1 deveria ter veículos e outros bens ativos';
  ASSERT current_setting('teste.visiveis_frota')::numeric = v_veiculos,
         format('kavro_frota vê %s bens, esperados %s veículos', current_setting('teste.visiveis_frota'), v_veiculos);
  ASSERT current_setting('teste.visiveis_gestor')::numeric = v_todos,
         format('kavro_gestor vê %s bens, esperados %s', current_setting('teste.visiveis_gestor'), v_todos);
END $$;
