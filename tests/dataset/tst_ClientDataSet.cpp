// The client data set over a real PostgreSQL: fetching, states and events, the change
// log and its apply, update modes and provider flags, locate, filter and order.
#include "Fixture.h"

#include "data/Abort.h"
#include "data/DataSource.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kavro;

// Each test gets a fresh fixture from init(), so every test starts from the same five items and
// two groups.
class tst_ClientDataSet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void openFetchesInBatches();
    void openErrors();
    void parametersOfEveryKind();
    void fieldsDescribeColumns();
    void emptyTextIsNull();
    void fieldsSurviveReopen();
    void queryOnItsOwn();
    void eventsInOrder();
    // Qt Test calls each _data slot to fill the rows for the test of the same name, and runs that
    // test once per row.
    void silentAbort_data();
    void silentAbort();
    void requiredFields();
    void applyWritesChangeLog();
    void applyIsOneRoundTrip();
    void applyWritesOnlyWhatChanged();
    void flagsKeepColumnsOut();
    void whereKeyVersusWhereAll_data();
    void whereKeyVersusWhereAll();
    void whereAllLeavesMemoAndBlobOut();
    void cancelUpdatesRestoresRows();
    void revertRecord();
    void locate_data();
    void locate();
    void locateFollowsChanges();
    void filterAndIndex();
    void filterByRows();
    void dataSourceRelays();
    void rowSignalsArePaired();
    void untouchedNewRowIsDropped();
    void nothingWrittenWithoutKey();
    void defaultsAreNoChange_data();
    void defaultsAreNoChange();
    void failedInsertLeavesNoRow_data();
    void failedInsertLeavesNoRow();
    void nulCharacterRefused_data();
    void nulCharacterRefused();

private:
    Connection &conn() { return m_db->admin(); }
    // Counts the matching ds_item rows on the server through the admin connection. It shows what
    // the database holds, not what the data set holds.
    int count(const QString &where);
    // Returns the first column of the first row, or an invalid QVariant when the statement returns
    // no rows.
    QVariant dbValue(const QString &sql);
    std::unique_ptr<TestDatabase> m_db;
};

void tst_ClientDataSet::initTestCase()
{
    QString why;
    // why receives the reason, which becomes the skip message when no database can be reached.
    if (!TestDatabase::available(&why))
        QSKIP(qPrintable(why));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
}

void tst_ClientDataSet::init()
{
    // Drops and recreates the three tables before every test, so no test sees another's writes.
    KAVRO_VERIFY_SQL(createFixture(conn()));
}

void tst_ClientDataSet::cleanupTestCase() { m_db.reset(); }

int tst_ClientDataSet::count(const QString &where)
{
    // where is appended as raw SQL text; every caller passes a literal condition.
    return int(conn().exec(QStringLiteral("SELECT count(*) FROM ds_item WHERE ") + where).int64At(0, 0));
}

QVariant tst_ClientDataSet::dbValue(const QString &sql)
{
    const Result r = conn().exec(sql);
    return r.rowCount() ? r.value(0, 0) : QVariant();
}

void tst_ClientDataSet::openFetchesInBatches()
{
    Chain c(conn());
    // With batches of two over five rows, progress is reported after each batch with the running
    // total: 2, 4, and then 5 for the last, partial batch.
    c.cds.setFetchBatchSize(2);
    QList<qint64> progress;
    c.cds.setFetchProgress([&](qint64 rows) { progress.append(rows); });
    KAVRO_VERIFY_SQL(c.cds.open());
    QCOMPARE(c.cds.recordCount(), 5);
    QCOMPARE(progress, (QList<qint64>{2, 4, 5}));
    // After open, the cursor is on the first row, id 1.
    QCOMPARE(c.cds.currentRow(), 0);
    QCOMPARE(c.cds.fieldByName(u"DESCRICAO").asString(), QStringLiteral("MESA"));
    QVERIFY(!conn().inTransaction()); // the fetch's own transaction is over
    c.cds.last();
    QCOMPARE(c.cds.fieldByName(u"ID").asInteger(), 5);

    // Inside a transaction the caller holds, the fetch leaves it open.
    c.cds.close();
    // The caller opens a transaction first, so the fetch must join it and not end it.
    conn().beginTransaction();
    KAVRO_VERIFY_SQL(c.cds.open());
    QVERIFY(conn().inTransaction());
    // The rows are already in memory, so rolling back does not empty the data set.
    conn().rollback();
    QCOMPARE(c.cds.recordCount(), 5);

    // A progress callback may stop a long read; nothing stays open behind it.
    c.cds.close();
    // Throws during the second batch, when the running count reaches 4.
    c.cds.setFetchProgress([](qint64 rows) {
        if (rows >= 4)
            throw Abort();
    });
    // The Abort leaves open() unchanged. The data set stays inactive and the fetch's own
    // transaction is closed.
    QVERIFY_THROWS_EXCEPTION(Abort, c.cds.open());
    QVERIFY(!c.cds.isActive());
    QVERIFY(!conn().inTransaction());
    // An empty callback lets the later opens run to the end.
    c.cds.setFetchProgress({});

    // A parameter narrows the rows as the statement says.
    c.cds.close();
    // DESDE = 4 keeps only ids 4 and 5, since the statement filters on I.ID >= :DESDE.
    c.query.setParam(QStringLiteral("DESDE"), QVariant(4));
    c.cds.open();
    QCOMPARE(c.cds.recordCount(), 2);
}

void tst_ClientDataSet::openErrors()
{
    Chain c(conn());
    // A statement the server refuses: the error with its statement, nothing left open.
    c.query.setSql(QStringLiteral("SELECT * FROM ds_nao_existe WHERE id = :ID"));
    c.query.setParam(QStringLiteral("ID"), 1);
    try {
        c.cds.open();
        QFAIL("opened a statement over a missing table");
    } catch (const DatabaseError &e) {
        // 42P01 is the PostgreSQL SQLSTATE for an undefined table.
        QCOMPARE(e.sqlState(), QStringLiteral("42P01"));
        QVERIFY(e.statement().contains(QStringLiteral("ds_nao_existe")));
    }
    QVERIFY(!c.cds.isActive());
    QVERIFY(!conn().inTransaction());
    // A parameter nobody set.
    c.query.setSql(QStringLiteral("SELECT * FROM ds_item WHERE id = :OUTRO"));
    // :OUTRO was never given a value, so open fails; the chain still leaves no transaction behind.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, c.cds.open());
    QVERIFY(!conn().inTransaction());
    // Inside the caller's transaction the failure is the caller's to roll back.
    c.query.setSql(QStringLiteral("SELECT * FROM ds_nao_existe"));
    conn().beginTransaction();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, c.cds.open());
    // The failed open leaves the caller's transaction open, so ending it is up to the caller.
    QVERIFY(conn().inTransaction());
    conn().rollback();
    // A good statement after all that opens normally.
    c.query.setSql(itemSelect);
    KAVRO_VERIFY_SQL(c.cds.open());
    QCOMPARE(c.cds.recordCount(), 5);
}

void tst_ClientDataSet::parametersOfEveryKind()
{
    Chain c(conn());
    // :D appears twice. The CAST(...) IS NULL branch turns the date condition off when the date
    // parameter is null.
    c.query.setSql(QStringLiteral(
        "SELECT id FROM ds_item WHERE (data >= :D OR CAST(:D AS timestamp) IS NULL) "
        "AND descricao LIKE :T AND valor > :V AND id_grupo = :G ORDER BY id"));
    struct Case { QVariant d, t, v, g; QList<int> ids; };
    // A worked case: the fourth row passes G as the text "1" and V = 0.1. Group 1 holds ids 1, 2
    // and 4, but id 4's value of 0.10 is not > 0.1, so {1, 2} remains. The third row keeps only id
    // 3: id 5 also ends in O and belongs to group 2, but its null date fails data >= :D.
    const Case cases[] = {
        {QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC), QStringLiteral("M%"), 1.5, 1, {1}},
        {QVariant(QMetaType::fromType<QDateTime>()), QStringLiteral("%"), 100.0, 2, {3, 5}},
        {QDate(2023, 1, 1), QStringLiteral("%O"), 0.05, qlonglong(2), {3}},
        {QVariant(QMetaType::fromType<QDateTime>()), QStringLiteral("%"), 0.1, QStringLiteral("1"), {1, 2}},
    };
    for (const Case &k : cases) {
        // Parameters are changed only while the data set is closed; each case then reopens with
        // the new values.
        c.cds.close();
        c.query.setParam(QStringLiteral("D"), k.d);
        c.query.setParam(QStringLiteral("T"), k.t);
        c.query.setParam(QStringLiteral("V"), k.v);
        c.query.setParam(QStringLiteral("G"), k.g);
        KAVRO_VERIFY_SQL(c.cds.open());
        QList<int> ids;
        for (c.cds.first(); !c.cds.eof(); c.cds.next())
            ids << c.cds.fieldByName(u"ID").asInteger();
        QCOMPARE(ids, k.ids);
    }
}

void tst_ClientDataSet::fieldsDescribeColumns()
{
    Chain c(conn());
    c.cds.open();
    struct Expect { const char *name; FieldType type; int size; bool required; };
    const Expect expected[] = {
        {"ID", FieldType::Int64, 0, true},        {"CODIGO", FieldType::Int64, 0, true},
        {"DESCRICAO", FieldType::String, 60, true}, {"VALOR", FieldType::Double, 0, false},
        {"ID_GRUPO", FieldType::Int64, 0, false}, {"OBS", FieldType::String, 0, false},
        {"FOTO", FieldType::Blob, 0, false},      {"DATA", FieldType::DateTime, 0, false},
        {"ATIVO", FieldType::Int8, 0, false},     {"DESC_GRUPO", FieldType::String, 40, true},
    };
    // Ten fields: the nine columns of I.* plus DESC_GRUPO from the join.
    QCOMPARE(c.cds.fieldCount(), int(std::size(expected)));
    for (const Expect &e : expected) {
        Field *f = c.cds.findField(QString::fromLatin1(e.name));
        QVERIFY2(f, e.name);
        QCOMPARE(f->type(), e.type);
        QCOMPARE(f->size(), e.size);
        // Required follows NOT NULL in the table, except for ATIVO, whose default lifts the
        // requirement. DESC_GRUPO is required because ds_grupo.nome is NOT NULL, even though it
        // comes through a LEFT JOIN.
        QVERIFY2(f->isRequired() == e.required, e.name);
        // Before any flag helper runs, every field has InUpdate and InWhere but not InKey.
        QCOMPARE(f->providerFlags(), ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere);
    }
    // Lower-case "obs" still finds OBS, and a text column counts as a memo.
    QVERIFY(c.cds.fieldByName(u"obs").isMemo());
    // name() is upper case, while serverName() keeps the column name as the server returned it.
    QCOMPARE(c.cds.fieldByName(u"ID").serverName(), QStringLiteral("id"));
    // A DateTime at midnight displays as day/month/year only.
    QCOMPARE(c.cds.fieldByName(u"DATA").displayText(), QStringLiteral("31/01/2024"));
    // fieldByName throws on an unknown name, whereas findField returns null.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, c.cds.fieldByName(u"NAO_EXISTE"));
}

void tst_ClientDataSet::emptyTextIsNull()
{
    conn().exec(QStringLiteral("UPDATE ds_item SET obs = '' WHERE id = 2"));
    Chain c(conn());
    c.cds.open();
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 2));
    QVERIFY(c.cds.fieldByName(u"OBS").isNull());
    c.cds.edit();
    // Setting an empty string makes the field null, both for text and for the numeric VALOR.
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral(""));
    QVERIFY(c.cds.fieldByName(u"DESCRICAO").isNull());
    c.cds.fieldByName(u"VALOR").setValue(QStringLiteral(""));
    QVERIFY(c.cds.fieldByName(u"VALOR").isNull());
    c.cds.cancel();
}

void tst_ClientDataSet::fieldsSurviveReopen()
{
    Chain c(conn());
    c.cds.open();
    Field *valor = &c.cds.fieldByName(u"VALOR");
    valor->setDisplayFormat(QStringLiteral("##,###,##0.00"));
    c.cds.close();
    c.cds.open();
    // Closing and reopening reuses the same Field objects, so the display format set before close
    // still applies.
    QCOMPARE(&c.cds.fieldByName(u"VALOR"), valor);
    // With this format, 150.5 shows as "150,50" and row 2's 250000.00 as "250.000,00": a comma
    // before the decimals and dots between the thousands.
    QCOMPARE(valor->displayText(), QStringLiteral("150,50"));
    QCOMPARE(c.cds.displayTextAt(2, valor->index()), QStringLiteral("250.000,00"));
}

void tst_ClientDataSet::queryOnItsOwn()
{
    // A Query on its own, with no provider or client data set over it, is read forward with
    // eof()/next().
    Query q(&conn());
    q.setSql(QStringLiteral("SELECT id, descricao FROM ds_item WHERE valor > :V ORDER BY id"));
    q.setParam(QStringLiteral("V"), 100.0);
    q.open();
    QStringList seen;
    while (!q.eof()) {
        seen << q.fieldByName(u"DESCRICAO").asString();
        q.next();
    }
    // valor > 100 keeps 150.50, 250000.00 and 99000.99; CADEIRA's 80.00 is left out.
    QCOMPARE(seen, (QStringList{"MESA", "CAMINHÃO", "FURGÃO"}));
    // The fields of a plain Query can be read but not written.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldByName(u"ID").setValue(1));

    Query u(&conn());
    u.setSql(QStringLiteral("UPDATE ds_item SET valor = :V WHERE id = :ID"));
    u.setParam(QStringLiteral("V"), 1.25);
    u.setParam(QStringLiteral("ID"), 4);
    // For a statement that returns no rows, exec() reports the number of rows it changed.
    QCOMPARE(u.exec().affectedRows(), 1);
    QCOMPARE(dbValue(QStringLiteral("SELECT valor::text FROM ds_item WHERE id = 4")).toString(), QStringLiteral("1.25"));
}

void tst_ClientDataSet::eventsInOrder()
{
    Chain c(conn());
    QStringList log;
    // The returned handler keeps log by reference and name by value, so each event logs its own
    // name.
    auto record = [&](const char *name) { return [&log, name](DataSet &) { log << QLatin1String(name); }; };
    c.query.events.afterOpen = record("query.afterOpen");
    DataSetEvents &e = c.cds.events;
    e.beforeOpen = record("beforeOpen");
    e.afterOpen = record("afterOpen");
    e.beforeInsert = record("beforeInsert");
    e.afterInsert = [&](DataSet &ds) {
        log << QStringLiteral("afterInsert");
        ds.fieldByName(u"ID").setValue(10); // a new row's defaults go here
        ds.fieldByName(u"CODIGO").setValue(110);
    };
    e.beforeEdit = record("beforeEdit");
    e.afterEdit = record("afterEdit");
    e.beforePost = record("beforePost");
    e.afterPost = record("afterPost");
    e.beforeCancel = record("beforeCancel");
    e.afterCancel = record("afterCancel");
    e.beforeDelete = record("beforeDelete");
    e.afterDelete = record("afterDelete");
    e.beforeScroll = record("beforeScroll");
    e.afterScroll = record("afterScroll");

    c.cds.open();
    // Opening the client data set opens the query through the provider, so the query's afterOpen
    // comes between the two open events; afterScroll then lands on the first row.
    QCOMPARE(log, (QStringList{"beforeOpen", "query.afterOpen", "afterOpen", "afterScroll"}));
    log.clear();
    c.cds.next();
    QCOMPARE(log, (QStringList{"beforeScroll", "afterScroll"}));
    log.clear();
    c.cds.edit();
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("CADEIRA AZUL"));
    c.cds.post();
    QCOMPARE(log, (QStringList{"beforeEdit", "afterEdit", "beforePost", "afterPost"}));
    log.clear();
    c.cds.append();
    QCOMPARE(c.cds.state(), DataSetState::Insert);
    QCOMPARE(c.cds.fieldByName(u"ID").asInteger(), 10);
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("NOVO"));
    // DESC_GRUPO is required here, since nothing in this test clears it, so it is filled for the
    // post that next() triggers.
    c.cds.fieldByName(u"DESC_GRUPO").setValue(QStringLiteral("X"));
    c.cds.next(); // moving posts the pending row first
    // append() logs beforeInsert and beforeScroll before its defaults in afterInsert, then
    // afterScroll; moving away adds beforePost and afterPost.
    QCOMPARE(log, (QStringList{"beforeInsert", "beforeScroll", "afterInsert", "afterScroll",
                               "beforePost", "afterPost"}));
    QCOMPARE(c.cds.state(), DataSetState::Browse);
    QCOMPARE(c.cds.recordCount(), 6);
    log.clear();
    c.cds.edit();
    c.cds.cancel();
    QCOMPARE(log, (QStringList{"beforeEdit", "afterEdit", "beforeCancel", "afterCancel"}));
    c.cds.first();
    log.clear();
    c.cds.deleteRecord();
    // Deleting moves the cursor to a surviving row, which fires afterScroll.
    QCOMPARE(log, (QStringList{"beforeDelete", "afterDelete", "afterScroll"}));
    QCOMPARE(c.cds.changeCount(), 3); // one change, one insertion, one deletion
}

void tst_ClientDataSet::silentAbort_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("beforeEdit") << "beforeEdit";
    QTest::newRow("beforePost") << "beforePost";
    QTest::newRow("beforeInsert") << "beforeInsert";
    QTest::newRow("beforeDelete") << "beforeDelete";
    QTest::newRow("beforeCancel") << "beforeCancel";
    QTest::newRow("beforeScroll") << "beforeScroll";
}

void tst_ClientDataSet::silentAbort()
{
    QFETCH(QString, event);
    Chain c(conn());
    c.cds.open();
    // Row 1 is CADEIRA, the value each case without edit mode must still show.
    c.cds.setCurrentRow(1);
    bool afterRan = false;
    // A before-handler that throws Abort has to stop the operation completely.
    const DataSetEvent refuse = [](DataSet &) { throw Abort(); };
    const DataSetEvent after = [&](DataSet &) { afterRan = true; };
    DataSetEvents &e = c.cds.events;
    DataSetState expectedState = DataSetState::Browse;
    std::function<void()> operation;
    if (event == u"beforeEdit") {
        e.beforeEdit = refuse;
        e.afterEdit = after;
        operation = [&] { c.cds.edit(); };
    } else if (event == u"beforePost") {
        c.cds.edit();
        c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("DIGITADO"));
        e.beforePost = refuse;
        e.afterPost = after;
        expectedState = DataSetState::Edit; // the row stays in edit with what was typed
        operation = [&] { c.cds.post(); };
    } else if (event == u"beforeInsert") {
        e.beforeInsert = refuse;
        e.afterInsert = after;
        operation = [&] { c.cds.insert(); };
    } else if (event == u"beforeDelete") {
        e.beforeDelete = refuse;
        e.afterDelete = after;
        operation = [&] { c.cds.deleteRecord(); };
    } else if (event == u"beforeCancel") {
        c.cds.edit();
        c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("DIGITADO"));
        e.beforeCancel = refuse;
        e.afterCancel = after;
        expectedState = DataSetState::Edit;
        operation = [&] { c.cds.cancel(); };
    } else {
        e.beforeScroll = refuse;
        e.afterScroll = after;
        operation = [&] { c.cds.next(); };
    }
    // The Abort escapes, and the row count, cursor position and change log all stay as they were
    // before the call.
    QVERIFY_THROWS_EXCEPTION(Abort, operation());
    QVERIFY(!afterRan);
    QCOMPARE(c.cds.state(), expectedState);
    QCOMPARE(c.cds.recordCount(), 5);
    QCOMPARE(c.cds.currentRow(), 1);
    QCOMPARE(c.cds.changeCount(), 0);
    if (expectedState == DataSetState::Edit)
        QCOMPARE(c.cds.fieldByName(u"DESCRICAO").asString(), QStringLiteral("DIGITADO"));
    else
        QCOMPARE(c.cds.fieldByName(u"DESCRICAO").asString(), QStringLiteral("CADEIRA"));
}

void tst_ClientDataSet::requiredFields()
{
    Chain c(conn());
    // Otherwise DESC_GRUPO would be required, since its source column is NOT NULL, and the post
    // below would also complain about it.
    c.query.events.afterOpen = [](DataSet &q) { setFlagFieldNone(q, {"DESC_GRUPO"}); };
    c.cds.open();
    QVERIFY(!c.cds.fieldByName(u"DESC_GRUPO").isRequired());
    c.cds.append();
    c.cds.fieldByName(u"ID").setValue(20);
    c.cds.fieldByName(u"CODIGO").setValue(120);
    try {
        // DESCRICAO is NOT NULL and was left empty, so the post throws a message that names the
        // field.
        c.cds.post();
        QFAIL("a row without DESCRICAO was posted");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.message(), QStringLiteral("Campo 'DESCRICAO' deve ter um valor"));
    }
    // The failed post keeps the new row in insert mode, so the user can complete it.
    QCOMPARE(c.cds.state(), DataSetState::Insert);
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("PRATELEIRA"));
    c.cds.post(); // ATIVO has a default: not required
    QCOMPARE(c.cds.applyUpdates(-1), 0);
    // ATIVO was never set, so the database default of 1 filled it.
    QCOMPARE(dbValue(QStringLiteral("SELECT ativo FROM ds_item WHERE id = 20")).toInt(), 1);
}

void tst_ClientDataSet::applyWritesChangeLog()
{
    Chain c(conn());
    c.query.events.afterOpen = [](DataSet &q) {
        // The key is ID, and the joined DESC_GRUPO is kept out of every statement.
        setFlagKey(q, {"ID"});
        setFlagFieldNone(q, {"DESC_GRUPO"});
    };
    c.cds.open();
    // Change row 1, delete row 2, insert a new one.
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 1));
    c.cds.edit();
    c.cds.fieldByName(u"VALOR").setValue(175.25);
    c.cds.fieldByName(u"DATA").setValue(QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC));
    c.cds.post();
    QCOMPARE(c.cds.updateStatus(), UpdateStatus::Modified);
    // After the post, oldValue still holds the value as fetched, 150.5; the WHERE of the update
    // uses the old values.
    QCOMPARE(c.cds.fieldByName(u"VALOR").oldValue().toDouble(), 150.5);
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 2));
    c.cds.deleteRecord();
    c.cds.append();
    c.cds.fieldByName(u"ID").setValue(6);
    c.cds.fieldByName(u"CODIGO").setValue(106);
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("ESTANTE"));
    c.cds.fieldByName(u"FOTO").setValue(QByteArray("\x00\xff\x10", 3));
    c.cds.post();
    QCOMPARE(c.cds.changeCount(), 3);

    // The three entries are one modified row, one deleted row and one inserted row.
    QCOMPARE(c.cds.applyUpdates(-1), 0);
    QCOMPARE(c.cds.changeCount(), 0);
    QCOMPARE(c.cds.updateStatus(), UpdateStatus::Unmodified);
    // The apply opened and committed its own transaction.
    QVERIFY(!conn().inTransaction());
    QCOMPARE(dbValue(QStringLiteral("SELECT valor::text || ' ' || data::text FROM ds_item WHERE id = 1")).toString(),
             QStringLiteral("175.25 2024-03-01 08:00:00"));
    QCOMPARE(count(QStringLiteral("id = 2")), 0);
    QCOMPARE(dbValue(QStringLiteral("SELECT descricao FROM ds_item WHERE id = 6")).toString(), QStringLiteral("ESTANTE"));
    QCOMPARE(dbValue(QStringLiteral("SELECT foto FROM ds_item WHERE id = 6")).toByteArray(), QByteArray("\x00\xff\x10", 3));
    QCOMPARE(dbValue(QStringLiteral("SELECT ativo FROM ds_item WHERE id = 6")).toInt(), 1);

    // The accepted values are the new originals: a second change finds the row again.
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 1));
    QCOMPARE(c.cds.fieldByName(u"VALOR").oldValue().toDouble(), 175.25);
    // The second apply, now in WhereAll mode, has to find row 1 using the values the first apply
    // accepted.
    c.provider.setUpdateMode(UpdateMode::WhereAll);
    c.cds.edit();
    c.cds.fieldByName(u"VALOR").setValue(10);
    c.cds.post();
    QCOMPARE(c.cds.applyUpdates(-1), 0);
    // numeric(15,2) renders 10 as "10.00".
    QCOMPARE(dbValue(QStringLiteral("SELECT valor::text FROM ds_item WHERE id = 1")).toString(), QStringLiteral("10.00"));
}

void tst_ClientDataSet::applyIsOneRoundTrip()
{
    Chain c(conn());
    c.query.events.afterOpen = [](DataSet &q) { setFlagKey(q, {"ID"}); };
    c.cds.open();
    // Adds 1000 to CODIGO in each of the five rows, which leaves five modified entries in the log.
    for (int i = 0; i < c.cds.recordCount(); ++i) {
        c.cds.setCurrentRow(i);
        c.cds.edit();
        c.cds.fieldByName(u"CODIGO").setValue(c.cds.fieldByName(u"CODIGO").asInteger() + 1000);
        c.cds.post();
    }
    c.cds.setCurrentRow(3);
    QSignalSpy reset(&c.cds, &DataSet::reset);
    QSignalSpy scrolled(&c.cds, &DataSet::scrolled);
    QCOMPARE(c.cds.applyUpdates(-1), 0);
    // Nothing a view shows changed: no reset, same row.
    QCOMPARE(reset.count(), 0);
    QCOMPARE(scrolled.count(), 0);
    QCOMPARE(c.cds.currentRow(), 3);
    const ApplyStats &s = c.cds.lastApplyStats();
    QCOMPARE(s.rows, 5);
    QCOMPARE(s.roundTrips, 1);
    // 1 + 5 * 3 + 1 = 17 statements, all sent in one round trip.
    QCOMPARE(s.statements, 1 + 5 * 3 + 1); // BEGIN, savepoint/statement/release per row, COMMIT
    QCOMPARE(count(QStringLiteral("codigo > 1000")), 5);
}

void tst_ClientDataSet::applyWritesOnlyWhatChanged()
{
    // A column changed behind our back stays as the other session left it: the UPDATE
    // sets only the fields this data set changed.
    Chain c(conn());
    c.query.events.afterOpen = [](DataSet &q) { setFlagKey(q, {"ID"}); };
    c.cds.open();
    auto other = secondConnection(*m_db);
    // The other session changes VALOR, a column this data set will not touch.
    other->exec(QStringLiteral("UPDATE ds_item SET valor = 1 WHERE id = 1"));
    c.cds.edit();
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("MESA REDONDA"));
    c.cds.post();
    QCOMPARE(c.cds.applyUpdates(-1), 0);
    // valor shows the other session's 1.00, so the UPDATE set only DESCRICAO.
    QCOMPARE(dbValue(QStringLiteral("SELECT descricao || ' ' || valor FROM ds_item WHERE id = 1")).toString(),
             QStringLiteral("MESA REDONDA 1.00"));
    // Posting an edit that changed nothing logs nothing.
    c.cds.edit();
    // Sets the same text again; a post that changes nothing adds no entry to the log.
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("MESA REDONDA"));
    c.cds.post();
    QCOMPARE(c.cds.changeCount(), 0);
}

void tst_ClientDataSet::flagsKeepColumnsOut()
{
    // Description columns and columns flagged with nothing are never written, even when
    // their names are columns of the update table.
    Chain c(conn());
    c.query.events.afterOpen = [](DataSet &q) {
        setFlagKey(q, {"ID"});
        setFlagFieldNone(q, {"DESC_GRUPO", "CODIGO"});
    };
    c.cds.open();
    QCOMPARE(c.cds.fieldByName(u"ID").providerFlags(),
             ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere | ProviderFlag::InKey);
    // setFlagKey took InWhere away from VALOR but left InUpdate on it.
    QCOMPARE(c.cds.fieldByName(u"VALOR").providerFlags(), ProviderFlags(ProviderFlag::InUpdate));
    QCOMPARE(c.cds.fieldByName(u"CODIGO").providerFlags(), ProviderFlags());
    c.cds.edit();
    // CODIGO and DESC_GRUPO are changed in memory, but their flags keep them out of the UPDATE;
    // only VALOR is written.
    c.cds.fieldByName(u"CODIGO").setValue(999);
    c.cds.fieldByName(u"DESC_GRUPO").setValue(QStringLiteral("OUTRO GRUPO"));
    c.cds.fieldByName(u"VALOR").setValue(1.5);
    c.cds.post();
    c.cds.append();
    c.cds.fieldByName(u"ID").setValue(7);
    c.cds.fieldByName(u"CODIGO").setValue(107);
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("BANCO"));
    c.cds.post();
    // CODIGO is NOT NULL in the table and left out of the INSERT: the database refuses.
    int refusals = -1;
    QString message;
    c.cds.setReconcileHandler([&](const ReconcileError &e) {
        // 23502 is the PostgreSQL SQLSTATE for a not-null violation.
        message = e.error.sqlState();
        // Cancel gives up the refused change; the return value of applyUpdates still counts it.
        return ReconcileResult{ReconcileAction::Cancel, {}};
    });
    KAVRO_VERIFY_SQL(refusals = c.cds.applyUpdates(-1));
    QCOMPARE(refusals, 1);
    QCOMPARE(message, QStringLiteral("23502"));
    // CODIGO keeps 101 while VALOR becomes 1.50.
    QCOMPARE(dbValue(QStringLiteral("SELECT codigo || ' ' || valor FROM ds_item WHERE id = 1")).toString(),
             QStringLiteral("101 1.50"));
    // The group name was not written to ds_grupo either.
    QCOMPARE(dbValue(QStringLiteral("SELECT nome FROM ds_grupo WHERE id = 1")).toString(), QStringLiteral("MÓVEIS"));
    QCOMPARE(count(QStringLiteral("id = 7")), 0);
}

void tst_ClientDataSet::whereKeyVersusWhereAll_data()
{
    QTest::addColumn<bool>("whereAll");
    QTest::addColumn<bool>("flagKey");
    QTest::addColumn<bool>("written");
    QTest::newRow("key only") << false << false << true;
    // With default flags, where-all also compares VALOR, which the other session has changed.
    QTest::newRow("where all") << true << false << false;
    // After SetFlagKey only the key is in-where: where-all compares just the key.
    QTest::newRow("where all after SetFlagKey") << true << true << true;
}

void tst_ClientDataSet::whereKeyVersusWhereAll()
{
    QFETCH(bool, whereAll);
    QFETCH(bool, flagKey);
    QFETCH(bool, written);
    Chain c(conn());
    c.provider.setUpdateMode(whereAll ? UpdateMode::WhereAll : UpdateMode::WhereKeyOnly);
    c.query.events.afterOpen = [&](DataSet &q) {
        if (flagKey)
            setFlagKey(q, {"ID"});
        else
            q.fieldByName(u"ID").setProviderFlags(q.fieldByName(u"ID").providerFlags() | ProviderFlag::InKey);
        setFlagFieldNone(q, {"DESC_GRUPO"});
    };
    c.cds.open();
    // After open, another session changes row 1's VALOR from 150.50 to 151, so the old value no
    // longer matches the server.
    secondConnection(*m_db)->exec(QStringLiteral("UPDATE ds_item SET valor = 151 WHERE id = 1"));
    c.cds.edit();
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("MESA NOVA"));
    c.cds.post();
    // A WHERE that includes VALOR no longer matches any row. The change then counts as one refusal
    // and stays in the log; a WHERE on ID alone finds the row and writes it.
    QCOMPARE(c.cds.applyUpdates(-1), written ? 0 : 1);
    QCOMPARE(count(QStringLiteral("descricao = 'MESA NOVA'")), written ? 1 : 0);
    QCOMPARE(c.cds.changeCount(), written ? 0 : 1);
}

void tst_ClientDataSet::whereAllLeavesMemoAndBlobOut()
{
    Chain c(conn());
    // With default flags every field is in-where, so the WHERE compares all the old values it
    // uses.
    c.provider.setUpdateMode(UpdateMode::WhereAll);
    c.query.events.afterOpen = [](DataSet &q) { setFlagFieldNone(q, {"DESC_GRUPO"}); };
    c.cds.open();
    // A memo or a picture changed elsewhere does not count as a conflict.
    secondConnection(*m_db)->exec(QStringLiteral("UPDATE ds_item SET obs = 'outra nota', foto = '\\x01' WHERE id = 1"));
    c.cds.edit();
    c.cds.fieldByName(u"VALOR").setValue(99.5);
    c.cds.post();
    // Differences in OBS (text) and FOTO (bytea) did not stop the update, so those columns were
    // not compared.
    QCOMPARE(c.cds.applyUpdates(-1), 0);
    // obs keeps the other session's note, because only VALOR was set.
    QCOMPARE(dbValue(QStringLiteral("SELECT valor || ' ' || obs FROM ds_item WHERE id = 1")).toString(),
             QStringLiteral("99.50 outra nota"));
    // A null compares with IS NULL: row 2 has no date and no note.
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 2));
    c.cds.edit();
    c.cds.fieldByName(u"VALOR").setValue(81);
    c.cds.post();
    QCOMPARE(c.cds.applyUpdates(-1), 0);
    QCOMPARE(count(QStringLiteral("id = 2 AND valor = 81")), 1);
}

void tst_ClientDataSet::cancelUpdatesRestoresRows()
{
    Chain c(conn());
    c.cds.open();
    c.cds.edit();
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("MUDOU"));
    c.cds.post();
    // Deletes row 2, CAMINHÃO.
    c.cds.setCurrentRow(2);
    c.cds.deleteRecord();
    c.cds.append();
    c.cds.fieldByName(u"ID").setValue(9);
    c.cds.fieldByName(u"CODIGO").setValue(109);
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("NOVO"));
    c.cds.fieldByName(u"DESC_GRUPO").setValue(QStringLiteral("NENHUM"));
    KAVRO_VERIFY_SQL(c.cds.post());
    // 5 - 1 deleted + 1 appended = 5.
    QCOMPARE(c.cds.recordCount(), 5);
    QCOMPARE(c.cds.changeCount(), 3);
    QSignalSpy reset(&c.cds, &DataSet::reset);
    // Restores every row from the log in one go and reports it to views as a single reset.
    c.cds.cancelUpdates();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(c.cds.changeCount(), 0);
    QStringList names;
    for (int i = 0; i < c.cds.recordCount(); ++i)
        names << c.cds.valueAt(i, c.cds.fieldByName(u"DESCRICAO").index()).toString();
    QCOMPARE(names, (QStringList{"MESA", "CADEIRA", "CAMINHÃO", "ARMÁRIO", "FURGÃO"}));
    // Nothing reached the database: all five rows are still there.
    QCOMPARE(count(QStringLiteral("true")), 5);
}

void tst_ClientDataSet::revertRecord()
{
    Chain c(conn());
    c.cds.open();
    c.cds.edit();
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("MUDOU"));
    c.cds.post();
    c.cds.next();
    c.cds.edit();
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("TAMBÉM"));
    c.cds.post();
    // Undoes only the current row's change (row 1 back to CADEIRA); row 0's change stays in the
    // log.
    c.cds.revertRecord();
    QCOMPARE(c.cds.fieldByName(u"DESCRICAO").asString(), QStringLiteral("CADEIRA"));
    QCOMPARE(c.cds.changeCount(), 1);
    c.cds.append();
    c.cds.fieldByName(u"ID").setValue(9);
    c.cds.fieldByName(u"CODIGO").setValue(109);
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("NOVO"));
    c.cds.fieldByName(u"DESC_GRUPO").setValue(QStringLiteral("NENHUM"));
    KAVRO_VERIFY_SQL(c.cds.post());
    QCOMPARE(c.cds.recordCount(), 6);
    // Reverting an inserted row removes the row and its log entry.
    c.cds.revertRecord();
    QCOMPARE(c.cds.recordCount(), 5);
    QCOMPARE(c.cds.changeCount(), 1);
    c.cds.first();
    QCOMPARE(c.cds.fieldByName(u"DESCRICAO").asString(), QStringLiteral("MUDOU"));
}

void tst_ClientDataSet::locate_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("row"); // -1: not found
    // An empty values list marks the case that expects an exception: the field name exists in no
    // column.
    QTest::newRow("key") << QStringList{"ID_BEM_NAO"} << QVariantList{} << 0 << -1;
    QTest::newRow("by id") << QStringList{"ID"} << QVariantList{4} << 0 << 3;
    // The field name is matched without regard to case, and the text "5" is converted to match id
    // 5 at row 4.
    QTest::newRow("by id as text") << QStringList{"id"} << QVariantList{QStringLiteral("5")} << 0 << 4;
    QTest::newRow("by id as double") << QStringList{"ID"} << QVariantList{3.0} << 0 << 2;
    QTest::newRow("absent id") << QStringList{"ID"} << QVariantList{42} << 0 << -1;
    // Group 2 with value 99000.99 is FURGÃO, row 4.
    QTest::newRow("two fields") << QStringList{"ID_GRUPO", "VALOR"} << QVariantList{2, 99000.99} << 0 << 4;
    QTest::newRow("two fields no match") << QStringList{"ID_GRUPO", "VALOR"} << QVariantList{1, 99000.99} << 0 << -1;
    QTest::newRow("text exact") << QStringList{"DESCRICAO"} << QVariantList{QStringLiteral("CADEIRA")} << 0 << 1;
    // Text is compared with case by default, so lower-case "cadeira" does not match.
    QTest::newRow("text case") << QStringList{"DESCRICAO"} << QVariantList{QStringLiteral("cadeira")} << 0 << -1;
    // The case-insensitive option also folds the accented Ã.
    QTest::newRow("text case-insensitive") << QStringList{"DESCRICAO"} << QVariantList{QStringLiteral("caminhão")}
                                           << int(LocateOption::CaseInsensitive) << 2;
    // PartialKey matches on a prefix: "FUR" finds FURGÃO.
    QTest::newRow("partial") << QStringList{"DESCRICAO"} << QVariantList{QStringLiteral("FUR")}
                             << int(LocateOption::PartialKey) << 4;
    // Row 1 (id 2) is the first row whose DATA is null; row 0 has a date.
    QTest::newRow("null") << QStringList{"DATA"} << QVariantList{QVariant()} << 0 << 1;
    QTest::newRow("date") << QStringList{"DATA"} << QVariantList{QDateTime(QDate(2023, 6, 15), QTime(10, 30), Qt::UTC)}
                          << 0 << 2;
    // A value that cannot be read as a number gives no match and no exception.
    QTest::newRow("not a number") << QStringList{"ID"} << QVariantList{QStringLiteral("x")} << 0 << -1;
}

void tst_ClientDataSet::locate()
{
    QFETCH(QStringList, fields);
    QFETCH(QVariantList, values);
    QFETCH(int, options);
    QFETCH(int, row);
    Chain c(conn());
    c.cds.open();
    c.cds.setCurrentRow(1);
    // A miss must leave the cursor on this row.
    const int before = c.cds.currentRow();
    bool found = false;
    if (values.isEmpty()) {
        // An unknown field throws even when a value is supplied.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, c.cds.locate(fields, {QVariant(1)}));
        return;
    }
    found = c.cds.locate(fields, values, LocateOptions(options));
    QCOMPARE(found, row >= 0);
    QCOMPARE(c.cds.currentRow(), row >= 0 ? row : before);
}

void tst_ClientDataSet::locateFollowsChanges()
{
    Chain c(conn());
    c.cds.open();
    // Clears every required flag so that a row holding only ID can be posted.
    for (Field *f : c.cds.fields())
        f->setRequired(false);
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 3)); // builds the key index
    c.cds.append();
    c.cds.fieldByName(u"ID").setValue(30);
    c.cds.post();
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 30));
    // The appended row comes after the five fetched rows, at index 5.
    QCOMPARE(c.cds.currentRow(), 5);
    c.cds.edit();
    c.cds.fieldByName(u"ID").setValue(31);
    c.cds.post();
    // The index built by the first locate follows the key change from 30 to 31.
    QVERIFY(!c.cds.locate(QStringLiteral("ID"), 30));
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 31));
    // A look-up over two fields follows a change of either.
    QVERIFY(c.cds.locate({"ID_GRUPO", "VALOR"}, {2, 99000.99}));
    c.cds.edit();
    c.cds.fieldByName(u"VALOR").setValue(5.25);
    c.cds.post();
    QVERIFY(!c.cds.locate({"ID_GRUPO", "VALOR"}, {2, 99000.99}));
    QVERIFY(c.cds.locate({"ID_GRUPO", "VALOR"}, {2, 5.25}));
    QCOMPARE(c.cds.fieldByName(u"ID").asInteger(), 5);
    c.cds.setCurrentRow(0);
    // Deleting row 0 (id 1) moves every row up by one, so id 2 becomes row 0.
    c.cds.deleteRecord();
    QVERIFY(!c.cds.locate(QStringLiteral("ID"), 1));
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 2));
    QCOMPARE(c.cds.currentRow(), 0);
}

void tst_ClientDataSet::filterAndIndex()
{
    Chain c(conn());
    c.cds.open();
    const int valor = c.cds.fieldByName(u"VALOR").index();
    const int descricao = c.cds.fieldByName(u"DESCRICAO").index();
    // Keeps the rows with VALOR > 100: ids 1, 3 and 5.
    c.cds.setFilter([](const Record &r) { return r.value(u"VALOR").toDouble() > 100; });
    c.cds.setFiltered(true);
    QCOMPARE(c.cds.recordCount(), 3);
    QVERIFY(!c.cds.locate(QStringLiteral("ID"), 2)); // hidden rows are not found
    // A change that no longer fits keeps the row until the filter is applied again.
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 3));
    // The index orders only the rows that pass the filter.
    c.cds.setIndexFieldNames(QStringLiteral("DESCRICAO"));
    QStringList order;
    for (int i = 0; i < c.cds.recordCount(); ++i)
        order << c.cds.valueAt(i, descricao).toString();
    QCOMPARE(order, (QStringList{"CAMINHÃO", "FURGÃO", "MESA"}));
    QCOMPARE(c.cds.fieldByName(u"ID").asInteger(), 3); // the current row is kept
    c.cds.setFiltered(false);
    // With the filter off, all five rows show in name order, starting with ARMÁRIO.
    QCOMPARE(c.cds.recordCount(), 5);
    // A posted row takes its place in the order, and the cursor goes with it.
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 4)); // ARMÁRIO, first by name
    QCOMPARE(c.cds.currentRow(), 0);
    c.cds.edit();
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("MESINHA"));
    // After the post, MESINHA sorts after MESA, and the cursor moves with the row to index 4.
    c.cds.post();
    QCOMPARE(c.cds.fieldByName(u"ID").asInteger(), 4);
    order.clear();
    for (int i = 0; i < c.cds.recordCount(); ++i)
        order << c.cds.valueAt(i, descricao).toString();
    QCOMPARE(order, (QStringList{"CADEIRA", "CAMINHÃO", "FURGÃO", "MESA", "MESINHA"}));
    QCOMPARE(c.cds.currentRow(), 4);
    c.cds.setIndexFieldNames(QStringLiteral("VALOR"));
    // Ordered by value, ARMÁRIO's 0.10 comes first.
    QCOMPARE(c.cds.valueAt(0, valor).toDouble(), 0.1);
    // An empty index name returns to storage order, where MESA (id 1) comes first.
    c.cds.setIndexFieldNames(QString());
    QCOMPARE(c.cds.valueAt(0, descricao).toString(), QStringLiteral("MESA"));
}

// A caller that reads a column once filters by the rows it keeps, listed in storage
// order whatever the index; the index still orders them, and a deleted row leaves.
void tst_ClientDataSet::filterByRows()
{
    Chain c(conn());
    c.cds.open();
    const int descricao = c.cds.fieldByName(u"DESCRICAO").index();
    c.cds.setIndexFieldNames(QStringLiteral("DESCRICAO"));
    // Row handles in storage order whatever the index, so the first one is id 1.
    const std::vector<const void *> rows = c.cds.unfilteredRows();
    QCOMPARE(rows.size(), size_t(5));
    QCOMPARE(Record(c.cds, rows.front()).value(u"ID").toInt(), 1);
    std::vector<const void *> kept;
    // Keeps the handles of ids 1, 3 and 5.
    for (const void *row : rows) {
        if (Record(c.cds, row).value(u"VALOR").toDouble() > 100)
            kept.push_back(row);
    }
    // setFilterRows only stores the list; it has no effect until filtering is turned on.
    c.cds.setFilterRows(kept);
    QCOMPARE(c.cds.recordCount(), 5); // not filtered yet
    c.cds.setFiltered(true);
    QStringList order;
    for (int i = 0; i < c.cds.recordCount(); ++i)
        order << c.cds.valueAt(i, descricao).toString();
    // The rows from the list are shown in index order, not in the order of the list.
    QCOMPARE(order, (QStringList{"CAMINHÃO", "FURGÃO", "MESA"}));
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 3));
    // Deleting id 3 leaves two visible rows.
    c.cds.deleteRecord();
    QCOMPARE(c.cds.recordCount(), 2);
    c.cds.setFilterRows(kept);
    // The list still holds the deleted row's handle, but that row does not come back.
    QCOMPARE(c.cds.recordCount(), 2);
    // A filter function takes the list's place.
    c.cds.setFilter([](const Record &r) { return r.value(u"VALOR").toDouble() < 100; });
    // VALOR < 100 keeps CADEIRA (80) and ARMÁRIO (0.10), and ARMÁRIO comes first by name.
    QCOMPARE(c.cds.recordCount(), 2);
    QCOMPARE(c.cds.valueAt(0, descricao).toString(), QStringLiteral("ARMÁRIO"));
}

void tst_ClientDataSet::dataSourceRelays()
{
    Chain c(conn());
    // The DataSource forwards the data set's changes as its own signals.
    DataSource source(&c.cds);
    QSignalSpy state(&source, &DataSource::stateChanged);
    QSignalSpy fields(&source, &DataSource::fieldChanged);
    QSignalSpy scrolled(&source, &DataSource::scrolled);
    QSignalSpy inserted(&source, &DataSource::rowInserted);
    c.cds.open();
    QVERIFY(state.count() >= 1);
    // A widget that writes its text when asked: the post carries it.
    QObject::connect(&source, &DataSource::updateData, [&] {
        c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("DO WIDGET"));
    });
    QVERIFY(source.edit()); // autoEdit puts the data set into edit
    QCOMPARE(c.cds.state(), DataSetState::Edit);
    c.cds.post();
    QCOMPARE(c.cds.fieldByName(u"DESCRICAO").asString(), QStringLiteral("DO WIDGET"));
    QVERIFY(fields.count() >= 1);
    c.cds.next();
    QVERIFY(scrolled.count() >= 1);
    // The cursor is on row 1 after next(), so insert() announces a new row 1.
    c.cds.insert();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).toInt(), 1);
    c.cds.cancel();
    source.setAutoEdit(false);
    // Without autoEdit, edit() through the source refuses.
    QVERIFY(!source.edit());
    source.setEnabled(false);
    const int before = scrolled.count();
    c.cds.next();
    QCOMPARE(scrolled.count(), before);
    // A disabled source stops forwarding scrolls and reports its state as Inactive.
    QCOMPARE(source.state(), DataSetState::Inactive);
}

void tst_ClientDataSet::rowSignalsArePaired()
{
    // An item model follows the data set through these pairs: the count seen between
    // "about to" and "done" must move by exactly one.
    Chain c(conn());
    c.cds.open();
    int before = -1;
    QStringList trace;
    // The count is taken at "about to" and checked again at "done".
    connect(&c.cds, &DataSet::aboutToInsertRow, this, [&](int) { before = c.cds.recordCount(); });
    connect(&c.cds, &DataSet::rowInserted, this, [&](int row) {
        trace << QStringLiteral("+%1").arg(row);
        QCOMPARE(c.cds.recordCount(), before + 1);
    });
    connect(&c.cds, &DataSet::aboutToRemoveRow, this, [&](int) { before = c.cds.recordCount(); });
    connect(&c.cds, &DataSet::rowRemoved, this, [&](int row) {
        trace << QStringLiteral("-%1").arg(row);
        QCOMPARE(c.cds.recordCount(), before - 1);
    });
    c.cds.setCurrentRow(2);
    c.cds.insert();
    c.cds.cancel();
    c.cds.append();
    c.cds.deleteRecord(); // deleting a row being inserted cancels it
    c.cds.setCurrentRow(1);
    c.cds.deleteRecord();
    // Insert at row 2 gives +2 and cancel gives -2. Append after five rows gives +5, and deleting
    // that pending row gives -5. Deleting row 1 gives -1.
    QCOMPARE(trace, (QStringList{"+2", "-2", "+5", "-5", "-1"}));
    QCOMPARE(c.cds.recordCount(), 4);
    // With CADEIRA gone, row 1 is now id 3.
    QCOMPARE(c.cds.fieldByName(u"ID").asInteger(), 3);
}

void tst_ClientDataSet::untouchedNewRowIsDropped()
{
    Chain c(conn());
    c.cds.open();
    c.cds.setCurrentRow(1);
    c.cds.insert(); // nothing typed
    // The blank row counts while it is pending.
    QCOMPARE(c.cds.recordCount(), 6);
    // Leaving the untouched row drops it.
    c.cds.next();
    QCOMPARE(c.cds.recordCount(), 5);
    QCOMPARE(c.cds.fieldByName(u"ID").asInteger(), 2); // the row after the dropped one
    QCOMPARE(c.cds.changeCount(), 0);
}

void tst_ClientDataSet::nothingWrittenWithoutKey()
{
    // Key-only mode with no key field: no statement may guess which row to change.
    Chain c(conn());
    // None of the Chain's fields has InKey, so key-only mode has nothing to put in the WHERE.
    c.provider.setUpdateMode(UpdateMode::WhereKeyOnly);
    c.cds.open();
    c.cds.edit();
    c.cds.fieldByName(u"VALOR").setValue(1);
    c.cds.post();
    QString message;
    c.cds.setReconcileHandler([&](const ReconcileError &e) {
        message = e.error.message();
        // The default ReconcileResult is returned, and the handler only records the message.
        return ReconcileResult{};
    });
    QCOMPARE(c.cds.applyUpdates(-1), 1);
    QVERIFY2(message.startsWith(QStringLiteral("Não há campos para localizar o registro")), qPrintable(message));
    QCOMPARE(count(QStringLiteral("valor = 1")), 0);
    // The edit is refused, nothing is written, and the change stays in the log.
    QCOMPARE(c.cds.changeCount(), 1);
}

void tst_ClientDataSet::defaultsAreNoChange_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("changes");
    // Leaving an untouched new row drops it; what is typed after the defaults is kept.
    QTest::newRow("scroll, untouched") << "next" << false << 0;
    QTest::newRow("locate, untouched") << "locate" << false << 0;
    QTest::newRow("insert another, untouched") << "insert" << false << 0;
    QTest::newRow("scroll, typed") << "next" << true << 1;
    // An explicit post keeps the new row even though only the defaults were set.
    QTest::newRow("explicit post, untouched") << "post" << false << 1;
}

void tst_ClientDataSet::defaultsAreNoChange()
{
    QFETCH(QString, leave);
    QFETCH(bool, typed);
    QFETCH(int, changes);
    Chain c(conn());
    c.query.events.afterOpen = [](DataSet &q) { setFlagFieldNone(q, {"DESC_GRUPO"}); };
    int nextId = 10;
    // Fills the defaults of each new row; nextId gives a second insert id 11.
    c.cds.events.afterInsert = [&](DataSet &ds) {
        ds.fieldByName(u"ID").setValue(nextId++);
        ds.fieldByName(u"CODIGO").setValue(110);
        ds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("PADRÃO"));
    };
    c.cds.open();
    c.cds.insert();
    // Values set in afterInsert do not mark the row as modified.
    QVERIFY(!c.cds.isModified());
    if (typed) {
        c.cds.fieldByName(u"VALOR").setValue(5);
        QVERIFY(c.cds.isModified());
    }
    if (leave == u"next")
        c.cds.next();
    else if (leave == u"locate")
        QVERIFY(c.cds.locate(QStringLiteral("ID"), 3));
    else if (leave == u"insert")
        c.cds.insert();
    else
        c.cds.post();
    QCOMPARE(c.cds.changeCount(), changes);
    // Leaves out a row that is still being inserted, as in the "insert" case.
    const int rows = c.cds.recordCount() - (c.cds.state() == DataSetState::Insert ? 1 : 0);
    QCOMPARE(rows, 5 + changes);
    // Drops any row still pending before the apply.
    c.cds.cancel();
    QCOMPARE(c.cds.applyUpdates(-1), 0);
    QCOMPARE(count(QStringLiteral("id >= 10")), changes);
}

void tst_ClientDataSet::failedInsertLeavesNoRow_data()
{
    QTest::addColumn<bool>("append");
    QTest::addColumn<QString>("event");
    QTest::newRow("insert, after-insert fails") << false << "afterInsert";
    QTest::newRow("append, after-insert fails") << true << "afterInsert";
    QTest::newRow("insert, after-scroll fails") << false << "afterScroll";
}

void tst_ClientDataSet::failedInsertLeavesNoRow()
{
    QFETCH(bool, append);
    QFETCH(QString, event);
    Chain c(conn());
    c.cds.open();
    c.cds.setCurrentRow(1);
    QSignalSpy inserted(&c.cds, &DataSet::rowInserted);
    QSignalSpy removed(&c.cds, &DataSet::rowRemoved);
    // The new row's key from a sequence that is not there: the defaults stop halfway.
    const DataSetEvent fails = [](DataSet &ds) {
        ds.fieldByName(u"ID").setValue(10);
        throw DatabaseError(QStringLiteral("Sequence DS_SQ_ITEM não existe!"));
    };
    (event == u"afterInsert" ? c.cds.events.afterInsert : c.cds.events.afterScroll) = fails;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, append ? c.cds.append() : c.cds.insert());
    QCOMPARE(c.cds.state(), DataSetState::Browse);
    QCOMPARE(c.cds.recordCount(), 5);
    QCOMPARE(c.cds.currentRow(), 1);
    QCOMPARE(c.cds.fieldByName(u"ID").asInteger(), 2);
    QCOMPARE(c.cds.changeCount(), 0);
    // Every rowInserted emitted was followed by a matching rowRemoved, so views are left
    // consistent.
    QCOMPARE(inserted.count(), removed.count());
    // Nothing half-made is left to edit and save.
    c.cds.events = DataSetEvents();
    c.cds.edit();
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("CADEIRA AZUL"));
    c.cds.post();
    QCOMPARE(c.cds.applyUpdates(-1), 0);
    QCOMPARE(count(QStringLiteral("true")), 5);
    // Only row 1's edit was written, with no half-made row among the five.
    QCOMPARE(count(QStringLiteral("descricao = 'CADEIRA AZUL'")), 1);
}

void tst_ClientDataSet::nulCharacterRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::newRow("embedded NUL") << QStringLiteral("MESA") + QChar(0) + QStringLiteral("OCULTO") << true;
    QTest::newRow("trailing NUL") << QStringLiteral("MESA") + QChar(0) << true;
    QTest::newRow("tab, CR and LF") << QStringLiteral("MESA\tGRANDE\r\nSALA") << false;
}

void tst_ClientDataSet::nulCharacterRefused()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    // The message setValue and open are expected to throw for text that holds a NUL.
    const QString message = QStringLiteral("O texto informado contém um caractere nulo (NUL), que não pode ser gravado.");
    Chain c(conn());
    c.cds.open();
    c.cds.edit();
    try {
        // This is row 0 (MESA). A refused setValue leaves the old value in the field.
        c.cds.fieldByName(u"DESCRICAO").setValue(text);
        QVERIFY(!refused);
    } catch (const DatabaseError &e) {
        QVERIFY(refused);
        QCOMPARE(e.message(), message);
        QCOMPARE(c.cds.fieldByName(u"DESCRICAO").asString(), QStringLiteral("MESA"));
    }
    c.cds.post();
    QCOMPARE(c.cds.applyUpdates(-1), 0);
    // The database holds either the old MESA or the new text, with its tab, CR and LF intact.
    QCOMPARE(dbValue(QStringLiteral("SELECT descricao FROM ds_item WHERE id = 1")).toString(),
             refused ? QStringLiteral("MESA") : text);
    // A parameter of a query or a search: refused before anything reaches the server.
    Query q(&conn());
    q.setSql(QStringLiteral("SELECT count(*) FROM ds_item WHERE descricao = :D"));
    q.setParam(QStringLiteral("D"), text);
    try {
        q.open();
        QVERIFY(!refused);
        // The field is named COUNT, and exactly one row holds the text written above.
        QCOMPARE(q.fieldByName(u"COUNT").asInteger(), 1);
    } catch (const DatabaseError &e) {
        QVERIFY(refused);
        QCOMPARE(e.message(), message);
    }
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(tst_ClientDataSet)
#include "tst_ClientDataSet.moc"
