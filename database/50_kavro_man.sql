-- Maintenance schema: industrial objects (the equipment row of an asset), their
-- structure, the code tables the equipment screens look up, the lists that hang
-- from an equipment and its attached files.

------------------------------------------------------------------------------
-- Code tables
------------------------------------------------------------------------------

CREATE TABLE kavro_man.tipo (
  sequencial_tipo  numeric(15) NOT NULL,
  codigo_tipo      numeric(15) NOT NULL,
  descricao        varchar(60) NOT NULL,
  CONSTRAINT pk_tipo PRIMARY KEY (sequencial_tipo),
  CONSTRAINT uk_tipo_codigo UNIQUE (codigo_tipo)
);

-- A maintenance model is the asset model as the maintenance module sees it;
-- an asset model without one is not visible there.
CREATE TABLE kavro_man.modelo (
  sequencial_modelo  numeric(15) NOT NULL,
  codigo_modelo      numeric(15) NOT NULL,
  descricao          varchar(60) NOT NULL,
  id_modelo_bem      numeric(15),
  CONSTRAINT pk_modelo PRIMARY KEY (sequencial_modelo),
  CONSTRAINT uk_modelo_codigo UNIQUE (codigo_modelo),
  CONSTRAINT uk_modelo_modelo_bem UNIQUE (id_modelo_bem),
  CONSTRAINT fk_modelo_modelo_bem FOREIGN KEY (id_modelo_bem)
    REFERENCES kavro_fis.modelo_bem (id_modelo_bem)
);

CREATE TABLE kavro_man.risco_servico_os (
  sequencial_risco  numeric(15) NOT NULL,
  codigo_risco      numeric(15) NOT NULL,
  descricao         varchar(60) NOT NULL,
  CONSTRAINT pk_risco_servico_os PRIMARY KEY (sequencial_risco),
  CONSTRAINT uk_risco_servico_os_codigo UNIQUE (codigo_risco)
);

CREATE TABLE kavro_man.prioridade_servico_os (
  sequencial_prioridade  numeric(15) NOT NULL,
  codigo_prioridade      numeric(15) NOT NULL,
  descricao              varchar(60) NOT NULL,
  CONSTRAINT pk_prioridade_servico_os PRIMARY KEY (sequencial_prioridade),
  CONSTRAINT uk_prioridade_servico_os_codigo UNIQUE (codigo_prioridade)
);

CREATE TABLE kavro_man.seguranca_os (
  sequencial_seguranca  numeric(15) NOT NULL,
  codigo_seguranca      numeric(15) NOT NULL,
  descricao             varchar(60) NOT NULL,
  CONSTRAINT pk_seguranca_os PRIMARY KEY (sequencial_seguranca),
  CONSTRAINT uk_seguranca_os_codigo UNIQUE (codigo_seguranca)
);

CREATE TABLE kavro_man.providencia_os (
  sequencial_providencia  numeric(15) NOT NULL,
  codigo_providencia      numeric(15) NOT NULL,
  descricao               varchar(60) NOT NULL,
  CONSTRAINT pk_providencia_os PRIMARY KEY (sequencial_providencia),
  CONSTRAINT uk_providencia_os_codigo UNIQUE (codigo_providencia)
);

CREATE TABLE kavro_man.procedimento_padrao (
  sequencial_procedimento_padrao  numeric(15) NOT NULL,
  codigo_procedimento_padrao      numeric(15) NOT NULL,
  descricao                       varchar(60) NOT NULL,
  CONSTRAINT pk_procedimento_padrao PRIMARY KEY (sequencial_procedimento_padrao),
  CONSTRAINT uk_procedimento_padrao_codigo UNIQUE (codigo_procedimento_padrao)
);

CREATE TABLE kavro_man.ferramenta (
  sequencial_ferramenta  numeric(15) NOT NULL,
  codigo_ferramenta      numeric(15) NOT NULL,
  descricao              varchar(60) NOT NULL,
  CONSTRAINT pk_ferramenta PRIMARY KEY (sequencial_ferramenta),
  CONSTRAINT uk_ferramenta_codigo UNIQUE (codigo_ferramenta)
);

-- A lubricant is a material of the stock; its name is the material's.
CREATE TABLE kavro_man.lubrificante (
  sequencial_lubrificante  numeric(15) NOT NULL,
  codigo_lubrificante      numeric(15) NOT NULL,
  codigo_material          numeric(15) NOT NULL,
  CONSTRAINT pk_lubrificante PRIMARY KEY (sequencial_lubrificante),
  CONSTRAINT uk_lubrificante_codigo UNIQUE (codigo_lubrificante),
  CONSTRAINT fk_lubrificante_material FOREIGN KEY (codigo_material)
    REFERENCES kavro_mat.material (codigo_material)
);

CREATE TABLE kavro_man.ponto_lubrificacao (
  sequencial_ponto_lubrificacao  numeric(15) NOT NULL,
  codigo_ponto_lubrificacao      numeric(15) NOT NULL,
  descricao                      varchar(60) NOT NULL,
  CONSTRAINT pk_ponto_lubrificacao PRIMARY KEY (sequencial_ponto_lubrificacao),
  CONSTRAINT uk_ponto_lubrificacao_codigo UNIQUE (codigo_ponto_lubrificacao)
);

CREATE TABLE kavro_man.tipo_classificacao (
  sequencial_tipo_classificacao  numeric(15) NOT NULL,
  codigo_tipo_classificacao      numeric(15) NOT NULL,
  descricao                      varchar(60) NOT NULL,
  CONSTRAINT pk_tipo_classificacao PRIMARY KEY (sequencial_tipo_classificacao),
  CONSTRAINT uk_tipo_classificacao_codigo UNIQUE (codigo_tipo_classificacao)
);

CREATE TABLE kavro_man.processo (
  sequencial_processo  numeric(15) NOT NULL,
  codigo_processo      numeric(15) NOT NULL,
  descricao            varchar(60) NOT NULL,
  CONSTRAINT pk_processo PRIMARY KEY (sequencial_processo),
  CONSTRAINT uk_processo_codigo UNIQUE (codigo_processo)
);

CREATE TABLE kavro_man.tipo_parametro (
  sequencial_tipo_parametro  numeric(15) NOT NULL,
  codigo_tipo_parametro      numeric(15) NOT NULL,
  descricao                  varchar(60) NOT NULL,
  CONSTRAINT pk_tipo_parametro PRIMARY KEY (sequencial_tipo_parametro),
  CONSTRAINT uk_tipo_parametro_codigo UNIQUE (codigo_tipo_parametro)
);

CREATE TABLE kavro_man.parametro_processo (
  sequencial_parametro_processo  numeric(15) NOT NULL,
  numero_parametro_processo      numeric(15) NOT NULL,
  descricao                      varchar(60) NOT NULL,
  sequencial_tipo_parametro      numeric(15) NOT NULL,
  sequencial_processo            numeric(15) NOT NULL,
  CONSTRAINT pk_parametro_processo PRIMARY KEY (sequencial_parametro_processo),
  CONSTRAINT uk_parametro_processo_numero UNIQUE (numero_parametro_processo),
  CONSTRAINT fk_parametro_processo_tipo FOREIGN KEY (sequencial_tipo_parametro)
    REFERENCES kavro_man.tipo_parametro (sequencial_tipo_parametro),
  CONSTRAINT fk_parametro_processo_processo FOREIGN KEY (sequencial_processo)
    REFERENCES kavro_man.processo (sequencial_processo)
);

CREATE TABLE kavro_man.caracteristica_geral (
  id_caracteristica_geral      numeric(15) NOT NULL,
  codigo_caracteristica_geral  numeric(15) NOT NULL,
  descricao                    varchar(60) NOT NULL,
  CONSTRAINT pk_caracteristica_geral PRIMARY KEY (id_caracteristica_geral),
  CONSTRAINT uk_caracteristica_geral_codigo UNIQUE (codigo_caracteristica_geral)
);

-- The characteristics an equipment of a type carries; copied onto the
-- equipment when its type is chosen.
CREATE TABLE kavro_man.caracteristica (
  sequencial_caracteristica  numeric(15) NOT NULL,
  sequencial_tipo            numeric(15) NOT NULL,
  id_caracteristica_geral    numeric(15) NOT NULL,
  unidade_medida             varchar(10),
  CONSTRAINT pk_caracteristica PRIMARY KEY (sequencial_caracteristica),
  CONSTRAINT uk_caracteristica_tipo UNIQUE (sequencial_tipo, id_caracteristica_geral),
  CONSTRAINT fk_caracteristica_tipo FOREIGN KEY (sequencial_tipo)
    REFERENCES kavro_man.tipo (sequencial_tipo),
  CONSTRAINT fk_caracteristica_geral FOREIGN KEY (id_caracteristica_geral)
    REFERENCES kavro_man.caracteristica_geral (id_caracteristica_geral)
);

CREATE TABLE kavro_man.verificacao_geral (
  sequencial_verificacao_geral  numeric(15) NOT NULL,
  codigo_verificacao            numeric(15) NOT NULL,
  descricao                     varchar(100) NOT NULL,
  CONSTRAINT pk_verificacao_geral PRIMARY KEY (sequencial_verificacao_geral),
  CONSTRAINT uk_verificacao_geral_codigo UNIQUE (codigo_verificacao)
);

-- The check items of a type; added to an equipment on request.
CREATE TABLE kavro_man.verificacao (
  sequencial_verificacao        numeric(15) NOT NULL,
  sequencial_tipo               numeric(15) NOT NULL,
  sequencial_verificacao_geral  numeric(15) NOT NULL,
  CONSTRAINT pk_verificacao PRIMARY KEY (sequencial_verificacao),
  CONSTRAINT uk_verificacao_tipo UNIQUE (sequencial_tipo, sequencial_verificacao_geral),
  CONSTRAINT fk_verificacao_tipo FOREIGN KEY (sequencial_tipo)
    REFERENCES kavro_man.tipo (sequencial_tipo),
  CONSTRAINT fk_verificacao_geral FOREIGN KEY (sequencial_verificacao_geral)
    REFERENCES kavro_man.verificacao_geral (sequencial_verificacao_geral)
);

------------------------------------------------------------------------------
-- Industrial object: the equipment row of an asset
------------------------------------------------------------------------------

CREATE SEQUENCE kavro_man.sq_objeto_industria;

CREATE TABLE kavro_man.objeto_industria (
  sequencial_objeto_industria     numeric(15) NOT NULL,
  -- parent in the equipment structure; null for a top-level equipment
  sequencial_objeto_pai           numeric(15),
  id_bem                          numeric(15) NOT NULL,
  empresa                         numeric(4),
  descricao                       varchar(100),
  tipo                            numeric(2) DEFAULT 1,
  estado                          varchar(1) DEFAULT 'A',
  codigo_objeto_custo             numeric(15),
  -- the asset's supplier; 0 stands for an asset without one, so no foreign key
  codigo_fornecedor               numeric(15),
  -- the asset's code as text
  codigo_cte                      varchar(20),
  data_aquisicao                  timestamp(0),
  numero_serie                    varchar(60),
  valor_aquisicao                 numeric(15,2),
  observacao                      varchar(2000),
  sequencial_modelo               numeric(15),
  sequencial_tipo                 numeric(15),
  sequencial_procedimento_padrao  numeric(15),
  sequencial_seguranca            numeric(15),
  sequencial_providencia          numeric(15),
  sequencial_prioridade           numeric(15),
  sequencial_risco                numeric(15),
  tag                             varchar(30),
  numero_tag                      varchar(30),
  exige_atr                       numeric(1) NOT NULL DEFAULT 0,
  itens_seguranca                 varchar(600),
  CONSTRAINT pk_objeto_industria PRIMARY KEY (sequencial_objeto_industria),
  -- one equipment row per asset
  CONSTRAINT uk_objeto_industria_bem UNIQUE (id_bem),
  CONSTRAINT ck_objeto_industria_exige_atr CHECK (exige_atr IN (0, 1)),
  -- deleting an equipment leaves its subassemblies as top-level equipments
  CONSTRAINT fk_objeto_industria_pai FOREIGN KEY (sequencial_objeto_pai)
    REFERENCES kavro_man.objeto_industria (sequencial_objeto_industria) ON DELETE SET NULL,
  -- an asset with equipment data cannot be deleted before that data
  CONSTRAINT fk_objeto_industria_bem FOREIGN KEY (id_bem)
    REFERENCES kavro_fis.bem (id_bem),
  CONSTRAINT fk_objeto_industria_empresa FOREIGN KEY (empresa)
    REFERENCES kavro_fis.empresa (codigo_empresa),
  CONSTRAINT fk_objeto_industria_objeto_custo FOREIGN KEY (codigo_objeto_custo)
    REFERENCES kavro_ger.objeto_custo (codigo_objeto_custo),
  CONSTRAINT fk_objeto_industria_modelo FOREIGN KEY (sequencial_modelo)
    REFERENCES kavro_man.modelo (sequencial_modelo),
  CONSTRAINT fk_objeto_industria_tipo FOREIGN KEY (sequencial_tipo)
    REFERENCES kavro_man.tipo (sequencial_tipo),
  CONSTRAINT fk_objeto_industria_procedimento FOREIGN KEY (sequencial_procedimento_padrao)
    REFERENCES kavro_man.procedimento_padrao (sequencial_procedimento_padrao),
  CONSTRAINT fk_objeto_industria_seguranca FOREIGN KEY (sequencial_seguranca)
    REFERENCES kavro_man.seguranca_os (sequencial_seguranca),
  CONSTRAINT fk_objeto_industria_providencia FOREIGN KEY (sequencial_providencia)
    REFERENCES kavro_man.providencia_os (sequencial_providencia),
  CONSTRAINT fk_objeto_industria_prioridade FOREIGN KEY (sequencial_prioridade)
    REFERENCES kavro_man.prioridade_servico_os (sequencial_prioridade),
  CONSTRAINT fk_objeto_industria_risco FOREIGN KEY (sequencial_risco)
    REFERENCES kavro_man.risco_servico_os (sequencial_risco)
);

CREATE INDEX ix_objeto_industria_pai ON kavro_man.objeto_industria (sequencial_objeto_pai);

-- The structure screen climbs from an equipment to its top ancestor and
-- repairs rows that are their own parent before it does; a longer loop would
-- never end that climb, so it is refused here.
CREATE FUNCTION kavro_man.tg_objeto_industria_estrutura() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_atual   numeric := NEW.sequencial_objeto_pai;
  v_vistos  numeric[] := ARRAY[]::numeric[];
BEGIN
  IF NEW.sequencial_objeto_pai IS NULL
     OR NEW.sequencial_objeto_pai = NEW.sequencial_objeto_industria THEN
    RETURN NEW;
  END IF;
  WHILE v_atual IS NOT NULL LOOP
    IF v_atual = NEW.sequencial_objeto_industria THEN
      RAISE EXCEPTION 'O equipamento % não pode ser subconjunto de si mesmo nem de um de seus subconjuntos',
        NEW.sequencial_objeto_industria USING ERRCODE = 'P0001';
    END IF;
    -- an old self-parent or loop above the new parent is not this row's business
    EXIT WHEN v_atual = ANY (v_vistos);
    v_vistos := v_vistos || v_atual;
    SELECT o.sequencial_objeto_pai INTO v_atual
      FROM kavro_man.objeto_industria o
     WHERE o.sequencial_objeto_industria = v_atual;
  END LOOP;
  RETURN NEW;
END $$;

CREATE TRIGGER tg_objeto_industria_estrutura
  BEFORE INSERT OR UPDATE OF sequencial_objeto_pai, sequencial_objeto_industria
  ON kavro_man.objeto_industria
  FOR EACH ROW EXECUTE FUNCTION kavro_man.tg_objeto_industria_estrutura();

-- Rows of the structure tree below p_sequencial_objeto_pai (level 1 for its
-- direct children), plus the object p_sequencial_objeto_industria itself at
-- level 1 unless p_listar_todos = 1. Only objects with a model and an asset;
-- the write-off filter keeps written-off assets (p_baixados 1), active ones
-- (p_baixados 0) or both (p_ambos 1), and is applied after the descent, so a
-- row whose parent was filtered out still comes back (the screen skips it).
-- The caller orders: ORDER BY nivel, sequencial_objeto_pai, sequencial_objeto_industria, tipo.
CREATE FUNCTION kavro_man.arvore_objeto_industria(
  p_sequencial_objeto_industria numeric,
  p_sequencial_objeto_pai       numeric,
  p_listar_todos                numeric,
  p_baixados                    numeric,
  p_ambos                       numeric)
RETURNS TABLE (
  nivel                        numeric,
  sequencial_objeto_industria  numeric,
  sequencial_objeto_pai        numeric,
  tipo                         numeric,
  descricao                    varchar,
  id_bem                       numeric,
  data_baixa                   timestamp(0))
LANGUAGE sql STABLE AS $$
  WITH RECURSIVE estrutura (nivel, sequencial_objeto_industria, sequencial_objeto_pai, caminho) AS (
    SELECT 1::numeric, o.sequencial_objeto_industria, o.sequencial_objeto_pai,
           ARRAY[o.sequencial_objeto_industria]::numeric[]
      FROM kavro_man.objeto_industria o
     WHERE o.sequencial_objeto_pai = p_sequencial_objeto_pai
    UNION ALL
    SELECT e.nivel + 1, o.sequencial_objeto_industria, o.sequencial_objeto_pai,
           e.caminho || o.sequencial_objeto_industria::numeric
      FROM estrutura e
      JOIN kavro_man.objeto_industria o
        ON o.sequencial_objeto_pai = e.sequencial_objeto_industria
     WHERE o.sequencial_objeto_industria <> ALL (e.caminho)
  ),
  linhas AS (
    SELECT e.nivel, e.sequencial_objeto_industria
      FROM estrutura e
    UNION ALL
    SELECT 1, o.sequencial_objeto_industria
      FROM kavro_man.objeto_industria o
     WHERE o.sequencial_objeto_industria = p_sequencial_objeto_industria
       AND p_listar_todos = 0
  )
  SELECT l.nivel, o.sequencial_objeto_industria, COALESCE(o.sequencial_objeto_pai, 0),
         o.tipo, o.descricao, o.id_bem, b.data_baixa
    FROM linhas l
    JOIN kavro_man.objeto_industria o ON o.sequencial_objeto_industria = l.sequencial_objeto_industria
    JOIN kavro_fis.bem b ON b.id_bem = o.id_bem
   WHERE o.sequencial_modelo IS NOT NULL
     AND (   (p_baixados = 1 AND b.data_baixa IS NOT NULL)
          OR (p_baixados = 0 AND b.data_baixa IS NULL)
          OR p_ambos = 1)
   ORDER BY l.nivel, COALESCE(o.sequencial_objeto_pai, 0), o.sequencial_objeto_industria, o.tipo
$$;

------------------------------------------------------------------------------
-- Lists of an equipment; each row goes with its equipment
------------------------------------------------------------------------------

CREATE SEQUENCE kavro_man.sq_ferramenta_objeto;

CREATE TABLE kavro_man.ferramenta_objeto (
  sequencial_ferramenta_objeto  numeric(15) NOT NULL,
  sequencial_objeto_industria   numeric(15) NOT NULL,
  sequencial_ferramenta         numeric(15) NOT NULL,
  CONSTRAINT pk_ferramenta_objeto PRIMARY KEY (sequencial_ferramenta_objeto),
  CONSTRAINT fk_ferramenta_objeto_objeto FOREIGN KEY (sequencial_objeto_industria)
    REFERENCES kavro_man.objeto_industria (sequencial_objeto_industria) ON DELETE CASCADE,
  CONSTRAINT fk_ferramenta_objeto_ferramenta FOREIGN KEY (sequencial_ferramenta)
    REFERENCES kavro_man.ferramenta (sequencial_ferramenta)
);
CREATE INDEX ix_ferramenta_objeto_objeto ON kavro_man.ferramenta_objeto (sequencial_objeto_industria);

CREATE SEQUENCE kavro_man.sq_lubrificante_objeto;

CREATE TABLE kavro_man.lubrificante_objeto (
  sequencial_lubrificante_objeto  numeric(15) NOT NULL,
  sequencial_objeto_industria     numeric(15) NOT NULL,
  sequencial_lubrificante         numeric(15) NOT NULL,
  sequencial_ponto_lubrificacao   numeric(15) NOT NULL,
  quantidade                      numeric(15,3),
  data_base_troca                 timestamp(0),
  ultima_troca                    timestamp(0),
  periodo_troca                   numeric(5),
  data_base_vistoria              timestamp(0),
  ultima_vistoria                 timestamp(0),
  periodo_vistoria                numeric(5),
  alerta                          numeric(5),
  CONSTRAINT pk_lubrificante_objeto PRIMARY KEY (sequencial_lubrificante_objeto),
  CONSTRAINT fk_lubrificante_objeto_objeto FOREIGN KEY (sequencial_objeto_industria)
    REFERENCES kavro_man.objeto_industria (sequencial_objeto_industria) ON DELETE CASCADE,
  CONSTRAINT fk_lubrificante_objeto_lubrificante FOREIGN KEY (sequencial_lubrificante)
    REFERENCES kavro_man.lubrificante (sequencial_lubrificante),
  CONSTRAINT fk_lubrificante_objeto_ponto FOREIGN KEY (sequencial_ponto_lubrificacao)
    REFERENCES kavro_man.ponto_lubrificacao (sequencial_ponto_lubrificacao)
);
CREATE INDEX ix_lubrificante_objeto_objeto ON kavro_man.lubrificante_objeto (sequencial_objeto_industria);

CREATE SEQUENCE kavro_man.sq_classificacao_equipamento;

CREATE TABLE kavro_man.classificacao_equipamento (
  sequencial_classificacao       numeric(15) NOT NULL,
  sequencial_objeto_industria    numeric(15) NOT NULL,
  sequencial_tipo_classificacao  numeric(15) NOT NULL,
  CONSTRAINT pk_classificacao_equipamento PRIMARY KEY (sequencial_classificacao),
  CONSTRAINT fk_classificacao_equipamento_objeto FOREIGN KEY (sequencial_objeto_industria)
    REFERENCES kavro_man.objeto_industria (sequencial_objeto_industria) ON DELETE CASCADE,
  CONSTRAINT fk_classificacao_equipamento_tipo FOREIGN KEY (sequencial_tipo_classificacao)
    REFERENCES kavro_man.tipo_classificacao (sequencial_tipo_classificacao)
);
CREATE INDEX ix_classificacao_equipamento_objeto ON kavro_man.classificacao_equipamento (sequencial_objeto_industria);

CREATE SEQUENCE kavro_man.sq_processo_objeto;

CREATE TABLE kavro_man.processo_objeto (
  sequencial_processo_objeto     numeric(15) NOT NULL,
  sequencial_objeto_industria    numeric(15) NOT NULL,
  sequencial_parametro_processo  numeric(15) NOT NULL,
  CONSTRAINT pk_processo_objeto PRIMARY KEY (sequencial_processo_objeto),
  CONSTRAINT fk_processo_objeto_objeto FOREIGN KEY (sequencial_objeto_industria)
    REFERENCES kavro_man.objeto_industria (sequencial_objeto_industria) ON DELETE CASCADE,
  CONSTRAINT fk_processo_objeto_parametro FOREIGN KEY (sequencial_parametro_processo)
    REFERENCES kavro_man.parametro_processo (sequencial_parametro_processo)
);
CREATE INDEX ix_processo_objeto_objeto ON kavro_man.processo_objeto (sequencial_objeto_industria);

CREATE SEQUENCE kavro_man.sq_obj_industria_caracteristic;

CREATE TABLE kavro_man.objeto_industria_caracteristic (
  sequencial_objeto_caract     numeric(15) NOT NULL,
  sequencial_objeto_industria  numeric(15) NOT NULL,
  sequencial_caracteristica    numeric(15) NOT NULL,
  valor                        varchar(60),
  CONSTRAINT pk_objeto_industria_caracteristic PRIMARY KEY (sequencial_objeto_caract),
  CONSTRAINT uk_objeto_industria_caracteristic UNIQUE (sequencial_objeto_industria, sequencial_caracteristica),
  CONSTRAINT fk_objeto_industria_caracteristic_objeto FOREIGN KEY (sequencial_objeto_industria)
    REFERENCES kavro_man.objeto_industria (sequencial_objeto_industria) ON DELETE CASCADE,
  CONSTRAINT fk_objeto_industria_caracteristic_caract FOREIGN KEY (sequencial_caracteristica)
    REFERENCES kavro_man.caracteristica (sequencial_caracteristica)
);

CREATE SEQUENCE kavro_man.sq_verificacao_objeto;

CREATE TABLE kavro_man.verificacao_objeto (
  sequencial_verificacao_objeto  numeric(15) NOT NULL,
  sequencial_objeto_industria    numeric(15) NOT NULL,
  sequencial_verificacao         numeric(15) NOT NULL,
  CONSTRAINT pk_verificacao_objeto PRIMARY KEY (sequencial_verificacao_objeto),
  CONSTRAINT uk_verificacao_objeto UNIQUE (sequencial_objeto_industria, sequencial_verificacao),
  CONSTRAINT fk_verificacao_objeto_objeto FOREIGN KEY (sequencial_objeto_industria)
    REFERENCES kavro_man.objeto_industria (sequencial_objeto_industria) ON DELETE CASCADE,
  CONSTRAINT fk_verificacao_objeto_verificacao FOREIGN KEY (sequencial_verificacao)
    REFERENCES kavro_man.verificacao (sequencial_verificacao)
);

CREATE SEQUENCE kavro_man.sq_componente_objeto_industria;

CREATE TABLE kavro_man.componente_objeto_industria (
  sequencial_componente_objeto  numeric(15) NOT NULL,
  sequencial_objeto_industria   numeric(15) NOT NULL,
  codigo_material               numeric(15) NOT NULL,
  quantidade                    numeric(15,3),
  CONSTRAINT pk_componente_objeto_industria PRIMARY KEY (sequencial_componente_objeto),
  CONSTRAINT fk_componente_objeto_industria_objeto FOREIGN KEY (sequencial_objeto_industria)
    REFERENCES kavro_man.objeto_industria (sequencial_objeto_industria) ON DELETE CASCADE,
  CONSTRAINT fk_componente_objeto_industria_material FOREIGN KEY (codigo_material)
    REFERENCES kavro_mat.material (codigo_material)
);
CREATE INDEX ix_componente_objeto_industria_objeto ON kavro_man.componente_objeto_industria (sequencial_objeto_industria);

CREATE SEQUENCE kavro_man.sq_parametros_preventiva;

-- TIPO: 'P' preventive plan, 'M' monitoring.
CREATE TABLE kavro_man.parametros_preventiva (
  id_parametros_preventiva     numeric(15) NOT NULL,
  sequencial_objeto_industria  numeric(15) NOT NULL,
  tipo                         varchar(1) NOT NULL DEFAULT 'P',
  data_base                    timestamp(0),
  periodo                      numeric(5),
  periodo_mes                  numeric(2) DEFAULT 1,
  alerta                       numeric(5),
  CONSTRAINT pk_parametros_preventiva PRIMARY KEY (id_parametros_preventiva),
  CONSTRAINT ck_parametros_preventiva_tipo CHECK (tipo IN ('P', 'M')),
  CONSTRAINT ck_parametros_preventiva_periodo_mes CHECK (periodo_mes BETWEEN 1 AND 12),
  CONSTRAINT fk_parametros_preventiva_objeto FOREIGN KEY (sequencial_objeto_industria)
    REFERENCES kavro_man.objeto_industria (sequencial_objeto_industria) ON DELETE CASCADE
);
CREATE INDEX ix_parametros_preventiva_objeto ON kavro_man.parametros_preventiva (sequencial_objeto_industria);

------------------------------------------------------------------------------
-- Attached files, kept whole in the database
------------------------------------------------------------------------------

CREATE SEQUENCE kavro_man.sq_anexo_equipamento;

CREATE TABLE kavro_man.anexo_equipamento (
  id_anexo                     numeric(15) NOT NULL,
  sequencial_objeto_industria  numeric(15) NOT NULL,
  data_criacao                 timestamp(0),
  usuario_criacao              varchar(30),
  nome_arquivo                 varchar(255) NOT NULL,
  observacao                   varchar(2000),
  arquivo                      bytea NOT NULL,
  CONSTRAINT pk_anexo_equipamento PRIMARY KEY (id_anexo),
  CONSTRAINT fk_anexo_equipamento_objeto FOREIGN KEY (sequencial_objeto_industria)
    REFERENCES kavro_man.objeto_industria (sequencial_objeto_industria) ON DELETE CASCADE
);
CREATE INDEX ix_anexo_equipamento_objeto ON kavro_man.anexo_equipamento (sequencial_objeto_industria);
