// The "Agregados" tab (inside a stand-in record) and the location history screen: what the
// link search offers, linking, cancelling, unlinking, and the history's rows.
#include "AssetsFixture.h"
#include "FakeAssetHost.h"

#include "assets/BemAgregadoPage.h"
#include "assets/U_BemDetalheHistoricoLocalizacao.h"
#include "components/C_PesquisaGlobal7.h"
#include "data/Result.h"
#include "ui/DBGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>

using namespace kavro;
using assets_fixture::insertAsset;

// Lets PromptService::Answer be a QTest data column in unlinkAsks_data.
Q_DECLARE_METATYPE(kavro::PromptService::Answer)

namespace {

// Activation date given by activated(), and expected back in the link row's DATA_ATIVACAO.
const QDateTime kActivated(QDate(2024, 2, 1), QTime(0, 0));

// The caller's columns win over these, and insertAsset's defaults lie under both. For example,
// activated() gives an asset activated 01/02/2024 with a depreciation base of 1000.
QVariantMap activated(const QVariantMap &more = {})
{
    QVariantMap row{{QStringLiteral("data_ativacao"), kActivated},
                    {QStringLiteral("valor_base_depreciacao"), 1000}};
    for (auto it = more.begin(); it != more.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// The record's asset in a stand-in record, with the page as its "Agregados" tab.
struct StandInRecord
{
    // host is declared before page, so the row is open when the page is built. reopen then loads
    // the links of that row's ID_BEM.
    explicit StandInRecord(double idBem, bool writtenOff = false)
        : host(idBem)
    {
        host.writtenOff = writtenOff;
        page = new BemAgregadoPage(host);
        host.addPage(page);
        page->reopen(host.row.value(u"ID_BEM"));
        host.row.edit(); // as the list leaves it when the record opens
    }
    FakeAssetHost host;
    BemAgregadoPage *page = nullptr;
};

// Callers pass only windows that onModal matched by the name F_PesquisaGlobal7.
TF_PesquisaGlobal7 *searchDialog(QWidget *w) { return static_cast<TF_PesquisaGlobal7 *>(w); }

// Types a word into the search text and presses Enter, as a user does.
void search(QWidget *w, const QString &word)
{
    auto *d = searchDialog(w);
    d->Word_Search->setFocus();
    // Selecting first makes the typed word replace earlier text rather than append to it.
    d->Word_Search->selectAll();
    typeText(d->Word_Search, word);
    QTest::keyClick(d->Word_Search, Qt::Key_Return);
}

} // namespace

// One database for the whole run: rows from earlier test functions remain. Each test therefore
// works with its own asset ids, or descriptions tagged with an id.
class tst_AggregatesHistory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void searchOffersOnlyLinkableAssets();
    void linkAddsRowWithAggregateData_data();
    void linkAddsRowWithAggregateData();
    void cancelledSearchAddsNothing();
    void unlinkAsks_data();
    void unlinkAsks();
    void unlinkOnEmptyListAsksNothing();
    void writtenOffAssetLocksTab();
    void linkLeavesMissingVehicleAlone();

    void history_data();
    void history();

private:
    double linkedCount(double idBem);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordingPromptService> m_prompt;
};

void tst_AggregatesHistory::initTestCase()
{
    // Done once; the seeded rows and the connected module serve every test function.
    KAVRO_OPEN_ASSET_DATABASE(m_db);
}

void tst_AggregatesHistory::init()
{
    // Each test fails here when the database never opened.
    QVERIFY(m_db);
    // A fresh recorder per test, so its entries start empty and answers queued in one test never
    // reach the next.
    m_prompt = std::make_unique<RecordingPromptService>();
}

void tst_AggregatesHistory::cleanup()
{
    // Unused modal handlers and open windows are cleared before the prompt recorder is released.
    cancelPendingModals();
    closeAllWindows();
    m_prompt.reset();
}

void tst_AggregatesHistory::cleanupTestCase()
{
    // The module is unloaded before the database object goes.
    assets_fixture::disconnectModule();
    m_db.reset();
}

double tst_AggregatesHistory::linkedCount(double idBem)
{
    return m_db->adminExec(QStringLiteral("SELECT count(*) FROM kavro_fis.bem_agregado WHERE id_bem = :id"),
                           {{QStringLiteral("id"), idBem}})
        .value(0, 0)
        .toDouble();
}

void tst_AggregatesHistory::searchOffersOnlyLinkableAssets()
{
    // Six assets, one per case. own is the record's asset; free1 is plain; otherCompany is in
    // company 2; notActivated lacks the activation columns; holder already has a link; aggregated
    // is linked to holder.
    const double own = insertAsset(*m_db, activated({{QStringLiteral("descricao"), QStringLiteral("BEM PROPRIO")}}));
    // Appending [id] makes the own description unique in the shared database.
    KAVRO_VERIFY_SQL(m_db->adminExec(QStringLiteral("UPDATE kavro_fis.bem SET descricao = descricao || ' [' || id_bem || ']'"
                                                    " WHERE id_bem = :id"),
                                     {{QStringLiteral("id"), own}}));
    const double free1 = insertAsset(*m_db, activated());
    const double otherCompany = insertAsset(*m_db, activated({{QStringLiteral("codigo_empresa"), 2}}));
    const double notActivated = insertAsset(*m_db);
    const double holder = insertAsset(*m_db, activated());
    const double aggregated = insertAsset(*m_db, activated());
    KAVRO_VERIFY_SQL(m_db->adminExec(
        QStringLiteral("INSERT INTO kavro_fis.bem_agregado (id_bem_agregado, id_bem, id_agregado)"
                       " VALUES (nextval('kavro_fis.sq_bem_agregado'), :h, :a)"),
        {{QStringLiteral("h"), holder}, {QStringLiteral("a"), aggregated}}));
    // Assets of other tests also appear in the list; only the ones made here are compared.
    const QSet<double> mine{own, free1, otherCompany, notActivated, holder, aggregated};

    StandInRecord record(own);
    QSet<double> offered;
    QStringList titles;
    int ownFound = -1;
    // Registered before the click that opens the search; the handler reads, searches and cancels
    // inside it.
    onModal(QStringLiteral("F_PesquisaGlobal7"), [&](QWidget *w) {
        auto *d = searchDialog(w);
        for (int i = 0; i < d->ComboBox1->count(); ++i)
            titles << d->ComboBox1->itemText(i);
        for (int row = 0; row < d->cdsMain->recordCount(); ++row) {
            // Column 2 of the search result holds the asset id.
            const double id = d->cdsMain->valueAt(row, 2).toDouble();
            if (mine.contains(id))
                offered.insert(id);
        }
        // Searching for the asset's own description finds nothing.
        search(w, record.host.row.value(u"DESCRICAO").toString());
        // A dialog that closed by itself after the search took a row, counted as 1. Otherwise the
        // visible row count is used, expected 0.
        ownFound = d->isVisible() ? d->cdsMain->recordCount() : 1;
        QTest::mouseClick(d->B_Cancela, Qt::LeftButton);
    });
    QTest::mouseClick(record.page->B_IncluirAgregado, Qt::LeftButton);
    QCOMPARE(titles, (QStringList{QStringLiteral("Código"), QStringLiteral("Descrição")}));
    // Absent from the offer: the record's own asset, the one never activated, and the one already
    // linked to holder.
    QCOMPARE(offered, (QSet<double>{free1, otherCompany, holder}));
    QCOMPARE(ownFound, 0);
    QCOMPARE(record.page->CDS_Agregado->recordCount(), 0);
}

void tst_AggregatesHistory::linkAddsRowWithAggregateData_data()
{
    QTest::addColumn<bool>("codeRepeated");
    QTest::newRow("plain") << false;
    // The same code in the other company, on an asset that may not be aggregated.
    QTest::newRow("code repeated in another company") << true;
}

void tst_AggregatesHistory::linkAddsRowWithAggregateData()
{
    QFETCH(bool, codeRepeated);
    const double own = insertAsset(*m_db, activated());
    // The target's code is set apart from its id. For example, own 120 gives code 50120.
    const double code = own + 50000;
    // The extra company-1 asset shares the code but is not activated. The checks below expect
    // target's id, not this one.
    if (codeRepeated)
        insertAsset(*m_db, {{QStringLiteral("codigo_bem"), code}, {QStringLiteral("codigo_empresa"), 1},
                            {QStringLiteral("descricao"), QStringLiteral("SEM ATIVACAO")}});
    const double target = insertAsset(*m_db, activated({{QStringLiteral("codigo_bem"), code},
                                                        {QStringLiteral("codigo_empresa"), 2},
                                                        {QStringLiteral("descricao"), QStringLiteral("PRENSA AGREGADA [%1]").arg(own)},
                                                        {QStringLiteral("valor_base_depreciacao"), 2345.67}}));
    StandInRecord record(own);
    bool picked = false;
    onModal(QStringLiteral("F_PesquisaGlobal7"), [&](QWidget *w) {
        // One row found is taken at once.
        search(w, QStringLiteral("prensa agregada [%1]").arg(own));
        picked = !w->isVisible();
    });
    QTest::mouseClick(record.page->B_IncluirAgregado, Qt::LeftButton);
    QVERIFY(picked);
    // No prompt may appear. When one does, the recorded texts are printed.
    QVERIFY2(m_prompt->entries.isEmpty(), qPrintable(m_prompt->texts().join(u'\n')));

    ClientDataSet &links = *record.page->CDS_Agregado;
    QCOMPARE(links.recordCount(), 1);
    // The link is already stored, so no change is left pending in the page's dataset.
    QVERIFY(!links.hasChanges());
    QCOMPARE(links.value(u"ID_AGREGADO").toDouble(), target);
    QCOMPARE(links.value(u"CODIGO_AGREGADO").toDouble(), code);
    QCOMPARE(links.value(u"DESCRICAO_AGREGADO").toString(), QStringLiteral("PRENSA AGREGADA [%1]").arg(own));
    QCOMPARE(links.value(u"DATA_ATIVACAO").toDateTime(), kActivated);
    QCOMPARE(links.value(u"VALOR_BASE_DEPRECIACAO").toDouble(), 2345.67);
    // "Valor Base Depreciação", the grid's fourth column, with two decimals.
    QCOMPARE(record.page->cxGridAgregado->dataModel()->index(0, 3).data().toString(), QStringLiteral("2.345,67"));
    const Result stored = m_db->adminExec(
        QStringLiteral("SELECT id_bem_agregado, id_agregado, data_ativacao, valor_base_depreciacao, usuario_criacao"
                       "  FROM kavro_fis.bem_agregado WHERE id_bem = :id"),
        {{QStringLiteral("id"), own}});
    QCOMPARE(stored.rowCount(), 1);
    // The page's ID_BEM_AGREGADO is the one the database stored.
    QCOMPARE(stored.value(0, 0).toDouble(), links.value(u"ID_BEM_AGREGADO").toDouble());
    QCOMPARE(stored.value(0, 1).toDouble(), target);
    QCOMPARE(stored.value(0, 3).toDouble(), 2345.67);
    // The creation user is filled on the stored link.
    QVERIFY(!stored.value(0, 4).isNull());
    // The record's own row is left editing after the save that the link made.
    QCOMPARE(record.host.row.state(), DataSetState::Edit);
    QVERIFY(record.page->B_ExcluirAgregado->isEnabled());

    // Once aggregated, it is offered to no one.
    const double other = insertAsset(*m_db, activated());
    StandInRecord second(other);
    int found = -1;
    onModal(QStringLiteral("F_PesquisaGlobal7"), [&](QWidget *w) {
        search(w, QStringLiteral("prensa agregada [%1]").arg(own));
        found = w->isVisible() ? searchDialog(w)->cdsMain->recordCount() : 1;
        // Escape closes the search without taking a row.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QTest::mouseClick(second.page->B_IncluirAgregado, Qt::LeftButton);
    QCOMPARE(found, 0);
}

void tst_AggregatesHistory::cancelledSearchAddsNothing()
{
    const double own = insertAsset(*m_db, activated());
    insertAsset(*m_db, activated());
    StandInRecord record(own);
    QVERIFY(showActive(record.host.window));
    // A change typed on the record is saved before the search opens.
    record.host.row.fieldByName(u"RESPONSAVEL").setValue(QStringLiteral("FULANO"));
    bool searched = false;
    onModal(QStringLiteral("F_PesquisaGlobal7"), [&](QWidget *w) {
        searched = true;
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // Ctrl+Insert on the grid is "Adiciona", the same as "Incluir".
    record.page->cxGridAgregado->setFocus();
    // The shortcut goes to the grid, which must have focus to receive it.
    QTest::keyClick(record.page->cxGridAgregado, Qt::Key_Insert, Qt::ControlModifier);
    QVERIFY(searched);
    // One save only, made before the search opened, though the search was then cancelled.
    QCOMPARE(record.host.saves, 1);
    QCOMPARE(record.host.row.state(), DataSetState::Edit);
    // The typed responsible reached the database, so the save both posted and applied it.
    QCOMPARE(m_db->adminExec(QStringLiteral("SELECT responsavel FROM kavro_fis.bem WHERE id_bem = :id"),
                             {{QStringLiteral("id"), own}})
                 .value(0, 0)
                 .toString(),
             QStringLiteral("FULANO"));
    QCOMPARE(record.page->CDS_Agregado->recordCount(), 0);
    QVERIFY(!record.page->CDS_Agregado->hasChanges());
    QCOMPARE(linkedCount(own), 0.0);
    QVERIFY(m_prompt->entries.isEmpty());
}

void tst_AggregatesHistory::unlinkAsks_data()
{
    QTest::addColumn<PromptService::Answer>("answer");
    QTest::addColumn<int>("remaining");
    QTest::newRow("Yes deletes") << PromptService::Answer::Yes << 1;
    QTest::newRow("No keeps") << PromptService::Answer::No << 2;
}

void tst_AggregatesHistory::unlinkAsks()
{
    QFETCH(PromptService::Answer, answer);
    QFETCH(int, remaining);
    const double own = insertAsset(*m_db, activated());
    const double first = insertAsset(*m_db, activated());
    // second is activated ten days later, so first sorts before it.
    const double second = insertAsset(*m_db, activated({{QStringLiteral("data_ativacao"), kActivated.addDays(10)}}));
    for (double id : {first, second})
        KAVRO_VERIFY_SQL(m_db->adminExec(
            QStringLiteral("INSERT INTO kavro_fis.bem_agregado (id_bem_agregado, id_bem, id_agregado)"
                           " VALUES (nextval('kavro_fis.sq_bem_agregado'), :h, :a)"),
            {{QStringLiteral("h"), own}, {QStringLiteral("a"), id}}));
    StandInRecord record(own);
    ClientDataSet &links = *record.page->CDS_Agregado;
    QCOMPARE(links.recordCount(), 2);
    // Ordered by activation date.
    QCOMPARE(links.valueAt(0, links.fieldByName(u"ID_AGREGADO").index()).toDouble(), first);
    // first becomes the current row, the one a Yes deletes.
    QVERIFY(links.locate(QStringLiteral("ID_AGREGADO"), first));
    m_prompt->answers = {answer};
    QTest::mouseClick(record.page->B_ExcluirAgregado, Qt::LeftButton);
    // Exactly one prompt with this text, answered by the queued answer.
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Deseja excluir registro?")});
    // Yes leaves 1 link and No keeps 2, both in the dataset and in the table.
    QCOMPARE(links.recordCount(), remaining);
    QVERIFY(!links.hasChanges());
    QCOMPARE(linkedCount(own), double(remaining));
    // The link to second survives either way, so only the current row is ever deleted.
    QCOMPARE(m_db->adminExec(QStringLiteral("SELECT count(*) FROM kavro_fis.bem_agregado WHERE id_agregado = :a"),
                             {{QStringLiteral("a"), second}})
                 .value(0, 0)
                 .toInt(),
             1);
}

void tst_AggregatesHistory::unlinkOnEmptyListAsksNothing()
{
    StandInRecord record(insertAsset(*m_db, activated()));
    // Disabled while there are no links.
    QVERIFY(!record.page->B_ExcluirAgregado->isEnabled());
    // As the record leaves it after unlocking its controls.
    record.page->B_ExcluirAgregado->setEnabled(true);
    QTest::mouseClick(record.page->B_ExcluirAgregado, Qt::LeftButton);
    // Even an enabled button asks nothing when the list is empty.
    QVERIFY(m_prompt->entries.isEmpty());
    QCOMPARE(record.page->CDS_Agregado->recordCount(), 0);
}

void tst_AggregatesHistory::writtenOffAssetLocksTab()
{
    const double own = insertAsset(*m_db, activated());
    const double linked = insertAsset(*m_db, activated());
    KAVRO_VERIFY_SQL(m_db->adminExec(
        QStringLiteral("INSERT INTO kavro_fis.bem_agregado (id_bem_agregado, id_bem, id_agregado)"
                       " VALUES (nextval('kavro_fis.sq_bem_agregado'), :h, :a)"),
        {{QStringLiteral("h"), own}, {QStringLiteral("a"), linked}}));
    StandInRecord active(own);
    // Active asset: the Adiciona1 and Exclui1 actions are on, and Modifica1 is not shown.
    QVERIFY(active.page->Adiciona1->isEnabled());
    QVERIFY(active.page->Exclui1->isEnabled());
    QVERIFY(!active.page->Modifica1->isVisible());

    // Same asset, now written off by the host's answer: its link is still listed, but every add
    // and remove control is off.
    StandInRecord writtenOff(own, true);
    QCOMPARE(writtenOff.page->CDS_Agregado->recordCount(), 1);
    QVERIFY(!writtenOff.page->B_IncluirAgregado->isEnabled());
    QVERIFY(!writtenOff.page->B_ExcluirAgregado->isEnabled());
    QVERIFY(!writtenOff.page->Adiciona1->isEnabled());
    QVERIFY(!writtenOff.page->Exclui1->isEnabled());
}

void tst_AggregatesHistory::linkLeavesMissingVehicleAlone()
{
    const double own = insertAsset(*m_db, activated());
    insertAsset(*m_db, activated({{QStringLiteral("descricao"), QStringLiteral("EMPILHADEIRA [%1]").arg(own)}}));
    StandInRecord record(own);
    // The detail data's vehicle dataset, reopened for an asset with no vehicle row, so it is open
    // and empty.
    ClientDataSet *vehicle = record.host.data.CDS_Veiculo;
    QVERIFY(vehicle);
    KAVRO_VERIFY_SQL(record.host.data.reopenVehicleAndEquipment(own));
    QVERIFY(vehicle->isEmpty());
    onModal(QStringLiteral("F_PesquisaGlobal7"),
            [&](QWidget *w) { search(w, QStringLiteral("empilhadeira [%1]").arg(own)); });
    QTest::mouseClick(record.page->B_IncluirAgregado, Qt::LeftButton);
    QCOMPARE(record.page->CDS_Agregado->recordCount(), 1);
    // After linking, the vehicle dataset is still open, empty and browsing: no vehicle row was
    // made or left in edit.
    QVERIFY(vehicle->isActive());
    QVERIFY(vehicle->isEmpty());
    QCOMPARE(vehicle->state(), DataSetState::Browse);
}

void tst_AggregatesHistory::history_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("campos");
    QTest::addColumn<QStringList>("anteriores");
    QTest::addColumn<QStringList>("novos");
    // 200 "Ç" then 100 "X", 300 characters in all. The expected value left(255) keeps all 200 "Ç"
    // and 55 "X".
    const QString longText = QStringLiteral("Ç").repeated(200) + QStringLiteral("X").repeated(100);
    // No change: no rows, although the asset does have history of another kind.
    QTest::newRow("no history") << QString() << QStringList() << QStringList() << QStringList();
    QTest::newRow("cost object") << QStringLiteral("codigo_objeto_custo = 2")
                                 << QStringList{QStringLiteral("Objeto Custo")} << QStringList{QStringLiteral("1")}
                                 << QStringList{QStringLiteral("2")};
    // One change of two fields: ordered by the stored field names.
    QTest::newRow("location and responsible")
        << QStringLiteral("id_local = 2, responsavel = 'MARIA'")
        << QStringList{QStringLiteral("Local"), QStringLiteral("Responsável")} << QStringList{QStringLiteral("1"), QString()}
        << QStringList{QStringLiteral("2"), QStringLiteral("MARIA")};
    QTest::newRow("long notes cut at 255")
        << QStringLiteral("observacao_local = '%1'").arg(longText) << QStringList{QStringLiteral("Observações")}
        << QStringList{QString()} << QStringList{longText.left(255)};
}

void tst_AggregatesHistory::history()
{
    QFETCH(QString, change);
    QFETCH(QStringList, campos);
    QFETCH(QStringList, anteriores);
    QFETCH(QStringList, novos);
    // Starts at cost object 1 and location 1, the previous values the data rows expect.
    const double own = insertAsset(*m_db, {{QStringLiteral("codigo_objeto_custo"), 1}, {QStringLiteral("id_local"), 1}});
    // Another kind of history of the same asset is not location history.
    KAVRO_VERIFY_SQL(m_db->adminExec(
        QStringLiteral("INSERT INTO kavro_fis.historico_bem (id_historico_bem, id_bem, tipo, nome_campo, valor_atual)"
                       " VALUES (nextval('kavro_fis.sq_historico_bem'), :id, 1, 'DESCRICAO', 'X')"),
        {{QStringLiteral("id"), own}}));
    // The test writes no location history itself, so any rows shown come from this update alone.
    if (!change.isEmpty())
        KAVRO_VERIFY_SQL(m_db->adminExec(QStringLiteral("UPDATE kavro_fis.bem SET %1 WHERE id_bem = :id").arg(change),
                                         {{QStringLiteral("id"), own}}));

    // The host here only provides the parent window for the history form.
    FakeAssetHost host(own);
    QStringList shownCampos, shownAnteriores, shownNovos, captions;
    bool onlySair = false;
    onModal(QStringLiteral("F_BemDetalheHistoricoLocalizacao"), [&](QWidget *w) {
        auto *form = static_cast<TF_BemDetalheHistoricoLocalizacao *>(w);
        QCOMPARE(form->windowTitle(), QStringLiteral("Histórico Localização do Bem"));
        // Only the exit action shows; search and clear-filter are hidden.
        onlySair = !form->Localizar->isVisible() && !form->LimparFiltro->isVisible() && form->Sair1->isVisible();
        const DataSetModel *model = form->cxGrid1->dataModel();
        for (int c = 0; c < model->columnCount(); ++c)
            captions << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        for (int r = 0; r < model->rowCount(); ++r) {
            // Columns 2, 3 and 4 are "Campo", "Valor Anterior" and "Valor Novo", as the captions
            // checked below confirm.
            shownCampos << model->index(r, 2).data().toString();
            shownAnteriores << model->index(r, 3).data().toString();
            shownNovos << model->index(r, 4).data().toString();
        }
        QTest::mouseClick(form->B_Sair, Qt::LeftButton);
    });
    // The handler registered above reads and closes the form that this call opens.
    TF_BemDetalheHistoricoLocalizacao::showFor(&host.window, own);
    QCOMPARE(captions, (QStringList{QStringLiteral("Data"), QStringLiteral("Usuário"), QStringLiteral("Campo"),
                                    QStringLiteral("Valor Anterior"), QStringLiteral("Valor Novo")}));
    QVERIFY(onlySair);
    QCOMPARE(shownCampos, campos);
    QCOMPARE(shownAnteriores, anteriores);
    QCOMPARE(shownNovos, novos);
    // Released once closed.
    QVERIFY(host.window.findChildren<TF_BemDetalheHistoricoLocalizacao *>().isEmpty());
}

// QTEST_MAIN builds the application object that the widget tests need.
QTEST_MAIN(tst_AggregatesHistory)
#include "tst_AggregatesHistory.moc"
