// The fuel-consumption targets box inside a stand-in vehicle record: who may change the
// targets, that only the newest one is open to change, and the date check on saving.
#include "AssetsFixture.h"
#include "FakeVehicleHost.h"
#include "FleetFixture.h"

#include "data/Result.h"
#include "module/ErrorGuard.h"
#include "ui/DBGrid.h"
#include "vehicles/MetaConsumoPage.h"

#include <QLineEdit>
#include <QPushButton>

using namespace kavro;
using namespace fleet_fixture;

// Registering Answer with the meta-type system is what lets deleteAsks_data use it as a QTest
// column type.
Q_DECLARE_METATYPE(kavro::PromptService::Answer)

namespace {

// Midnight of the given day, so it compares exactly with dates that the page and the database hand
// back as timestamps. For example, day(2024, 6, 1) is 2024-06-01 00:00:00.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// The vehicle's record, stand-in, with the box shown as the record's show step shows it.
struct StandInRecord
{
    // The written-off flag goes on the host's asset before the page is built, added and shown, so
    // showVehicle already sees it when it decides whether the box is editable.
    explicit StandInRecord(double idBem, bool writtenOff = false)
        : host(idBem)
    {
        host.asset.writtenOff = writtenOff;
        page = new MetaConsumoPage(host);
        host.addPage(page);
        page->showVehicle();
    }
    // The check needs both buttons enabled and the grid editable. open() and locked() are not
    // opposites: a mix of enabled and disabled controls makes both false, so a test asserting
    // either one fails on a partial lock.
    bool open() const
    {
        return page->btnIncluiMeta->isEnabled() && page->btnExcluiMeta->isEnabled()
               && page->gridMetaConsumo->isEditable();
    }
    bool locked() const
    {
        return !page->btnIncluiMeta->isEnabled() && !page->btnExcluiMeta->isEnabled()
               && !page->gridMetaConsumo->isEditable();
    }
    FakeVehicleHost host;
    MetaConsumoPage *page = nullptr;
};

} // namespace

class tst_FuelTargets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void permissionIsPerCompany_data();
    void permissionIsPerCompany();
    void onlyNewestKeyIsOpen_data();
    void onlyNewestKeyIsOpen();
    void firstTargetOfVehicle();
    void dateCheckOnSave_data();
    void dateCheckOnSave();
    void deleteAsks_data();
    void deleteAsks();

private:
    void permitOnly(int company);
    Result stored(double code);

    // The database lives for the whole run. The prompt recorder is rebuilt in init, so its entries
    // hold only the current test's prompts.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordingPromptService> m_prompt;
};

void tst_FuelTargets::initTestCase()
{
    KAVRO_OPEN_ASSET_DATABASE(m_db);
}

void tst_FuelTargets::init()
{
    QVERIFY(m_db);
    m_prompt = std::make_unique<RecordingPromptService>();
    // Every test starts with company 1 alone listed. permissionIsPerCompany lists a different
    // company, or none, by calling permitOnly again.
    KAVRO_VERIFY_SQL(permitOnly(1));
}

void tst_FuelTargets::cleanup()
{
    // Leftover modals are cancelled and windows closed before the recorder goes, so the next test
    // starts with no open record and no recorded prompt.
    cancelPendingModals();
    closeAllWindows();
    m_prompt.reset();
}

void tst_FuelTargets::cleanupTestCase()
{
    // The module is disconnected before the database object is destroyed.
    assets_fixture::disconnectModule();
    m_db.reset();
}

void tst_FuelTargets::permitOnly(int company)
{
    // The whole permission table is emptied first, so exactly one company is listed afterwards.
    // Company 0 means none is listed.
    m_db->adminExec(QStringLiteral("DELETE FROM kavro_ven.parametros_usu_alt_meta_comb"));
    if (company)
        allowTargets(*m_db, company);
}

Result tst_FuelTargets::stored(double code)
{
    // The vehicle's targets in key order. Column 0 is the key, 1 the date and 2 the consumption,
    // which is how the tests index value(row, column).
    return m_db->adminExec(QStringLiteral("SELECT id_meta_combustivel, data, consumo FROM kavro_fro.meta_combustivel"
                                          " WHERE codigo_equipamento = :c ORDER BY id_meta_combustivel"),
                           {{QStringLiteral("c"), code}});
}

void tst_FuelTargets::permissionIsPerCompany_data()
{
    QTest::addColumn<int>("listedCompany");
    QTest::addColumn<bool>("writtenOff");
    QTest::addColumn<bool>("mayChange");
    QTest::newRow("listed for the session's company") << 1 << false << true;
    QTest::newRow("listed for another company only") << 2 << false << false;
    QTest::newRow("not listed") << 0 << false << false;
    // A written-off asset is only looked at.
    QTest::newRow("listed, asset written off") << 1 << true << false;
}

// The target key is id * 10, which is unique per vehicle. In the written-off row the permission
// flag is still true, because the company is listed, but the controls are locked all the same.
void tst_FuelTargets::permissionIsPerCompany()
{
    QFETCH(int, listedCompany);
    QFETCH(bool, writtenOff);
    QFETCH(bool, mayChange);
    KAVRO_VERIFY_SQL(permitOnly(listedCompany));
    const double id = insertVehicle(*m_db);
    insertTarget(*m_db, id, id * 10, day(2024, 3, 1), 0.41);

    StandInRecord record(id, writtenOff);
    // The page's permission flag depends only on whether the session's company, 1, is listed.
    QCOMPARE(record.page->vUsuarioPermissaoMeta, listedCompany == 1);
    QCOMPARE(record.page->cdsMetaConsumo->recordCount(), 1);
    QVERIFY(mayChange ? record.open() : record.locked());
}

void tst_FuelTargets::onlyNewestKeyIsOpen_data()
{
    QTest::addColumn<bool>("newestKeyHasLatestDate");
    QTest::newRow("newest key dated last") << true;
    // The list goes by date; the key decides.
    QTest::newRow("newest key dated before an older key") << false;
}

// The keys are id * 10 + 1 and id * 10 + 2, so the target named newest always has the larger key.
// The list's first row is the latest-dated one. With newest dated 2024-06-01, row 0 is newest and
// open. With newest dated 2024-01-01, row 0 is older (2024-02-01) and locked, and row 1 is newest
// and open.
void tst_FuelTargets::onlyNewestKeyIsOpen()
{
    QFETCH(bool, newestKeyHasLatestDate);
    const double id = insertVehicle(*m_db);
    const double older = insertTarget(*m_db, id, id * 10 + 1, day(2024, 2, 1), 0.40);
    const double newest = insertTarget(*m_db, id, id * 10 + 2, newestKeyHasLatestDate ? day(2024, 6, 1) : day(2024, 1, 1), 0.38);

    StandInRecord record(id);
    ClientDataSet &targets = *record.page->cdsMetaConsumo;
    QCOMPARE(targets.value(u"ID_META_COMBUSTIVEL").toDouble(), newestKeyHasLatestDate ? newest : older);
    QVERIFY(newestKeyHasLatestDate ? record.open() : record.locked());

    // Scrolling to the other target, as the grid does.
    record.page->gridMetaConsumo->setCurrentIndex(record.page->gridMetaConsumo->dataModel()->index(1, 0));
    QCOMPARE(targets.currentRow(), 1);
    QVERIFY(newestKeyHasLatestDate ? record.locked() : record.open());
}

// With no targets at all, the include button is still enabled, so the vehicle's first target can
// be added.
void tst_FuelTargets::firstTargetOfVehicle()
{
    const double id = insertVehicle(*m_db);
    StandInRecord record(id);
    // The window has to be active for the key clicks below to reach the grid.
    QVERIFY(showActive(record.host.asset.window));
    QVERIFY(record.page->btnIncluiMeta->isEnabled());

    QTest::mouseClick(record.page->btnIncluiMeta, Qt::LeftButton);
    ClientDataSet &targets = *record.page->cdsMetaConsumo;
    QCOMPARE(targets.state(), DataSetState::Insert);
    // Today is read from the database's current_date, not the client clock, so the default date is
    // compared against the server's day.
    const QDateTime today(m_db->adminExec(QStringLiteral("SELECT current_date::timestamp")).value(0, 0).toDateTime().date(),
                          QTime(0, 0));
    QCOMPARE(targets.value(u"DATA").toDateTime(), today);
    QCOMPARE(targets.value(u"CODIGO_EQUIPAMENTO").toDouble(), id);
    // The user lands on the target's cell and types it; "Grava" saves it.
    DBGrid *grid = record.page->gridMetaConsumo;
    QCOMPARE(grid->currentIndex().column(), 1);
    // Typing "0" opens the cell editor. ",35" then goes into that editor, giving "0,35" with a
    // comma as the decimal separator, which is stored as 0.35.
    QTest::keyClick(grid, Qt::Key_0);
    QVERIFY(grid->isEditingCell());
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral(",35"));
    KAVRO_VERIFY_SQL(record.page->saveEditing());

    // On failure, the message lists any prompt texts, so an unexpected warning shows up in the
    // test output.
    QVERIFY2(m_prompt->entries.isEmpty(), qPrintable(m_prompt->texts().join(u'\n')));
    const Result rows = stored(id);
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.value(0, 0).toDouble(), targets.value(u"ID_META_COMBUSTIVEL").toDouble());
    QCOMPARE(rows.value(0, 1).toDateTime().date(), today.date());
    QCOMPARE(rows.value(0, 2).toDouble(), 0.35);
    QCOMPARE(targets.state(), DataSetState::Browse);
    QVERIFY(!targets.hasChanges());
    QVERIFY(record.open());
    // The vehicle row went first.
    QVERIFY(record.host.vehicleSaves > 0);
}

// The latest existing target is dated 2024-06-01. An equal date passes, because the check is
// "greater than or equal", and anything earlier is refused.
void tst_FuelTargets::dateCheckOnSave_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("message");
    QTest::newRow("same date as the latest") << day(2024, 6, 1) << QString();
    QTest::newRow("after the latest") << day(2024, 6, 2) << QString();
    QTest::newRow("one day before the latest")
        << day(2024, 5, 31) << QStringLiteral("Atenção! É Necessário informar uma data maior ou igual a 01/06/2024");
    // Two targets are later: the message names the latest, every time.
    QTest::newRow("before both")
        << day(2024, 1, 1) << QStringLiteral("Atenção! É Necessário informar uma data maior ou igual a 01/06/2024");
}

// The two existing targets are dated 2024-03-01 and 2024-06-01. The new row's values are set
// through its fields directly, without going through the grid.
void tst_FuelTargets::dateCheckOnSave()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, message);
    const double id = insertVehicle(*m_db);
    insertTarget(*m_db, id, id * 10 + 1, day(2024, 3, 1), 0.39);
    insertTarget(*m_db, id, id * 10 + 2, day(2024, 6, 1), 0.40);

    StandInRecord record(id);
    ClientDataSet &targets = *record.page->cdsMetaConsumo;
    QVERIFY(record.open());
    QTest::mouseClick(record.page->btnIncluiMeta, Qt::LeftButton);
    targets.fieldByName(u"DATA").setValue(date);
    targets.fieldByName(u"CONSUMO").setValue(0.37);
    // As the record's "Grava" runs it.
    runGuarded([&] { record.page->saveEditing(); });

    // An accepted save adds a third row and returns the data set to Browse.
    if (message.isEmpty()) {
        QVERIFY2(m_prompt->entries.isEmpty(), qPrintable(m_prompt->texts().join(u'\n')));
        QCOMPARE(stored(id).rowCount(), 3);
        QCOMPARE(targets.state(), DataSetState::Browse);
        return;
    }
    // Exactly one prompt is raised, and it has the exact warning text.
    QCOMPARE(m_prompt->texts(), QStringList{message});
    QCOMPARE(m_prompt->entries.first().icon, PromptService::Icon::Warning);
    // Refused: nothing written, the row stays as the user typed it.
    QCOMPARE(stored(id).rowCount(), 2);
    QCOMPARE(targets.state(), DataSetState::Insert);
    QCOMPARE(targets.value(u"DATA").toDateTime(), date);
    QCOMPARE(targets.value(u"CONSUMO").toDouble(), 0.37);
}

void tst_FuelTargets::deleteAsks_data()
{
    QTest::addColumn<PromptService::Answer>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("yes") << PromptService::Answer::Yes << 1;
    QTest::newRow("no") << PromptService::Answer::No << 2;
}

// The delete acts on the current row, which is newest because it is dated last. Answering Yes
// leaves only the older key, so the last stored key is no longer newest and the comparison reads
// false == false. Answering No keeps both rows, with newest last by key.
void tst_FuelTargets::deleteAsks()
{
    QFETCH(PromptService::Answer, answer);
    QFETCH(int, left);
    const double id = insertVehicle(*m_db);
    insertTarget(*m_db, id, id * 10 + 1, day(2024, 2, 1), 0.40);
    const double newest = insertTarget(*m_db, id, id * 10 + 2, day(2024, 6, 1), 0.38);

    StandInRecord record(id);
    // The answer is queued before the click, so the delete question receives it.
    m_prompt->answers = {answer};
    QTest::mouseClick(record.page->btnExcluiMeta, Qt::LeftButton);
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Deseja excluir a Meta ? ")});
    QVERIFY(m_prompt->entries.first().isQuestion);
    const Result rows = stored(id);
    QCOMPARE(rows.rowCount(), left);
    QCOMPARE(rows.value(rows.rowCount() - 1, 0).toDouble() == newest, left == 2);
    QCOMPARE(record.page->cdsMetaConsumo->recordCount(), left);
}

QTEST_MAIN(tst_FuelTargets)
#include "tst_FuelTargets.moc"
