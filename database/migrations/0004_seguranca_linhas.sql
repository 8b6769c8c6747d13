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

-- One permissive policy per table for every command: the row is the login's when its
-- company is, or when the row it hangs off is visible (a subquery on a table under its own
-- policy). The same rule checks new rows, so a move out of one's companies is refused
-- (42501). A login with every company answers in the first branch, so its statements never
-- run the subqueries; for the others the planner probes the parent's key per row on small
-- reads and hashes the visible keys once on large ones.
DO $$
DECLARE
  todas constant text := '(SELECT kavro.sessao_todas_empresas())';
  por_empresa constant text := todas || ' OR %I = ANY ((SELECT kavro.empresas_da_sessao())::numeric[])';
  por_bem constant text := todas || ' OR %I IN (SELECT b.id_bem FROM kavro_fis.bem b)';
  por_veiculo constant text :=
    todas || ' OR codigo_equipamento IN (SELECT e.codigo_equipamento FROM kavro_fro.equipamento e)';
  por_objeto constant text :=
    todas || ' OR sequencial_objeto_industria IN (SELECT o.sequencial_objeto_industria FROM kavro_man.objeto_industria o)';
  r record;
BEGIN
  FOR r IN
    SELECT t.tabela, t.regra, t.regra_nova
      FROM (VALUES
        ('kavro_fis.bem', format(por_empresa, 'codigo_empresa'), NULL),
        ('kavro_fis.parametro_patrimonio', format(por_empresa, 'codigo_empresa'), NULL),
        -- a run of every company (no company) concerns every login; only the run writes one
        ('kavro_fis.historico_depreciacao', 'codigo_empresa IS NULL OR ' || format(por_empresa, 'codigo_empresa'),
         format(por_empresa, 'codigo_empresa')),
        ('kavro_mat.nota_entrada', format(por_empresa, 'codigo_empresa'), NULL),
        ('kavro_mat.nota_saida', format(por_empresa, 'codigo_empresa'), NULL),
        ('kavro_ven.parametros', format(por_empresa, 'codigo_empresa'), NULL),
        ('kavro_ven.parametros_usu_alt_meta_comb', format(por_empresa, 'codigo_empresa'), NULL),
        ('kavro_fis.bem_reavaliacao', format(por_bem, 'id_bem'), NULL),
        ('kavro_fis.conta_corrente_ciap', format(por_bem, 'id_bem'), NULL),
        ('kavro_fis.conta_corrente_depreciacao', format(por_bem, 'id_bem'), NULL),
        ('kavro_fis.conta_corrente_depreciacao_total', format(por_bem, 'id_bem'), NULL),
        ('kavro_fis.historico_bem', format(por_bem, 'id_bem'), NULL),
        -- both ends: the aggregated asset follows the main one's write-off
        ('kavro_fis.bem_agregado', format('(%s) AND (%s)', format(por_bem, 'id_bem'), format(por_bem, 'id_agregado')),
         NULL),
        ('kavro_mat.item_entrada_bem', format(por_bem, 'id_bem'), NULL),
        -- an item of an exit note is the asset's when it names one, else its note's
        ('kavro_mat.item_nota_servico',
         format('CASE WHEN id_bem IS NULL THEN %s ELSE %s END',
                todas || ' OR sequencial_nota_saida IN (SELECT n.sequencial_nota_saida FROM kavro_mat.nota_saida n)',
                format(por_bem, 'id_bem')), NULL),
        ('kavro_fro.equipamento', format(por_bem, 'id_bem'), NULL),
        ('kavro_man.objeto_industria', format(por_bem, 'id_bem'), NULL),
        ('kavro_fro.conta_corrente_pneu', por_veiculo, NULL),
        ('kavro_fro.equipamento_foto', por_veiculo, NULL),
        ('kavro_fro.equipamento_historico', por_veiculo, NULL),
        ('kavro_fro.equipamento_vinculado', por_veiculo, NULL),
        ('kavro_fro.ferramenta_equipamento', por_veiculo, NULL),
        ('kavro_fro.manutencao_externa', por_veiculo, NULL),
        ('kavro_fro.meta_combustivel', por_veiculo, NULL),
        ('kavro_fro.ordem_servico', por_veiculo, NULL),
        ('kavro_fro.pneu_equipamento', por_veiculo, NULL),
        ('kavro_fro.preventiva_plano_modelo_item', por_veiculo, NULL),
        ('kavro_man.anexo_equipamento', por_objeto, NULL),
        ('kavro_man.classificacao_equipamento', por_objeto, NULL),
        ('kavro_man.componente_objeto_industria', por_objeto, NULL),
        ('kavro_man.ferramenta_objeto', por_objeto, NULL),
        ('kavro_man.lubrificante_objeto', por_objeto, NULL),
        ('kavro_man.objeto_industria_caracteristic', por_objeto, NULL),
        ('kavro_man.parametros_preventiva', por_objeto, NULL),
        ('kavro_man.processo_objeto', por_objeto, NULL),
        ('kavro_man.verificacao_objeto', por_objeto, NULL)
      ) AS t(tabela, regra, regra_nova)
  LOOP
    EXECUTE format('ALTER TABLE %s ENABLE ROW LEVEL SECURITY', r.tabela);
    EXECUTE format('CREATE POLICY empresa_da_sessao ON %s USING (%s) WITH CHECK (%s)',
                   r.tabela, r.regra, coalesce(r.regra_nova, r.regra));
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
