#pragma once

// Helpers that drive windows and modal dialogs as a user does.
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;

// Runs fn on the modal window named `name` as soon as it is up, from inside its own event
// loop (a zero-delay timer), with the window active. When a check inside fn fails and
// leaves the window up, it is hidden (rejected, for a dialog) so the test ends instead of
// hanging. A call whose window never comes gives up after a while, or at
// cancelPendingModals().
void onModal(const QString &name, std::function<void(QWidget *)> fn);

// Stops the onModal calls still waiting; for a test's cleanup().
void cancelPendingModals();

// Shows a top-level window and makes it the active one, as a user's window is.
bool showActive(QWidget &window);

// Hides every window a failed test may have left open.
void closeAllWindows();

// Types text key by key; letters outside ASCII arrive as the key events of a keyboard
// layout that has them (QTest::keyClicks takes ASCII only).
void typeText(QWidget *w, const QString &text);

// Types into an edit as a user does (focus, select all, delete, type) and leaves it: for
// `next` when given, else with Tab. Leaving runs the edit's exit handlers (lookups, rules).
void typeAndLeave(QLineEdit *edit, const QString &text, QWidget *next = nullptr);
// The same for the line edit of that name among window's children.
void typeAndLeave(QWidget *window, const QString &name, const QString &text);

template <class T = QWidget>
T *child(QWidget *parent, const QString &name)
{
    T *w = parent->findChild<T *>(name);
    if (!w)
        qWarning("no child %s", qPrintable(name));
    return w;
}
