// Rows that PostgreSQL really refuses while a client data set applies its changes: what
// the reconcile handler is told, and what each of its actions does to the data set and
// to the database.
#include "Fixture.h"

#include <QtTest>

using namespace kavro;

// Registers ReconcileAction with Qt's meta-type system so that QTest::addColumn and QFETCH in
// actions_data and actions can carry it as a column value.
Q_DECLARE_METATYPE(kavro::ReconcileAction)

namespace {

// The exact message the data set reports when an UPDATE or DELETE matched no row because another
// session changed or deleted that row; tests compare it with error.message() for equality.
const QString notFound = QStringLiteral("Registro não encontrado ou alterado por outro usuário");

// Looks up a field's entry in a reconcile error by name and returns nullptr when none matches; the
// pointer points into e.fields, so it stays valid only while e lives.
const ReconcileField *fieldOf(const ReconcileError &e, const char *name)
{
    for (const ReconcileField &f : e.fields) {
        // The comparison is exact and case-sensitive, so callers pass the upper-case field names
        // the data set uses.
        if (f.field->name() == QLatin1String(name))
            return &f;
    }
    return nullptr;
}

} // namespace

// Qt Test case: because init recreates the fixture before each slot, every test starts from the
// same ds_item rows, and the five-row counts below rely on that.
class tst_Reconcile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void deletionRefusedByForeignKey();
    void insertionRefusedByCheck();
    void modificationOfRowChangedElsewhere();
    void modificationOfRowDeletedElsewhere();
    void deletionOfRowChangedElsewhere();
    void actions_data();
    void actions();
    void correctedInsertionGoesThrough();
    void refreshDropsInsertionAndCancelRestoresDeletion();
    void abortStopsAsking();
    void handlerRunsAfterTheTransaction();
    void maxErrors_data();
    void maxErrors();
    void manyRefusals();
    void insideCallersTransaction();
    void callerRollsBack();
    void whereChanged_data();
    void whereChanged();
    void deletionOnLostSession();
    void keptChangesAsked_data();
    void keptChangesAsked();

private:
    // Setup and checks go through the admin connection, while secondConnection supplies the
    // concurrent session that changes rows behind the data set's back.
    Connection &conn() { return m_db->admin(); }
    // Runs sql on the admin connection and returns the first column of the first row, or an
    // invalid QVariant when the query yields no row.
    QVariant dbValue(const QString &sql);
    // Opens the chain in where-all mode with the description column kept out.
    void openWhereAll(Chain &c);
    // Created in initTestCase and released in cleanupTestCase; it stays null when the whole case
    // is skipped for lack of a database.
    std::unique_ptr<TestDatabase> m_db;
};

void tst_Reconcile::initTestCase()
{
    QString why;
    // Skips every test in the case, with the reason, when no test database can be reached.
    if (!TestDatabase::available(&why))
        QSKIP(qPrintable(why));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
}

void tst_Reconcile::init()
{
    // Runs before each test slot, so a change committed by one test does not leak into the next.
    KAVRO_VERIFY_SQL(createFixture(conn()));
}

void tst_Reconcile::cleanupTestCase() { m_db.reset(); }

QVariant tst_Reconcile::dbValue(const QString &sql)
{
    const Result r = conn().exec(sql);
    // Guards the empty result so a missing row gives an invalid QVariant; toInt() on it yields 0.
    return r.rowCount() ? r.value(0, 0) : QVariant();
}

void tst_Reconcile::openWhereAll(Chain &c)
{
    // In where-all mode the UPDATE or DELETE compares the in-where columns with their original
    // values, so a row another session changed no longer matches and the change is refused with
    // the notFound message.
    c.provider.setUpdateMode(UpdateMode::WhereAll);
    // The flags are set in afterOpen so that they apply to the query's fields as they exist once
    // the query is open.
    c.query.events.afterOpen = [](DataSet &q) {
        // ID gains InKey while keeping its other flags, since the existing flags are or-ed with it
        // rather than replaced.
        q.fieldByName(u"ID").setProviderFlags(q.fieldByName(u"ID").providerFlags() | ProviderFlag::InKey);
        // DESC_GRUPO is kept out; modificationOfRowChangedElsewhere shows it gets no current value
        // because it is not a column of the update table.
        setFlagFieldNone(q, {"DESC_GRUPO"});
    };
    c.cds.open();
}

void tst_Reconcile::deletionRefusedByForeignKey()
{
    Chain c(conn());
    openWhereAll(c);
    std::vector<ReconcileError> seen;
    // The handler stores a copy of each error and answers Skip, so the test can check afterwards
    // what it was told.
    c.cds.setReconcileHandler([&](const ReconcileError &e) {
        seen.push_back(e);
        return ReconcileResult{ReconcileAction::Skip, {}};
    });
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 3));
    c.cds.deleteRecord();
    // applyUpdates returns the number of refused changes; -1 means no limit on refusals, as the
    // maxErrors rows show.
    QCOMPARE(c.cds.applyUpdates(-1), 1);
    QCOMPARE(seen.size(), size_t(1));
    const ReconcileError &e = seen[0];
    QCOMPARE(e.dataSet, &c.cds);
    QCOMPARE(e.kind, UpdateKind::Deletion);
    // 23503 is PostgreSQL's foreign_key_violation: a row in the child table still refers to item
    // 3.
    QCOMPARE(e.error.sqlState(), QStringLiteral("23503"));
    QCOMPARE(e.error.constraint(), QStringLiteral("ds_filho_item_fk"));
    QVERIFY(!e.hasConflict());
    // A deletion reports every field of the data set.
    QCOMPARE(e.fields.size(), size_t(c.cds.fieldCount()));
    // For a deletion each field carries only its old value: no new value because nothing was
    // assigned, and no current value because there is no conflict to read back.
    for (const ReconcileField &f : e.fields) {
        QVERIFY(!f.newValue);
        QVERIFY(f.oldValue);
        QVERIFY(!f.curValue);
    }
    QCOMPARE(fieldOf(e, "DESCRICAO")->oldValue->toString(), QStringLiteral("CAMINHÃO"));
    // Skipped: the deletion did not happen, so the row shows again and nothing is pending.
    QCOMPARE(c.cds.changeCount(), 0);
    QCOMPARE(c.cds.recordCount(), 5);
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 3));
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM ds_item WHERE id = 3")).toInt(), 1);
    // The next save of another row carries no DELETE along with it.
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 1));
    c.cds.edit();
    c.cds.fieldByName(u"VALOR").setValue(12);
    c.cds.post();
    // lastApplyStats().rows is 1, which shows the skipped DELETE was not resent along with the
    // edit of row 1.
    QCOMPARE(c.cds.applyUpdates(-1), 0);
    QCOMPARE(c.cds.lastApplyStats().rows, 1);
    QCOMPARE(seen.size(), size_t(1));
}

void tst_Reconcile::insertionRefusedByCheck()
{
    Chain c(conn());
    openWhereAll(c);
    std::vector<ReconcileError> seen;
    c.cds.setReconcileHandler([&](const ReconcileError &e) {
        seen.push_back(e);
        // A default ReconcileResult leaves the refused change pending, as changeCount() == 1 below
        // shows; keptChangesAsked treats it as skip.
        return ReconcileResult{};
    });
    c.cds.append();
    c.cds.fieldByName(u"ID").setValue(8);
    c.cds.fieldByName(u"CODIGO").setValue(108);
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("NEGATIVO"));
    c.cds.fieldByName(u"VALOR").setValue(-1);
    c.cds.post();
    // A good row after the refused one is still written.
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 2));
    c.cds.edit();
    c.cds.fieldByName(u"VALOR").setValue(82);
    c.cds.post();
    QCOMPARE(c.cds.applyUpdates(-1), 1);
    QCOMPARE(seen.size(), size_t(1));
    const ReconcileError &e = seen[0];
    QCOMPARE(e.kind, UpdateKind::Insertion);
    // 23514 is PostgreSQL's check_violation; ds_item_valor_ck refuses the negative VALOR.
    QCOMPARE(e.error.sqlState(), QStringLiteral("23514"));
    QCOMPARE(e.error.constraint(), QStringLiteral("ds_item_valor_ck"));
    QVERIFY(!e.hasConflict());
    QCOMPARE(fieldOf(e, "VALOR")->newValue->toDouble(), -1.0);
    QVERIFY(fieldOf(e, "DATA")->newValue); // assigned, though null
    QVERIFY(fieldOf(e, "DATA")->newValue->isNull());
    // An insertion has no original row, so no field has an old value.
    QVERIFY(!fieldOf(e, "VALOR")->oldValue);
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM ds_item WHERE id = 8")).toInt(), 0);
    QCOMPARE(dbValue(QStringLiteral("SELECT valor::int FROM ds_item WHERE id = 2")).toInt(), 82);
    // Only the refused insertion stays pending; the good modification of row 2 was written and
    // cleared.
    QCOMPARE(c.cds.changeCount(), 1);
}

void tst_Reconcile::modificationOfRowChangedElsewhere()
{
    Chain c(conn());
    openWhereAll(c);
    std::vector<ReconcileError> seen;
    c.cds.setReconcileHandler([&](const ReconcileError &e) {
        seen.push_back(e);
        return ReconcileResult{};
    });
    // The other session commits valor = 151 before the apply, so the where-all UPDATE, which still
    // compares VALOR with 150.5, matches no row.
    secondConnection(*m_db)->exec(QStringLiteral("UPDATE ds_item SET valor = 151 WHERE id = 1"));
    c.cds.edit();
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("MESA NOVA"));
    c.cds.post();
    QCOMPARE(c.cds.applyUpdates(-1), 1);
    QCOMPARE(seen.size(), size_t(1));
    const ReconcileError &e = seen[0];
    QCOMPARE(e.kind, UpdateKind::Modification);
    QCOMPARE(e.error.message(), notFound);
    // hasConflict() is true because the row still exists and its current values were read back
    // into curValue.
    QVERIFY(e.hasConflict());
    QCOMPARE(fieldOf(e, "DESCRICAO")->newValue->toString(), QStringLiteral("MESA NOVA"));
    QVERIFY(!fieldOf(e, "VALOR")->newValue); // not part of the change
    QCOMPARE(fieldOf(e, "VALOR")->oldValue->toDouble(), 150.5);
    // curValue shows the other session's 151 next to the old 150.5 the data set still holds.
    QCOMPARE(fieldOf(e, "VALOR")->curValue->toDouble(), 151.0);
    QCOMPARE(fieldOf(e, "DESCRICAO")->curValue->toString(), QStringLiteral("MESA"));
    QVERIFY(!fieldOf(e, "DESC_GRUPO")->curValue); // not a column of the update table
    // The refused change wrote nothing: the database keeps the original description.
    QCOMPARE(dbValue(QStringLiteral("SELECT descricao FROM ds_item WHERE id = 1")).toString(), QStringLiteral("MESA"));
}

void tst_Reconcile::modificationOfRowDeletedElsewhere()
{
    Chain c(conn());
    openWhereAll(c);
    std::vector<ReconcileError> seen;
    c.cds.setReconcileHandler([&](const ReconcileError &e) {
        seen.push_back(e);
        return ReconcileResult{ReconcileAction::Refresh, {}};
    });
    // Row 2 is gone from the database before the apply, so the UPDATE matches nothing and there is
    // no current row to read.
    secondConnection(*m_db)->exec(QStringLiteral("DELETE FROM ds_item WHERE id = 2"));
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 2));
    c.cds.edit();
    c.cds.fieldByName(u"VALOR").setValue(1);
    c.cds.post();
    QCOMPARE(c.cds.applyUpdates(-1), 1);
    QCOMPARE(seen.size(), size_t(1));
    QCOMPARE(seen[0].error.message(), notFound);
    QVERIFY(!seen[0].hasConflict()); // nothing to read back
    // Refresh of a row the database no longer has: the data set drops it too.
    QCOMPARE(c.cds.recordCount(), 4);
    QVERIFY(!c.cds.locate(QStringLiteral("ID"), 2));
    QCOMPARE(c.cds.changeCount(), 0);
}

void tst_Reconcile::deletionOfRowChangedElsewhere()
{
    Chain c(conn());
    openWhereAll(c);
    std::vector<ReconcileError> seen;
    c.cds.setReconcileHandler([&](const ReconcileError &e) {
        seen.push_back(e);
        return ReconcileResult{ReconcileAction::Refresh, {}};
    });
    // The other session changes the description, so the where-all DELETE, which still compares
    // DESCRICAO with 'CADEIRA', matches no row.
    secondConnection(*m_db)->exec(QStringLiteral("UPDATE ds_item SET descricao = 'CADEIRA GIRATÓRIA' WHERE id = 2"));
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 2));
    c.cds.deleteRecord();
    // The deleted row is hidden right away, leaving 4 of the 5 rows, even though the deletion is
    // only pending.
    QCOMPARE(c.cds.recordCount(), 4);
    QCOMPARE(c.cds.applyUpdates(-1), 1);
    QCOMPARE(seen.size(), size_t(1));
    QCOMPARE(seen[0].kind, UpdateKind::Deletion);
    QCOMPARE(seen[0].error.message(), notFound);
    QVERIFY(seen[0].hasConflict());
    QCOMPARE(fieldOf(seen[0], "DESCRICAO")->oldValue->toString(), QStringLiteral("CADEIRA"));
    QCOMPARE(fieldOf(seen[0], "DESCRICAO")->curValue->toString(), QStringLiteral("CADEIRA GIRATÓRIA"));
    // Refresh: the row is back, as the database has it, and nothing is pending.
    QCOMPARE(c.cds.recordCount(), 5);
    QCOMPARE(c.cds.changeCount(), 0);
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 2));
    QCOMPARE(c.cds.fieldByName(u"DESCRICAO").asString(), QStringLiteral("CADEIRA GIRATÓRIA"));
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM ds_item WHERE id = 2")).toInt(), 1);
}

void tst_Reconcile::actions_data()
{
    // Each row gives the handler's answer to one refused modification of row 1 and what the data
    // set and database hold afterwards.
    QTest::addColumn<ReconcileAction>("action");
    QTest::addColumn<int>("pending");
    QTest::addColumn<QString>("descricao");   // in the data set after the apply
    QTest::addColumn<double>("valor");        // in the data set after the apply
    QTest::addColumn<QString>("dbDescricao"); // after a second apply
    // The user changed DESCRICAO; another session changed VALOR to 151 meanwhile.
    QTest::newRow("skip") << ReconcileAction::Skip << 1 << "MESA NOVA" << 150.5 << "MESA";
    // With a single refusal Abort ends up like Skip: the edit stays pending and the data set keeps
    // the old VALOR.
    QTest::newRow("abort") << ReconcileAction::Abort << 1 << "MESA NOVA" << 150.5 << "MESA";
    // Cancel drops the user's edit and restores the original values, and refresh also reloads the
    // database's 151.
    QTest::newRow("cancel") << ReconcileAction::Cancel << 0 << "MESA" << 150.5 << "MESA";
    QTest::newRow("refresh") << ReconcileAction::Refresh << 0 << "MESA" << 151.0 << "MESA";
    // Merge keeps the user's DESCRICAO while taking 151 as VALOR, so the second apply's WHERE
    // matches the row and "MESA NOVA" is written.
    QTest::newRow("merge") << ReconcileAction::Merge << 1 << "MESA NOVA" << 151.0 << "MESA NOVA";
    // Correct puts the given value into the record and keeps it pending, but the original VALOR
    // stays 150.5, so the second apply is refused again.
    QTest::newRow("correct") << ReconcileAction::Correct << 1 << "MESA CORRIGIDA" << 150.5 << "MESA";
}

void tst_Reconcile::actions()
{
    QFETCH(ReconcileAction, action);
    QFETCH(int, pending);
    QFETCH(QString, descricao);
    QFETCH(double, valor);
    QFETCH(QString, dbDescricao);
    Chain c(conn());
    openWhereAll(c);
    // Corrections are keyed by field index, so the index is looked up once before the handler
    // needs it.
    const int descIndex = c.cds.fieldByName(u"DESCRICAO").index();
    int asked = 0;
    c.cds.setReconcileHandler([&](const ReconcileError &) {
        ++asked;
        ReconcileResult r{action, {}};
        if (action == ReconcileAction::Correct)
            r.corrections.insert(descIndex, QStringLiteral("MESA CORRIGIDA"));
        return r;
    });
    secondConnection(*m_db)->exec(QStringLiteral("UPDATE ds_item SET valor = 151 WHERE id = 1"));
    c.cds.edit();
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("MESA NOVA"));
    c.cds.post();
    QCOMPARE(c.cds.applyUpdates(-1), 1);
    QCOMPARE(asked, 1);
    QCOMPARE(c.cds.changeCount(), pending);
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 1));
    QCOMPARE(c.cds.fieldByName(u"DESCRICAO").asString(), descricao);
    QCOMPARE(c.cds.fieldByName(u"VALOR").asFloat(), valor);
    // The refusal changed nothing in the database.
    QCOMPARE(dbValue(QStringLiteral("SELECT descricao || ' ' || valor FROM ds_item WHERE id = 1")).toString(),
             QStringLiteral("MESA 151.00"));
    // The next apply: only a merged change now matches the row as it is.
    asked = 0;
    c.cds.setReconcileHandler([&](const ReconcileError &) {
        ++asked;
        return ReconcileResult{ReconcileAction::Skip, {}};
    });
    // The return value goes unchecked here: depending on the row, zero, one or no pending change
    // is refused again, and the handler just skips it.
    c.cds.applyUpdates(-1);
    QCOMPARE(dbValue(QStringLiteral("SELECT descricao FROM ds_item WHERE id = 1")).toString(), dbDescricao);
    QCOMPARE(dbValue(QStringLiteral("SELECT valor::float8 FROM ds_item WHERE id = 1")).toDouble(), 151.0);
}

void tst_Reconcile::correctedInsertionGoesThrough()
{
    Chain c(conn());
    openWhereAll(c);
    // VALOR's index keys the correction the handler supplies.
    const int valor = c.cds.fieldByName(u"VALOR").index();
    c.cds.setReconcileHandler([&](const ReconcileError &e) {
        ReconcileResult r{ReconcileAction::Correct, {}};
        if (e.kind == UpdateKind::Insertion)
            r.corrections.insert(valor, QStringLiteral("5"));
        return r;
    });
    c.cds.append();
    c.cds.fieldByName(u"ID").setValue(8);
    c.cds.fieldByName(u"CODIGO").setValue(108);
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("NEGATIVO"));
    c.cds.fieldByName(u"VALOR").setValue(-1);
    c.cds.post();
    // The refusal still counts in the first apply's result even though it was corrected; the
    // corrected row stays pending as Inserted.
    QCOMPARE(c.cds.applyUpdates(-1), 1);
    QCOMPARE(c.cds.updateStatus(), UpdateStatus::Inserted);
    QCOMPARE(c.cds.fieldByName(u"VALOR").asFloat(), 5.0);
    // The second apply sends the corrected row and nothing is refused.
    QCOMPARE(c.cds.applyUpdates(-1), 0);
    QCOMPARE(dbValue(QStringLiteral("SELECT valor::float8 FROM ds_item WHERE id = 8")).toDouble(), 5.0);
    QCOMPARE(c.cds.changeCount(), 0);
}

void tst_Reconcile::refreshDropsInsertionAndCancelRestoresDeletion()
{
    Chain c(conn());
    openWhereAll(c);
    c.cds.setReconcileHandler([&](const ReconcileError &e) {
        // The insertion with a taken key gets Refresh, which drops it from the data set; the
        // deletion refused by the foreign key gets Cancel, which restores the row.
        return ReconcileResult{e.kind == UpdateKind::Insertion ? ReconcileAction::Refresh
                                                               : ReconcileAction::Cancel,
                               {}};
    });
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 3));
    c.cds.deleteRecord();
    c.cds.append();
    c.cds.fieldByName(u"ID").setValue(1); // the key is taken
    c.cds.fieldByName(u"CODIGO").setValue(1);
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("DUPLICADO"));
    c.cds.post();
    // Four rows stay visible after the deletion, plus the appended one, which makes 5.
    QCOMPARE(c.cds.recordCount(), 5);
    // Both changes are refused: the DELETE by the foreign key and the INSERT by the taken key.
    QCOMPARE(c.cds.applyUpdates(-1), 2);
    QCOMPARE(c.cds.changeCount(), 0);
    QCOMPARE(c.cds.recordCount(), 5);
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 3)); // the deletion was cancelled
    QCOMPARE(c.cds.fieldByName(u"DESCRICAO").asString(), QStringLiteral("CAMINHÃO"));
    QVERIFY(!c.cds.locate(QStringLiteral("DESCRICAO"), QStringLiteral("DUPLICADO")));
}

void tst_Reconcile::abortStopsAsking()
{
    Chain c(conn());
    openWhereAll(c);
    int asked = 0;
    c.cds.setReconcileHandler([&](const ReconcileError &) {
        ++asked;
        return ReconcileResult{ReconcileAction::Abort, {}};
    });
    // Both rows get a negative VALOR, so each modification breaks the check constraint.
    for (int id : {3, 1}) {
        QVERIFY(c.cds.locate(QStringLiteral("ID"), id));
        c.cds.edit();
        c.cds.fieldByName(u"VALOR").setValue(-5);
        c.cds.post();
    }
    // After Abort the handler is not asked again, yet both changes count as refused and both stay
    // pending.
    QCOMPARE(c.cds.applyUpdates(-1), 2);
    QCOMPARE(asked, 1);
    QCOMPARE(c.cds.changeCount(), 2);
}

void tst_Reconcile::handlerRunsAfterTheTransaction()
{
    Chain c(conn());
    openWhereAll(c);
    auto other = secondConnection(*m_db);
    // Starts out true so the check below proves that the handler actually ran outside a
    // transaction.
    bool sawOpenTransaction = true;
    int committedAtThatTime = -1;
    c.cds.setReconcileHandler([&](const ReconcileError &) {
        sawOpenTransaction = conn().inTransaction();
        // The other session counts committed rows with valor = 7; seeing 1 means the good change
        // was already committed when the handler ran.
        committedAtThatTime = int(other->exec(QStringLiteral("SELECT count(*) FROM ds_item WHERE valor = 7")).int64At(0, 0));
        return ReconcileResult{};
    });
    for (int id : {1, 2}) {
        QVERIFY(c.cds.locate(QStringLiteral("ID"), id));
        c.cds.edit();
        // Row 1 gets the allowed 7 and row 2 the refused -7.
        c.cds.fieldByName(u"VALOR").setValue(id == 1 ? 7 : -7);
        c.cds.post();
    }
    QCOMPARE(c.cds.applyUpdates(-1), 1);
    QVERIFY(!sawOpenTransaction);
    QCOMPARE(committedAtThatTime, 1); // another session already sees the good row
}

void tst_Reconcile::maxErrors_data()
{
    QTest::addColumn<int>("maxErrors");
    QTest::addColumn<bool>("rolledBack");
    // No limit: the refusal is reported and the other changes are committed.
    QTest::newRow("no limit") << -1 << false;
    // With a limit of 0 the one refusal rolls back the whole apply.
    QTest::newRow("none allowed") << 0 << true;
    // One refusal is within a limit of 1, so the good changes are committed.
    QTest::newRow("one allowed") << 1 << false;
}

void tst_Reconcile::maxErrors()
{
    QFETCH(int, maxErrors);
    QFETCH(bool, rolledBack);
    Chain c(conn());
    openWhereAll(c);
    int asked = 0;
    c.cds.setReconcileHandler([&](const ReconcileError &) {
        ++asked;
        return ReconcileResult{};
    });
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 1));
    c.cds.edit();
    c.cds.fieldByName(u"VALOR").setValue(11);
    c.cds.post();
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 3));
    c.cds.deleteRecord(); // refused: a child row refers to it
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 4));
    c.cds.deleteRecord();
    // The result counts the refusal whether or not the apply was rolled back.
    QCOMPARE(c.cds.applyUpdates(maxErrors), 1);
    QCOMPARE(asked, 1);
    QCOMPARE(c.cds.lastApplyStats().rolledBack, rolledBack);
    // In both cases the apply leaves no transaction open on the connection.
    QVERIFY(!conn().inTransaction());
    // valor is a two-decimal numeric, so its text is "150.50" if the change was rolled back and
    // "11.00" if it was committed.
    QCOMPARE(dbValue(QStringLiteral("SELECT valor::text FROM ds_item WHERE id = 1")).toString(), rolledBack ? QStringLiteral("150.50") : QStringLiteral("11.00"));
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM ds_item WHERE id = 4")).toInt(), rolledBack ? 1 : 0);
    // Rolled back: the change stays pending to be fixed and retried. Deletions that did
    // not happen show their rows again instead.
    QCOMPARE(c.cds.changeCount(), rolledBack ? 1 : 0);
    // Without a rollback row 4 is gone for good and row 3, whose deletion was refused, shows
    // again, leaving 4 rows.
    QCOMPARE(c.cds.recordCount(), rolledBack ? 5 : 4);
}

void tst_Reconcile::manyRefusals()
{
    // Every row refused: one round trip per refusal, and no statement resent over and over.
    conn().exec(QStringLiteral("INSERT INTO ds_item (id, codigo, descricao, valor) "
                               "SELECT g, g, 'ITEM ' || g, 1 FROM generate_series(10, 49) g"));
    // The 40 rows from the generate_series insert join the fixture's 5, which makes the 45 checked
    // below.
    Chain c(conn());
    openWhereAll(c);
    const int rows = c.cds.recordCount();
    QCOMPARE(rows, 45);
    for (int i = 0; i < rows; ++i) {
        c.cds.setCurrentRow(i);
        c.cds.edit();
        // Row 20 gets the allowed 5.0; every other row breaks the check constraint.
        c.cds.fieldByName(u"VALOR").setValue(i == 20 ? 5.0 : -1.0); // one good row among them
        c.cds.post();
    }
    int asked = 0;
    c.cds.setReconcileHandler([&](const ReconcileError &e) {
        ++asked;
        if (e.error.sqlState() != QLatin1String("23514"))
            qWarning("unexpected refusal: %s", qPrintable(e.error.message()));
        return ReconcileResult{};
    });
    // 44 of the 45 changes are refused and each one is passed to the handler.
    QCOMPARE(c.cds.applyUpdates(-1), rows - 1);
    QCOMPARE(asked, rows - 1);
    const ApplyStats &s = c.cds.lastApplyStats();
    // With 45 rows, at most 46 round trips are allowed.
    QVERIFY2(s.roundTrips <= rows + 1, qPrintable(QString::number(s.roundTrips)));
    // Statements must stay below 45 * 3 * 4 = 540.
    QVERIFY2(s.statements < rows * 3 * 4, qPrintable(QString::number(s.statements)));
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM ds_item WHERE valor = 5")).toInt(), 1);
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM ds_item WHERE valor < 0")).toInt(), 0);
    // The 44 refused changes stay pending.
    QCOMPARE(c.cds.changeCount(), rows - 1);
}

void tst_Reconcile::insideCallersTransaction()
{
    Chain c(conn());
    openWhereAll(c);
    c.cds.setReconcileHandler([](const ReconcileError &) { return ReconcileResult{}; });
    // The caller opens the transaction, so the apply runs inside it instead of opening its own.
    conn().beginTransaction();
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 3));
    c.cds.deleteRecord(); // refused
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 4));
    c.cds.deleteRecord();
    QCOMPARE(c.cds.applyUpdates(-1), 1);
    // The refusal was rolled back to its savepoint: the caller's transaction goes on.
    QVERIFY(conn().inTransaction());
    KAVRO_VERIFY_SQL(conn().commit());
    // Only row 4's deletion was committed, so one of ids 3 and 4 is left, and it is row 3.
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM ds_item WHERE id IN (3, 4)")).toInt(), 1);
}

void tst_Reconcile::callerRollsBack()
{
    // The data-control delete: apply inside the caller's transaction, which then fails.
    Chain c(conn());
    openWhereAll(c);
    c.cds.edit();
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("PENDENTE"));
    c.cds.post();
    // beginTransactionalApply comes before the caller's transaction; applied changes then leave
    // the change log but can be brought back by endTransactionalApply.
    c.cds.beginTransactionalApply();
    conn().beginTransaction();
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 4));
    c.cds.deleteRecord();
    // Both the edit of row 1 and the deletion of row 4 go through inside the caller's transaction,
    // so nothing is pending.
    QCOMPARE(c.cds.applyUpdates(-1), 0);
    QCOMPARE(c.cds.changeCount(), 0);
    conn().rollback();
    // Called with false after the rollback, it restores the two changes the apply had cleared: the
    // edit and the deletion.
    c.cds.endTransactionalApply(false);
    QCOMPARE(c.cds.changeCount(), 2);
    // Discards both restored changes, bringing back row 4 and row 1's original description.
    c.cds.cancelUpdates();
    QCOMPARE(c.cds.recordCount(), 5);
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 4));
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 1));
    QCOMPARE(c.cds.fieldByName(u"DESCRICAO").asString(), QStringLiteral("MESA"));
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM ds_item")).toInt(), 5);
    QCOMPARE(dbValue(QStringLiteral("SELECT descricao FROM ds_item WHERE id = 1")).toString(), QStringLiteral("MESA"));
}

void tst_Reconcile::whereChanged_data()
{
    QTest::addColumn<bool>("whereAll"); // where-all after SetFlagKey: the key is the only in-where
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("elsewhere"); // what another session changed meanwhile
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("refused");
    // The same value is assigned to DATA in every row that edits that column.
    const QVariant date = QDateTime(QDate(2024, 2, 1), QTime(8, 0));
    // A row is refused only when the other session changed the very column the user edits, in
    // key-only mode as well as where-all mode.
    QTest::newRow("same column") << false << 1 << "descricao = 'MESA REDONDA'" << "DESCRICAO" << QVariant("MESA NOVA") << true;
    QTest::newRow("same column, where all") << true << 1 << "descricao = 'MESA REDONDA'" << "DESCRICAO" << QVariant("MESA NOVA") << true;
    QTest::newRow("same numeric column") << false << 4 << "valor = 0.11" << "VALOR" << QVariant(0.2) << true;
    QTest::newRow("same date column") << false << 3 << "data = data + interval '1 day'" << "DATA" << date << true;
    // A change to another column is not a conflict, and both changes end up in the row.
    QTest::newRow("other column") << false << 1 << "valor = 151" << "DESCRICAO" << QVariant("MESA NOVA") << false;
    QTest::newRow("other column, where all") << true << 1 << "valor = 151" << "DESCRICAO" << QVariant("MESA NOVA") << false;
    QTest::newRow("numeric 0.10 unchanged") << false << 4 << "descricao = 'ARMÁRIO ALTO'" << "VALOR" << QVariant(0.2) << false;
    QTest::newRow("date unchanged") << false << 3 << "valor = 1" << "DATA" << date << false;
    // A null original value must not make the UPDATE miss the row.
    QTest::newRow("null original") << false << 2 << "valor = 1" << "DATA" << date << false;
    QTest::newRow("null original of a memo") << false << 2 << "valor = 1" << "OBS" << QVariant("nova nota") << false;
    QTest::newRow("integer code") << false << 2 << "valor = 1" << "CODIGO" << QVariant(202) << false;
    // Both sessions write FOTO, but the change is not refused; the last write wins.
    QTest::newRow("picture left out") << false << 1 << "foto = '\\x01'" << "FOTO" << QVariant(QByteArray("\x02\x03", 2)) << false;
}

void tst_Reconcile::whereChanged()
{
    QFETCH(bool, whereAll);
    QFETCH(int, id);
    QFETCH(QString, elsewhere);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, refused);
    Chain c(conn());
    // The update mode comes from the data row, while ID is marked as the key in either mode.
    c.provider.setUpdateMode(whereAll ? UpdateMode::WhereAll : UpdateMode::WhereKeyOnly);
    c.query.events.afterOpen = [](DataSet &q) {
        setFlagKey(q, {"ID"});
        setFlagFieldNone(q, {"DESC_GRUPO"});
    };
    c.cds.open();
    std::vector<ReconcileError> seen;
    c.cds.setReconcileHandler([&](const ReconcileError &e) {
        seen.push_back(e);
        return ReconcileResult{};
    });
    QVERIFY(c.cds.locate(QStringLiteral("ID"), id));
    // Reads the edited column back for the checks that follow the apply.
    const QString check = QStringLiteral("SELECT %1 FROM ds_item WHERE id = %2").arg(column).arg(id);
    // What the other session wrote, read in the column's own terms.
    secondConnection(*m_db)->exec(QStringLiteral("UPDATE ds_item SET %1 WHERE id = %2").arg(elsewhere).arg(id));
    // section(u' ', 0, 0) takes the text before the first space of the SET expression, so "valor =
    // 151" gives "valor"; theirs is that column as the database now holds it.
    const QVariant theirs = dbValue(QStringLiteral("SELECT %1 FROM ds_item WHERE id = %2")
                                        .arg(elsewhere.section(u' ', 0, 0)).arg(id));
    c.cds.edit();
    c.cds.fieldByName(column).setValue(value);
    c.cds.post();
    // The apply returns 1 for a refused row and 0 when the change went through.
    QCOMPARE(c.cds.applyUpdates(-1), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(seen.size(), size_t(1));
        QCOMPARE(seen[0].error.message(), notFound);
        // The update-error dialog shows what the other session wrote.
        const ReconcileField *f = fieldOf(seen[0], qPrintable(column));
        QVERIFY(f->curValue);
        // The current value shown to the handler equals what the other session wrote.
        QCOMPARE(*f->curValue, theirs);
        QCOMPARE(c.cds.changeCount(), 1);
        QCOMPARE(dbValue(check), theirs);
    } else {
        QCOMPARE(c.cds.changeCount(), 0);
        QCOMPARE(dbValue(check), value);
        // The other session's change survives next to ours (a picture: the last one wins).
        if (elsewhere.section(u' ', 0, 0).compare(column, Qt::CaseInsensitive) != 0)
            QCOMPARE(dbValue(QStringLiteral("SELECT %1 FROM ds_item WHERE id = %2")
                                 .arg(elsewhere.section(u' ', 0, 0)).arg(id)),
                     theirs);
    }
}

void tst_Reconcile::deletionOnLostSession()
{
    // The data set's session is ended by the server while the deletion is on its way.
    auto own = secondConnection(*m_db);
    // The data set runs on its own session, so that session can be ended while the admin
    // connection keeps working.
    Chain c(*own);
    openWhereAll(c);
    const qint64 pid = own->exec(QStringLiteral("SELECT pg_backend_pid()")).int64At(0, 0);
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 4));
    c.cds.deleteRecord();
    // pg_terminate_backend with a 10000 ms timeout waits for the backend to exit, so the session
    // is surely gone before the apply.
    conn().exec(QStringLiteral("SELECT pg_terminate_backend(:PID::int, 10000)"), {{QStringLiteral("PID"), pid}});
    try {
        // On a lost session the apply throws DatabaseError instead of reporting refusals through
        // the handler.
        c.cds.applyUpdates(-1);
        QFAIL("an apply on a terminated session succeeded");
    } catch (const DatabaseError &e) {
        QVERIFY(e.connectionLost());
    }
    // After the lost session the deletion is not left pending: row 4 shows again and nothing is
    // queued.
    QCOMPARE(c.cds.changeCount(), 0);
    QCOMPARE(c.cds.recordCount(), 5);
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 4));
    // The next save, of another row, goes through on a new session and deletes nothing.
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 1));
    c.cds.edit();
    c.cds.fieldByName(u"VALOR").setValue(13);
    c.cds.post();
    // The next apply works on a new session and sends only the edit of row 1.
    KAVRO_VERIFY_SQL(QCOMPARE(c.cds.applyUpdates(-1), 0));
    QCOMPARE(c.cds.lastApplyStats().rows, 1);
    QCOMPARE(dbValue(QStringLiteral("SELECT count(*) FROM ds_item")).toInt(), 5);
    QCOMPARE(dbValue(QStringLiteral("SELECT valor::text FROM ds_item WHERE id = 1")).toString(), QStringLiteral("13.00"));
}

void tst_Reconcile::keptChangesAsked_data()
{
    QTest::addColumn<bool>("include");
    QTest::addColumn<int>("sent");
    QTest::newRow("sent along") << true << 2;
    QTest::newRow("kept pending") << false << 1;
}

void tst_Reconcile::keptChangesAsked()
{
    QFETCH(bool, include);
    QFETCH(int, sent);
    Chain c(conn());
    openWhereAll(c);
    c.cds.setReconcileHandler([](const ReconcileError &) { return ReconcileResult{}; }); // "Pular"
    QList<int> asked;
    // Asked with the number of changes left pending by earlier applies; returning true sends them
    // along with this save.
    c.cds.setKeptChangesHandler([&](int rows) {
        asked << rows;
        return include;
    });
    // A change refused and kept pending by the user's answer.
    secondConnection(*m_db)->exec(QStringLiteral("UPDATE ds_item SET valor = 151 WHERE id = 1"));
    c.cds.edit();
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("MESA NOVA"));
    c.cds.post();
    QCOMPARE(c.cds.applyUpdates(-1), 1);
    // The first apply does not ask, because the refused change was that save's own change.
    QVERIFY(asked.isEmpty());
    // The save of another row asks before taking it along.
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 2));
    c.cds.edit();
    c.cds.fieldByName(u"VALOR").setValue(81);
    c.cds.post();
    c.cds.applyUpdates(-1);
    // The second save asks once and reports the one change kept from before.
    QCOMPARE(asked, QList<int>{1});
    // With include the kept change is sent too (2 rows), but it is refused again, so it still
    // counts as pending.
    QCOMPARE(c.cds.lastApplyStats().rows, sent);
    QCOMPARE(dbValue(QStringLiteral("SELECT valor::text FROM ds_item WHERE id = 2")).toString(), QStringLiteral("81.00"));
    QCOMPARE(c.cds.changeCount(), 1);
    // The one pending change is row 1's modification, at index 0 of the pending changes.
    QCOMPARE(c.cds.updateStatusAt(0), UpdateStatus::Modified);
    // Changed again by the user, it is this save's own change: sent without a question.
    asked.clear();
    QVERIFY(c.cds.locate(QStringLiteral("ID"), 1));
    c.cds.edit();
    c.cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("MESA GRANDE"));
    c.cds.post();
    c.cds.applyUpdates(-1);
    QVERIFY(asked.isEmpty());
    // Only row 1 is sent, with no question asked.
    QCOMPARE(c.cds.lastApplyStats().rows, 1);
}

// Qt Test entry point without a GUI application, which these database tests do not need.
QTEST_GUILESS_MAIN(tst_Reconcile)
#include "tst_Reconcile.moc"
