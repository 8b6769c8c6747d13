// The connection against a real PostgreSQL: types, names, parameters, errors,
// transactions, set-up and lost sessions.
#include "data/Connection.h"
#include "data/DatabaseError.h"

#include "TestDatabase.h"

#include <QtTest>

using namespace kavro;

class tst_Connection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void typeMapping_data();
    void typeMapping();
    void nullKeepsItsType();
    void columnNames();
    void parameters_data();
    void parameters();
    void parameterRoundTrip_data();
    void parameterRoundTrip();
    void namedParameterUsedTwice();
    void missingParameter();
    void serverError();
    void transactions();
    void commitOfFailedTransaction();
    void changingParameterCloses();
    void setupRunsOnEveryOpening();
    void failedSetupLeavesClosed();
    void lostConnectionReconnects();
    void lostConnectionInsideTransaction();
    void serverNameForms_data();
    void serverNameForms();
    void hostileServerNames_data();
    void hostileServerNames();
    void userAndPasswordWin();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> connect(); // as the administrator, to the test database
};

void tst_Connection::initTestCase()
{
    QString why;
    if (!TestDatabase::available(&why))
        QSKIP(qPrintable(why));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
}

void tst_Connection::cleanupTestCase()
{
    m_db.reset();
}

std::unique_ptr<Connection> tst_Connection::connect()
{
    auto c = std::make_unique<Connection>();
    c->setDatabase(m_db->uri());
    c->setUserName(qEnvironmentVariable("KAVRO_ADMIN_USER"));
    return c;
}

void tst_Connection::typeMapping_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("numeric(2)") << "12::numeric(2)" << FieldType::Int8 << QVariant(12);
    QTest::newRow("numeric(4)") << "1234::numeric(4)" << FieldType::Int16 << QVariant(1234);
    QTest::newRow("numeric(8)") << "12345678::numeric(8)" << FieldType::Int32 << QVariant(12345678);
    QTest::newRow("numeric(9)") << "123456789::numeric(9)" << FieldType::Int64
                                << QVariant(qlonglong(123456789));
    QTest::newRow("numeric(15)") << "123456789012345::numeric(15)" << FieldType::Int64
                                 << QVariant(qlonglong(123456789012345));
    QTest::newRow("numeric(15,2)") << "1234.5::numeric(15,2)" << FieldType::Double << QVariant(1234.5);
    QTest::newRow("numeric(15,3)") << "0.125::numeric(15,3)" << FieldType::Double << QVariant(0.125);
    QTest::newRow("numeric(20)") << "12345678901234567890::numeric(20)" << FieldType::Decimal
                                 << QVariant(QString("12345678901234567890"));
    QTest::newRow("numeric, no typmod") << "12.5::numeric" << FieldType::Double << QVariant(12.5);
    QTest::newRow("sum") << "(select sum(x) from (values (1::numeric(15)), (2)) v(x))"
                         << FieldType::Double << QVariant(3.0);
    QTest::newRow("round") << "round(2.345, 2)" << FieldType::Double << QVariant(2.35);
    QTest::newRow("coalesce") << "coalesce(null::numeric(4), 3)" << FieldType::Double << QVariant(3.0);
    QTest::newRow("int2") << "7::int2" << FieldType::Int32 << QVariant(7);
    QTest::newRow("int4") << "7::int4" << FieldType::Int32 << QVariant(7);
    QTest::newRow("int8") << "7::int8" << FieldType::Int64 << QVariant(qlonglong(7));
    QTest::newRow("float8") << "0.1::float8" << FieldType::Double << QVariant(0.1);
    QTest::newRow("varchar") << "'São Paulo'::varchar(20)" << FieldType::String << QVariant(QString("São Paulo"));
    QTest::newRow("text") << "'abc'::text" << FieldType::String << QVariant(QString("abc"));
    QTest::newRow("name") << "'abc'::name" << FieldType::String << QVariant(QString("abc"));
    QTest::newRow("timestamp(0)") << "'2024-03-05 10:11:12'::timestamp(0)" << FieldType::DateTime
                                  << QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12), Qt::UTC));
    QTest::newRow("date") << "'2024-03-05'::date" << FieldType::DateTime
                          << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC));
    QTest::newRow("bytea") << "'\\x00ff41'::bytea" << FieldType::Blob
                           << QVariant(QByteArray("\x00\xff\x41", 3));
    QTest::newRow("bool") << "true" << FieldType::Bool << QVariant(true);
}

void tst_Connection::typeMapping()
{
    QFETCH(QString, expression);
    QFETCH(FieldType, type);
    QFETCH(QVariant, value);
    auto c = connect();
    Result r;
    KAVRO_VERIFY_SQL(r = c->exec("select " + expression + " as v"));
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(fieldTypeName(r.column(0).type), fieldTypeName(type));
    const QVariant got = r.value(0, 0);
    QCOMPARE(got.metaType(), metaTypeFor(type));
    QCOMPARE(got, value);
}

void tst_Connection::nullKeepsItsType()
{
    auto c = connect();
    const Result r = c->exec("select null::numeric(4) a, null::timestamp(0) b, null::varchar(3) c");
    for (int i = 0; i < 3; ++i) {
        QVERIFY(r.isNull(0, i));
        QVERIFY(r.value(0, i).isNull());
        QCOMPARE(r.value(0, i).metaType(), metaTypeFor(r.column(i).type));
    }
    QCOMPARE(r.column(0).type, FieldType::Int16);
}

void tst_Connection::columnNames()
{
    auto c = connect();
    const Result r = c->exec("select 1 as id_bem, 2 as \"Código\", 3 as \"MixedCase\", 4 as Descricao");
    const QStringList shown{"ID_BEM", "Código", "MixedCase", "DESCRICAO"};
    const QStringList server{"id_bem", "Código", "MixedCase", "descricao"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(r.column(i).name, shown[i]);
        QCOMPARE(r.column(i).serverName, server[i]);
    }
    QCOMPARE(r.columnIndex(u"Id_Bem"), 0);
    QCOMPARE(r.columnIndex(u"CÓDIGO"), 1);
    QCOMPARE(r.columnIndex(u"nenhuma"), -1);
    QCOMPARE(r.value(0, u"descricao").toInt(), 4);
}

void tst_Connection::parameters_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("serverType"); // what the server took the parameter for
    QTest::addColumn<bool>("isNull");
    // An untyped parameter takes its type from where it stands ("|| ''" makes it text);
    // pg_typeof alone cannot tell.

    QTest::newRow("double as numeric") << QVariant(12.5) << "numeric" << false;
    QTest::newRow("int as numeric") << QVariant(7) << "numeric" << false;
    QTest::newRow("int64 as numeric") << QVariant(qlonglong(1) << 40) << "numeric" << false;
    QTest::newRow("date-time as timestamp")
        << QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 0))) << "timestamp without time zone" << false;
    QTest::newRow("date as timestamp") << QVariant(QDate(2024, 3, 5)) << "timestamp without time zone" << false;
    QTest::newRow("text untyped") << QVariant(QString("abc")) << "text" << false;
    QTest::newRow("empty text is null") << QVariant(QString("")) << "text" << true;
    QTest::newRow("null double keeps numeric") << QVariant(QMetaType::fromType<double>()) << "numeric" << true;
    QTest::newRow("null date keeps timestamp")
        << QVariant(QMetaType::fromType<QDateTime>()) << "timestamp without time zone" << true;
    QTest::newRow("bytes as bytea") << QVariant(QByteArray("a\0b", 3)) << "bytea" << false;
}

void tst_Connection::parameters()
{
    QFETCH(QVariant, value);
    QFETCH(QString, serverType);
    QFETCH(bool, isNull);
    auto c = connect();
    Result r;
    const bool untyped = serverType == "text";
    const QString sql = untyped ? "select pg_typeof(:p || '')::text, :p::text is null"
                                : "select pg_typeof(:p)::text, :p is null";
    KAVRO_VERIFY_SQL(r = c->exec(sql, {{"p", value}}));
    QCOMPARE(r.stringAt(0, 0), serverType);
    QCOMPARE(r.boolAt(0, 1), isNull);
}

void tst_Connection::parameterRoundTrip_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("shortest double text") << "select :p::text" << QVariant(0.1) << QVariant("0.1");
    QTest::newRow("double equals numeric") << "select (:p = 12.50)::text" << QVariant(12.5) << QVariant("true");
    QTest::newRow("text against a number") << "select (12 = :p)::text" << QVariant(QString("12")) << QVariant("true");
    QTest::newRow("date-time") << "select :p::timestamp(3)"
                               << QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12, 345), Qt::UTC))
                               << QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12, 345), Qt::UTC));
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QTest::newRow("every byte") << "select :p" << QVariant(all) << QVariant(all);
    QTest::newRow("unicode text") << "select :p" << QVariant(QString("ação ñ €")) << QVariant(QString("ação ñ €"));
}

void tst_Connection::parameterRoundTrip()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    auto c = connect();
    Result r;
    KAVRO_VERIFY_SQL(r = c->exec(sql, {{"p", value}}));
    QCOMPARE(r.value(0, 0).toString(), expected.toString());
    if (expected.metaType() == QMetaType::fromType<QByteArray>())
        QCOMPARE(r.value(0, 0).toByteArray(), expected.toByteArray());
    if (expected.metaType() == QMetaType::fromType<QDateTime>())
        QCOMPARE(r.value(0, 0).toDateTime(), expected.toDateTime());
}

void tst_Connection::namedParameterUsedTwice()
{
    auto c = connect();
    const Result r = c->exec("select :a + :A, ':a'", {{"a", 2}});
    QCOMPARE(r.doubleAt(0, 0), 4.0);
    QCOMPARE(r.stringAt(0, 1), QString(":a"));
}

void tst_Connection::missingParameter()
{
    auto c = connect();
    try {
        c->exec("select :a, :b", {{"a", 1}});
        QFAIL("a statement ran without a value for :b");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.sqlState(), QString("07002"));
        QVERIFY(e.message().contains(":b"));
    }
}

void tst_Connection::serverError()
{
    auto c = connect();
    c->exec("create temporary table t_err (id int primary key)");
    c->exec("insert into t_err values (1)");
    const QString sql = "insert into t_err values (:id)";
    try {
        c->exec(sql, {{"id", 1}});
        QFAIL("duplicate key accepted");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.sqlState(), QString("23505"));
        QVERIFY(!e.message().isEmpty());
        QVERIFY(!e.detail().isEmpty());
        QCOMPARE(e.constraint(), QString("t_err_pkey"));
        QCOMPARE(e.statement(), sql);
        QVERIFY(!e.connectionLost());
    }
    // The connection goes on after an error.
    QCOMPARE(c->exec("select count(*) from t_err").int64At(0, 0), 1);
}

void tst_Connection::transactions()
{
    auto c = connect();
    c->exec("create temporary table t_tx (id int)");
    c->beginTransaction();
    QVERIFY(c->inTransaction());
    c->exec("insert into t_tx values (1)");
    c->rollback();
    QVERIFY(!c->inTransaction());
    QCOMPARE(c->exec("select count(*) from t_tx").int64At(0, 0), 0);

    c->beginTransaction(IsolationLevel::Serializable);
    QCOMPARE(c->exec("show transaction_isolation").stringAt(0, 0), QString("serializable"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, c->beginTransaction());
    c->exec("insert into t_tx values (1)");
    c->commit();
    QCOMPARE(c->exec("select count(*) from t_tx").int64At(0, 0), 1);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, c->commit());
}

void tst_Connection::commitOfFailedTransaction()
{
    auto c = connect();
    c->exec("create temporary table t_fail (id int)");
    c->beginTransaction();
    c->exec("insert into t_fail values (1)");
    QVERIFY_THROWS_EXCEPTION(DatabaseError, c->exec("select 1/0"));
    try {
        c->commit();
        QFAIL("commit of a failed transaction reported success");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.sqlState(), QString("25P02"));
    }
    QVERIFY(!c->inTransaction());
    QCOMPARE(c->exec("select count(*) from t_fail").int64At(0, 0), 0);
}

void tst_Connection::changingParameterCloses()
{
    auto c = connect();
    c->open();
    c->setParam("DEFAULT COMPANY", "3");
    QVERIFY(!c->isOpen());
    c->open();
    c->setParam("default company", "3"); // same value, any case: nothing changed
    QVERIFY(c->isOpen());
    QCOMPARE(c->param("Default Company"), QString("3"));
    c->setUserName(c->userName());
    QVERIFY(c->isOpen());
    c->setPassword("other");
    QVERIFY(!c->isOpen());
    c->setPassword(QString());
    c->open();
    c->removeParam("DEFAULT COMPANY");
    QVERIFY(!c->isOpen());
    QVERIFY(!c->hasParam("DEFAULT COMPANY"));
}

void tst_Connection::setupRunsOnEveryOpening()
{
    auto c = connect();
    int runs = 0;
    c->setSessionSetup([&](Connection &s) {
        ++runs;
        s.exec("select set_config('kavro.teste', :v, false)", {{"v", QString::number(runs)}});
    });
    QCOMPARE(c->exec("select current_setting('kavro.teste')").stringAt(0, 0), QString("1"));
    c->close();
    QCOMPARE(c->exec("select current_setting('kavro.teste')").stringAt(0, 0), QString("2"));
    QCOMPARE(runs, 2);
}

void tst_Connection::failedSetupLeavesClosed()
{
    auto c = connect();
    bool fail = true;
    c->setSessionSetup([&](Connection &s) {
        s.exec("select 1");
        if (fail)
            s.exec("select no_such_function()");
    });
    QVERIFY_THROWS_EXCEPTION(DatabaseError, c->exec("select 1"));
    QVERIFY(!c->isOpen());
    fail = false;
    QCOMPARE(c->exec("select 5").int64At(0, 0), 5);
}

void tst_Connection::lostConnectionReconnects()
{
    auto c = connect();
    int runs = 0;
    c->setSessionSetup([&](Connection &) { ++runs; });
    const qint64 pid = c->exec("select pg_backend_pid()").int64At(0, 0);
    QCOMPARE(runs, 1);
    // Waits until the backend is gone, so the next statement surely meets a dead session.
    m_db->adminExec("select pg_terminate_backend(:pid::int, 10000)", {{"pid", pid}});
    try {
        c->exec("select 1");
        QFAIL("a statement on a terminated session succeeded");
    } catch (const DatabaseError &e) {
        QVERIFY(e.connectionLost());
        QVERIFY(!e.message().isEmpty());
    }
    QVERIFY(!c->isOpen());
    const qint64 newPid = c->exec("select pg_backend_pid()").int64At(0, 0);
    QVERIFY(newPid != pid);
    QCOMPARE(runs, 2);
}

void tst_Connection::lostConnectionInsideTransaction()
{
    auto c = connect();
    c->beginTransaction();
    const qint64 pid = c->exec("select pg_backend_pid()").int64At(0, 0);
    m_db->adminExec("select pg_terminate_backend(:pid::int, 10000)", {{"pid", pid}});
    QVERIFY_THROWS_EXCEPTION(DatabaseError, c->exec("select 1"));
    // The rest of that transaction must not run on a fresh session as if nothing happened.
    try {
        c->exec("select 2");
        QFAIL("a statement of a lost transaction ran outside it");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.sqlState(), QString("08006"));
    }
    c->rollback();
    QCOMPARE(c->exec("select 3").int64At(0, 0), 3);
}

void tst_Connection::serverNameForms_data()
{
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<QString>("database");
    QTest::newRow("uri") << m_db->uri() << m_db->name();
    QTest::newRow("socket dir:port/database")
        << TestDatabase::host() + ":" + TestDatabase::port() + "/" + m_db->name() << m_db->name();
    QTest::newRow("service") << "kavro_teste" << m_db->name();
}

void tst_Connection::serverNameForms()
{
    QFETCH(QString, serverName);
    QFETCH(QString, database);
    // A service file of our own, pointing at this test's database.
    QTemporaryDir dir;
    QFile services(dir.filePath("pg_service.conf"));
    QVERIFY(services.open(QIODevice::WriteOnly));
    services.write(QString("[kavro_teste]\nhost=%1\nport=%2\ndbname=%3\n")
                       .arg(TestDatabase::host(), TestDatabase::port(), m_db->name())
                       .toUtf8());
    services.close();
    const bool wasSet = qEnvironmentVariableIsSet("PGSERVICEFILE");
    const QByteArray previous = qgetenv("PGSERVICEFILE");
    qputenv("PGSERVICEFILE", QFile::encodeName(services.fileName()));
    auto restore = qScopeGuard([&] {
        if (wasSet)
            qputenv("PGSERVICEFILE", previous);
        else
            qunsetenv("PGSERVICEFILE");
    });
    Connection c;
    c.setDatabase(serverName);
    c.setUserName(qEnvironmentVariable("KAVRO_ADMIN_USER"));
    Result r;
    KAVRO_VERIFY_SQL(r = c.exec("select current_database()"));
    QCOMPARE(r.stringAt(0, 0), database);
}

void tst_Connection::hostileServerNames_data()
{
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<bool>("connects");
    const QString tail = QString("?host=%1&port=%2")
                             .arg(QString(QUrl::toPercentEncoding(TestDatabase::host())),
                                  TestDatabase::port());
    QTest::newRow("uri with options and application_name")
        << "postgresql:///" + m_db->name() + tail
               + "&options=-c%20search_path%3Devil&application_name=evil"
        << true;
    QTest::newRow("conninfo") << "host=evil options=-csearch_path=evil" << false;
    QTest::newRow("quotes") << "'" + m_db->name() + "' options='-cx'" << false;
    QTest::newRow("dbname carrying a conninfo")
        << TestDatabase::host() + ":" + TestDatabase::port() + "/dbname=" + m_db->name()
               + " options=-csearch_path=evil"
        << false;
}

void tst_Connection::hostileServerNames()
{
    QFETCH(QString, serverName);
    QFETCH(bool, connects);
    Connection c;
    c.setDatabase(serverName);
    c.setUserName(qEnvironmentVariable("KAVRO_ADMIN_USER"));
    try {
        const Result r = c.exec("select current_setting('search_path'), current_setting('application_name')");
        QVERIFY2(connects, "connected with a hostile SERVER NAME");
        QVERIFY(!r.stringAt(0, 0).contains("evil"));
        QCOMPARE(r.stringAt(0, 1), QString("kavro_bens"));
    } catch (const DatabaseError &e) {
        QVERIFY2(!connects, qPrintable(e.message()));
        QVERIFY(!c.isOpen());
    }
}

void tst_Connection::userAndPasswordWin()
{
    // A user in the URI never replaces the connection's own user.
    const QString uri = m_db->uri().replace("postgresql://", "postgresql://kavro_nobody:x@");
    Connection c;
    c.setDatabase(uri);
    c.setUserName(qEnvironmentVariable("KAVRO_ADMIN_USER"));
    Result r;
    KAVRO_VERIFY_SQL(r = c.exec("select session_user"));
    QCOMPARE(r.stringAt(0, 0), qEnvironmentVariable("KAVRO_ADMIN_USER"));
}

QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_Connection.moc"
