// The tyre map of the vehicle record and the tyre detail and history dialogs, over a real
// database.
#include "FakeVehicleHost.h"
#include "TyresFixture.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "data/Query.h"
#include "ui/DBGrid.h"
#include "vehicles/PneusPage.h"
#include "vehicles/TyreLayout.h"
#include "vehicles/TyreMapView.h"
#include "vehicles/U_BemVeiculoDetalhePneu.h"
#include "vehicles/U_BemVeiculoHistoricoPneu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

using namespace kavro;
using TyreLayout::Axle;

namespace {

// The vehicle record's stand-in with the map as its "Pneus" tab, shown as the user sees it.
struct StandInRecord
{
    // The window is resized and shown so that the isVisibleTo checks and context menus act on real
    // widgets. showVehicle is not called here; each test calls it itself so that its result can be
    // verified.
    explicit StandInRecord(double vehicle)
        : host(vehicle)
    {
        page = new PneusPage(host);
        host.addPage(page);
        host.recordWindow()->resize(760, 720);
        host.recordWindow()->show();
    }
    FakeVehicleHost host;
    PneusPage *page = nullptr;
};

// The context-menu event is sent straight to the widget's centre, with the matching global
// position, instead of simulating a mouse press.
void rightClick(QWidget *w)
{
    const QPoint at = w->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &event);
}

// Single becomes S, Dual becomes D and any other value '-'. For example, {Single, Dual, other,
// other} gives "SD--".
QString axlesText(const std::array<Axle, 4> &axles)
{
    QString text;
    for (Axle a : axles)
        text += a == Axle::Single ? u'S' : a == Axle::Dual ? u'D' : u'-';
    return text;
}

// The position codes whose places the map shows, in registration order.
QStringList shownPlaces(const PneusPage &page)
{
    QStringList codes;
    // Each place button is named "Pneu" followed by its place. Only buttons visible within the map
    // are kept, and the four-letter prefix is dropped, so "Pneu2EI" gives "2EI".
    const auto buttons = page.MapaPneus->findChildren<TyrePlaceButton *>();
    for (TyrePlaceButton *b : buttons)
        if (b->isVisibleTo(page.MapaPneus))
            codes << b->objectName().mid(4); // "Pneu" + place
    // Sorting makes the result independent of the order in which the buttons are found. The
    // expected lists in mapShowsLayoutOfType_data are therefore in sorted order.
    codes.sort();
    return codes;
}

// A label named "DBText_" plus the field is looked up. If there is none, the text "<sem FIELD>"
// comes back, so the comparison fails and names the field instead of dereferencing null.
QString shownText(QWidget *dialog, const QString &field)
{
    auto *text = dialog->findChild<QLabel *>(QStringLiteral("DBText_") + field);
    return text ? text->text() : QStringLiteral("<sem %1>").arg(field);
}

} // namespace

class tst_Tyres : public QObject
{
    Q_OBJECT

private slots:
    // Each test opens and seeds its own database. Cleanup disconnects the module and drops that
    // database after every test that opened one, so the tests share no rows.
    void cleanup()
    {
        if (m_db) {
            assets_fixture::disconnectModule();
            m_db.reset();
        }
    }

    void layoutTable_data();
    void layoutTable();
    void mapShowsLayoutOfType_data();
    void mapShowsLayoutOfType();
    void tyresOffTheLayoutOrAwayAreNotDrawn();
    void typeChangeRedrawsBeforeSave();
    void placeMenuFollowsMountedTyres_data();
    void placeMenuFollowsMountedTyres();
    void rightClickOnLabelSelectsItsPlace();
    void positionWithoutRowWarnsAndOpensNothing_data();
    void positionWithoutRowWarnsAndOpensNothing();
    void detailDialogShowsTyre();
    void historyDialogShowsMovements();

private:
    std::unique_ptr<TestDatabase> m_db;
};

// The do/while (false) wrapper makes the two steps one statement: open the database, then seed the
// fleet and tyre code tables.
#define OPEN_TYRE_DATABASE()                                                             \
    do {                                                                                 \
        KAVRO_OPEN_ASSET_DATABASE(m_db);                                                 \
        KAVRO_VERIFY_SQL(tyres_fixture::seedFleet(*m_db));                               \
    } while (false)

// Each row gives a fleet type, its four axles as S, D or '-', and its position codes in order.
// After the axle number comes a side letter, and on dual axles a further outer or inner letter;
// 2DE, for example, is described as "EIXO 2 DIREITO EXTERNO". 0ET1 and 0ET2 are the spare places.
// Types 19 to 21 have none, type 1 has only one, type 0 has 1U and 2U, and type 30 and the
// negative types have an empty layout.
void tst_Tyres::layoutTable_data()
{
    QTest::addColumn<int>("tipoFrota");
    QTest::addColumn<QString>("axles");
    QTest::addColumn<QString>("positions");

    const QString twoSingle = QStringLiteral("1E 1D 2E 2D 0ET1 0ET2");
    const QString singleDual = QStringLiteral("1E 1D 2EE 2EI 2DE 2DI 0ET1 0ET2");
    const QString sdd = QStringLiteral("1E 1D 2EE 2EI 2DE 2DI 3EE 3EI 3DE 3DI 0ET1 0ET2");
    const QString sds = QStringLiteral("1E 1D 2EE 2EI 2DE 2DI 3E 3D 0ET1 0ET2");
    const QString ssd = QStringLiteral("1E 1D 2E 2D 3EE 3EI 3DE 3DI 0ET1 0ET2");
    const QString ssdd = QStringLiteral("1E 1D 2E 2D 3EE 3EI 3DE 3DI 4EE 4EI 4DE 4DI 0ET1 0ET2");
    const QString ssds = QStringLiteral("1E 1D 2E 2D 3EE 3EI 3DE 3DI 4E 4D 0ET1 0ET2");
    const QString sssd = QStringLiteral("1E 1D 2E 2D 3E 3D 4EE 4EI 4DE 4DI 0ET1 0ET2");
    const QString dd = QStringLiteral("1EE 1EI 1DE 1DI 2EE 2EI 2DE 2DI");
    const QString ddd = dd + QStringLiteral(" 3EE 3EI 3DE 3DI");
    const QString spares = QStringLiteral(" 0ET1 0ET2");
    struct Row
    {
        int type;
        const char *axles;
        QString positions;
    };
    const Row rows[] = {
        {0, "----", QStringLiteral("1U 2U")},
        {1, "SS--", QStringLiteral("1E 1D 2E 2D 0ET1")},
        {2, "SS--", twoSingle}, {22, "SS--", twoSingle},
        {3, "SD--", singleDual}, {11, "SD--", singleDual}, {23, "SD--", singleDual},
        {4, "SDD-", sdd}, {12, "SDD-", sdd}, {24, "SDD-", sdd},
        {5, "SDS-", sds}, {13, "SDS-", sds}, {26, "SDS-", sds},
        {6, "SSD-", ssd}, {25, "SSD-", ssd},
        {7, "SDDD", QStringLiteral("1E 1D 2EE 2EI 2DE 2DI 3EE 3EI 3DE 3DI 4EE 4EI 4DE 4DI 0ET1 0ET2")},
        {8, "SSDD", ssdd}, {15, "SSDD", ssdd}, {27, "SSDD", ssdd},
        {9, "SSDS", ssds}, {14, "SSDS", ssds}, {29, "SSDS", ssds},
        {10, "SSSD", sssd}, {28, "SSSD", sssd},
        {16, "D---", QStringLiteral("1EE 1EI 1DE 1DI 0ET1 0ET2")},
        {17, "DD--", dd + spares},
        {18, "DDD-", ddd + spares},
        {19, "DD--", dd},
        {20, "DDD-", ddd},
        {21, "DDDD", ddd + QStringLiteral(" 4EE 4EI 4DE 4DI")},
        {30, "----", QString()},
        {-1, "----", QString()},
        {-5, "----", QString()},
    };
    // Rows are named "tipo N", so a failure shows which fleet type is wrong.
    for (const Row &r : rows)
        QTest::addRow("tipo %d", r.type) << r.type << QString::fromLatin1(r.axles) << r.positions;
}

// forFleetType returns a reference to a layout, and its axles and positions are checked in order.
void tst_Tyres::layoutTable()
{
    QFETCH(int, tipoFrota);
    QFETCH(QString, axles);
    QFETCH(QString, positions);

    const TyreLayout::Layout &layout = TyreLayout::forFleetType(tipoFrota);
    QCOMPARE(axlesText(layout.axles), axles);
    QCOMPARE(layout.positions.join(u' '), positions);
    // Every position has a place of its own on the map.
    QList<TyreLayout::Place> places;
    // placeOf must resolve every code, and no two codes of one layout may share a place.
    for (const QString &code : layout.positions) {
        TyreLayout::Place place;
        QVERIFY2(TyreLayout::placeOf(code, &place), qPrintable(code));
        QVERIFY2(!places.contains(place), qPrintable(code));
        places << place;
    }
}

// codigoTipo is the fleet table's code from seedFleet: 1 is tipo 3, 2 is tipo 30, 3 is tipo 0 and
// 4 is tipo 1. For tipo 3, the single codes 1E and 1D are drawn at 1EE and 1DE, so those appear
// instead of 1E and 1D. The silhouette shows for tipo 0 and tipo 1 only.
void tst_Tyres::mapShowsLayoutOfType_data()
{
    QTest::addColumn<int>("codigoTipo");
    QTest::addColumn<QStringList>("axleLabels");
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<bool>("silhouette");

    // A single position code sits in the outer place of its side.
    QTest::newRow("tipo 3: dual rear axle")
        << 1 << QStringList{"E1", "E2"}
        << QStringList{"0ET1", "0ET2", "1DE", "1EE", "2DE", "2DI", "2EE", "2EI"} << false;
    QTest::newRow("tipo 30: nothing") << 2 << QStringList{} << QStringList{} << false;
    QTest::newRow("tipo 0: single track") << 3 << QStringList{} << QStringList{"1U", "2U"} << true;
    QTest::newRow("tipo 1: one spare") << 4 << QStringList{"E1", "E2"}
                                       << QStringList{"0ET1", "1DE", "1EE", "2DE", "2EE"} << true;
}

void tst_Tyres::mapShowsLayoutOfType()
{
    QFETCH(int, codigoTipo);
    QFETCH(QStringList, axleLabels);
    QFETCH(QStringList, places);
    QFETCH(bool, silhouette);
    OPEN_TYRE_DATABASE();
    const double vehicle = tyres_fixture::insertVehicle(*m_db, codigoTipo);

    StandInRecord record(vehicle);
    KAVRO_VERIFY_SQL(record.page->showVehicle());

    QCOMPARE(shownPlaces(*record.page), places);
    QStringList shownAxles;
    // Axle labels 1 to 4 are checked for visibility within the page. Only the visible ones' texts
    // are collected, in axle order.
    for (int axle = 1; axle <= 4; ++axle)
        if (record.page->MapaPneus->axleLabel(axle)->isVisibleTo(record.page))
            shownAxles << record.page->MapaPneus->axleLabel(axle)->text();
    QCOMPARE(shownAxles, axleLabels);
    QCOMPARE(record.page->GB_Silhueta->isVisibleTo(record.page), silhouette);
}

// Tyre 103 (0ET1) is sent out with no return row. Tyre 104 (0ET2) is sent out and comes back,
// since its return row points at send 2. Tyre 102 sits at 3EE, which is not in the tipo 3 layout.
void tst_Tyres::tyresOffTheLayoutOrAwayAreNotDrawn()
{
    OPEN_TYRE_DATABASE();
    const double vehicle = tyres_fixture::insertVehicle(*m_db, 1); // tipo 3
    KAVRO_VERIFY_SQL(tyres_fixture::mountTyre(*m_db, 101, vehicle, QStringLiteral("2EI")));
    KAVRO_VERIFY_SQL(tyres_fixture::mountTyre(*m_db, 102, vehicle, QStringLiteral("3EE"))); // not in the layout
    KAVRO_VERIFY_SQL(tyres_fixture::mountTyre(*m_db, 103, vehicle, QStringLiteral("0ET1"))); // at a repair shop
    KAVRO_VERIFY_SQL(tyres_fixture::mountTyre(*m_db, 104, vehicle, QStringLiteral("0ET2"))); // back from one
    KAVRO_VERIFY_SQL(m_db->adminExec(QStringLiteral(
        "INSERT INTO kavro_fro.manutencao_externa (sequencial_manutencao_externa, codigo_pneu, data_envio)"
        " VALUES (1, 103, TIMESTAMP '2024-05-01'), (2, 104, TIMESTAMP '2024-05-01')")));
    KAVRO_VERIFY_SQL(m_db->adminExec(QStringLiteral(
        "INSERT INTO kavro_fro.retorno_manutencao_externa (sequencial_retorno_manutencao,"
        " sequencial_manutencao_externa, data_retorno) VALUES (1, 2, TIMESTAMP '2024-05-08')")));

    StandInRecord record(vehicle);
    KAVRO_VERIFY_SQL(record.page->showVehicle());

    // Of the four tyres, 103 is the only one left out, so three rows remain: 101, 102 and 104.
    // Tyre 102 is in that set but has no button and no visible label.
    QCOMPARE(record.page->Q_PneusMontados->recordCount(), 3);
    const auto *mapped = static_cast<TyrePlaceButton *>(record.page->placeButton(QStringLiteral("2EI")));
    QVERIFY(mapped->mounted());
    // The tooltip is the tyre code, then brand, size and type from the seeded tables.
    QCOMPARE(mapped->toolTip(), QStringLiteral("101 - RODABEM-295/80 R22.5-RADIAL"));
    // The label is looked up as "2ei" in lower case, and the lookup still finds the 2EI place.
    QCOMPARE(record.page->placeLabel(QStringLiteral("2ei"))->text(), QStringLiteral("101"));
    QCOMPARE(record.page->placeLabel(QStringLiteral("0ET1"))->text(), QStringLiteral("Vazio"));
    QCOMPARE(record.page->placeLabel(QStringLiteral("0ET2"))->text(), QStringLiteral("104"));
    QVERIFY(!record.page->placeButton(QStringLiteral("3EE")));
    for (QLabel *label : record.page->MapaPneus->findChildren<QLabel *>())
        if (label->isVisibleTo(record.page))
            QVERIFY2(label->text() != u"102", qPrintable(label->objectName()));
}

// Fleet code 5 is tipo 17, the semitrailer, whose layout has no 1E but has 1EI. 2EI is in both
// layouts, so tyre 101 keeps its label after the redraw.
void tst_Tyres::typeChangeRedrawsBeforeSave()
{
    OPEN_TYRE_DATABASE();
    const double vehicle = tyres_fixture::insertVehicle(*m_db, 1); // tipo 3
    KAVRO_VERIFY_SQL(tyres_fixture::mountTyre(*m_db, 101, vehicle, QStringLiteral("2EI")));
    StandInRecord record(vehicle);
    KAVRO_VERIFY_SQL(record.page->showVehicle());
    QVERIFY(record.page->placeButton(QStringLiteral("1E")));

    // The record's type step: the semitrailer type is taken into the row, not saved.
    ClientDataSet &row = record.host.vehicleRow();
    row.fieldByName(u"CODIGO_TIPO").setValue(5);
    row.fieldByName(u"TIPO_FROTA").setValue(17);
    // The redraw works from the edited row alone. The row stays in edit, nothing is saved, and the
    // database still holds type 1.
    KAVRO_VERIFY_SQL(record.page->vehicleTypeChanged());

    QVERIFY(!record.page->placeButton(QStringLiteral("1E")));
    QVERIFY(record.page->placeButton(QStringLiteral("1EI"))->isVisibleTo(record.page));
    QCOMPARE(record.page->placeLabel(QStringLiteral("2EI"))->text(), QStringLiteral("101"));
    QCOMPARE(record.page->placeLabel(QStringLiteral("1EI"))->text(), QStringLiteral("Vazio"));
    QVERIFY(row.isEditing());
    QCOMPARE(record.host.vehicleSaves, 0);
    QCOMPARE(m_db->adminExec(QStringLiteral("SELECT codigo_tipo FROM kavro_fro.equipamento"))
                 .value(0, 0).toInt(), 1);
}

// An empty mountedAt means no tyre is mounted. In the third row, the menu is opened on 1D while
// the tyre sits at 2EI.
void tst_Tyres::placeMenuFollowsMountedTyres_data()
{
    QTest::addColumn<QString>("mountedAt"); // empty: no tyre
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("no tyre") << QString() << "2EI" << false;
    QTest::newRow("tyre at the place") << "2EI" << "2EI" << true;
    QTest::newRow("tyre at another place") << "2EI" << "1D" << false;
}

void tst_Tyres::placeMenuFollowsMountedTyres()
{
    QFETCH(QString, mountedAt);
    QFETCH(QString, clicked);
    QFETCH(bool, enabled);
    OPEN_TYRE_DATABASE();
    const double vehicle = tyres_fixture::insertVehicle(*m_db, 1); // tipo 3
    if (!mountedAt.isEmpty())
        KAVRO_VERIFY_SQL(tyres_fixture::mountTyre(*m_db, 101, vehicle, mountedAt));
    StandInRecord record(vehicle);
    KAVRO_VERIFY_SQL(record.page->showVehicle());

    if (mountedAt.isEmpty()) {
        // fleet type 3 is the layout that fleet code 1 uses. With no tyre, every place reads
        // "Vazio" and no button counts as mounted.
        for (const QString &code : TyreLayout::forFleetType(3).positions) {
            QCOMPARE(record.page->placeLabel(code)->text(), QStringLiteral("Vazio"));
            QVERIFY(!static_cast<TyrePlaceButton *>(record.page->placeButton(code))->mounted());
        }
    }
    rightClick(record.page->placeButton(clicked));
    // QTRY_VERIFY keeps polling until the menu shows. It is then hidden so it does not stay open
    // into the next check.
    QTRY_VERIFY(record.page->PopupMenuPneus->isVisible());
    QCOMPARE(record.page->Detalhes1->isEnabled(), enabled);
    QCOMPARE(record.page->Historico1->isEnabled(), enabled);
    record.page->PopupMenuPneus->hide();
}

// Right-clicking a place's label selects that place's button and clears the one chosen before.
void tst_Tyres::rightClickOnLabelSelectsItsPlace()
{
    OPEN_TYRE_DATABASE();
    const double vehicle = tyres_fixture::insertVehicle(*m_db, 1); // tipo 3
    StandInRecord record(vehicle);
    KAVRO_VERIFY_SQL(record.page->showVehicle());
    QAbstractButton *front = record.page->placeButton(QStringLiteral("1E"));
    front->click();
    QCOMPARE(record.page->PosicaoSelecionada(), front);

    rightClick(record.page->placeLabel(QStringLiteral("2DE")));
    record.page->PopupMenuPneus->hide();

    QAbstractButton *rear = record.page->placeButton(QStringLiteral("2DE"));
    QVERIFY(rear->isChecked());
    QVERIFY(!front->isChecked());
    QCOMPARE(record.page->PosicaoSelecionada(), rear);
    // DadosPosicao resolves the label to its position's code letters and description.
    const PneusPage::PositionRecord position = record.page->DadosPosicao(record.page->placeLabel(QStringLiteral("2DE")));
    QCOMPARE(position.sigla, QStringLiteral("2DE"));
    QCOMPARE(position.descricao, QStringLiteral("EIXO 2 DIREITO EXTERNO"));
    // A second click releases it: no place is selected then.
    rear->click();
    QVERIFY(!record.page->PosicaoSelecionada());
    // With nothing selected, DadosPosicao(nullptr) returns code -1.
    QCOMPARE(record.page->DadosPosicao(nullptr).codigo, -1.0);
}

void tst_Tyres::positionWithoutRowWarnsAndOpensNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Detalhes") << "Detalhes1" << "F_BemVeiculoDetalhePneu";
    QTest::newRow("Histórico") << "Historico1" << "F_BemVeiculoHistoricoPneu";
}

// The page still holds 0ET2 when the position is renamed in the database, so the lookup by code
// letters finds no row. The local recorder collects the warning that follows. The onModal hook
// would catch the dialog if it opened anyway, and cancelPendingModals drops the unused hook.
void tst_Tyres::positionWithoutRowWarnsAndOpensNothing()
{
    QFETCH(QString, action);
    QFETCH(QString, dialog);
    OPEN_TYRE_DATABASE();
    const double vehicle = tyres_fixture::insertVehicle(*m_db, 1); // tipo 3
    KAVRO_VERIFY_SQL(tyres_fixture::mountTyre(*m_db, 101, vehicle, QStringLiteral("0ET2")));
    StandInRecord record(vehicle);
    KAVRO_VERIFY_SQL(record.page->showVehicle());
    // Someone renames the position while the record is open.
    KAVRO_VERIFY_SQL(m_db->adminExec(
        QStringLiteral("UPDATE kavro_fro.posicao SET sigla_posicao = 'XET2' WHERE sigla_posicao = '0ET2'")));
    RecordingPromptService prompts;
    bool opened = false;
    onModal(dialog, [&](QWidget *w) {
        opened = true;
        static_cast<QDialog *>(w)->reject();
    });

    rightClick(record.page->placeLabel(QStringLiteral("0ET2")));
    record.page->PopupMenuPneus->hide();
    // The right-click has already selected 0ET2. The menu is hidden and the action triggered
    // directly, which runs its handler without the menu being open.
    record.page->PopupMenuPneus->findChild<QAction *>(action)->trigger();
    cancelPendingModals();

    QCOMPARE(prompts.entries.size(), 1);
    QCOMPARE(prompts.entries[0].icon, PromptService::Icon::Warning);
    QCOMPARE(prompts.entries[0].text, QStringLiteral("ATENÇÃO!  Não existe Posição do Pneu cadastrado para a Sigla "
                                                     "Posição (0ET2) .Por favor verifique."));
    QVERIFY(!opened);
}

// Tyre 501 is in its second life at 2EI, and the vehicle's meter reads 65000. Numbers use a dot
// for thousands and a comma for decimals, and code-table fields show as "code - description".
void tst_Tyres::detailDialogShowsTyre()
{
    OPEN_TYRE_DATABASE();
    const double vehicle = tyres_fixture::insertVehicle(*m_db, 1); // tipo 3
    KAVRO_VERIFY_SQL(tyres_fixture::mountRetreadedTyre(*m_db, 501, vehicle, QStringLiteral("2EI")));
    StandInRecord record(vehicle);
    KAVRO_VERIFY_SQL(record.page->showVehicle());
    rightClick(record.page->placeButton(QStringLiteral("2EI")));
    record.page->PopupMenuPneus->hide();

    const QString id = QString::number(qint64(vehicle));
    const QList<std::pair<QString, QString>> expected{
        {"CODIGO_PNEU", "501"},
        {"DESCRICAO_ESTADO", "2 - RECAPADO"},
        {"DESCRICAO_MEDIDA", "1 - 295/80 R22.5"},
        {"DESCRICAO_TIPO_PNEU", "1 - RADIAL"},
        {"DESCRICAO_MARCA", "1 - RODABEM"},
        {"NUMERO_SERIE", "SN-501"},
        {"NUMERO_LONAS", "16"},
        {"NUMERO_RAIAS", "4"},
        {"ALTURA_PNEU", "104,5"},
        {"PRESSAO_MAXIMA", "120"},
        {"POSICAO", "2EI - EIXO 2 ESQUERDO INTERNO"},
        {"CODIGO_EQUIPAMENTO", id},
        {"DESCRICAO_EQUIPAMENTO", "BEM " + id},
        {"DESCRICAO_LOCALIZACAO", "1 - MONTADO"},
        {"QTDE_VIDA", "2"},
        {"KMHS", "65.000,0"}, // 40000 in the first life, 25000 so far in the second
        {"NR_VIDA", "2"},
        {"BANDA_RODAGEM", "1 - PRE-MOLDADA 220"},
        {"DESENHO_BANDA", "2 - BORRACHUDO"},
        {"KMHS_ACUMULADO", "25.000,0"},
        {"GARANTIA", "0,0"},
        {"KMHS_PREVISTO", "80.000,0"},
        {"KM_AVISO", "70.000,0"},
        {"OBSERVACAO", "RECAPAGEM A FRIO"},
        {"SULCO_MAXIMO", "14"},
        {"DATA_VIDA", "20/07/2024"},
    };
    bool shown = false;
    onModal(QStringLiteral("F_BemVeiculoDetalhePneu"), [&](QWidget *w) {
        shown = true;
        QCOMPARE(w->windowTitle(), QStringLiteral("Veículo Detalhe Pneu"));
        // The dialog is parented to the record window. The check after trigger shows that no
        // detail dialog remains under that window once it is accepted.
        QCOMPARE(w->parentWidget(), record.host.recordWindow());
        for (const auto &[field, text] : expected)
            QCOMPARE(shownText(w, field), text);
        static_cast<QDialog *>(w)->accept();
    });
    record.page->Detalhes1->trigger();
    QVERIFY(shown);
    QVERIFY(record.host.recordWindow()->findChildren<TF_BemVeiculoDetalhePneu *>().isEmpty());

    // A tyre the detail view cannot find shows nothing.
    bool missingShown = false;
    onModal(QStringLiteral("F_BemVeiculoDetalhePneu"), [&](QWidget *w) {
        missingShown = true;
        static_cast<QDialog *>(w)->reject();
    });
    // For a tyre code with no tyre, showFor returns without opening the dialog, so the hook never
    // runs.
    KAVRO_VERIFY_SQL(TF_BemVeiculoDetalhePneu::showFor(record.host.recordWindow(), 999));
    cancelPendingModals();
    QVERIFY(!missingShown);
}

// Tyre 101 at 1E is a second tyre on the same vehicle. The history must be that of 2EI's tyre,
// 501, which is the one selected by the right-click.
void tst_Tyres::historyDialogShowsMovements()
{
    OPEN_TYRE_DATABASE();
    const double vehicle = tyres_fixture::insertVehicle(*m_db, 1); // tipo 3
    KAVRO_VERIFY_SQL(tyres_fixture::mountTyre(*m_db, 101, vehicle, QStringLiteral("1E")));
    KAVRO_VERIFY_SQL(tyres_fixture::mountRetreadedTyre(*m_db, 501, vehicle, QStringLiteral("2EI")));
    StandInRecord record(vehicle);
    KAVRO_VERIFY_SQL(record.page->showVehicle());
    rightClick(record.page->placeLabel(QStringLiteral("2EI")));
    record.page->PopupMenuPneus->hide();

    // Newest first: date, kind, location, position, plate, reason, cause, service, reading.
    const QList<QStringList> expected{
        {"25/07/2024", "Montagem", "MONTADO", "2EI", "ABC1D23", "", "", "", "40.000,0"},
        {"20/07/2024", "Reparo", "RECAPAGEM", "", "", "", "", "RECAPAGEM", ""},
        {"01/07/2024", "Desmontagem", "RECAPAGEM", "2EI", "ABC1D23", "DESGASTE", "DESGASTE IRREGULAR", "",
         "40.000,0"},
        {"01/02/2024", "Montagem", "MONTADO", "2EI", "ABC1D23", "", "", "", "0,0"},
    };
    const QStringList columns{"Data Movimento", "Tipo", "Localização", "Sigla Posição", "Placa", "Motivo Evento",
                              "Causa Evento", "Serviço/Sucateamento", "Km/hs Vida"};
    bool shown = false;
    onModal(QStringLiteral("F_BemVeiculoHistoricoPneu"), [&](QWidget *w) {
        shown = true;
        auto *form = static_cast<TF_BemVeiculoHistoricoPneu *>(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Veículo Histórico Pneu"));
        QCOMPARE(shownText(w, QStringLiteral("DESCRICAO_PNEU")), QStringLiteral("501-RODABEM-295/80 R22.5-RADIAL"));
        QCOMPARE(shownText(w, QStringLiteral("KMHS_VIDA_ATUAL")), QStringLiteral("25.000,0"));
        QAbstractItemModel *model = form->cxGridHistorico->model();
        QCOMPARE(model->rowCount(), expected.size());
        // Columns are found by header text, so their order does not matter. A missing header fails
        // with its name.
        for (int c = 0; c < columns.size(); ++c) {
            int column = 0;
            while (column < model->columnCount()
                   && model->headerData(column, Qt::Horizontal).toString() != columns[c])
                ++column;
            QVERIFY2(column < model->columnCount(), qPrintable(columns[c]));
            for (int r = 0; r < expected.size(); ++r)
                QCOMPARE(model->index(r, column).data().toString(), expected[r][c]);
        }
        static_cast<QDialog *>(w)->accept();
    });
    record.page->Historico1->trigger();
    QVERIFY(shown);
    // Opening the history leaves the mounted-tyre query on the selected tyre's row.
    QCOMPARE(record.page->Q_PneusMontados->fieldByName(u"SIGLA_POSICAO").asString(), QStringLiteral("2EI"));

    // A scrapping shows its kind and reason.
    KAVRO_VERIFY_SQL(m_db->adminExec(QStringLiteral(
        "INSERT INTO kavro_fro.conta_corrente_pneu (sequencial_conta_corrente_pneu, codigo_pneu, tipo_movimento,"
        " data_movimento, nr_vida, codigo_localizacao, codigo_sucateamento)"
        " VALUES (nextval('kavro_fro.sq_conta_corrente_pneu'), 101, 'S', TIMESTAMP '2025-01-15', 1, 1, 1)")));
    // The form is not shown: openHistory just fills its data set for tyre 101. The current row is
    // the newest movement, the scrapping dated 2025-01-15, and its event shows scrapping reason 1.
    TF_BemVeiculoHistoricoPneu form(record.host.recordWindow());
    KAVRO_VERIFY_SQL(form.openHistory(101));
    QCOMPARE(form.CDS_HistoricoPneu->fieldByName(u"DESCRICAO_MOVIMENTO").asString(), QStringLiteral("Sucateamento"));
    QCOMPARE(form.CDS_HistoricoPneu->fieldByName(u"DESCRICAO_EVENTO").asString(),
             QStringLiteral("CARCACA DANIFICADA"));
}

QTEST_MAIN(tst_Tyres)
#include "tst_Tyres.moc"
