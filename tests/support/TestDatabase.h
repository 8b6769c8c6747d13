#pragma once

#include "data/Connection.h"

#include <QString>

#include <memory>

// A fresh database for one test: cloned from $KAVRO_TEMPLATE_DB (the installed schema
// without demo rows) under a unique name, as $KAVRO_ADMIN_USER on the cluster at
// $KAVRO_PGHOST/$KAVRO_PGPORT (scripts/test and scripts/db export these), and dropped
// again when the object goes. Passwords come from PGPASSFILE or the KAVRO_* variables;
// nothing here prints them.
class TestDatabase
{
public:
    // Clones the given template (default: $KAVRO_TEMPLATE_DB). Check isValid().
    explicit TestDatabase(const QString &templateName = QString());
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // Whether the KAVRO_* variables name a cluster; why not otherwise.
    static bool available(QString *why = nullptr);

    bool isValid() const { return m_error.isEmpty(); }
    const QString &errorString() const { return m_error; }

    const QString &name() const { return m_name; }
    static QString host();
    static QString port();

    // postgresql:///<name>?host=<socket dir>&port=<port>: a SERVER NAME for the module.
    QString uri() const;
    // The settings text DBSyncXE takes (CR LF lines). User and password default to the
    // login with every permission ($KAVRO_USER_FULL); company left out when empty.
    QString settingsText(const QString &company = QString(), const QString &user = QString(),
                         const QString &password = QString()) const;

    static QString fullUser();
    static QString fullUserPassword();

    // A connection to this database as the administrator (no session set-up), for
    // fixtures and for looking behind the module's back.
    kavro::Connection &admin();
    kavro::Result adminExec(const QString &sql, const kavro::Params &params = {});

private:
    static std::unique_ptr<kavro::Connection> adminConnection(const QString &database);

    QString m_name;
    QString m_error;
    std::unique_ptr<kavro::Connection> m_admin;
};

// QVERIFY for a step that may throw DatabaseError: prints the server's message and statement.
#define KAVRO_VERIFY_SQL(step)                                                           \
    do {                                                                                      \
        try {                                                                                 \
            step;                                                                             \
        } catch (const kavro::DatabaseError &e_) {                                            \
            QFAIL(qPrintable(QStringLiteral("%1 [%2]\n%3").arg(e_.message(), e_.sqlState(),   \
                                                             e_.statement())));               \
        }                                                                                     \
    } while (false)

// The start of a database test case: skips it when no test cluster is named, otherwise
// clones a fresh database into `db` (a std::unique_ptr<TestDatabase>).
#define KAVRO_OPEN_TEST_DATABASE(db)                                                     \
    do {                                                                                      \
        QString why_;                                                                         \
        if (!TestDatabase::available(&why_))                                                  \
            QSKIP(qPrintable(why_));                                                          \
        (db) = std::make_unique<TestDatabase>();                                              \
        QVERIFY2((db)->isValid(), qPrintable((db)->errorString()));                           \
    } while (false)
