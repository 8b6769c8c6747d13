// Data-aware widgets driven as a user drives them: typing into the active window,
// leaving with Tab, Escape, clicks; the field's value and the data set's state checked.
#include "UiFixture.h"

#include "data/Field.h"
#include "ui/DBCheckBox.h"
#include "ui/DBComboBox.h"
#include "ui/DBDateEdit.h"
#include "ui/DBEdit.h"
#include "ui/DBImage.h"
#include "ui/DBLookupComboBox.h"
#include "ui/DBMemo.h"
#include "ui/DBNumericEdit.h"
#include "ui/DBRadioGroup.h"
#include "ui/DBSpinEdit.h"
#include "ui/DBText.h"
#include "ui/PromptService.h"

#include <QBuffer>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtTest>

using namespace kavro;

// Qt Test runs each private slot below as one case, calling init before and cleanup after every
// case, so each case starts from a freshly opened window and data set. The widget under test is
// added next to m_other, and focus moving to m_other is how the cases leave a widget.
class tst_DataAwareWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all cases; test mode points the standard locations at test directories, so
    // nothing a widget saves lands in the user's own ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void edit_typedTextIsWrittenOnLeave();
    void edit_escapeRestores();
    void edit_focusLostToMessageBoxDoesNotWrite();
    void edit_postWritesPendingText();
    void edit_readOnlyFieldDropsKeys();
    void edit_noAutoEditDropsKeys();
    void edit_followsScrollAndCancel();
    void edit_displayTextWhenNotFocused();
    void memo_typedTextIsWrittenOnLeave();
    void memo_textFieldHasNoLimit();
    void text_followsTheCursor();
    void spin_editWriteAndEscape();
    void numeric_untouchedValueKeepsItsDecimals();
    void numeric_typedValueIsWritten();
    // Each _data slot fills a table, and the case of the same name without _data runs once per
    // row, reading the columns with QFETCH.
    void numeric_parse_data();
    void numeric_parse();
    void numeric_display_data();
    void numeric_display();
    void date_typedDateIsWritten();
    void date_emptyIsNull();
    void date_invalidIsRefusedAndKeepsFocus();
    void date_calendarPickWrites();
    void edit_upperCase();
    void date_parse_data();
    void date_parse();
    void checkBox_clickWritesConfiguredValues();
    void radioGroup_showsAndWritesItemValues();
    void comboBox_choiceWritesValue();
    void lookupCombo_selectorMovesList();
    void lookupCombo_boundWritesKey();
    void image_showsBlob();
    void dataAware_findsEveryKind();

private:
    // Names the widget so it can be found by objectName and appends it to the window's layout,
    // which makes the window its parent and owner, so the cases never delete it. Returns the
    // concrete type so calls such as isDataModified() need no cast. It needs m_window to have a
    // layout, since layout() is dereferenced unchecked.
    template <class W>
    W *add(W *w, const QString &name)
    {
        w->setObjectName(name);
        m_window->layout()->addWidget(w);
        return w;
    }
    void type(QWidget *w, const QString &text, bool replace = true);
    // A click on the button's own face (a stretched button is wider than what it hits).
    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

    // The data set under test; the assertions read the row values that the fixture puts in it,
    // such as NOME "MESA" on the first row and "CADEIRA" on the second.
    std::unique_ptr<ClientDataSet> m_ds;
    // The DataSource every data-aware widget binds to; its autoEdit setting decides whether a key
    // may put the row into Edit.
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<QWidget> m_window;
    // A plain edit owned by the window through its layout, hence a raw pointer. The cases tab or
    // set focus into it to make the widget under test lose focus to another widget of the same
    // window.
    QLineEdit *m_other = nullptr;
    // Collects the messages the widgets raise; texts() is compared in the invalid-date case. It is
    // made before the window in init and dropped after it in cleanup.
    std::unique_ptr<RecordingPromptService> m_prompts;
};

// The order matters to the cases: the prompt recorder exists before the window opens, and m_other
// is in the layout before any widget a case adds.
void tst_DataAwareWidgets::init()
{
    m_prompts = std::make_unique<RecordingPromptService>();
    openItemsWindow(m_ds, m_source, m_window);
    m_window->setObjectName(QStringLiteral("F_Teste"));
    m_other = add(new QLineEdit, QStringLiteral("Outro"));
}

// The closing check fails a case that leaves a visible top-level window, such as a message box or
// a popup, instead of letting it spill into the next case.
void tst_DataAwareWidgets::cleanup()
{
    closeItemsWindow(m_ds, m_source, m_window);
    m_prompts.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty()
            || std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                            [](QWidget *w) { return w->isVisible(); }));
}

// Types as a user does. The focus is given with MouseFocusReason and then waited for, because it
// can arrive only once the event loop has run. With replace, Ctrl+A and Delete clear the text
// first; without it, End puts the cursor after the current text, so "X" on "MESA" gives "MESAX".
// keyClicks sends one key press per character.
void tst_DataAwareWidgets::type(QWidget *w, const QString &text, bool replace)
{
    w->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(w->hasFocus());
    if (replace) {
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
    } else {
        QTest::keyClick(w, Qt::Key_End);
    }
    QTest::keyClicks(w, text);
}

// The edit writes only when left. The first key puts the row into Edit, but the field keeps "MESA"
// until Tab moves the focus. After the write the row stays in Edit, not posted, and the modified
// flag is cleared.
void tst_DataAwareWidgets::edit_typedTextIsWrittenOnLeave()
{
    auto *edit = add(new DBEdit(m_source.get(), QStringLiteral("NOME")), QStringLiteral("E_Nome"));
    QVERIFY(showActive(*m_window));
    QCOMPARE(edit->text(), QStringLiteral("MESA"));

    type(edit, QStringLiteral("BANCO"));
    QCOMPARE(m_ds->state(), DataSetState::Edit);
    QVERIFY(edit->isDataModified());
    QCOMPARE(m_ds->value(u"NOME").toString(), QStringLiteral("MESA")); // not yet

    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(m_other->hasFocus());
    QCOMPARE(m_ds->value(u"NOME").toString(), QStringLiteral("BANCO"));
    QCOMPARE(m_ds->state(), DataSetState::Edit);
    QVERIFY(!edit->isDataModified());

    // The field's size limits what can be typed.
    type(edit, QStringLiteral("ABCDEFGHIJKLMN"));
    // Fourteen letters are typed and the first ten are kept, so this check pins the NOME field's
    // size at ten.
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFGHIJ"));
}

// Escape puts the field's value back into the text and clears the modified flag, so the Tab that
// follows has nothing to write and NOME is still "MESA".
void tst_DataAwareWidgets::edit_escapeRestores()
{
    auto *edit = add(new DBEdit(m_source.get(), QStringLiteral("NOME")), QStringLiteral("E_Nome"));
    QVERIFY(showActive(*m_window));
    type(edit, QStringLiteral("BANCO"));
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(edit->text(), QStringLiteral("MESA"));
    QVERIFY(!edit->isDataModified());
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(m_ds->value(u"NOME").toString(), QStringLiteral("MESA"));
}

// Focus taken by another window does not count as leaving: the typed text stays pending and the
// modified flag stays set through the box and after the window is active again. Only focus moving
// inside the window writes.
void tst_DataAwareWidgets::edit_focusLostToMessageBoxDoesNotWrite()
{
    auto *edit = add(new DBEdit(m_source.get(), QStringLiteral("NOME")), QStringLiteral("E_Nome"));
    QVERIFY(showActive(*m_window));
    type(edit, QStringLiteral("BANCO"));

    // A message box takes the focus: not a leave, nothing is written.
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Atenção"), QStringLiteral("x"),
                                QMessageBox::Ok, m_window.get());
    QVERIFY(showActive(*box));
    QVERIFY(!edit->hasFocus());
    QCOMPARE(m_ds->value(u"NOME").toString(), QStringLiteral("MESA"));
    QVERIFY(edit->isDataModified());
    // The box is a child of the window but is still a top-level window, so it is deleted before
    // the window is activated again and before cleanup checks for visible windows.
    delete box;
    QVERIFY(showActive(*m_window));
    QCOMPARE(edit->text(), QStringLiteral("BANCO"));
    QVERIFY(edit->isDataModified());

    // Another widget of the window: that is leaving.
    m_other->setFocus(Qt::MouseFocusReason);
    QCOMPARE(m_ds->value(u"NOME").toString(), QStringLiteral("BANCO"));
}

// post() must pick up text typed into a widget that still has the focus. Typing into the NOME edit
// moved focus away from VALOR, which already wrote 7.25, so only "BANCO" is pending when post
// runs.
void tst_DataAwareWidgets::edit_postWritesPendingText()
{
    auto *edit = add(new DBEdit(m_source.get(), QStringLiteral("NOME")), QStringLiteral("E_Nome"));
    auto *valor = add(new DBNumericEdit(m_source.get(), QStringLiteral("VALOR"), 2), QStringLiteral("E_Valor"));
    QVERIFY(showActive(*m_window));
    type(valor, QStringLiteral("7,25"));
    type(edit, QStringLiteral("BANCO"));
    // "Grava" on a toolbar takes no focus: the post itself asks for the pending text.
    m_ds->post();
    QCOMPARE(m_ds->state(), DataSetState::Browse);
    QCOMPARE(m_ds->value(u"NOME").toString(), QStringLiteral("BANCO"));
    QCOMPARE(m_ds->value(u"VALOR").toDouble(), 7.25);
    QVERIFY(!edit->isDataModified());

    // Text that is no value of the field stops the post, and stays to be corrected.
    type(valor, QStringLiteral("1,2,3"));
    // "1,2,3" does not parse, as the numeric_parse table also pins. The post throws DatabaseError,
    // the row stays in Edit and the bad text is left in the widget.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_ds->post());
    QCOMPARE(m_ds->state(), DataSetState::Edit);
    QCOMPARE(valor->text(), QStringLiteral("1,2,3"));
}

// A read-only field swallows the key before any edit starts: replace=false sends only End and "X",
// the text keeps "MESA" and the row stays in Browse.
void tst_DataAwareWidgets::edit_readOnlyFieldDropsKeys()
{
    auto *edit = add(new DBEdit(m_source.get(), QStringLiteral("NOME")), QStringLiteral("E_Nome"));
    m_ds->fieldByName(u"NOME").setReadOnly(true);
    QVERIFY(showActive(*m_window));
    type(edit, QStringLiteral("X"), false);
    QCOMPARE(edit->text(), QStringLiteral("MESA"));
    QCOMPARE(m_ds->state(), DataSetState::Browse);
}

// With autoEdit off, a key cannot start an edit. The text stays "MESA" and the row stays in Browse
// until edit() is called in code, after which the same "X" is appended.
void tst_DataAwareWidgets::edit_noAutoEditDropsKeys()
{
    auto *edit = add(new DBEdit(m_source.get(), QStringLiteral("NOME")), QStringLiteral("E_Nome"));
    m_source->setAutoEdit(false);
    QVERIFY(showActive(*m_window));
    type(edit, QStringLiteral("X"), false);
    QCOMPARE(edit->text(), QStringLiteral("MESA"));
    QCOMPARE(m_ds->state(), DataSetState::Browse);
    // Once the screen puts the row into edit, typing goes in.
    m_ds->edit();
    type(edit, QStringLiteral("X"), false);
    QCOMPARE(edit->text(), QStringLiteral("MESAX"));
}

// The edit follows the cursor and the data set's state. next() shows the second row, cancel()
// brings back that row's value after a written change, and it also drops text that was typed but
// not yet written. close() leaves the edit empty.
void tst_DataAwareWidgets::edit_followsScrollAndCancel()
{
    auto *edit = add(new DBEdit(m_source.get(), QStringLiteral("NOME")), QStringLiteral("E_Nome"));
    QVERIFY(showActive(*m_window));
    m_ds->next();
    QCOMPARE(edit->text(), QStringLiteral("CADEIRA"));
    type(edit, QStringLiteral("BANCO"));
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(m_ds->value(u"NOME").toString(), QStringLiteral("BANCO"));
    m_ds->cancel();
    QCOMPARE(edit->text(), QStringLiteral("CADEIRA"));
    // Typed and not yet written: a cancel drops it too.
    type(edit, QStringLiteral("SOFÁ"));
    m_ds->cancel();
    QCOMPARE(edit->text(), QStringLiteral("CADEIRA"));
    QVERIFY(!edit->isDataModified());
    m_ds->close();
    QCOMPARE(edit->text(), QString());
}

// When unfocused, the edit shows the field's display format; when focused, it shows the plain edit
// text. The last row holds 1234.5: shown as "1.234,50", then "1234,5" in focus. End and "1" give
// "1234,51", which Tab writes as 1234.51 and shows again as "1.234,51".
void tst_DataAwareWidgets::edit_displayTextWhenNotFocused()
{
    m_ds->fieldByName(u"VALOR").setDisplayFormat(QStringLiteral("##,###,##0.00"));
    m_ds->last();
    auto *edit = add(new DBEdit(m_source.get(), QStringLiteral("VALOR")), QStringLiteral("E_Valor"));
    QVERIFY(showActive(*m_window));
    QCOMPARE(edit->text(), QStringLiteral("1.234,50"));
    edit->setFocus(Qt::TabFocusReason);
    QCOMPARE(edit->text(), QStringLiteral("1234,5"));
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("1"));
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(m_ds->value(u"VALOR").toDouble(), 1234.51);
    QCOMPARE(edit->text(), QStringLiteral("1.234,51"));
}

// Return adds a line inside the memo instead of leaving it, while Tab still moves the focus on.
// OBS is null on this row until the leave writes both lines joined by "\n".
void tst_DataAwareWidgets::memo_typedTextIsWrittenOnLeave()
{
    auto *memo = add(new DBMemo(m_source.get(), QStringLiteral("OBS")), QStringLiteral("M_Obs"));
    QVERIFY(showActive(*m_window));
    memo->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(memo, QStringLiteral("linha 1"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("linha 2"));
    QCOMPARE(m_ds->state(), DataSetState::Edit);
    QVERIFY(m_ds->value(u"OBS").isNull());
    QTest::keyClick(memo, Qt::Key_Tab);
    QVERIFY(m_other->hasFocus());
    QCOMPARE(m_ds->value(u"OBS").toString(), QStringLiteral("linha 1\nlinha 2"));
}

// Forty thousand characters go in with one Ctrl+V paste, and the whole string must reach the
// field, so no length cap is taken from the field.
void tst_DataAwareWidgets::memo_textFieldHasNoLimit()
{
    auto *memo = add(new DBMemo(m_source.get(), QStringLiteral("OBS")), QStringLiteral("M_Obs"));
    QVERIFY(showActive(*m_window));
    memo->setFocus(Qt::MouseFocusReason);
    // Longer than any single-line edit takes.
    const QString longText(40000, u'a');
    QGuiApplication::clipboard()->setText(longText);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Tab);
    QCOMPARE(m_ds->value(u"OBS").toString(), longText);
}

// DBText only shows the value. The first row's VALOR, 33.3333 by the numeric case, shows as
// "33,33" with ",0.00", and the last row shows "1.234,50". A click and a key leave the row in
// Browse. A value set in code while editing shows at once as "7,00", so the label follows field
// changes as well as cursor moves.
void tst_DataAwareWidgets::text_followsTheCursor()
{
    m_ds->fieldByName(u"VALOR").setDisplayFormat(QStringLiteral(",0.00"));
    auto *label = add(new DBText(m_source.get(), QStringLiteral("VALOR")), QStringLiteral("L_Valor"));
    QVERIFY(showActive(*m_window));
    QCOMPARE(label->text(), QStringLiteral("33,33"));
    m_ds->last();
    QCOMPARE(label->text(), QStringLiteral("1.234,50"));
    // Only shown: a click and keys change nothing.
    QTest::mouseClick(label, Qt::LeftButton);
    QTest::keyClicks(label, QStringLiteral("9"));
    QCOMPARE(m_ds->state(), DataSetState::Browse);
    m_ds->edit();
    m_ds->fieldByName(u"VALOR").setValue(7);
    QCOMPARE(label->text(), QStringLiteral("7,00"));
    m_ds->cancel();
}

// The spin edit has range 1 to 12. A null ID_GRUPO shows the minimum, 1, and two Up keys give 3.
// The first step puts the row into Edit, but the field stays null until Tab writes 3.
void tst_DataAwareWidgets::spin_editWriteAndEscape()
{
    auto *spin = add(new DBSpinEdit(m_source.get(), QStringLiteral("ID_GRUPO"), 1, 12), QStringLiteral("SE_Mes"));
    QVERIFY(showActive(*m_window));
    QCOMPARE(spin->value(), 1); // null shows the minimum
    spin->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(spin->hasFocus());
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->value(), 3);
    QCOMPARE(m_ds->state(), DataSetState::Edit);
    QVERIFY(m_ds->value(u"ID_GRUPO").isNull()); // not before leaving
    QTest::keyClick(spin, Qt::Key_Tab);
    QCOMPARE(m_ds->value(u"ID_GRUPO").toInt(), 3);
    // Beyond the range nothing changes; Escape brings the field's value back.
    spin->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(spin->hasFocus());
    // From 3, PageUp goes past the range and stops at the maximum, 12. Escape then shows the
    // field's 3 again, and Tab writes 3 once more.
    QTest::keyClick(spin, Qt::Key_PageUp);
    QCOMPARE(spin->value(), 12);
    QTest::keyClick(spin, Qt::Key_Escape);
    QCOMPARE(spin->value(), 3);
    QTest::keyClick(spin, Qt::Key_Tab);
    QCOMPARE(m_ds->value(u"ID_GRUPO").toInt(), 3);
    // It follows the cursor.
    m_ds->post();
    m_ds->next();
    QCOMPARE(spin->value(), 1);
}

// The stored 33.3333 is shown with two decimals as "33,33", while value() keeps all four. Entering
// and leaving without a key writes nothing back, so after the post VALOR is still 33.3333 and
// changeCount() is 0.
void tst_DataAwareWidgets::numeric_untouchedValueKeepsItsDecimals()
{
    auto *edit = add(new DBNumericEdit(m_source.get(), QStringLiteral("VALOR"), 2), QStringLiteral("E_Valor"));
    QVERIFY(showActive(*m_window));
    QCOMPARE(edit->text(), QStringLiteral("33,33"));
    QCOMPARE(edit->value(), 33.3333);
    m_ds->edit();
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_Tab);
    m_ds->post();
    QCOMPARE(m_ds->value(u"VALOR").toDouble(), 33.3333);
    QCOMPARE(m_ds->changeCount(), 0);
}

// The value typed is written with every decimal it has: "1.234,567" becomes 1234.567 in the field,
// while the unfocused text rounds to two decimals, "1.234,57". Letters are dropped as they are
// typed, so "a5b" leaves "5". An empty text reads as 0 through value() but writes null to the
// field.
void tst_DataAwareWidgets::numeric_typedValueIsWritten()
{
    auto *edit = add(new DBNumericEdit(m_source.get(), QStringLiteral("VALOR"), 2), QStringLiteral("E_Valor"));
    edit->setThousandsSeparator(true);
    QVERIFY(showActive(*m_window));
    type(edit, QStringLiteral("1.234,567"));
    QCOMPARE(edit->value(), 1234.567);
    QTest::keyClick(edit, Qt::Key_Tab);
    // What was typed, not what the two decimals show.
    QCOMPARE(m_ds->value(u"VALOR").toDouble(), 1234.567);
    QCOMPARE(edit->text(), QStringLiteral("1.234,57"));
    // Letters are not part of a number.
    type(edit, QStringLiteral("a5b"));
    QCOMPARE(edit->text(), QStringLiteral("5"));
    // Empty: the field becomes null, the value reads 0.
    type(edit, QString());
    QCOMPARE(edit->value(), 0.0);
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(m_ds->value(u"VALOR").isNull());
}

// parse takes a comma or a point as the decimal sign and dots as grouping before a comma. Blank
// text parses as success with a null value. Letters or a second comma fail.
void tst_DataAwareWidgets::numeric_parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("comma") << "1234,5" << true << QVariant(1234.5);
    QTest::newRow("grouped") << "1.234,5" << true << QVariant(1234.5);
    QTest::newRow("point") << "1234.5" << true << QVariant(1234.5);
    QTest::newRow("negative") << "-0,25" << true << QVariant(-0.25);
    QTest::newRow("empty") << "  " << true << QVariant();
    QTest::newRow("letters") << "12a" << false << QVariant();
    QTest::newRow("two commas") << "1,2,3" << false << QVariant();
}

// parsed starts as the opposite of the expected result, so a parse that never sets the flag fails
// the compare. The value is checked only for rows that should parse.
void tst_DataAwareWidgets::numeric_parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QVariant, value);
    bool parsed = !ok;
    const QVariant v = DBNumericEdit::parse(text, &parsed);
    QCOMPARE(parsed, ok);
    if (ok) {
        QCOMPARE(v.isNull(), value.isNull());
        if (!value.isNull())
            QCOMPARE(v.toDouble(), value.toDouble());
    }
}

// The tie rows pin rounding to the even last digit: 2.665 becomes "2,66" and 2.675 becomes "2,68",
// and with three decimals 33.3335 becomes "33,334". Grouping puts a dot every three digits before
// the comma.
void tst_DataAwareWidgets::numeric_display_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("thousands");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("two") << 2 << false << 1234.5 << "1234,50";
    QTest::newRow("grouped") << 2 << true << 1234567.891 << "1.234.567,89";
    QTest::newRow("none") << 0 << false << 48.0 << "48";
    QTest::newRow("half even down") << 2 << false << 2.665 << "2,66";
    QTest::newRow("half even up") << 2 << false << 2.675 << "2,68";
    QTest::newRow("three") << 3 << true << 33.3335 << "33,334";
}

// An edit bound to nothing is enough here: textFor formats from the decimals and thousands
// settings alone.
void tst_DataAwareWidgets::numeric_display()
{
    QFETCH(int, decimals);
    QFETCH(bool, thousands);
    QFETCH(double, value);
    QFETCH(QString, text);
    DBNumericEdit edit;
    edit.setDecimals(decimals);
    edit.setThousandsSeparator(thousands);
    QCOMPARE(edit.textFor(value), text);
}

// On the second row DATA is null, so the edit starts empty. Home and eight digits fill the
// day/month/year mask as "05/03/2024". The first digit starts the edit, and Tab writes midnight
// UTC of 5 March 2024.
void tst_DataAwareWidgets::date_typedDateIsWritten()
{
    m_ds->next(); // DATA is null here
    auto *edit = add(new DBDateEdit(m_source.get(), QStringLiteral("DATA")), QStringLiteral("E_Data"));
    QVERIFY(showActive(*m_window));
    QVERIFY(edit->isEmptyDate());
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, QStringLiteral("05032024"));
    QCOMPARE(edit->text(), QStringLiteral("05/03/2024"));
    QCOMPARE(m_ds->state(), DataSetState::Edit);
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(m_ds->value(u"DATA").toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC));
}

// The first row's DATA shows "31/01/2024". Select all and Delete leave an empty date, which Tab
// writes as null, not as an invalid date.
void tst_DataAwareWidgets::date_emptyIsNull()
{
    auto *edit = add(new DBDateEdit(m_source.get(), QStringLiteral("DATA")), QStringLiteral("E_Data"));
    QVERIFY(showActive(*m_window));
    QCOMPARE(edit->text(), QStringLiteral("31/01/2024"));
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QVERIFY(edit->isEmptyDate());
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(m_ds->value(u"DATA").isNull());
}

// An impossible date is refused on leaving. One message with the typed text is recorded, the focus
// comes back to the edit (after the event loop, hence QTRY), the text stays pending, and the field
// keeps 31 January 2024.
void tst_DataAwareWidgets::date_invalidIsRefusedAndKeepsFocus()
{
    auto *edit = add(new DBDateEdit(m_source.get(), QStringLiteral("DATA")), QStringLiteral("E_Data"));
    QVERIFY(showActive(*m_window));
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, QStringLiteral("31022024"));
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("'31/02/2024' não é uma data válida")});
    QTRY_VERIFY(edit->hasFocus());
    QVERIFY(edit->isDataModified());
    QCOMPARE(m_ds->value(u"DATA").toDateTime().date(), QDate(2024, 1, 31));
}

// F4 opens a child popup named "calendarPopup" whose calendar starts on the field's date. Emitting
// activated acts as a user choosing a day, which closes and destroys the popup and writes the date
// at once, without a Tab, leaving the row in Edit.
void tst_DataAwareWidgets::date_calendarPickWrites()
{
    auto *edit = add(new DBDateEdit(m_source.get(), QStringLiteral("DATA")), QStringLiteral("E_Data"));
    QVERIFY(showActive(*m_window));
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_F4);
    auto *popup = edit->findChild<QWidget *>(QStringLiteral("calendarPopup"));
    QVERIFY(popup && popup->isVisible());
    auto *calendar = popup->findChild<QCalendarWidget *>();
    QCOMPARE(calendar->selectedDate(), QDate(2024, 1, 31));
    emit calendar->activated(QDate(2024, 2, 29));
    QTRY_VERIFY(!edit->findChild<QWidget *>(QStringLiteral("calendarPopup")));
    QCOMPARE(edit->text(), QStringLiteral("29/02/2024"));
    QCOMPARE(m_ds->value(u"DATA").toDateTime().date(), QDate(2024, 2, 29));
    QCOMPARE(m_ds->state(), DataSetState::Edit);

    // Typed with its slashes, as a user may (the offscreen platform does not give the
    // window back its activation when a popup closes, a window manager does).
    QVERIFY(showActive(*m_window));
    // The focus is still on the edit after the popup closed, so the typing below reaches it.
    QCOMPARE(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, QStringLiteral("01/12/2023"));
    QCOMPARE(edit->text(), QStringLiteral("01/12/2023"));
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(m_ds->value(u"DATA").toDateTime().date(), QDate(2023, 12, 1));
}

// Lower-case keys show and are written in upper case, "sofa" to "SOFA".
void tst_DataAwareWidgets::edit_upperCase()
{
    auto *edit = add(new DBEdit(m_source.get(), QStringLiteral("NOME")), QStringLiteral("E_Nome"));
    edit->setUpperCase(true);
    QVERIFY(showActive(*m_window));
    type(edit, QStringLiteral("sofa"));
    QCOMPARE(edit->text(), QStringLiteral("SOFA"));
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(m_ds->value(u"NOME").toString(), QStringLiteral("SOFA"));
}

// Dates are day/month/year, with or without slashes, and a two-digit year "24" means 2024. An
// untouched mask parses as success with a null date. A day that does not exist, or a half-typed
// year, fails with a null date.
void tst_DataAwareWidgets::date_parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDate>("date");
    QTest::newRow("masked") << "05/03/2024" << true << QDate(2024, 3, 5);
    QTest::newRow("digits") << "05032024" << true << QDate(2024, 3, 5);
    QTest::newRow("two-digit year") << "05/03/24" << true << QDate(2024, 3, 5);
    QTest::newRow("empty mask") << "  /  /    " << true << QDate();
    QTest::newRow("no such day") << "31/02/2024" << false << QDate();
    QTest::newRow("half typed") << "05/03/2" << false << QDate();
    QTest::newRow("leap day") << "29/02/2024" << true << QDate(2024, 2, 29);
}

// parsed starts inverted, as in numeric_parse. The date is compared on every row, so a failed
// parse must also return a null QDate.
void tst_DataAwareWidgets::date_parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QDate, date);
    bool parsed = !ok;
    const QDate d = DBDateEdit::parseDate(text, &parsed);
    QCOMPARE(parsed, ok);
    QCOMPARE(d, date);
}

// By default a cleared ATIVO box writes 0. setValues gives SITUACAO the strings written for
// checked and cleared. Both boxes start checked on the first row, each click writes at once and
// puts the row into Edit, and after the post the second row shows both boxes cleared.
void tst_DataAwareWidgets::checkBox_clickWritesConfiguredValues()
{
    auto *check = add(new DBCheckBox(QStringLiteral("Ativo"), m_source.get(), QStringLiteral("ATIVO")),
                      QStringLiteral("C_Ativo"));
    auto *situacao = add(new DBCheckBox(QStringLiteral("Ativos"), m_source.get(), QStringLiteral("SITUACAO")),
                         QStringLiteral("C_Situacao"));
    situacao->setValues(QStringLiteral("ATIVOS"), QStringLiteral("BAIXADOS"));
    QVERIFY(showActive(*m_window));
    QVERIFY(check->isChecked());
    QVERIFY(situacao->isChecked());
    click(check);
    QCOMPARE(m_ds->state(), DataSetState::Edit);
    QCOMPARE(m_ds->value(u"ATIVO").toInt(), 0);
    click(situacao);
    QCOMPARE(m_ds->value(u"SITUACAO").toString(), QStringLiteral("BAIXADOS"));
    m_ds->post();
    m_ds->next();
    QVERIFY(!check->isChecked());
    QVERIFY(!situacao->isChecked());

    // A read-only field does not toggle.
    m_ds->fieldByName(u"ATIVO").setReadOnly(true);
    click(check);
    QVERIFY(!check->isChecked());
    QCOMPARE(m_ds->state(), DataSetState::Browse);
}

// Item values map the field to a button: "Ativa" holds 1 and "Cancelada" holds 0. So the second
// row's ATIVO 0 checks index 1, and a click on button 0 writes 1 at once. cancel() brings index 1
// back, and a value held by no item, 7, gives index -1.
void tst_DataAwareWidgets::radioGroup_showsAndWritesItemValues()
{
    m_ds->next(); // ATIVO 0
    auto *group = add(new DBRadioGroup(QStringLiteral("Situação"), m_source.get(), QStringLiteral("ATIVO")),
                      QStringLiteral("RG_Ativo"));
    group->setItems({QStringLiteral("Ativa"), QStringLiteral("Cancelada")}, {1, 0});
    QVERIFY(showActive(*m_window));
    QCOMPARE(group->itemIndex(), 1);
    click(group->button(0));
    QCOMPARE(group->itemIndex(), 0);
    QCOMPARE(m_ds->value(u"ATIVO").toInt(), 1);
    QCOMPARE(m_ds->state(), DataSetState::Edit);
    m_ds->cancel();
    QCOMPARE(group->itemIndex(), 1);
    // A value no item has checks none.
    m_ds->edit();
    m_ds->fieldByName(u"ATIVO").setValue(7);
    QCOMPARE(group->itemIndex(), -1);
}

// Items pair shown texts with stored values. The first row's "ATIVOS" selects index 0, and Down
// selects index 1 and writes "BAIXADOS" at once, with no leave. cancel() selects index 0 again.
void tst_DataAwareWidgets::comboBox_choiceWritesValue()
{
    auto *combo = add(new DBComboBox(m_source.get(), QStringLiteral("SITUACAO")), QStringLiteral("CB_Situacao"));
    combo->setItems({QStringLiteral("Ativo"), QStringLiteral("Baixado")},
                    {QStringLiteral("ATIVOS"), QStringLiteral("BAIXADOS")});
    QVERIFY(showActive(*m_window));
    QCOMPARE(combo->currentIndex(), 0);
    combo->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(m_ds->value(u"SITUACAO").toString(), QStringLiteral("BAIXADOS"));
    m_ds->cancel();
    QCOMPARE(combo->currentIndex(), 0);
}

// Rows are appended as codes 3, 1 and 12, so the list keeps that order: row 0 is BETA, row 1 is
// ALFA and row 2 is GAMA. The combo stays unbound; it only moves the list's cursor and reports
// keys through its signals.
void tst_DataAwareWidgets::lookupCombo_selectorMovesList()
{
    // The company list: "Código" kept, "Nome" shown.
    ClientDataSet empresas;
    empresas.createDataSet({column(QStringLiteral("Código"), FieldType::Int64, pgtype::Numeric),
                            column(QStringLiteral("Nome"), FieldType::String, pgtype::Text)});
    for (const auto &[codigo, nome] : {std::pair{3, "03 - BETA"}, std::pair{1, "01 - ALFA"}, std::pair{12, "12 - GAMA"}}) {
        empresas.append();
        empresas.fieldByName(u"Código").setValue(codigo);
        empresas.fieldByName(u"Nome").setValue(QString::fromUtf8(nome));
        empresas.post();
    }
    empresas.first();
    DataSource dsEmpresa(&empresas);
    auto *combo = add(new DBLookupComboBox, QStringLiteral("dblEmpresa"));
    combo->setListSource(&dsEmpresa);
    combo->setKeyField(QStringLiteral("Código"));
    combo->setListField(QStringLiteral("Nome"));
    QVERIFY(showActive(*m_window));
    QCOMPARE(combo->count(), 3);

    QSignalSpy changed(combo, &DBLookupComboBox::keyValueChanged);
    // Key 12 finds row 2: the combo shows GAMA, the list cursor moves to row 2 and keyValueChanged
    // fires once.
    combo->setKeyValue(12);
    QCOMPARE(combo->currentText(), QStringLiteral("12 - GAMA"));
    QCOMPARE(empresas.currentRow(), 2);
    QCOMPARE(changed.count(), 1);

    // A company not in the list: nothing shown, the list stays.
    combo->setKeyValue(99);
    QCOMPARE(combo->currentText(), QString());
    QVERIFY(combo->keyValue().isNull());
    QCOMPARE(empresas.currentRow(), 2);

    // The user picks with the keyboard.
    QSignalSpy chosen(combo, &DBLookupComboBox::keyChosen);
    // setKeyValue(3) does not emit keyChosen, since the spy counts exactly one after the key
    // press. Down from row 0, code 3, moves to row 1, code 1, which is read as a 64-bit integer
    // because the column is Int64.
    combo->setKeyValue(3);
    combo->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(combo->keyValue().toLongLong(), 1);
    QCOMPARE(empresas.value(u"Nome").toString(), QStringLiteral("01 - ALFA"));
    // The combo, owned by the window, lives until cleanup, while empresas and dsEmpresa are locals
    // destroyed when this case returns.
    combo->setListSource(nullptr); // before the list goes
}

// Bound to ID_GRUPO, the lookup writes the chosen key into the main data set. A null ID_GRUPO
// selects nothing, and Down picks the first list row, writing ID 1 at once and showing "MÓVEIS".
void tst_DataAwareWidgets::lookupCombo_boundWritesKey()
{
    ClientDataSet grupos;
    grupos.createDataSet({column(QStringLiteral("ID"), FieldType::Int32, pgtype::Numeric),
                          column(QStringLiteral("NOME"), FieldType::String, pgtype::Text)});
    for (int id : {1, 2}) {
        grupos.append();
        grupos.fieldByName(u"ID").setValue(id);
        grupos.fieldByName(u"NOME").setValue(id == 1 ? QStringLiteral("MÓVEIS") : QStringLiteral("VEÍCULOS"));
        grupos.post();
    }
    DataSource dsGrupo(&grupos);
    auto *combo = add(new DBLookupComboBox, QStringLiteral("dblGrupo"));
    combo->setListSource(&dsGrupo);
    combo->setKeyField(QStringLiteral("ID"));
    combo->setListField(QStringLiteral("NOME"));
    combo->bind(m_source.get(), QStringLiteral("ID_GRUPO"));
    QVERIFY(showActive(*m_window));
    QCOMPARE(combo->currentIndex(), -1); // ID_GRUPO is null
    combo->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(m_ds->state(), DataSetState::Edit);
    QCOMPARE(m_ds->value(u"ID_GRUPO").toInt(), 1);
    QCOMPARE(combo->currentText(), QStringLiteral("MÓVEIS"));
    // The local list and its source die at the end of the case, before the window does.
    combo->setListSource(nullptr);
}

// The image follows the field's bytes while editing. A 40 by 20 JPEG written into FOTO decodes to
// that size, bytes that do not decode give a null image, and cancel() brings back the row's empty
// FOTO.
void tst_DataAwareWidgets::image_showsBlob()
{
    auto *image = add(new DBImage(m_source.get(), QStringLiteral("FOTO")), QStringLiteral("I_Foto"));
    QVERIFY(showActive(*m_window));
    QVERIFY(image->image().isNull());
    // The picture is saved as JPEG into a byte array through a QBuffer, giving the bytes a blob
    // field holds.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "JPG"));
    m_ds->edit();
    m_ds->fieldByName(u"FOTO").setValue(jpeg);
    QCOMPARE(image->image().size(), QSize(40, 20));
    // Bytes that are no picture show nothing.
    m_ds->fieldByName(u"FOTO").setValue(QByteArray("not a picture"));
    QVERIFY(image->image().isNull());
    m_ds->cancel();
    QVERIFY(image->image().isNull());
}

// DataAware::of must find the data-aware interface of each of the eleven widget kinds. Binding
// through that interface to NOME must give the same Field object findField returns. Each widget
// has no parent, so it is deleted here, and a plain QLineEdit must give null.
void tst_DataAwareWidgets::dataAware_findsEveryKind()
{
    const QList<QWidget *> widgets = {new DBEdit, new DBMemo, new DBCheckBox, new DBRadioGroup,
                                      new DBComboBox, new DBLookupComboBox, new DBDateEdit,
                                      new DBNumericEdit, new DBImage, new DBSpinEdit, new DBText};
    for (QWidget *w : widgets) {
        DataAware *aware = DataAware::of(w);
        // The class name becomes the failure message, so a failing case names the widget kind
        // without its interface.
        QVERIFY2(aware, w->metaObject()->className());
        aware->bind(m_source.get(), QStringLiteral("NOME"));
        QCOMPARE(aware->field(), m_ds->findField(u"NOME"));
        delete w;
    }
    QVERIFY(!DataAware::of(m_other));
}

// Creates the application object and runs every private slot as a case.
QTEST_MAIN(tst_DataAwareWidgets)
#include "tst_DataAwareWidgets.moc"
