/*
 * Tests the document-number checks and the number-entry mode of the data-bound edit. Table-driven
 * cases and randomly generated numbers are checked against the reference rule in publishedDigit.
 * Widget tests build a Screen, which binds the edit to a one-record dataset and adds a second line
 * edit that focus can move to. Each test then types into the edit, moves focus, and reads back the
 * stored field, the recorded prompts and the focus.
 */
#include "components/kxDBEdit.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ui/PromptService.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace kavro;
using V = TkxDBEdit::Tmerivant;

namespace {

// Check digits by the published rule: weights counting down to 2, a remainder below 2
// gives 0, otherwise 11 minus the remainder.
int publishedDigit(const QList<int> &digits, const QList<int> &weights)
{
    // The sum pairs each digit with the weight at the same index, so weights must be at least as
    // long as digits. For digits 1,1,1,4,4,4,7,7,7 and weights 10..2 the sum is 162, 162 % 11 = 8,
    // and the digit is 11 - 8 = 3.
    int s = 0;
    for (int i = 0; i < digits.size(); ++i)
        s += digits[i] * weights[i];
    const int r = s % 11;
    return r < 2 ? 0 : 11 - r;
}

// Turns each value 0..9 into its digit character, so {1,2} gives "12"; values outside that range
// would give other characters.
QString digitsText(const QList<int> &d)
{
    QString s;
    for (int x : d)
        s += QChar(u'0' + x);
    return s;
}

// Builds a shown, active dialog with the edit bound to the DOCUMENTO column and a plain line edit
// that focus can leave to.
struct Screen
{
    Screen()
    {
        Column doc;
        doc.serverName = QStringLiteral("documento");
        doc.name = QStringLiteral("DOCUMENTO");
        doc.type = FieldType::String;
        doc.oid = pgtype::VarChar;
        // By the PostgreSQL varchar convention the type modifier is the length plus 4, so this
        // declares a 20-character column.
        doc.typmod = 20 + 4;
        cds.createDataSet({doc});
        // One posted record gives the edit a current row to display and write into.
        cds.append();
        cds.post();
        cds.mergeChangeLog();
        source.setDataSet(&cds);
        window.setObjectName(QStringLiteral("F_Teste"));
        auto *layout = new QVBoxLayout(&window);
        edit = new TkxDBEdit(&window);
        edit->setObjectName(QStringLiteral("DBEdit_Documento"));
        edit->bind(&source, QStringLiteral("DOCUMENTO"));
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        // The window must be shown and active for focus changes and simulated keys to reach the
        // edit; tests also wait on qWaitForWindowActive.
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }
    ClientDataSet cds;
    DataSource source;
    QDialog window;
    TkxDBEdit *edit;
    QLineEdit *other;
};

} // namespace

class tst_ValidatedEdit : public QObject
{
    Q_OBJECT

private slots:
    // Every row expects either true or false. Empty text and text made only of separators are
    // expected to pass, as are repeated-digit numbers.
    void cpf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("formatted") << "529.982.247-25" << true;
        QTest::newRow("bare") << "11144477735" << true;
        QTest::newRow("with blanks") << " 390 533 447 05 " << true;
        QTest::newRow("all zeros") << "000.000.000-00" << true;
        QTest::newRow("all ones") << "111.111.111-11" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("formatting only") << " .-. " << true;
        QTest::newRow("wrong second digit") << "529.982.247-24" << false;
        QTest::newRow("wrong first digit") << "529.982.247-35" << false;
        QTest::newRow("slash") << "123.456.789/09" << false;
        QTest::newRow("ten digits") << "5299822472" << false;
        QTest::newRow("twelve digits") << "529982247250" << false;
        QTest::newRow("letter") << "529.982.247-2A5" << false;
    }
    void cpf()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // ValidaCPF is called without an object, so each row needs no widget.
        QCOMPARE(V::ValidaCPF(text), valid);
    }

    // The last row shows that a valid 11-digit CPF is refused by the 14-digit check.
    void cnpj_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("formatted") << "11.222.333/0001-81" << true;
        QTest::newRow("bare") << "11444777000161" << true;
        QTest::newRow("another") << "60.746.948/0001-12" << true;
        QTest::newRow("all zeros") << "00.000.000/0000-00" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("formatting only") << "./- " << true;
        QTest::newRow("wrong second digit") << "11.222.333/0001-82" << false;
        QTest::newRow("wrong first digit") << "11.222.333/0001-91" << false;
        QTest::newRow("thirteen digits") << "1122233300018" << false;
        QTest::newRow("fifteen digits") << "112223330001810" << false;
        QTest::newRow("letters") << "12.ABC.345/01DE-35" << false;
        QTest::newRow("a CPF") << "529.982.247-25" << false;
    }
    void cnpj()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(V::ValidaCNPJ(text), valid);
    }

    // The weights of the check agree with the published rule on many numbers.
    void agreesWithPublishedRule()
    {
        // A fixed seed makes every run use the same 2000 numbers, so any failure can be repeated.
        QRandomGenerator rng(20261216);
        for (int n = 0; n < 2000; ++n) {
            QList<int> cpf;
            for (int i = 0; i < 9; ++i)
                cpf.append(int(rng.bounded(10)));
            // The second check digit is computed over ten digits, including the first check digit
            // just appended. With 11144477 and 7, the digits are 3 and then 5, which gives the
            // "bare" row above.
            cpf.append(publishedDigit(cpf, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
            cpf.append(publishedDigit(cpf, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
            QVERIFY2(V::ValidaCPF(digitsText(cpf)), qPrintable(digitsText(cpf)));
            // Adding 1 + (0..8) modulo 10 moves the last digit by 1 to 9, so it always differs
            // from the correct digit. For example, 5 + 1 + 8 = 14, which gives 4.
            cpf[10] = (cpf[10] + 1 + int(rng.bounded(9))) % 10;
            QVERIFY2(!V::ValidaCPF(digitsText(cpf)), qPrintable(digitsText(cpf)));

            QList<int> cnpj;
            for (int i = 0; i < 12; ++i)
                cnpj.append(int(rng.bounded(10)));
            // The CNPJ weights run 5..2 and then 9..2, and the second pass adds a leading 6 for
            // the 13th digit.
            cnpj.append(publishedDigit(cnpj, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
            cnpj.append(publishedDigit(cnpj, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
            QVERIFY2(V::ValidaCNPJ(digitsText(cnpj)), qPrintable(digitsText(cnpj)));
            cnpj[12] = (cnpj[12] + 1 + int(rng.bounded(9))) % 10;
            QVERIFY2(!V::ValidaCNPJ(digitsText(cnpj)), qPrintable(digitsText(cnpj)));
        }
    }

    void numberMode()
    {
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.edit->MerivantOptions()->setNumber(true);
        s.edit->setFocus();
        // The expected "1,52" shows that the minus sign, the dots and the letter are dropped and
        // only the comma is kept.
        QTest::keyClicks(s.edit, QStringLiteral("-1.5a.,2"));
        QCOMPARE(s.edit->text(), QStringLiteral("1,52"));
        QTest::keyClick(s.edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(s.edit, Qt::Key_Backspace);
        QCOMPARE(s.edit->text(), QStringLiteral("1,5"));
        // Moving focus away is what writes the edit's text into the field.
        s.other->setFocus();
        QCOMPARE(s.cds.fieldByName(u"DOCUMENTO").asString(), QStringLiteral("1,5"));
    }

    // Escape is no character of a number: it restores the field's value and, with nothing
    // pending, reaches the form, which closes.
    void numberModeEscape()
    {
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        // The stored value is set before number mode is switched on, so Escape has a field value
        // to restore.
        s.cds.edit();
        s.cds.fieldByName(u"DOCUMENTO").setValue(QStringLiteral("7"));
        s.cds.post();
        s.edit->MerivantOptions()->setNumber(true);
        s.edit->setFocus();
        // End puts the cursor after "7", so the typed digits are appended.
        QTest::keyClick(s.edit, Qt::Key_End);
        QTest::keyClicks(s.edit, QStringLiteral("12"));
        QCOMPARE(s.edit->text(), QStringLiteral("712"));
        QTest::keyClick(s.edit, Qt::Key_Escape);
        QCOMPARE(s.edit->text(), QStringLiteral("7"));
        QVERIFY(!s.edit->isDataModified());
        QVERIFY(s.window.isVisible());
        QTest::keyClick(s.edit, Qt::Key_Escape);
        QVERIFY(!s.window.isVisible());
        QCOMPARE(s.cds.fieldByName(u"DOCUMENTO").asString(), QStringLiteral("7"));
    }

    // A refused number is reported, still written, and the user is put back on it.
    void exitCheck_data()
    {
        // The type is carried as an int and cast back to TTipo in the test.
        QTest::addColumn<int>("types");
        QTest::addColumn<bool>("validate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad CPF") << int(TTipo::Cpf) << true << "529.982.247-24" << TkxDBEdit::cpfInvalid;
        QTest::newRow("bad CNPJ") << int(TTipo::Cnpj) << true << "11.222.333/0001-82" << TkxDBEdit::cnpjInvalid;
        QTest::newRow("good CPF") << int(TTipo::Cpf) << true << "529.982.247-25" << QString();
        // With validation off, even an invalid number leaves without a prompt.
        QTest::newRow("no validation") << int(TTipo::Cpf) << false << "123" << QString();
        QTest::newRow("normal") << int(TTipo::Normal) << true << "123" << QString();
    }
    void exitCheck()
    {
        QFETCH(int, types);
        QFETCH(bool, validate);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // The recorder is created before the screen, so it catches any prompt raised when focus
        // leaves.
        RecordingPromptService prompts;
        Screen s;
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.edit->MerivantOptions()->setTypes(TTipo(types));
        s.edit->MerivantOptions()->setValidate(validate);
        s.edit->setFocus();
        QTest::keyClicks(s.edit, text);
        s.other->setFocus();
        // The text reaches the field whether or not it was refused.
        QCOMPARE(s.cds.fieldByName(u"DOCUMENTO").asString(), text);
        if (message.isEmpty()) {
            QVERIFY(prompts.entries.isEmpty());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(s.other));
        } else {
            QCOMPARE(prompts.texts(), QStringList{message});
            QCOMPARE(prompts.entries[0].icon, PromptService::Icon::Warning);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(s.edit));
            // The whole typed text is selected, so the user can retype over it.
            QCOMPARE(s.edit->selectedText(), text);
        }
    }

    void optionsDefaults()
    {
        TkxDBEdit edit;
        V *o = edit.MerivantOptions();
        QVERIFY(!o->Number());
        QVERIFY(!o->Validate());
        QVERIFY(o->Types() == TTipo::Normal);
        // The test expects Required to read false even after setRequired(true).
        o->setRequired(true);
        QVERIFY(!o->Required());
    }
};

// QTEST_MAIN provides the QApplication that the widget tests need; the moc include supplies the
// Q_OBJECT code for this class.
QTEST_MAIN(tst_ValidatedEdit)
#include "tst_ValidatedEdit.moc"
