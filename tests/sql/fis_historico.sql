-- Location history of an asset, written by the database on every change of location,
-- cost object, responsible person or location notes.

INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'EMPRESA TESTE');
INSERT INTO kavro_fis.categoria (id_categoria, descricao) VALUES (1, 'MAQUINAS');
INSERT INTO kavro_fis.marca_bem (id_marca_bem, codigo_marca_bem, descricao) VALUES (1, 1, 'MARCA');
INSERT INTO kavro_fis.modelo_bem (id_modelo_bem, id_marca_bem, codigo_modelo_bem, descricao) VALUES (1, 1, 1, 'MODELO');
INSERT INTO kavro_ger.objeto_custo (codigo_objeto_custo, descricao) VALUES (10, 'OFICINA'), (20, 'LAVOURA');
INSERT INTO kavro_fis.local (id_local, descricao) VALUES (1, 'GALPAO 1'), (2, 'GALPAO 2');

INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, id_marca_bem, id_modelo_bem,
                           data_aquisicao, id_local, codigo_objeto_custo, responsavel, observacao_local)
VALUES (1, 1, 101, 'TRATOR', 1, 1, 1, '2020-01-10', 1, 10, 'ANA', NULL),
       (2, 1, 102, 'ARADO',  1, 1, 1, '2020-01-10', 1, 10, 'ANA', NULL);

DO $$
DECLARE
  c record;
  v_ultimo numeric := 0;
  v_linhas text[];
  v_antes timestamp;
BEGIN
  ASSERT NOT EXISTS (SELECT 1 FROM kavro_fis.historico_bem), 'a inclusão não gera histórico';
  FOR c IN
    SELECT * FROM (VALUES
      -- each step: an update of asset 1 and the rows (field:old>new) it must add, in field order
      (1, 'descricao = ''TRATOR 4X4'', data_ativacao = ''2020-02-01''', ARRAY[]::text[]),
      (2, 'id_local = 2, responsavel = ''BRUNO''', ARRAY['ID_LOCAL:1>2', 'RESPONSAVEL:ANA>BRUNO']),
      (3, 'id_local = 2, codigo_objeto_custo = 10, responsavel = ''BRUNO''', ARRAY[]::text[]),
      (4, 'codigo_objeto_custo = 20', ARRAY['CODIGO_OBJETO_CUSTO:10>20']),
      (5, 'codigo_objeto_custo = NULL, observacao_local = ''AO LADO DO SILO''',
          ARRAY['CODIGO_OBJETO_CUSTO:20>', 'OBSERVACAO_LOCAL:>AO LADO DO SILO']),
      (6, 'observacao_local = ''''', ARRAY['OBSERVACAO_LOCAL:AO LADO DO SILO>']),
      -- empty text is no value: NULL to '' is no change
      (7, 'observacao_local = NULL', ARRAY[]::text[]),
      (8, 'responsavel = NULL, id_local = NULL, codigo_objeto_custo = 10, observacao_local = ''X''',
          ARRAY['ID_LOCAL:2>', 'CODIGO_OBJETO_CUSTO:>10', 'RESPONSAVEL:BRUNO>', 'OBSERVACAO_LOCAL:>X'])
    ) AS t(passo, alteracao, esperado)
  LOOP
    v_antes := date_trunc('second', localtimestamp);
    EXECUTE 'UPDATE kavro_fis.bem SET ' || c.alteracao || ' WHERE id_bem = 1';
    SELECT coalesce(array_agg(h.nome_campo || ':' || coalesce(h.valor_anterior, '') || '>' || coalesce(h.valor_atual, '')
                              ORDER BY h.id_historico_bem), ARRAY[]::text[])
      INTO v_linhas
      FROM kavro_fis.historico_bem h
     WHERE h.id_historico_bem > v_ultimo;
    ASSERT v_linhas = c.esperado, format('passo %s: %s, esperado %s', c.passo, v_linhas, c.esperado);
    ASSERT NOT EXISTS (SELECT 1 FROM kavro_fis.historico_bem h
                        WHERE h.id_historico_bem > v_ultimo
                          AND (h.id_bem <> 1 OR h.tipo <> 3 OR h.usuario <> session_user
                               OR h.data < v_antes OR h.data > localtimestamp)),
      format('passo %s: bem, tipo, usuário ou data errados', c.passo);
    SELECT coalesce(max(id_historico_bem), v_ultimo) INTO v_ultimo FROM kavro_fis.historico_bem;
  END LOOP;
  ASSERT NOT EXISTS (SELECT 1 FROM kavro_fis.historico_bem WHERE id_bem = 2), 'outro bem sem histórico';
END $$;

-- A set-based update writes one row per asset and changed field; long notes are kept whole
-- (the column holds what the asset can hold).
UPDATE kavro_fis.bem SET id_local = 2, observacao_local = repeat('N', 2000);
DO $$
BEGIN
  ASSERT (SELECT count(*) FROM kavro_fis.historico_bem WHERE id_bem = 2) = 2, 'bem 2: local e observação';
  ASSERT (SELECT length(valor_atual) FROM kavro_fis.historico_bem
           WHERE id_bem = 2 AND nome_campo = 'OBSERVACAO_LOCAL') = 2000, 'observação longa inteira';
  ASSERT (SELECT array_agg(h.nome_campo || ':' || coalesce(h.valor_anterior, '') || '>' || left(h.valor_atual, 3)
                           ORDER BY h.id_historico_bem)
            FROM (SELECT * FROM kavro_fis.historico_bem WHERE id_bem = 1
                   ORDER BY id_historico_bem DESC LIMIT 2) h)
         = ARRAY['ID_LOCAL:>2', 'OBSERVACAO_LOCAL:X>NNN'], 'bem 1: local e observação';
END $$;
