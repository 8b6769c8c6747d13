-- Fixed-asset schema: assets, their codes and ledgers.
-- Loaded after 20_suite.sql, so FKs into kavro_ger/kavro_rh/kavro_ven/kavro_mat are
-- declared inline; FKs from those schemas into this one are added at the end of this file.

------------------------------------------------------------------------------
-- Companies and company parameters
------------------------------------------------------------------------------

-- Companies of the suite as the asset register knows them.
CREATE TABLE kavro_fis.empresa (
    codigo_empresa numeric(4)   NOT NULL,
    razao_social   varchar(100) NOT NULL,
    CONSTRAINT pk_empresa PRIMARY KEY (codigo_empresa)
);

-- Patrimony parameters, one row per company; a company without a row lists no assets.
CREATE TABLE kavro_fis.parametro_patrimonio (
    codigo_empresa             numeric(4) NOT NULL,
    -- 1: the accumulated depreciation brought in on transfer is added to the base
    considera_depreciacao_acum numeric(1) NOT NULL DEFAULT 0,
    CONSTRAINT pk_parametro_patrimonio PRIMARY KEY (codigo_empresa),
    CONSTRAINT fk_parametro_patrimonio_empresa FOREIGN KEY (codigo_empresa)
        REFERENCES kavro_fis.empresa (codigo_empresa),
    CONSTRAINT ck_parametro_patrimonio_considera CHECK (considera_depreciacao_acum IN (0, 1))
);

------------------------------------------------------------------------------
-- Code tables
------------------------------------------------------------------------------

-- Asset categories with their depreciation rule.
CREATE SEQUENCE kavro_fis.sq_categoria;
CREATE TABLE kavro_fis.categoria (
    id_categoria               numeric(15)   NOT NULL,
    descricao                  varchar(100)  NOT NULL,
    calcular_depreciacao       numeric(1)    NOT NULL DEFAULT 0,
    -- annual rate in percent; 0 lets the asset carry its own rate
    taxa_depreciacao           numeric(11,6) NOT NULL DEFAULT 0,
    vida_util                  numeric(11,6),
    -- 1: assets of the category may be saved without an activation date
    nao_informar_data_ativacao numeric(1)    NOT NULL DEFAULT 0,
    CONSTRAINT pk_categoria PRIMARY KEY (id_categoria),
    CONSTRAINT ck_categoria_calcular CHECK (calcular_depreciacao IN (0, 1)),
    CONSTRAINT ck_categoria_nao_informar CHECK (nao_informar_data_ativacao IN (0, 1)),
    CONSTRAINT ck_categoria_taxa CHECK (taxa_depreciacao >= 0)
);

-- Meta-bonus categories of drivers (fleet vehicles point at them).
CREATE SEQUENCE kavro_fis.sq_categoria_meta;
CREATE TABLE kavro_fis.categoria_meta (
    id_categoria_meta numeric(15)   NOT NULL,
    descricao         varchar(100)  NOT NULL,
    valor_meta        numeric(15,2) NOT NULL DEFAULT 0,
    CONSTRAINT pk_categoria_meta PRIMARY KEY (id_categoria_meta)
);

-- Asset brands; users type the code, rows store the key.
CREATE SEQUENCE kavro_fis.sq_marca_bem;
CREATE TABLE kavro_fis.marca_bem (
    id_marca_bem     numeric(15)  NOT NULL,
    codigo_marca_bem numeric(15)  NOT NULL,
    descricao        varchar(100) NOT NULL,
    CONSTRAINT pk_marca_bem PRIMARY KEY (id_marca_bem),
    CONSTRAINT uk_marca_bem_codigo UNIQUE (codigo_marca_bem)
);

-- Asset models; a model belongs to a brand and its code is unique within the brand.
CREATE SEQUENCE kavro_fis.sq_modelo_bem;
CREATE TABLE kavro_fis.modelo_bem (
    id_modelo_bem     numeric(15)  NOT NULL,
    id_marca_bem      numeric(15)  NOT NULL,
    codigo_modelo_bem numeric(15)  NOT NULL,
    descricao         varchar(100) NOT NULL,
    CONSTRAINT pk_modelo_bem PRIMARY KEY (id_modelo_bem),
    CONSTRAINT uk_modelo_bem_codigo UNIQUE (id_marca_bem, codigo_modelo_bem),
    -- target of the asset's (model, brand) key, so an asset's model matches its brand
    CONSTRAINT uk_modelo_bem_marca UNIQUE (id_modelo_bem, id_marca_bem),
    CONSTRAINT fk_modelo_bem_marca FOREIGN KEY (id_marca_bem)
        REFERENCES kavro_fis.marca_bem (id_marca_bem)
);
CREATE INDEX ix_modelo_bem_codigo ON kavro_fis.modelo_bem (codigo_modelo_bem);

-- Physical locations; a location may be tied to one cost object or to none.
CREATE SEQUENCE kavro_fis.sq_local;
CREATE TABLE kavro_fis.local (
    id_local            numeric(15)  NOT NULL,
    descricao           varchar(100) NOT NULL,
    codigo_objeto_custo numeric(15),
    CONSTRAINT pk_local PRIMARY KEY (id_local),
    CONSTRAINT fk_local_objeto_custo FOREIGN KEY (codigo_objeto_custo)
        REFERENCES kavro_ger.objeto_custo (codigo_objeto_custo)
);

-- Kinds of write-off (sale, loss, scrapping ...).
CREATE SEQUENCE kavro_fis.sq_tipo_baixa_bem;
CREATE TABLE kavro_fis.tipo_baixa_bem (
    id_tipo_baixa_bem numeric(15)  NOT NULL,
    descricao         varchar(100) NOT NULL,
    CONSTRAINT pk_tipo_baixa_bem PRIMARY KEY (id_tipo_baixa_bem)
);

------------------------------------------------------------------------------
-- Assets
------------------------------------------------------------------------------

-- The fixed assets. codigo_bem shares its number range with the fleet's equipment
-- codes (kavro_fro.sq_equipamento) and is unique within a company.
CREATE SEQUENCE kavro_fis.sq_bem;
CREATE TABLE kavro_fis.bem (
    id_bem                      numeric(15)   NOT NULL,
    codigo_empresa              numeric(4)    NOT NULL,
    codigo_bem                  numeric(15)   NOT NULL,
    descricao                   varchar(100)  NOT NULL,
    complemento                 varchar(2000),
    id_categoria                numeric(15)   NOT NULL,
    id_marca_bem                numeric(15)   NOT NULL,
    id_modelo_bem               numeric(15)   NOT NULL,
    numero_serie                varchar(60),
    ano_fabricacao              varchar(4),
    numero_placa_registro       varchar(30),
    -- 'C' created in the register, 'N' created from an entry invoice of materials
    origem                      varchar(1)    NOT NULL DEFAULT 'C',
    sequencial_item_entrada     numeric(15),
    -- acquisition
    data_aquisicao              timestamp(0)  NOT NULL,
    valor_aquisicao             numeric(15,2) DEFAULT 0,
    valor_mercado               numeric(15,2) DEFAULT 0,
    codigo_fornecedor           numeric(15),
    numero_nota                 varchar(20),
    data_ativacao               timestamp(0),
    -- depreciation
    valor_base_depreciacao      numeric(15,2) DEFAULT 0,
    vida_util                   numeric(11,6) DEFAULT 0,
    taxa_depreciacao            numeric(11,6) DEFAULT 0,
    -- accumulated depreciation brought in with the asset on transfer
    valor_depreciacao_acumulada numeric(15,2) DEFAULT 0,
    depreciado                  numeric(1)    NOT NULL DEFAULT 0,
    data_depreciado             timestamp(0),
    id_integracao_contabil      numeric(15),
    -- location
    codigo_objeto_custo         numeric(15),
    id_local                    numeric(15),
    responsavel                 varchar(100),
    observacao_local            varchar(2000),
    -- write-off
    data_baixa                  timestamp(0),
    usuario_baixa               varchar(30),
    id_tipo_baixa_bem           numeric(15),
    observacao_baixa            varchar(2000),
    id_item_nota_devolucao      numeric(15),
    -- CIAP credit
    valor_base_ciap             numeric(15,3),
    numero_parcela_ciap         numeric(2),
    valor_original_ciap         numeric(15,3),
    -- PIS/COFINS credit stops from this month on (first day of the month)
    data_inativacao_credito_pc  timestamp(0),
    foto                        bytea,
    usuario_criacao             varchar(30),
    data_criacao                timestamp(0),
    CONSTRAINT pk_bem PRIMARY KEY (id_bem),
    CONSTRAINT uk_bem_codigo UNIQUE (codigo_empresa, codigo_bem),
    CONSTRAINT fk_bem_empresa FOREIGN KEY (codigo_empresa)
        REFERENCES kavro_fis.empresa (codigo_empresa),
    CONSTRAINT fk_bem_categoria FOREIGN KEY (id_categoria)
        REFERENCES kavro_fis.categoria (id_categoria),
    CONSTRAINT fk_bem_marca FOREIGN KEY (id_marca_bem)
        REFERENCES kavro_fis.marca_bem (id_marca_bem),
    CONSTRAINT fk_bem_modelo FOREIGN KEY (id_modelo_bem, id_marca_bem)
        REFERENCES kavro_fis.modelo_bem (id_modelo_bem, id_marca_bem),
    CONSTRAINT fk_bem_item_entrada FOREIGN KEY (sequencial_item_entrada)
        REFERENCES kavro_mat.item_entrada (sequencial_item_entrada),
    CONSTRAINT fk_bem_fornecedor FOREIGN KEY (codigo_fornecedor)
        REFERENCES kavro_mat.fornecedor (codigo_fornecedor),
    CONSTRAINT fk_bem_objeto_custo FOREIGN KEY (codigo_objeto_custo)
        REFERENCES kavro_ger.objeto_custo (codigo_objeto_custo),
    CONSTRAINT fk_bem_local FOREIGN KEY (id_local)
        REFERENCES kavro_fis.local (id_local),
    CONSTRAINT fk_bem_tipo_baixa FOREIGN KEY (id_tipo_baixa_bem)
        REFERENCES kavro_fis.tipo_baixa_bem (id_tipo_baixa_bem),
    CONSTRAINT fk_bem_item_nota_devolucao FOREIGN KEY (id_item_nota_devolucao)
        REFERENCES kavro_mat.item_nota_devolucao (id_item_nota_devolucao),
    CONSTRAINT ck_bem_origem CHECK (origem IN ('C', 'N')),
    CONSTRAINT ck_bem_depreciado CHECK (depreciado IN (0, 1)),
    CONSTRAINT ck_bem_numero_parcela_ciap CHECK (numero_parcela_ciap BETWEEN 0 AND 48)
);
-- a new asset's code is checked against every company
CREATE INDEX ix_bem_codigo_bem ON kavro_fis.bem (codigo_bem);
CREATE INDEX ix_bem_item_entrada ON kavro_fis.bem (sequencial_item_entrada);
CREATE INDEX ix_bem_item_nota_devolucao ON kavro_fis.bem (id_item_nota_devolucao);

-- CIAP credit ledger: one row per monthly instalment of an asset.
-- data_referencia is filled by the database from ano/mes.
CREATE SEQUENCE kavro_fis.sq_conta_corrente_ciap;
CREATE TABLE kavro_fis.conta_corrente_ciap (
    id_conta_corrente_ciap numeric(15)   NOT NULL,
    id_bem                 numeric(15)   NOT NULL,
    numero_parcela         numeric(3)    NOT NULL,
    ano                    numeric(4)    NOT NULL,
    mes                    numeric(2)    NOT NULL,
    valor                  numeric(15,3) NOT NULL DEFAULT 0,
    -- 1 active, 0 cancelled; cancelled instalments still count
    ativo                  numeric(1)    NOT NULL DEFAULT 1,
    data_referencia        timestamp(0),
    usuario_criacao        varchar(30),
    data_criacao           timestamp(0),
    CONSTRAINT pk_conta_corrente_ciap PRIMARY KEY (id_conta_corrente_ciap),
    CONSTRAINT uk_conta_corrente_ciap_parcela UNIQUE (id_bem, numero_parcela),
    CONSTRAINT uk_conta_corrente_ciap_mes UNIQUE (id_bem, ano, mes),
    -- fiscal records keep their asset: tg_bem_exclusao refuses the delete by name
    CONSTRAINT fk_conta_corrente_ciap_bem FOREIGN KEY (id_bem)
        REFERENCES kavro_fis.bem (id_bem) ON DELETE RESTRICT,
    CONSTRAINT ck_conta_corrente_ciap_parcela CHECK (numero_parcela > 0),
    CONSTRAINT ck_conta_corrente_ciap_mes CHECK (mes BETWEEN 1 AND 12),
    CONSTRAINT ck_conta_corrente_ciap_ativo CHECK (ativo IN (0, 1))
);

-- Assets aggregated to another asset; an asset is aggregated to one asset at most.
-- data_ativacao and valor_base_depreciacao are copied from the aggregated asset by the database.
CREATE SEQUENCE kavro_fis.sq_bem_agregado;
CREATE TABLE kavro_fis.bem_agregado (
    id_bem_agregado        numeric(15)   NOT NULL,
    id_bem                 numeric(15)   NOT NULL,
    id_agregado            numeric(15)   NOT NULL,
    data_ativacao          timestamp(0),
    valor_base_depreciacao numeric(15,2),
    usuario_criacao        varchar(30),
    data_criacao           timestamp(0),
    CONSTRAINT pk_bem_agregado PRIMARY KEY (id_bem_agregado),
    CONSTRAINT uk_bem_agregado_agregado UNIQUE (id_agregado),
    CONSTRAINT fk_bem_agregado_bem FOREIGN KEY (id_bem)
        REFERENCES kavro_fis.bem (id_bem) ON DELETE CASCADE,
    CONSTRAINT fk_bem_agregado_agregado FOREIGN KEY (id_agregado)
        REFERENCES kavro_fis.bem (id_bem) ON DELETE CASCADE,
    CONSTRAINT ck_bem_agregado_proprio CHECK (id_agregado <> id_bem)
);
CREATE INDEX ix_bem_agregado_bem ON kavro_fis.bem_agregado (id_bem);

-- Revaluations: a new value and remaining life give a new depreciation base and rate.
-- The asset's figures at creation time are frozen in the row.
CREATE SEQUENCE kavro_fis.sq_bem_reavaliacao;
CREATE TABLE kavro_fis.bem_reavaliacao (
    id_bem_reavaliacao            numeric(15)   NOT NULL,
    id_bem                        numeric(15)   NOT NULL,
    data_reavaliacao              timestamp(0),
    descricao                     varchar(2000),
    valor_reavaliacao             numeric(15,2) DEFAULT 0,
    tempo_remanescente            numeric(11,6) DEFAULT 0,
    valor_depreciacao_acumulada   numeric(15,2) DEFAULT 0,
    -- depreciable value of the revaluation (may be negative) and its annual rate
    valor_depreciacao_reavaliacao numeric(15,2) DEFAULT 0,
    taxa_remanescente             numeric(11,6) DEFAULT 0,
    valor_base_depreciacao_bem    numeric(15,2),
    taxa_depreciacao_bem          numeric(11,6),
    valor_residual_bem            numeric(15,2),
    taxa_depreciacao_bem_novo     numeric(11,6),
    vida_util_bem                 numeric(11,6),
    valor_residual_reavaliacaoant numeric(15,2),
    usuario_criacao               varchar(30),
    data_criacao                  timestamp(0),
    CONSTRAINT pk_bem_reavaliacao PRIMARY KEY (id_bem_reavaliacao),
    CONSTRAINT fk_bem_reavaliacao_bem FOREIGN KEY (id_bem)
        REFERENCES kavro_fis.bem (id_bem) ON DELETE RESTRICT
);
CREATE INDEX ix_bem_reavaliacao_bem ON kavro_fis.bem_reavaliacao (id_bem, data_reavaliacao);

-- Runs of the monthly depreciation.
CREATE SEQUENCE kavro_fis.sq_historico_depreciacao;
CREATE TABLE kavro_fis.historico_depreciacao (
    id_historico_depreciacao numeric(15)  NOT NULL,
    -- month depreciated (first day of the month)
    mes_referencia           timestamp(0) NOT NULL,
    -- company of the run; empty when every company was run
    codigo_empresa           numeric(4),
    data_execucao            timestamp(0) NOT NULL DEFAULT date_trunc('second', localtimestamp),
    usuario                  varchar(30)  NOT NULL DEFAULT session_user,
    CONSTRAINT pk_historico_depreciacao PRIMARY KEY (id_historico_depreciacao),
    CONSTRAINT fk_historico_depreciacao_empresa FOREIGN KEY (codigo_empresa)
        REFERENCES kavro_fis.empresa (codigo_empresa),
    CONSTRAINT ck_historico_depreciacao_mes CHECK (mes_referencia = date_trunc('month', mes_referencia))
);

-- Depreciation ledger: one entry per asset, revaluation (none for the asset's own
-- depreciation) and month. Entries of a run carry id_historico_depreciacao.
CREATE SEQUENCE kavro_fis.sq_conta_corrente_depreciacao;
CREATE TABLE kavro_fis.conta_corrente_depreciacao (
    id_conta_corrente_depreciacao numeric(15)   NOT NULL,
    id_bem                        numeric(15)   NOT NULL,
    id_bem_reavaliacao            numeric(15),
    -- month of the entry
    data_referencia               timestamp(0)  NOT NULL,
    valor                         numeric(15,2) NOT NULL,
    id_historico_depreciacao      numeric(15),
    CONSTRAINT pk_conta_corrente_depreciacao PRIMARY KEY (id_conta_corrente_depreciacao),
    CONSTRAINT fk_conta_corrente_depreciacao_bem FOREIGN KEY (id_bem)
        REFERENCES kavro_fis.bem (id_bem),
    CONSTRAINT fk_conta_corrente_depreciacao_reav FOREIGN KEY (id_bem_reavaliacao)
        REFERENCES kavro_fis.bem_reavaliacao (id_bem_reavaliacao),
    CONSTRAINT fk_conta_corrente_depreciacao_hist FOREIGN KEY (id_historico_depreciacao)
        REFERENCES kavro_fis.historico_depreciacao (id_historico_depreciacao)
);
CREATE UNIQUE INDEX uk_conta_corrente_depreciacao_mes ON kavro_fis.conta_corrente_depreciacao
    (id_bem, (COALESCE(id_bem_reavaliacao, 0)), (date_trunc('month', data_referencia)));
CREATE INDEX ix_conta_corrente_depreciacao_reav ON kavro_fis.conta_corrente_depreciacao (id_bem_reavaliacao);
CREATE INDEX ix_conta_corrente_depreciacao_hist ON kavro_fis.conta_corrente_depreciacao (id_historico_depreciacao);

-- Change history of an asset, written by the database. tipo 3: location fields
-- (ID_LOCAL, CODIGO_OBJETO_CUSTO, RESPONSAVEL, OBSERVACAO_LOCAL).
CREATE SEQUENCE kavro_fis.sq_historico_bem;
CREATE TABLE kavro_fis.historico_bem (
    id_historico_bem numeric(15)   NOT NULL,
    id_bem           numeric(15)   NOT NULL,
    tipo             numeric(2)    NOT NULL,
    data             timestamp(0)  NOT NULL DEFAULT date_trunc('second', localtimestamp),
    nome_campo       varchar(30)   NOT NULL,
    valor_anterior   varchar(4000),
    valor_atual      varchar(4000),
    usuario          varchar(30)   NOT NULL DEFAULT session_user,
    CONSTRAINT pk_historico_bem PRIMARY KEY (id_historico_bem),
    CONSTRAINT fk_historico_bem_bem FOREIGN KEY (id_bem)
        REFERENCES kavro_fis.bem (id_bem) ON DELETE CASCADE
);
CREATE INDEX ix_historico_bem_bem ON kavro_fis.historico_bem (id_bem, tipo, data);

------------------------------------------------------------------------------
-- CT-e vehicle codes (running gear and body type of the freight document layout)
------------------------------------------------------------------------------

-- Code lists of the CT-e layout: grupo 'R' running gear (tpRod), 'C' body type (tpCar).
CREATE TABLE kavro_fis.cte_tipo_veiculo (
    grupo       varchar(1)  NOT NULL,
    codigo_tipo numeric(2)  NOT NULL,
    descricao   varchar(60) NOT NULL,
    CONSTRAINT pk_cte_tipo_veiculo PRIMARY KEY (grupo, codigo_tipo),
    CONSTRAINT ck_cte_tipo_veiculo_grupo CHECK (grupo IN ('R', 'C'))
);

INSERT INTO kavro_fis.cte_tipo_veiculo (grupo, codigo_tipo, descricao) VALUES
    ('R', 0, 'NÃO APLICÁVEL'),
    ('R', 1, 'TRUCK'),
    ('R', 2, 'TOCO'),
    ('R', 3, 'CAVALO MECÂNICO'),
    ('R', 4, 'VAN'),
    ('R', 5, 'UTILITÁRIO'),
    ('R', 6, 'OUTROS'),
    ('C', 0, 'NÃO APLICÁVEL'),
    ('C', 1, 'ABERTA'),
    ('C', 2, 'FECHADA/BAÚ'),
    ('C', 3, 'GRANELEIRA'),
    ('C', 4, 'PORTA CONTAINER'),
    ('C', 5, 'SIDER');

-- Running-gear types of a vehicle.
CREATE VIEW kavro_fis.v_cte_tipo_rodado AS
SELECT t.codigo_tipo,
       t.descricao
  FROM kavro_fis.cte_tipo_veiculo t
 WHERE t.grupo = 'R';

-- Body types of a vehicle.
CREATE VIEW kavro_fis.v_cte_tipo_carroceria AS
SELECT t.codigo_tipo,
       t.descricao
  FROM kavro_fis.cte_tipo_veiculo t
 WHERE t.grupo = 'C';

------------------------------------------------------------------------------
-- Keys from the suite's schemas (loaded earlier) into this one
------------------------------------------------------------------------------

ALTER TABLE kavro_mat.nota_entrada
    ADD CONSTRAINT fk_nota_entrada_empresa FOREIGN KEY (codigo_empresa)
        REFERENCES kavro_fis.empresa (codigo_empresa);

ALTER TABLE kavro_mat.nota_saida
    ADD CONSTRAINT fk_nota_saida_empresa FOREIGN KEY (codigo_empresa)
        REFERENCES kavro_fis.empresa (codigo_empresa);

ALTER TABLE kavro_mat.item_entrada_bem
    ADD CONSTRAINT fk_item_entrada_bem_bem FOREIGN KEY (id_bem)
        REFERENCES kavro_fis.bem (id_bem);

ALTER TABLE kavro_mat.item_nota_servico
    ADD CONSTRAINT fk_item_nota_servico_bem FOREIGN KEY (id_bem)
        REFERENCES kavro_fis.bem (id_bem);

ALTER TABLE kavro_ven.parametros
    ADD CONSTRAINT fk_parametros_empresa FOREIGN KEY (codigo_empresa)
        REFERENCES kavro_fis.empresa (codigo_empresa);

ALTER TABLE kavro_ven.parametros_usu_alt_meta_comb
    ADD CONSTRAINT fk_parametros_usu_alt_meta_comb_empresa FOREIGN KEY (codigo_empresa)
        REFERENCES kavro_fis.empresa (codigo_empresa);
