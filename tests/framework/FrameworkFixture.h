#pragma once

// A small table of the test database for the framework's tests (never the asset tables).
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "ui/PromptService.h"

#include "GuiTestHelpers.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

#include <memory>

inline const char *frameworkFixtureSql()
{
    return R"(
DROP TABLE IF EXISTS fw_filho, fw_item, fw_grupo;
DROP SEQUENCE IF EXISTS fw_item_seq;
CREATE SEQUENCE fw_item_seq START 100;
CREATE TABLE fw_grupo (id numeric(15) PRIMARY KEY, nome varchar(40) NOT NULL);
CREATE TABLE fw_item (
    id        numeric(15) PRIMARY KEY,
    codigo    numeric(9) NOT NULL,
    descricao varchar(60) NOT NULL,
    valor     numeric(15,2) CONSTRAINT fw_item_valor_ck CHECK (valor >= 0),
    id_grupo  numeric(15) REFERENCES fw_grupo,
    foto      bytea);
CREATE TABLE fw_filho (id numeric(15) PRIMARY KEY,
                       id_item numeric(15) NOT NULL CONSTRAINT fw_filho_item_fk REFERENCES fw_item);
INSERT INTO fw_grupo VALUES (1, 'MÓVEIS'), (2, 'VEÍCULOS');
INSERT INTO fw_item (id, codigo, descricao, valor, id_grupo) VALUES
    (1, 101, 'MESA', 150.50, 1),
    (2, 102, 'CADEIRA', 80.00, 1),
    (3, 103, 'CAMINHÃO', 250000.00, 2);
INSERT INTO fw_filho VALUES (1, 3);
)";
}

inline const QString fwItemSelect = QStringLiteral(
    "SELECT /*PRG# 9998*/ I.ID, I.CODIGO, I.DESCRICAO, I.VALOR, I.ID_GRUPO, G.NOME DESC_GRUPO "
    "FROM fw_item I LEFT JOIN fw_grupo G ON G.ID = I.ID_GRUPO "
    "WHERE I.CODIGO >= :DESDE ORDER BY I.ID");

inline void createFrameworkFixture(kavro::Connection &c)
{
    for (const QString &statement : QString::fromUtf8(frameworkFixtureSql()).split(u';', Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty())
            c.exec(statement);
    }
}

// The permissions of the session's login for the list form (a login without a row may do nothing).
inline void setPermissions(kavro::Connection &c, int noInsert, int noUpdate, int noDelete)
{
    c.exec(QStringLiteral(
               "INSERT INTO kavro.usuario_permissao (username, no_insert, no_update, no_delete, todas_empresas) "
               "VALUES (session_user, :I, :U, :D, 1) ON CONFLICT (username) DO UPDATE "
               "SET no_insert = :I, no_update = :U, no_delete = :D"),
           {{QStringLiteral("I"), noInsert}, {QStringLiteral("U"), noUpdate}, {QStringLiteral("D"), noDelete}});
}

inline QVariant dbValue(kavro::Connection &c, const QString &sql)
{
    const kavro::Result r = c.exec(sql);
    return r.rowCount() ? r.value(0, 0) : QVariant();
}

// A second session, for changes behind the data set's back.
inline std::unique_ptr<kavro::Connection> secondSession(const TestDatabase &db)
{
    auto c = std::make_unique<kavro::Connection>();
    c->setDatabase(db.uri());
    c->setUserName(qEnvironmentVariable("KAVRO_ADMIN_USER"));
    return c;
}

// What the screen tests over fw_item share: a database per test case, the table afresh and
// a prompt recorder per test, and the Query -> Provider -> ClientDataSet chain each test
// opens in its own way.
class ItemChainTest
{
protected:
    kavro::Connection &conn() { return m_db->admin(); }

    // From init(), inside KAVRO_VERIFY_SQL.
    void startItemTest()
    {
        createFrameworkFixture(conn());
        m_prompt = std::make_unique<kavro::RecordingPromptService>();
    }

    // From cleanup(): nothing left waiting for a dialog, no window left open, and the chain
    // gone from its data set down.
    void endItemTest()
    {
        cancelPendingModals();
        closeAllWindows();
        m_cds.reset();
        m_provider.reset();
        m_query.reset();
        m_prompt.reset();
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<kavro::Query> m_query;
    std::unique_ptr<kavro::Provider> m_provider;
    std::unique_ptr<kavro::ClientDataSet> m_cds;
    std::unique_ptr<kavro::RecordingPromptService> m_prompt;
};
