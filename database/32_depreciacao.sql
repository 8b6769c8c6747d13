-- Monthly depreciation run: fills kavro_fis.conta_corrente_depreciacao, which the asset
-- record reads for its accumulated depreciation and residual value.
--
-- Rules:
-- * an asset depreciates when its category calculates depreciation and it has an activation
--   date: straight line from the activation month up to the month before its write-off;
-- * its base is valor_base_depreciacao, plus valor_depreciacao_acumulada when the company's
--   considera_depreciacao_acum is 1 (the same base the asset record uses for the residual);
--   each revaluation with a positive depreciable value depreciates on its own base and rate
--   from its month on, in entries that carry its id_bem_reavaliacao;
-- * the monthly amount is round(base * annual rate / 1200, 2); the last month of the useful
--   life takes what remains (less than one and a half monthly amounts), so the rounding
--   neither leaves a few cents for an extra month nor lets the entries pass the base;
-- * one entry per asset, revaluation and month: a month already in the ledger is skipped, so
--   running a month again writes nothing;
-- * an asset whose own base and every revaluation are used up is marked depreciado, with the
--   month of its last entry in data_depreciado.
-- The run is one set-based statement; months of a period are computed together, with the
-- same result as running them one by one in order.

-- What each base has taken so far (the sum of its ledger entries), kept by the ledger's
-- statement triggers, so that a run reads one row per base instead of the whole ledger.
CREATE TABLE kavro_fis.conta_corrente_depreciacao_total (
    id_bem             numeric(15)   NOT NULL,
    -- 0: the asset's own base
    id_bem_reavaliacao numeric(15)   NOT NULL,
    valor_total        numeric(17,2) NOT NULL,
    quantidade         numeric(15)   NOT NULL,
    CONSTRAINT pk_conta_corrente_depreciacao_total PRIMARY KEY (id_bem, id_bem_reavaliacao)
) WITH (fillfactor = 70);  -- every run updates most rows: room for in-page updates

CREATE FUNCTION kavro_fis.tg_conta_corrente_depreciacao_total() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'TRUNCATE' THEN
    DELETE FROM kavro_fis.conta_corrente_depreciacao_total;
    RETURN NULL;
  END IF;
  IF TG_OP = 'INSERT' THEN
    INSERT INTO kavro_fis.conta_corrente_depreciacao_total AS t
           (id_bem, id_bem_reavaliacao, valor_total, quantidade)
    SELECT n.id_bem, coalesce(n.id_bem_reavaliacao, 0), sum(n.valor), count(*)
      FROM novos n
     GROUP BY n.id_bem, coalesce(n.id_bem_reavaliacao, 0)
     ORDER BY 1, 2
    ON CONFLICT (id_bem, id_bem_reavaliacao) DO UPDATE
       SET valor_total = t.valor_total + EXCLUDED.valor_total,
           quantidade  = t.quantidade + EXCLUDED.quantidade;
  ELSIF TG_OP = 'UPDATE' THEN
    INSERT INTO kavro_fis.conta_corrente_depreciacao_total AS t
           (id_bem, id_bem_reavaliacao, valor_total, quantidade)
    SELECT m.id_bem, m.id_reav, sum(m.valor), sum(m.quantidade)
      FROM (SELECT a.id_bem, coalesce(a.id_bem_reavaliacao, 0) AS id_reav, -a.valor AS valor, -1 AS quantidade
              FROM antigos a
            UNION ALL
            SELECT n.id_bem, coalesce(n.id_bem_reavaliacao, 0), n.valor, 1
              FROM novos n) m
     GROUP BY m.id_bem, m.id_reav
     ORDER BY 1, 2
    ON CONFLICT (id_bem, id_bem_reavaliacao) DO UPDATE
       SET valor_total = t.valor_total + EXCLUDED.valor_total,
           quantidade  = t.quantidade + EXCLUDED.quantidade;
    DELETE FROM kavro_fis.conta_corrente_depreciacao_total t
     WHERE t.quantidade <= 0
       AND t.id_bem IN (SELECT o.id_bem FROM antigos o);
  ELSE
    UPDATE kavro_fis.conta_corrente_depreciacao_total t
       SET valor_total = t.valor_total - a.valor,
           quantidade  = t.quantidade - a.quantidade
      FROM (SELECT o.id_bem, coalesce(o.id_bem_reavaliacao, 0) AS id_reav, sum(o.valor) AS valor,
                   count(*) AS quantidade
              FROM antigos o
             GROUP BY o.id_bem, coalesce(o.id_bem_reavaliacao, 0)) a
     WHERE t.id_bem = a.id_bem
       AND t.id_bem_reavaliacao = a.id_reav;
    DELETE FROM kavro_fis.conta_corrente_depreciacao_total t
     WHERE t.quantidade <= 0
       AND t.id_bem IN (SELECT o.id_bem FROM antigos o);
  END IF;
  RETURN NULL;
END $$;

CREATE TRIGGER tg_conta_corrente_depreciacao_total_ins
  AFTER INSERT ON kavro_fis.conta_corrente_depreciacao
  REFERENCING NEW TABLE AS novos
  FOR EACH STATEMENT EXECUTE FUNCTION kavro_fis.tg_conta_corrente_depreciacao_total();
CREATE TRIGGER tg_conta_corrente_depreciacao_total_upd
  AFTER UPDATE ON kavro_fis.conta_corrente_depreciacao
  REFERENCING OLD TABLE AS antigos NEW TABLE AS novos
  FOR EACH STATEMENT EXECUTE FUNCTION kavro_fis.tg_conta_corrente_depreciacao_total();
CREATE TRIGGER tg_conta_corrente_depreciacao_total_del
  AFTER DELETE ON kavro_fis.conta_corrente_depreciacao
  REFERENCING OLD TABLE AS antigos
  FOR EACH STATEMENT EXECUTE FUNCTION kavro_fis.tg_conta_corrente_depreciacao_total();
CREATE TRIGGER tg_conta_corrente_depreciacao_total_trn
  AFTER TRUNCATE ON kavro_fis.conta_corrente_depreciacao
  FOR EACH STATEMENT EXECUTE FUNCTION kavro_fis.tg_conta_corrente_depreciacao_total();

CREATE PROCEDURE kavro_fis.pkg_depreciacao_calcular_periodo(
    p_mes_inicial    timestamp,
    p_mes_final      timestamp,
    p_codigo_empresa numeric DEFAULT NULL)
LANGUAGE plpgsql
-- compiling the big statement costs more than it saves
SET jit = off
AS $$
DECLARE
  v_inicio   timestamp := date_trunc('month', p_mes_inicial);
  v_fim      timestamp := date_trunc('month', p_mes_final);
  v_ids      numeric[];
  v_meses    timestamp[];
  v_nestloop text := current_setting('enable_nestloop');
BEGIN
  IF p_mes_inicial IS NULL OR p_mes_final IS NULL THEN
    RAISE EXCEPTION 'Mês de referência da depreciação não informado.' USING ERRCODE = 'P0001';
  END IF;
  IF v_inicio > v_fim THEN
    RAISE EXCEPTION 'Mês inicial da depreciação (%) posterior ao mês final (%).',
      to_char(v_inicio, 'MM/YYYY'), to_char(v_fim, 'MM/YYYY') USING ERRCODE = 'P0001';
  END IF;
  IF v_fim > date_trunc('month', localtimestamp) THEN
    RAISE EXCEPTION 'Não é possível calcular a depreciação de um mês futuro (%).',
      to_char(v_fim, 'MM/YYYY') USING ERRCODE = 'P0001';
  END IF;
  IF p_codigo_empresa IS NOT NULL THEN
    PERFORM 1 FROM kavro_fis.empresa e WHERE e.codigo_empresa = p_codigo_empresa;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'Empresa % não encontrada.', p_codigo_empresa USING ERRCODE = 'P0001';
    END IF;
  END IF;

  -- Runs are serialised (and other writers of the ledger wait): each reads what remains of
  -- a base before writing, so two runs side by side could both take it.
  LOCK TABLE kavro_fis.conta_corrente_depreciacao IN SHARE ROW EXCLUSIVE MODE;

  -- one run per month
  WITH execucao AS (
    INSERT INTO kavro_fis.historico_depreciacao (id_historico_depreciacao, mes_referencia, codigo_empresa)
    SELECT nextval('kavro_fis.sq_historico_depreciacao'), g.mes, p_codigo_empresa
      FROM generate_series(v_inicio, v_fim, interval '1 month') AS g(mes)
     ORDER BY g.mes
    RETURNING id_historico_depreciacao, mes_referencia)
  SELECT array_agg(x.id_historico_depreciacao ORDER BY x.mes_referencia),
         array_agg(x.mes_referencia ORDER BY x.mes_referencia)
    INTO v_ids, v_meses
    FROM execucao x;

  -- On tables not yet analysed (a fresh load) the planner guesses a handful of rows and joins
  -- the bases with the new entries by nested loop, which grows with the square of the assets.
  -- The switch holds for this statement alone: the clean-up below must look its few runs up
  -- in the ledger's index, not scan the whole ledger.
  PERFORM set_config('enable_nestloop', 'off', true);
  WITH execucao AS (
    SELECT u.id_historico, u.mes
      FROM unnest(v_ids, v_meses) AS u(id_historico, mes)
  ),
  -- assets that depreciate in some month of the period
  bens AS (
    SELECT b.id_bem,
           b.depreciado,
           date_trunc('month', b.data_ativacao) AS inicio,
           date_trunc('month', b.data_baixa)    AS fim,  -- first month without depreciation
           coalesce(pp.considera_depreciacao_acum, 0) AS considera,
           b.valor_base_depreciacao,
           b.valor_depreciacao_acumulada,
           b.taxa_depreciacao
      FROM kavro_fis.bem b
      JOIN kavro_fis.categoria c ON c.id_categoria = b.id_categoria
      LEFT JOIN kavro_fis.parametro_patrimonio pp ON pp.codigo_empresa = b.codigo_empresa
     WHERE c.calcular_depreciacao = 1
       AND b.data_ativacao IS NOT NULL
       AND b.data_ativacao < v_fim + interval '1 month'
       AND (b.data_baixa IS NULL OR b.data_baixa >= v_inicio + interval '1 month')
       AND (p_codigo_empresa IS NULL OR b.codigo_empresa = p_codigo_empresa)
  ),
  -- what depreciates: the asset's own base (id_reav 0) and each revaluation with a positive
  -- depreciable value; an asset marked depreciated (by hand or by an earlier run) takes no
  -- more entries of its own
  partes AS (
    SELECT bb.id_bem,
           0::numeric AS id_reav,
           bb.inicio,
           bb.fim,
           bb.valor_base_depreciacao
             + CASE WHEN bb.considera = 1 THEN coalesce(bb.valor_depreciacao_acumulada, 0) ELSE 0 END AS base,
           bb.taxa_depreciacao AS taxa
      FROM bens bb
     WHERE bb.depreciado = 0
    UNION ALL
    SELECT bb.id_bem,
           r.id_bem_reavaliacao,
           greatest(bb.inicio, date_trunc('month', r.data_reavaliacao)),
           bb.fim,
           coalesce(r.valor_depreciacao_reavaliacao, 0)
             + CASE WHEN bb.considera = 1 THEN coalesce(r.valor_depreciacao_acumulada, 0) ELSE 0 END,
           coalesce(nullif(r.taxa_remanescente, 0), r.taxa_depreciacao_bem_novo)
      FROM bens bb
      JOIN kavro_fis.bem_reavaliacao r ON r.id_bem = bb.id_bem
     WHERE r.data_reavaliacao IS NOT NULL
  ),
  -- what each base has taken so far
  anteriores AS (
    SELECT t.id_bem, t.id_bem_reavaliacao AS id_reav, t.valor_total AS total
      FROM kavro_fis.conta_corrente_depreciacao_total t
     WHERE t.id_bem IN (SELECT p.id_bem FROM partes p WHERE p.base > 0)
  ),
  -- months of a period that are in the ledger already, so that the new months are counted
  -- right (a single month needs no list: the unique key skips it)
  presentes AS (
    SELECT e.id_bem, coalesce(e.id_bem_reavaliacao, 0) AS id_reav,
           array_agg(date_trunc('month', e.data_referencia)) AS meses
      FROM kavro_fis.conta_corrente_depreciacao e
     WHERE v_inicio < v_fim
       AND e.data_referencia >= v_inicio
       AND e.data_referencia < v_fim + interval '1 month'
     GROUP BY e.id_bem, coalesce(e.id_bem_reavaliacao, 0)
  ),
  saldos AS (
    SELECT p.id_bem, p.id_reav, p.inicio, p.fim, p.base, p.taxa,
           coalesce(a.total, 0) AS anterior, pr.meses
      FROM partes p
      LEFT JOIN anteriores a ON a.id_bem = p.id_bem AND a.id_reav = p.id_reav
      LEFT JOIN presentes pr ON pr.id_bem = p.id_bem AND pr.id_reav = p.id_reav
     WHERE p.base > 0
  ),
  candidatos AS (
    SELECT s.id_bem, s.id_reav, x.id_historico, x.mes, s.mensal,
           -- what would remain for the k-th new month of a base if every month before took
           -- the full amount
           s.base - s.anterior - s.mensal * (row_number() OVER (PARTITION BY s.id_bem, s.id_reav
                                                              ORDER BY x.mes) - 1) AS resta,
           row_number() OVER (PARTITION BY s.id_bem, s.id_reav ORDER BY x.mes) AS k
      FROM (SELECT s0.*, greatest(round(s0.base * s0.taxa / 1200, 2), 0.01) AS mensal
              FROM saldos s0
             WHERE s0.taxa > 0 AND s0.anterior < s0.base) s
      JOIN execucao x ON x.mes >= s.inicio AND (s.fim IS NULL OR x.mes < s.fim)
     WHERE s.meses IS NULL OR NOT x.mes = ANY (s.meses)
  ),
  lancamentos AS (
    -- the full amount while one and a half or more remain; then the last month takes the
    -- rest (the rounding of the monthly amount), and later months nothing
    SELECT c.id_bem, c.id_reav, c.id_historico, c.mes,
           CASE WHEN c.resta >= 1.5 * c.mensal THEN c.mensal
                WHEN c.k = 1 OR c.resta >= 0.5 * c.mensal THEN c.resta
                ELSE 0
           END AS valor
      FROM candidatos c
  ),
  novos AS (
    INSERT INTO kavro_fis.conta_corrente_depreciacao
           (id_conta_corrente_depreciacao, id_bem, id_bem_reavaliacao, data_referencia, valor,
            id_historico_depreciacao)
    SELECT nextval('kavro_fis.sq_conta_corrente_depreciacao'), l.id_bem, nullif(l.id_reav, 0),
           l.mes, l.valor, l.id_historico
      FROM lancamentos l
     WHERE l.valor > 0
    ON CONFLICT (id_bem, (COALESCE(id_bem_reavaliacao, 0)), (date_trunc('month', data_referencia))) DO NOTHING
    RETURNING id_bem, coalesce(id_bem_reavaliacao, 0) AS id_reav, valor, data_referencia
  ),
  novos_total AS (
    SELECT n.id_bem, n.id_reav, sum(n.valor) AS total, max(n.data_referencia) AS ultimo
      FROM novos n
     GROUP BY n.id_bem, n.id_reav
  ),
  -- assets that received entries now and have every base used up
  concluidos AS (
    SELECT s.id_bem, max(nt.ultimo) AS ultimo
      FROM saldos s
      LEFT JOIN novos_total nt ON nt.id_bem = s.id_bem AND nt.id_reav = s.id_reav
     WHERE s.id_bem IN (SELECT nt2.id_bem FROM novos_total nt2)
     GROUP BY s.id_bem
    HAVING bool_and(s.anterior + coalesce(nt.total, 0) >= s.base)
  )
  UPDATE kavro_fis.bem b
     SET depreciado = 1,
         data_depreciado = c.ultimo
    FROM concluidos c
   WHERE b.id_bem = c.id_bem
     AND b.depreciado = 0;
  PERFORM set_config('enable_nestloop', v_nestloop, true);

  -- a month that wrote nothing leaves no run behind, so repeating a month changes nothing
  DELETE FROM kavro_fis.historico_depreciacao h
   WHERE h.id_historico_depreciacao = ANY (v_ids)
     AND NOT EXISTS (SELECT 1
                       FROM kavro_fis.conta_corrente_depreciacao e
                      WHERE e.id_historico_depreciacao = h.id_historico_depreciacao);
END $$;

-- The depreciation of one month (any day of it), for one company or, without one, for all.
CREATE PROCEDURE kavro_fis.pkg_depreciacao_calcular(
    p_mes            timestamp,
    p_codigo_empresa numeric DEFAULT NULL)
LANGUAGE plpgsql AS $$
BEGIN
  IF p_mes IS NULL THEN
    RAISE EXCEPTION 'Mês de referência da depreciação não informado.' USING ERRCODE = 'P0001';
  END IF;
  CALL kavro_fis.pkg_depreciacao_calcular_periodo(p_mes, p_mes, p_codigo_empresa);
END $$;
