// A server that goes down under the data set (a crash, an immediate restart): the save
// that meets it fails once with one clear message, and the next one goes through on a
// new session. Restarting the test cluster ends every session on it, so CTest runs this
// test on its own.
#include "Fixture.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

using namespace kavro;

namespace {

// Restarts the test cluster the hard way, as a crash would: every session dies at once.
// Returns why it could not, or an empty text.
QString restartServerImmediately()
{
    const QString dir = qEnvironmentVariable("KAVRO_DB_DIR");
    if (dir.isEmpty())
        return QStringLiteral("KAVRO_DB_DIR does not name the test cluster");
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    if (versions.isEmpty())
        return QStringLiteral("pg_ctl not found");
    QString program = QStringLiteral("/usr/lib/postgresql/%1/bin/pg_ctl").arg(versions.last());
    QStringList args{QStringLiteral("-D"), dir + QStringLiteral("/data"), QStringLiteral("-l"),
                     dir + QStringLiteral("/log/server.log"), QStringLiteral("-w"), QStringLiteral("-t"),
                     QStringLiteral("60"), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("restart")};
    if (geteuid() == 0) { // the cluster belongs to postgres (scripts/db)
        args = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args;
        program = QStringLiteral("runuser");
    }
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(90000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAllStandardError()) + p.errorString();
    return {};
}

bool linesRepeat(const QString &text)
{
    QStringList seen;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        if (seen.contains(line.trimmed()))
            return true;
        seen << line.trimmed();
    }
    return false;
}

} // namespace

class tst_ServerRestart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void saveAfterRestart();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void tst_ServerRestart::initTestCase()
{
    QString why;
    if (!TestDatabase::available(&why))
        QSKIP(qPrintable(why));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    KAVRO_VERIFY_SQL(createFixture(m_db->admin()));
}

void tst_ServerRestart::cleanupTestCase() { m_db.reset(); }

void tst_ServerRestart::saveAfterRestart()
{
    auto own = secondConnection(*m_db);
    int setups = 0;
    own->setSessionSetup([&](Connection &) { ++setups; });
    Chain c(*own);
    c.query.events.afterOpen = [](DataSet &q) {
        setFlagKey(q, {"ID"});
        setFlagFieldNone(q, {"DESC_GRUPO"});
    };
    c.cds.open();
    QCOMPARE(setups, 1);
    c.cds.edit();
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("MESA APÓS QUEDA"));
    c.cds.post();

    const QString failed = restartServerImmediately();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    m_db->admin().close(); // its session died too

    // "Grava": fails once, saying so once.
    try {
        c.cds.applyUpdates(-1);
        QFAIL("an apply on a session the server ended succeeded");
    } catch (const DatabaseError &e) {
        QVERIFY(e.connectionLost());
        QVERIFY2(e.message().startsWith(QStringLiteral("A conexão com o banco de dados foi perdida")),
                 qPrintable(e.message()));
        QVERIFY2(!linesRepeat(e.displayText()), qPrintable(e.displayText()));
    }
    QVERIFY(!own->isOpen());
    QCOMPARE(c.cds.changeCount(), 1); // kept, to be saved again
    // "Grava" again: a new session, with its set-up, takes the change.
    KAVRO_VERIFY_SQL(QCOMPARE(c.cds.applyUpdates(-1), 0));
    QCOMPARE(setups, 2);
    QCOMPARE(c.cds.changeCount(), 0);
    QCOMPARE(m_db->adminExec(QStringLiteral("SELECT descricao FROM ds_item WHERE id = 1")).value(0, 0).toString(),
             QStringLiteral("MESA APÓS QUEDA"));
}

QTEST_GUILESS_MAIN(tst_ServerRestart)
#include "tst_ServerRestart.moc"
