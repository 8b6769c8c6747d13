/*
 * Creates and removes per-test PostgreSQL databases as the administrator named in the environment.
 * The constructor clones a template under a unique name. admin opens a connection to the clone on
 * first use, and the destructor closes that connection and drops the clone. uri and settingsText
 * build the connection text the module reads, so a test can point the module at the clone.
 */
#include "TestDatabase.h"

#include "data/DatabaseError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

using kavro::Connection;
using kavro::DatabaseError;

namespace {

QString env(const char *name) { return qEnvironmentVariable(name); }

// Doubles embedded quotes and wraps the name, so a"b becomes "a""b" and any database name stays
// one identifier.
QString quoteIdent(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Percent-encodes every reserved character, so a socket directory such as /tmp travels as %2Ftmp
// inside the URI query.
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

bool TestDatabase::available(QString *why)
{
    for (const char *name : {"KAVRO_PGHOST", "KAVRO_PGPORT", "KAVRO_ADMIN_USER", "KAVRO_TEMPLATE_DB"}) {
        // Stops at the first missing variable and names it in why.
        if (env(name).isEmpty()) {
            if (why)
                *why = QStringLiteral("%1 is not set: run the tests through scripts/test, or "
                                      "source \"$(scripts/db env-file)\" first")
                           .arg(QLatin1String(name));
            return false;
        }
    }
    return true;
}

QString TestDatabase::host() { return env("KAVRO_PGHOST"); }
QString TestDatabase::port() { return env("KAVRO_PGPORT"); }
QString TestDatabase::fullUser() { return env("KAVRO_USER_FULL"); }
QString TestDatabase::fullUserPassword() { return env("KAVRO_USER_FULL_PASSWORD"); }

std::unique_ptr<Connection> TestDatabase::adminConnection(const QString &database)
{
    auto c = std::make_unique<Connection>();
    c->setDatabase(QStringLiteral("postgresql:///%1?host=%2&port=%3")
                       .arg(encoded(database), encoded(host()), encoded(port())));
    c->setUserName(env("KAVRO_ADMIN_USER"));
    return c;
}

TestDatabase::TestDatabase(const QString &templateName)
{
    if (!available(&m_error))
        return;
    const QString source = templateName.isEmpty() ? env("KAVRO_TEMPLATE_DB") : templateName;
    // The process id, the milliseconds since the epoch modulo 100000000 and a random number below
    // 1000000 keep names apart, both between parallel test processes and between the databases of
    // one process.
    m_name = QStringLiteral("kavro_t_%1_%2_%3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                 .arg(QRandomGenerator::global()->bounded(1000000));
    auto server = adminConnection(QStringLiteral("postgres"));
    // Cloning waits for nobody: another test that clones the same template at this very
    // moment makes CREATE DATABASE fail with 55006, so try a few times.
    for (int attempt = 0;; ++attempt) {
        try {
            server->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                             .arg(quoteIdent(m_name), quoteIdent(source)));
            break;
        } catch (const DatabaseError &e) {
            if (e.sqlState() != QLatin1String("55006") || attempt >= 20) {
                m_error = QStringLiteral("creating %1 from %2: %3").arg(m_name, source, e.message());
                m_name.clear();
                return;
            }
            QThread::msleep(100 + 50 * attempt);
        }
    }
}

TestDatabase::~TestDatabase()
{
    if (m_name.isEmpty())
        return;
    // Closes this object's own admin connection first; FORCE then ends any other session still on
    // the database.
    m_admin.reset();
    try {
        auto server = adminConnection(QStringLiteral("postgres"));
        server->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoteIdent(m_name)));
    } catch (const DatabaseError &e) {
        qWarning("could not drop test database %s: %s", qPrintable(m_name), qPrintable(e.message()));
    }
}

QString TestDatabase::uri() const
{
    return QStringLiteral("postgresql:///%1?host=%2&port=%3")
        .arg(encoded(m_name), encoded(host()), encoded(port()));
}

QString TestDatabase::settingsText(const QString &company, const QString &user,
                                   const QString &password) const
{
    // The full login's password is used only when both user and password are empty; a given user
    // with an empty password sends an empty one.
    QString text = QStringLiteral("SERVER NAME=") + uri() + QStringLiteral("\r\nUSER NAME=")
                   + (user.isEmpty() ? fullUser() : user) + QStringLiteral("\r\nPASSWORD=")
                   + (user.isEmpty() && password.isEmpty() ? fullUserPassword() : password);
    if (!company.isEmpty())
        text += QStringLiteral("\r\nDEFAULT COMPANY=") + company;
    return text;
}

Connection &TestDatabase::admin()
{
    // Connects on first use, to the clone rather than to the postgres database.
    if (!m_admin)
        m_admin = adminConnection(m_name);
    return *m_admin;
}

kavro::Result TestDatabase::adminExec(const QString &sql, const kavro::Params &params)
{
    return admin().exec(sql, params);
}
