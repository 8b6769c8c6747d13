#pragma once

#include <QString>

class QWidget;

namespace kavro {

class DataSource;

// Puts the focus on the editor of a screen bound to this field of this source, bringing
// forward the tab pages it sits on: a message that names a field leaves the user there.
// False when the screen shows no enabled editor for it.
bool focusFieldEditor(QWidget *screen, const DataSource *source, const QString &fieldName);

} // namespace kavro
