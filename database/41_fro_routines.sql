-- Fleet routines the asset module reads: a vehicle's description, the distance a tyre
-- has covered (from the tyre ledger) and the last preventive action of a vehicle's
-- plans. None of them writes anything.

------------------------------------------------------------------------------
-- Vehicle description
------------------------------------------------------------------------------

-- Denomination, brand and model of the vehicle ("CAVALO MECÂNICO VOLVO FH 540"), or the
-- asset's description when the vehicle has none of them. Screens show the first 30 or
-- 100 characters, so the most telling part comes first. Null for an unknown code: the
-- history lists vehicles that may no longer exist.
CREATE FUNCTION kavro_fro.descricao_equipamento(p_codigo_equipamento numeric)
RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(NULLIF(concat_ws(' ', NULLIF(trim(d.descricao), ''),
                                        NULLIF(trim(ma.descricao), ''),
                                        NULLIF(trim(mo.descricao), '')), ''),
                  b.descricao)
    FROM kavro_fro.equipamento e
    JOIN kavro_fis.bem b ON b.id_bem = e.id_bem
    LEFT JOIN kavro_fro.denominacao d ON d.codigo_denominacao = e.codigo_denominacao
    LEFT JOIN kavro_fro.marca ma ON ma.codigo_marca = e.codigo_marca
    LEFT JOIN kavro_fro.modelo mo ON mo.codigo_modelo = e.codigo_modelo
   WHERE e.codigo_equipamento = p_codigo_equipamento
$$;

------------------------------------------------------------------------------
-- Tyre distances
------------------------------------------------------------------------------

-- The mountings of a tyre, in ledger order, with the distance (km or hours) covered
-- in each. A mounting (M) is closed by the next removal (D) or scrapping (S); its
-- distance is the vehicle's reading at removal minus the reading at mounting. A
-- mounting still open counts up to the vehicle's last meter reading. A mounting whose
-- readings are missing, belong to another vehicle, or go backwards (meter replaced)
-- counts 0, and so does one followed by another mounting without a removal.
-- nr_vida is the tyre's life at the mounting.
CREATE FUNCTION kavro_fro.pneu_rodagem(p_codigo_pneu numeric)
RETURNS TABLE (nr_vida            numeric,
               codigo_equipamento numeric,
               data_montagem      timestamp,
               data_desmontagem   timestamp,
               kmhs_montagem      numeric,
               kmhs_desmontagem   numeric,
               kmhs               numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  r        record;
  aberta   boolean := false;
  m_vida   numeric;
  m_equip  numeric;
  m_data   timestamp;
  m_kmhs   numeric;
BEGIN
  FOR r IN
    SELECT c.tipo_movimento, c.nr_vida, c.codigo_equipamento, c.data_movimento,
           c.kmhs_montagem, c.kmhs_desmontagem
      FROM kavro_fro.conta_corrente_pneu c
     WHERE c.codigo_pneu = p_codigo_pneu
     ORDER BY c.data_movimento, c.sequencial_conta_corrente_pneu
  LOOP
    IF r.tipo_movimento = 'M' THEN
      IF aberta THEN
        -- mounted again without a removal: the earlier mounting has no end reading
        nr_vida := m_vida; codigo_equipamento := m_equip; data_montagem := m_data;
        data_desmontagem := NULL; kmhs_montagem := m_kmhs; kmhs_desmontagem := NULL;
        kmhs := 0;
        RETURN NEXT;
      END IF;
      aberta := true;
      m_vida := r.nr_vida; m_equip := r.codigo_equipamento;
      m_data := r.data_movimento; m_kmhs := r.kmhs_montagem;
    ELSIF r.tipo_movimento IN ('D', 'S') AND aberta THEN
      nr_vida := m_vida; codigo_equipamento := m_equip; data_montagem := m_data;
      data_desmontagem := r.data_movimento; kmhs_montagem := m_kmhs;
      kmhs_desmontagem := r.kmhs_desmontagem;
      IF r.codigo_equipamento IS NOT NULL AND r.codigo_equipamento <> m_equip THEN
        kmhs := 0;
      ELSE
        kmhs := COALESCE(GREATEST(r.kmhs_desmontagem - m_kmhs, 0), 0);
      END IF;
      RETURN NEXT;
      aberta := false;
    END IF;
  END LOOP;

  IF aberta THEN
    nr_vida := m_vida; codigo_equipamento := m_equip; data_montagem := m_data;
    data_desmontagem := NULL; kmhs_montagem := m_kmhs;
    SELECT CASE WHEN e.odometro_horimetro IN ('O', 'H') THEN e.ultimo_odometro_horimetro END
      INTO kmhs_desmontagem
      FROM kavro_fro.equipamento e
     WHERE e.codigo_equipamento = m_equip;
    kmhs := COALESCE(GREATEST(kmhs_desmontagem - m_kmhs, 0), 0);
    RETURN NEXT;
  END IF;
END $$;

-- Total distance (km or hours) a tyre has covered over all its lives.
-- Null for a null or unknown tyre; 0 for a tyre never mounted.
CREATE FUNCTION kavro_fro.kmhs_acumulados_pneus(p_codigo_pneu numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT sum(r.kmhs) FROM kavro_fro.pneu_rodagem(p.codigo_pneu) r), 0)
    FROM kavro_fro.pneu p
   WHERE p.codigo_pneu = p_codigo_pneu
$$;

-- Distance (km or hours) a tyre covered in one life (its current life when the life
-- is left out). Null for a null or unknown tyre; 0 for a life without mountings,
-- including lives the tyre has not had (callers ask for the life before the first).
CREATE FUNCTION kavro_fro.kmhs_vida_pneu(p_codigo_pneu numeric, p_nr_vida numeric DEFAULT NULL)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT sum(r.kmhs)
                     FROM kavro_fro.pneu_rodagem(p.codigo_pneu) r
                    WHERE r.nr_vida = COALESCE(p_nr_vida, p.nr_vida_atual)), 0)
    FROM kavro_fro.pneu p
   WHERE p.codigo_pneu = p_codigo_pneu
$$;

-- Lives of a tyre with the descriptions of the tread and the distance covered in each.
CREATE VIEW kavro_fro.v_pneus_vidas AS
SELECT v.codigo_pneu,
       v.nr_vida,
       CASE WHEN v.nr_vida = p.nr_vida_atual THEN 1 ELSE 0 END AS vida_atual,
       v.data_vida,
       v.valor,
       v.codigo_banda_rodagem,
       b.descricao AS descricao_banda_rodagem,
       v.codigo_desenho_banda,
       d.descricao AS descricao_desenho_banda,
       kavro_fro.kmhs_vida_pneu(v.codigo_pneu, v.nr_vida) AS kmhs_acumulado,
       v.garantia,
       v.kmhs_previsto,
       v.km_aviso,
       v.sulco_maximo,
       v.observacao
  FROM kavro_fro.pneus_vidas v
  JOIN kavro_fro.pneu p ON p.codigo_pneu = v.codigo_pneu
  LEFT JOIN kavro_fro.banda_rodagem b ON b.codigo_banda_rodagem = v.codigo_banda_rodagem
  LEFT JOIN kavro_fro.desenho_banda_rodagem d ON d.codigo_desenho_banda = v.codigo_desenho_banda;

------------------------------------------------------------------------------
-- Preventive plans
------------------------------------------------------------------------------

-- Last action of each preventive plan on a vehicle: of the plan's items that got a
-- service order, the one whose order was closed last. A plan by distance or hours
-- (trigger 1) shows the vehicle's reading when the order was opened ("12.345,6", unit
-- KM or HS by the vehicle's meter); every other plan shows the closing date
-- (DD/MM/YYYY). Open orders are not actions yet. A null or unknown vehicle has none.
CREATE FUNCTION kavro_fro.pkg_preventiva_plano_mod_item_ppl_ultima_acao(p_codigo_equipamento numeric)
RETURNS TABLE (codigo_equipamento              numeric,
               codigo_preventiva               numeric,
               id_preventiva_plano_modelo_item numeric,
               sequencial_ordem_servico        numeric,
               data_ultima_acao                timestamp,
               kmhs_ultima_acao                numeric,
               ultima_acao                     varchar,
               unidade_medida_acao             varchar)
LANGUAGE sql STABLE AS $$
  SELECT DISTINCT ON (i.codigo_preventiva)
         i.codigo_equipamento,
         i.codigo_preventiva,
         i.id_preventiva_plano_modelo_item,
         os.sequencial_ordem_servico,
         os.data_encerramento,
         os.kmhs_abertura,
         CASE WHEN t.gatilho = 1
              THEN translate(to_char(os.kmhs_abertura, 'FM999,999,999,990.0'), ',.', '.,')
              ELSE to_char(os.data_encerramento, 'DD/MM/YYYY')
         END::varchar,
         CASE WHEN t.gatilho = 1
              THEN CASE e.odometro_horimetro WHEN 'O' THEN 'KM' WHEN 'H' THEN 'HS' END
         END::varchar
    FROM kavro_fro.preventiva_plano_modelo_item i
    JOIN kavro_fro.ordem_servico os
      ON os.sequencial_ordem_servico = i.sequencial_ordem_servico
     AND os.codigo_equipamento = i.codigo_equipamento
    JOIN kavro_fro.preventiva_plano_modelo pm ON pm.codigo_preventiva = i.codigo_preventiva
    JOIN kavro_fro.preventiva_tipo t ON t.codigo_preventiva_tipo = pm.codigo_preventiva_tipo
    JOIN kavro_fro.equipamento e ON e.codigo_equipamento = i.codigo_equipamento
   WHERE i.codigo_equipamento = p_codigo_equipamento
     AND os.data_encerramento IS NOT NULL
   ORDER BY i.codigo_preventiva, os.data_encerramento DESC, os.sequencial_ordem_servico DESC
$$;
