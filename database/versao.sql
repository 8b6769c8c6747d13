-- The schema's version: one row per version applied, the first being the schema that
-- install.sql creates. scripts/upgrade-schema applies each numbered file of migrations/
-- above the highest row, in one transaction each, and adds its row. A database installed
-- before versions were kept gets this table, and version 1, on its first upgrade.
SET LOCAL client_min_messages = warning;
CREATE TABLE IF NOT EXISTS kavro.versao_esquema (
    versao       numeric(6)   NOT NULL,
    descricao    varchar(200) NOT NULL,
    aplicada_em  timestamp(0) NOT NULL DEFAULT date_trunc('second', localtimestamp),
    aplicada_por varchar(63)  NOT NULL DEFAULT session_user,
    CONSTRAINT pk_versao_esquema PRIMARY KEY (versao)
);
INSERT INTO kavro.versao_esquema (versao, descricao)
SELECT 1, 'esquema inicial'
 WHERE NOT EXISTS (SELECT 1 FROM kavro.versao_esquema);
-- the module refuses a database whose version it does not know
GRANT SELECT ON kavro.versao_esquema TO kavro_user;
