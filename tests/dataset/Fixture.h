#pragma once

// A small table of the test database, built for these tests (never the asset tables),
// and the query → provider → client data set chain over it.
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/Provider.h"
#include "data/Query.h"

#include "TestDatabase.h"

#include <memory>

inline const char *fixtureSql()
{
    return R"(
DROP TABLE IF EXISTS ds_filho, ds_item, ds_grupo;
CREATE TABLE ds_grupo (id numeric(15) PRIMARY KEY, nome varchar(40) NOT NULL);
CREATE TABLE ds_item (
    id        numeric(15) PRIMARY KEY,
    codigo    numeric(9) NOT NULL,
    descricao varchar(60) NOT NULL,
    valor     numeric(15,2) CONSTRAINT ds_item_valor_ck CHECK (valor >= 0),
    id_grupo  numeric(15) REFERENCES ds_grupo,
    obs       text,
    foto      bytea,
    data      timestamp(0),
    ativo     numeric(1) NOT NULL DEFAULT 1);
CREATE TABLE ds_filho (id numeric(15) PRIMARY KEY,
                       id_item numeric(15) NOT NULL CONSTRAINT ds_filho_item_fk REFERENCES ds_item);
INSERT INTO ds_grupo VALUES (1, 'MÓVEIS'), (2, 'VEÍCULOS');
INSERT INTO ds_item (id, codigo, descricao, valor, id_grupo, obs, data) VALUES
    (1, 101, 'MESA', 150.50, 1, 'nota', '2024-01-31 00:00:00'),
    (2, 102, 'CADEIRA', 80.00, 1, NULL, NULL),
    (3, 103, 'CAMINHÃO', 250000.00, 2, NULL, '2023-06-15 10:30:00'),
    (4, 104, 'ARMÁRIO', 0.10, 1, NULL, NULL),
    (5, 105, 'FURGÃO', 99000.99, 2, NULL, NULL);
INSERT INTO ds_filho VALUES (1, 3);
)";
}

inline const QString itemSelect = QStringLiteral(
    "SELECT /*PRG# 9999*/ I.*, G.NOME DESC_GRUPO FROM ds_item I LEFT JOIN ds_grupo G ON G.ID = I.ID_GRUPO "
    "WHERE I.ID >= :DESDE ORDER BY I.ID");

// Runs the fixture one statement at a time (parameterised execution takes one only).
inline void createFixture(kavro::Connection &c)
{
    for (const QString &statement : QString::fromUtf8(fixtureSql()).split(u';', Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty())
            c.exec(statement);
    }
}

// The chain a list screen builds: Main_QRY → Main_DSP → Main_CDS.
struct Chain
{
    explicit Chain(kavro::Connection &connection)
        : query(&connection), provider(&query), cds()
    {
        query.setObjectName(QStringLiteral("Main_QRY"));
        provider.setObjectName(QStringLiteral("Main_DSP"));
        cds.setObjectName(QStringLiteral("Main_CDS"));
        query.setSql(itemSelect);
        query.setParam(QStringLiteral("DESDE"), QVariant(0));
        cds.setProvider(&provider);
        provider.setTableNameHandler([] { return QStringLiteral("DS_ITEM"); });
    }
    kavro::Query query;
    kavro::Provider provider;
    kavro::ClientDataSet cds;
};

// The screens' SetFlagKey: the key fields get every flag, all others lose in-where.
inline void setFlagKey(kavro::DataSet &ds, const QStringList &keys)
{
    using namespace kavro;
    for (Field *f : ds.fields()) {
        if (keys.contains(f->name()))
            f->setProviderFlags(ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere | ProviderFlag::InKey);
        else
            f->setProviderFlags(f->providerFlags() & ~ProviderFlags(ProviderFlag::InWhere));
    }
}

// The screens' SetFlagField with the empty set: never written, not required.
inline void setFlagFieldNone(kavro::DataSet &ds, const QStringList &names)
{
    for (const QString &name : names) {
        kavro::Field &f = ds.fieldByName(name);
        f.setProviderFlags({});
        f.setRequired(false);
    }
}

// A second session, for changes behind the data set's back.
inline std::unique_ptr<kavro::Connection> secondConnection(const TestDatabase &db)
{
    auto c = std::make_unique<kavro::Connection>();
    c->setDatabase(db.uri());
    c->setUserName(qEnvironmentVariable("KAVRO_ADMIN_USER"));
    return c;
}
