#pragma once

#include <QIcon>
#include <QString>

namespace kavro {

// The picture of a tool-bar command, by the button's name (B_Novo, B_Grava ...), from
// Debian's Adwaita icon theme (adwaita-icon-theme, freely licensed). A null icon when the
// command has none or the theme is not installed: the caption alone still works.
QIcon toolIcon(const QString &buttonName);

} // namespace kavro
