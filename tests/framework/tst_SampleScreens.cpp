// A sample list screen and its record screen, built on the framework over a test table
// as the module's screens are: insert, edit, delete, close check, print preview and
// refused rows; and the data-control component on its own (failed delete, empty list,
// save-and-new without a record screen).
#include "FrameworkFixture.h"

#include "framework/C_DetailGrid7.h"
#include "framework/C_EntryGrid7.h"
#include "framework/ClickAction.h"
#include "framework/ParentFirst.h"
#include "framework/UReconcilie.h"
#include "framework/kxDataControl.h"
#include "data/Abort.h"
#include "data/DataSource.h"
#include "module/DatabaseRoutines.h"
#include "ui/DBEdit.h"
#include "ui/DBGrid.h"
#include "ui/DBNumericEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QPrintPreviewDialog>
#include <QRadioButton>
#include <QGroupBox>
#include <QToolButton>

using namespace kavro;

// Drives a sample list screen and its record screen over the fw_item test table, and also drives
// TkxDataControl on its own over a hand-built Query, Provider and ClientDataSet chain. init
// rebuilds the fixture and resets permissions before each test, and installs a fresh
// RecordingPromptService whose queued answers reply to prompts in order and which records every
// prompt. Handlers for modal screens are registered with onModal before the click that opens them,
// so they run before that click returns. The tests then check the flags they set. cleanup drops
// unused modal handlers and closes every window so no screen outlives its test. The metatype
// declaration lets PromptService::Answer be a QTest data column that QFETCH can read.
Q_DECLARE_METATYPE(kavro::PromptService::Answer)

namespace {

// The record screen: edits the list's current row through the list's data source.
class TF_ExemploDetalhe : public TCF_DetailGrid7
{
public:
    // Binds three edits to the CODIGO, DESCRICAO and VALOR fields of the given source. The object
    // names matter: typeInto finds the edits by name, and the data control is told that E_Codigo
    // is the first tab field.
    TF_ExemploDetalhe(DataSource *source, QWidget *parent)
        : TCF_DetailGrid7(parent)
    {
        setObjectName(QStringLiteral("F_ExemploDetalhe"));
        setWindowTitle(QStringLiteral("Item"));
        auto *form = new QFormLayout;
        E_Codigo = new DBEdit(source, QStringLiteral("CODIGO"), clientArea());
        E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
        E_Descricao = new DBEdit(source, QStringLiteral("DESCRICAO"), clientArea());
        E_Descricao->setObjectName(QStringLiteral("E_Descricao"));
        E_Valor = new DBNumericEdit(source, QStringLiteral("VALOR"), 2, clientArea());
        E_Valor->setObjectName(QStringLiteral("E_Valor"));
        form->addRow(QStringLiteral("Código"), E_Codigo);
        form->addRow(QStringLiteral("Descrição"), E_Descricao);
        form->addRow(QStringLiteral("Valor"), E_Valor);
        clientLayout()->addLayout(form);
    }
    DBEdit *E_Codigo;
    DBEdit *E_Descricao;
    DBNumericEdit *E_Valor;
};

// The list screen: the data chain over fw_item, a grid, and the data-control component
// driving the record screen.
class TF_Exemplo : public TCF_EntryGrid7
{
public:
    // desde becomes the DESDE parameter of fwItemSelect. The tests pass 999 to get a list with no
    // rows and 0 to get the three fixture rows.
    explicit TF_Exemplo(Connection &connection, int desde = 0)
    {
        setObjectName(QStringLiteral("F_Exemplo"));
        setWindowTitle(QStringLiteral("Itens"));
        Main_QRY->setConnection(&connection);
        Main_QRY->setSql(fwItemSelect);
        Main_QRY->setParam(QStringLiteral("DESDE"), desde);
        // Runs when the query opens. It marks ID as the key and flags DESC_GRUPO, the same calls
        // failedDeleteBringsBackEveryChange and childWaitsForItsParent make on their own queries.
        Main_QRY->events.afterOpen = [](DataSet &ds) {
            SetFlagKey(ds, {QStringLiteral("ID")});
            SetFlagField(ds, {QStringLiteral("DESC_GRUPO")});
        };
        // The update target comes from this handler rather than from the select.
        Main_DSP->setTableNameHandler([] { return QStringLiteral("FW_ITEM"); });
        // Each new row gets its ID from fw_item_seq; insertThroughRecordScreen expects the first
        // value drawn to be 100. The lambda holds the connection by reference, so the connection
        // must outlive the screen. closeUntouchedRowAsksNothing clears this handler so that a new
        // row starts empty.
        Main_CDS->events.afterInsert = [&connection](DataSet &ds) {
            ds.fieldByName(u"ID").setValue(NextSequenceValue(QStringLiteral("fw_item_seq"), connection));
        };

        Grid = new DBGrid(clientArea());
        Grid->setObjectName(QStringLiteral("Grid"));
        Grid->addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"));
        Grid->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 200);
        Grid->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"));
        Grid->setDataSource(Main_DTS);
        clientLayout()->addWidget(Grid);
        // The grid is the screen's print source; printPreview opens it with Ctrl+P on the grid.
        setReportLink(Grid);
        PrintPageSetup.title = QStringLiteral("Itens");

        // The component takes over the base form's Novo, Altera and Exclui buttons. On the record
        // screen it looks up buttons by name: B_Grava saves and closes, and B_Novo saves and
        // starts the next row on the same screen.
        DataControl = new TkxDataControl(this);
        DataControl->setObjectName(QStringLiteral("DataControl"));
        DataControl->setMainTable(Main_CDS);
        // The record screen is built on Main_DTS, so it edits the row that is current in the grid,
        // and no copy is made.
        DataControl->setFormDetail([this](QWidget *parent) { return new TF_ExemploDetalhe(Main_DTS, parent); });
        DataControl->setButtonInsert(B_Novo);
        DataControl->setButtonEdit(B_Altera);
        DataControl->setButtonDelete(B_Exclui);
        DataControl->setButtonPostName(QStringLiteral("B_Grava"));
        DataControl->setButtonPostInsertName(QStringLiteral("B_Novo"));
        DataControl->setFirstTabFieldName(QStringLiteral("E_Codigo"));
        B_Localiza->hide();
        resize(600, 400);
    }
    DBGrid *Grid;
    TkxDataControl *DataControl;
};

// Returns whether the window became active; openList only warns when it did not.
bool showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// Types into a data-aware edit as the user does: focus, select all, type.
void typeInto(QWidget *screen, const QString &name, const QString &text)
{
    // QVERIFY2 inside this void helper returns only from the helper, so the calling test goes on
    // after a missing edit is reported.
    auto *edit = screen->findChild<QLineEdit *>(name);
    QVERIFY2(edit, qPrintable(name));
    edit->setFocus();
    // Selecting all first makes the typed text replace the current value, so "MESA NOVA"
    // overwrites "MESA" instead of being appended to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void clickAction(QWidget *form, const QString &caption)
{
    // Clicks every radio button whose text equals caption. Each click lands six pixels from the
    // left edge at mid-height. No match means no click and no failure.
    for (QRadioButton *b : form->findChildren<QRadioButton *>()) {
        if (b->text() == caption)
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
}

} // namespace

class tst_SampleScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void commandStates_data();
    void commandStates();
    void lastRowDeleted();
    void insertThroughRecordScreen();
    void saveAndNewOnRecordScreen();
    void closeCheck_data();
    void closeCheck();
    void closeWithoutChangesAsksNothing();
    void closeUntouchedRowAsksNothing_data();
    void closeUntouchedRowAsksNothing();
    void declinedDeleteStillRunsOwnHandler();
    void refusedRowReconciledFromRecordScreen();
    void skippedChangeAskedBeforeNextSave();
    void printPreview();
    void failedDeleteBringsBackEveryChange();
    void editOnEmptyShowsNothing();
    void saveAndNewWithoutRecordScreenAppends();
    void childWaitsForItsParent_data();
    void childWaitsForItsParent();

private:
    // Every test reaches the database through the admin connection of the test database.
    Connection &conn() { return m_db->admin(); }
    std::unique_ptr<TF_Exemplo> openList(int desde = 0);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordingPromptService> m_prompt;
};

void tst_SampleScreens::initTestCase()
{
    KAVRO_OPEN_TEST_DATABASE(m_db);
}

void tst_SampleScreens::init()
{
    // Recreated for each test, so every test starts from the three fixture rows in fw_item (ids 1
    // to 3: MESA, CADEIRA, CAMINHÃO) and with all permission flags at 0.
    KAVRO_VERIFY_SQL(createFrameworkFixture(conn()));
    KAVRO_VERIFY_SQL(setPermissions(conn(), 0, 0, 0));
    // A new recorder per test, so the answers and entries of one test never reach another.
    m_prompt = std::make_unique<RecordingPromptService>();
}

void tst_SampleScreens::cleanup()
{
    // Pending modal handlers are cancelled before the windows close, so a handler a failed test
    // never used cannot fire on a later screen.
    cancelPendingModals();
    closeAllWindows();
    m_prompt.reset();
}

void tst_SampleScreens::cleanupTestCase() { m_db.reset(); }

std::unique_ptr<TF_Exemplo> tst_SampleScreens::openList(int desde)
{
    auto list = std::make_unique<TF_Exemplo>(conn(), desde);
    if (!showActive(list.get()))
        qWarning("list not active");
    // The data is fetched after the screen appears.
    if (!QTest::qWaitFor([&] { return list->isLoaded(); }))
        qWarning("list never loaded");
    return list;
}

void tst_SampleScreens::commandStates_data()
{
    QTest::addColumn<int>("noInsert");
    QTest::addColumn<int>("noDelete");
    QTest::addColumn<int>("desde");
    QTest::addColumn<bool>("novo");
    QTest::addColumn<bool>("altera");
    QTest::addColumn<bool>("exclui");
    QTest::addColumn<bool>("imprime");
    // Permissions of 1 set NO_Insert or NO_Delete. With desde 999 the list is empty, and with all
    // rights only Novo stays enabled. NO_INSERT on an empty list leaves every command disabled.
    // NO_DELETE on rows disables only Exclui.
    QTest::newRow("all rights, rows") << 0 << 0 << 0 << true << true << true << true;
    QTest::newRow("NO_INSERT, empty list") << 1 << 0 << 999 << false << false << false << false;
    QTest::newRow("all rights, empty list") << 0 << 0 << 999 << true << false << false << false;
    QTest::newRow("NO_DELETE, rows") << 0 << 1 << 0 << true << true << false << true;
}

void tst_SampleScreens::commandStates()
{
    QFETCH(int, noInsert);
    QFETCH(int, noDelete);
    QFETCH(int, desde);
    // Set before openList so the screen reads the flags when it opens; the two checks below
    // confirm that it did.
    KAVRO_VERIFY_SQL(setPermissions(conn(), noInsert, 0, noDelete));
    auto list = openList(desde);
    QVERIFY(list->isLoaded());
    QCOMPARE(list->NO_Insert, noInsert == 1);
    QCOMPARE(list->NO_Delete, noDelete == 1);
    QFETCH(bool, novo);
    QFETCH(bool, altera);
    QFETCH(bool, exclui);
    QFETCH(bool, imprime);
    QCOMPARE(list->B_Novo->isEnabled(), novo);
    QCOMPARE(list->Novo1->isEnabled(), novo);
    QCOMPARE(list->B_Altera->isEnabled(), altera);
    QCOMPARE(list->Altera1->isEnabled(), altera);
    QCOMPARE(list->B_Exclui->isEnabled(), exclui);
    QCOMPARE(list->Exclui1->isEnabled(), exclui);
    QCOMPARE(list->B_Print->isEnabled(), imprime);
    QCOMPARE(list->Imprime1->isEnabled(), imprime);
    // No filter panel on this list: neither search command shows, F9 does nothing.
    QVERIFY(!list->Localizar->isVisible());
    QVERIFY(!list->LimparFiltro->isVisible());
    // A disabled item's key does nothing either: Insert opens no record screen here.
    if (!novo) {
        // The Insert shortcut is tried on the grid only when Novo is expected disabled. No record
        // screen is created afterwards.
        QTest::keyClick(list->Grid, Qt::Key_Insert);
        QVERIFY(!list->DataControl->formDetail());
    }
}

void tst_SampleScreens::lastRowDeleted()
{
    // fw_filho rows are removed first because they reference fw_item through fw_filho_item_fk.
    // Only item 2 is then left.
    KAVRO_VERIFY_SQL(conn().exec(QStringLiteral("DELETE FROM fw_filho")));
    KAVRO_VERIFY_SQL(conn().exec(QStringLiteral("DELETE FROM fw_item WHERE id <> 2")));
    auto list = openList();
    QCOMPARE(list->Main_CDS->recordCount(), 1);
    QVERIFY(list->B_Exclui->isEnabled());
    // One Yes for the confirmation. After the last row goes, the commands match the "all rights,
    // empty list" row of commandStates.
    m_prompt->answers = {PromptService::Answer::Yes};
    QTest::mouseClick(list->B_Exclui, Qt::LeftButton);
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral("Deseja excluir registro?")});
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT count(*) FROM fw_item")).toInt(), 0);
    QVERIFY(list->Main_CDS->isEmpty());
    QVERIFY(!list->B_Altera->isEnabled());
    QVERIFY(!list->Altera1->isEnabled());
    QVERIFY(!list->B_Exclui->isEnabled());
    QVERIFY(!list->Exclui1->isEnabled());
    QVERIFY(!list->B_Print->isEnabled());
    QVERIFY(!list->Imprime1->isEnabled());
    QVERIFY(list->B_Novo->isEnabled());
}

void tst_SampleScreens::insertThroughRecordScreen()
{
    auto list = openList();
    bool seen = false;
    onModal(QStringLiteral("F_ExemploDetalhe"), [&](QWidget *w) {
        seen = true;
        // The first field has the focus.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("E_Codigo"));
        typeInto(w, QStringLiteral("E_Codigo"), QStringLiteral("201"));
        // Return moves the focus to the next field, which is checked right after.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("E_Descricao"));
        typeInto(w, QStringLiteral("E_Descricao"), QStringLiteral("ESTANTE"));
        // The value is typed with a dot for thousands and a comma for decimals; the database then
        // holds 1234.50.
        typeInto(w, QStringLiteral("E_Valor"), QStringLiteral("1.234,5"));
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("B_Grava")), Qt::LeftButton);
    });
    QTest::mouseClick(list->B_Novo, Qt::LeftButton);
    QVERIFY(seen);
    QVERIFY(m_prompt->entries.isEmpty());
    QVERIFY(!list->DataControl->formDetail()->isVisible());
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT descricao || '/' || valor || '/' || codigo FROM fw_item WHERE id = 100")).toString(),
             QStringLiteral("ESTANTE/1234.50/201"));
    // Four rows are the three fixture rows plus the new one; no pending changes means the save was
    // applied to the table.
    QCOMPARE(list->Main_CDS->recordCount(), 4);
    QVERIFY(!list->Main_CDS->hasChanges());
}

void tst_SampleScreens::saveAndNewOnRecordScreen()
{
    auto list = openList();
    int prepared = 0;
    onModal(QStringLiteral("F_ExemploDetalhe"), [&](QWidget *w) {
        typeInto(w, QStringLiteral("E_Codigo"), QStringLiteral("301"));
        typeInto(w, QStringLiteral("E_Descricao"), QStringLiteral("BANCO"));
        // "Novo" on the record screen saves and starts the next row on the same screen.
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("B_Novo")), Qt::LeftButton);
        // Taken right after the record screen's Novo: the first row is saved and the dataset is
        // already in Insert for the next one.
        prepared = list->Main_CDS->state() == DataSetState::Insert ? 1 : 0;
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("E_Codigo"));
        typeInto(w, QStringLiteral("E_Codigo"), QStringLiteral("302"));
        typeInto(w, QStringLiteral("E_Descricao"), QStringLiteral("BANQUETA"));
        // Ctrl+S saves the second row. The check below filters on codigo above 300, so only the
        // two rows typed here count.
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    });
    QTest::mouseClick(list->B_Novo, Qt::LeftButton);
    QCOMPARE(prepared, 1);
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT string_agg(descricao, ',' ORDER BY codigo) FROM fw_item WHERE codigo > 300")).toString(),
             QStringLiteral("BANCO,BANQUETA"));
}

void tst_SampleScreens::closeCheck_data()
{
    QTest::addColumn<PromptService::Answer>("answer");
    QTest::addColumn<bool>("stillOpen");
    QTest::addColumn<QString>("inDatabase");
    QTest::addColumn<QString>("inDataSet");
    // Yes writes the typed text. No drops it from both the dataset and the table. Cancel keeps the
    // screen open in Edit with "MESA NOVA" typed but nothing written.
    QTest::newRow("Yes saves") << PromptService::Answer::Yes << false << "MESA NOVA" << "MESA NOVA";
    QTest::newRow("No discards") << PromptService::Answer::No << false << "MESA" << "MESA";
    QTest::newRow("Cancel keeps screen and row") << PromptService::Answer::Cancel << true << "MESA" << "MESA NOVA";
}

void tst_SampleScreens::closeCheck()
{
    QFETCH(PromptService::Answer, answer);
    QFETCH(bool, stillOpen);
    QFETCH(QString, inDatabase);
    QFETCH(QString, inDataSet);
    auto list = openList();
    // Row 1 (MESA) is made current before Altera, so that is the row the record screen edits.
    QVERIFY(list->Main_CDS->locate(QStringLiteral("ID"), 1));
    bool open = false;
    DataSetState state = DataSetState::Browse;
    onModal(QStringLiteral("F_ExemploDetalhe"), [&](QWidget *w) {
        typeInto(w, QStringLiteral("E_Descricao"), QStringLiteral("MESA NOVA"));
        m_prompt->answers = {answer};
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("B_Sair")), Qt::LeftButton);
        open = w->isVisible();
        state = list->Main_CDS->state();
        // Only in the Cancel case is the screen still up. A second exit answered No then closes
        // it, so the Altera click can return.
        if (open) {
            // The row is still being edited, with what was typed.
            QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("E_Descricao"))->text(), inDataSet);
            // Leave for good, discarding.
            m_prompt->answers = {PromptService::Answer::No};
            QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("B_Sair")), Qt::LeftButton);
        }
    });
    QTest::mouseClick(list->B_Altera, Qt::LeftButton);
    QCOMPARE(open, stillOpen);
    QCOMPARE(state == DataSetState::Edit, stillOpen);
    // In every case the first prompt is the save question; the Cancel case adds a second prompt
    // for the second exit.
    QCOMPARE(m_prompt->texts().first(), QStringLiteral("Deseja gravar os dados alterados ?"));
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT descricao FROM fw_item WHERE id = 1")).toString(), inDatabase);
    if (!stillOpen)
        QCOMPARE(list->Main_CDS->fieldByName(u"DESCRICAO").asString(), inDataSet);
}

void tst_SampleScreens::closeWithoutChangesAsksNothing()
{
    auto list = openList();
    // Escape with nothing changed closes the screen, and the empty prompt list shows no question
    // was asked.
    onModal(QStringLiteral("F_ExemploDetalhe"), [&](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    QTest::mouseClick(list->B_Altera, Qt::LeftButton);
    QVERIFY(!list->DataControl->formDetail()->isVisible());
    QVERIFY(m_prompt->entries.isEmpty());
}

void tst_SampleScreens::closeUntouchedRowAsksNothing_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<QString>("typed"); // left in the description edit, never tabbed out of
    QTest::addColumn<bool>("asks");
    // A prompt is expected only when the edit holds text that differs from the row. Typing "MESA"
    // back over MESA counts as no change, and so does a new row nobody typed into.
    QTest::newRow("new row never touched") << true << QString() << false;
    QTest::newRow("row typed back to what it was") << false << "MESA" << false;
    QTest::newRow("new row with text still in the edit") << true << "BANCO" << true;
    QTest::newRow("row with text still in the edit") << false << "BANCO" << true;
}

void tst_SampleScreens::closeUntouchedRowAsksNothing()
{
    QFETCH(bool, inserting);
    QFETCH(QString, typed);
    QFETCH(bool, asks);
    auto list = openList();
    // A new row starts empty here: only what the user does counts.
    list->Main_CDS->events.afterInsert = nullptr;
    QVERIFY(list->Main_CDS->locate(QStringLiteral("ID"), 1));
    onModal(QStringLiteral("F_ExemploDetalhe"), [&](QWidget *w) {
        if (!typed.isEmpty())
            typeInto(w, QStringLiteral("E_Descricao"), typed);
        // No is queued in case the question comes; when it does not, the answer stays unused and
        // the recorded texts stay empty.
        m_prompt->answers = {PromptService::Answer::No};
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("B_Sair")), Qt::LeftButton);
    });
    QTest::mouseClick(inserting ? list->B_Novo : list->B_Altera, Qt::LeftButton);
    QVERIFY(!list->DataControl->formDetail()->isVisible());
    QCOMPARE(m_prompt->texts(), asks ? QStringList{QStringLiteral("Deseja gravar os dados alterados ?")} : QStringList());
    QCOMPARE(list->Main_CDS->state(), DataSetState::Browse);
    // Three rows and no pending changes: a dropped insert leaves no row behind, and a dropped edit
    // leaves row 1 as it was.
    QCOMPARE(list->Main_CDS->recordCount(), 3);
    QVERIFY(!list->Main_CDS->hasChanges());
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT string_agg(descricao, ',' ORDER BY id) FROM fw_item")).toString(),
             QStringLiteral("MESA,CADEIRA,CAMINHÃO"));
}

void tst_SampleScreens::declinedDeleteStillRunsOwnHandler()
{
    // The component runs here with no screen, over its own query chain that targets FW_ITEM.
    TkxDataControl control;
    Query q(&conn());
    q.setSql(fwItemSelect);
    q.setParam(QStringLiteral("DESDE"), 0);
    Provider p(&q);
    p.setUpdateTableName(QStringLiteral("FW_ITEM"));
    ClientDataSet cds;
    cds.setProvider(&p);
    KAVRO_VERIFY_SQL(cds.open());
    QToolButton button;
    int own = 0;
    // The button's own handler is set before the component takes the button over. The test expects
    // it to run once even though the delete is declined with No.
    setClickAction(&button, [&] { ++own; });
    control.setMainTable(&cds);
    control.setButtonDelete(&button);
    m_prompt->answers = {PromptService::Answer::No};
    button.click();
    QCOMPARE(own, 1);
    QCOMPARE(cds.recordCount(), 3);
    QVERIFY(!cds.hasChanges());
}

void tst_SampleScreens::refusedRowReconciledFromRecordScreen()
{
    auto list = openList();
    QVERIFY(list->Main_CDS->locate(QStringLiteral("ID"), 1));
    QStringList headers;
    onModal(QStringLiteral("F_ExemploDetalhe"), [&](QWidget *w) {
        // A VALOR of -3 makes the save fail, so the reconcile dialog appears instead of the row
        // being written.
        typeInto(w, QStringLiteral("E_Valor"), QStringLiteral("-3"));
        // Registered inside the record screen's handler, before B_Grava, so it is ready when the
        // save opens the dialog. UpdateType reads "Alteração" because the failing change is an
        // edit.
        onModal(QStringLiteral("ReconcileErrorForm"), [&](QWidget *dialog) {
            auto *form = static_cast<TReconcileErrorForm *>(dialog);
            QCOMPARE(form->windowTitle(), QStringLiteral("Erro na Atualização - Main_CDS"));
            QCOMPARE(form->UpdateType->text(), QStringLiteral("Alteração"));
            // Cancelar and then OK return the row to its stored 150.5 in both the dataset and the
            // table, and leave no pending change.
            clickAction(form, QStringLiteral("Cancelar"));
            QTest::mouseClick(form->OKBtn, Qt::LeftButton);
        });
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("B_Grava")), Qt::LeftButton);
    });
    QTest::mouseClick(list->B_Altera, Qt::LeftButton);
    QVERIFY(!list->DataControl->formDetail()->isVisible());
    QCOMPARE(list->Main_CDS->fieldByName(u"VALOR").asFloat(), 150.5);
    QVERIFY(!list->Main_CDS->hasChanges());
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT valor FROM fw_item WHERE id = 1")).toDouble(), 150.5);
}

void tst_SampleScreens::skippedChangeAskedBeforeNextSave()
{
    auto list = openList();
    ClientDataSet &cds = *list->Main_CDS;
    // A second session changes row 1 behind the list's back, so the list's copy of the row is
    // stale and the save of 160 below is refused.
    secondSession(*m_db)->exec(QStringLiteral("UPDATE fw_item SET valor = 151 WHERE id = 1"));
    QVERIFY(cds.locate(QStringLiteral("ID"), 1));
    cds.edit();
    cds.fieldByName(u"VALOR").setValue(160);
    bool refused = false;
    onModal(QStringLiteral("ReconcileErrorForm"), [&](QWidget *dialog) {
        refused = true;
        auto *form = static_cast<TReconcileErrorForm *>(dialog);
        // Pular skips the refused change; it stays pending, and the later changeCount of 1 is this
        // change.
        clickAction(form, QStringLiteral("Pular"));
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    list->DataControl->Post();
    QVERIFY(refused);
    QVERIFY(m_prompt->entries.isEmpty());
    // Saving another row: the skipped change goes along only if the user says so.
    QVERIFY(cds.locate(QStringLiteral("ID"), 2));
    cds.edit();
    cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("CADEIRA AZUL"));
    // The next save asks whether to include the skipped change. No applies only row 2 (one row in
    // the last apply) and keeps row 1's change pending.
    m_prompt->answers = {PromptService::Answer::No};
    list->DataControl->Post();
    QCOMPARE(m_prompt->texts(), QStringList{QStringLiteral(
                                    "Há alterações de uma gravação anterior que não foram gravadas (1 registro(s)). "
                                    "Deseja gravá-las agora também?")});
    QCOMPARE(cds.lastApplyStats().rows, 1);
    QCOMPARE(cds.changeCount(), 1);
    // Rows 1 and 2 are ordered so row 1 comes first, and only row 1's text is expected: it keeps
    // the second session's 151. Row 2 is checked on its own below.
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT descricao || ' ' || valor FROM fw_item WHERE id IN (1, 2) ORDER BY id")).toString(),
             QStringLiteral("MESA 151.00"));
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT descricao FROM fw_item WHERE id = 2")).toString(),
             QStringLiteral("CADEIRA AZUL"));
}

void tst_SampleScreens::printPreview()
{
    auto list = openList();
    QTest::keyClick(list->Grid, Qt::Key_P, Qt::ControlModifier);
    // The preview is named PrintGrid, shown maximized and not modal, so the list stays visible
    // behind it.
    QPrintPreviewDialog *preview = list->printPreview();
    QVERIFY(preview);
    QCOMPARE(preview->objectName(), QStringLiteral("PrintGrid"));
    QVERIFY(QTest::qWaitFor([&] { return preview->isVisible(); }));
    QVERIFY(preview->windowState() & Qt::WindowMaximized);
    QVERIFY(!preview->isModal());
    QVERIFY(list->isVisible());
    preview->close();
    // printPreview() is polled after close because it becomes null only some time after the dialog
    // closes.
    QVERIFY(QTest::qWaitFor([&] { return !list->printPreview(); }));
}

void tst_SampleScreens::failedDeleteBringsBackEveryChange()
{
    // The child's key is checked at commit, so the deletion fails after every statement ran.
    KAVRO_VERIFY_SQL(conn().exec(QStringLiteral(
        "ALTER TABLE fw_filho ALTER CONSTRAINT fw_filho_item_fk DEFERRABLE INITIALLY DEFERRED")));
    Query q(&conn());
    q.setSql(fwItemSelect);
    q.setParam(QStringLiteral("DESDE"), 0);
    q.events.afterOpen = [](DataSet &ds) { TCF_Global_Form7::SetFlagKey(ds, {QStringLiteral("ID")}); };
    Provider p(&q);
    // WhereKeyOnly makes the pending update of row 1 match on its key alone.
    p.setUpdateMode(UpdateMode::WhereKeyOnly);
    p.setUpdateTableName(QStringLiteral("FW_ITEM"));
    ClientDataSet cds;
    cds.setProvider(&p);
    KAVRO_VERIFY_SQL(cds.open());
    // Changes since the last apply: one edited row, one deleted row.
    QVERIFY(cds.locate(QStringLiteral("ID"), 1));
    cds.edit();
    cds.fieldByName(u"DESCRICAO").setValue(QStringLiteral("MESA ALTERADA"));
    cds.post();
    QVERIFY(cds.locate(QStringLiteral("ID"), 2));
    cds.deleteRecord();

    TkxDataControl control;
    QToolButton button;
    int own = 0;
    setClickAction(&button, [&] { ++own; });
    control.setMainTable(&cds);
    control.setButtonDelete(&button);
    QVERIFY(cds.locate(QStringLiteral("ID"), 3));
    m_prompt->answers = {PromptService::Answer::Yes};
    // The delete fails because of the deferred fw_filho_item_fk check. The test expects exactly
    // two prompts, the confirmation and then the error. The button's own handler does not run,
    // unlike the declined case in declinedDeleteStillRunsOwnHandler.
    button.click();

    QCOMPARE(own, 0);
    QCOMPARE(m_prompt->entries.size(), 2);
    QCOMPARE(m_prompt->entries[1].icon, PromptService::Icon::Error);
    QCOMPARE(m_prompt->entries[1].text,
             QStringLiteral("Não foi possível excluir o registro: existem registros de outros cadastros ligados a "
                            "ele. Exclua ou desvincule esses registros primeiro."));
    // The server's words, constraint included, wait behind the box's details.
    QVERIFY2(m_prompt->entries[1].details.contains(QStringLiteral("fw_filho_item_fk")),
             qPrintable(m_prompt->entries[1].details));
    // Afterwards no transaction is left open and every change is undone: row 1 reads MESA again,
    // row 2 is back, and the table is untouched.
    QVERIFY(!conn().inTransaction());
    QVERIFY(!cds.hasChanges());
    QCOMPARE(cds.recordCount(), 3);
    QVERIFY(cds.locate(QStringLiteral("ID"), 1));
    QCOMPARE(cds.fieldByName(u"DESCRICAO").asString(), QStringLiteral("MESA"));
    QVERIFY(cds.locate(QStringLiteral("ID"), 2));
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT string_agg(descricao, ',' ORDER BY id) FROM fw_item")).toString(),
             QStringLiteral("MESA,CADEIRA,CAMINHÃO"));
}

void tst_SampleScreens::editOnEmptyShowsNothing()
{
    // With desde 999 the list is empty, so there is no row to edit.
    auto list = openList(999);
    int own = 0;
    // The screen's own handler of "Altera", set before the component took the button over.
    TkxDataControl control(list.get());
    QToolButton button;
    setClickAction(&button, [&] { ++own; });
    control.setMainTable(list->Main_CDS);
    // Any record screen would do here; the test only checks that none is created on an empty list,
    // while the button's own handler still runs once.
    control.setFormDetail([](QWidget *parent) { return new TCF_DetailGrid7(parent); });
    control.setButtonEdit(&button);
    button.click();
    QCOMPARE(own, 1);
    QVERIFY(!control.formDetail());
}

void tst_SampleScreens::saveAndNewWithoutRecordScreenAppends()
{
    Query q(&conn());
    q.setSql(fwItemSelect);
    q.setParam(QStringLiteral("DESDE"), 0);
    Provider p(&q);
    ClientDataSet cds;
    cds.setProvider(&p);
    KAVRO_VERIFY_SQL(cds.open());
    TkxDataControl control;
    QToolButton button;
    control.setMainTable(&cds);
    // No record screen is set, so the save-and-new button appends a row directly. The new row is
    // the fourth, at zero-based index 3, with no prompt.
    control.setButtonPostInsert(&button);
    button.click();
    QCOMPARE(cds.state(), DataSetState::Insert);
    QCOMPARE(cds.recordCount(), 4);
    QCOMPARE(cds.currentRow(), 3);
    QVERIFY(m_prompt->entries.isEmpty());
}

void tst_SampleScreens::childWaitsForItsParent_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<bool>("saved");
    // A VALOR of 10 is accepted. A VALOR of -1 is refused, which holds back the child row as well.
    QTest::newRow("parent written first") << 10.0 << true;
    QTest::newRow("refused parent holds the child back") << -1.0 << false;
}

void tst_SampleScreens::childWaitsForItsParent()
{
    QFETCH(double, valor);
    QFETCH(bool, saved);
    Query qItem(&conn());
    qItem.setSql(fwItemSelect);
    qItem.setParam(QStringLiteral("DESDE"), 0);
    qItem.events.afterOpen = [](DataSet &ds) {
        TCF_Global_Form7::SetFlagKey(ds, {QStringLiteral("ID")});
        TCF_Global_Form7::SetFlagField(ds, {QStringLiteral("DESC_GRUPO")});
    };
    Provider pItem(&qItem);
    pItem.setUpdateTableName(QStringLiteral("FW_ITEM"));
    ClientDataSet item;
    item.setProvider(&pItem);
    KAVRO_VERIFY_SQL(item.open());

    Query qFilho(&conn());
    qFilho.setSql(QStringLiteral("SELECT ID, ID_ITEM FROM fw_filho ORDER BY ID"));
    qFilho.events.afterOpen = [](DataSet &ds) { TCF_Global_Form7::SetFlagKey(ds, {QStringLiteral("ID")}); };
    Provider pFilho(&qFilho);
    pFilho.setUpdateTableName(QStringLiteral("FW_FILHO"));
    ClientDataSet filho;
    filho.setProvider(&pFilho);
    KAVRO_VERIFY_SQL(filho.open());
    // Before the child is posted, saveParentFirst writes the pending item row, and the child's
    // changes are applied after its post. This order lets the child's reference to item 50 find
    // its parent.
    filho.events.beforePost = [&](DataSet &) { saveParentFirst(item); };
    filho.events.afterPost = [&](DataSet &) { filho.applyUpdates(-1); };

    // The parent and the child are both still unsaved when the child is posted; the child points
    // at parent 50 through ID_ITEM.
    item.append();
    item.fieldByName(u"ID").setValue(50);
    item.fieldByName(u"CODIGO").setValue(150);
    item.fieldByName(u"DESCRICAO").setValue(QStringLiteral("ESTANTE"));
    item.fieldByName(u"VALOR").setValue(valor);
    filho.append();
    filho.fieldByName(u"ID").setValue(9);
    filho.fieldByName(u"ID_ITEM").setValue(50);
    if (saved) {
        KAVRO_VERIFY_SQL(filho.post());
        QCOMPARE(filho.state(), DataSetState::Browse);
    } else {
        // When the parent is refused, post throws Abort and the child stays in Insert, so neither
        // row reaches the table.
        QVERIFY_THROWS_EXCEPTION(Abort, filho.post());
        QCOMPARE(filho.state(), DataSetState::Insert);
    }
    // Either way the parent is back in edit, with its values.
    QCOMPARE(item.state(), DataSetState::Edit);
    QCOMPARE(item.fieldByName(u"DESCRICAO").asString(), QStringLiteral("ESTANTE"));
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT count(*) FROM fw_item WHERE id = 50")).toInt(), saved ? 1 : 0);
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT count(*) FROM fw_filho WHERE id_item = 50")).toInt(), saved ? 1 : 0);
}

QTEST_MAIN(tst_SampleScreens)
#include "tst_SampleScreens.moc"
