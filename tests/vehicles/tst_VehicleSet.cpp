// The "Conjunto" tab inside a stand-in vehicle record: linking vehicles (what the search
// offers, the limit of three), the driver and category edits, and the history's period.
#include "AssetsFixture.h"
#include "FakeVehicleHost.h"
#include "FleetFixture.h"

#include "components/C_PesquisaGlobal7.h"
#include "data/Query.h"
#include "data/Result.h"
#include "ui/DBEdit.h"
#include "ui/DBGrid.h"
#include "vehicles/ConjuntoPage.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>

using namespace kavro;
using namespace fleet_fixture;

// Registers the prompt icon type with Qt's meta-type system so a QVariant can hold it.
Q_DECLARE_METATYPE(kavro::PromptService::Icon)

namespace {

// The vehicle's record, stand-in, with the tab shown as the record's show step shows it.
struct StandInRecord
{
    // Creates the Conjunto page over the fake host, adds it to the host and runs showVehicle. As
    // namesAtShow checks, the driver and category labels are already filled when construction
    // ends.
    explicit StandInRecord(double idBem)
        : host(idBem)
    {
        page = new ConjuntoPage(host);
        host.addPage(page);
        page->showVehicle();
    }
    FakeVehicleHost host;
    ConjuntoPage *page = nullptr;
};

// Unchecked cast; only called on the widget that onModal hands over for F_PesquisaGlobal7.
TF_PesquisaGlobal7 *searchDialog(QWidget *w) { return static_cast<TF_PesquisaGlobal7 *>(w); }

// Types a word into the search text and presses Enter, as a user does.
void search(QWidget *w, const QString &word)
{
    // selectAll makes the typed word replace any earlier search text, and Return runs the search.
    auto *d = searchDialog(w);
    d->Word_Search->setFocus();
    d->Word_Search->selectAll();
    typeText(d->Word_Search, word);
    QTest::keyClick(d->Word_Search, Qt::Key_Return);
}

// The vehicle's description with its key, so a search finds it alone.
QVariantMap named(const QString &name, double &unique)
{
    // The counter is static, so it keeps rising across every test in the process. Combined with
    // the process id, it makes the description distinct; the third call in process 4321 gives
    // "QUARTO [4321-3]". unique receives the counter's value.
    static int n = 0;
    unique = ++n;
    return {{QStringLiteral("descricao"), QStringLiteral("%1 [%2-%3]").arg(name).arg(QCoreApplication::applicationPid()).arg(n)}};
}

} // namespace

// The database is opened and categories are seeded once for the whole case, so rows from earlier
// tests remain. Tests filter by their own ids or search on unique descriptions. The prompt service
// is renewed for each test.
class tst_VehicleSet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void searchOffersOnlyLinkableVehicles();
    void linkStoresVehicleWithDescriptionAndPlate();
    void fourthLinkGivesLimitMessage();
    void unlinkAsks();
    void driverAndCategoryExit_data();
    void driverAndCategoryExit();
    void namesAtShow();
    void historyBothDirectionsAndWholeLastDay();
    void tabShowsCurrentPageFirst();

private:
    double linkCount(double code);
    QString descriptionOf(double id);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordingPromptService> m_prompt;
};

void tst_VehicleSet::initTestCase()
{
    KAVRO_OPEN_ASSET_DATABASE(m_db);
    KAVRO_VERIFY_SQL(seedCategories(*m_db));
}

void tst_VehicleSet::init()
{
    QVERIFY(m_db);
    m_prompt = std::make_unique<RecordingPromptService>();
}

void tst_VehicleSet::cleanup()
{
    // Modal dialogs still pending are cancelled and windows closed before the prompt service goes,
    // so none outlive the test.
    cancelPendingModals();
    closeAllWindows();
    m_prompt.reset();
}

void tst_VehicleSet::cleanupTestCase()
{
    assets_fixture::disconnectModule();
    m_db.reset();
}

// Number of links stored with code as the holding vehicle, read as a double.
double tst_VehicleSet::linkCount(double code)
{
    return m_db->adminExec(QStringLiteral("SELECT count(*) FROM kavro_fro.equipamento_vinculado WHERE codigo_equipamento = :c"),
                           {{QStringLiteral("c"), code}})
        .value(0, 0)
        .toDouble();
}

// The asset's description from kavro_fis.bem, as the search matches it.
QString tst_VehicleSet::descriptionOf(double id)
{
    return m_db->adminExec(QStringLiteral("SELECT descricao FROM kavro_fis.bem WHERE id_bem = :id"), {{QStringLiteral("id"), id}})
        .value(0, 0)
        .toString();
}

// Of six records, only free1 and holder may be offered. own is excluded as the vehicle itself,
// linked because it is already linked, notActivated because its activation is null, and notVehicle
// because it is an asset without a vehicle. holder shows that having links of its own does not
// exclude a vehicle.
void tst_VehicleSet::searchOffersOnlyLinkableVehicles()
{
    double n = 0;
    const double own = insertVehicle(*m_db);
    const double free1 = insertVehicle(*m_db);
    const double holder = insertVehicle(*m_db);
    const double linked = insertVehicle(*m_db);
    link(*m_db, holder, linked);
    // A null QDateTime variant writes data_ativacao as null.
    const double notActivated = insertVehicle(*m_db, {{QStringLiteral("data_ativacao"), QVariant(QMetaType::fromType<QDateTime>())}});
    const double notVehicle = assets_fixture::insertAsset(*m_db, named(QStringLiteral("SEM VEICULO"), n));
    // Only these ids are checked, since rows left by other tests share the database.
    const QSet<double> mine{own, free1, holder, linked, notActivated, notVehicle};

    StandInRecord record(own);
    QSet<double> offered;
    QStringList titles;
    // The handler is registered before the click that opens the dialog.
    onModal(QStringLiteral("F_PesquisaGlobal7"), [&](QWidget *w) {
        auto *d = searchDialog(w);
        for (int i = 0; i < d->ComboBox1->count(); ++i)
            titles << d->ComboBox1->itemText(i);
        for (int row = 0; row < d->cdsMain->recordCount(); ++row) {
            // Column 0 of the search rows holds the vehicle code.
            const double code = d->cdsMain->valueAt(row, 0).toDouble();
            if (mine.contains(code))
                offered.insert(code);
        }
        // Cancelling the search must leave the set and the table untouched.
        QTest::mouseClick(d->B_Cancela, Qt::LeftButton);
    });
    QTest::mouseClick(record.page->btnIncluiConjunto, Qt::LeftButton);
    QCOMPARE(titles, (QStringList{QStringLiteral("Código"), QStringLiteral("Descrição")}));
    QCOMPARE(offered, (QSet<double>{free1, holder}));
    // Cancelled: nothing added.
    QCOMPARE(record.page->cdsConjunto->recordCount(), 0);
    QCOMPARE(linkCount(own), 0.0);
}

void tst_VehicleSet::linkStoresVehicleWithDescriptionAndPlate()
{
    double n = 0;
    const double own = insertVehicle(*m_db);
    // The second map sets vehicle fields; the unique description lets the search find this one
    // row.
    const double trailer = insertVehicle(*m_db, named(QStringLiteral("SEMIRREBOQUE"), n),
                                         {{QStringLiteral("numero_placa"), QStringLiteral("ABC1D23")}});
    StandInRecord record(own);
    bool picked = false;
    onModal(QStringLiteral("F_PesquisaGlobal7"), [&](QWidget *w) {
        // One row found is taken at once.
        search(w, descriptionOf(trailer));
        picked = !w->isVisible();
    });
    QTest::mouseClick(record.page->btnIncluiConjunto, Qt::LeftButton);
    QVERIFY(picked);
    QVERIFY2(m_prompt->entries.isEmpty(), qPrintable(m_prompt->texts().join(u'\n')));

    ClientDataSet &links = *record.page->cdsConjunto;
    QCOMPARE(links.recordCount(), 1);
    QVERIFY(!links.hasChanges());
    QCOMPARE(links.value(u"CODIGO_EQUIPAMENTO_VINCULADO").toDouble(), trailer);
    // The stored description is cut to its first 30 characters.
    QCOMPARE(links.value(u"DESC_EQUIPAMENTO_VINCULADO").toString(), descriptionOf(trailer).left(30));
    QCOMPARE(links.value(u"PLACA_EQUIPAMENTO_VINCULADO").toString(), QStringLiteral("ABC1D23"));
    const Result stored = m_db->adminExec(
        QStringLiteral("SELECT id_equipamento_vinculado, codigo_equipamento_vinculado FROM kavro_fro.equipamento_vinculado"
                       " WHERE codigo_equipamento = :c"),
        {{QStringLiteral("c"), own}});
    QCOMPARE(stored.rowCount(), 1);
    // The link is already written, with the same id as the dataset row and no pending change.
    // Linking also saved the vehicle record, counted by vehicleSaves.
    QCOMPARE(stored.value(0, 0).toDouble(), links.value(u"ID_EQUIPAMENTO_VINCULADO").toDouble());
    QCOMPARE(stored.value(0, 1).toDouble(), trailer);
    QVERIFY(record.host.vehicleSaves > 0);
    QVERIFY(record.page->btnExcluiConjunto->isEnabled());
}

void tst_VehicleSet::fourthLinkGivesLimitMessage()
{
    double n = 0;
    const double own = insertVehicle(*m_db);
    // Three links written straight to the table, which the page loads at show.
    for (int i = 0; i < 3; ++i)
        link(*m_db, own, insertVehicle(*m_db));
    const double fourth = insertVehicle(*m_db, named(QStringLiteral("QUARTO"), n));
    StandInRecord record(own);
    QCOMPARE(record.page->cdsConjunto->recordCount(), 3);

    bool searched = false;
    onModal(QStringLiteral("F_PesquisaGlobal7"), [&](QWidget *w) {
        searched = true;
        // The search still runs and picks the fourth vehicle; the limit is checked after the pick.
        search(w, descriptionOf(fourth));
    });
    QTest::mouseClick(record.page->btnIncluiConjunto, Qt::LeftButton);
    QVERIFY(searched);
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Não é possível vincular mais de 3 veículos, por favor verifique!")});
    QCOMPARE(m_prompt->entries.first().icon, PromptService::Icon::Information);
    // After the refusal the set is back in Browse with its three rows, and the table still holds
    // three.
    QCOMPARE(record.page->cdsConjunto->recordCount(), 3);
    QCOMPARE(record.page->cdsConjunto->state(), DataSetState::Browse);
    QCOMPARE(linkCount(own), 3.0);
}

void tst_VehicleSet::unlinkAsks()
{
    const double own = insertVehicle(*m_db);
    const double trailer = insertVehicle(*m_db);
    link(*m_db, own, trailer);
    StandInRecord record(own);

    // Answers are used in order: No keeps the link and Yes removes it. Both clicks ask the same
    // question, and the delete button is disabled once nothing is left.
    m_prompt->answers = {PromptService::Answer::No};
    QTest::mouseClick(record.page->btnExcluiConjunto, Qt::LeftButton);
    QCOMPARE(linkCount(own), 1.0);
    m_prompt->answers = {PromptService::Answer::Yes};
    QTest::mouseClick(record.page->btnExcluiConjunto, Qt::LeftButton);
    QCOMPARE(m_prompt->texts(), QStringList(2, QStringLiteral("Deseja excluir o Veículo? ")));
    QCOMPARE(linkCount(own), 0.0);
    QCOMPARE(record.page->cdsConjunto->recordCount(), 0);
    QVERIFY(!record.page->btnExcluiConjunto->isEnabled());
}

void tst_VehicleSet::driverAndCategoryExit_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("column");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("staysInEdit");
    // A null expected value means the column must be stored as null.
    const QVariant none;
    // The driver and category the vehicle starts with: 1002 "JOSE ATIVO" and 1 "CATEGORIA OURO".
    QTest::newRow("driver cleared") << "edtMotorista" << "" << none << "" << "" << false;
    QTest::newRow("driver active") << "edtMotorista" << "1002" << QVariant(1002.0) << "JOSE ATIVO" << "" << false;
    QTest::newRow("driver inactive")
        << "edtMotorista" << "1003" << QVariant(1003.0) << "JOSE ATIVO"
        << "Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! " << true;
    QTest::newRow("driver unknown") << "edtMotorista" << "9999" << QVariant(9999.0) << "JOSE ATIVO"
                                    << "Motorista não encontrado, verifique" << true;
    QTest::newRow("category cleared") << "edtCategoriaMeta" << "" << none << "" << "" << false;
    QTest::newRow("category known") << "edtCategoriaMeta" << "2" << QVariant(2.0) << "CATEGORIA PRATA" << "" << false;
    QTest::newRow("category unknown") << "edtCategoriaMeta" << "77" << QVariant(77.0) << "CATEGORIA OURO"
                                      << "Categoria Meta Bonus não encontrada verifique" << true;
}

void tst_VehicleSet::driverAndCategoryExit()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QVariant, column);
    QFETCH(QString, label);
    QFETCH(QString, message);
    QFETCH(bool, staysInEdit);
    // The second map sets the vehicle's starting driver and category.
    const double own = insertVehicle(*m_db, {}, {{QStringLiteral("id_entidade_motorista"), 1002},
                                                 {QStringLiteral("id_categoria_meta"), 1}});
    StandInRecord record(own);
    // The host window is shown and active so the focus moves made by typeAndLeave take effect.
    QVERIFY(showActive(record.host.asset.window));
    auto *control = child<DBEdit>(record.page, edit);
    QVERIFY(control);
    const bool driver = edit == QStringLiteral("edtMotorista");
    QLabel *name = driver ? record.page->lblMotorista : record.page->lblCategoriaMeta;
    // Leaving goes to the other edit, so focus is still on control only when its exit step holds
    // it there.
    QWidget *next = driver ? static_cast<QWidget *>(record.page->edtCategoriaMeta) : record.page->edtMotorista;

    typeAndLeave(control, typed, next);
    QCOMPARE(m_prompt->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    const QVariant stored = record.host.vehicleRow().value(driver ? u"ID_ENTIDADE_MOTORISTA" : u"ID_CATEGORIA_META");
    // Null and non-null are compared first, then the value for the non-null rows.
    QCOMPARE(stored.isNull(), column.isNull());
    if (!column.isNull())
        QCOMPARE(stored.toDouble(), column.toDouble());
    QCOMPARE(name->text(), label);
    QCOMPARE(QApplication::focusWidget() == control, staysInEdit);
}

// Labels are filled at show from the stored ids; a vehicle without them shows empty labels.
void tst_VehicleSet::namesAtShow()
{
    const double own = insertVehicle(*m_db, {}, {{QStringLiteral("id_entidade_motorista"), 1002},
                                                 {QStringLiteral("id_categoria_meta"), 2}});
    StandInRecord record(own);
    QCOMPARE(record.page->lblMotorista->text(), QStringLiteral("JOSE ATIVO"));
    QCOMPARE(record.page->lblCategoriaMeta->text(), QStringLiteral("CATEGORIA PRATA"));
    const double bare = insertVehicle(*m_db);
    StandInRecord second(bare);
    QVERIFY(second.page->lblMotorista->text().isEmpty());
    QVERIFY(second.page->lblCategoriaMeta->text().isEmpty());
}

// Only three of the six history rows fall in the period. The last day counts up to its final
// second, while the second before the first day and the day after do not count. The row where this
// vehicle is the linked one is included with the tractor as the other vehicle, and a set without
// this vehicle is left out.
void tst_VehicleSet::historyBothDirectionsAndWholeLastDay()
{
    const double own = insertVehicle(*m_db);
    const double tractor = insertVehicle(*m_db);
    const double trailer = insertVehicle(*m_db);
    const QDate first(2024, 5, 1), last(2024, 5, 31);
    insertHistory(*m_db, own, trailer, QDateTime(first, QTime(0, 0)), QStringLiteral("primeiro dia"));
    // This vehicle as the linked one: the tractor is the other vehicle.
    insertHistory(*m_db, tractor, own, QDateTime(QDate(2024, 5, 15), QTime(10, 0)), QStringLiteral("vinculado"));
    insertHistory(*m_db, own, trailer, QDateTime(last, QTime(23, 59, 59)), QStringLiteral("ultimo segundo"));
    insertHistory(*m_db, own, trailer, QDateTime(last.addDays(1), QTime(0, 0)), QStringLiteral("dia seguinte"));
    insertHistory(*m_db, own, trailer, QDateTime(first.addDays(-1), QTime(23, 59, 59)), QStringLiteral("dia anterior"));
    insertHistory(*m_db, tractor, trailer, QDateTime(QDate(2024, 5, 15), QTime(10, 0)), QStringLiteral("outro conjunto"));

    StandInRecord record(own);
    record.page->setPeriod(first, last);
    record.page->pcConjunto->setCurrentWidget(record.page->tsHistorico);
    Query &history = *record.page->Q_HistoricoConjunto;
    QStringList rows;
    for (int r = 0; r < history.recordCount(); ++r) {
        // Reads a field of row r by name, through the field's column index.
        const auto at = [&](QStringView field) { return history.valueAt(r, history.fieldByName(field).index()); };
        // Each row becomes observation|own check|other-vehicle check|operation; the two checks
        // print as 1 when they hold.
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(at(u"OBSERVACAO").toString())
                    .arg(at(u"CODIGO_EQUIPAMENTO").toDouble() == own)
                    .arg(at(u"CODIGO_EQUIPAMENTO_CONJUNTO").toDouble() == (at(u"OBSERVACAO").toString() == u"vinculado" ? tractor : trailer))
                    .arg(at(u"OPERACAO").toString());
    }
    // Newest first.
    QCOMPARE(rows, (QStringList{QStringLiteral("ultimo segundo|1|1|Inserido"), QStringLiteral("vinculado|1|1|Inserido"),
                                QStringLiteral("primeiro dia|1|1|Inserido")}));
    // The fourth grid column of the newest row shows the driver's name.
    QCOMPARE(record.page->gridHistorico->dataModel()->index(0, 3).data().toString(), QStringLiteral("JOSE ATIVO"));
}

void tst_VehicleSet::tabShowsCurrentPageFirst()
{
    const double own = insertVehicle(*m_db);
    StandInRecord record(own);
    // addTab reparents the widget into the host's tab widget, which then owns it.
    auto *other = new QWidget;
    record.host.asset.tabs.addTab(other, QStringLiteral("outra"));
    QVERIFY(showActive(record.host.asset.window));
    // Going to another outer tab and back resets the inner page control to tsAtual, even after the
    // history page was chosen.
    record.host.asset.tabs.setCurrentWidget(record.page);
    record.page->pcConjunto->setCurrentWidget(record.page->tsHistorico);
    record.host.asset.tabs.setCurrentWidget(other);
    record.host.asset.tabs.setCurrentWidget(record.page);
    QCOMPARE(record.page->pcConjunto->currentWidget(), record.page->tsAtual);
}

// Builds the application and runs every private slot, the moc include supplying the meta-object
// code for the Q_OBJECT class declared in this file.
QTEST_MAIN(tst_VehicleSet)
#include "tst_VehicleSet.moc"
