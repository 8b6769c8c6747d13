// The base forms without a list: the Enter rule, the provider flags, the close check on
// every road, the record/dialog/single forms' commands, SetControlsEnabled,
// LoadPictureIntoField and the filter panel.
#include "FrameworkFixture.h"

#include "components/kxFiltro.h"
#include "components/kxPesquisa.h"
#include "framework/C_DetailGrid7.h"
#include "framework/C_Dialog_Form7.h"
#include "framework/C_Global_Form7.h"
#include "framework/C_Single_Form.h"
#include "framework/ClickAction.h"
#include "framework/ControlRoutines.h"
#include "data/DataSource.h"
#include "ui/DBDateEdit.h"
#include "ui/DBEdit.h"
#include "ui/DBGrid.h"
#include "ui/DBMemo.h"
#include "ui/DBNumericEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kavro;

Q_DECLARE_METATYPE(kavro::ProviderFlags)

namespace {

bool showActive(QWidget *w)
{
    // Key clicks and focus checks go to the active window, so callers verify the result before
    // sending keys.
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

ProviderFlags allFlags()
{
    // The flags a field carries once SetFlagKey names it as a key: InUpdate, InWhere and InKey
    // together.
    return ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere | ProviderFlag::InKey;
}

ProviderFlags defaultFlags()
{
    // Defined for comparison with the flags fields carry when no key or field rule applies.
    return ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere;
}

} // namespace

// The fixture base supplies m_db, the m_query, m_provider and m_cds members that openChain fills,
// m_prompt, conn() and helpers such as onModal and dbValue.
class tst_Forms : public QObject, protected ItemChainTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void enterMovesFocusWithoutReachingTheEdit();
    void enterCyclesGridColumns();
    void memoBreaksLineOnCtrlEnter();
    void lengthStopsAtColumnSize_data();
    void lengthStopsAtColumnSize();
    void setFlagKey_data();
    void setFlagKey();
    void setFlagFieldClearsFlagsAndRequired();
    void setFlagFieldUnknownName();
    void closeCheckOnEveryRoad_data();
    void closeCheckOnEveryRoad();
    void detailFormCommands();
    void dialogFormResults();
    void singleFormWithoutFilter();
    void setControlsEnabled();
    void setControlsEnabledReachesToolBarAndLookups();
    void loadPicture_data();
    void loadPicture();
    void loadPictureInBrowseReadsNothing();
    void filterPanelApplyAndClear();
    void filterPanelErrors_data();
    void filterPanelErrors();
    void filterPanelHints();

private:
    void openChain();
};

void tst_Forms::initTestCase()
{
    // The database is opened once for the class; each test function gets its item rows and a
    // freshly opened chain from init.
    KAVRO_OPEN_TEST_DATABASE(m_db);
}

void tst_Forms::init()
{
    // The item test is started before openChain, so the data set opens on the rows prepared for
    // this test function.
    KAVRO_VERIFY_SQL(startItemTest());
    KAVRO_VERIFY_SQL(openChain());
}

void tst_Forms::cleanup()
{
    // Pairs with startItemTest in init, so each test function ends its item test before the next
    // one starts.
    endItemTest();
}

// Releases the database handle opened in initTestCase.
void tst_Forms::cleanupTestCase() { m_db.reset(); }

void tst_Forms::openChain()
{
    // The query feeds the provider, which feeds the client data set. The members keep all three
    // alive for the whole test function.
    m_query = std::make_unique<Query>(&conn());
    m_query->setSql(fwItemSelect);
    // DESDE is the parameter fwItemSelect expects. The filter tests later set it through OnParam:
    // 999 gives an empty list, and 0 gives rows.
    m_query->setParam(QStringLiteral("DESDE"), 0);
    m_provider = std::make_unique<Provider>(m_query.get());
    m_provider->setUpdateTableName(QStringLiteral("FW_ITEM"));
    m_cds = std::make_unique<ClientDataSet>();
    m_cds->setObjectName(QStringLiteral("CDS_Item"));
    m_cds->setProvider(m_provider.get());
    // Opened here, so every test function starts with an active list. Tests that need it closed,
    // such as setFlagFieldUnknownName, close it themselves.
    m_cds->open();
}

void tst_Forms::enterMovesFocusWithoutReachingTheEdit()
{
    TCF_Global_Form7 form;
    auto *first = new QLineEdit(form.clientArea());
    first->setObjectName(QStringLiteral("E_First"));
    auto *second = new QLineEdit(form.clientArea());
    second->setObjectName(QStringLiteral("E_Second"));
    form.clientLayout()->addWidget(first);
    form.clientLayout()->addWidget(second);
    // A control added after the screen was built is watched too.
    auto *late = new QLineEdit;
    late->setObjectName(QStringLiteral("E_Late"));
    form.clientLayout()->addWidget(late);
    // Counts returnPressed on the first edit, to prove the Enter key is consumed before QLineEdit
    // would emit it.
    QSignalSpy returned(first, &QLineEdit::returnPressed);
    QVERIFY(showActive(&form));
    first->setFocus();
    QTest::keyClicks(first, QStringLiteral("abc"));
    QTest::keyClick(first, Qt::Key_Return);
    // Enter moved focus to the next control in order, emitted no returnPressed, and left the typed
    // text as it was.
    QCOMPARE(QApplication::focusWidget(), second);
    QCOMPARE(returned.count(), 0);
    QCOMPARE(first->text(), QStringLiteral("abc"));
    // The keypad Enter key, sent with KeypadModifier, follows the same rule as Return.
    QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), late);
    // Other keys pass unchanged.
    QTest::keyClicks(late, QStringLiteral("x"));
    QCOMPARE(late->text(), QStringLiteral("x"));
    form.hide();
}

void tst_Forms::memoBreaksLineOnCtrlEnter()
{
    DataSource source(m_cds.get());
    TCF_Global_Form7 form;
    // Bound to DESCRICAO of the current record. The expected "MESA A\nB" shows that the row starts
    // with "MESA".
    auto *memo = new DBMemo(&source, QStringLiteral("DESCRICAO"), form.clientArea());
    auto *next = new QLineEdit(form.clientArea());
    form.clientLayout()->addWidget(memo);
    form.clientLayout()->addWidget(next);
    // A window shortcut on the same keys does not take them from the memo.
    QAction shortcut(&form);
    shortcut.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    form.addAction(&shortcut);
    QSignalSpy fired(&shortcut, &QAction::triggered);
    QVERIFY(showActive(&form));
    memo->setFocus();
    // Moves the cursor to the end, so the typed " A" is appended to the existing text instead of
    // being inserted before it.
    QTest::keyClick(memo, Qt::Key_End);
    QTest::keyClicks(memo, QStringLiteral(" A"));
    // Ctrl+Return breaks the line inside the memo. The spy on the window action with the same key
    // sequence stays at zero.
    QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("B"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("MESA A\nB"));
    QCOMPARE(fired.count(), 0);
    // Enter keeps the form's rule: on to the next control, the text written.
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), next);
    // Leaving by Enter writes the memo's text into the field, line break included.
    QCOMPARE(m_cds->fieldByName(u"DESCRICAO").asString(), QStringLiteral("MESA A\nB"));
    form.hide();
}

void tst_Forms::lengthStopsAtColumnSize_data()
{
    QTest::addColumn<bool>("memo");
    QTest::addColumn<bool>("paste");
    QTest::newRow("edit, typed") << false << false;
    QTest::newRow("edit, pasted") << false << true;
    QTest::newRow("memo, typed") << true << false;
    QTest::newRow("memo, pasted") << true << true;
}

// DESCRICAO is varchar(60): what does not fit is refused where it is typed or pasted, so
// the database takes what the user sees.
void tst_Forms::lengthStopsAtColumnSize()
{
    QFETCH(bool, memo);
    QFETCH(bool, paste);
    DataSource source(m_cds.get());
    TCF_Global_Form7 form;
    // The cast gives both branches of the conditional one pointer type, since DBMemo and DBEdit
    // differ.
    QWidget *control = memo ? static_cast<QWidget *>(new DBMemo(&source, QStringLiteral("DESCRICAO"), form.clientArea()))
                            : new DBEdit(&source, QStringLiteral("DESCRICAO"), form.clientArea());
    auto *next = new QLineEdit(form.clientArea());
    form.clientLayout()->addWidget(control);
    form.clientLayout()->addWidget(next);
    QVERIFY(showActive(&form));
    // Row ID 1, whose DESCRICAO is "MESA" (4 characters), as the expected value below shows.
    QVERIFY(m_cds->locate(QStringLiteral("ID"), 1));
    control->setFocus();
    QTest::keyClick(control, Qt::Key_End);
    // 70 characters, more than the 56 still free after "MESA" in a 60-character column.
    const QString more(70, u'x');
    if (paste) {
        QGuiApplication::clipboard()->setText(more);
        // Ctrl+V pastes the clipboard, so the limit is checked on a paste as well as on typing.
        QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(control, more);
    }
    // 4 + 56 = 60 characters, exactly the column size. The other 14 'x' of the 70 are refused.
    const QString expected = QStringLiteral("MESA") + QString(56, u'x');
    QCOMPARE(memo ? static_cast<DBMemo *>(control)->toPlainText() : static_cast<DBEdit *>(control)->text(), expected);
    // Moving focus away writes the control's text into the field before the post.
    next->setFocus();
    KAVRO_VERIFY_SQL(m_cds->post());
    // Zero is expected: the write is not refused, so the value fits the column.
    KAVRO_VERIFY_SQL(QCOMPARE(m_cds->applyUpdates(-1), 0));
    // Read back from the database to prove the stored value equals what the control showed.
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT descricao FROM fw_item WHERE id = 1")).toString(), expected);
    form.hide();
}

void tst_Forms::enterCyclesGridColumns()
{
    TCF_Global_Form7 form;
    DataSource source(m_cds.get());
    auto *grid = new DBGrid(form.clientArea());
    grid->setObjectName(QStringLiteral("Grid"));
    grid->addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"));
    grid->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    grid->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"));
    grid->setDataSource(&source);
    form.clientLayout()->addWidget(grid);
    QVERIFY(showActive(&form));
    grid->setFocus();
    // Starts at row 1, column 1 (DESCRICAO), the middle of three columns.
    grid->setCurrentIndex(grid->model()->index(1, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    // Enter moved one column to the right and stayed on the same row.
    QCOMPARE(grid->currentIndex().column(), 2);
    QCOMPARE(grid->currentIndex().row(), 1);
    QTest::keyClick(grid, Qt::Key_Return);
    // From the last column (2), Enter wraps to column 0 of the same row instead of going down.
    // Focus stays in the grid rather than leaving it.
    QCOMPARE(grid->currentIndex().column(), 0);
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(QApplication::focusWidget(), grid);
    form.hide();
}

void tst_Forms::setFlagKey_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("keyed");
    QTest::newRow("two keys") << QStringList{"ID", "CODIGO"} << QStringList{"ID", "CODIGO"};
    QTest::newRow("no field named") << QStringList{"NADA"} << QStringList{};
    // Exact comparison: letter case counts.
    QTest::newRow("case counts") << QStringList{"id"} << QStringList{};
}

void tst_Forms::setFlagKey()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, keyed);
    // Every named field gets all three flags, and every other field keeps only InUpdate. A name
    // that matches no field is ignored, as in the "NADA" and "id" rows.
    TCF_Global_Form7::SetFlagKey(*m_cds, keys);
    // Every field is checked, so the keyed and the non-keyed outcomes are both verified in each
    // row.
    for (Field *f : m_cds->fields()) {
        if (keyed.contains(f->name()))
            QCOMPARE(f->providerFlags(), allFlags());
        else
            QCOMPARE(f->providerFlags(), ProviderFlags(ProviderFlag::InUpdate));
    }
}

void tst_Forms::setFlagFieldClearsFlagsAndRequired()
{
    // Marked required first, so the test can see SetFlagField clear it.
    m_cds->fieldByName(u"DESC_GRUPO").setRequired(true);
    TCF_Global_Form7::SetFlagKey(*m_cds, {QStringLiteral("ID")});
    // SetFlagField empties the flags of the named fields and drops their required mark. The key
    // set just before on ID is left untouched.
    TCF_Global_Form7::SetFlagField(*m_cds, {QStringLiteral("DESC_GRUPO"), QStringLiteral("VALOR")});
    QCOMPARE(m_cds->fieldByName(u"DESC_GRUPO").providerFlags(), ProviderFlags());
    QVERIFY(!m_cds->fieldByName(u"DESC_GRUPO").isRequired());
    QCOMPARE(m_cds->fieldByName(u"VALOR").providerFlags(), ProviderFlags());
    QCOMPARE(m_cds->fieldByName(u"ID").providerFlags(), allFlags());
    // A description column never reaches the update: changing it and the value writes nothing of them.
    QVERIFY(m_cds->locate(QStringLiteral("ID"), 1));
    m_cds->edit();
    m_cds->fieldByName(u"DESC_GRUPO").setValue(QStringLiteral("OUTRO"));
    m_cds->fieldByName(u"VALOR").setValue(1.0);
    m_cds->fieldByName(u"DESCRICAO").setValue(QStringLiteral("MESA NOVA"));
    m_cds->post();
    KAVRO_VERIFY_SQL(QCOMPARE(m_cds->applyUpdates(-1), 0));
    // The new DESCRICAO is paired with the old VALOR 150.50, although VALOR was set to 1.0 in the
    // data set. A field with no flags is left out of the written row.
    QCOMPARE(dbValue(conn(), QStringLiteral("SELECT descricao || '/' || valor FROM fw_item WHERE id = 1")).toString(),
             QStringLiteral("MESA NOVA/150.50"));
}

void tst_Forms::setFlagFieldUnknownName()
{
    // Raised from the query's after-open step, it stops the opening.
    m_cds->close();
    // The after-open hook calls SetFlagField with a name no field has. The test expects open to
    // end in a DatabaseError and leave the data set inactive.
    m_query->events.afterOpen = [](DataSet &ds) { TCF_Global_Form7::SetFlagField(ds, {QStringLiteral("NAO_EXISTE")}); };
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_cds->open());
    QVERIFY(!m_cds->isActive());
    QCOMPARE(defaultFlags(), ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere);
}

void tst_Forms::closeCheckOnEveryRoad_data()
{
    QTest::addColumn<QString>("road");
    // Five ways to close a form: Escape in an edit, the window frame's close, reject(), the "Sair"
    // button and Ctrl+F4. The same close handler must be asked on each.
    for (const char *road : {"Escape", "window frame", "reject", "Sair", "Ctrl+F4"})
        QTest::newRow(road) << QString::fromLatin1(road);
}

void tst_Forms::closeCheckOnEveryRoad()
{
    QFETCH(QString, road);
    TCF_Single_Form7 form;
    int asked = 0;
    bool allow = false;
    // Counts every time the form asks whether it may close, and answers with allow at that moment.
    form.setCloseHandler([&](bool &canClose) {
        ++asked;
        canClose = allow;
    });
    auto *edit = new QLineEdit(form.clientArea());
    form.clientLayout()->addWidget(edit);
    QVERIFY(showActive(&form));
    edit->setFocus();
    auto go = [&] {
        if (road == u"Escape")
            QTest::keyClick(edit, Qt::Key_Escape);
        else if (road == u"window frame")
            form.close();
        else if (road == u"reject")
            form.reject();
        else if (road == u"Sair")
            QTest::mouseClick(form.B_Sair, Qt::LeftButton);
        else
            QTest::keyClick(edit, Qt::Key_F4, Qt::ControlModifier);
    };
    // First attempt with allow false: the handler is asked once and the form stays visible.
    go();
    QCOMPARE(asked, 1);
    QVERIFY(form.isVisible());
    // Second attempt on the same road with allow true closes the form. The count of exactly 2
    // shows no road asks twice per attempt.
    allow = true;
    go();
    QCOMPARE(asked, 2);
    QVERIFY(!form.isVisible());
}

void tst_Forms::detailFormCommands()
{
    // A local subclass that counts FormShow calls, to see which commands run the show handler
    // again.
    struct Detail : TCF_DetailGrid7
    {
        int shown = 0;
        void FormShow() override { ++shown; }
    } form;
    QCOMPARE(form.objectName(), QStringLiteral("CF_DetailGrid7"));
    // A detail form is built without a maximize button.
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(showActive(&form));
    // Showing the form calls FormShow once.
    QCOMPARE(form.shown, 1);
    // "Novo" prepares the screen again through its show handler.
    QTest::mouseClick(form.B_Novo, Qt::LeftButton);
    QCOMPARE(form.shown, 2);
    // The Insert key does what "Novo" does, another FormShow call.
    QTest::keyClick(&form, Qt::Key_Insert);
    QCOMPARE(form.shown, 3);
    // Ctrl+S does what "Grava" does: nothing without an action, the action when there is one.
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    int saved = 0;
    setClickAction(form.B_Grava, [&] { ++saved; });
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    // Once an action is set, Ctrl+S runs it exactly once and the form stays visible.
    QCOMPARE(saved, 1);
    QVERIFY(form.isVisible());
    // The form's child popup menu holds three actions.
    QCOMPARE(form.Child_PopupMenu->actions().size(), 3);
}

void tst_Forms::dialogFormResults()
{
    TCF_Dialog_Form7 form;
    // exec() blocks until the dialog ends, so the callback answers the modal dialog named
    // CF_Dialog_Form7 by clicking OK.
    onModal(QStringLiteral("CF_Dialog_Form7"), [](QWidget *w) {
        QTest::mouseClick(static_cast<TCF_Dialog_Form7 *>(w)->B_OK, Qt::LeftButton);
    });
    // OK ends exec() with Accepted and Cancela ends it with Rejected. The same form object is
    // reused for the second run.
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    onModal(QStringLiteral("CF_Dialog_Form7"), [](QWidget *w) {
        QTest::mouseClick(static_cast<TCF_Dialog_Form7 *>(w)->B_Cancela, Qt::LeftButton);
    });
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    // A toolbar command is never a default button: Enter moves on instead of confirming.
    QVERIFY(!qobject_cast<QPushButton *>(form.B_OK));
}

void tst_Forms::singleFormWithoutFilter()
{
    TCF_Single_Form7 plain;
    // A single form without a title of its own shows this placeholder.
    QCOMPARE(plain.windowTitle(), QStringLiteral("<coloque um título aqui>"));
    QVERIFY(showActive(&plain));
    // With no filter panel on the screen, the Localizar and LimparFiltro commands are hidden while
    // Sair1 stays visible.
    QVERIFY(!plain.Localizar->isVisible());
    QVERIFY(!plain.LimparFiltro->isVisible());
    QVERIFY(plain.Sair1->isVisible());

    TCF_Single_Form7 filtered;
    auto *filter = new TkxFiltro(filtered.clientArea());
    filtered.clientLayout()->addWidget(filter);
    // The panel's main table is the list it reopens on a search and closes on a clear.
    filter->MerivantOptions()->setMainTable(m_cds.get());
    int params = 0;
    filter->OnParam = [&](TkxFiltro *) { ++params; };
    QVERIFY(showActive(&filtered));
    QVERIFY(filtered.Localizar->isVisible());
    // F9 pressed on the form runs the panel's search, which calls OnParam once.
    QTest::keyClick(&filtered, Qt::Key_F9);
    QCOMPARE(params, 1);
    QTest::keyClick(&filtered, Qt::Key_F10);
    // F10 clears the filter, which leaves the main table closed.
    QVERIFY(!m_cds->isActive());
    // Without a panel F9 does nothing.
    plain.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&plain));
    QTest::keyClick(&plain, Qt::Key_F9);
    QCOMPARE(params, 1);
}

void tst_Forms::setControlsEnabled()
{
    DataSource source(m_cds.get());
    // A plain QWidget rather than a form, to show SetControlsEnabled works on any parent and
    // everything below it.
    QWidget panel;
    auto *group = new QGroupBox(QStringLiteral("Grupo"), &panel);
    auto *edit = new QLineEdit(group);
    auto *button = new QPushButton(QStringLiteral("OK"), group);
    auto *dbEdit = new DBEdit(&source, QStringLiteral("DESCRICAO"), group);
    auto *dateEdit = new DBDateEdit(group);
    auto *numeric = new DBNumericEdit(&source, QStringLiteral("VALOR"), 2, group);
    auto *check = new QCheckBox(group);
    auto *combo = new QComboBox(group);
    combo->setEditable(true);
    auto *tool = new QToolButton(&panel);

    // With false, text editors (plain and data-bound) stay enabled but become read-only. Buttons,
    // tool buttons, the date and numeric edits and the check box are disabled.
    SetControlsEnabled(&panel, false);
    QVERIFY(edit->isEnabled());
    QVERIFY(edit->isReadOnly());
    QVERIFY(dbEdit->isEnabled());
    QVERIFY(dbEdit->isReadOnly());
    QVERIFY(!button->isEnabled());
    QVERIFY(!tool->isEnabled());
    QVERIFY(!dateEdit->isEnabled());
    QVERIFY(!numeric->isEnabled());
    QVERIFY(!check->isEnabled());
    // Containers and other kinds, and the combo's own line edit, are left as they are.
    QVERIFY(group->isEnabled());
    QVERIFY(combo->isEnabled());
    QVERIFY(!combo->lineEdit()->isReadOnly());
    QVERIFY(!dateEdit->isReadOnly());

    // With true, the same controls come back: read-only is cleared and disabled controls are
    // enabled again.
    SetControlsEnabled(&panel, true);
    QVERIFY(!edit->isReadOnly());
    QVERIFY(!dbEdit->isReadOnly());
    QVERIFY(button->isEnabled());
    QVERIFY(dateEdit->isEnabled());
    QVERIFY(check->isEnabled());
}

// The screens lock everything and enable "Sair" again: the tool bar's commands and the
// lookup buttons are among what is locked.
void tst_Forms::setControlsEnabledReachesToolBarAndLookups()
{
    TCF_DetailGrid7 form;
    auto *lookup = new TkxPesquisa(form.clientArea());
    auto *edit = new QLineEdit(form.clientArea());
    // B_Sair is among the controls switched off, so a screen that locks itself must enable "Sair"
    // again itself.
    const QList<QWidget *> switched{form.B_Novo, form.B_Grava, form.B_Sair, lookup};
    SetControlsEnabled(&form, false);
    for (QWidget *w : switched)
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // A plain edit on the form becomes read-only rather than disabled, as on a bare panel.
    QVERIFY(edit->isReadOnly());
    // The tool bar itself stays enabled; only its buttons are switched.
    QVERIFY(form.ToolBar1->isEnabled());
    SetControlsEnabled(&form, true);
    for (QWidget *w : switched)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(!edit->isReadOnly());
}

void tst_Forms::loadPicture_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format"); // how the file is written; empty: plain text
    QTest::addColumn<bool>("loads");
    QTest::newRow("bitmap becomes JPEG") << "foto.bmp" << QByteArray("BMP") << true;
    QTest::newRow("upper-case extension") << "FOTO.BMP" << QByteArray("BMP") << true;
    QTest::newRow("JPEG stored as it is") << "foto.jpg" << QByteArray("JPG") << true;
    // A text file with a .jpg name is refused: the extension alone does not make a picture.
    QTest::newRow("text named .jpg") << "nota.jpg" << QByteArray() << false;
    // A real PNG image is refused, since only bitmaps and JPEGs load.
    QTest::newRow("PNG is not a JPEG") << "foto.png" << QByteArray("PNG") << false;
    QTest::newRow("text named .bmp") << "nota.bmp" << QByteArray() << false;
}

void tst_Forms::loadPicture()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    QFETCH(bool, loads);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    if (format.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("não sou uma imagem");
    } else {
        // A 16×12 red image, so its size can be checked after conversion.
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path, format.constData()));
    }
    // A data set with a picture column.
    Query q(&conn());
    q.setSql(QStringLiteral("SELECT ID, FOTO FROM fw_item ORDER BY ID"));
    Provider p(&q);
    p.setUpdateTableName(QStringLiteral("FW_ITEM"));
    ClientDataSet cds;
    cds.setProvider(&p);
    KAVRO_VERIFY_SQL(cds.open());
    // Put in edit state. loadPictureInBrowseReadsNothing shows that nothing is loaded in browse.
    cds.edit();
    const QByteArray before("conteúdo anterior");
    // A known earlier value lets the refused rows prove that a failed load leaves the field as it
    // was.
    cds.fieldByName(u"FOTO").setValue(before);
    if (loads) {
        KAVRO_VERIFY_SQL(LoadPictureIntoField(cds, QStringLiteral("FOTO"), path));
        const QByteArray stored = cds.fieldByName(u"FOTO").asBytes();
        // Whatever the source format, the stored bytes start as a JPEG file does. Decoding them as
        // JPG must give back the 16×12 size.
        QVERIFY(stored.startsWith("\xFF\xD8"));
        QImage back;
        QVERIFY(back.loadFromData(stored, "JPG"));
        QCOMPARE(back.size(), QSize(16, 12));
        // A JPEG source is stored byte for byte as read from the file, not re-encoded.
        if (format == "JPG") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(stored, f.readAll());
        }
        cds.post();
        KAVRO_VERIFY_SQL(QCOMPARE(cds.applyUpdates(-1), 0));
        // After applying, the database row 1 holds JPEG bytes too.
        QVERIFY(dbValue(conn(), QStringLiteral("SELECT foto FROM fw_item WHERE id = 1")).toByteArray().startsWith("\xFF\xD8"));
    } else {
        try {
            // The load must throw. Reaching QFAIL means a file that is no bitmap or JPEG was
            // accepted.
            LoadPictureIntoField(cds, QStringLiteral("FOTO"), path);
            QFAIL("a file that is no such picture was loaded");
        } catch (const std::exception &e) {
            // The message names the file's path and says it is not an image.
            QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("não é uma imagem")));
        }
        QCOMPARE(cds.fieldByName(u"FOTO").asBytes(), before);
    }
}

void tst_Forms::loadPictureInBrowseReadsNothing()
{
    // A path that cannot be read proves no read is tried.
    QVERIFY(!m_cds->isEditing());
    // The data set is in browse, so the call returns with no exception and no pending change,
    // although the file does not exist.
    LoadPictureIntoField(*m_cds, QStringLiteral("DESCRICAO"), QStringLiteral("/nao/existe.bmp"));
    QVERIFY(!m_cds->hasChanges());
}

void tst_Forms::filterPanelApplyAndClear()
{
    TCF_Single_Form7 form;
    auto *filter = new TkxFiltro(form.clientArea());
    form.clientLayout()->addWidget(filter);
    auto *code = new QLineEdit;
    code->setObjectName(QStringLiteral("E_Codigo"));
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Todos"), QStringLiteral("Móveis")});
    auto *check = new QCheckBox(QStringLiteral("Ativos"));
    // A subclass of the plain edit (unbound here, so only Clear could empty it).
    auto *derived = new DBEdit;
    derived->setText(QStringLiteral("FICA"));
    for (QWidget *w : {static_cast<QWidget *>(code), static_cast<QWidget *>(combo), static_cast<QWidget *>(check),
                       static_cast<QWidget *>(derived)})
        filter->addControl(w);
    filter->MerivantOptions()->setMainTable(m_cds.get());
    // Called before the panel reopens its list. Here it turns the typed code into DESDE, or 0 when
    // the code is empty.
    filter->OnParam = [&](TkxFiltro *) {
        m_query->setParam(QStringLiteral("DESDE"), code->text().isEmpty() ? 0 : code->text().toInt());
    };
    QVERIFY(showActive(&form));
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("102"));
    combo->setCurrentIndex(1);
    check->setChecked(true);
    QTest::mouseClick(filter->Button, Qt::LeftButton);
    // With DESDE 102 the list holds two rows, and no message was prompted.
    QCOMPARE(m_cds->recordCount(), 2);
    QVERIFY(m_prompt->entries.isEmpty());

    // F10 pressed inside a control also reaches the panel's clear. It closes the list, empties the
    // plain edit and puts the combo back on index 0.
    QTest::keyClick(code, Qt::Key_F10);
    QVERIFY(!m_cds->isActive());
    QVERIFY(code->text().isEmpty());
    QCOMPARE(combo->currentIndex(), 0);
    // Other classes, derived ones included, keep their state.
    QVERIFY(check->isChecked());
    QCOMPARE(derived->text(), QStringLiteral("FICA"));
    // The panel keeps a height of 50 after the clear.
    QCOMPARE(filter->height(), 50);
}

void tst_Forms::filterPanelErrors_data()
{
    QTest::addColumn<bool>("withTable");
    QTest::addColumn<bool>("showMessage");
    QTest::addColumn<int>("desde");
    QTest::addColumn<QString>("message");
    // Without a main table the panel reports the missing property, whatever ShowMessage says.
    QTest::newRow("no list") << false << false << 0 << QStringLiteral("Propriedade MainTable não Informada");
    // DESDE 999 gives no rows. The not-found message is shown only when ShowMessage is on.
    QTest::newRow("empty, told") << true << true << 999 << QStringLiteral("Nenhum item encontrado");
    QTest::newRow("empty, silent") << true << false << 999 << QString();
    // When rows are found no message appears, even with ShowMessage on.
    QTest::newRow("rows, told") << true << true << 0 << QString();
}

void tst_Forms::filterPanelErrors()
{
    QFETCH(bool, withTable);
    QFETCH(bool, showMessage);
    QFETCH(int, desde);
    QFETCH(QString, message);
    TCF_Single_Form7 form;
    auto *filter = new TkxFiltro(form.clientArea());
    form.clientLayout()->addWidget(filter);
    if (withTable)
        filter->MerivantOptions()->setMainTable(m_cds.get());
    filter->MerivantOptions()->setShowMessage(showMessage);
    filter->MerivantOptions()->setMsgNotFound(QStringLiteral("Nenhum item encontrado"));
    filter->OnParam = [&](TkxFiltro *) { m_query->setParam(QStringLiteral("DESDE"), desde); };
    QVERIFY(showActive(&form));
    QTest::keyClick(&form, Qt::Key_F9);
    // m_prompt records what was shown. An empty expected message means nothing was prompted at
    // all.
    QCOMPARE(m_prompt->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(m_prompt->entries.first().icon, PromptService::Icon::Error);
    // After an empty result the list stays open and empty.
    if (withTable && desde == 999) {
        QVERIFY(m_cds->isActive());
        QVERIFY(m_cds->isEmpty());
    }
}

void tst_Forms::filterPanelHints()
{
    TkxFiltro filter;
    // A new panel starts with "<...>" as its not-found text, ShowMessage off, and no tooltips on
    // either button.
    QCOMPARE(filter.MerivantOptions()->MsgNotFound(), QStringLiteral("<...>"));
    QVERIFY(!filter.MerivantOptions()->ShowMessage());
    QVERIFY(filter.Button->toolTip().isEmpty());
    QVERIFY(filter.BtnClear->toolTip().isEmpty());
    // Setting the button hint sets the search button's tooltip and gives the clear button the
    // fixed text "Limpar Filtro".
    filter.MerivantOptions()->setHintButton(QStringLiteral("Pesquisar bens"));
    QCOMPARE(filter.Button->toolTip(), QStringLiteral("Pesquisar bens"));
    QCOMPARE(filter.BtnClear->toolTip(), QStringLiteral("Limpar Filtro"));
}

QTEST_MAIN(tst_Forms)
#include "tst_Forms.moc"
