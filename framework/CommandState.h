#pragma once

#include <QColor>
#include <QString>

class QAbstractButton;
class QWidget;

namespace kavro {

// Enables or disables a command; a disabled one tells why in its tooltip, under its hint,
// when there is a reason to tell.
void setCommandEnabled(QAbstractButton *button, bool enabled, const QString &reason = QString());

// The background of an editor the user cannot type into (read only), as the screens grey
// the editors they lock.
QColor lockedBackground();
// Gives a text editor, spin box or date edit the look of its read-only state.
void applyReadOnlyLook(QWidget *editor);

} // namespace kavro
