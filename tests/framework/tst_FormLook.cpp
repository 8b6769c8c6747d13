// What a screen shows of a control's state: a disabled command looks disabled and says
// why, a locked editor looks locked.
#include "framework/C_Global_Form7.h"
#include "framework/CommandState.h"

#include <QtTest>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kavro;

namespace {

// True when some pixel of the widget is drawn in navy, the colour of an enabled caption.
bool drawsNavy(QWidget *w)
{
    const QImage image = w->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as navy when blue is above 100 and both red and green are below 40.
            // For example, (0, 0, 128) passes, while a mid grey (128, 128, 128) and white (255,
            // 255, 255) both fail on red and green.
            if (c.blue() > 100 && c.red() < 40 && c.green() < 40)
                return true;
        }
    }
    // Reached only when no pixel qualifies, which is also the result for an empty grab.
    return false;
}

} // namespace

class tst_FormLook : public QObject
{
    Q_OBJECT
private slots:
    void disabledCommandIsNotNavy();
    void disabledCommandTellsWhy();
    void readOnlyEditorLooksLocked_data();
    void readOnlyEditorLooksLocked();
    void screensOwnGreyStays();
};

void tst_FormLook::disabledCommandIsNotNavy()
{
    TCF_Global_Form7 form;
    QToolButton *button = form.addToolButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                             QStringLiteral("Cria um novo registro"));
    form.show();
    // The grab below reads what the window system painted, so the window must be exposed first.
    // Otherwise the first navy check could fail for want of a painted button, not because of its
    // colour.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(drawsNavy(button));
    // Same button and caption as the passing check above; only the enabled state changes. Any navy
    // left afterwards could only come from how a disabled caption is drawn.
    button->setEnabled(false);
    QVERIFY(!drawsNavy(button));
}

void tst_FormLook::disabledCommandTellsWhy()
{
    TCF_Global_Form7 form;
    QToolButton *button = form.addToolButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                             QStringLiteral("Cria um novo registro"));
    // When disabling, the reason is appended to the button's own hint on a new line. The expected
    // tooltip below is the hint, a newline, then the reason.
    setCommandEnabled(button, false, QStringLiteral("Você não tem permissão para incluir registros."));
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->toolTip(),
             QStringLiteral("Cria um novo registro\nVocê não tem permissão para incluir registros."));
    // Re-enabling restores the bare hint even though the same reason is passed again, so the
    // reason shows only while the command is disabled.
    setCommandEnabled(button, true, QStringLiteral("Você não tem permissão para incluir registros."));
    QCOMPARE(button->toolTip(), QStringLiteral("Cria um novo registro"));
    // Disabled again for another reason: the hint is not repeated.
    setCommandEnabled(button, false, QStringLiteral("A lista está vazia."));
    // The second reason replaces the first rather than being added after it. The tooltip holds
    // exactly one hint line and one reason line.
    QCOMPARE(button->toolTip(), QStringLiteral("Cria um novo registro\nA lista está vazia."));
}

void tst_FormLook::readOnlyEditorLooksLocked_data()
{
    // Each row names which of the three editor kinds is built, so one locked-look check runs on a
    // line edit, a plain text edit and a spin box.
    QTest::addColumn<QString>("kind");
    QTest::newRow("line edit") << "line";
    QTest::newRow("memo") << "memo";
    QTest::newRow("spin box") << "spin";
}

void tst_FormLook::readOnlyEditorLooksLocked()
{
    QFETCH(QString, kind);
    TCF_Global_Form7 form;
    QWidget *editor = nullptr;
    // The three editor classes each declare their own setReadOnly, so a lambda captures the
    // concrete pointer. The rest of the test can then toggle any kind the same way.
    std::function<void(bool)> setReadOnly;
    if (kind == u"line") {
        auto *e = new QLineEdit(form.clientArea());
        setReadOnly = [e](bool on) { e->setReadOnly(on); };
        editor = e;
    } else if (kind == u"memo") {
        auto *e = new QPlainTextEdit(form.clientArea());
        setReadOnly = [e](bool on) { e->setReadOnly(on); };
        editor = e;
    } else {
        auto *e = new QDoubleSpinBox(form.clientArea());
        setReadOnly = [e](bool on) { e->setReadOnly(on); };
        editor = e;
    }
    form.clientLayout()->addWidget(editor);
    form.show();
    // Remembered before locking, so unlocking is compared with this editor's own starting colour,
    // not with a fixed value.
    const QColor open = editor->palette().color(QPalette::Base);
    // Without this, the comparison after locking could pass trivially if the editor already
    // started with the locked colour.
    QVERIFY(open != lockedBackground());
    setReadOnly(true);
    QCOMPARE(editor->palette().color(QPalette::Base), lockedBackground());
    setReadOnly(false);
    // Unlocking must give back exactly the colour the editor had before, not a default Base.
    QCOMPARE(editor->palette().color(QPalette::Base), open);
}

void tst_FormLook::screensOwnGreyStays()
{
    TCF_Global_Form7 form;
    auto *edit = new QLineEdit(form.clientArea());
    form.clientLayout()->addWidget(edit);
    // A screen greys an editor it fixes, editable or not; the read-only look leaves it so.
    QPalette p = edit->palette();
    // The screen sets Base to the locked colour itself, while the editor is still editable.
    p.setColor(QPalette::Base, lockedBackground());
    edit->setPalette(p);
    // Locking then unlocking is the round trip that restores a remembered colour in
    // readOnlyEditorLooksLocked. Here the colour expected afterwards is the grey the screen chose,
    // not some default.
    edit->setReadOnly(true);
    edit->setReadOnly(false);
    QCOMPARE(edit->palette().color(QPalette::Base), lockedBackground());
}

QTEST_MAIN(tst_FormLook)
#include "tst_FormLook.moc"
