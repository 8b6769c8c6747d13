-- Tables of the other suite modules that the asset register reads or writes:
-- cost objects (kavro_ger), employees (kavro_rh), entities and sales parameters
-- (kavro_ven), suppliers, materials and invoices (kavro_mat).
-- FKs into kavro_fis (companies, assets) are added at the end of 30_kavro_fis.sql.

------------------------------------------------------------------------------
-- kavro_ger
------------------------------------------------------------------------------

-- Cost objects (cost centres) of the suite.
CREATE SEQUENCE kavro_ger.sq_objeto_custo;
CREATE TABLE kavro_ger.objeto_custo (
    codigo_objeto_custo numeric(15)  NOT NULL,
    descricao           varchar(100) NOT NULL,
    ativo               numeric(1)   NOT NULL DEFAULT 1,
    CONSTRAINT pk_objeto_custo PRIMARY KEY (codigo_objeto_custo),
    CONSTRAINT ck_objeto_custo_ativo CHECK (ativo IN (0, 1))
);

------------------------------------------------------------------------------
-- kavro_ven
------------------------------------------------------------------------------

-- Entities (people and companies) shared by every module; ativa 0 = inactive.
CREATE SEQUENCE kavro_ven.sq_entidade;
CREATE TABLE kavro_ven.entidade (
    id_entidade numeric(15)  NOT NULL,
    nome        varchar(100) NOT NULL,
    -- CPF or CNPJ as typed, punctuation included
    cgc         varchar(20),
    ativa       numeric(1)   NOT NULL DEFAULT 1,
    CONSTRAINT pk_entidade PRIMARY KEY (id_entidade),
    CONSTRAINT ck_entidade_ativa CHECK (ativa IN (0, 1))
);

-- Entities as other modules read them.
CREATE VIEW kavro_ven.v_entidade AS
SELECT e.id_entidade,
       e.nome,
       e.cgc,
       e.ativa
  FROM kavro_ven.entidade e;

-- Sales parameters, one row per company.
CREATE TABLE kavro_ven.parametros (
    codigo_empresa          numeric(4) NOT NULL,
    -- 1: vehicles must carry the data of the freight document (CT-e)
    obrigatorio_veiculo_cte numeric(1) NOT NULL DEFAULT 0,
    CONSTRAINT pk_parametros PRIMARY KEY (codigo_empresa),
    CONSTRAINT ck_parametros_obrigatorio_veiculo_cte CHECK (obrigatorio_veiculo_cte IN (0, 1))
);

-- Database users allowed to change the vehicles' fuel-consumption targets, per company.
CREATE TABLE kavro_ven.parametros_usu_alt_meta_comb (
    codigo_empresa numeric(4)  NOT NULL,
    usuario        varchar(30) NOT NULL,
    CONSTRAINT pk_parametros_usu_alt_meta_comb PRIMARY KEY (codigo_empresa, usuario)
);

-- Order categories; patrimony-controlled ones write assets off ('B') or transfer them ('T').
CREATE SEQUENCE kavro_ven.sq_categoria_pedido;
CREATE TABLE kavro_ven.categoria_pedido (
    sequencial_categoria_pedido   numeric(15)  NOT NULL,
    descricao                     varchar(100) NOT NULL,
    controle_patrimonial          numeric(1)   NOT NULL DEFAULT 0,
    operacao_controle_patrimonial varchar(1),
    CONSTRAINT pk_categoria_pedido PRIMARY KEY (sequencial_categoria_pedido),
    CONSTRAINT ck_categoria_pedido_controle CHECK (controle_patrimonial IN (0, 1))
);

------------------------------------------------------------------------------
-- kavro_rh
------------------------------------------------------------------------------

-- Employees; username ties an employee to a database login, whose
-- visualiza_* flags say which kinds of asset the login may see.
CREATE SEQUENCE kavro_rh.sq_funcionario;
CREATE TABLE kavro_rh.funcionario (
    codigo_funcionario          numeric(15)  NOT NULL,
    id_entidade                 numeric(15),
    nome                        varchar(100) NOT NULL,
    username                    varchar(30),
    -- 'A' active
    situacao                    varchar(1)   NOT NULL DEFAULT 'A',
    visualiza_bens_patrimoniais numeric(1)   NOT NULL DEFAULT 0,
    visualiza_bens_veiculos     numeric(1)   NOT NULL DEFAULT 0,
    visualiza_bens_equipamentos numeric(1)   NOT NULL DEFAULT 0,
    CONSTRAINT pk_funcionario PRIMARY KEY (codigo_funcionario),
    CONSTRAINT uk_funcionario_username UNIQUE (username),
    CONSTRAINT fk_funcionario_entidade FOREIGN KEY (id_entidade)
        REFERENCES kavro_ven.entidade (id_entidade),
    CONSTRAINT ck_funcionario_patrimoniais CHECK (visualiza_bens_patrimoniais IN (0, 1)),
    CONSTRAINT ck_funcionario_veiculos CHECK (visualiza_bens_veiculos IN (0, 1)),
    CONSTRAINT ck_funcionario_equipamentos CHECK (visualiza_bens_equipamentos IN (0, 1))
);
CREATE INDEX ix_funcionario_nome ON kavro_rh.funcionario (nome);
CREATE INDEX ix_funcionario_entidade ON kavro_rh.funcionario (id_entidade);

------------------------------------------------------------------------------
-- kavro_mat
------------------------------------------------------------------------------

-- Suppliers; each is an entity.
CREATE SEQUENCE kavro_mat.sq_fornecedor;
CREATE TABLE kavro_mat.fornecedor (
    codigo_fornecedor numeric(15)  NOT NULL,
    id_entidade       numeric(15),
    razao_social      varchar(100) NOT NULL,
    CONSTRAINT pk_fornecedor PRIMARY KEY (codigo_fornecedor),
    CONSTRAINT fk_fornecedor_entidade FOREIGN KEY (id_entidade)
        REFERENCES kavro_ven.entidade (id_entidade)
);

-- Materials; tipo_produto 'C' marks fuels.
CREATE SEQUENCE kavro_mat.sq_material;
CREATE TABLE kavro_mat.material (
    codigo_material numeric(15)  NOT NULL,
    nome            varchar(100) NOT NULL,
    tipo_produto    varchar(1),
    CONSTRAINT pk_material PRIMARY KEY (codigo_material)
);

-- Entry invoices of materials (purchases).
CREATE SEQUENCE kavro_mat.sq_nota_entrada;
CREATE TABLE kavro_mat.nota_entrada (
    sequencial_nota_entrada numeric(15)  NOT NULL,
    codigo_empresa          numeric(4)   NOT NULL,
    nota_entrada            numeric(15)  NOT NULL,
    data_entrada            timestamp(0) NOT NULL,
    codigo_fornecedor       numeric(15),
    CONSTRAINT pk_nota_entrada PRIMARY KEY (sequencial_nota_entrada),
    CONSTRAINT fk_nota_entrada_fornecedor FOREIGN KEY (codigo_fornecedor)
        REFERENCES kavro_mat.fornecedor (codigo_fornecedor)
);

-- Items of entry invoices.
CREATE SEQUENCE kavro_mat.sq_item_entrada;
CREATE TABLE kavro_mat.item_entrada (
    sequencial_item_entrada numeric(15) NOT NULL,
    sequencial_nota_entrada numeric(15) NOT NULL,
    codigo_material         numeric(15),
    CONSTRAINT pk_item_entrada PRIMARY KEY (sequencial_item_entrada),
    CONSTRAINT fk_item_entrada_nota FOREIGN KEY (sequencial_nota_entrada)
        REFERENCES kavro_mat.nota_entrada (sequencial_nota_entrada),
    CONSTRAINT fk_item_entrada_material FOREIGN KEY (codigo_material)
        REFERENCES kavro_mat.material (codigo_material)
);
CREATE INDEX ix_item_entrada_nota ON kavro_mat.item_entrada (sequencial_nota_entrada);

-- Assets created from an entry-invoice item (id_bem references kavro_fis.bem).
CREATE SEQUENCE kavro_mat.sq_item_entrada_bem;
CREATE TABLE kavro_mat.item_entrada_bem (
    id_item_entrada_bem     numeric(15) NOT NULL,
    sequencial_item_entrada numeric(15) NOT NULL,
    id_bem                  numeric(15) NOT NULL,
    CONSTRAINT pk_item_entrada_bem PRIMARY KEY (id_item_entrada_bem),
    CONSTRAINT fk_item_entrada_bem_item FOREIGN KEY (sequencial_item_entrada)
        REFERENCES kavro_mat.item_entrada (sequencial_item_entrada)
);
CREATE INDEX ix_item_entrada_bem_item ON kavro_mat.item_entrada_bem (sequencial_item_entrada);
CREATE INDEX ix_item_entrada_bem_bem ON kavro_mat.item_entrada_bem (id_bem);

-- CIAP instalments of an entry-invoice item; mirrors the asset's CIAP ledger
-- (same instalment numbers) for assets of origin 'N'.
CREATE SEQUENCE kavro_mat.sq_item_entrada_bem_ciap;
CREATE TABLE kavro_mat.item_entrada_bem_ciap (
    id_item_entrada_bem_ciap numeric(15)   NOT NULL,
    sequencial_item_entrada  numeric(15)   NOT NULL,
    numero_parcela           numeric(3)    NOT NULL,
    valor                    numeric(15,3) NOT NULL DEFAULT 0,
    CONSTRAINT pk_item_entrada_bem_ciap PRIMARY KEY (id_item_entrada_bem_ciap),
    CONSTRAINT uk_item_entrada_bem_ciap_parcela UNIQUE (sequencial_item_entrada, numero_parcela),
    CONSTRAINT fk_item_entrada_bem_ciap_item FOREIGN KEY (sequencial_item_entrada)
        REFERENCES kavro_mat.item_entrada (sequencial_item_entrada),
    CONSTRAINT ck_item_entrada_bem_ciap_parcela CHECK (numero_parcela > 0)
);

-- Exit invoices; situacao 'C' cancelled, 'R' refused.
CREATE SEQUENCE kavro_mat.sq_nota_saida;
CREATE TABLE kavro_mat.nota_saida (
    sequencial_nota_saida       numeric(15)   NOT NULL,
    codigo_empresa              numeric(4),
    nota_saida                  numeric(15)   NOT NULL,
    valor_total                 numeric(15,2) NOT NULL DEFAULT 0,
    situacao                    varchar(1),
    sequencial_categoria_pedido numeric(15),
    CONSTRAINT pk_nota_saida PRIMARY KEY (sequencial_nota_saida),
    CONSTRAINT fk_nota_saida_categoria_pedido FOREIGN KEY (sequencial_categoria_pedido)
        REFERENCES kavro_ven.categoria_pedido (sequencial_categoria_pedido)
);

-- Items of exit invoices that carry an asset (sale or transfer of assets).
CREATE SEQUENCE kavro_mat.sq_item_nota_servico;
CREATE TABLE kavro_mat.item_nota_servico (
    sequencial_item_nota_servico numeric(15)   NOT NULL,
    sequencial_nota_saida        numeric(15)   NOT NULL,
    id_bem                       numeric(15),
    CONSTRAINT pk_item_nota_servico PRIMARY KEY (sequencial_item_nota_servico),
    CONSTRAINT fk_item_nota_servico_nota FOREIGN KEY (sequencial_nota_saida)
        REFERENCES kavro_mat.nota_saida (sequencial_nota_saida)
);
CREATE INDEX ix_item_nota_servico_nota ON kavro_mat.item_nota_servico (sequencial_nota_saida);
CREATE INDEX ix_item_nota_servico_bem ON kavro_mat.item_nota_servico (id_bem);

-- Return notes: goods of an exit invoice that come back.
CREATE SEQUENCE kavro_mat.sq_nota_devolucao;
CREATE TABLE kavro_mat.nota_devolucao (
    id_nota_devolucao     numeric(15)  NOT NULL,
    sequencial_nota_saida numeric(15)  NOT NULL,
    data_devolucao        timestamp(0),
    CONSTRAINT pk_nota_devolucao PRIMARY KEY (id_nota_devolucao),
    CONSTRAINT fk_nota_devolucao_nota_saida FOREIGN KEY (sequencial_nota_saida)
        REFERENCES kavro_mat.nota_saida (sequencial_nota_saida)
);

-- Entries that receive a return note back into stock.
CREATE SEQUENCE kavro_mat.sq_entrada_nota_devolucao;
CREATE TABLE kavro_mat.entrada_nota_devolucao (
    id_entrada_nota_devolucao numeric(15) NOT NULL,
    id_nota_devolucao         numeric(15) NOT NULL,
    sequencial_nota_entrada   numeric(15),
    CONSTRAINT pk_entrada_nota_devolucao PRIMARY KEY (id_entrada_nota_devolucao),
    CONSTRAINT fk_entrada_nota_devolucao_nota FOREIGN KEY (id_nota_devolucao)
        REFERENCES kavro_mat.nota_devolucao (id_nota_devolucao),
    CONSTRAINT fk_entrada_nota_devolucao_entrada FOREIGN KEY (sequencial_nota_entrada)
        REFERENCES kavro_mat.nota_entrada (sequencial_nota_entrada)
);

-- Items of a return entry; an asset points at the item that brought it back.
CREATE SEQUENCE kavro_mat.sq_item_nota_devolucao;
CREATE TABLE kavro_mat.item_nota_devolucao (
    id_item_nota_devolucao    numeric(15)   NOT NULL,
    id_entrada_nota_devolucao numeric(15)   NOT NULL,
    CONSTRAINT pk_item_nota_devolucao PRIMARY KEY (id_item_nota_devolucao),
    CONSTRAINT fk_item_nota_devolucao_entrada FOREIGN KEY (id_entrada_nota_devolucao)
        REFERENCES kavro_mat.entrada_nota_devolucao (id_entrada_nota_devolucao)
);
CREATE INDEX ix_item_nota_devolucao_entrada ON kavro_mat.item_nota_devolucao (id_entrada_nota_devolucao);
