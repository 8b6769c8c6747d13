-- The least a new database needs before its first asset is saved: one company with its
-- patrimony parameters, the usual categories with the depreciation rates of the Brazilian
-- tax rules, write-off kinds, a brand and model for assets without one, a cost object and
-- a location. The suite's own screens keep these tables later; this module has none.
--   psql -v empresa=1 -v razao_social='MINHA EMPRESA LTDA' -d DB -f database/seed.sql
-- (scripts/install-schema --seed CODE NAME does this). Keys come from the tables'
-- sequences, so the suite's screens go on from there. A table that already holds rows is
-- left alone, so running it again adds nothing.
\set ON_ERROR_STOP on
BEGIN;

INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social)
SELECT :'empresa'::numeric, :'razao_social'
 WHERE NOT EXISTS (SELECT 1 FROM kavro_fis.empresa WHERE codigo_empresa = :'empresa'::numeric);
INSERT INTO kavro_fis.parametro_patrimonio (codigo_empresa, considera_depreciacao_acum)
SELECT :'empresa'::numeric, 0
 WHERE NOT EXISTS (SELECT 1 FROM kavro_fis.parametro_patrimonio WHERE codigo_empresa = :'empresa'::numeric);

INSERT INTO kavro_fis.categoria (id_categoria, descricao, calcular_depreciacao, taxa_depreciacao, vida_util,
                                 nao_informar_data_ativacao)
SELECT nextval('kavro_fis.sq_categoria'), c.descricao, c.calcula, c.taxa, c.vida, c.sem_ativacao
  FROM (VALUES (1, 'EDIFICACOES', 1, 4, 25, 0),
               (2, 'TERRENOS', 0, 0, NULL, 1),
               (3, 'MAQUINAS E EQUIPAMENTOS', 1, 10, 10, 0),
               (4, 'MOVEIS E UTENSILIOS', 1, 10, 10, 0),
               (5, 'INSTALACOES', 1, 10, 10, 0),
               (6, 'COMPUTADORES E PERIFERICOS', 1, 20, 5, 0),
               (7, 'VEICULOS DE PASSAGEIROS', 1, 20, 5, 0),
               (8, 'VEICULOS DE CARGA', 1, 25, 4, 0),
               (9, 'FERRAMENTAS', 1, 20, 5, 0)) AS c(ordem, descricao, calcula, taxa, vida, sem_ativacao)
 WHERE NOT EXISTS (SELECT 1 FROM kavro_fis.categoria)
 ORDER BY c.ordem;

INSERT INTO kavro_fis.tipo_baixa_bem (id_tipo_baixa_bem, descricao)
SELECT nextval('kavro_fis.sq_tipo_baixa_bem'), t.descricao
  FROM (VALUES (1, 'VENDA'), (2, 'DOACAO'), (3, 'PERDA OU EXTRAVIO'), (4, 'SUCATEAMENTO'),
               (5, 'TRANSFERENCIA')) AS t(ordem, descricao)
 WHERE NOT EXISTS (SELECT 1 FROM kavro_fis.tipo_baixa_bem)
 ORDER BY t.ordem;

WITH marca AS (
  INSERT INTO kavro_fis.marca_bem (id_marca_bem, codigo_marca_bem, descricao)
  SELECT nextval('kavro_fis.sq_marca_bem'), 1, 'SEM MARCA'
   WHERE NOT EXISTS (SELECT 1 FROM kavro_fis.marca_bem)
  RETURNING id_marca_bem)
INSERT INTO kavro_fis.modelo_bem (id_modelo_bem, id_marca_bem, codigo_modelo_bem, descricao)
SELECT nextval('kavro_fis.sq_modelo_bem'), m.id_marca_bem, 1, 'SEM MODELO' FROM marca m;

WITH objeto AS (
  INSERT INTO kavro_ger.objeto_custo (codigo_objeto_custo, descricao, ativo)
  SELECT nextval('kavro_ger.sq_objeto_custo'), 'GERAL', 1
   WHERE NOT EXISTS (SELECT 1 FROM kavro_ger.objeto_custo)
  RETURNING codigo_objeto_custo)
INSERT INTO kavro_fis.local (id_local, descricao, codigo_objeto_custo)
SELECT nextval('kavro_fis.sq_local'), 'SEDE', o.codigo_objeto_custo FROM objeto o;

COMMIT;
