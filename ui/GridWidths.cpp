/*
 * Keeps a user's grid column widths in QSettings, one value per field name, in a group named by
 * key. Restoring writes the stored widths into the grid's columns and then applies the columns so
 * the header shows them.
 */
#include "ui/GridWidths.h"

#include "ui/DBGrid.h"
#include "ui/DataSetModel.h"

#include <QHeaderView>
#include <QSettings>

namespace kavro {

void restoreColumnWidths(DBGrid &grid, const QString &key)
{
    QSettings settings(QSettings::UserScope, QStringLiteral("KAVRO"), QStringLiteral("bens"));
    settings.beginGroup(key);
    // Stored fields the grid no longer has are skipped, as are widths below 20.
    for (const QString &field : settings.childKeys()) {
        const int width = settings.value(field).toInt();
        // A width of nothing would hide the column for good.
        if (GridColumn *column = grid.column(field); column && width >= 20)
            column->width = width;
    }
    grid.applyColumns();
}

void saveColumnWidths(const DBGrid &grid, const QString &key)
{
    QSettings settings(QSettings::UserScope, QStringLiteral("KAVRO"), QStringLiteral("bens"));
    settings.beginGroup(key);
    const QHeaderView *header = grid.horizontalHeader();
    const auto &columns = grid.dataModel()->columns();
    // The model column index is used directly as the header section, so widths follow logical
    // order. Only visible, interactively resizable columns are written.
    for (int i = 0; i < int(columns.size()) && i < header->count(); ++i) {
        if (columns[size_t(i)].visible && header->sectionResizeMode(i) == QHeaderView::Interactive)
            settings.setValue(columns[size_t(i)].fieldName, header->sectionSize(i));
    }
}

} // namespace kavro
