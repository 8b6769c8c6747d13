// The eight maintenance lists of an equipment, each a page of a stand-in equipment record:
// the written-off rule, the characteristics and check items taken from the type, the
// preventive plan's type text, and when a code chosen in a grid cell is saved.
#include "AssetsFixture.h"
#include "FakeEquipmentHost.h"
#include "MaintenanceFixture.h"

#include "data/ClientDataSet.h"
#include "equipment/CaracteristicasPage.h"
#include "equipment/ClassificacaoPage.h"
#include "equipment/ComponentesPage.h"
#include "equipment/FerramentaPage.h"
#include "equipment/ItensVerificacaoPage.h"
#include "equipment/LubrificantePage.h"
#include "equipment/PreventivaPage.h"
#include "equipment/ProcessoPage.h"
#include "framework/C_Global_Form7.h"
#include "framework/kxDataControl.h"
#include "module/ErrorGuard.h"
#include "ui/DBGrid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace kavro;

namespace {

// Maps a row's page name to its page over the shared host. Any name not listed, including
// "Preventiva" or a misspelt one, falls through to PreventivaPage.
MaintenanceListPage *makePage(const QString &name, EquipmentRecordHost &host)
{
    if (name == u"Ferramenta")
        return new FerramentaPage(host);
    if (name == u"Lubrificante")
        return new LubrificantePage(host);
    if (name == u"Classificacao")
        return new ClassificacaoPage(host);
    if (name == u"Processo")
        return new ProcessoPage(host);
    if (name == u"Caracteristicas")
        return new CaracteristicasPage(host);
    if (name == u"ItensVerificacao")
        return new ItensVerificacaoPage(host);
    if (name == u"Componentes")
        return new ComponentesPage(host);
    return new PreventivaPage(host);
}

// The stand-in record showing one list page of an asset's equipment.
struct EquipmentRecord
{
    // The asset's written-off flag is set before the page is built and reopened.
    // writtenOffDisablesEveryCommand shows that reopen() is where the page reads the flag again.
    EquipmentRecord(double idBem, const QString &pageName, bool writtenOff = false)
        : host(idBem)
    {
        host.asset.writtenOff = writtenOff;
        page = makePage(pageName, host);
        host.addPage(page);
        page->reopen();
        // The window is sized and shown active because typeInCell finds its editor through
        // QApplication::focusWidget() and the tests send keys to it. A window that fails to
        // activate only logs a warning, so a later focus or key step is where such a test fails.
        host.asset.window.resize(900, 400);
        if (!showActive(host.asset.window))
            qWarning("record window not active");
    }
    // Hides the window when the record leaves scope; cleanup() then closes every window anyway.
    ~EquipmentRecord() { host.asset.window.hide(); }

    // The static_cast is unchecked: T must be the page class that pageName chose, or the pointer
    // is wrong.
    template <class T>
    T *as() const { return static_cast<T *>(page); }

    FakeEquipmentHost host;
    MaintenanceListPage *page = nullptr;
};

// A linear search by field name over the grid's columns. It returns -1 when no column has that
// field, which gives an invalid model index to callers.
int columnOf(const DBGrid *grid, const QString &field)
{
    const auto &columns = grid->columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].fieldName == field)
            return int(i);
    return -1;
}

// Types into a cell of the current row and leaves it with Tab, as a user does.
void typeInCell(DBGrid *grid, const QString &field, const QString &text)
{
    // The row is the data set's current row, which after an insert is the new row, so the text
    // lands in the record being added.
    const QModelIndex index = grid->model()->index(grid->dataSet()->currentRow(), columnOf(grid, field));
    // Focus and current index come before edit() so the opened editor becomes the focus widget
    // that the next lines look up.
    grid->setFocus();
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // QVERIFY2 returns only from this helper, not from the test that called it. The caller goes on
    // and fails at its own next check.
    QVERIFY2(editor, "no cell editor");
    QTest::keyClicks(editor, text);
    // Tab leaves the cell as a user would. codeChosenInACell checks the description and the saved
    // rows only after this.
    QTest::keyClick(editor, Qt::Key_Tab);
}

} // namespace

// The database and seed data live for the whole test case, so rows from earlier tests remain. Each
// test inserts its own equipment and counts rows only for that equipment.
class tst_MaintenanceLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void writtenOffDisablesEveryCommand_data();
    void writtenOffDisablesEveryCommand();
    void generationFillsOnlyAnEmptyList();
    void unknownTypeChangesNothing();
    void checkItemUpdateAddsOnlyWhatIsMissing();
    void newPlanShowsItsTypeAsSavedThenAsRead();
    void codeChosenInACell_data();
    void codeChosenInACell();
    void codePickedBySearch();
    void lubricantFormWritesTheRow();

private:
    // Returns the new equipment's key, the one countRows and the SQL checks filter on. It writes
    // the asset id into idBem, which EquipmentRecord needs.
    double newEquipment(double *idBem);

    // Opened once in initTestCase and dropped only in cleanupTestCase.
    std::unique_ptr<TestDatabase> m_db;
    // Recreated in init(), so texts() and entries hold only the prompts of the current test.
    std::unique_ptr<RecordingPromptService> m_prompt;
};

void tst_MaintenanceLists::initTestCase()
{
    KAVRO_OPEN_TEST_DATABASE(m_db);
    // Reference data goes in before the maintenance data, and the module is connected only after
    // both seeds succeed.
    KAVRO_VERIFY_SQL(assets_fixture::seedReferenceData(*m_db));
    KAVRO_VERIFY_SQL(maintenance_fixture::seedMaintenanceData(*m_db));
    KAVRO_VERIFY_SQL(assets_fixture::connectModule(*m_db));
}

void tst_MaintenanceLists::init()
{
    m_prompt = std::make_unique<RecordingPromptService>();
}

void tst_MaintenanceLists::cleanup()
{
    // Pending modal handlers are cancelled first. A handler registered for a form that never
    // opened, like the ones that must not fire in writtenOffDisablesEveryCommand, would otherwise
    // carry over into the next test.
    cancelPendingModals();
    closeAllWindows();
    // The recorder goes only after the windows are closed, so closing a window can still record a
    // prompt.
    m_prompt.reset();
}

void tst_MaintenanceLists::cleanupTestCase()
{
    // Teardown runs in the reverse order of initTestCase: the module is disconnected before the
    // database is dropped.
    assets_fixture::disconnectModule();
    m_db.reset();
}

double tst_MaintenanceLists::newEquipment(double *idBem)
{
    return maintenance_fixture::insertEquipment(*m_db, idBem);
}

// One row per list page, with the table its rows are stored in.
void tst_MaintenanceLists::writtenOffDisablesEveryCommand_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("typedField"); // empty: nothing is typed in the grid
    QTest::newRow("ferramenta") << "Ferramenta" << "ferramenta_objeto" << "CODIGO_FERRAMENTA";
    QTest::newRow("lubrificante") << "Lubrificante" << "lubrificante_objeto" << "";
    QTest::newRow("classificacao") << "Classificacao" << "classificacao_equipamento" << "CODIGO_TIPO_CLASSIFICACAO";
    QTest::newRow("processo") << "Processo" << "processo_objeto" << "NUMERO_PARAMETRO_PROCESSO";
    QTest::newRow("caracteristicas") << "Caracteristicas" << "objeto_industria_caracteristic" << "VALOR";
    QTest::newRow("itens verificacao") << "ItensVerificacao" << "verificacao_objeto" << "";
    QTest::newRow("componentes") << "Componentes" << "componente_objeto_industria" << "QUANTIDADE";
    QTest::newRow("preventiva") << "Preventiva" << "parametros_preventiva" << "";
}

// Each page is opened on a written-off asset holding one row. Every command is then tried, and the
// test checks that no form, prompt or row change follows.
void tst_MaintenanceLists::writtenOffDisablesEveryCommand()
{
    QFETCH(QString, page);
    QFETCH(QString, table);
    QFETCH(QString, typedField);
    double idBem = 0;
    const double equipment = newEquipment(&idBem);
    // fillEveryList gives each list exactly one row for this equipment, which the recordCount
    // check below relies on.
    KAVRO_VERIFY_SQL(maintenance_fixture::fillEveryList(*m_db, equipment));
    // The third argument marks the asset written off before the page first opens.
    EquipmentRecord record(idBem, page, true);
    MaintenanceListPage *list = record.page;
    QCOMPARE(list->list()->recordCount(), 1);

    // A page may lack a command, so these lists can hold null. Every check below accepts null,
    // except the delete button, which every page must have.
    const QList<QToolButton *> buttons = {list->insertButton(), list->editButton(), list->deleteButton()};
    const QList<QAction *> items = {list->insertItem(), list->editItem(), list->deleteItem()};
    QVERIFY(list->deleteButton());
    for (QToolButton *button : buttons)
        QVERIFY(!button || !button->isEnabled());
    // A detail form or a question would show if a disabled command still ran.
    for (const char *form : {"F_BemEquipamentoLubrificante", "F_BemEquipamentoPreventiva"})
        onModal(QString::fromLatin1(form), [](QWidget *w) {
            QFAIL("a detail form opened");
            w->close();
        });
    // Each disabled action is still triggered. A handler that ran regardless would surface as a
    // form, a prompt or a changed row in the checks that follow.
    for (QAction *item : items) {
        if (!item)
            continue;
        QVERIFY(!item->isEnabled());
        item->trigger();
    }
    // The grid's double-click signal is emitted directly on row 0, the route that would open the
    // list's detail form.
    emit list->grid()->cellDoubleClicked(0, list->grid()->columns().front().fieldName);
    QVERIFY(!list->dataControl()->formDetail());
    QCOMPARE(m_prompt->entries.size(), 0);
    // The row filled before the page opened is still the only one in its table.
    QCOMPARE(maintenance_fixture::countRows(*m_db, table, equipment), 1);

    // The written-off rule stops the commands but not cell editing: the typed field still carries
    // ItemIsEditable and an editor opens on it.
    if (!typedField.isEmpty()) {
        const QModelIndex cell = list->grid()->model()->index(0, columnOf(list->grid(), typedField));
        QVERIFY(list->grid()->model()->flags(cell) & Qt::ItemIsEditable);
        list->grid()->setCurrentIndex(cell);
        list->grid()->edit(cell);
        // QTRY_VERIFY polls until the editor is reported open, in case the grid opens it after an
        // event-loop turn.
        QTRY_VERIFY(list->grid()->isEditingCell());
        // The edit is committed with the text unchanged; the test only needs to show the edit can
        // open and close.
        list->grid()->commitCellEdit();
    }

    // The rule follows the asset: once it is active again every command is back.
    record.host.asset.writtenOff = false;
    // After the flag is cleared, reopen() alone brings every existing command back.
    list->reopen();
    for (QToolButton *button : buttons)
        QVERIFY(!button || button->isEnabled());
    for (QAction *item : items)
        QVERIFY(!item || item->isEnabled());
}

void tst_MaintenanceLists::generationFillsOnlyAnEmptyList()
{
    double idBem = 0;
    const double equipment = newEquipment(&idBem);
    EquipmentRecord record(idBem, QStringLiteral("Caracteristicas"));
    auto *page = record.as<CaracteristicasPage>();

    // On an empty list the first call asks one question and copies the type's two characteristics,
    // giving 2 rows on screen and 2 in the table.
    page->GeraCaracteristicas();
    QCOMPARE(m_prompt->texts(),
             QStringList{QStringLiteral("Deseja alterar realmente as Características desse Equipamento ?")});
    QCOMPARE(page->list()->recordCount(), 2);
    QCOMPARE(maintenance_fixture::countRows(*m_db, QStringLiteral("objeto_industria_caracteristic"), equipment), 2);

    // Another type with characteristics already there: nothing is asked, nothing changes.
    m_prompt->clear();
    ClientDataSet &row = record.host.equipmentRow();
    // The equipment row is switched to type 20, sequence 2, while the list already holds rows. The
    // second call then asks nothing and keeps the rows with characteristics 1 and 2, read back
    // below as the text "1,2".
    row.fieldByName(u"CODIGO_TIPO").setValue(20);
    row.fieldByName(u"SEQUENCIAL_TIPO").setValue(2);
    page->GeraCaracteristicas();
    QVERIFY(m_prompt->entries.isEmpty());
    const Result kept = m_db->adminExec(
        QStringLiteral("SELECT string_agg(sequencial_caracteristica::text, ',' ORDER BY sequencial_caracteristica)"
                       "  FROM kavro_man.objeto_industria_caracteristic WHERE sequencial_objeto_industria = :e"),
        {{QStringLiteral("e"), equipment}});
    QCOMPARE(kept.value(0, 0).toString(), QStringLiteral("1,2"));
}

// Type 99 is absent from the seed data, so generation stops with an error prompt and writes no
// rows.
void tst_MaintenanceLists::unknownTypeChangesNothing()
{
    double idBem = 0;
    const double equipment = newEquipment(&idBem);
    EquipmentRecord record(idBem, QStringLiteral("Caracteristicas"));
    record.host.equipmentRow().fieldByName(u"CODIGO_TIPO").setValue(99);
    // As the record calls it: inside the guard that drops the silent abort.
    runGuarded([&] { record.as<CaracteristicasPage>()->GeraCaracteristicas(); });
    QCOMPARE(m_prompt->texts().last(), QStringLiteral("Tipo não existe!"));
    QCOMPARE(m_prompt->entries.last().icon, PromptService::Icon::Error);
    QCOMPARE(maintenance_fixture::countRows(*m_db, QStringLiteral("objeto_industria_caracteristic"), equipment), 0);
}

void tst_MaintenanceLists::checkItemUpdateAddsOnlyWhatIsMissing()
{
    double idBem = 0;
    const double equipment = newEquipment(&idBem);
    // An item of another type, which the update leaves in place.
    KAVRO_VERIFY_SQL(m_db->adminExec(
        QStringLiteral("INSERT INTO kavro_man.verificacao_objeto VALUES (nextval('kavro_man.sq_verificacao_objeto'), :e, 3)"),
        {{QStringLiteral("e"), equipment}}));
    EquipmentRecord record(idBem, QStringLiteral("ItensVerificacao"));
    // On this page the edit button is the command that updates check items from the type.
    QToolButton *update = record.page->editButton();

    // The first update asks once and adds the type's two items to the one already inserted: 1 + 2
    // = 3 rows.
    update->click();
    QCOMPARE(m_prompt->texts(),
             QStringList{QStringLiteral("Deseja atualizar os itens de verificação desse equipamento ?")});
    QCOMPARE(record.page->list()->recordCount(), 3);
    // A second update asks again, so there are 2 prompts, but finds nothing missing, so the count
    // stays at 3 on screen and in the table.
    update->click();
    QCOMPARE(m_prompt->entries.size(), 2);
    QCOMPARE(record.page->list()->recordCount(), 3);
    QCOMPARE(maintenance_fixture::countRows(*m_db, QStringLiteral("verificacao_objeto"), equipment), 3);
}

void tst_MaintenanceLists::newPlanShowsItsTypeAsSavedThenAsRead()
{
    double idBem = 0;
    const double equipment = newEquipment(&idBem);
    EquipmentRecord record(idBem, QStringLiteral("Preventiva"));
    bool shown = false;
    onModal(QStringLiteral("F_BemEquipamentoPreventiva"), [&](QWidget *form) {
        shown = true;
        // A period of 90 is typed before saving; the table check reads it back as periodo 90, with
        // tipo "P" and periodo_mes 1.
        typeAndLeave(form, QStringLiteral("DBE_Periodo"), QStringLiteral("90"));
        child<QToolButton>(form, QStringLiteral("B_Grava"))->click();
    });
    record.page->insertButton()->click();
    QVERIFY(shown);
    ClientDataSet *list = record.page->list();
    // Straight after saving, the list shows the type text as written by the form, "Preventiva".
    QCOMPARE(list->value(u"DESCRICAO_TIPO").toString(), QStringLiteral("Preventiva"));
    const Result saved = m_db->adminExec(
        QStringLiteral("SELECT tipo, periodo, periodo_mes FROM kavro_man.parametros_preventiva"
                       " WHERE sequencial_objeto_industria = :e"),
        {{QStringLiteral("e"), equipment}});
    QCOMPARE(saved.rowCount(), 1);
    QCOMPARE(saved.value(0, 0).toString(), QStringLiteral("P"));
    QCOMPARE(saved.value(0, 1).toInt(), 90);
    QCOMPARE(saved.value(0, 2).toInt(), 1);

    // After reopen the same field comes from the database read and shows "PREVENTIVA".
    record.page->reopen();
    QCOMPARE(list->value(u"DESCRICAO_TIPO").toString(), QStringLiteral("PREVENTIVA"));
}

// Only the processo row has savedAtOnce true. For the other three pages the chosen code stays
// pending in the data set until postPending.
void tst_MaintenanceLists::codeChosenInACell_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("codeField");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("descriptionField");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("savedAtOnce");
    QTest::newRow("processo") << "Processo" << "processo_objeto" << "NUMERO_PARAMETRO_PROCESSO" << "31"
                              << "DESCRICAO_PROCESSO" << "PRENSAGEM" << true;
    QTest::newRow("ferramenta") << "Ferramenta" << "ferramenta_objeto" << "CODIGO_FERRAMENTA" << "102"
                                << "DESCRICAO" << "TORQUIMETRO" << false;
    QTest::newRow("classificacao") << "Classificacao" << "classificacao_equipamento" << "CODIGO_TIPO_CLASSIFICACAO"
                                   << "802" << "DESCRICAO" << "AUXILIAR" << false;
    QTest::newRow("componentes") << "Componentes" << "componente_objeto_industria" << "CODIGO_MATERIAL" << "501"
                                 << "NOME" << "OLEO HIDRAULICO" << false;
}

void tst_MaintenanceLists::codeChosenInACell()
{
    QFETCH(QString, page);
    QFETCH(QString, table);
    QFETCH(QString, codeField);
    QFETCH(QString, code);
    QFETCH(QString, descriptionField);
    QFETCH(QString, description);
    QFETCH(bool, savedAtOnce);
    double idBem = 0;
    const double equipment = newEquipment(&idBem);
    EquipmentRecord record(idBem, page);
    ClientDataSet *list = record.page->list();

    // The insert command leaves the list in Insert state with a new current row for typeInCell to
    // write into.
    record.page->insertButton()->click();
    QCOMPARE(list->state(), DataSetState::Insert);
    typeInCell(record.page->grid(), codeField, code);
    QCOMPARE(list->value(descriptionField).toString(), description);
    // Processo: 1 row is saved and the list leaves editing. The other pages: 0 rows are saved and
    // the list is still editing.
    QCOMPARE(maintenance_fixture::countRows(*m_db, table, equipment), savedAtOnce ? 1 : 0);
    QCOMPARE(list->isEditing(), !savedAtOnce);

    // The record's close posts what is pending.
    record.page->postPending();
    // Whichever way the row got there, exactly one row exists after the post and nothing is left
    // pending.
    QCOMPARE(maintenance_fixture::countRows(*m_db, table, equipment), 1);
    QCOMPARE(list->hasChanges(), false);
}

void tst_MaintenanceLists::codePickedBySearch()
{
    double idBem = 0;
    const double equipment = newEquipment(&idBem);
    EquipmentRecord record(idBem, QStringLiteral("Ferramenta"));
    ClientDataSet *list = record.page->list();
    DBGrid *grid = record.page->grid();
    record.page->insertButton()->click();
    grid->setFocus();
    // The current cell is placed on the code column before F3, so the search fills that field.
    grid->setCurrentIndex(grid->model()->index(list->currentRow(), columnOf(grid, QStringLiteral("CODIGO_FERRAMENTA"))));

    // A cancelled search changes nothing.
    onModal(QStringLiteral("F_PesquisaGlobal7"), [](QWidget *dialog) {
        child<QAbstractButton>(dialog, QStringLiteral("B_Cancela"))->click();
    });
    // The cancelled search leaves the new row's code null.
    QTest::keyClick(grid, Qt::Key_F3);
    QVERIFY(list->value(u"CODIGO_FERRAMENTA").isNull());

    // A search that finds one tool takes it: its code, not its description.
    onModal(QStringLiteral("F_PesquisaGlobal7"), [](QWidget *dialog) {
        auto *word = child<QLineEdit>(dialog, QStringLiteral("Word_Search"));
        QTest::keyClicks(word, QStringLiteral("TORQ"));
        QTest::keyClick(word, Qt::Key_Return);
    });
    // Typing TORQ and Return picks one tool: the code becomes 102 and the description TORQUIMETRO.
    QTest::keyClick(grid, Qt::Key_F3);
    QCOMPARE(list->value(u"CODIGO_FERRAMENTA").toInt(), 102);
    QCOMPARE(list->value(u"DESCRICAO").toString(), QStringLiteral("TORQUIMETRO"));
    // As with a code typed into the ferramenta cell, the choice stays pending, so the table still
    // has 0 rows for this equipment.
    QCOMPARE(maintenance_fixture::countRows(*m_db, QStringLiteral("ferramenta_objeto"), equipment), 0);
}

void tst_MaintenanceLists::lubricantFormWritesTheRow()
{
    double idBem = 0;
    const double equipment = newEquipment(&idBem);
    EquipmentRecord record(idBem, QStringLiteral("Lubrificante"));
    QString description;
    onModal(QStringLiteral("F_BemEquipamentoLubrificante"), [&](QWidget *form) {
        // The description label is read right after the lubricant code is left, before the point
        // and quantity are typed.
        typeAndLeave(form, QStringLiteral("DBE_Lubrificante"), QStringLiteral("601"));
        description = child<QLabel>(form, QStringLiteral("L_DescLubrificante"))->text();
        typeAndLeave(form, QStringLiteral("DBE_Ponto"), QStringLiteral("701"));
        typeAndLeave(form, QStringLiteral("DBE_Quantidade"), QStringLiteral("3"));
        child<QToolButton>(form, QStringLiteral("B_Grava"))->click();
    });
    record.page->insertButton()->click();
    QCOMPARE(description, QStringLiteral("OLEO HIDRAULICO"));
    const Result saved = m_db->adminExec(
        QStringLiteral("SELECT sequencial_lubrificante, sequencial_ponto_lubrificacao, quantidade"
                       "  FROM kavro_man.lubrificante_objeto WHERE sequencial_objeto_industria = :e"),
        {{QStringLiteral("e"), equipment}});
    QCOMPARE(saved.rowCount(), 1);
    // The saved row holds 1 and 1 in the two sequence columns, not the typed codes 601 and 701,
    // and quantity 3.0.
    QCOMPARE(saved.value(0, 0).toInt(), 1);
    QCOMPARE(saved.value(0, 1).toInt(), 1);
    QCOMPARE(saved.value(0, 2).toDouble(), 3.0);
    // The form's save leaves the list with no pending changes.
    QCOMPARE(record.page->list()->hasChanges(), false);
}

QTEST_MAIN(tst_MaintenanceLists)
#include "tst_MaintenanceLists.moc"
