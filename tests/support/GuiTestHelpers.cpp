/*
 * Drives widgets from tests as a user does. onModal polls on a zero-interval timer for the active
 * modal window of a given name. Each timer goes into a shared list, so cancelPendingModals can
 * drop the ones still waiting. Each timer also deletes itself once it has matched its window, or
 * after 30 s. The typing helpers send key events one character at a time, and typeAndLeave then
 * moves focus away so that the edit's exit handlers run.
 */
#include "GuiTestHelpers.h"


#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// Guarded pointers become null when a timer deletes itself, so cancelling skips timers that are
// already gone.
QList<QPointer<QTimer>> &pendingModalTimers()
{
    static QList<QPointer<QTimer>> timers;
    return timers;
}

} // namespace

void onModal(const QString &name, std::function<void(QWidget *)> fn)
{
    auto *timer = new QTimer;
    timer->setInterval(0);
    pendingModalTimers().append(timer);
    // Ticks until the named modal window is active and visible, then stops and deletes the timer
    // before calling fn, so fn runs at most once.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, fn] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        // fn may close or delete the window, so the later checks go through the guard.
        QPointer<QWidget> guard = modal;
        modal->activateWindow();
        // offscreen does not always hand activation to a child window on its own
        if (QApplication::activeWindow() != modal)
            QApplication::setActiveWindow(modal);
        if (!QTest::qWaitForWindowActive(modal))
            qWarning("window %s not active", qPrintable(name));
        fn(modal);
        // Hidden without any close check: a hidden modal dialog leaves its exec().
        if (QTest::currentTestFailed() && guard && guard->isVisible()) {
            if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
                dialog->setResult(QDialog::Rejected);
            guard->hide();
        }
    });
    // Never outlive a test that did not open the window.
    QTimer::singleShot(30000, timer, [timer] { timer->deleteLater(); });
    timer->start();
}

void cancelPendingModals()
{
    for (const QPointer<QTimer> &t : pendingModalTimers()) {
        if (t)
            t->deleteLater();
    }
    pendingModalTimers().clear();
}

bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

void closeAllWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            w->hide();
    }
}

void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        // ASCII goes through QTest::keyClick; any other character goes as a press and a release
        // event that carry the text.
        if (c.unicode() < 128) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
    }
}

void typeAndLeave(QLineEdit *edit, const QString &text, QWidget *next)
{
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
    if (next)
        next->setFocus(Qt::TabFocusReason);
    else
        QTest::keyClick(edit, Qt::Key_Tab);
}

void typeAndLeave(QWidget *window, const QString &name, const QString &text)
{
    auto *edit = window->findChild<QLineEdit *>(name);
    QVERIFY2(edit, qPrintable(name));
    typeAndLeave(edit, text);
}
