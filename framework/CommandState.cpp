/*
 * Keeps command buttons' tooltips and read-only editors' backgrounds in step with their state, and
 * remembers in dynamic properties what it changed. setCommandEnabled rebuilds the tooltip from the
 * hint saved on the first call, so reasons never pile up. applyReadOnlyLook greys an editor that
 * turns read only. It restores the parent's base colour only if it did the greying itself.
 */
#include "framework/CommandState.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

namespace kavro {

namespace {
constexpr const char *hintProperty = "kavroCommandHint";
constexpr const char *lockedProperty = "kavroReadOnlyLook";

// Read only, by the widget's own flag; -1 for a widget that has none.
int readOnlyState(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->isReadOnly();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->isReadOnly();
    if (auto *e = qobject_cast<const QTextEdit *>(w))
        return e->isReadOnly();
    if (auto *e = qobject_cast<const QAbstractSpinBox *>(w))
        return e->isReadOnly();
    return -1;
}
} // namespace

void setCommandEnabled(QAbstractButton *button, bool enabled, const QString &reason)
{
    if (!button)
        return;
    // The hint is taken on the first call only. For example, hint "Gravar" with the reason "Sem
    // registro" gives the disabled tooltip "Gravar\nSem registro", and enabling the button again
    // brings back plain "Gravar".
    QVariant hint = button->property(hintProperty);
    if (!hint.isValid()) {
        hint = button->toolTip();
        button->setProperty(hintProperty, hint);
    }
    button->setEnabled(enabled);
    const QString base = hint.toString();
    if (enabled || reason.isEmpty())
        button->setToolTip(base);
    else
        button->setToolTip(base.isEmpty() ? reason : base + u'\n' + reason);
}

QColor lockedBackground()
{
    return QColor(0xF0, 0xF0, 0xF0);
}

void applyReadOnlyLook(QWidget *editor)
{
    const int readOnly = readOnlyState(editor);
    if (readOnly < 0)
        return;
    // Only a change the look itself made is undone: a colour a screen chose stays.
    const bool lockedByUs = editor->property(lockedProperty).toBool();
    if (readOnly == 1 && !lockedByUs) {
        QPalette p = editor->palette();
        // An editor its screen already painted that grey is not flagged, so making it editable
        // later keeps the screen's colour.
        if (p.color(QPalette::Base) == lockedBackground())
            return;
        p.setColor(QPalette::Base, lockedBackground());
        editor->setPalette(p);
        editor->setProperty(lockedProperty, true);
    } else if (readOnly == 0 && lockedByUs) {
        QPalette p = editor->palette();
        // Without a parent, white is used.
        p.setColor(QPalette::Base, editor->parentWidget() ? editor->parentWidget()->palette().color(QPalette::Base)
                                                          : QColor(Qt::white));
        editor->setPalette(p);
        editor->setProperty(lockedProperty, false);
    }
}

} // namespace kavro
