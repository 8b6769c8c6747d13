-- Deleting an asset: fiscal records refuse it by name; history and aggregate links go with it.

INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'EMPRESA TESTE');
INSERT INTO kavro_fis.categoria (id_categoria, descricao) VALUES (1, 'MAQUINAS');
INSERT INTO kavro_fis.marca_bem (id_marca_bem, codigo_marca_bem, descricao) VALUES (1, 1, 'MARCA');
INSERT INTO kavro_fis.modelo_bem (id_modelo_bem, id_marca_bem, codigo_modelo_bem, descricao) VALUES (1, 1, 1, 'MODELO');

INSERT INTO kavro_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria, id_marca_bem, id_modelo_bem,
                           data_aquisicao, data_ativacao, valor_base_depreciacao)
VALUES (1, 1, 1501, 'NOTEBOOK',   1, 1, 1, '2024-01-10', '2024-01-10', 4800),
       (2, 1, 1502, 'IMPRESSORA', 1, 1, 1, '2024-01-10', '2024-01-10', 1200),
       (3, 1, 1503, 'MONITOR',    1, 1, 1, '2024-01-10', '2024-01-10', 900),
       (4, 1, 1504, 'MESA',       1, 1, 1, '2024-01-10', '2024-01-10', 500),
       (5, 1, 1505, 'CADEIRA',    1, 1, 1, '2024-01-10', '2024-01-10', 300);

CALL kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(1, '2024-01-10', 480, 48);
INSERT INTO kavro_fis.conta_corrente_depreciacao (id_conta_corrente_depreciacao, id_bem, data_referencia, valor)
VALUES (1, 2, '2024-02-01', 10), (2, 3, '2024-02-01', 10);
INSERT INTO kavro_fis.bem_reavaliacao (id_bem_reavaliacao, id_bem, data_reavaliacao, valor_reavaliacao)
VALUES (1, 3, '2024-06-01', 1000);
-- asset 4: an aggregate of asset 5, with location history
INSERT INTO kavro_fis.bem_agregado (id_bem_agregado, id_bem, id_agregado) VALUES (1, 5, 4);
UPDATE kavro_fis.bem SET responsavel = 'JOSE' WHERE id_bem = 4;

DO $$
DECLARE
  c record;
  v_message text;
BEGIN
  FOR c IN SELECT * FROM (VALUES
      (1, 'O bem 1501 não pode ser excluído: possui parcelas de CIAP.'),
      (2, 'O bem 1502 não pode ser excluído: possui lançamentos de depreciação.'),
      (3, 'O bem 1503 não pode ser excluído: possui lançamentos de depreciação e reavaliações.'))
      AS t(id_bem, mensagem) LOOP
    v_message := NULL;
    BEGIN
      DELETE FROM kavro_fis.bem WHERE id_bem = c.id_bem;
    EXCEPTION WHEN raise_exception THEN
      v_message := SQLERRM;
    END;
    ASSERT v_message = c.mensagem, format('bem %s: %s', c.id_bem, coalesce(v_message, 'excluído'));
  END LOOP;
  ASSERT (SELECT count(*) FROM kavro_fis.conta_corrente_ciap WHERE id_bem = 1) = 48, 'parcelas mantidas';
  ASSERT (SELECT count(*) FROM kavro_fis.bem_reavaliacao WHERE id_bem = 3) = 1, 'reavaliação mantida';

  ASSERT EXISTS (SELECT 1 FROM kavro_fis.historico_bem WHERE id_bem = 4), 'histórico do bem 4';
  DELETE FROM kavro_fis.bem WHERE id_bem = 4;
  ASSERT NOT EXISTS (SELECT 1 FROM kavro_fis.historico_bem WHERE id_bem = 4), 'histórico vai com o bem';
  ASSERT NOT EXISTS (SELECT 1 FROM kavro_fis.bem_agregado), 'vínculo de agregado vai com o bem';
  ASSERT EXISTS (SELECT 1 FROM kavro_fis.bem WHERE id_bem = 5), 'o bem principal fica';
END $$;
