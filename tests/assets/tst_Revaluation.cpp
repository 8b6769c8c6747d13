// The "Reavaliação" tab and its "Detalhes Reavaliação" dialog, inside a stand-in record over
// one asset row: defaults taken from the asset, the depreciable value and rates computed as
// the user leaves "Valor" and "Tempo Remanescente", the previous revaluation's residual,
// the read-only revaluation that depreciation has used, and deletion.
#include "AssetsFixture.h"
#include "FakeAssetHost.h"

#include "assets/BemReavaliacaoPage.h"
#include "assets/U_BemDetalheReavaliacao.h"
#include "data/DisplayFormat.h"
#include "framework/kxDataControl.h"
#include "ui/DBGrid.h"
#include "ui/DBNumericEdit.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QToolButton>

using namespace kavro;

// Registers the prompt answer type with Qt's meta-type system; QTest::addColumn needs this to hold
// it as a data column in deleteAsksAndDeletes_data.
Q_DECLARE_METATYPE(kavro::PromptService::Answer)

namespace {

// The stand-in record with the page as its revaluation tab, shown and active.
struct AssetRecord
{
    // Order matters here. The tab-change hook is connected before the window is shown, so tab
    // switches made while showing still prepare the page. The last prepare call covers a page that
    // is already current, where no currentChanged follows the connection. Passing -1 opens the
    // record over no asset row.
    explicit AssetRecord(double idBem)
        : host(idBem)
    {
        page = new BemReavaliacaoPage(host);
        host.addPage(page);
        // The record prepares the page whenever its tab is entered.
        QObject::connect(&host.tabs, &QTabWidget::currentChanged, page, [this] { page->prepare(); });
        page->reopen(idBem);
        host.window.resize(900, 400);
        if (!showActive(host.window))
            qWarning("record window not active");
        page->prepare();
    }
    // Hides the window so the next test's showActive can make its own record the active window.
    ~AssetRecord() { host.window.hide(); }

    // Holds the asset row, the tab widget and the window, and counts saves; the tests read its row
    // and saves, and set writtenOff.
    FakeAssetHost host;
    BemReavaliacaoPage *page = nullptr;
};

// Returns an empty name when nothing has focus, so QTRY_COMPARE keeps polling until the dialog has
// placed its focus.
QString focusName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

// A missing edit gives a "<no name>" marker rather than an empty string, so a renamed control
// fails visibly and is not mistaken for an empty field.
QString text(QWidget *dialog, const QString &name)
{
    auto *edit = dialog->findChild<QLineEdit *>(name);
    return edit ? edit->text() : QStringLiteral("<no %1>").arg(name);
}

// Exact text of a value, so that 0.3 and 0.29999999999999716 differ.
QString exact(const QVariant &value) { return Decimal::shortestText(value.toDouble()); }

// Yields nullptr when the dialog has no tool button of that name.
QToolButton *toolButton(QWidget *dialog, const char *name)
{
    return dialog->findChild<QToolButton *>(QString::fromLatin1(name));
}

} // namespace

// The database and module connection are opened once for the whole case. Each test inserts its own
// asset, so rows left by earlier tests do not change its results.
class tst_Revaluation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void newRevaluationComputesAsTheUserLeaves_data();
    void newRevaluationComputesAsTheUserLeaves();
    void previousRevaluationResidual_data();
    void previousRevaluationResidual();
    void depreciatedRevaluationIsReadOnly();
    void deleteAsksAndDeletes_data();
    void deleteAsksAndDeletes();
    void changeKeepsFrozenAssetValues();
    void newAssetIsSavedBeforeItsRevaluation();

private:
    // Inserts a revaluation whose value and depreciable base are both base, with four years
    // remaining and a 25 rate, and returns its id through RETURNING; accumulated defaults to 0.
    double insertRevaluation(double idBem, const QString &date, double base, double accumulated = 0);
    // Inserts one depreciation entry for the asset, tied to the given revaluation, at the given
    // reference date.
    void insertEntry(double idBem, double idReavaliacao, const QString &date, double value);
    // Returns the first cell of an admin query, or a null QVariant when it returns no rows.
    QVariant db(const QString &sql);

    // Shared by every test; each test's inserts stay in it afterwards.
    std::unique_ptr<TestDatabase> m_db;
    // Recreated in init, so queued answers and recorded prompts never carry over between tests.
    std::unique_ptr<RecordingPromptService> m_prompt;
};

// Reference data is seeded before the module connects; cleanupTestCase undoes this in reverse,
// disconnecting before the database is dropped.
void tst_Revaluation::initTestCase()
{
    KAVRO_OPEN_TEST_DATABASE(m_db);
    KAVRO_VERIFY_SQL(assets_fixture::seedReferenceData(*m_db));
    KAVRO_VERIFY_SQL(assets_fixture::connectModule(*m_db));
}

void tst_Revaluation::init()
{
    m_prompt = std::make_unique<RecordingPromptService>();
}

void tst_Revaluation::cleanup()
{
    // Pending modal handlers are cancelled first, so a dialog expected by a failed test cannot be
    // answered during the next test.
    cancelPendingModals();
    closeAllWindows();
    m_prompt.reset();
}

void tst_Revaluation::cleanupTestCase()
{
    assets_fixture::disconnectModule();
    m_db.reset();
}

QVariant tst_Revaluation::db(const QString &sql)
{
    const Result r = m_db->adminExec(sql);
    // With no rows this returns an invalid QVariant, whose toString is empty and whose toInt is 0.
    return r.rowCount() ? r.value(0, 0) : QVariant();
}

double tst_Revaluation::insertRevaluation(double idBem, const QString &date, double base, double accumulated)
{
    // Dates are passed as text and cast to timestamp on the server, so no time-zone conversion
    // happens on the client side.
    return m_db
        ->adminExec(QStringLiteral("INSERT INTO kavro_fis.bem_reavaliacao (id_bem_reavaliacao, id_bem, data_reavaliacao,"
                                   " descricao, valor_reavaliacao, tempo_remanescente, valor_depreciacao_reavaliacao,"
                                   " valor_depreciacao_acumulada, taxa_remanescente)"
                                   " VALUES (nextval('kavro_fis.sq_bem_reavaliacao'), :bem, CAST(:data AS timestamp),"
                                   " 'ANTERIOR', :base, 4, :base, :acum, 25) RETURNING id_bem_reavaliacao"),
                    {{QStringLiteral("bem"), idBem},
                     {QStringLiteral("data"), date},
                     {QStringLiteral("base"), base},
                     {QStringLiteral("acum"), accumulated}})
        .value(0, 0)
        .toDouble();
}

void tst_Revaluation::insertEntry(double idBem, double idReavaliacao, const QString &date, double value)
{
    m_db->adminExec(QStringLiteral("INSERT INTO kavro_fis.conta_corrente_depreciacao (id_conta_corrente_depreciacao,"
                                   " id_bem, id_bem_reavaliacao, data_referencia, valor)"
                                   " VALUES (nextval('kavro_fis.sq_conta_corrente_depreciacao'), :bem, :reav,"
                                   " CAST(:data AS timestamp), :valor)"),
                    {{QStringLiteral("bem"), idBem},
                     {QStringLiteral("reav"), idReavaliacao},
                     {QStringLiteral("data"), date},
                     {QStringLiteral("valor"), value}});
}

// Results are strings so they can be compared with exact(), which keeps 0.3 apart from a float
// near it.
void tst_Revaluation::newRevaluationComputesAsTheUserLeaves_data()
{
    QTest::addColumn<QString>("residual");   // the asset row's VALOR_RESIDUAL
    QTest::addColumn<bool>("depreciated");   // the asset has entries: DATA_ACUMULADA June 2024
    QTest::addColumn<QString>("valor");      // typed, module's locale
    QTest::addColumn<QString>("tempo");
    QTest::addColumn<QString>("anterior");   // VALOR_RESIDUAL_REAVALIACAOANT
    QTest::addColumn<QString>("residualBem");
    QTest::addColumn<QString>("base");       // VALOR_DEPRECIACAO_REAVALIACAO
    QTest::addColumn<QString>("taxa");       // TAXA_REMANESCENTE
    QTest::addColumn<QString>("taxaNova");   // TAXA_DEPRECIACAO_BEM_NOVO
    // A previous revaluation of 300 that has taken 200 by June 2024 leaves 100.
    QTest::newRow("residual 400 + previous 100, 800 over 4 years")
        << "400" << true << "800" << "4" << "100" << "500" << "300" << "25" << "25";
    // With no remaining life, no rate can be derived, so the base and both rates are 0.
    QTest::newRow("remaining life 0: all 0 whatever the value")
        << "400" << true << "800" << "0" << "100" << "500" << "0" << "0" << "0";
    // 450 typed against a residual of 400 plus 100 gives 450 - 500 = -50; two years remaining give
    // a rate of 100 / 2 = 50.
    QTest::newRow("value below residual: negative base")
        << "400" << true << "450" << "2" << "100" << "500" << "-50" << "50" << "50";
    // Nothing to depreciate: the new rate keeps the pace of the remaining life.
    QTest::newRow("value equal to residual: base 0")
        << "400" << true << "500" << "4" << "100" << "500" << "0" << "25" << "25";
    // Without DATA_ACUMULADA the previous revaluation adds nothing, so the residual is only the
    // asset's 400 and the base is 800 - 400 = 400.
    QTest::newRow("no depreciation entries: no previous residual")
        << "400" << false << "800" << "4" << "0" << "400" << "400" << "25" << "25";
    // "100,3" less a residual of 100 must give exactly 0.3, and three years give 100 / 3 for both
    // rates.
    QTest::newRow("cents stay exact")
        << "100" << false << "100,3" << "3" << "0" << "100" << "0.3"
        << Decimal::shortestText(100.0 / 3) << Decimal::shortestText(100.0 / 3);
}

// Types a new revaluation in the dialog, checks the computed fields as each edit is left, saves,
// then checks the stored row, the list and the asset row.
void tst_Revaluation::newRevaluationComputesAsTheUserLeaves()
{
    QFETCH(QString, residual);
    QFETCH(bool, depreciated);
    QFETCH(QString, valor);
    QFETCH(QString, tempo);
    QFETCH(QString, anterior);
    QFETCH(QString, residualBem);
    QFETCH(QString, base);
    QFETCH(QString, taxa);
    QFETCH(QString, taxaNova);
    // The value is typed with a decimal comma, as the module's locale expects; it is turned into a
    // double only to compare with the stored column, so "100,3" becomes 100.3.
    const double valorTyped = QString(valor).replace(u',', u'.').toDouble();

    // The base 1000, life 10 and rate 10 are expected to be copied into the new revaluation row.
    const double id = assets_fixture::insertAsset(*m_db, {{QStringLiteral("valor_base_depreciacao"), 1000},
                                                          {QStringLiteral("vida_util"), 10},
                                                          {QStringLiteral("taxa_depreciacao"), 10}});
    // Previous revaluation of 300. With DATA_ACUMULADA in June, only the April and June entries
    // count: 300 - 100 - 100 = 100 is the expected previous residual.
    const double previous = insertRevaluation(id, QStringLiteral("2024-03-10"), 300);
    insertEntry(id, previous, QStringLiteral("2024-04-01"), 100);
    insertEntry(id, previous, QStringLiteral("2024-06-01"), 100);
    insertEntry(id, previous, QStringLiteral("2024-07-01"), 100); // after the asset's last month

    AssetRecord record(id);
    ClientDataSet &asset = record.host.row;
    // The residual and the accumulation month are set on the record's row, not in the database, so
    // the page must read them from the row being edited.
    asset.edit();
    asset.fieldByName(u"VALOR_RESIDUAL").setValue(residual.toDouble());
    if (depreciated)
        asset.fieldByName(u"DATA_ACUMULADA").setValue(QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC));

    BemReavaliacaoPage *page = record.page;
    ClientDataSet *cds = page->CDS_Reavaliacao;
    QVariant newId;
    bool seen = false;
    // The handler is registered before the click, because the click does not return until the
    // modal dialog is closed.
    onModal(QStringLiteral("F_BemDetalheReavaliacao"), [&](QWidget *w) {
        seen = true;
        QCOMPARE(w->windowTitle(), QStringLiteral("Detalhes Reavaliação"));
        // Focus moves to the date after the dialog shows, so this polls rather than checking once.
        QTRY_COMPARE(focusName(), QStringLiteral("E_Data"));
        // Taken from the asset when the row was started.
        QCOMPARE(cds->state(), DataSetState::Insert);
        // The new id is captured while the row is still being inserted, to find the saved row in
        // the database later.
        newId = cds->value(u"ID_BEM_REAVALIACAO");
        QCOMPARE(cds->value(u"ID_BEM").toDouble(), id);
        QCOMPARE(exact(cds->value(u"VALOR_RESIDUAL_REAVALIACAOANT")), anterior);
        QCOMPARE(exact(cds->value(u"VALOR_RESIDUAL_BEM")), residualBem);
        QCOMPARE(cds->value(u"VALOR_BASE_DEPRECIACAO_BEM").toDouble(), 1000.0);
        QCOMPARE(cds->value(u"VIDA_UTIL_BEM").toDouble(), 10.0);
        QCOMPARE(cds->value(u"TAXA_DEPRECIACAO_BEM").toDouble(), 10.0);
        QCOMPARE(text(w, QStringLiteral("E_Valor")), QStringLiteral("0,00"));

        // Home puts the cursor at the start of the date mask; the eight digits are expected back
        // as 20/07/2024 once saved.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20072024"));
        typeAndLeave(w, QStringLiteral("E_Valor"), valor);
        // Leaving "Valor" already gives the depreciable value (no remaining life yet: 0).
        QCOMPARE(exact(cds->value(u"VALOR_DEPRECIACAO_REAVALIACAO")), QStringLiteral("0"));
        typeAndLeave(w, QStringLiteral("E_TempoRemanescente"), tempo);
        QCOMPARE(exact(cds->value(u"VALOR_DEPRECIACAO_REAVALIACAO")), base);
        QCOMPARE(exact(cds->value(u"TAXA_REMANESCENTE")), taxa);
        QCOMPARE(exact(cds->value(u"TAXA_DEPRECIACAO_BEM_NOVO")), taxaNova);
        // The depreciable value is shown with thousands separators and two decimals.
        QCOMPARE(text(w, QStringLiteral("E_ValorBaseReavaliacao")),
                 DisplayFormat::formatNumber(QStringLiteral(",0.00"), base.toDouble()));
        // Saving closes the dialog, which lets the click on the include button return.
        QTest::mouseClick(toolButton(w, "B_Grava"), Qt::LeftButton);
    });
    QTest::mouseClick(page->B_IncluirReavaliacao, Qt::LeftButton);
    QVERIFY(seen);
    // Any prompt means the save was refused or questioned; the joined texts become the failure
    // message.
    QVERIFY2(m_prompt->entries.isEmpty(), qPrintable(m_prompt->texts().join(u'\n')));
    // The detail form must be hidden once the dialog has closed.
    QVERIFY(!page->MainData_Reavaliacao->formDetail()->isVisible());

    // Saved, the list read again on the saved row, the asset row back in edit.
    const QString stored = QStringLiteral("SELECT concat_ws('|', to_char(data_reavaliacao, 'DD/MM/YYYY'), valor_reavaliacao,"
                                          " tempo_remanescente, valor_depreciacao_reavaliacao, taxa_remanescente,"
                                          " taxa_depreciacao_bem_novo, valor_residual_bem, valor_residual_reavaliacaoant,"
                                          " valor_depreciacao_acumulada, usuario_criacao IS NOT NULL)"
                                          " FROM kavro_fis.bem_reavaliacao WHERE id_bem_reavaliacao = %1")
                               .arg(newId.toDouble(), 0, 'f', 0);
    const QStringList columns = db(stored).toString().split(u'|');
    QCOMPARE(columns.size(), 10);
    QCOMPARE(columns[0], QStringLiteral("20/07/2024"));
    QCOMPARE(columns[1].toDouble(), valorTyped);
    QCOMPARE(columns[2].toDouble(), tempo.toDouble());
    QCOMPARE(columns[3].toDouble(), base.toDouble());
    // Rates are stored with six decimals, so the expected rate is rounded the same way first; 100
    // / 3 is compared as 33.333333.
    QCOMPARE(columns[4].toDouble(), QString::number(taxa.toDouble(), 'f', 6).toDouble());
    QCOMPARE(columns[5].toDouble(), QString::number(taxaNova.toDouble(), 'f', 6).toDouble());
    QCOMPARE(columns[6].toDouble(), residualBem.toDouble());
    QCOMPARE(columns[7].toDouble(), anterior.toDouble());
    // A new revaluation starts with no accumulated depreciation.
    QCOMPARE(columns[8].toDouble(), 0.0);
    // PostgreSQL renders a true boolean as "t" inside concat_ws; usuario_criacao is filled on the
    // server.
    QCOMPARE(columns[9], QStringLiteral("t"));
    // The previous revaluation plus the new one.
    QCOMPARE(cds->recordCount(), 2);
    QVERIFY(!cds->hasChanges());
    QCOMPARE(cds->value(u"ID_BEM_REAVALIACAO"), newId);
    // No depreciation entries use the new row, which is why the delete button is expected enabled
    // below.
    QCOMPARE(cds->value(u"TEM_DEPRECIACAO").toInt(), 0);
    QVERIFY(!cds->value(u"USUARIO_CRIACAO").isNull()); // read back from the database
    // The asset row is saved once, around the revaluation's save, and is left in edit afterwards.
    QCOMPARE(record.host.saves, 1);
    QCOMPARE(asset.state(), DataSetState::Edit);
    // The grid shows the six columns, the new row with two decimals.
    QStringList captions;
    for (const GridColumn &c : page->Grid_Reavaliacao->columns())
        captions << c.caption;
    QCOMPARE(captions, (QStringList{QStringLiteral("Data"), QStringLiteral("Descrição"), QStringLiteral("Valor"),
                                    QStringLiteral("Tempo Remanescente"), QStringLiteral("Valor Base Depreciação"),
                                    QStringLiteral("Taxa")}));
    QCOMPARE(cds->fieldByName(u"VALOR_REAVALIACAO").displayText(),
             DisplayFormat::formatNumber(QStringLiteral(",0.00"), valorTyped));
    QVERIFY(page->B_ExcluirReavaliacao->isEnabled());
}

void tst_Revaluation::previousRevaluationResidual_data()
{
    QTest::addColumn<QDateTime>("month");
    QTest::addColumn<int>("considera"); // the company's CONSIDERA_DEPRECIACAO_ACUM
    QTest::addColumn<double>("expected");
    // Months are built in UTC, as DATA_ACUMULADA is in the other test.
    const auto at = [](int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC); };
    // Revaluations: 10/02 base 1200 (entries 100 in March and April); 20/05 two of them, base
    // 600 (accumulated 50; entries 50 on 30/06 and in July) and 400 (entry 40 in June).
    QTest::newRow("before any revaluation") << at(2024, 1, 31) << 0 << 0.0;
    // An invalid date finds no revaluation, so the residual is 0.
    QTest::newRow("no date") << QDateTime() << 0 << 0.0;
    // The first revaluation's 1200, less its March and April entries: 1200 - 100 - 100 = 1000.
    QTest::newRow("April: the first, entries up to April") << at(2024, 4, 3) << 0 << 1000.0;
    // The two later revaluations fall in the same month, so their 600 + 400 = 1000 is summed,
    // although the day is earlier than theirs; the first no longer counts.
    QTest::newRow("May: both of 20/05 summed, no entries yet") << at(2024, 5, 1) << 0 << 1000.0;
    // At 23:00 on the month's last day, the entry dated that day counts: 600 - 50 + 400 - 40 =
    // 910.
    QTest::newRow("June: entries of the month's last day count") << at(2024, 6, 30, 23) << 0 << 910.0;
    // The same June with the company's flag set is expected to give 960 rather than 910.
    QTest::newRow("June, accumulated depreciation counted") << at(2024, 6, 15) << 1 << 960.0;
    // Every entry of the later two: 600 - 100 + 400 - 40 = 860.
    QTest::newRow("December: every entry") << at(2024, 12, 1) << 0 << 860.0;
}

// Calls the page's residual query directly for one month, with the company parameter switched for
// this row.
void tst_Revaluation::previousRevaluationResidual()
{
    QFETCH(QDateTime, month);
    QFETCH(int, considera);
    QFETCH(double, expected);
    const double id = assets_fixture::insertAsset(*m_db);
    const double first = insertRevaluation(id, QStringLiteral("2024-02-10"), 1200, 100);
    const double second = insertRevaluation(id, QStringLiteral("2024-05-20"), 600, 50);
    const double third = insertRevaluation(id, QStringLiteral("2024-05-20"), 400);
    insertEntry(id, first, QStringLiteral("2024-03-01"), 100);
    insertEntry(id, first, QStringLiteral("2024-04-01"), 100);
    insertEntry(id, second, QStringLiteral("2024-06-30"), 50);
    insertEntry(id, second, QStringLiteral("2024-07-01"), 50);
    insertEntry(id, third, QStringLiteral("2024-06-01"), 40);
    // Another asset's revaluation of the same date is not counted.
    const double other = assets_fixture::insertAsset(*m_db);
    insertRevaluation(other, QStringLiteral("2024-05-20"), 5000);
    // The flag is read from the parameters of company 1, which the fixture's assets belong to.
    m_db->adminExec(QStringLiteral("UPDATE kavro_fis.parametro_patrimonio SET considera_depreciacao_acum = :c"
                                   " WHERE codigo_empresa = 1"),
                    {{QStringLiteral("c"), considera}});

    AssetRecord record(id);
    double value = -1;
    KAVRO_VERIFY_SQL(value = record.page->ValorResidualReavaliacao(month, id));
    // Restored before QCOMPARE, because a failed comparison returns at once and would leave the
    // flag set for later tests.
    m_db->adminExec(QStringLiteral("UPDATE kavro_fis.parametro_patrimonio SET considera_depreciacao_acum = 0"));
    QCOMPARE(value, expected);
}

// A revaluation with depreciation entries can be viewed but not deleted or edited; one without
// entries stays editable, unless the asset is written off.
void tst_Revaluation::depreciatedRevaluationIsReadOnly()
{
    const double id = assets_fixture::insertAsset(*m_db);
    // The entry makes this revaluation used; the later one has none.
    const double used = insertRevaluation(id, QStringLiteral("2024-02-10"), 1200);
    insertEntry(id, used, QStringLiteral("2024-03-01"), 100);
    const double fresh = insertRevaluation(id, QStringLiteral("2024-08-10"), 800);

    AssetRecord record(id);
    BemReavaliacaoPage *page = record.page;
    ClientDataSet *cds = page->CDS_Reavaliacao;
    QVERIFY(cds->locate(QStringLiteral("ID_BEM_REAVALIACAO"), used));
    // The button state is checked after an explicit prepare here, and below after plain scrolling.
    page->prepare();
    QVERIFY(!page->B_ExcluirReavaliacao->isEnabled());
    // Neither the button nor its key deletes.
    page->Grid_Reavaliacao->setFocus();
    // Ctrl+Delete is the grid's delete shortcut; with the row locked, no confirmation prompt may
    // appear.
    QTest::keyClick(page->Grid_Reavaliacao, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(m_prompt->entries.isEmpty());

    // Scrolling to the revaluation without entries enables it.
    QVERIFY(cds->locate(QStringLiteral("ID_BEM_REAVALIACAO"), fresh));
    QVERIFY(page->B_ExcluirReavaliacao->isEnabled());
    QVERIFY(cds->locate(QStringLiteral("ID_BEM_REAVALIACAO"), used));
    QVERIFY(!page->B_ExcluirReavaliacao->isEnabled());

    // Double click on the used revaluation: shown, nothing can change.
    bool seen = false;
    onModal(QStringLiteral("F_BemDetalheReavaliacao"), [&](QWidget *w) {
        seen = true;
        for (const char *name : {"E_Data", "E_Valor", "E_TempoRemanescente", "E_Acumulada", "E_ValorBaseReavaliacao",
                                 "E_TaxaNova", "M_Descricao"}) {
            auto *control = w->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(control && !control->isEnabled(), name);
        }
        QVERIFY(!toolButton(w, "B_Grava")->isEnabled());
        QVERIFY(!toolButton(w, "B_Novo")->isEnabled());
        QVERIFY(toolButton(w, "B_Sair")->isEnabled());
        // Ctrl+S and Insert (the pop-up's "Grava" and "Novo") do nothing.
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Insert);
        QVERIFY(w->isVisible());
        QCOMPARE(cds->state(), DataSetState::Browse);
        QTest::mouseClick(toolButton(w, "B_Sair"), Qt::LeftButton);
    });
    // Column 2 of the current row is clicked once to select the cell, then double-clicked at the
    // same point to open the dialog.
    const QModelIndex cell = page->Grid_Reavaliacao->model()->index(cds->currentRow(), 2);
    QWidget *viewport = page->Grid_Reavaliacao->viewport();
    const QPoint pos = page->Grid_Reavaliacao->visualRect(cell).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, pos);
    QVERIFY(seen);
    QVERIFY(m_prompt->entries.isEmpty());
    QVERIFY(!page->MainData_Reavaliacao->formDetail()->isVisible());

    // The same dialog opens the fresh revaluation unlocked, the date focused.
    QVERIFY(cds->locate(QStringLiteral("ID_BEM_REAVALIACAO"), fresh));
    seen = false;
    onModal(QStringLiteral("F_BemDetalheReavaliacao"), [&](QWidget *w) {
        seen = true;
        QVERIFY(w->findChild<QWidget *>(QStringLiteral("E_Valor"))->isEnabled());
        QVERIFY(toolButton(w, "B_Grava")->isEnabled());
        QTRY_COMPARE(focusName(), QStringLiteral("E_Data"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // The record window must be active again after the dialog closes, before the grid can take
    // keyboard focus.
    QVERIFY(showActive(record.host.window));
    page->Grid_Reavaliacao->setFocus();
    QTRY_VERIFY(page->Grid_Reavaliacao->hasFocus());
    // Ctrl+Return on the grid opens the detail dialog for the current row.
    QTest::keyClick(page->Grid_Reavaliacao, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(seen);

    // On a written-off asset, scrolling disables it.
    record.host.writtenOff = true;
    QVERIFY(cds->locate(QStringLiteral("ID_BEM_REAVALIACAO"), used));
    QVERIFY(cds->locate(QStringLiteral("ID_BEM_REAVALIACAO"), fresh));
    QVERIFY(!page->B_ExcluirReavaliacao->isEnabled());
}

void tst_Revaluation::deleteAsksAndDeletes_data()
{
    // Needs the meta-type declared at the top of the file.
    QTest::addColumn<PromptService::Answer>("answer");
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Yes deletes") << PromptService::Answer::Yes << 0 << false;
    QTest::newRow("Ctrl+Delete in the grid, Yes") << PromptService::Answer::Yes << 0 << true;
    QTest::newRow("No keeps") << PromptService::Answer::No << 1 << false;
}

void tst_Revaluation::deleteAsksAndDeletes()
{
    QFETCH(PromptService::Answer, answer);
    QFETCH(int, left);
    QFETCH(bool, byKey);
    const double id = assets_fixture::insertAsset(*m_db);
    insertRevaluation(id, QStringLiteral("2024-08-10"), 800);

    AssetRecord record(id);
    BemReavaliacaoPage *page = record.page;
    QVERIFY(page->B_ExcluirReavaliacao->isEnabled());
    // The next prompt is answered with this value.
    m_prompt->answers = {answer};
    if (byKey) {
        page->Grid_Reavaliacao->setFocus();
        QTest::keyClick(page->Grid_Reavaliacao, Qt::Key_Delete, Qt::ControlModifier);
    } else {
        QTest::mouseClick(page->B_ExcluirReavaliacao, Qt::LeftButton);
    }
    // Both the button and the shortcut ask the same question.
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Deseja excluir registro?")});
    QCOMPARE(db(QStringLiteral("SELECT count(*) FROM kavro_fis.bem_reavaliacao WHERE id_bem = %1").arg(id, 0, 'f', 0))
                 .toInt(),
             left);
    QCOMPARE(page->CDS_Reavaliacao->recordCount(), left);
    QVERIFY(!page->CDS_Reavaliacao->hasChanges());
    // A deletion re-reads the asset row; a declined one leaves it alone.
    QCOMPARE(record.host.saves, 1 - left);
    QCOMPARE(page->B_ExcluirReavaliacao->isEnabled(), left > 0);
}

// Changing an existing revaluation recomputes from its own stored values. With value 1000 and
// stored residual 200, the base is 1000 - 200 = 800; eight years give 100 / 8 = 12.5; the residual
// stays 200.
void tst_Revaluation::changeKeepsFrozenAssetValues()
{
    const double id = assets_fixture::insertAsset(*m_db);
    const double existing = insertRevaluation(id, QStringLiteral("2024-08-10"), 800);
    m_db->adminExec(QStringLiteral("UPDATE kavro_fis.bem_reavaliacao SET valor_residual_bem = 200, valor_reavaliacao = 1000"
                                   " WHERE id_bem_reavaliacao = :r"),
                    {{QStringLiteral("r"), existing}});

    AssetRecord record(id);
    BemReavaliacaoPage *page = record.page;
    onModal(QStringLiteral("F_BemDetalheReavaliacao"), [&](QWidget *w) {
        // The value is left as stored; only the remaining life changes.
        typeAndLeave(w, QStringLiteral("E_TempoRemanescente"), QStringLiteral("8"));
        // Closing with the change pending asks; Yes saves.
        m_prompt->answers = {PromptService::Answer::Yes};
        QTest::mouseClick(toolButton(w, "B_Sair"), Qt::LeftButton);
    });
    // Opens the dialog on the current row, the only revaluation of this asset.
    QTest::mouseClick(page->B_ModificarReavaliacao, Qt::LeftButton);
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Deseja gravar os dados alterados ?")});
    QCOMPARE(db(QStringLiteral("SELECT concat_ws('|', valor_depreciacao_reavaliacao, taxa_remanescente, valor_residual_bem)"
                               " FROM kavro_fis.bem_reavaliacao WHERE id_bem_reavaliacao = %1")
                    .arg(existing, 0, 'f', 0))
                 .toString(),
             QStringLiteral("800.00|12.500000|200.00"));
    QCOMPARE(record.host.saves, 1);
}

// With the asset not yet in the database, adding a revaluation must save the asset first, so both
// rows end up stored.
void tst_Revaluation::newAssetIsSavedBeforeItsRevaluation()
{
    // The stand-in record over no row yet: the user is creating the asset.
    AssetRecord record(-1);
    ClientDataSet &asset = record.host.row;
    // The id comes from the asset sequence before the row exists, so the page can be reopened on
    // it; the same number also serves as the asset code.
    const double id = m_db->adminExec(QStringLiteral("SELECT nextval('kavro_fis.sq_bem')")).value(0, 0).toDouble();
    asset.append();
    const QList<QPair<const char16_t *, QVariant>> values{
        {u"ID_BEM", id},
        {u"CODIGO_EMPRESA", 1},
        {u"CODIGO_BEM", id},
        {u"DESCRICAO", QStringLiteral("BEM NOVO")},
        {u"ID_CATEGORIA", 1},
        {u"ID_MARCA_BEM", 1},
        {u"ID_MODELO_BEM", 1},
        {u"DATA_AQUISICAO", QDateTime(QDate(2024, 1, 10), QTime(0, 0), Qt::UTC)},
        {u"VALOR_AQUISICAO", 1000},
        {u"VALOR_BASE_DEPRECIACAO", 1000},
        {u"ORIGEM", QStringLiteral("C")},
    };
    for (const auto &[field, value] : values)
        asset.fieldByName(field).setValue(value);
    // Ties the page to the new id without saving the asset.
    record.page->reopen(id);

    onModal(QStringLiteral("F_BemDetalheReavaliacao"), [&](QWidget *w) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01082024"));
        typeAndLeave(w, QStringLiteral("E_Valor"), QStringLiteral("1500"));
        // No residual is set on the new asset, so the whole 1500 becomes the base, and five years
        // give a rate of 100 / 5 = 20.
        typeAndLeave(w, QStringLiteral("E_TempoRemanescente"), QStringLiteral("5"));
        QTest::mouseClick(toolButton(w, "B_Grava"), Qt::LeftButton);
    });
    QTest::mouseClick(record.page->B_IncluirReavaliacao, Qt::LeftButton);
    QVERIFY2(m_prompt->entries.isEmpty(), qPrintable(m_prompt->texts().join(u'\n')));
    // One save of the asset row, done before the revaluation is written.
    QCOMPARE(record.host.saves, 1);
    QCOMPARE(asset.state(), DataSetState::Edit);
    // The join finds a row only if both the asset and its revaluation were stored.
    QCOMPARE(db(QStringLiteral("SELECT concat_ws('|', b.descricao, r.valor_depreciacao_reavaliacao, r.taxa_remanescente)"
                               "  FROM kavro_fis.bem b JOIN kavro_fis.bem_reavaliacao r ON r.id_bem = b.id_bem"
                               " WHERE b.id_bem = %1")
                    .arg(id, 0, 'f', 0))
                 .toString(),
             QStringLiteral("BEM NOVO|1500.00|20.000000"));
    QCOMPARE(record.page->CDS_Reavaliacao->recordCount(), 1);
}

QTEST_MAIN(tst_Revaluation)
#include "tst_Revaluation.moc"
