#pragma once

#include <QString>

namespace kavro {

class DBGrid;

// The column widths a user gave a grid, kept between runs for that user (QSettings, under
// the grid's screen and name). Only columns the user may resize are kept.
void restoreColumnWidths(DBGrid &grid, const QString &key);
void saveColumnWidths(const DBGrid &grid, const QString &key);

} // namespace kavro
