// The module's session against a real database: DBSyncXE, SetEmpresa, the set-up and
// the database helper routines.
#include "components/C_PesquisaGlobal7.h"
#include "data/DatabaseError.h"
#include "module/Clock.h"
#include "module/DatabaseRoutines.h"
#include "module/ErrorGuard.h"
#include "module/SchemaVersion.h"
#include "module/Module.h"
#include "module/U_Global_Library.h"
#include "ui/PromptService.h"

#include "TestDatabase.h"

#include <QtTest>
#include <QApplication>
#include <QDialog>

using namespace kavro;

namespace {

// Makes Clock report one fixed time for as long as the object lives. The constructor keeps what
// Clock::setInstance hands back and the destructor puts it back, so two FixedClocks in one scope
// must end in reverse order of creation.
class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime value) : m_value(std::move(value)), m_previous(Clock::setInstance(this)) {}
    ~FixedClock() override { Clock::setInstance(m_previous); }
    QDateTime now() const override { return m_value; }

private:
    QDateTime m_value;
    Clock *m_previous;
};

// Sets an environment variable for the scope of a test.
class ScopedEnv
{
public:
    // Records, before overwriting, whether the variable existed and its old value. The name is
    // kept only as a pointer and must outlive the object, as the string literals passed here do.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // Restores the exact earlier state: a variable that was unset is removed again rather than
        // left set to an empty value.
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

} // namespace

// Tests the module's session through its exports and globals against one cloned database shared by
// every test. Each test starts from a freshly loaded module and must leave no Global_Library
// behind, so session state never carries from one test to the next.
class tst_Session : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void defaultCompany_data();
    void defaultCompany();
    void lowerCaseSettingNames();
    void reopeningReturnsToDefaultCompany();
    void secondDBSyncXERunsSetupAgain();
    void sessionRoleAndLanguage();
    void wrongRolePasswordRefused();
    void unknownSchemaVersionRefused_data();
    void unknownSchemaVersionRefused();
    void wrongLoginPasswordShown();
    void rolePasswordNotInServerLog_data();
    void rolePasswordNotInServerLog();
    void badServerNameShownOnceAndShort_data();
    void badServerNameShownOnceAndShort();
    void terminatedBackendReconnects();
    void currentUserAndServerTime();
    void nextSequenceValue();
    void nextSequenceValueErrors_data();
    void nextSequenceValueErrors();
    void lookupValue_data();
    void lookupValue();
    void readConfigValue();
    void entityIsActive();
    void clockCheckRefuses();
    void clockCheckPassesAndShowsModally();

private:
    void connect(const QString &company = QString());
    std::unique_ptr<TestDatabase> m_db;
};

// Skips the whole suite when no test cluster is named or the role password is missing, since every
// test connects. Otherwise seeds entity 1 as active and entity 2 as inactive, which entityIsActive
// reads back, and an employee whose username is the full login stored lower-cased.
void tst_Session::initTestCase()
{
    QString why;
    if (!TestDatabase::available(&why))
        QSKIP(qPrintable(why));
    if (qEnvironmentVariableIsEmpty("KAVRO_ROLE_PASSWORD"))
        QSKIP("KAVRO_ROLE_PASSWORD is not set");
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    KAVRO_VERIFY_SQL(m_db->adminExec(
        "insert into kavro_ven.entidade (id_entidade, nome, ativa) values (1, 'Ativa', 1), (2, 'Inativa', 0)"));
    // The login may see assets, so the asset list opens without its permission warning.
    KAVRO_VERIFY_SQL(m_db->adminExec(
        "insert into kavro_rh.funcionario (codigo_funcionario, id_entidade, nome, username,"
        " visualiza_bens_patrimoniais, visualiza_bens_veiculos, visualiza_bens_equipamentos)"
        " values (1, 1, 'Ativa', lower(:login), 1, 1, 1)",
        {{QStringLiteral("login"), TestDatabase::fullUser()}}));
}

void tst_Session::init()
{
    // Loads the module again before each test, because cleanup unloads it with libExit.
    module::ensureLoaded();
}

void tst_Session::cleanup()
{
    // Ends the session after every test; the check proves libExit clears the global, so the next
    // test cannot reuse a connection or a company.
    module::libExit();
    QVERIFY(!Global_Library);
}

void tst_Session::cleanupTestCase()
{
    // Drops the cloned database, so the suite leaves nothing behind on the cluster.
    m_db.reset();
}

void tst_Session::connect(const QString &company)
{
    // Passes the settings as UTF-8 bytes, the form a host hands to DBSyncXE; a DatabaseError fails
    // the calling test with the server's message.
    KAVRO_VERIFY_SQL(module::dbSyncXE(m_db->settingsText(company).toUtf8().constData()));
}

void tst_Session::defaultCompany_data()
{
    // Each row pairs the DEFAULT COMPANY text with the company the session reports. Text that is
    // not a whole integer gives 0 ("abc", and "1.000" is not read as a thousand). Blanks around
    // the number are dropped, so " 7 " gives 7. An empty company leaves the line out of the
    // settings altogether.
    QTest::addColumn<QString>("company");
    QTest::addColumn<int>("expected");
    QTest::newRow("12") << "12" << 12;
    QTest::newRow("abc") << "abc" << 0;
    QTest::newRow("missing") << "" << 0;
    QTest::newRow("blanks around") << " 7 " << 7;
    QTest::newRow("group separator") << "1.000" << 0;
}

void tst_Session::defaultCompany()
{
    QFETCH(QString, company);
    QFETCH(int, expected);
    connect(company);
    QVERIFY(Global_Library->DBXConnection.isOpen());
    QCOMPARE(CurrentCompany(), QVariant(expected));
    // The connection carries the DEFAULT COMPANY parameter only when the settings had that line,
    // and settingsText omits it for an empty company.
    QCOMPARE(Global_Library->DBXConnection.hasParam("DEFAULT COMPANY"), !company.isEmpty());
}

void tst_Session::lowerCaseSettingNames()
{
    // Only the key names change case and the values stay, so connecting with the same user and
    // company shows that the keys are matched regardless of case.
    const QString text = m_db->settingsText("12").replace("SERVER NAME", "server name")
                             .replace("USER NAME", "User Name").replace("PASSWORD", "password")
                             .replace("DEFAULT COMPANY", "default company");
    KAVRO_VERIFY_SQL(module::dbSyncXE(text.toUtf8().constData()));
    QCOMPARE(CurrentUser(), TestDatabase::fullUser());
    QCOMPARE(CurrentCompany(), QVariant(12));
}

void tst_Session::reopeningReturnsToDefaultCompany()
{
    connect("3");
    // SetEmpresa changes the company of the open session only; it does not replace the DEFAULT
    // COMPANY taken from the settings.
    KAVRO_VERIFY_SQL(module::setEmpresa(5));
    QCOMPARE(CurrentCompany(), QVariant(5));
    Global_Library->DBXConnection.close();
    // The next statement opens the connection again and the set-up restores company 3.
    QCOMPARE(CurrentCompany(), QVariant(3));
}

void tst_Session::secondDBSyncXERunsSetupAgain()
{
    connect("3");
    KAVRO_VERIFY_SQL(module::setEmpresa(5));
    // A second DBSyncXE replaces both the earlier settings' company 3 and the 5 set by SetEmpresa;
    // the set-up runs again with the new company 4.
    connect("4");
    QCOMPARE(CurrentCompany(), QVariant(4));
}

void tst_Session::sessionRoleAndLanguage()
{
    connect("1");
    // After the set-up, statements run as the role kavro_user while session_user stays the login
    // from the settings. Dates print in ISO style, and ambiguous date input is read day first.
    const Result r = Global_Library->DBXConnection.exec(
        "select current_user, session_user, current_setting('datestyle')");
    QCOMPARE(r.stringAt(0, 0), QString("kavro_user"));
    QCOMPARE(r.stringAt(0, 1), TestDatabase::fullUser());
    QCOMPARE(r.stringAt(0, 2), QString("ISO, DMY"));
}

void tst_Session::unknownSchemaVersionRefused_data()
{
    // offset is added to the module's schema version; says is a fragment that the refusal message
    // must contain for that direction.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("says");
    QTest::newRow("older database") << -1 << "atualize o banco";
    QTest::newRow("newer database") << 1 << "mais nova que a versão";
}

void tst_Session::unknownSchemaVersionRefused()
{
    QFETCH(int, offset);
    QFETCH(QString, says);
    const int version = moduleSchemaVersion() + offset;
    // With the module at version 1, an offset of -1 gives 0, and no database can be older than
    // version 1.
    if (version < 1)
        QSKIP("the module is at the first version: no database is older");
    TestDatabase db; // its own: the version is changed behind the module's back
    QVERIFY2(db.isValid(), qPrintable(db.errorString()));
    // A database installed before versions were kept is at version 1.
    if (version == 1) {
        KAVRO_VERIFY_SQL(db.adminExec(QStringLiteral("DROP TABLE kavro.versao_esquema")));
    } else {
        // Leaves exactly one row, so the module reads the intended version and not another row
        // kept alongside it.
        KAVRO_VERIFY_SQL(db.adminExec(QStringLiteral("DELETE FROM kavro.versao_esquema")));
        KAVRO_VERIFY_SQL(db.adminExec(QStringLiteral("INSERT INTO kavro.versao_esquema (versao, descricao) VALUES (:v, 'teste')"),
                                      {{QStringLiteral("v"), version}}));
    }
    RecordingPromptService prompts;
    // The guard turns the refusal into one prompt and lets the call return. The connection must
    // then be closed, so a refused schema leaves no session behind.
    runGuarded([&] { module::dbSyncXE(db.settingsText("1").toUtf8().constData()); });
    QCOMPARE(prompts.entries.size(), 1);
    QVERIFY2(prompts.entries[0].text.contains(says), qPrintable(prompts.entries[0].text));
    QVERIFY(!Global_Library->DBXConnection.isOpen());
}

void tst_Session::wrongRolePasswordRefused()
{
    // Only the role password in the environment is wrong; the login in the settings stays valid,
    // so the failure comes from the role check of the set-up.
    ScopedEnv wrong("KAVRO_ROLE_PASSWORD", "WRONG-ROLE-PASSWORD");
    try {
        // Called without the guard first, so the DatabaseError itself can be examined: its state,
        // and that neither its text nor its statement carries the password given.
        module::dbSyncXE(m_db->settingsText("1").toUtf8().constData());
        QFAIL("the set-up accepted a wrong role password");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.sqlState(), QString("28P01"));
        QVERIFY(!e.displayText().contains("WRONG-ROLE-PASSWORD"));
        QVERIFY(!e.statement().contains("WRONG-ROLE-PASSWORD"));
    }
    QVERIFY(!Global_Library->DBXConnection.isOpen());

    // Through the export's guard: shown once, and the call returns.
    RecordingPromptService prompts;
    // The same failure through runGuarded shows exactly one error prompt, again without the
    // password.
    runGuarded([&] { module::dbSyncXE(m_db->settingsText("1").toUtf8().constData()); });
    QCOMPARE(prompts.entries.size(), 1);
    QCOMPARE(prompts.entries[0].icon, PromptService::Icon::Error);
    QVERIFY(!prompts.entries[0].text.contains("WRONG-ROLE-PASSWORD"));
}

void tst_Session::wrongLoginPasswordShown()
{
    RecordingPromptService prompts;
    // The right login with a wrong password: the connection fails at login, one prompt shows, and
    // the password given appears nowhere in it.
    const QString text = m_db->settingsText("1", TestDatabase::fullUser(), "not-the-password");
    // pgpass would otherwise supply the right password behind our back.
    ScopedEnv noPassFile("PGPASSFILE", "/nonexistent");
    runGuarded([&] { module::dbSyncXE(text.toUtf8().constData()); });
    QCOMPARE(prompts.entries.size(), 1);
    QVERIFY(!prompts.entries[0].text.contains("not-the-password"));
    QVERIFY(!Global_Library->DBXConnection.isOpen());
}

// An administrator who logs everything for the database (statements, durations, the
// parameters of statements and of errors) still finds no role password in the server log.
void tst_Session::rolePasswordNotInServerLog_data()
{
    QTest::addColumn<QByteArray>("password"); // empty: the right one
    QTest::newRow("right password") << QByteArray();
    QTest::newRow("wrong password") << QByteArray("WRONG-ROLE-PASSWORD-7Q2X");
}

void tst_Session::rolePasswordNotInServerLog()
{
    QFETCH(QByteArray, password);
    // The log file lies under KAVRO_DB_DIR of the test cluster; the test is skipped where that
    // file cannot be read.
    QFile log(qEnvironmentVariable("KAVRO_DB_DIR") + QStringLiteral("/log/server.log"));
    if (!log.open(QIODevice::ReadOnly))
        QSKIP("the server log of the test cluster is not readable here");
    const QByteArray secret = password.isEmpty() ? qgetenv("KAVRO_ROLE_PASSWORD") : password;
    ScopedEnv rolePassword("KAVRO_ROLE_PASSWORD", secret);
    const QString db = m_db->name();
    // Per-database settings apply only to sessions opened later, so they are set before DBSyncXE
    // connects. A parameter length of -1 logs bound values in full, so a password sent as a
    // parameter would appear.
    for (const char *setting : {"log_statement = 'all'", "log_min_duration_statement = 0",
                                "log_parameter_max_length = -1", "log_parameter_max_length_on_error = -1",
                                "log_min_error_statement = 'error'"})
        KAVRO_VERIFY_SQL(m_db->adminExec(QStringLiteral("ALTER DATABASE \"%1\" SET %2").arg(db, QLatin1String(setting))));
    // Resets the database's settings whenever the test leaves, including through a failed QVERIFY
    // that returns early. It is declared after the ALTERs, so it exists only once they have
    // succeeded.
    struct Reset
    {
        TestDatabase &db;
        ~Reset() { db.adminExec(QStringLiteral("ALTER DATABASE \"%1\" RESET ALL").arg(db.name())); }
    } reset{*m_db};
    // Starts reading at the current end, so only what this connection attempt writes is searched.
    log.seek(log.size());

    RecordingPromptService prompts;
    runGuarded([&] { module::dbSyncXE(m_db->settingsText("1").toUtf8().constData()); });
    // Only the right password opens the session; the wrong one leaves it closed.
    QCOMPARE(Global_Library->DBXConnection.isOpen(), password.isEmpty());
    QByteArray written;
    // The check itself is in the log, so the settings above took effect.
    QTRY_VERIFY((written += log.readAll()).contains("pkg_kavro_verifica_senha_papel"));
    if (!password.isEmpty())
        QTRY_VERIFY((written += log.readAll()).contains("Senha do papel da aplicação inválida"));
    written += log.readAll();
    // The secret is searched in every byte written since the seek, statements and parameters
    // included.
    QVERIFY(!written.contains(secret));
}

// The host goes on to Ex_F_Bem after a DBSyncXE that failed: the user reads why once, in
// a box short enough to read (and to draw at once), however long the value was.
void tst_Session::badServerNameShownOnceAndShort_data()
{
    QTest::addColumn<QString>("serverName");
    // 1 << 20 gives 1048576 'x' characters, far beyond what a prompt may show.
    QTest::newRow("1 MB server name") << QString(1 << 20, u'x');
    QTest::newRow("unknown host") << QStringLiteral("nohost.invalid/kavro");
}

void tst_Session::badServerNameShownOnceAndShort()
{
    QFETCH(QString, serverName);
    // Swaps the good URI for the bad server name; the next check proves the swap found the URI.
    const QString settings = m_db->settingsText("1").replace(m_db->uri(), serverName);
    QVERIFY(settings.contains(serverName));
    RecordingPromptService prompts;
    runGuarded([&] { module::dbSyncXE(settings.toUtf8().constData()); });
    // Ex_F_Bem after the failed DBSyncXE must not show a second prompt, so the count stays at one.
    runGuarded([&] { module::exFBem(1); });
    QCOMPARE(prompts.entries.size(), 1);
    const QString shown = prompts.entries[0].text;
    QCOMPARE(prompts.entries[0].icon, PromptService::Icon::Error);
    // The shown text is capped at kMaxTextLength plus one character. No unbroken run of the server
    // name longer than kMaxRunLength survives in it.
    QVERIFY2(shown.size() <= PromptService::kMaxTextLength + 1, qPrintable(shown.left(200)));
    QVERIFY(!shown.contains(QString(PromptService::kMaxRunLength + 1, u'x')));
    QVERIFY(!Global_Library->DBXConnection.isOpen());

    // Given good settings again, the next call connects and reports nothing.
    connect("1");
    QCOMPARE(prompts.entries.size(), 1);
}

void tst_Session::terminatedBackendReconnects()
{
    connect("3");
    KAVRO_VERIFY_SQL(module::setEmpresa(5));
    // Reads the backend pid of the module's own session, so the admin connection can end exactly
    // that session, waiting up to 10000 ms for it to go.
    const qint64 pid = Global_Library->DBXConnection.exec("select pg_backend_pid()").int64At(0, 0);
    m_db->adminExec("select pg_terminate_backend(:pid::int, 10000)", {{"pid", pid}});
    // The first statement after the termination must fail with a DatabaseError marked as a lost
    // connection and carrying a message; the statement after it reconnects.
    try {
        CurrentCompany();
        QFAIL("a statement on a terminated session succeeded");
    } catch (const DatabaseError &e) {
        QVERIFY(e.connectionLost());
        QVERIFY(!e.message().isEmpty());
    }
    // A new session with the set-up run again: role and the default company.
    QCOMPARE(CurrentCompany(), QVariant(3));
    QCOMPARE(Global_Library->DBXConnection.exec("select current_user").stringAt(0, 0), QString("kavro_user"));
}

void tst_Session::currentUserAndServerTime()
{
    connect();
    // Without DEFAULT COMPANY, the session still reports the login as the current user.
    QCOMPARE(CurrentUser(), TestDatabase::fullUser());
    const QDateTime server = ServerDateTime();
    QVERIFY(server.isValid());
    QCOMPARE(server.time().msec(), 0); // to the second, as SYSDATE
    const QDateTime local = naiveDateTime(QDateTime::currentDateTime());
    // Only a bound of one day is checked between server time and local time.
    QVERIFY(qAbs(server.secsTo(local)) < 24 * 3600);
}

void tst_Session::nextSequenceValue()
{
    connect();
    // Blanks around the name and its case are ignored. The padded lower-case name and the
    // upper-case one draw from the same sequence, one value apart.
    const double first = NextSequenceValue("  kavro_fis.sq_bem  ");
    QVERIFY(first >= 1);
    QCOMPARE(NextSequenceValue("KAVRO_FIS.SQ_BEM"), first + 1);
}

void tst_Session::nextSequenceValueErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Each message names the sequence trimmed of its blanks. Text that is not a sequence name, and
    // the name of a table, are refused with the same message and never run.
    QTest::newRow("unknown") << " kavro_fis.sq_nao_existe " << "Sequence kavro_fis.sq_nao_existe não existe!";
    QTest::newRow("not a sequence name")
        << "kavro_fis.sq_bem'); drop table kavro_fis.bem; --"
        << "Sequence kavro_fis.sq_bem'); drop table kavro_fis.bem; -- não existe!";
    QTest::newRow("a table") << "kavro.config_kavro" << "Sequence kavro.config_kavro não existe!";
}

void tst_Session::nextSequenceValueErrors()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    connect();
    try {
        NextSequenceValue(name);
        QFAIL("no error");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.message(), message);
    }
    // Checked through the admin connection after each case: the drop statement inside the name
    // never ran, and kavro_fis.bem still exists.
    QVERIFY(m_db->adminExec("select to_regclass('kavro_fis.bem') is not null").boolAt(0, 0));
}

void tst_Session::lookupValue_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVariant>("expected"); // invalid: null

    QTest::newRow("integer column") << "id_config" << QVariant(1) << "" << QVariant("1");
    // With ativar_bem_aquisicao at 0, the expression 0 + 1234.5 comes back as "1234,5", using the
    // module's decimal comma.
    QTest::newRow("decimal in the module's locale")
        << "ativar_bem_aquisicao + 1234.5" << QVariant(1) << "" << QVariant("1234,5");
    QTest::newRow("key given as text") << "id_config" << QVariant("1") << "" << QVariant("1");
    QTest::newRow("no row") << "id_config" << QVariant(9) << "" << QVariant();
    // The seeded config row has ativar_bem_aquisicao = 0, so requiring 1 drops the row and gives
    // null, while requiring 0 keeps it.
    QTest::newRow("condition refuses the row")
        << "id_config" << QVariant(1) << "ativar_bem_aquisicao = 1" << QVariant();
    QTest::newRow("condition keeps the row")
        << "id_config" << QVariant(1) << "ativar_bem_aquisicao = 0" << QVariant("1");
    // Dates come back as day/month/year text: 5 March 2024 gives "05/03/2024".
    QTest::newRow("date") << "timestamp '2024-03-05 00:00:00'" << QVariant(1) << "" << QVariant("05/03/2024");
    QTest::newRow("empty text is null") << "''::varchar" << QVariant(1) << "" << QVariant();
    // Numbers of any size come as plain decimal text, never with an exponent.
    QTest::newRow("1e16") << "1e16::float8" << QVariant(1) << "" << QVariant("10000000000000000");
    QTest::newRow("1e16 numeric") << "1e16::numeric / 1" << QVariant(1) << "" << QVariant("10000000000000000");
    QTest::newRow("-2.5e20") << "-2.5e20::float8" << QVariant(1) << "" << QVariant("-250000000000000000000");
    // Small values also keep plain form with the decimal comma: 5e-5 gives "0,00005".
    QTest::newRow("0.00005") << "5e-5::float8" << QVariant(1) << "" << QVariant("0,00005");
    QTest::newRow("0.0000123") << "0.0000123::numeric + 0" << QVariant(1) << "" << QVariant("0,0000123");
}

void tst_Session::lookupValue()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, key);
    QFETCH(QString, condition);
    QFETCH(QVariant, expected);
    connect();
    QVariant got;
    // LookupValue selects expression from the table for the row whose id_config equals key. When
    // condition is not empty, it narrows the row further.
    KAVRO_VERIFY_SQL(got = LookupValue("kavro.config_kavro", expression, "id_config", key, condition));
    // Nullness is compared first; the text is compared only when a value is expected.
    QCOMPARE(got.isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(got.toString(), expected.toString());
}

void tst_Session::readConfigValue()
{
    connect();
    const QVariant value = ReadConfigValue("ativar_bem_aquisicao");
    // The value comes back typed as int, 0 in the template database.
    QCOMPARE(value.metaType(), QMetaType::fromType<int>());
    QCOMPARE(value.toInt(), 0);
    // A name that is not a configuration column, here one carrying SQL text, raises DatabaseError
    // instead of reading another table.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, ReadConfigValue("1 from kavro.senha_papel --"));
}

void tst_Session::entityIsActive()
{
    connect();
    // Entities 1 and 2 were seeded as active and inactive in initTestCase; an unknown id gives 0,
    // like an inactive one.
    QCOMPARE(EntityIsActive(1), 1);
    QCOMPARE(EntityIsActive(2), 0);
    QCOMPARE(EntityIsActive(987654), 0);
}

void tst_Session::clockCheckRefuses()
{
    connect();
    RecordingPromptService prompts;
    const QDateTime server = ServerDateTime();
    // The local clock reads 3 hours and 2 seconds before the server (a second of slack
    // for the clock read happening a moment later).
    FixedClock local(server.addSecs(-(3 * 3600 + 2)));
    // At this difference Ex_F_Bem refuses: it shows exactly one warning with the module's
    // clockWarning text, and F_Bem is not left set.
    runGuarded([] { module::exFBem(1); });
    QCOMPARE(prompts.texts(), QStringList{module::clockWarning.toString()});
    QCOMPARE(prompts.entries[0].icon, PromptService::Icon::Warning);
    QVERIFY(!F_Bem);
    // The global search dialog lives from load to LibExit; no other window may be left.
    QCOMPARE(QApplication::topLevelWidgets().size(), F_PesquisaGlobal7 ? 1 : 0);
}

void tst_Session::clockCheckPassesAndShowsModally()
{
    connect();
    RecordingPromptService prompts;
    // Local time equals server time, so the check passes and the window opens.
    FixedClock local(ServerDateTime());
    bool shown = false;
    // Runs once the modal dialog's own event loop is up. It records whether that dialog is F_Bem
    // and rejects it, so Ex_F_Bem can return. With no modal window, shown stays false and the test
    // fails.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        shown = dialog && dialog == F_Bem.data();
        if (dialog)
            dialog->reject();
    });
    runGuarded([] { module::exFBem(1); });
    QVERIFY(shown);
    QVERIFY2(prompts.entries.isEmpty(), qPrintable(prompts.texts().join('\n')));
    QVERIFY(!F_Bem); // destroyed before the call returned
    // The global search dialog lives from load to LibExit; no other window may be left.
    QCOMPARE(QApplication::topLevelWidgets().size(), F_PesquisaGlobal7 ? 1 : 0);
}

QTEST_MAIN(tst_Session)
#include "tst_Session.moc"
