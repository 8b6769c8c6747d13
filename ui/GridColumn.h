#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

#include <functional>

namespace kavro {

class DataSet;

// One column of a grid, declared by field name. Values are read from the data set and
// formatted when painted; nothing is copied.
struct GridColumn
{
    enum class Kind {
        Text,     // display text of the field (display format or the column's own)
        CheckBox, // checked when the value equals checkedValue
        Image,    // a picture held in a blob field, scaled to the row
    };

    QString fieldName;
    QString caption;     // empty: the field's display label
    int width = 80;      // pixels
    bool visible = true; // hidden columns still serve colours and summaries
    Qt::Alignment alignment = {}; // empty: numbers right, everything else left
    QString displayFormat;        // empty: the field's display format
    bool readOnly = false;        // in an editable grid, this column still is not
    Kind kind = Kind::Text;
    QVariant checkedValue = 1;
    QVariant uncheckedValue = 0;
    int band = -1; // banded views: index of the band over this column
    // A lookup column shows a button in its cell while editing; the button or F3 asks the
    // screen for a search (DBGrid::lookupRequested).
    bool lookup = false;
};

// A band over a run of columns (banded table views).
struct GridBand
{
    QString caption;
    int width = 0; // informative; a band spans its columns
};

// What to show in a footer cell.
struct GridSummary
{
    enum class Kind { Count, Sum, Min, Max, Average };
    QString columnField; // the column under which it stands
    Kind kind = Kind::Count;
    QString format;      // module number format, "Total: ,0", ",0.000"
    QString sourceField; // summed field; empty: the column's own field
};

// Colours of a cell as the grid is about to paint it; a callback may change them.
struct CellColors
{
    QColor background;
    QColor text;
};

// Read access to one row of the data set under a grid, for callbacks.
class GridRow
{
public:
    GridRow(const DataSet &dataSet, int row) : m_dataSet(dataSet), m_row(row) {}
    int index() const { return m_row; }
    const DataSet &dataSet() const { return m_dataSet; }
    // Value of a field of this row; an invalid QVariant when there is no such field.
    QVariant value(QStringView fieldName) const;
    QVariant value(int field) const;

private:
    const DataSet &m_dataSet;
    int m_row;
};

// Called for every cell painted that is not selected: may change its colours.
using CellStyleCallback =
    std::function<void(const GridRow &row, const GridColumn &column, CellColors &colors)>;

} // namespace kavro
