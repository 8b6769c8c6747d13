// The CIAP tab of the asset record and its instalment dialog, driven as a user does inside
// a stand-in record over one asset row; and the ledger and save checks on their own.
#include "AssetsFixture.h"
#include "FakeAssetHost.h"

#include "assets/BemCiapPage.h"
#include "assets/CiapLedger.h"
#include "assets/U_BemDetalheCIAP.h"
#include "data/Abort.h"
#include "module/DatabaseRoutines.h"
#include "ui/DBComboBox.h"
#include "ui/DBEdit.h"
#include "ui/DBGrid.h"
#include "ui/DBNumericEdit.h"
#include "ui/DBRadioGroup.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

using namespace kavro;
using Answer = PromptService::Answer;

namespace {

struct Instalment
{
    // Instalment number, written to numero_parcela; the ledger checks read it for consecutive
    // numbering and the dialog proposes the next one after the highest.
    int numero;
    // Year and month of the instalment; the dialog's proposal takes the month after the latest
    // year and month stored, not the month after the highest number.
    int ano;
    int mes;
    QString valor; // decimal text, as stored
    // 1 for an active row; 0 marks a cancelled one, which the checks below still count in both the
    // number of instalments and the sum.
    int ativo = 1;
};
using Ledger = QList<Instalment>;

} // namespace

// Registers Instalment with the meta-type system at global scope, which lets
// QTest::addColumn<Ledger> and QFETCH carry lists of it in the data-driven tests.
Q_DECLARE_METATYPE(Instalment)

namespace {

// Writes each instalment as its own row for idBem through the admin connection, taking ids from
// the sequence; an empty ledger writes nothing, and a second call adds rows beside the first
// instead of replacing them.
void storeLedger(TestDatabase &db, double idBem, const Ledger &ledger)
{
    // The value goes in as text and is cast to numeric inside SQL, so digits such as "33.334"
    // reach the column exactly as written and never pass through a double.
    for (const Instalment &i : ledger)
        db.adminExec(QStringLiteral("INSERT INTO kavro_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem,"
                                    " numero_parcela, ano, mes, valor, ativo) VALUES"
                                    " (nextval('kavro_fis.sq_conta_corrente_ciap'), :id, :n, :a, :m, CAST(:v AS numeric), :at)"),
                     {{QStringLiteral("id"), idBem},
                      {QStringLiteral("n"), i.numero},
                      {QStringLiteral("a"), i.ano},
                      {QStringLiteral("m"), i.mes},
                      {QStringLiteral("v"), i.valor},
                      {QStringLiteral("at"), i.ativo}});
}

// n instalments of `valor`, from January 2024 on.
Ledger monthly(int count, const QString &valor, int first = 1)
{
    Ledger l;
    // Instalment k falls in month k % 12 + 1 of year 2024 + k / 12: k = 11 gives December 2024 and
    // k = 12 gives January 2025. Each row keeps the default ativo of 1.
    for (int k = 0; k < count; ++k)
        l.append({first + k, 2024 + k / 12, k % 12 + 1, valor});
    return l;
}

// Returns the first column of the first row, or an invalid QVariant when the query yields no rows;
// callers then convert it, so no rows read as 0 or as an empty string.
QVariant dbValue(TestDatabase &db, const QString &sql, const Params &params = {})
{
    const Result r = db.adminExec(sql, params);
    return r.rowCount() ? r.value(0, 0) : QVariant();
}

// The tab inside the stand-in record, opened as the record opens it: the asset row in
// edit, the ledger read, the opening steps run, the window active.
struct CiapRecord
{
    // The steps run in a fixed order: the written-off flag is set before the page exists so its
    // opening steps see it, and the row is put in edit before the page reads it. Then the ledger
    // is loaded and the opening rules run, and only then is the window shown. An inactive window
    // only warns, so focus-driven steps later in a test may then not fire.
    explicit CiapRecord(double idBem, bool writtenOff = false)
        : host(idBem)
    {
        host.writtenOff = writtenOff;
        host.row.edit();
        page = new BemCiapPage(host);
        host.addPage(page);
        page->reopen(idBem);
        page->prepare();
        host.window.resize(700, 500);
        if (!showActive(host.window))
            qWarning("record not active");
    }
    // Hides the record so a later test does not find this window still open.
    ~CiapRecord() { host.window.hide(); }

    ClientDataSet &row() { return host.row; }
    // Reads a column of the asset row by name; the tests pass upper-case names such as
    // "NUMERO_PARCELA_CIAP".
    QVariant asset(const char *column) { return host.row.value(QString::fromLatin1(column)); }

    FakeAssetHost host;
    BemCiapPage *page = nullptr;
};

// Types into a line edit as the user does: focus, select all, type.
void typeInto(QLineEdit *edit, const QString &text)
{
    // Focus by tab reason, then select all and Backspace, clears whatever the field held. The text
    // is then typed key by key, so validators and edit handlers run as they do for a user. An
    // empty text leaves the field empty, which the "no number" and "no year" checks rely on.
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void chooseNumber(DBComboBox *combo, int number)
{
    // Sets the index equal to the wanted number, so it assumes the item at index n stands for n.
    combo->setFocus(Qt::TabFocusReason);
    combo->setCurrentIndex(number);
    // QComboBox only emits activated on user interaction, not on setCurrentIndex, so it is emitted
    // by hand to run the page's choice handler.
    emit combo->activated(number);
}

} // namespace

// Each private slot is a QtTest function; a slot ending in _data fills the table of rows that the
// slot of the same name runs once per row.
class tst_Ciap : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and gives it a fresh prompt recorder and database.
    void init();
    // Runs after each test function, so a failure in one test leaves no dialog, window or
    // connection behind for the next.
    void cleanup();

    void ledgerCheck_data();
    void ledgerCheck();
    void saveCheckAgainstLedgerCheck_data();
    void saveCheckAgainstLedgerCheck();
    void proposal_data();
    void proposal();

    void baseGivesFortyEightAndOriginalValue();
    void zeroBaseRefusesGenerationAndAdding();
    void basePanelLockedOnOpening_data();
    void basePanelLockedOnOpening();
    void countLimit_data();
    void countLimit();
    void dialogFieldChecks_data();
    void dialogFieldChecks();
    void yearTakesDigitsOnly();
    void addAndNewThroughDialog();
    void savedInstalmentRefusals_data();
    void savedInstalmentRefusals();
    void closingDialogDropsPendingInstalment();
    void modifyChangesOnlyTheValue();
    void deleteAsksAndApplies();
    void generationGivesLedgerThatPasses();
    void writtenOffAssetIsReadOnly();
    void verificaShowsTab();
    void mirrorFollowsLedgerOfOriginN();

private:
    // Inserts an asset of origin "N" tied to an invoice item; the defaults can be replaced or
    // extended through overrides.
    double originNAsset(const QVariantMap &overrides = {});

    std::unique_ptr<TestDatabase> m_db;
    // Records every prompt the code under test raises: its text and icon. It also answers
    // questions from the queued answers list.
    std::unique_ptr<RecordingPromptService> m_prompt;
};

void tst_Ciap::init()
{
    // A new recorder each time, so texts() and entries only hold prompts raised in the current
    // test.
    m_prompt = std::make_unique<RecordingPromptService>();
    KAVRO_OPEN_ASSET_DATABASE(m_db);
}

void tst_Ciap::cleanup()
{
    // Handlers a test registered for a dialog that never opened are dropped before windows close,
    // so none fires on a later test's dialog.
    cancelPendingModals();
    closeAllWindows();
    // Disconnects the module only when a database was actually opened for this test.
    if (m_db)
        assets_fixture::disconnectModule();
    m_db.reset();
    m_prompt.reset();
}

double tst_Ciap::originNAsset(const QVariantMap &overrides)
{
    // Invoice 500 and its item 900 use fixed keys. The mirror query in
    // mirrorFollowsLedgerOfOriginN filters on item 900.
    m_db->adminExec(QStringLiteral("INSERT INTO kavro_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa,"
                                   " nota_entrada, data_entrada, codigo_fornecedor)"
                                   " VALUES (500, 1, 7001, '2024-01-10', 1)"));
    m_db->adminExec(QStringLiteral("INSERT INTO kavro_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada)"
                                   " VALUES (900, 500)"));
    // Default origin "N" asset: a base of 100 split into 3 instalments, with an original value of
    // 300.
    QVariantMap row{{QStringLiteral("origem"), QStringLiteral("N")},
                    {QStringLiteral("sequencial_item_entrada"), 900},
                    {QStringLiteral("valor_base_ciap"), 100},
                    {QStringLiteral("numero_parcela_ciap"), 3},
                    {QStringLiteral("valor_original_ciap"), 300}};
    // QVariantMap::insert replaces the value of a key already present. So an override of
    // numero_parcela_ciap to 2 replaces the 3 and leaves the other defaults in place.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        row.insert(it.key(), it.value());
    return assets_fixture::insertAsset(*m_db, row);
}

void tst_Ciap::ledgerCheck_data()
{
    // Each row gives the stored ledger, the asset's instalment number, its base and the verdict
    // expected from CiapLedger::checkLedger.
    QTest::addColumn<Ledger>("ledger");
    QTest::addColumn<QVariant>("numero");
    QTest::addColumn<double>("base");
    // The verdict is kept as an int so QCOMPARE can compare it with the int cast of the returned
    // enum.
    QTest::addColumn<int>("verdict");
    using V = CiapLedger::Verdict;
    // A null QVariant of type int, not an invalid one, standing for an empty instalment number on
    // the asset.
    const QVariant none(QMetaType::fromType<int>());
    QTest::newRow("no instalments") << Ledger{} << QVariant(48) << 1000.0 << int(V::Ok);
    QTest::newRow("no instalments, no number") << Ledger{} << none << 0.0 << int(V::Ok);
    // 33.333 + 33.333 + 33.334 is exactly 100.000, the count is 3 and the numbers run 1 to 3, so
    // every check passes.
    QTest::newRow("thirds of 100") << Ledger{{1, 2024, 1, "33.333"}, {2, 2024, 2, "33.333"}, {3, 2024, 3, "33.334"}}
                                   << QVariant(3) << 100.0 << int(V::Ok);
    // 99.99 differs from the base of 100 while the count and numbering are right, so only the sum
    // fails.
    QTest::newRow("99.99 against 100") << Ledger{{1, 2024, 1, "33.33"}, {2, 2024, 2, "33.33"}, {3, 2024, 3, "33.33"}}
                                       << QVariant(3) << 100.0 << int(V::Sum);
    // Three rows summing to 100, but number 3 is missing, so the verdict is Numbering.
    QTest::newRow("gap 1,2,4") << Ledger{{1, 2024, 1, "30"}, {2, 2024, 2, "30"}, {4, 2024, 3, "40"}} << QVariant(3)
                               << 100.0 << int(V::Numbering);
    // Numbers only need to follow on from each other; 3, 4, 5 with a sum of 100 pass.
    QTest::newRow("3,4,5 need not start at 1")
        << Ledger{{3, 2024, 1, "30"}, {4, 2024, 2, "30"}, {5, 2024, 3, "40"}} << QVariant(3) << 100.0 << int(V::Ok);
    QTest::newRow("count differs") << Ledger{{1, 2024, 1, "50"}, {2, 2024, 2, "50"}} << QVariant(3) << 100.0
                                   << int(V::Count);
    // A null number counts as 0, so a single row of 100 fails on count and not on sum.
    QTest::newRow("empty number counts as 0") << Ledger{{1, 2024, 1, "100"}} << none << 100.0 << int(V::Count);
    // The cancelled row is counted, giving 2 rows and 50 + 50 = 100, so an asset number of 2
    // passes.
    QTest::newRow("cancelled counts in number and sum")
        << Ledger{{1, 2024, 1, "50"}, {2, 2024, 2, "50", 0}} << QVariant(2) << 100.0 << int(V::Ok);
    // With the cancelled row left out, 1 row and 50 would have passed. Because it is counted, 2
    // rows against 1 gives Count.
    QTest::newRow("cancelled left out would fail")
        << Ledger{{1, 2024, 1, "50"}, {2, 2024, 2, "50", 0}} << QVariant(1) << 50.0 << int(V::Count);
    // 49 rows of 1 sum to the base of 49, so only the count of 49 against 48 fails.
    QTest::newRow("49 stored, 48 asked") << monthly(49, QStringLiteral("1")) << QVariant(48) << 49.0 << int(V::Count);
    // At three decimals the sum is 100.006, over the base of 100. The same values pass the save
    // check below, which works at two decimals.
    QTest::newRow("66.664 + 33.342 is 100.006") << Ledger{{1, 2024, 1, "66.664"}, {2, 2024, 2, "33.342"}}
                                                << QVariant(2) << 100.0 << int(V::Sum);
}

void tst_Ciap::ledgerCheck()
{
    QFETCH(Ledger, ledger);
    QFETCH(QVariant, numero);
    QFETCH(double, base);
    QFETCH(int, verdict);
    const double id = assets_fixture::insertAsset(*m_db);
    KAVRO_VERIFY_SQL(storeLedger(*m_db, id, ledger));
    CiapLedger::Verdict got{};
    KAVRO_VERIFY_SQL(got = CiapLedger::checkLedger(MainConnection(), id, numero, base));
    QCOMPARE(int(got), verdict);
}

void tst_Ciap::saveCheckAgainstLedgerCheck_data()
{
    // others are rows already stored, numero and valor describe the instalment being saved, and
    // the base is fixed at 100 in the call.
    QTest::addColumn<Ledger>("others");
    QTest::addColumn<int>("numero");
    QTest::addColumn<double>("valor");
    QTest::addColumn<bool>("exceeds");
    // The expected false holds only if each value is taken at two decimals before adding: 66.66 +
    // 33.34 = 100.00. Rounding the sum 100.006 instead would give 100.01, which is over.
    QTest::newRow("66.66 + 33.34 at 2 decimals") << Ledger{{1, 2024, 1, "66.664"}} << 2 << 33.342 << false;
    // 66.66 + 33.35 = 100.01, one cent over 100.
    QTest::newRow("one cent over") << Ledger{{1, 2024, 1, "66.66"}} << 2 << 33.35 << true;
    // Instalment 2 is the one being saved, so its stored 40 is replaced by the new 40: 60 + 40 =
    // 100, not 140.
    QTest::newRow("its own old value is left out") << Ledger{{1, 2024, 1, "60"}, {2, 2024, 2, "40"}} << 2 << 40.0
                                                   << false;
    // A single instalment equal to the base is not over it.
    QTest::newRow("no other instalment") << Ledger{} << 1 << 100.0 << false;
    // The cancelled 60 still adds: 60 + 40.01 = 100.01, over 100.
    QTest::newRow("cancelled ones add up too") << Ledger{{1, 2024, 1, "60", 0}} << 2 << 40.01 << true;
}

void tst_Ciap::saveCheckAgainstLedgerCheck()
{
    QFETCH(Ledger, others);
    QFETCH(int, numero);
    QFETCH(double, valor);
    QFETCH(bool, exceeds);
    const double id = assets_fixture::insertAsset(*m_db);
    KAVRO_VERIFY_SQL(storeLedger(*m_db, id, others));
    bool got = false;
    KAVRO_VERIFY_SQL(got = CiapLedger::sumExceedsBase(MainConnection(), id, numero, valor, 100.0));
    QCOMPARE(got, exceeds);
    // For this row only, the second instalment is stored beside the first. checkLedger then sees
    // 66.664 + 33.342 = 100.006 and answers Sum, though the save check let the same value through.
    if (QByteArray(QTest::currentDataTag()) == "66.66 + 33.34 at 2 decimals") {
        // Stored, the same instalments fail the ledger check at 3 decimals.
        KAVRO_VERIFY_SQL(storeLedger(*m_db, id, {{2, 2024, 2, QStringLiteral("33.342")}}));
        QCOMPARE(CiapLedger::checkLedger(MainConnection(), id, 2, 100.0), CiapLedger::Verdict::Sum);
    }
}

void tst_Ciap::proposal_data()
{
    // Each row gives a stored ledger and the number, year and month the dialog is expected to
    // propose; ano 0 means the current month on the server.
    QTest::addColumn<Ledger>("ledger");
    QTest::addColumn<int>("numero");
    QTest::addColumn<int>("ano");
    QTest::addColumn<int>("mes");
    // Twelve monthly rows end at number 12 in December 2024, so the proposal is 13 in January
    // 2025.
    QTest::newRow("after 12 of 12/2024") << monthly(12, QStringLiteral("10")) << 13 << 2025 << 1;
    // The latest month stored is February 2025, on the cancelled number 1, so the month proposed
    // is March 2025. The number is still the highest, 3, plus one.
    QTest::newRow("latest month, not highest number, cancelled too")
        << Ledger{{1, 2025, 2, "10", 0}, {2, 2024, 3, "10"}, {3, 2024, 5, "10"}} << 4 << 2025 << 3;
    QTest::newRow("none: the current month") << Ledger{} << 1 << 0 << 0;
}

void tst_Ciap::proposal()
{
    QFETCH(Ledger, ledger);
    QFETCH(int, numero);
    QFETCH(int, ano);
    QFETCH(int, mes);
    const double id = assets_fixture::insertAsset(*m_db, {{QStringLiteral("valor_base_ciap"), 1000},
                                                          {QStringLiteral("numero_parcela_ciap"), 48}});
    KAVRO_VERIFY_SQL(storeLedger(*m_db, id, ledger));
    // With no ledger the expected year and month are taken from ServerDateTime.
    if (ano == 0) {
        const QDateTime now = ServerDateTime();
        ano = now.date().year();
        mes = now.date().month();
    }
    // Through the tab, as "Incluir Parcela" proposes it in the dialog.
    CiapRecord record(id);
    bool seen = false;
    // The handler runs when the named dialog opens modally. The click below blocks until the
    // handler closes the dialog, so these checks run before the QVERIFY after the click. A failing
    // QCOMPARE only leaves the lambda, and seen stays false, which that QVERIFY then reports.
    onModal(QStringLiteral("F_BemDetalheCIAP"), [&](QWidget *w) {
        auto *dialog = static_cast<TF_BemDetalheCIAP *>(w);
        QCOMPARE(dialog->E_Parcela->value(), double(numero));
        QCOMPARE(dialog->E_Ano->text(), QString::number(ano));
        QCOMPARE(dialog->E_Mes->value(), double(mes));
        QCOMPARE(dialog->RG_Situacao->itemIndex(), 0);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Detalhes do Bem CIAP"));
        // While the dialog is open, the global F_BemDetalheCIAP points at it; after it closes, the
        // pointer is null.
        QCOMPARE(F_BemDetalheCIAP.data(), dialog);
        seen = true;
        dialog->B_Sair->click();
    });
    record.page->B_IncluirParcela->click();
    QVERIFY(seen);
    QVERIFY(m_prompt->texts().isEmpty());
    QVERIFY(!F_BemDetalheCIAP);
}

void tst_Ciap::baseGivesFortyEightAndOriginalValue()
{
    const double id = assets_fixture::insertAsset(*m_db);
    CiapRecord record(id);
    BemCiapPage *page = record.page;
    // A fresh asset with no ledger opens with the base panel editable and no instalment number.
    QVERIFY(page->basePanelEnabled());
    QVERIFY(record.asset("NUMERO_PARCELA_CIAP").isNull());

    typeInto(page->E_ValorBaseCiap, QStringLiteral("1000"));
    // Leaving the base for the number list: 48, and entering the list sets the original.
    page->CB_NumeroParcelaCiap->setFocus(Qt::TabFocusReason);
    QCOMPARE(record.asset("NUMERO_PARCELA_CIAP").toInt(), 48);
    QCOMPARE(record.asset("VALOR_ORIGINAL_CIAP").toDouble(), 1000.0);
    // With 48 instalments, the original value is locked and greyed.
    QVERIFY(!page->E_ValorOriginalCiap->isEnabled());
    QVERIFY(BemCiapPage::isGreyed(page->E_ValorOriginalCiap));

    // Choosing 24 clears the original value to 0 and unlocks it for typing.
    chooseNumber(page->CB_NumeroParcelaCiap, 24);
    QCOMPARE(record.asset("NUMERO_PARCELA_CIAP").toInt(), 24);
    QCOMPARE(record.asset("VALOR_ORIGINAL_CIAP").toDouble(), 0.0);
    QVERIFY(page->E_ValorOriginalCiap->isEnabled());
    QVERIFY(!BemCiapPage::isGreyed(page->E_ValorOriginalCiap));

    // A typed original value stays while the number is not 48.
    typeInto(page->E_ValorOriginalCiap, QStringLiteral("1500"));
    page->CB_NumeroParcelaCiap->setFocus(Qt::TabFocusReason);
    QCOMPARE(record.asset("VALOR_ORIGINAL_CIAP").toDouble(), 1500.0);
    QCOMPARE(record.asset("NUMERO_PARCELA_CIAP").toInt(), 24);
    QVERIFY(m_prompt->texts().isEmpty());
}

void tst_Ciap::zeroBaseRefusesGenerationAndAdding()
{
    // The stored base of 500 is typed over with 0. Leaving the field clears the stored number of
    // 48 to null.
    const double id = assets_fixture::insertAsset(*m_db, {{QStringLiteral("valor_base_ciap"), 500},
                                                          {QStringLiteral("numero_parcela_ciap"), 48}});
    CiapRecord record(id);
    BemCiapPage *page = record.page;
    typeInto(page->E_ValorBaseCiap, QStringLiteral("0"));
    page->CB_NumeroParcelaCiap->setFocus(Qt::TabFocusReason);
    QVERIFY(record.asset("NUMERO_PARCELA_CIAP").isNull());

    const QString refusal = QStringLiteral("Valor Base CIAP não pode ser menor ou igual a Zero!");
    // Both buttons must refuse with the same error and never open the dialog.
    for (QPushButton *button : {page->B_GerarParcelas, page->B_IncluirParcela}) {
        m_prompt->clear();
        // Registers a handler that fails the test if the dialog opens.
        onModal(QStringLiteral("F_BemDetalheCIAP"), [](QWidget *w) {
            QFAIL("no dialog for a zero base");
            w->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        // The handler is dropped when the dialog never opened, so it cannot catch a dialog in the
        // next pass or in a later test.
        cancelPendingModals();
        QCOMPARE(m_prompt->texts(), QStringList{refusal});
        QCOMPARE(m_prompt->entries.first().icon, PromptService::Icon::Error);
    }
    QCOMPARE(dbValue(*m_db, QStringLiteral("SELECT count(*) FROM kavro_fis.conta_corrente_ciap")).toInt(), 0);
    // The refusal leaves the ledger dataset out of insert and edit.
    QVERIFY(!page->CDS_Ciap->isEditing());
}

void tst_Ciap::basePanelLockedOnOpening_data()
{
    QTest::addColumn<QString>("origem");
    QTest::addColumn<int>("instalments");
    QTest::addColumn<bool>("baseEnabled");
    // Only an own asset with no instalments keeps the base and number editable; a ledger or origin
    // "N" locks them.
    QTest::newRow("own asset, no ledger") << "C" << 0 << true;
    QTest::newRow("own asset with a ledger") << "C" << 2 << false;
    QTest::newRow("from an entry invoice") << "N" << 0 << false;
}

void tst_Ciap::basePanelLockedOnOpening()
{
    QFETCH(QString, origem);
    QFETCH(int, instalments);
    QFETCH(bool, baseEnabled);
    // Two instalments of a credit of 100 with an original of 300.
    const QVariantMap values{{QStringLiteral("valor_base_ciap"), 100},
                             {QStringLiteral("numero_parcela_ciap"), 2},
                             {QStringLiteral("valor_original_ciap"), 300}};
    // Origin "N" goes through the invoice item; other origins use the plain fixture insert with
    // the same values.
    const double id = origem == u"N" ? originNAsset(values) : assets_fixture::insertAsset(*m_db, values);
    // monthly(0, …) stores nothing, which gives the rows with no ledger.
    KAVRO_VERIFY_SQL(storeLedger(*m_db, id, monthly(instalments, QStringLiteral("50"))));
    CiapRecord record(id);
    BemCiapPage *page = record.page;
    QCOMPARE(page->basePanelEnabled(), baseEnabled);
    QCOMPARE(page->E_ValorBaseCiap->isEnabled(), baseEnabled);
    QCOMPARE(page->CB_NumeroParcelaCiap->isEnabled(), baseEnabled);
    QCOMPARE(BemCiapPage::isGreyed(page->E_ValorBaseCiap), !baseEnabled);
    // Origin "N" locks the original value too; an own asset with 2 instalments types it.
    QCOMPARE(page->E_ValorOriginalCiap->isEnabled(), origem == u"C");
    QCOMPARE(BemCiapPage::isGreyed(page->E_ValorOriginalCiap), origem == u"N");
    // The opening steps leave the stored original of 300 as it was.
    QCOMPARE(record.asset("VALOR_ORIGINAL_CIAP").toDouble(), 300.0);
    QCOMPARE(page->Grid_Ciap->dataModel()->rowCount(), instalments);
}

void tst_Ciap::countLimit_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("allowed");
    // With 48 of 48 stored, adding is refused. With 49 stored, the dialog still opens and proposes
    // 50.
    QTest::newRow("48 of 48") << 48 << false;
    QTest::newRow("49 stored after lowering to 48") << 49 << true;
}

void tst_Ciap::countLimit()
{
    QFETCH(int, stored);
    QFETCH(bool, allowed);
    const double id = assets_fixture::insertAsset(*m_db, {{QStringLiteral("valor_base_ciap"), 4800},
                                                          {QStringLiteral("numero_parcela_ciap"), 48},
                                                          {QStringLiteral("valor_original_ciap"), 4800}});
    KAVRO_VERIFY_SQL(storeLedger(*m_db, id, monthly(stored, QStringLiteral("100"))));
    CiapRecord record(id);
    bool opened = false;
    onModal(QStringLiteral("F_BemDetalheCIAP"), [&](QWidget *w) {
        auto *dialog = static_cast<TF_BemDetalheCIAP *>(w);
        QCOMPARE(dialog->E_Parcela->value(), double(stored + 1));
        opened = true;
        dialog->close();
    });
    // The grid's pop-up key does what the button does.
    record.page->Grid_Ciap->setFocus();
    // Ctrl+Insert on the grid opens the same dialog as the add button.
    QTest::keyClick(record.page->Grid_Ciap, Qt::Key_Insert, Qt::ControlModifier);
    // In the refused case the dialog never opened, so its unused handler is dropped here.
    cancelPendingModals();
    QCOMPARE(opened, allowed);
    if (!allowed)
        QCOMPARE(m_prompt->texts(),
                 QStringList{QStringLiteral("Quantidade de parcelas inseridas já atingiu o total de 48 parcelas!")});
    else
        QVERIFY(m_prompt->texts().isEmpty());
    // Either way the ledger then disagrees or agrees with the asset as stored.
    m_prompt->clear();
    // VerificaParcelasCiap returns true when the ledger agrees: 48 rows of 100 make 4800 against a
    // number of 48. With 49 rows it returns false and shows the count message.
    QCOMPARE(record.page->VerificaParcelasCiap(), !allowed);
    if (allowed)
        QCOMPARE(m_prompt->texts(),
                 QStringList{QStringLiteral(
                     "A quantidade de Parcelas do CIAP inserida não confere com o Número de Parcelas exigido!\n"
                     "Para corrigir: ajuste o \"Número Parcela(s)\" à quantidade de parcelas lançadas, inclua ou "
                     "exclua parcelas, ou use \"Gerar Parcelas\" na aba CIAP.")});
}

void tst_Ciap::dialogFieldChecks_data()
{
    // Each row leaves exactly one field wrong and gives the message expected and the name of the
    // field that should get focus.
    QTest::addColumn<QString>("parcela");
    QTest::addColumn<QString>("ano");
    QTest::addColumn<QString>("mes");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no number") << "" << "2024" << "5" << "10" << "Atenção: É necessário preencher o campo Parcela!"
                               << "E_Parcela";
    QTest::newRow("no year") << "1" << "" << "5" << "10" << "Atenção: É necessário preencher o campo Ano!" << "E_Ano";
    // A year of 0 is refused like an empty one.
    QTest::newRow("year 0") << "1" << "0" << "5" << "10" << "Atenção: É necessário preencher o campo Ano!" << "E_Ano";
    QTest::newRow("month 0") << "1" << "2024" << "0" << "10" << "Mês invalido! Por favor verifique!" << "E_Mes";
    QTest::newRow("month 13") << "1" << "2024" << "13" << "10" << "Mês invalido! Por favor verifique!" << "E_Mes";
    QTest::newRow("value 0") << "1" << "2024" << "12" << "0" << "Atenção: Valor da parcela deve ser maior que Zero!"
                             << "E_Valor";
    // A negative value is refused with the same message as 0.
    QTest::newRow("negative value") << "1" << "2024" << "12" << "-5" << "Atenção: Valor da parcela deve ser maior que Zero!"
                                    << "E_Valor";
}

void tst_Ciap::dialogFieldChecks()
{
    QFETCH(QString, parcela);
    QFETCH(QString, ano);
    QFETCH(QString, mes);
    QFETCH(QString, valor);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    const double id = assets_fixture::insertAsset(*m_db, {{QStringLiteral("valor_base_ciap"), 1000},
                                                          {QStringLiteral("numero_parcela_ciap"), 48}});
    CiapRecord record(id);
    bool done = false;
    onModal(QStringLiteral("F_BemDetalheCIAP"), [&](QWidget *w) {
        auto *dialog = static_cast<TF_BemDetalheCIAP *>(w);
        // Every field is typed over, so the proposed values never hide the one wrong field.
        typeInto(dialog->E_Parcela, parcela);
        typeInto(dialog->E_Ano, ano);
        typeInto(dialog->E_Mes, mes);
        typeInto(dialog->E_Valor, valor);
        m_prompt->clear();
        // After the refusal the dialog stays open, focus moves to the wrong field and the ledger
        // dataset stays in insert.
        dialog->B_Grava->click();
        QCOMPARE(m_prompt->texts(), QStringList{message});
        QVERIFY(dialog->isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(record.page->CDS_Ciap->state() == DataSetState::Insert);
        done = true;
        dialog->B_Sair->click();
    });
    record.page->B_IncluirParcela->click();
    QVERIFY(done);
    // None of the refusals writes a row.
    QCOMPARE(dbValue(*m_db, QStringLiteral("SELECT count(*) FROM kavro_fis.conta_corrente_ciap")).toInt(), 0);
}

void tst_Ciap::yearTakesDigitsOnly()
{
    const double id = assets_fixture::insertAsset(*m_db, {{QStringLiteral("valor_base_ciap"), 1000},
                                                          {QStringLiteral("numero_parcela_ciap"), 48}});
    CiapRecord record(id);
    QString shown;
    onModal(QStringLiteral("F_BemDetalheCIAP"), [&](QWidget *w) {
        auto *dialog = static_cast<TF_BemDetalheCIAP *>(w);
        // Select all without Backspace: the first typed key replaces the proposed year.
        dialog->E_Ano->setFocus();
        dialog->E_Ano->selectAll();
        // Only the digits of "2a0-2 6." are kept, giving "2026".
        QTest::keyClicks(dialog->E_Ano, QStringLiteral("2a0-2 6."));
        shown = dialog->E_Ano->text();
        dialog->close();
    });
    record.page->B_IncluirParcela->click();
    QCOMPARE(shown, QStringLiteral("2026"));
}

void tst_Ciap::addAndNewThroughDialog()
{
    const double id = assets_fixture::insertAsset(*m_db, {{QStringLiteral("valor_base_ciap"), 100},
                                                          {QStringLiteral("numero_parcela_ciap"), 3},
                                                          {QStringLiteral("valor_original_ciap"), 300}});
    // One instalment is stored for January 2024, so the dialog proposes number 2.
    KAVRO_VERIFY_SQL(storeLedger(*m_db, id, {{1, 2024, 1, QStringLiteral("33.333")}}));
    CiapRecord record(id);
    bool done = false;
    onModal(QStringLiteral("F_BemDetalheCIAP"), [&](QWidget *w) {
        auto *dialog = static_cast<TF_BemDetalheCIAP *>(w);
        QCOMPARE(dialog->E_Parcela->value(), 2.0);
        // The value is typed with a comma decimal separator and is stored as 33.333.
        typeInto(dialog->E_Valor, QStringLiteral("33,333"));
        // "Novo" saves this one and proposes the next.
        dialog->B_Novo->click();
        QCOMPARE(dialog->E_Parcela->value(), 3.0);
        QCOMPARE(dialog->E_Ano->text(), QStringLiteral("2024"));
        QCOMPARE(dialog->E_Mes->value(), 3.0);
        typeInto(dialog->E_Valor, QStringLiteral("33,334"));
        dialog->B_Grava->click();
        done = true;
    });
    record.page->B_IncluirParcela->click();
    QVERIFY(done);
    QVERIFY(m_prompt->texts().isEmpty());
    QCOMPARE(dbValue(*m_db, QStringLiteral("SELECT string_agg(numero_parcela || ':' || mes || ':' || valor, ' '"
                                           " ORDER BY numero_parcela) FROM kavro_fis.conta_corrente_ciap"))
                 .toString(),
             QStringLiteral("1:1:33.333 2:2:33.333 3:3:33.334"));
    QCOMPARE(record.page->CDS_Ciap->recordCount(), 3);
    // Column 3 of the footer totals the values: 33.333 + 33.333 + 33.334 shows as "100,000".
    QCOMPARE(record.page->Grid_Ciap->footerText(3), QStringLiteral("100,000"));
    QVERIFY(record.page->VerificaParcelasCiap());
    // The asset was saved before the instalments were written.
    QVERIFY(record.host.saves >= 2);
}

// The ledger stored below is 40 + 20 = 60 against the default base of 100 of originNAsset.
void tst_Ciap::savedInstalmentRefusals_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<int>("mes");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("tab");
    // 60 + 50 = 110 goes over the base, and the page switches the record to the TS_Ciap tab.
    QTest::newRow("sum over the base") << 3 << 3 << "50" << "A Soma das Parcelas do CIAP ultrapassa o Valor Base CIAP!"
                                       << "TS_Ciap";
    // The year is left as proposed, 2024, so month 2 collides with instalment 2; a value of 10
    // keeps the sum at 70. An empty tab means no tab was shown.
    QTest::newRow("same month") << 3 << 2 << "10" << "A parcela 2 já possui o mesmo ano e mês!" << "";
    // Number 2 is already stored.
    QTest::newRow("same number") << 2 << 3 << "10" << "A parcela 2 já existe!" << "";
}

void tst_Ciap::savedInstalmentRefusals()
{
    QFETCH(int, numero);
    QFETCH(int, mes);
    QFETCH(QString, valor);
    QFETCH(QString, message);
    QFETCH(QString, tab);
    // Origin "N": a refusal must write nothing to the invoice item's mirror either.
    const double id = originNAsset();
    KAVRO_VERIFY_SQL(storeLedger(*m_db, id, {{1, 2024, 1, QStringLiteral("40")}, {2, 2024, 2, QStringLiteral("20")}}));
    CiapRecord record(id);
    bool done = false;
    onModal(QStringLiteral("F_BemDetalheCIAP"), [&](QWidget *w) {
        auto *dialog = static_cast<TF_BemDetalheCIAP *>(w);
        typeInto(dialog->E_Parcela, QString::number(numero));
        typeInto(dialog->E_Mes, QString::number(mes));
        typeInto(dialog->E_Valor, valor);
        dialog->B_Grava->click();
        QCOMPARE(m_prompt->texts(), QStringList{message});
        // shownTab holds the last tab the page asked the record to show.
        QCOMPARE(record.host.shownTab, tab);
        // Still open, on the row as typed.
        QVERIFY(dialog->isVisible());
        QCOMPARE(record.page->CDS_Ciap->state(), DataSetState::Insert);
        QCOMPARE(dialog->E_Valor->value(), valor.toDouble());
        done = true;
        dialog->B_Sair->click();
    });
    record.page->B_IncluirParcela->click();
    QVERIFY(done);
    QCOMPARE(dbValue(*m_db, QStringLiteral("SELECT count(*) FROM kavro_fis.conta_corrente_ciap")).toInt(), 2);
    // The mirror table for the invoice item stays empty after a refusal.
    QCOMPARE(dbValue(*m_db, QStringLiteral("SELECT count(*) FROM kavro_mat.item_entrada_bem_ciap")).toInt(), 0);
}

void tst_Ciap::closingDialogDropsPendingInstalment()
{
    const double id = assets_fixture::insertAsset(*m_db, {{QStringLiteral("valor_base_ciap"), 1000},
                                                          {QStringLiteral("numero_parcela_ciap"), 48}});
    CiapRecord record(id);
    onModal(QStringLiteral("F_BemDetalheCIAP"), [&](QWidget *w) {
        auto *dialog = static_cast<TF_BemDetalheCIAP *>(w);
        typeInto(dialog->E_Valor, QStringLiteral("10"));
        // Through the window frame, not "Sair".
        dialog->close();
    });
    record.page->B_IncluirParcela->click();
    QVERIFY(!F_BemDetalheCIAP);
    // The ledger dataset is back in browse, with no row and no pending changes.
    QCOMPARE(record.page->CDS_Ciap->state(), DataSetState::Browse);
    QVERIFY(record.page->CDS_Ciap->isEmpty());
    QVERIFY(!record.page->CDS_Ciap->hasChanges());
    // Escape as well.
    onModal(QStringLiteral("F_BemDetalheCIAP"), [&](QWidget *w) {
        // Escape closes the dialog and drops the pending row as well.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    record.page->B_IncluirParcela->click();
    QVERIFY(!F_BemDetalheCIAP);
    QVERIFY(record.page->CDS_Ciap->isEmpty());
    QCOMPARE(dbValue(*m_db, QStringLiteral("SELECT count(*) FROM kavro_fis.conta_corrente_ciap")).toInt(), 0);
}

void tst_Ciap::modifyChangesOnlyTheValue()
{
    // Base 100 with 2 instalments of 60 and 30 (90 in all), so raising instalment 2 to 40 still
    // fits.
    const double id = assets_fixture::insertAsset(*m_db, {{QStringLiteral("valor_base_ciap"), 100},
                                                          {QStringLiteral("numero_parcela_ciap"), 2},
                                                          {QStringLiteral("valor_original_ciap"), 300}});
    KAVRO_VERIFY_SQL(storeLedger(*m_db, id, {{1, 2024, 1, QStringLiteral("60")}, {2, 2024, 2, QStringLiteral("30")}}));
    CiapRecord record(id);
    BemCiapPage *page = record.page;
    page->CDS_Ciap->last();
    bool done = false;
    onModal(QStringLiteral("F_BemDetalheCIAP"), [&](QWidget *w) {
        auto *dialog = static_cast<TF_BemDetalheCIAP *>(w);
        QVERIFY(!dialog->B_Novo->isVisible());
        QVERIFY(dialog->B_Grava->isVisible());
        // In modify only the value is open; number, year, month and status are locked and "Novo"
        // is hidden.
        QVERIFY(!dialog->E_Parcela->isEnabled());
        QVERIFY(!dialog->E_Ano->isEnabled());
        QVERIFY(!dialog->E_Mes->isEnabled());
        QVERIFY(!dialog->RG_Situacao->isEnabled());
        QVERIFY(dialog->E_Valor->isEnabled());
        // Insert (the "Novo" key) does nothing here.
        QTest::keyClick(dialog, Qt::Key_Insert);
        QCOMPARE(page->CDS_Ciap->state(), DataSetState::Edit);
        typeInto(dialog->E_Valor, QStringLiteral("40"));
        dialog->B_Grava->click();
        done = true;
    });
    // A double click on a row acts as "Modificar Parcela".
    const QModelIndex cell = page->Grid_Ciap->model()->index(1, 0);
    QTest::mouseDClick(page->Grid_Ciap->viewport(), Qt::LeftButton, {},
                       page->Grid_Ciap->visualRect(cell).center());
    QVERIFY(done);
    QVERIFY(m_prompt->texts().isEmpty());
    QCOMPARE(dbValue(*m_db, QStringLiteral("SELECT valor FROM kavro_fis.conta_corrente_ciap WHERE numero_parcela = 2"))
                 .toDouble(),
             40.0);
    // After the change, 2 rows summing to 60 + 40 = 100 pass the ledger check.
    QVERIFY(page->VerificaParcelasCiap());

    // A value typed straight into the grid is posted by the record's toolbar, with the
    // same checks: 70 + 40 goes over the base.
    DBGrid *grid = page->Grid_Ciap;
    // The record is made active again after the dialog closed, so the grid gets key events.
    QVERIFY(showActive(record.host.window));
    grid->setFocus();
    // Column 3 of row 0 is the value of instalment 1.
    grid->setCurrentIndex(grid->model()->index(0, 3));
    // The first key opens the cell editor with "7"; typing "0" into that editor makes 70.
    QTest::keyClick(grid, Qt::Key_7);
    QVERIFY(grid->isEditingCell());
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("0"));
    bool refused = false;
    // A refusal from the post arrives as a kavro::Abort exception, and the refusal message is
    // recorded on the way.
    try {
        page->postPendingGridEdit();
    } catch (const kavro::Abort &) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("A Soma das Parcelas do CIAP ultrapassa o Valor Base CIAP!")});
}

void tst_Ciap::deleteAsksAndApplies()
{
    const double id = assets_fixture::insertAsset(*m_db, {{QStringLiteral("valor_base_ciap"), 100},
                                                          {QStringLiteral("numero_parcela_ciap"), 2},
                                                          {QStringLiteral("valor_original_ciap"), 300}});
    CiapRecord record(id);
    BemCiapPage *page = record.page;
    // With no instalments, delete only warns.
    page->B_ExcluirParcela->click();
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Atenção: Nenhuma parcela selecionada!")});
    QCOMPARE(m_prompt->entries.first().icon, PromptService::Icon::Warning);
    // Modifying an empty ledger starts nothing either.
    m_prompt->clear();
    page->B_ModificarParcela->click();
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Atenção: Nenhuma parcela selecionada!")});
    QVERIFY(!page->CDS_Ciap->isEditing());

    // The rows are stored after the tab opened, so the ledger has to be read again before they
    // appear.
    KAVRO_VERIFY_SQL(storeLedger(*m_db, id, {{1, 2024, 1, QStringLiteral("50")}, {2, 2024, 2, QStringLiteral("50")}}));
    page->reopenLedger();
    page->CDS_Ciap->last();
    m_prompt->clear();
    // Each question takes the next queued answer; No keeps both rows.
    m_prompt->answers = {Answer::No};
    page->B_ExcluirParcela->click();
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Deseja excluir registro?")});
    QCOMPARE(page->CDS_Ciap->recordCount(), 2);
    m_prompt->answers = {Answer::Yes};
    page->Grid_Ciap->setFocus();
    // Ctrl+Delete on the grid deletes like the button; with Yes it removes the current row,
    // instalment 2, leaving "1".
    QTest::keyClick(page->Grid_Ciap, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(page->CDS_Ciap->recordCount(), 1);
    QCOMPARE(dbValue(*m_db, QStringLiteral("SELECT string_agg(numero_parcela::text, ',')"
                                           " FROM kavro_fis.conta_corrente_ciap"))
                 .toString(),
             QStringLiteral("1"));
}

void tst_Ciap::generationGivesLedgerThatPasses()
{
    const double id = assets_fixture::insertAsset(*m_db, {{QStringLiteral("valor_base_ciap"), 1000},
                                                          {QStringLiteral("numero_parcela_ciap"), 48},
                                                          {QStringLiteral("valor_original_ciap"), 1000}});
    // One instalment of 7 from January 2023, which generation has to replace.
    KAVRO_VERIFY_SQL(storeLedger(*m_db, id, {{1, 2023, 1, QStringLiteral("7")}}));
    CiapRecord record(id);
    BemCiapPage *page = record.page;
    // Declining the confirmation leaves the stored row untouched.
    m_prompt->answers = {Answer::No};
    page->B_GerarParcelas->click();
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral(
                                    "Esta operação irá excluir as parcelas atuais e gerar novas parcelas! Deseja continuar?")});
    QCOMPARE(page->CDS_Ciap->recordCount(), 1);

    m_prompt->clear();
    m_prompt->answers = {Answer::Yes};
    page->B_GerarParcelas->click();
    // Generation raises only its confirmation prompt.
    QCOMPARE(m_prompt->entries.size(), 1);
    QCOMPARE(page->CDS_Ciap->recordCount(), 48);
    QVERIFY(record.row().isEditing());
    // The asset row is saved once during generation and is then back in edit.
    QCOMPARE(record.host.saves, 1);
    m_prompt->clear();
    QVERIFY(page->VerificaParcelasCiap());
    QVERIFY(m_prompt->texts().isEmpty());
    // 48 instalments totalling the base show as "1.000,000".
    QCOMPARE(page->Grid_Ciap->footerText(3), QStringLiteral("1.000,000"));

    // The database refusing (a base too small for 48 instalments): its message, the row
    // back in edit, the ledger as stored.
    m_prompt->clear();
    m_prompt->answers = {Answer::Yes};
    // A base of 0.01 cannot be split into 48 instalments at three decimals; the database refuses
    // and its message is shown.
    record.row().fieldByName(u"VALOR_BASE_CIAP").setValue(0.01);
    record.row().fieldByName(u"VALOR_ORIGINAL_CIAP").setValue(0.01);
    page->B_GerarParcelas->click();
    // Two entries: the confirmation and the database's error.
    QCOMPARE(m_prompt->entries.size(), 2);
    QVERIFY2(m_prompt->entries.last().text.contains(QStringLiteral("pequeno demais")),
             qPrintable(m_prompt->entries.last().text));
    QVERIFY(record.row().isEditing());
    // After the failure, both the dataset and the table still hold the 48 instalments from before.
    QCOMPARE(page->CDS_Ciap->recordCount(), 48);
    QCOMPARE(dbValue(*m_db, QStringLiteral("SELECT count(*) FROM kavro_fis.conta_corrente_ciap")).toInt(), 48);
}

void tst_Ciap::writtenOffAssetIsReadOnly()
{
    // The base is set with no instalment number, and one instalment is stored.
    const double id = assets_fixture::insertAsset(*m_db, {{QStringLiteral("valor_base_ciap"), 1000}});
    KAVRO_VERIFY_SQL(storeLedger(*m_db, id, {{1, 2024, 1, QStringLiteral("1000")}}));
    CiapRecord record(id, true);
    BemCiapPage *page = record.page;
    QVERIFY(!page->E_ValorBaseCiap->isEnabled());
    QVERIFY(!page->CB_NumeroParcelaCiap->isEnabled());
    QVERIFY(!page->Grid_Ciap->isEditable());
    // The opening rules leave a written-off asset as it is.
    QVERIFY(record.asset("NUMERO_PARCELA_CIAP").isNull());
    QVERIFY(record.asset("VALOR_ORIGINAL_CIAP").isNull());
    QVERIFY(!record.row().isModified());
}

void tst_Ciap::verificaShowsTab()
{
    const double id = assets_fixture::insertAsset(*m_db, {{QStringLiteral("valor_base_ciap"), 100},
                                                          {QStringLiteral("numero_parcela_ciap"), 3},
                                                          {QStringLiteral("valor_original_ciap"), 300}});
    // The count of 3 and the sum of 30 + 30 + 40 = 100 are right, but number 3 is skipped, so only
    // the numbering check fails.
    KAVRO_VERIFY_SQL(storeLedger(*m_db, id, {{1, 2024, 1, QStringLiteral("30")}, {2, 2024, 2, QStringLiteral("30")},
                                              {4, 2024, 3, QStringLiteral("40")}}));
    CiapRecord record(id);
    QVERIFY(!record.page->VerificaParcelasCiap());
    // A failing check switches the record to the TS_Ciap tab.
    QCOMPARE(record.host.shownTab, QStringLiteral("TS_Ciap"));
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Atenção: Existe numeração de Parcela pulada!\n"
                                                           "Para corrigir: inclua a parcela que falta na numeração, "
                                                           "ou use \"Gerar Parcelas\" na aba CIAP.")});
    QCOMPARE(m_prompt->entries.first().icon, PromptService::Icon::Error);
}

void tst_Ciap::mirrorFollowsLedgerOfOriginN()
{
    const double id = originNAsset();
    CiapRecord record(id);
    BemCiapPage *page = record.page;
    // Reads the mirror rows of invoice item 900 as "number=value" pairs in number order.
    auto mirror = [&] {
        return dbValue(*m_db, QStringLiteral("SELECT string_agg(numero_parcela || '=' || valor, ' ' ORDER BY numero_parcela)"
                                             " FROM kavro_mat.item_entrada_bem_ciap WHERE sequencial_item_entrada = 900"))
            .toString();
    };
    // Generation regenerates the mirror with the same split.
    m_prompt->answers = {Answer::Yes};
    page->B_GerarParcelas->click();
    QCOMPARE(m_prompt->entries.size(), 1);
    QCOMPARE(mirror(), QStringLiteral("1=33.333 2=33.333 3=33.334"));

    // Delete the last, add it back through the dialog, then change the first.
    page->CDS_Ciap->locate(QStringLiteral("NUMERO_PARCELA"), 3);
    m_prompt->answers = {Answer::Yes};
    page->B_ExcluirParcela->click();
    QCOMPARE(mirror(), QStringLiteral("1=33.333 2=33.333"));

    onModal(QStringLiteral("F_BemDetalheCIAP"), [&](QWidget *w) {
        auto *dialog = static_cast<TF_BemDetalheCIAP *>(w);
        // With 2 the highest left, the dialog proposes 3 again.
        QCOMPARE(dialog->E_Parcela->value(), 3.0);
        typeInto(dialog->E_Valor, QStringLiteral("33,334"));
        dialog->B_Grava->click();
    });
    page->B_IncluirParcela->click();
    QCOMPARE(mirror(), QStringLiteral("1=33.333 2=33.333 3=33.334"));

    page->CDS_Ciap->locate(QStringLiteral("NUMERO_PARCELA"), 1);
    onModal(QStringLiteral("F_BemDetalheCIAP"), [&](QWidget *w) {
        auto *dialog = static_cast<TF_BemDetalheCIAP *>(w);
        typeInto(dialog->E_Valor, QStringLiteral("30"));
        dialog->B_Grava->click();
    });
    page->B_ModificarParcela->click();
    // The stored numeric keeps three decimals, so 30 reads back as "30.000".
    QCOMPARE(mirror(), QStringLiteral("1=30.000 2=33.333 3=33.334"));
    // Entries are not cleared after generation: its confirmation and the delete's confirmation are
    // the only two. The add and the modify raise none.
    QCOMPARE(m_prompt->entries.size(), 2);
    // The ledger table and the mirror end with identical numbers and values.
    QCOMPARE(dbValue(*m_db, QStringLiteral("SELECT string_agg(numero_parcela || '=' || valor, ' ' ORDER BY numero_parcela)"
                                           " FROM kavro_fis.conta_corrente_ciap"))
                 .toString(),
             mirror());
}

// QTEST_MAIN creates the application and runs every test slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_Ciap)
#include "tst_Ciap.moc"
