-- A login's companies and its insert/update/delete rights, enforced by the server on the
-- module's data whatever tool the login uses (psql with SET ROLE kavro_user included).
--
-- Everything is keyed on session_user, the connected login: SET ROLE and SET SESSION
-- AUTHORIZATION by a non-superuser do not change it. The schema's owner bypasses the
-- policies (nothing here is FORCEd), so the install, the upgrades, the demo generator and
-- the administrator's scripts work as before.

------------------------------------------------------------------------------
-- What the connected login may do
------------------------------------------------------------------------------

-- Owner's rights, so that the answer does not depend on what the caller may read; called
-- from policies as "(SELECT …)", an init plan evaluated once per statement, not per row.
CREATE FUNCTION kavro.sessao_todas_empresas() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT EXISTS (SELECT 1 FROM kavro.usuario_permissao p
                  WHERE p.username = session_user AND p.todas_empresas = 1)
$$;

-- The companies kavro.usuario_empresa lists for the login; empty for a login without a row.
-- A login with todas_empresas is answered by kavro.sessao_todas_empresas() before this.
CREATE FUNCTION kavro.empresas_da_sessao() RETURNS numeric[]
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT coalesce(array_agg(e.codigo_empresa ORDER BY e.codigo_empresa), '{}')
    FROM kavro.usuario_empresa e
    JOIN kavro.usuario_permissao p ON p.username = e.username
   WHERE e.username = session_user
$$;

-- True when the login's permission row allows the operation ('INCLUIR', 'ALTERAR',
-- 'EXCLUIR'); otherwise the statement stops here with the reason in the user's words. A
-- policy cannot say why it hides a row, and a DELETE it filters would affect no row and
-- say nothing: a refusal that names the missing right is clearer to whoever meets it.
CREATE FUNCTION kavro.exige_permissao(p_operacao text) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_proibido numeric;
BEGIN
  SELECT CASE p_operacao WHEN 'INCLUIR' THEN p.no_insert
                         WHEN 'ALTERAR' THEN p.no_update
                         WHEN 'EXCLUIR' THEN p.no_delete END
    INTO v_proibido
    FROM kavro.usuario_permissao p
   WHERE p.username = session_user;
  IF v_proibido IS DISTINCT FROM 0 THEN
    RAISE EXCEPTION 'Você não tem permissão para % bens.', lower(p_operacao)
      USING ERRCODE = '42501',
            DETAIL = format('O login %s não tem a permissão de %s de bens (kavro.usuario_permissao).',
                            session_user, CASE p_operacao WHEN 'INCLUIR' THEN 'inclusão'
                                                          WHEN 'ALTERAR' THEN 'alteração'
                                                          ELSE 'exclusão' END);
  END IF;
  RETURN true;
END $$;

------------------------------------------------------------------------------
-- Policies
------------------------------------------------------------------------------

-- The numeric comparisons leak nothing about their arguments (they raise no error for any
-- value) but are not marked so, and every key of the suite is numeric: without the mark a
-- table under a policy could use none of its indexes for a key the query gives, and a
-- lookup of one row would read the whole table. (A dump does not carry the mark: a restored
-- database needs these lines again; nothing but speed depends on them.)
ALTER FUNCTION pg_catalog.numeric_eq(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_ne(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_lt(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_le(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_gt(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_ge(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_cmp(numeric, numeric) LEAKPROOF;

-- The company of an asset's vehicle row and equipment row, kept on the row: the asset list
-- joins both to every asset it shows, and a policy that looked up each row's asset would
-- cost the planner (and a login limited to some companies) a probe of the asset table per
-- row. The server keeps it: taken from the asset on every write of the row, whatever the
-- client sends, and carried along when the asset moves to another company.
ALTER TABLE kavro_fro.equipamento ADD COLUMN codigo_empresa numeric(4);
ALTER TABLE kavro_man.objeto_industria ADD COLUMN codigo_empresa numeric(4);
UPDATE kavro_fro.equipamento e SET codigo_empresa = b.codigo_empresa FROM kavro_fis.bem b WHERE b.id_bem = e.id_bem;
UPDATE kavro_man.objeto_industria o SET codigo_empresa = b.codigo_empresa FROM kavro_fis.bem b WHERE b.id_bem = o.id_bem;
COMMENT ON COLUMN kavro_fro.equipamento.codigo_empresa IS 'Empresa do bem (mantida pelo servidor)';
COMMENT ON COLUMN kavro_man.objeto_industria.codigo_empresa IS 'Empresa do bem (mantida pelo servidor)';

-- Owner's rights: the company is the asset's even when the caller may not see the asset
-- (its new row is then refused by the policy).
CREATE FUNCTION kavro_fis.tg_empresa_do_bem() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  SELECT b.codigo_empresa INTO NEW.codigo_empresa FROM kavro_fis.bem b WHERE b.id_bem = NEW.id_bem;
  RETURN NEW;
END $$;
CREATE TRIGGER tg_empresa_do_bem BEFORE INSERT OR UPDATE ON kavro_fro.equipamento
  FOR EACH ROW EXECUTE FUNCTION kavro_fis.tg_empresa_do_bem();
CREATE TRIGGER tg_empresa_do_bem BEFORE INSERT OR UPDATE ON kavro_man.objeto_industria
  FOR EACH ROW EXECUTE FUNCTION kavro_fis.tg_empresa_do_bem();

CREATE FUNCTION kavro_fis.tg_bem_empresa_dependentes() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  UPDATE kavro_fro.equipamento e SET codigo_empresa = NEW.codigo_empresa WHERE e.id_bem = NEW.id_bem;
  UPDATE kavro_man.objeto_industria o SET codigo_empresa = NEW.codigo_empresa WHERE o.id_bem = NEW.id_bem;
  RETURN NULL;
END $$;
CREATE TRIGGER tg_bem_empresa_dependentes AFTER UPDATE OF codigo_empresa ON kavro_fis.bem
  FOR EACH ROW WHEN (OLD.codigo_empresa IS DISTINCT FROM NEW.codigo_empresa)
  EXECUTE FUNCTION kavro_fis.tg_bem_empresa_dependentes();

-- One permissive policy per table for every command: the row is the login's when its
-- company is (the asset's, for its vehicle and equipment rows), or when the row it hangs
-- off is visible (the parent's table is under its own policy). The same rule checks new
-- rows, so a move out of one's companies is refused (42501). A login with every company answers in the first branch, so its statements never
-- run the subqueries. For the others the parent is probed by its key, row by row, on the
-- small reads of the record screens; on large reads the planner hashes the visible keys
-- once instead. (In each rule %1$s is the table, %2$s the column.)
DO $$
DECLARE
  todas constant text := '(SELECT kavro.sessao_todas_empresas())';
  por_empresa constant text := todas || ' OR %1$s.%2$s = ANY ((SELECT kavro.empresas_da_sessao())::numeric[])';
  por_bem constant text :=
    todas || ' OR EXISTS (SELECT 1 FROM kavro_fis.bem b WHERE b.id_bem = %1$s.%2$s)';
  por_veiculo constant text :=
    todas || ' OR EXISTS (SELECT 1 FROM kavro_fro.equipamento e WHERE e.codigo_equipamento = %1$s.codigo_equipamento)';
  por_objeto constant text :=
    todas || ' OR EXISTS (SELECT 1 FROM kavro_man.objeto_industria o'
          || ' WHERE o.sequencial_objeto_industria = %1$s.sequencial_objeto_industria)';
  por_nota_saida constant text :=
    todas || ' OR EXISTS (SELECT 1 FROM kavro_mat.nota_saida n WHERE n.sequencial_nota_saida = %1$s.sequencial_nota_saida)';
  r record;
  v_tabela text;
  v_regra text;
  v_regra_nova text;
BEGIN
  FOR r IN
    SELECT t.esquema, t.tabela, t.regra, t.regra_nova
      FROM (VALUES
        ('kavro_fis', 'bem', format(por_empresa, 'bem', 'codigo_empresa'), NULL),
        ('kavro_fis', 'parametro_patrimonio', format(por_empresa, 'parametro_patrimonio', 'codigo_empresa'), NULL),
        -- a run of every company (no company) concerns every login; only the run writes one
        ('kavro_fis', 'historico_depreciacao',
         'codigo_empresa IS NULL OR ' || format(por_empresa, 'historico_depreciacao', 'codigo_empresa'),
         format(por_empresa, 'historico_depreciacao', 'codigo_empresa')),
        ('kavro_mat', 'nota_entrada', format(por_empresa, 'nota_entrada', 'codigo_empresa'), NULL),
        ('kavro_mat', 'nota_saida', format(por_empresa, 'nota_saida', 'codigo_empresa'), NULL),
        ('kavro_ven', 'parametros', format(por_empresa, 'parametros', 'codigo_empresa'), NULL),
        ('kavro_ven', 'parametros_usu_alt_meta_comb',
         format(por_empresa, 'parametros_usu_alt_meta_comb', 'codigo_empresa'), NULL),
        ('kavro_fis', 'bem_reavaliacao', format(por_bem, 'bem_reavaliacao', 'id_bem'), NULL),
        ('kavro_fis', 'conta_corrente_ciap', format(por_bem, 'conta_corrente_ciap', 'id_bem'), NULL),
        ('kavro_fis', 'conta_corrente_depreciacao', format(por_bem, 'conta_corrente_depreciacao', 'id_bem'), NULL),
        ('kavro_fis', 'conta_corrente_depreciacao_total',
         format(por_bem, 'conta_corrente_depreciacao_total', 'id_bem'), NULL),
        ('kavro_fis', 'historico_bem', format(por_bem, 'historico_bem', 'id_bem'), NULL),
        -- both ends: the aggregated asset follows the main one's write-off
        ('kavro_fis', 'bem_agregado',
         format('(%s) AND (%s)', format(por_bem, 'bem_agregado', 'id_bem'), format(por_bem, 'bem_agregado', 'id_agregado')),
         NULL),
        ('kavro_mat', 'item_entrada_bem', format(por_bem, 'item_entrada_bem', 'id_bem'), NULL),
        -- an item of an exit note is the asset's when it names one, else its note's
        ('kavro_mat', 'item_nota_servico',
         format('CASE WHEN item_nota_servico.id_bem IS NULL THEN %s ELSE %s END',
                format(por_nota_saida, 'item_nota_servico'), format(por_bem, 'item_nota_servico', 'id_bem')), NULL),
        ('kavro_fro', 'equipamento', format(por_empresa, 'equipamento', 'codigo_empresa'), NULL),
        ('kavro_man', 'objeto_industria', format(por_empresa, 'objeto_industria', 'codigo_empresa'), NULL),
        ('kavro_fro', 'conta_corrente_pneu', NULL, NULL),
        ('kavro_fro', 'equipamento_foto', NULL, NULL),
        ('kavro_fro', 'equipamento_historico', NULL, NULL),
        ('kavro_fro', 'equipamento_vinculado', NULL, NULL),
        ('kavro_fro', 'ferramenta_equipamento', NULL, NULL),
        ('kavro_fro', 'manutencao_externa', NULL, NULL),
        ('kavro_fro', 'meta_combustivel', NULL, NULL),
        ('kavro_fro', 'ordem_servico', NULL, NULL),
        ('kavro_fro', 'pneu_equipamento', NULL, NULL),
        ('kavro_fro', 'preventiva_plano_modelo_item', NULL, NULL),
        ('kavro_man', 'anexo_equipamento', NULL, NULL),
        ('kavro_man', 'classificacao_equipamento', NULL, NULL),
        ('kavro_man', 'componente_objeto_industria', NULL, NULL),
        ('kavro_man', 'ferramenta_objeto', NULL, NULL),
        ('kavro_man', 'lubrificante_objeto', NULL, NULL),
        ('kavro_man', 'objeto_industria_caracteristic', NULL, NULL),
        ('kavro_man', 'parametros_preventiva', NULL, NULL),
        ('kavro_man', 'processo_objeto', NULL, NULL),
        ('kavro_man', 'verificacao_objeto', NULL, NULL)
      ) AS t(esquema, tabela, regra, regra_nova)
  LOOP
    v_tabela := format('%I.%I', r.esquema, r.tabela);
    -- the vehicle's lists hang off the vehicle, the equipment's off the equipment
    v_regra := coalesce(r.regra, format(CASE r.esquema WHEN 'kavro_fro' THEN por_veiculo ELSE por_objeto END, r.tabela));
    v_regra_nova := coalesce(r.regra_nova, v_regra);
    EXECUTE format('ALTER TABLE %s ENABLE ROW LEVEL SECURITY', v_tabela);
    EXECUTE format('CREATE POLICY empresa_da_sessao ON %s USING (%s) WITH CHECK (%s)', v_tabela, v_regra, v_regra_nova);
  END LOOP;
END $$;

-- The asset's own rights, as the asset list gates "Novo" and "Exclui" (and the update flag
-- that no screen consults). Restrictive: they narrow the company policy, and each refusal
-- names its right (kavro.exige_permissao). Only the asset row: a login that may change an
-- asset keeps its vehicle, equipment and instalment rows, as the screens allow.
CREATE POLICY inclusao_permitida ON kavro_fis.bem AS RESTRICTIVE FOR INSERT
  WITH CHECK ((SELECT kavro.exige_permissao('INCLUIR')));
CREATE POLICY alteracao_permitida ON kavro_fis.bem AS RESTRICTIVE FOR UPDATE
  USING (true) WITH CHECK ((SELECT kavro.exige_permissao('ALTERAR')));
CREATE POLICY exclusao_permitida ON kavro_fis.bem AS RESTRICTIVE FOR DELETE
  USING ((SELECT kavro.exige_permissao('EXCLUIR')));

------------------------------------------------------------------------------
-- Routines that work across companies
------------------------------------------------------------------------------

-- Bookkeeping triggers: they write only what follows from the rows the caller's statement
-- changed, but those rows may reach beyond the caller's view (the stamp of an asset just
-- deleted, a link whose main asset is in another company, a parent in the structure tree),
-- so they run with the owner's rights.
ALTER FUNCTION kavro_fis.tg_bem_alteracao_novas() SECURITY DEFINER SET search_path = pg_catalog, pg_temp;
ALTER FUNCTION kavro_fis.tg_bem_alteracao_antigas() SECURITY DEFINER SET search_path = pg_catalog, pg_temp;
ALTER FUNCTION kavro_fis.tg_conta_corrente_depreciacao_total() SECURITY DEFINER SET search_path = pg_catalog, pg_temp;
ALTER FUNCTION kavro_fis.tg_bem_historico_localizacao() SECURITY DEFINER SET search_path = pg_catalog, pg_temp;
ALTER FUNCTION kavro_fis.tg_bem_agregado_atualiza() SECURITY DEFINER SET search_path = pg_catalog, pg_temp;
ALTER FUNCTION kavro_man.tg_objeto_industria_estrutura() SECURITY DEFINER SET search_path = pg_catalog, pg_temp;

-- The monthly run reads and writes every company it is asked for: a run limited to what
-- the caller sees would mark a month as done for companies it never wrote. It takes no
-- asset from the caller and writes only what the books call for (a month already run
-- writes nothing again).
ALTER PROCEDURE kavro_fis.pkg_depreciacao_calcular(timestamp, numeric)
  SECURITY DEFINER SET search_path = pg_catalog, pg_temp;
ALTER PROCEDURE kavro_fis.pkg_depreciacao_calcular_periodo(timestamp, timestamp, numeric)
  SECURITY DEFINER SET search_path = pg_catalog, pg_temp;

-- The aggregated write-off and its undoing take an asset from the caller and change other
-- assets: the caller must see that asset and may change assets; the aggregated assets then
-- follow it in whatever company they are. A login the policies do not bind (a superuser,
-- the tables' owner, BYPASSRLS) is not bound here either.
CREATE FUNCTION kavro_fis.verifica_bem_da_sessao(p_id_bem numeric) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF p_id_bem IS NULL THEN
    RAISE EXCEPTION 'Bem não informado.' USING ERRCODE = 'P0001';
  END IF;
  IF EXISTS (SELECT 1 FROM pg_roles r
              WHERE r.rolname = session_user
                AND (r.rolsuper OR r.rolbypassrls
                     OR r.oid = (SELECT c.relowner FROM pg_class c WHERE c.oid = 'kavro_fis.bem'::regclass))) THEN
    IF NOT EXISTS (SELECT 1 FROM kavro_fis.bem b WHERE b.id_bem = p_id_bem) THEN
      RAISE EXCEPTION 'Bem % não encontrado.', p_id_bem USING ERRCODE = 'P0001';
    END IF;
    RETURN;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM kavro_fis.bem b
                  WHERE b.id_bem = p_id_bem
                    AND (kavro.sessao_todas_empresas() OR b.codigo_empresa = ANY (kavro.empresas_da_sessao()))) THEN
    RAISE EXCEPTION 'Bem % não encontrado.', p_id_bem USING ERRCODE = 'P0001';
  END IF;
  PERFORM kavro.exige_permissao('ALTERAR');
END $$;

CREATE OR REPLACE PROCEDURE kavro_fis.pkg_bem_baixar_bens_agregados(
    p_id_bem            numeric,
    p_data_baixa        timestamp,
    p_id_tipo_baixa_bem numeric,
    p_observacao_baixa  varchar)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_codigo numeric;
BEGIN
  PERFORM kavro_fis.verifica_bem_da_sessao(p_id_bem);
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

CREATE OR REPLACE PROCEDURE kavro_fis.pkg_bem_cancelar_baixa_bem_agregados(p_id_bem numeric)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  PERFORM kavro_fis.verifica_bem_da_sessao(p_id_bem);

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
