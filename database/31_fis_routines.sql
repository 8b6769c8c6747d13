-- Server routines of the asset register: CIAP instalment generation (asset ledger and
-- entry-invoice mirror), write-off of aggregated assets and its cancellation, and the
-- triggers that keep derived columns and the location history.

------------------------------------------------------------------------------
-- CIAP instalments
------------------------------------------------------------------------------

-- Checks the figures of a CIAP split and returns the number of instalments to make.
-- An empty count means the legal 48.
CREATE FUNCTION kavro_fis.ciap_numero_parcelas(p_valor_base numeric, p_numero_parcelas numeric)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
  v_numero numeric := coalesce(p_numero_parcelas, 48);
BEGIN
  IF p_valor_base IS NULL THEN
    RAISE EXCEPTION 'Valor Base CIAP não informado.' USING ERRCODE = 'P0001';
  END IF;
  IF p_valor_base <= 0 THEN
    RAISE EXCEPTION 'Valor Base CIAP não pode ser menor ou igual a Zero!' USING ERRCODE = 'P0001';
  END IF;
  IF v_numero < 1 OR v_numero > 48 OR v_numero <> trunc(v_numero) THEN
    RAISE EXCEPTION 'Número de parcelas do CIAP inválido: %. Informe um número inteiro de 1 a 48.', v_numero
      USING ERRCODE = 'P0001';
  END IF;
  -- every instalment must get at least 0.001
  IF round(p_valor_base, 3) < v_numero * 0.001 THEN
    RAISE EXCEPTION 'Valor Base CIAP % é pequeno demais para % parcelas.', p_valor_base, v_numero
      USING ERRCODE = 'P0001';
  END IF;
  RETURN v_numero::integer;
END $$;

-- Value of instalment p_parcela (1..p_numero) of a CIAP split: the base divided with three
-- decimals, cut down; the last instalment takes what remains, so the sum is the base.
CREATE FUNCTION kavro_fis.ciap_valor_parcela(p_valor_base numeric, p_numero integer, p_parcela integer)
RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT CASE WHEN p_parcela < p_numero
              THEN trunc(round(p_valor_base, 3) / p_numero, 3)
              ELSE round(p_valor_base, 3) - trunc(round(p_valor_base, 3) / p_numero, 3) * (p_numero - 1)
         END
$$;

-- Replaces the asset's CIAP ledger by p_numero_parcela_ciap monthly instalments starting in
-- the acquisition month (the asset's stored date when none is given).
CREATE PROCEDURE kavro_fis.pkg_conta_corrente_ciap_gerar_parcela(
    p_id_bem              numeric,
    p_data_aquisicao      timestamp,
    p_valor_base_ciap     numeric,
    p_numero_parcela_ciap numeric DEFAULT 48)
LANGUAGE plpgsql AS $$
DECLARE
  v_numero   integer;
  v_data     timestamp;
  v_inicio   timestamp;
BEGIN
  IF p_id_bem IS NULL THEN
    RAISE EXCEPTION 'Bem não informado.' USING ERRCODE = 'P0001';
  END IF;
  -- the row lock keeps two generations of the same asset apart
  SELECT b.data_aquisicao INTO v_data
    FROM kavro_fis.bem b
   WHERE b.id_bem = p_id_bem
     FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Bem % não encontrado.', p_id_bem USING ERRCODE = 'P0001';
  END IF;
  v_numero := kavro_fis.ciap_numero_parcelas(p_valor_base_ciap, p_numero_parcela_ciap);
  v_inicio := date_trunc('month', coalesce(p_data_aquisicao, v_data));

  DELETE FROM kavro_fis.conta_corrente_ciap c WHERE c.id_bem = p_id_bem;

  INSERT INTO kavro_fis.conta_corrente_ciap
         (id_conta_corrente_ciap, id_bem, numero_parcela, ano, mes, valor, ativo, data_referencia)
  SELECT nextval('kavro_fis.sq_conta_corrente_ciap'), p_id_bem, g.n,
         extract(year FROM m.mes), extract(month FROM m.mes),
         kavro_fis.ciap_valor_parcela(p_valor_base_ciap, v_numero, g.n), 1, m.mes
    FROM generate_series(1, v_numero) AS g(n)
   CROSS JOIN LATERAL (SELECT v_inicio + make_interval(months => g.n - 1) AS mes) m
   ORDER BY g.n;
END $$;

-- Regenerates the CIAP instalments of an entry-invoice item (the mirror of the ledger of an
-- asset of origin "N"). The split is the ledger's, so both agree instalment by instalment;
-- p_valor_parcela (the caller's unrounded base / count) is accepted but not needed.
CREATE PROCEDURE kavro_mat.pkg_item_entrada_bem_ciap_gerar_parcela_item_entrada(
    p_sequencial_item_entrada numeric,
    p_numero_parcelas         numeric,
    p_valor_credito           numeric,
    p_valor_parcela           numeric DEFAULT NULL)
LANGUAGE plpgsql AS $$
DECLARE
  v_numero integer;
BEGIN
  IF p_sequencial_item_entrada IS NULL THEN
    RAISE EXCEPTION 'Item da nota de entrada não informado.' USING ERRCODE = 'P0001';
  END IF;
  PERFORM 1
     FROM kavro_mat.item_entrada i
    WHERE i.sequencial_item_entrada = p_sequencial_item_entrada
      FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Item da nota de entrada % não encontrado.', p_sequencial_item_entrada
      USING ERRCODE = 'P0001';
  END IF;
  v_numero := kavro_fis.ciap_numero_parcelas(p_valor_credito, p_numero_parcelas);

  DELETE FROM kavro_mat.item_entrada_bem_ciap c
   WHERE c.sequencial_item_entrada = p_sequencial_item_entrada;

  INSERT INTO kavro_mat.item_entrada_bem_ciap
         (id_item_entrada_bem_ciap, sequencial_item_entrada, numero_parcela, valor)
  SELECT nextval('kavro_mat.sq_item_entrada_bem_ciap'), p_sequencial_item_entrada, g.n,
         kavro_fis.ciap_valor_parcela(p_valor_credito, v_numero, g.n)
    FROM generate_series(1, v_numero) AS g(n)
   ORDER BY g.n;
END $$;

-- The reference date of an instalment is the first day of its month, whoever writes it.
CREATE FUNCTION kavro_fis.tg_conta_corrente_ciap_referencia() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.ano < 1 OR NEW.ano <> trunc(NEW.ano) OR NEW.mes <> trunc(NEW.mes) THEN
    RAISE EXCEPTION 'Ano/mês da parcela do CIAP inválido: %/%.', NEW.mes, NEW.ano
      USING ERRCODE = 'P0001';
  END IF;
  -- an out-of-range month is left to the table's check
  IF NEW.mes BETWEEN 1 AND 12 THEN
    NEW.data_referencia := make_timestamp(NEW.ano::integer, NEW.mes::integer, 1, 0, 0, 0);
  END IF;
  RETURN NEW;
END $$;

CREATE TRIGGER tg_conta_corrente_ciap_referencia
  BEFORE INSERT OR UPDATE ON kavro_fis.conta_corrente_ciap
  FOR EACH ROW EXECUTE FUNCTION kavro_fis.tg_conta_corrente_ciap_referencia();

------------------------------------------------------------------------------
-- Deleting an asset
------------------------------------------------------------------------------

-- An asset with fiscal records (CIAP instalments, depreciation entries, revaluations) is
-- part of the books and stays; the refusal names what holds it, in the user's words.
-- Its location history and aggregate links go with it (foreign keys with cascade).
CREATE FUNCTION kavro_fis.tg_bem_exclusao() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_motivos text[];
BEGIN
  SELECT array_remove(ARRAY[
           CASE WHEN EXISTS (SELECT 1 FROM kavro_fis.conta_corrente_ciap c WHERE c.id_bem = OLD.id_bem)
                THEN 'parcelas de CIAP' END,
           CASE WHEN EXISTS (SELECT 1 FROM kavro_fis.conta_corrente_depreciacao d WHERE d.id_bem = OLD.id_bem)
                THEN 'lançamentos de depreciação' END,
           CASE WHEN EXISTS (SELECT 1 FROM kavro_fis.bem_reavaliacao r WHERE r.id_bem = OLD.id_bem)
                THEN 'reavaliações' END], NULL)
    INTO v_motivos;
  IF cardinality(v_motivos) > 0 THEN
    RAISE EXCEPTION 'O bem % não pode ser excluído: possui %.', OLD.codigo_bem,
      CASE WHEN cardinality(v_motivos) = 1 THEN v_motivos[1]
           ELSE array_to_string(v_motivos[1:cardinality(v_motivos) - 1], ', ')
                || ' e ' || v_motivos[cardinality(v_motivos)] END
      USING ERRCODE = 'P0001';
  END IF;
  RETURN OLD;
END $$;

CREATE TRIGGER tg_bem_exclusao
  BEFORE DELETE ON kavro_fis.bem
  FOR EACH ROW EXECUTE FUNCTION kavro_fis.tg_bem_exclusao();

------------------------------------------------------------------------------
-- Aggregated assets
------------------------------------------------------------------------------

-- Writes off, with the main asset's write-off data, every asset aggregated to it that is
-- still active. Runs before the main asset's own row is saved, so only its existence is
-- checked here.
CREATE PROCEDURE kavro_fis.pkg_bem_baixar_bens_agregados(
    p_id_bem            numeric,
    p_data_baixa        timestamp,
    p_id_tipo_baixa_bem numeric,
    p_observacao_baixa  varchar)
LANGUAGE plpgsql AS $$
DECLARE
  v_codigo numeric;
BEGIN
  IF p_id_bem IS NULL THEN
    RAISE EXCEPTION 'Bem não informado.' USING ERRCODE = 'P0001';
  END IF;
  PERFORM 1 FROM kavro_fis.bem b WHERE b.id_bem = p_id_bem;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Bem % não encontrado.', p_id_bem USING ERRCODE = 'P0001';
  END IF;
  IF p_data_baixa IS NULL THEN
    RAISE EXCEPTION 'Data de baixa não informada.' USING ERRCODE = 'P0001';
  END IF;
  IF p_id_tipo_baixa_bem IS NOT NULL THEN
    PERFORM 1 FROM kavro_fis.tipo_baixa_bem t WHERE t.id_tipo_baixa_bem = p_id_tipo_baixa_bem;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'Tipo de baixa % não encontrado.', p_id_tipo_baixa_bem USING ERRCODE = 'P0001';
    END IF;
  END IF;

  -- lock the aggregated assets before checking them
  PERFORM 1
     FROM kavro_fis.bem b
     JOIN kavro_fis.bem_agregado a ON a.id_agregado = b.id_bem
    WHERE a.id_bem = p_id_bem
      FOR UPDATE OF b;

  -- same rule as the asset's own save: the write-off comes after the acquisition
  SELECT b.codigo_bem INTO v_codigo
    FROM kavro_fis.bem b
    JOIN kavro_fis.bem_agregado a ON a.id_agregado = b.id_bem
   WHERE a.id_bem = p_id_bem
     AND b.data_baixa IS NULL
     AND b.data_aquisicao >= p_data_baixa
   ORDER BY b.codigo_bem
   LIMIT 1;
  IF FOUND THEN
    RAISE EXCEPTION 'Não foi possível baixar o bem agregado %: a Data de Baixa deve ser posterior a Data de Aquisição.', v_codigo
      USING ERRCODE = 'P0001';
  END IF;

  UPDATE kavro_fis.bem b
     SET data_baixa        = p_data_baixa,
         usuario_baixa     = left(session_user, 30),
         id_tipo_baixa_bem = p_id_tipo_baixa_bem,
         observacao_baixa  = NULLIF(p_observacao_baixa, '')
    FROM kavro_fis.bem_agregado a
   WHERE a.id_bem = p_id_bem
     AND b.id_bem = a.id_agregado
     AND b.data_baixa IS NULL;
END $$;

-- Restores the written-off assets aggregated to an asset. An aggregated asset that left by a
-- sale or transfer invoice stays written off: only the invoice can undo that.
CREATE PROCEDURE kavro_fis.pkg_bem_cancelar_baixa_bem_agregados(p_id_bem numeric)
LANGUAGE plpgsql AS $$
BEGIN
  IF p_id_bem IS NULL THEN
    RAISE EXCEPTION 'Bem não informado.' USING ERRCODE = 'P0001';
  END IF;
  PERFORM 1 FROM kavro_fis.bem b WHERE b.id_bem = p_id_bem;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Bem % não encontrado.', p_id_bem USING ERRCODE = 'P0001';
  END IF;

  UPDATE kavro_fis.bem b
     SET data_baixa        = NULL,
         usuario_baixa     = NULL,
         id_tipo_baixa_bem = NULL,
         observacao_baixa  = NULL
    FROM kavro_fis.bem_agregado a
   WHERE a.id_bem = p_id_bem
     AND b.id_bem = a.id_agregado
     AND b.data_baixa IS NOT NULL
     AND NOT EXISTS (SELECT 1
                       FROM kavro_mat.item_nota_servico ins
                       JOIN kavro_mat.nota_saida ns ON ns.sequencial_nota_saida = ins.sequencial_nota_saida
                       JOIN kavro_ven.categoria_pedido cp
                         ON cp.sequencial_categoria_pedido = ns.sequencial_categoria_pedido
                      WHERE ins.id_bem = b.id_bem
                        AND cp.controle_patrimonial = 1
                        AND cp.operacao_controle_patrimonial IN ('B', 'T'));
END $$;

-- A link shows the aggregated asset's activation date and depreciation base as they are now.
CREATE FUNCTION kavro_fis.tg_bem_agregado_dados() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  SELECT b.data_ativacao, b.valor_base_depreciacao
    INTO NEW.data_ativacao, NEW.valor_base_depreciacao
    FROM kavro_fis.bem b
   WHERE b.id_bem = NEW.id_agregado;
  RETURN NEW;
END $$;

CREATE TRIGGER tg_bem_agregado_dados
  BEFORE INSERT OR UPDATE OF id_agregado ON kavro_fis.bem_agregado
  FOR EACH ROW EXECUTE FUNCTION kavro_fis.tg_bem_agregado_dados();

CREATE FUNCTION kavro_fis.tg_bem_agregado_atualiza() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE kavro_fis.bem_agregado a
     SET data_ativacao = NEW.data_ativacao,
         valor_base_depreciacao = NEW.valor_base_depreciacao
   WHERE a.id_agregado = NEW.id_bem;
  RETURN NULL;
END $$;

CREATE TRIGGER tg_bem_agregado_atualiza
  AFTER UPDATE ON kavro_fis.bem
  FOR EACH ROW
  WHEN (OLD.data_ativacao IS DISTINCT FROM NEW.data_ativacao
        OR OLD.valor_base_depreciacao IS DISTINCT FROM NEW.valor_base_depreciacao)
  EXECUTE FUNCTION kavro_fis.tg_bem_agregado_atualiza();

------------------------------------------------------------------------------
-- Location history
------------------------------------------------------------------------------

-- One history row (tipo 3) per location field that an update changed. Empty text counts
-- as no value, so '' replacing NULL is not a change.
CREATE FUNCTION kavro_fis.tg_bem_historico_localizacao() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO kavro_fis.historico_bem
         (id_historico_bem, id_bem, tipo, data, nome_campo, valor_anterior, valor_atual, usuario)
  SELECT nextval('kavro_fis.sq_historico_bem'), NEW.id_bem, 3, date_trunc('second', localtimestamp),
         c.nome_campo, left(c.anterior, 4000), left(c.atual, 4000), left(session_user, 30)
    FROM (VALUES (1, 'ID_LOCAL',            OLD.id_local::text,            NEW.id_local::text),
                 (2, 'CODIGO_OBJETO_CUSTO', OLD.codigo_objeto_custo::text, NEW.codigo_objeto_custo::text),
                 (3, 'RESPONSAVEL',         NULLIF(OLD.responsavel, ''),      NULLIF(NEW.responsavel, '')),
                 (4, 'OBSERVACAO_LOCAL',    NULLIF(OLD.observacao_local, ''), NULLIF(NEW.observacao_local, '')))
         AS c(ordem, nome_campo, anterior, atual)
   WHERE c.anterior IS DISTINCT FROM c.atual
   ORDER BY c.ordem;
  RETURN NULL;
END $$;

CREATE TRIGGER tg_bem_historico_localizacao
  AFTER UPDATE ON kavro_fis.bem
  FOR EACH ROW
  WHEN (OLD.id_local IS DISTINCT FROM NEW.id_local
        OR OLD.codigo_objeto_custo IS DISTINCT FROM NEW.codigo_objeto_custo
        OR OLD.responsavel IS DISTINCT FROM NEW.responsavel
        OR OLD.observacao_local IS DISTINCT FROM NEW.observacao_local)
  EXECUTE FUNCTION kavro_fis.tg_bem_historico_localizacao();
