-- The monthly depreciation run with the cost of its main statement close to that of writing
-- its entries: a single month neither numbers its entries nor has each one settled against
-- the month's unique key (it looks the month's entries up only when the key finds one), what
-- each base has taken comes from one join with the running totals, and only the assets whose
-- last base ran out in this run are checked for being fully depreciated (a handful in a
-- month, instead of grouping every base the run touched). The entries, totals and flags it
-- writes are those of the run it replaces.
CREATE OR REPLACE PROCEDURE kavro_fis.pkg_depreciacao_calcular_periodo(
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
  -- whether the months of the run are looked up in the ledger (see below)
  v_conferir boolean := v_inicio < v_fim;
  v_restricao text;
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
  --
  -- A period looks its months up in the ledger, so that the new months of each base are
  -- counted right. A single month goes without: a month not yet run has no entries, and the
  -- unique key on the month stops the statement (undone) when it has some (a month run
  -- again, an entry made by hand), which then runs again looking them up.
  LOOP
    BEGIN
      PERFORM set_config('enable_nestloop', 'off', true);
      WITH execucao AS (
        SELECT u.id_historico, u.mes
          FROM unnest(v_ids, v_meses) AS u(id_historico, mes)
      ),
      -- assets that depreciate in some month of the period (read twice, for the asset's own
      -- base and for its revaluations: cheaper than keeping a copy of every row)
      bens AS NOT MATERIALIZED (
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
                 + CASE WHEN bb.considera = 1 THEN coalesce(bb.valor_depreciacao_acumulada, 0) ELSE 0 END
                 AS base,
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
      -- months of the run that are in the ledger already
      presentes AS (
        SELECT e.id_bem, coalesce(e.id_bem_reavaliacao, 0) AS id_reav,
               array_agg(date_trunc('month', e.data_referencia)) AS meses
          FROM kavro_fis.conta_corrente_depreciacao e
         WHERE v_conferir
           AND e.data_referencia >= v_inicio
           AND e.data_referencia < v_fim + interval '1 month'
         GROUP BY e.id_bem, coalesce(e.id_bem_reavaliacao, 0)
      ),
      -- each base with what it has taken so far
      saldos AS (
        SELECT p.id_bem, p.id_reav, p.inicio, p.fim, p.base, p.taxa,
               coalesce(t.valor_total, 0) AS anterior, pr.meses
          FROM partes p
          LEFT JOIN kavro_fis.conta_corrente_depreciacao_total t
            ON t.id_bem = p.id_bem AND t.id_bem_reavaliacao = p.id_reav
          LEFT JOIN presentes pr ON pr.id_bem = p.id_bem AND pr.id_reav = p.id_reav
         WHERE p.base > 0
      ),
      -- the months in which each base may take an entry
      meses_base AS NOT MATERIALIZED (
        SELECT s.id_bem, s.id_reav, x.id_historico, x.mes, s.mensal, s.base - s.anterior AS falta
          FROM (SELECT s0.*, greatest(round(s0.base * s0.taxa / 1200, 2), 0.01) AS mensal
                  FROM saldos s0
                 WHERE s0.taxa > 0 AND s0.anterior < s0.base) s
          JOIN execucao x ON x.mes >= s.inicio AND (s.fim IS NULL OR x.mes < s.fim)
         WHERE s.meses IS NULL OR NOT x.mes = ANY (s.meses)
      ),
      -- numbered: the k-th new month of a base, and what would remain for it if every month
      -- before took the full amount; in a single month every base has just one, so the
      -- numbering (a sort of every entry) is left to periods
      candidatos AS (
        SELECT m.*, 1 AS k, m.falta AS resta
          FROM meses_base m
         WHERE v_inicio = v_fim
        UNION ALL
        SELECT m.*, row_number() OVER w, m.falta - m.mensal * (row_number() OVER w - 1)
          FROM meses_base m
         WHERE v_inicio < v_fim
        WINDOW w AS (PARTITION BY m.id_bem, m.id_reav ORDER BY m.mes)
      ),
      lancamentos AS (
        -- the full amount while one and a half or more remain; then the last month takes the
        -- rest (the rounding of the monthly amount), and later months nothing; an entry that
        -- takes the rest is the last of its base
        SELECT c.id_bem, c.id_reav, c.id_historico, c.mes,
               CASE WHEN c.resta >= 1.5 * c.mensal THEN c.mensal
                    WHEN c.k = 1 OR c.resta >= 0.5 * c.mensal THEN c.resta
                    ELSE 0
               END AS valor,
               c.resta < 1.5 * c.mensal AS ultimo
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
      ),
      -- bases used up by an entry written now
      esgotados AS (
        SELECT l.id_bem, l.id_reav, l.mes
          FROM lancamentos l
         WHERE l.valor > 0 AND l.ultimo
      ),
      -- assets whose every base is used up, one of them now: no base of theirs takes an entry
      -- after its last, so their last entry is the last of these
      concluidos AS (
        SELECT s.id_bem, max(e.mes) AS ultimo
          FROM saldos s
          LEFT JOIN esgotados e ON e.id_bem = s.id_bem AND e.id_reav = s.id_reav
         WHERE s.id_bem IN (SELECT e2.id_bem FROM esgotados e2)
         GROUP BY s.id_bem
        HAVING bool_and(e.id_bem IS NOT NULL OR s.anterior >= s.base)
      )
      UPDATE kavro_fis.bem b
         SET depreciado = 1,
             data_depreciado = c.ultimo
        FROM concluidos c
       WHERE b.id_bem = c.id_bem
         AND b.depreciado = 0;
      PERFORM set_config('enable_nestloop', v_nestloop, true);
      EXIT;
    EXCEPTION WHEN unique_violation THEN
      GET STACKED DIAGNOSTICS v_restricao = CONSTRAINT_NAME;
      IF v_conferir OR v_restricao <> 'uk_conta_corrente_depreciacao_mes' THEN
        RAISE;
      END IF;
      v_conferir := true;
    END;
  END LOOP;

  -- a month that wrote nothing leaves no run behind, so repeating a month changes nothing
  DELETE FROM kavro_fis.historico_depreciacao h
   WHERE h.id_historico_depreciacao = ANY (v_ids)
     AND NOT EXISTS (SELECT 1
                       FROM kavro_fis.conta_corrente_depreciacao e
                      WHERE e.id_historico_depreciacao = h.id_historico_depreciacao);
END $$;
