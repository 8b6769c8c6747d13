#pragma once

#include <QAbstractButton>

#include <functional>

namespace kavro {

// The one click action of a command button. A screen sets it; a component that takes a
// button over reads the action in place, keeps it and installs its own that chains it.
// The button runs the action inside the module's error guard.
using ClickAction = std::function<void()>;

void setClickAction(QAbstractButton *button, ClickAction action);
ClickAction clickAction(const QAbstractButton *button);

} // namespace kavro
