-- Fleet schema: the vehicle row of an asset and what hangs from it (tools, photos,
-- preventive plans, fuel targets, vehicle sets and their history), the fleet's code
-- tables, and the tyres with their ledger.
-- Loaded after kavro_fis and the suite's schemas, so FKs into them are declared inline.
-- The views that read the tyre ledger through routines (v_pneus_vidas) are created in
-- 41_fro_routines.sql, after those routines.

------------------------------------------------------------------------------
-- Code tables of the vehicle row
------------------------------------------------------------------------------

-- Fleet types. tipo picks the tyre-map layout of the vehicle record (0 to 29; other
-- values draw no map).
CREATE TABLE kavro_fro.tipo_frota (
    codigo_tipo numeric(15) NOT NULL,
    descricao   varchar(60) NOT NULL,
    tipo        numeric(3)  NOT NULL,
    CONSTRAINT pk_tipo_frota PRIMARY KEY (codigo_tipo),
    CONSTRAINT ck_tipo_frota_tipo CHECK (tipo >= 0)
);

-- Denominations (truck, tractor unit, trailer ...); a denomination may fix the CT-e
-- running gear and body type of its vehicles (kavro_fis.v_cte_tipo_rodado/_carroceria).
CREATE TABLE kavro_fro.denominacao (
    codigo_denominacao numeric(15) NOT NULL,
    descricao          varchar(60) NOT NULL,
    tipo_rodado        numeric(2),
    tipo_carroceria    numeric(2),
    CONSTRAINT pk_denominacao PRIMARY KEY (codigo_denominacao)
);

CREATE TABLE kavro_fro.grupo (
    codigo_grupo numeric(15) NOT NULL,
    descricao    varchar(60) NOT NULL,
    CONSTRAINT pk_grupo PRIMARY KEY (codigo_grupo)
);

CREATE TABLE kavro_fro.cor (
    codigo_cor numeric(15) NOT NULL,
    descricao  varchar(60) NOT NULL,
    CONSTRAINT pk_cor PRIMARY KEY (codigo_cor)
);

CREATE TABLE kavro_fro.proprietario (
    codigo_proprietario numeric(15) NOT NULL,
    descricao           varchar(100) NOT NULL,
    CONSTRAINT pk_proprietario PRIMARY KEY (codigo_proprietario)
);

-- Fleet brands. An asset brand is visible in the fleet module when a fleet brand
-- points at it; one fleet brand per asset brand, so the answer is unambiguous.
CREATE TABLE kavro_fro.marca (
    codigo_marca numeric(15) NOT NULL,
    descricao    varchar(60) NOT NULL,
    id_marca_bem numeric(15),
    CONSTRAINT pk_marca PRIMARY KEY (codigo_marca),
    CONSTRAINT uk_marca_marca_bem UNIQUE (id_marca_bem),
    CONSTRAINT fk_marca_marca_bem FOREIGN KEY (id_marca_bem)
        REFERENCES kavro_fis.marca_bem (id_marca_bem)
);

-- Fleet models, visible to the asset register the same way as brands.
CREATE TABLE kavro_fro.modelo (
    codigo_modelo numeric(15) NOT NULL,
    descricao     varchar(60) NOT NULL,
    codigo_marca  numeric(15),
    id_modelo_bem numeric(15),
    CONSTRAINT pk_modelo PRIMARY KEY (codigo_modelo),
    CONSTRAINT uk_modelo_modelo_bem UNIQUE (id_modelo_bem),
    CONSTRAINT fk_modelo_marca FOREIGN KEY (codigo_marca)
        REFERENCES kavro_fro.marca (codigo_marca),
    CONSTRAINT fk_modelo_modelo_bem FOREIGN KEY (id_modelo_bem)
        REFERENCES kavro_fis.modelo_bem (id_modelo_bem)
);

CREATE TABLE kavro_fro.ferramenta (
    codigo_ferramenta numeric(15) NOT NULL,
    descricao         varchar(60) NOT NULL,
    CONSTRAINT pk_ferramenta PRIMARY KEY (codigo_ferramenta)
);

------------------------------------------------------------------------------
-- Vehicles
------------------------------------------------------------------------------

-- Codes of assets and vehicles come from this one sequence (a vehicle takes its
-- asset's code as codigo_equipamento).
CREATE SEQUENCE kavro_fro.sq_equipamento;

-- The vehicle row of an asset: at most one per asset.
CREATE TABLE kavro_fro.equipamento (
    codigo_equipamento          numeric(15)   NOT NULL,
    id_bem                      numeric(15)   NOT NULL,
    codigo_grupo_modelo         numeric(15),
    codigo_frente               numeric(15),
    -- fuel (a material of product type 'C')
    codigo_material             numeric(15),
    codigo_objeto_custo         numeric(15),
    codigo_denominacao          numeric(15),
    codigo_marca                numeric(15),
    codigo_modelo               numeric(15),
    codigo_tipo                 numeric(15),
    codigo_grupo                numeric(15),
    codigo_proprietario         numeric(15),
    codigo_cor                  numeric(15),
    -- the driver's entity (kavro_rh.funcionario.id_entidade)
    id_entidade_motorista       numeric(15),
    id_categoria_meta           numeric(15),
    id_mantenedor               numeric(15),
    ano_modelo                  varchar(9),
    numero_chassis              varchar(30),
    capacidade_carga            numeric(15,3),
    numero_placa                varchar(9),
    uf_placa                    varchar(2),
    cidade_placa                varchar(60),
    rntrc                       varchar(20),
    tara_kg                     numeric(15,3),
    renavam                     varchar(20),
    tipo_rodado                 numeric(2),
    tipo_carroceria             numeric(2),
    numero_patrimonio           varchar(30),
    numero_motor                varchar(30),
    numero_serie                varchar(60),
    capacidade_m3               numeric(15,3) DEFAULT 0,
    carimbo_recepcao            varchar(30),
    -- 'A' active, 'I' inactive
    ativo_inativo               varchar(1)    NOT NULL DEFAULT 'A',
    -- meter: 'O' odometer (km), 'H' hour meter, 'N' none
    odometro_horimetro          varchar(1)    NOT NULL DEFAULT 'O',
    -- 1 while the meter is broken (its readings are not trusted)
    odometro_horimetro_quebrado numeric(1)    NOT NULL DEFAULT 0,
    -- last meter reading taken at the gate, with the operation that took it
    ultimo_odometro_horimetro   numeric(15,1),
    ultima_operacao             varchar(20),
    odometro_horimetro_anterior numeric(15,1),
    operacao_anterior           varchar(20),
    vida_util                   numeric(15,6),
    vida_util_anterior          numeric(15,6),
    media_consumo               numeric(15,2),
    capacidade_tanque           numeric(15,3),
    percentual_remonta          numeric(7,4),
    data_aquisicao              timestamp(0),
    valor_aquisicao             numeric(15,2),
    data_baixa                  timestamp(0),
    valor_depreciacao           numeric(15,2),
    valor_rem_capital           numeric(15,2),
    limite_depreciacao          numeric(15,2),
    tipo_depreciacao            varchar(1)    DEFAULT 'N',
    condicao_equipamento        varchar(1)    DEFAULT 'P',
    situacao                    varchar(1),
    tipo_logistica              varchar(1),
    origem                      varchar(1),
    observacao                  varchar(2000),
    usuario_criacao             varchar(30),
    data_criacao                timestamp(0),
    CONSTRAINT pk_equipamento PRIMARY KEY (codigo_equipamento),
    CONSTRAINT uk_equipamento_bem UNIQUE (id_bem),
    CONSTRAINT fk_equipamento_bem FOREIGN KEY (id_bem)
        REFERENCES kavro_fis.bem (id_bem),
    CONSTRAINT fk_equipamento_material FOREIGN KEY (codigo_material)
        REFERENCES kavro_mat.material (codigo_material),
    CONSTRAINT fk_equipamento_objeto_custo FOREIGN KEY (codigo_objeto_custo)
        REFERENCES kavro_ger.objeto_custo (codigo_objeto_custo),
    CONSTRAINT fk_equipamento_denominacao FOREIGN KEY (codigo_denominacao)
        REFERENCES kavro_fro.denominacao (codigo_denominacao),
    CONSTRAINT fk_equipamento_marca FOREIGN KEY (codigo_marca)
        REFERENCES kavro_fro.marca (codigo_marca),
    CONSTRAINT fk_equipamento_modelo FOREIGN KEY (codigo_modelo)
        REFERENCES kavro_fro.modelo (codigo_modelo),
    CONSTRAINT fk_equipamento_tipo FOREIGN KEY (codigo_tipo)
        REFERENCES kavro_fro.tipo_frota (codigo_tipo),
    CONSTRAINT fk_equipamento_grupo FOREIGN KEY (codigo_grupo)
        REFERENCES kavro_fro.grupo (codigo_grupo),
    CONSTRAINT fk_equipamento_proprietario FOREIGN KEY (codigo_proprietario)
        REFERENCES kavro_fro.proprietario (codigo_proprietario),
    CONSTRAINT fk_equipamento_cor FOREIGN KEY (codigo_cor)
        REFERENCES kavro_fro.cor (codigo_cor),
    CONSTRAINT fk_equipamento_motorista FOREIGN KEY (id_entidade_motorista)
        REFERENCES kavro_ven.entidade (id_entidade),
    CONSTRAINT fk_equipamento_categoria_meta FOREIGN KEY (id_categoria_meta)
        REFERENCES kavro_fis.categoria_meta (id_categoria_meta),
    CONSTRAINT ck_equipamento_ativo_inativo CHECK (ativo_inativo IN ('A', 'I')),
    CONSTRAINT ck_equipamento_odometro_horimetro CHECK (odometro_horimetro IN ('O', 'H', 'N')),
    CONSTRAINT ck_equipamento_quebrado CHECK (odometro_horimetro_quebrado IN (0, 1)),
    CONSTRAINT ck_equipamento_uf_placa CHECK (uf_placa = upper(uf_placa))
);
-- the reception stamp is checked against every vehicle when it is saved
CREATE INDEX ix_equipamento_carimbo ON kavro_fro.equipamento ((trim(carimbo_recepcao)));

-- Tools kept in a vehicle.
CREATE TABLE kavro_fro.ferramenta_equipamento (
    codigo_ferramenta  numeric(15) NOT NULL,
    codigo_equipamento numeric(15) NOT NULL,
    CONSTRAINT pk_ferramenta_equipamento PRIMARY KEY (codigo_equipamento, codigo_ferramenta),
    CONSTRAINT fk_ferramenta_equipamento_ferramenta FOREIGN KEY (codigo_ferramenta)
        REFERENCES kavro_fro.ferramenta (codigo_ferramenta),
    -- the vehicle's own lists go with it
    CONSTRAINT fk_ferramenta_equipamento_equipamento FOREIGN KEY (codigo_equipamento)
        REFERENCES kavro_fro.equipamento (codigo_equipamento) ON DELETE CASCADE
);

-- Photos of a vehicle (JPEG); descricao is the picture's file name.
CREATE SEQUENCE kavro_fro.sq_equipamento_foto;
CREATE TABLE kavro_fro.equipamento_foto (
    id_equipamento_foto numeric(15)  NOT NULL,
    codigo_equipamento  numeric(15)  NOT NULL,
    descricao           varchar(255),
    foto                bytea,
    CONSTRAINT pk_equipamento_foto PRIMARY KEY (id_equipamento_foto),
    CONSTRAINT fk_equipamento_foto_equipamento FOREIGN KEY (codigo_equipamento)
        REFERENCES kavro_fro.equipamento (codigo_equipamento) ON DELETE CASCADE
);
CREATE INDEX ix_equipamento_foto_equipamento ON kavro_fro.equipamento_foto (codigo_equipamento);

-- Vehicles linked to a vehicle (the trailers of a tractor unit). A vehicle is linked
-- to one vehicle at most and never to itself.
CREATE SEQUENCE kavro_fro.sq_equipamento_vinculado;
CREATE TABLE kavro_fro.equipamento_vinculado (
    id_equipamento_vinculado     numeric(15) NOT NULL,
    codigo_equipamento           numeric(15) NOT NULL,
    codigo_equipamento_vinculado numeric(15) NOT NULL,
    CONSTRAINT pk_equipamento_vinculado PRIMARY KEY (id_equipamento_vinculado),
    CONSTRAINT uk_equipamento_vinculado_vinculado UNIQUE (codigo_equipamento_vinculado),
    CONSTRAINT fk_equipamento_vinculado_equipamento FOREIGN KEY (codigo_equipamento)
        REFERENCES kavro_fro.equipamento (codigo_equipamento) ON DELETE CASCADE,
    CONSTRAINT fk_equipamento_vinculado_vinculado FOREIGN KEY (codigo_equipamento_vinculado)
        REFERENCES kavro_fro.equipamento (codigo_equipamento) ON DELETE CASCADE,
    CONSTRAINT ck_equipamento_vinculado_proprio CHECK (codigo_equipamento_vinculado <> codigo_equipamento)
);
CREATE INDEX ix_equipamento_vinculado_equipamento ON kavro_fro.equipamento_vinculado (codigo_equipamento);

-- History of a vehicle's set, driver and meta-bonus category, written by the fleet
-- module. A log: it keeps rows of vehicles, drivers and categories that are gone,
-- so it has no foreign keys.
CREATE SEQUENCE kavro_fro.sq_equipamento_historico;
CREATE TABLE kavro_fro.equipamento_historico (
    id_equipamento_historico    numeric(15)   NOT NULL,
    codigo_equipamento          numeric(15)   NOT NULL,
    data                        timestamp(0)  NOT NULL DEFAULT date_trunc('second', localtimestamp),
    -- 'I' inserted, 'E' deleted, 'A' changed
    operacao                    varchar(1)    NOT NULL,
    -- the other vehicle of the set
    codigo_equipamento_conjunto numeric(15),
    id_entidade_motorista       numeric(15),
    id_categoria_meta           numeric(15),
    usuario                     varchar(30)   NOT NULL DEFAULT session_user,
    -- program or routine that made the change
    origem                      varchar(60),
    observacao                  varchar(2000),
    CONSTRAINT pk_equipamento_historico PRIMARY KEY (id_equipamento_historico),
    CONSTRAINT ck_equipamento_historico_operacao CHECK (operacao IN ('I', 'E', 'A'))
);
CREATE INDEX ix_equipamento_historico_equipamento ON kavro_fro.equipamento_historico (codigo_equipamento, data);
CREATE INDEX ix_equipamento_historico_conjunto ON kavro_fro.equipamento_historico (codigo_equipamento_conjunto, data);

-- Fuel-consumption targets (litres per km) of a vehicle, each from a date on.
CREATE SEQUENCE kavro_fro.sq_meta_combustivel;
CREATE TABLE kavro_fro.meta_combustivel (
    id_meta_combustivel numeric(15)   NOT NULL,
    codigo_equipamento  numeric(15)   NOT NULL,
    data                timestamp(0)  NOT NULL,
    consumo             numeric(15,2) NOT NULL,
    usuario_criacao     varchar(30),
    data_criacao        timestamp(0),
    CONSTRAINT pk_meta_combustivel PRIMARY KEY (id_meta_combustivel),
    CONSTRAINT fk_meta_combustivel_equipamento FOREIGN KEY (codigo_equipamento)
        REFERENCES kavro_fro.equipamento (codigo_equipamento) ON DELETE CASCADE,
    CONSTRAINT ck_meta_combustivel_consumo CHECK (consumo >= 0)
);
CREATE INDEX ix_meta_combustivel_equipamento ON kavro_fro.meta_combustivel (codigo_equipamento, data);

------------------------------------------------------------------------------
-- Service orders and preventive plans
------------------------------------------------------------------------------

-- Service orders of a vehicle; open while data_encerramento is empty.
CREATE SEQUENCE kavro_fro.sq_ordem_servico;
CREATE TABLE kavro_fro.ordem_servico (
    sequencial_ordem_servico numeric(15)   NOT NULL,
    codigo_equipamento       numeric(15)   NOT NULL,
    data_abertura            timestamp(0)  NOT NULL,
    data_encerramento        timestamp(0),
    -- meter reading of the vehicle when it came in
    kmhs_abertura            numeric(15,1),
    descricao                varchar(255),
    observacao               varchar(2000),
    usuario_criacao          varchar(30),
    data_criacao             timestamp(0),
    CONSTRAINT pk_ordem_servico PRIMARY KEY (sequencial_ordem_servico),
    CONSTRAINT fk_ordem_servico_equipamento FOREIGN KEY (codigo_equipamento)
        REFERENCES kavro_fro.equipamento (codigo_equipamento),
    CONSTRAINT ck_ordem_servico_encerramento CHECK (data_encerramento >= data_abertura),
    CONSTRAINT ck_ordem_servico_kmhs CHECK (kmhs_abertura >= 0)
);
CREATE INDEX ix_ordem_servico_equipamento ON kavro_fro.ordem_servico (codigo_equipamento, data_encerramento);

-- Kinds of preventive plan, by what triggers them:
-- 0 on demand, 1 distance or hours, 2 workshop entry, 3 time.
CREATE TABLE kavro_fro.preventiva_tipo (
    codigo_preventiva_tipo numeric(15) NOT NULL,
    descricao              varchar(60) NOT NULL,
    gatilho                numeric(1)  NOT NULL,
    -- unit of the plan's period ('KM', 'HS', 'DIAS' ...)
    unidade_plano          varchar(10),
    CONSTRAINT pk_preventiva_tipo PRIMARY KEY (codigo_preventiva_tipo),
    CONSTRAINT ck_preventiva_tipo_gatilho CHECK (gatilho IN (0, 1, 2, 3))
);

-- Preventive plan models: a plan with its period and alert period, in the unit of its
-- type; optionally meant for one fleet model.
CREATE TABLE kavro_fro.preventiva_plano_modelo (
    codigo_preventiva      numeric(15)   NOT NULL,
    descricao              varchar(100)  NOT NULL,
    codigo_preventiva_tipo numeric(15)   NOT NULL,
    codigo_modelo          numeric(15),
    periodicidade          numeric(15,1) NOT NULL DEFAULT 0,
    alerta                 numeric(15,1) NOT NULL DEFAULT 0,
    CONSTRAINT pk_preventiva_plano_modelo PRIMARY KEY (codigo_preventiva),
    CONSTRAINT fk_preventiva_plano_modelo_tipo FOREIGN KEY (codigo_preventiva_tipo)
        REFERENCES kavro_fro.preventiva_tipo (codigo_preventiva_tipo),
    CONSTRAINT fk_preventiva_plano_modelo_modelo FOREIGN KEY (codigo_modelo)
        REFERENCES kavro_fro.modelo (codigo_modelo),
    CONSTRAINT ck_preventiva_plano_modelo_periodo CHECK (periodicidade >= 0 AND alerta >= 0)
);

-- A plan applied to a vehicle. The item in force has no service order; when it falls
-- due, a service order is opened for it and a new item starts from that action, so the
-- items with a service order are the plan's past actions on the vehicle.
CREATE SEQUENCE kavro_fro.sq_preventiva_plano_modelo_item;
CREATE TABLE kavro_fro.preventiva_plano_modelo_item (
    id_preventiva_plano_modelo_item numeric(15)   NOT NULL,
    codigo_preventiva               numeric(15)   NOT NULL,
    codigo_equipamento              numeric(15)   NOT NULL,
    -- start of the current period: reading (plans by distance or hours) and date
    data_inicial                    timestamp(0)  NOT NULL,
    kmhs_inicial                    numeric(15,1),
    -- when the next action falls due
    data_proxima_acao               timestamp(0),
    kmhs_proxima_acao               numeric(15,1),
    sequencial_ordem_servico        numeric(15),
    usuario_criacao                 varchar(30),
    data_criacao                    timestamp(0),
    CONSTRAINT pk_preventiva_plano_modelo_item PRIMARY KEY (id_preventiva_plano_modelo_item),
    CONSTRAINT fk_preventiva_plano_modelo_item_plano FOREIGN KEY (codigo_preventiva)
        REFERENCES kavro_fro.preventiva_plano_modelo (codigo_preventiva),
    CONSTRAINT fk_preventiva_plano_modelo_item_equipamento FOREIGN KEY (codigo_equipamento)
        REFERENCES kavro_fro.equipamento (codigo_equipamento) ON DELETE CASCADE,
    CONSTRAINT fk_preventiva_plano_modelo_item_os FOREIGN KEY (sequencial_ordem_servico)
        REFERENCES kavro_fro.ordem_servico (sequencial_ordem_servico),
    CONSTRAINT ck_preventiva_plano_modelo_item_kmhs CHECK (kmhs_inicial >= 0 AND kmhs_proxima_acao >= 0)
);
-- one item in force per plan and vehicle
CREATE UNIQUE INDEX uk_preventiva_plano_modelo_item_vigente
    ON kavro_fro.preventiva_plano_modelo_item (codigo_equipamento, codigo_preventiva)
 WHERE sequencial_ordem_servico IS NULL;
CREATE INDEX ix_preventiva_plano_modelo_item_os
    ON kavro_fro.preventiva_plano_modelo_item (sequencial_ordem_servico);

------------------------------------------------------------------------------
-- Tyres
------------------------------------------------------------------------------

-- Tyre positions, named by the abbreviations the tyre map draws: 1U/2U single track,
-- <axle>E/<axle>D single axle, <axle>EE/EI/DI/DE dual axle, 0ET1/0ET2 spares. Which
-- positions a vehicle has follows from its fleet type's layout; the abbreviation
-- identifies the position.
CREATE TABLE kavro_fro.posicao (
    codigo_posicao    numeric(15) NOT NULL,
    sigla_posicao     varchar(4)  NOT NULL,
    descricao_posicao varchar(30) NOT NULL,
    CONSTRAINT pk_posicao PRIMARY KEY (codigo_posicao),
    CONSTRAINT uk_posicao_sigla UNIQUE (sigla_posicao),
    CONSTRAINT ck_posicao_sigla CHECK (sigla_posicao = upper(sigla_posicao))
);

INSERT INTO kavro_fro.posicao (codigo_posicao, sigla_posicao, descricao_posicao) VALUES
    (1, '1U',   'EIXO 1 ÚNICO'),
    (2, '2U',   'EIXO 2 ÚNICO'),
    (3, '0ET1', 'ESTEPE 1'),
    (4, '0ET2', 'ESTEPE 2');
INSERT INTO kavro_fro.posicao (codigo_posicao, sigla_posicao, descricao_posicao)
SELECT 4 + (e.eixo - 1) * 6 + l.ordem,
       e.eixo || l.sufixo,
       'EIXO ' || e.eixo || ' ' || l.descricao
  FROM generate_series(1, 4) AS e (eixo)
 CROSS JOIN (VALUES
    (1, 'E',  'ESQUERDO'),
    (2, 'D',  'DIREITO'),
    (3, 'EE', 'ESQUERDO EXTERNO'),
    (4, 'EI', 'ESQUERDO INTERNO'),
    (5, 'DI', 'DIREITO INTERNO'),
    (6, 'DE', 'DIREITO EXTERNO')) AS l (ordem, sufixo, descricao);

CREATE TABLE kavro_fro.marca_pneu (
    codigo_marca_pneu numeric(15) NOT NULL,
    descricao         varchar(60) NOT NULL,
    CONSTRAINT pk_marca_pneu PRIMARY KEY (codigo_marca_pneu)
);

-- Tyre sizes (295/80 R22.5 ...).
CREATE TABLE kavro_fro.medida (
    codigo_medida numeric(15) NOT NULL,
    descricao     varchar(60) NOT NULL,
    CONSTRAINT pk_medida PRIMARY KEY (codigo_medida)
);

-- Tyre types (radial, diagonal ...).
CREATE TABLE kavro_fro.tipo_pneu (
    codigo_tipo_pneu numeric(15) NOT NULL,
    descricao        varchar(60) NOT NULL,
    CONSTRAINT pk_tipo_pneu PRIMARY KEY (codigo_tipo_pneu)
);

-- State of a tyre (new, retreaded ...).
CREATE TABLE kavro_fro.estado_pneu (
    codigo_estado numeric(15) NOT NULL,
    descricao     varchar(60) NOT NULL,
    CONSTRAINT pk_estado_pneu PRIMARY KEY (codigo_estado)
);

-- Where a tyre is (stock, in use, retreading, scrap ...).
CREATE TABLE kavro_fro.localizacao_pneu (
    codigo_localizacao numeric(15) NOT NULL,
    descricao          varchar(60) NOT NULL,
    CONSTRAINT pk_localizacao_pneu PRIMARY KEY (codigo_localizacao)
);

-- Reasons and causes given when a tyre is removed.
CREATE TABLE kavro_fro.motivo_pneu (
    codigo_motivo numeric(15) NOT NULL,
    descricao     varchar(60) NOT NULL,
    CONSTRAINT pk_motivo_pneu PRIMARY KEY (codigo_motivo)
);

CREATE TABLE kavro_fro.causa_pneu (
    codigo_causa numeric(15) NOT NULL,
    descricao    varchar(60) NOT NULL,
    CONSTRAINT pk_causa_pneu PRIMARY KEY (codigo_causa)
);

-- Repair services (patch, vulcanisation ...).
CREATE TABLE kavro_fro.servico_pneu (
    codigo_servico numeric(15) NOT NULL,
    descricao      varchar(60) NOT NULL,
    CONSTRAINT pk_servico_pneu PRIMARY KEY (codigo_servico)
);

-- Reasons for scrapping a tyre.
CREATE TABLE kavro_fro.sucateamento_pneu (
    codigo_sucateamento numeric(15) NOT NULL,
    descricao           varchar(60) NOT NULL,
    CONSTRAINT pk_sucateamento_pneu PRIMARY KEY (codigo_sucateamento)
);

-- Tread rubbers and tread designs of a retread.
CREATE TABLE kavro_fro.banda_rodagem (
    codigo_banda_rodagem numeric(15) NOT NULL,
    descricao            varchar(60) NOT NULL,
    CONSTRAINT pk_banda_rodagem PRIMARY KEY (codigo_banda_rodagem)
);

CREATE TABLE kavro_fro.desenho_banda_rodagem (
    codigo_desenho_banda numeric(15) NOT NULL,
    descricao            varchar(60) NOT NULL,
    CONSTRAINT pk_desenho_banda_rodagem PRIMARY KEY (codigo_desenho_banda)
);

-- Tyres. nr_vida_atual counts the tyre's lives: 1 new, one more for each retread.
CREATE TABLE kavro_fro.pneu (
    codigo_pneu        numeric(15)  NOT NULL,
    codigo_marca_pneu  numeric(15),
    codigo_medida      numeric(15),
    codigo_tipo_pneu   numeric(15)  NOT NULL,
    codigo_estado      numeric(15),
    codigo_localizacao numeric(15)  NOT NULL,
    nr_serie           varchar(30),
    nr_lonas           numeric(3),
    numero_raia        numeric(3),
    altura_pneu        numeric(7,2),
    sulco_minimo       numeric(7,2),
    pressao_minima     numeric(7,2),
    pressao_maxima     numeric(7,2),
    nr_vida_atual      numeric(3)   NOT NULL DEFAULT 1,
    data_sucateamento  timestamp(0),
    observacao         varchar(2000),
    CONSTRAINT pk_pneu PRIMARY KEY (codigo_pneu),
    CONSTRAINT fk_pneu_marca FOREIGN KEY (codigo_marca_pneu)
        REFERENCES kavro_fro.marca_pneu (codigo_marca_pneu),
    CONSTRAINT fk_pneu_medida FOREIGN KEY (codigo_medida)
        REFERENCES kavro_fro.medida (codigo_medida),
    CONSTRAINT fk_pneu_tipo FOREIGN KEY (codigo_tipo_pneu)
        REFERENCES kavro_fro.tipo_pneu (codigo_tipo_pneu),
    CONSTRAINT fk_pneu_estado FOREIGN KEY (codigo_estado)
        REFERENCES kavro_fro.estado_pneu (codigo_estado),
    CONSTRAINT fk_pneu_localizacao FOREIGN KEY (codigo_localizacao)
        REFERENCES kavro_fro.localizacao_pneu (codigo_localizacao),
    CONSTRAINT ck_pneu_nr_vida_atual CHECK (nr_vida_atual >= 0),
    CONSTRAINT ck_pneu_pressao CHECK (pressao_minima <= pressao_maxima)
);

-- Lives of a tyre: the new tyre (1) and each retread, with its cost and expectations.
CREATE TABLE kavro_fro.pneus_vidas (
    codigo_pneu          numeric(15)   NOT NULL,
    nr_vida              numeric(3)    NOT NULL,
    -- acquisition date of life 1, retread date of the others
    data_vida            timestamp(0)  NOT NULL,
    -- acquisition or retread value
    valor                numeric(15,2) NOT NULL DEFAULT 0,
    codigo_banda_rodagem numeric(15),
    codigo_desenho_banda numeric(15),
    -- warranty, expected distance and warning distance of the life (km or hours)
    garantia             numeric(15,1),
    kmhs_previsto        numeric(15,1),
    km_aviso             numeric(15,1),
    sulco_maximo         numeric(7,2),
    observacao           varchar(2000),
    CONSTRAINT pk_pneus_vidas PRIMARY KEY (codigo_pneu, nr_vida),
    CONSTRAINT fk_pneus_vidas_pneu FOREIGN KEY (codigo_pneu)
        REFERENCES kavro_fro.pneu (codigo_pneu) ON DELETE CASCADE,
    CONSTRAINT fk_pneus_vidas_banda FOREIGN KEY (codigo_banda_rodagem)
        REFERENCES kavro_fro.banda_rodagem (codigo_banda_rodagem),
    CONSTRAINT fk_pneus_vidas_desenho FOREIGN KEY (codigo_desenho_banda)
        REFERENCES kavro_fro.desenho_banda_rodagem (codigo_desenho_banda),
    CONSTRAINT ck_pneus_vidas_nr_vida CHECK (nr_vida >= 0),
    CONSTRAINT ck_pneus_vidas_valor CHECK (valor >= 0)
);

-- Where a tyre is mounted now: one vehicle at a time, one tyre per position.
-- A row without a position is a tyre assigned to the vehicle but not on a wheel.
CREATE TABLE kavro_fro.pneu_equipamento (
    codigo_pneu        numeric(15)  NOT NULL,
    codigo_equipamento numeric(15)  NOT NULL,
    codigo_posicao     numeric(15),
    data_montagem      timestamp(0),
    CONSTRAINT pk_pneu_equipamento PRIMARY KEY (codigo_pneu),
    CONSTRAINT uk_pneu_equipamento_posicao UNIQUE (codigo_equipamento, codigo_posicao),
    CONSTRAINT fk_pneu_equipamento_pneu FOREIGN KEY (codigo_pneu)
        REFERENCES kavro_fro.pneu (codigo_pneu),
    CONSTRAINT fk_pneu_equipamento_equipamento FOREIGN KEY (codigo_equipamento)
        REFERENCES kavro_fro.equipamento (codigo_equipamento),
    CONSTRAINT fk_pneu_equipamento_posicao FOREIGN KEY (codigo_posicao)
        REFERENCES kavro_fro.posicao (codigo_posicao)
);

-- Tyre ledger: every mounting (M), removal (D), repair (R) and scrapping (S).
-- kmhs_montagem / kmhs_desmontagem are the vehicle's meter readings when the tyre went
-- on and came off; the distance a tyre covers is worked out from them
-- (kavro_fro.kmhs_acumulados_pneus, kavro_fro.kmhs_vida_pneu).
CREATE SEQUENCE kavro_fro.sq_conta_corrente_pneu;
CREATE TABLE kavro_fro.conta_corrente_pneu (
    sequencial_conta_corrente_pneu numeric(15)   NOT NULL,
    codigo_pneu                    numeric(15)   NOT NULL,
    data_movimento                 timestamp(0)  NOT NULL,
    tipo_movimento                 varchar(1)    NOT NULL,
    -- the tyre's life at the movement
    nr_vida                        numeric(3)    NOT NULL,
    codigo_localizacao             numeric(15)   NOT NULL,
    codigo_equipamento             numeric(15),
    codigo_posicao                 numeric(15),
    kmhs_montagem                  numeric(15,1),
    kmhs_desmontagem               numeric(15,1),
    codigo_motivo                  numeric(15),
    codigo_causa                   numeric(15),
    codigo_servico                 numeric(15),
    codigo_sucateamento            numeric(15),
    observacao                     varchar(2000),
    usuario_criacao                varchar(30),
    data_criacao                   timestamp(0),
    CONSTRAINT pk_conta_corrente_pneu PRIMARY KEY (sequencial_conta_corrente_pneu),
    CONSTRAINT fk_conta_corrente_pneu_pneu FOREIGN KEY (codigo_pneu)
        REFERENCES kavro_fro.pneu (codigo_pneu),
    CONSTRAINT fk_conta_corrente_pneu_localizacao FOREIGN KEY (codigo_localizacao)
        REFERENCES kavro_fro.localizacao_pneu (codigo_localizacao),
    CONSTRAINT fk_conta_corrente_pneu_equipamento FOREIGN KEY (codigo_equipamento)
        REFERENCES kavro_fro.equipamento (codigo_equipamento),
    CONSTRAINT fk_conta_corrente_pneu_posicao FOREIGN KEY (codigo_posicao)
        REFERENCES kavro_fro.posicao (codigo_posicao),
    CONSTRAINT fk_conta_corrente_pneu_motivo FOREIGN KEY (codigo_motivo)
        REFERENCES kavro_fro.motivo_pneu (codigo_motivo),
    CONSTRAINT fk_conta_corrente_pneu_causa FOREIGN KEY (codigo_causa)
        REFERENCES kavro_fro.causa_pneu (codigo_causa),
    CONSTRAINT fk_conta_corrente_pneu_servico FOREIGN KEY (codigo_servico)
        REFERENCES kavro_fro.servico_pneu (codigo_servico),
    CONSTRAINT fk_conta_corrente_pneu_sucateamento FOREIGN KEY (codigo_sucateamento)
        REFERENCES kavro_fro.sucateamento_pneu (codigo_sucateamento),
    CONSTRAINT ck_conta_corrente_pneu_tipo CHECK (tipo_movimento IN ('M', 'D', 'R', 'S')),
    -- mounting and removal happen on a vehicle
    CONSTRAINT ck_conta_corrente_pneu_equipamento
        CHECK (tipo_movimento NOT IN ('M', 'D') OR codigo_equipamento IS NOT NULL),
    CONSTRAINT ck_conta_corrente_pneu_kmhs CHECK (kmhs_montagem >= 0 AND kmhs_desmontagem >= 0)
);
CREATE INDEX ix_conta_corrente_pneu_pneu
    ON kavro_fro.conta_corrente_pneu (codigo_pneu, data_movimento, sequencial_conta_corrente_pneu);
CREATE INDEX ix_conta_corrente_pneu_equipamento ON kavro_fro.conta_corrente_pneu (codigo_equipamento);

-- Tyres or vehicles sent to an outside workshop; a tyre is back when its sending has
-- a return.
CREATE SEQUENCE kavro_fro.sq_manutencao_externa;
CREATE TABLE kavro_fro.manutencao_externa (
    sequencial_manutencao_externa numeric(15)  NOT NULL,
    codigo_pneu                   numeric(15),
    codigo_equipamento            numeric(15),
    data_envio                    timestamp(0) NOT NULL,
    codigo_servico                numeric(15),
    observacao                    varchar(2000),
    CONSTRAINT pk_manutencao_externa PRIMARY KEY (sequencial_manutencao_externa),
    CONSTRAINT fk_manutencao_externa_pneu FOREIGN KEY (codigo_pneu)
        REFERENCES kavro_fro.pneu (codigo_pneu),
    CONSTRAINT fk_manutencao_externa_equipamento FOREIGN KEY (codigo_equipamento)
        REFERENCES kavro_fro.equipamento (codigo_equipamento),
    CONSTRAINT fk_manutencao_externa_servico FOREIGN KEY (codigo_servico)
        REFERENCES kavro_fro.servico_pneu (codigo_servico),
    CONSTRAINT ck_manutencao_externa_objeto CHECK (codigo_pneu IS NOT NULL OR codigo_equipamento IS NOT NULL)
);
CREATE INDEX ix_manutencao_externa_pneu ON kavro_fro.manutencao_externa (codigo_pneu);

CREATE SEQUENCE kavro_fro.sq_retorno_manutencao_externa;
CREATE TABLE kavro_fro.retorno_manutencao_externa (
    sequencial_retorno_manutencao numeric(15)   NOT NULL,
    sequencial_manutencao_externa numeric(15)   NOT NULL,
    data_retorno                  timestamp(0)  NOT NULL,
    valor                         numeric(15,2) DEFAULT 0,
    observacao                    varchar(2000),
    CONSTRAINT pk_retorno_manutencao_externa PRIMARY KEY (sequencial_retorno_manutencao),
    CONSTRAINT uk_retorno_manutencao_externa UNIQUE (sequencial_manutencao_externa),
    CONSTRAINT fk_retorno_manutencao_externa FOREIGN KEY (sequencial_manutencao_externa)
        REFERENCES kavro_fro.manutencao_externa (sequencial_manutencao_externa) ON DELETE CASCADE
);

-- A tyre as the tyre detail dialog reads it, with the descriptions of its codes.
CREATE VIEW kavro_fro.v_pneu AS
SELECT p.codigo_pneu,
       p.codigo_estado,
       es.descricao AS descricao_estado,
       p.codigo_medida,
       me.descricao AS descricao_medida,
       p.codigo_tipo_pneu,
       tp.descricao AS descricao_tipo_pneu,
       p.codigo_marca_pneu,
       ma.descricao AS descricao_marca,
       p.codigo_localizacao,
       lo.descricao AS descricao_localizacao,
       p.nr_serie,
       p.nr_lonas,
       p.numero_raia,
       p.altura_pneu,
       p.sulco_minimo,
       p.pressao_minima,
       p.pressao_maxima,
       p.nr_vida_atual,
       p.data_sucateamento,
       pe.codigo_equipamento,
       pe.codigo_posicao,
       p.observacao
  FROM kavro_fro.pneu p
  JOIN kavro_fro.tipo_pneu tp ON tp.codigo_tipo_pneu = p.codigo_tipo_pneu
  JOIN kavro_fro.localizacao_pneu lo ON lo.codigo_localizacao = p.codigo_localizacao
  LEFT JOIN kavro_fro.estado_pneu es ON es.codigo_estado = p.codigo_estado
  LEFT JOIN kavro_fro.medida me ON me.codigo_medida = p.codigo_medida
  LEFT JOIN kavro_fro.marca_pneu ma ON ma.codigo_marca_pneu = p.codigo_marca_pneu
  LEFT JOIN kavro_fro.pneu_equipamento pe ON pe.codigo_pneu = p.codigo_pneu;
