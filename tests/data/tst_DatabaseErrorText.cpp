// Database refusals as a user reads them: real refusals from the server, each mapped to
// its Portuguese sentence, with the server's own words kept for "Detalhes".
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/DatabaseErrorText.h"

#include "TestDatabase.h"

#include <QtTest>

using namespace kavro;
using Operation = DatabaseErrorText::Operation;

Q_DECLARE_METATYPE(kavro::DatabaseErrorText::Operation)

class tst_DatabaseErrorText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusals_data();
    void refusals();
    void concurrentChangeOfTheSameRow();
    void lostConnectionKeepsItsOwnSentence();
    void failedConnection();
    void refusedLogin();
    void recordText_data();
    void recordText();

private:
    std::unique_ptr<Connection> connect(const QString &role = QString());
    DatabaseError refusal(Connection &c, const QString &statement);
    std::unique_ptr<TestDatabase> m_db;
};

void tst_DatabaseErrorText::initTestCase()
{
    QString why;
    if (!TestDatabase::available(&why))
        QSKIP(qPrintable(why));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    const QStringList setup{
        "CREATE SCHEMA teste",
        "GRANT USAGE ON SCHEMA teste TO PUBLIC",
        "CREATE TABLE teste.pai (id numeric(5) PRIMARY KEY)",
        "CREATE TABLE teste.bem_agregado (id numeric(5) PRIMARY KEY, pai numeric(5) REFERENCES teste.pai,"
        " nome varchar(5) NOT NULL, valor numeric(3,1), CONSTRAINT ck_valor_positivo CHECK (valor >= 0))",
        "INSERT INTO teste.pai VALUES (1)",
        "INSERT INTO teste.bem_agregado VALUES (1, 1, 'A', 1)",
        "CREATE TABLE teste.sem_acesso (id numeric(5))",
        "CREATE TABLE teste.por_linha (id numeric(5))",
        "ALTER TABLE teste.por_linha ENABLE ROW LEVEL SECURITY",
        "ALTER TABLE teste.por_linha FORCE ROW LEVEL SECURITY",
        "CREATE POLICY positivos ON teste.por_linha USING (true) WITH CHECK (id > 0)",
        "GRANT SELECT, INSERT ON teste.por_linha TO PUBLIC",
    };
    for (const QString &sql : setup)
        KAVRO_VERIFY_SQL(m_db->adminExec(sql));
}

void tst_DatabaseErrorText::cleanupTestCase()
{
    m_db.reset();
}

std::unique_ptr<Connection> tst_DatabaseErrorText::connect(const QString &role)
{
    auto c = std::make_unique<Connection>();
    c->setDatabase(m_db->uri());
    c->setUserName(qEnvironmentVariable("KAVRO_ADMIN_USER"));
    if (!role.isEmpty())
        c->exec(QStringLiteral("SET ROLE %1").arg(role));
    return c;
}

DatabaseError tst_DatabaseErrorText::refusal(Connection &c, const QString &statement)
{
    try {
        c.exec(statement);
    } catch (const DatabaseError &e) {
        return e;
    }
    return DatabaseError(QStringLiteral("(the statement was accepted)"));
}

void tst_DatabaseErrorText::refusals_data()
{
    QTest::addColumn<QString>("role"); // empty: the administrator
    QTest::addColumn<QString>("statement");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("sqlState");
    QTest::addColumn<QString>("sentence");

    const QString user = TestDatabase::fullUser();
    QTest::newRow("foreign key, delete of a row others point at")
        << "" << "DELETE FROM teste.pai WHERE id = 1" << Operation::Delete << "23503"
        << "Não foi possível excluir o bem 77: existem bens agregados ligados a ele. "
           "Exclua ou desvincule esses registros primeiro.";
    QTest::newRow("foreign key, delete told by the server alone")
        << "" << "DELETE FROM teste.pai WHERE id = 1" << Operation::Unknown << "23503"
        << "Não foi possível excluir o bem 77: existem bens agregados ligados a ele. "
           "Exclua ou desvincule esses registros primeiro.";
    QTest::newRow("foreign key, code that does not exist")
        << "" << "INSERT INTO teste.bem_agregado VALUES (2, 99, 'B', 1)" << Operation::Insert << "23503"
        << "Não foi possível gravar o bem 77: o valor 99 informado em PAI não existe no cadastro correspondente.";
    QTest::newRow("unique")
        << "" << "INSERT INTO teste.pai VALUES (1)" << Operation::Insert << "23505"
        << "Não foi possível gravar o bem 77: já existe outro registro com ID igual a 1. Informe outro valor.";
    QTest::newRow("not null")
        << "" << "INSERT INTO teste.bem_agregado VALUES (3, 1, NULL, 1)" << Operation::Insert << "23502"
        << "Não foi possível gravar o bem 77: o campo NOME deve ser preenchido.";
    QTest::newRow("check")
        << "" << "UPDATE teste.bem_agregado SET valor = -1" << Operation::Update << "23514"
        << "Não foi possível gravar o bem 77: um valor não é aceito pela regra ck_valor_positivo do banco de dados.";
    QTest::newRow("too long")
        << "" << "UPDATE teste.bem_agregado SET nome = 'ABCDEFGH'" << Operation::Update << "22001"
        << "Não foi possível gravar o bem 77: um texto é maior do que o campo permite. Abrevie-o e grave de novo.";
    QTest::newRow("overflow")
        << "" << "UPDATE teste.bem_agregado SET valor = 1000" << Operation::Update << "22003"
        << "Não foi possível gravar o bem 77: um número é grande demais para o campo. Confira os valores.";
    QTest::newRow("permission")
        << user << "SELECT * FROM teste.sem_acesso" << Operation::Unknown << "42501"
        << "Você não tem permissão para esta operação no banco de dados. Peça a liberação ao administrador.";
    QTest::newRow("row security")
        << user << "INSERT INTO teste.por_linha VALUES (-1)" << Operation::Insert << "42501"
        << "Você não tem permissão para gravar o bem 77 nesta empresa.";
    // The session's login (the administrator here) has no permission row: no right at all.
    QTest::newRow("a right of the login's permission row")
        << "" << "SELECT kavro.exige_permissao('EXCLUIR')" << Operation::Delete << "42501"
        << "Você não tem permissão para excluir bens.";
    QTest::newRow("authentication")
        << "" << "SELECT kavro.pkg_kavro_verifica_senha_papel('errada')" << Operation::Unknown << "28P01"
        << "O banco de dados não aceitou o usuário ou a senha.";
    QTest::newRow("a rule's own message stays")
        << "" << "DO $$ BEGIN RAISE EXCEPTION 'Bem com parcelas em aberto'; END $$" << Operation::Update
        << "P0001" << "Bem com parcelas em aberto";
}

void tst_DatabaseErrorText::refusals()
{
    QFETCH(QString, role);
    QFETCH(QString, statement);
    QFETCH(Operation, operation);
    QFETCH(QString, sqlState);
    QFETCH(QString, sentence);
    std::unique_ptr<Connection> c;
    KAVRO_VERIFY_SQL(c = connect(role));
    const DatabaseError error = refusal(*c, statement);
    QCOMPARE(error.sqlState(), sqlState);
    QCOMPARE(DatabaseErrorText::sentence(error, QStringLiteral("o bem 77"), operation), sentence);
    // The server's words are never lost: they are the details of a mapped refusal.
    if (DatabaseErrorText::isTranslated(error))
        QVERIFY2(DatabaseErrorText::details(error).startsWith(error.message()),
                 qPrintable(DatabaseErrorText::details(error)));
}

void tst_DatabaseErrorText::concurrentChangeOfTheSameRow()
{
    auto first = connect();
    auto second = connect();
    KAVRO_VERIFY_SQL(first->exec("BEGIN ISOLATION LEVEL REPEATABLE READ"));
    KAVRO_VERIFY_SQL(first->exec("SELECT * FROM teste.bem_agregado"));
    KAVRO_VERIFY_SQL(second->exec("UPDATE teste.bem_agregado SET valor = 2 WHERE id = 1"));
    const DatabaseError error = refusal(*first, "UPDATE teste.bem_agregado SET valor = 3 WHERE id = 1");
    first->exec("ROLLBACK");
    QCOMPARE(error.sqlState(), QString("40001"));
    QCOMPARE(DatabaseErrorText::sentence(error),
             QString("Outro usuário alterou os mesmos dados ao mesmo tempo; nada foi gravado. Tente de novo."));
}

void tst_DatabaseErrorText::lostConnectionKeepsItsOwnSentence()
{
    auto c = connect();
    const qint64 pid = c->exec("SELECT pg_backend_pid()").int64At(0, 0);
    m_db->adminExec("SELECT pg_terminate_backend(:pid::int, 10000)", {{"pid", pid}});
    const DatabaseError error = refusal(*c, "SELECT 1");
    QVERIFY(error.connectionLost());
    QCOMPARE(DatabaseErrorText::sentence(error), error.message());
    QVERIFY(error.message().startsWith(u"A conexão com o banco de dados foi perdida"));
}

void tst_DatabaseErrorText::failedConnection()
{
    Connection c;
    c.setDatabase(QStringLiteral("postgresql:///banco_que_nao_existe?host=%1&port=%2")
                      .arg(TestDatabase::host(), TestDatabase::port()));
    c.setUserName(qEnvironmentVariable("KAVRO_ADMIN_USER"));
    const DatabaseError error = refusal(c, "SELECT 1");
    QCOMPARE(DatabaseErrorText::sentence(error),
             QString("Não foi possível conectar ao banco de dados. Confira o servidor, o usuário e a senha."));
    QVERIFY(DatabaseErrorText::details(error).contains(u"banco_que_nao_existe"));
}

// A wrong login password and the module's own reason (no SERVER NAME) before any session.
void tst_DatabaseErrorText::refusedLogin()
{
    Connection c;
    c.setDatabase(m_db->uri());
    c.setUserName(TestDatabase::fullUser());
    c.setPassword(QStringLiteral("senha-errada"));
    const DatabaseError wrong = refusal(c, "SELECT 1");
    // A cluster that trusts its socket lets any password in: nothing to map then.
    if (wrong.sqlState().isEmpty() && wrong.message().startsWith(u"(the statement"))
        QSKIP("the test cluster does not check passwords");
    QCOMPARE(DatabaseErrorText::sentence(wrong), QString("O banco de dados não aceitou o usuário ou a senha."));

    Connection none;
    const DatabaseError own = refusal(none, "SELECT 1");
    QVERIFY(!DatabaseErrorText::isTranslated(own));
    QCOMPARE(DatabaseErrorText::sentence(own), own.message());
}

void tst_DatabaseErrorText::recordText_data()
{
    QTest::addColumn<QString>("noun");
    QTest::addColumn<bool>("feminine");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("asset") << "Bem" << false << "1234" << "o bem 1234";
    QTest::newRow("instalment") << "Parcela" << true << " 3 " << "a parcela 3";
    QTest::newRow("new row without code") << "Bem" << false << "" << "o bem";
    QTest::newRow("no name") << "" << false << "5" << "";
}

void tst_DatabaseErrorText::recordText()
{
    QFETCH(QString, noun);
    QFETCH(bool, feminine);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QCOMPARE(DatabaseErrorText::recordText(noun, feminine, key), text);
}

QTEST_MAIN(tst_DatabaseErrorText)
#include "tst_DatabaseErrorText.moc"
