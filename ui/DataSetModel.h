#pragma once

#include "ui/GridColumn.h"
#include "data/DataSource.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <optional>
#include <vector>

#include "module/U_Global_Library.h"

namespace kavro {

class DataSet;
class DataSource;
class Field;

// Item model over any data set, through its data source. Reads DataSet::valueAt and
// formats on demand: it holds no copy of the rows, so a 100,000-row data set costs
// nothing here. Follows the data set's row signals (insert, remove, change, reset).
// Without declared columns, every visible field is a column.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Extra roles.
    enum Role {
        FieldRole = Qt::UserRole + 1, // the raw field value (QVariant of the field's type)
        FieldNameRole,                // header: the column's field name
    };

    explicit DataSetModel(QObject *parent = nullptr);
    ~DataSetModel() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    DataSet *dataSet() const;

    void setColumns(const std::vector<GridColumn> &columns);
    const std::vector<GridColumn> &columns() const { return m_columns; }
    GridColumn &column(int index) { return m_columns[size_t(index)]; }
    const GridColumn &column(int index) const { return m_columns[size_t(index)]; }
    // Column index of a field name, -1 when none.
    int columnOf(QStringView fieldName) const;
    // The field shown in a column; null when the data set has no such field.
    Field *fieldAt(int column) const;

    // Even/odd row colours and text colour of the session holder's style sheet.
    void setGridStyles(const TGridStyleSheet &styles);
    const std::optional<TGridStyleSheet> &gridStyles() const { return m_styles; }
    void setCellStyle(CellStyleCallback callback) { m_cellStyle = std::move(callback); }
    // Colours of a cell before selection (row stripes, then the callback).
    CellColors cellColors(int row, int column) const;

    // Cells of non-read-only columns accept edits, written through the data set.
    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Moves the data set to the row, puts it into edit and sets the field (text is read in
    // the module's locale). Errors are thrown to the caller (DBGrid shows them).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Rows are being inserted, removed or reset: a view's own current-index moves now
    // follow the data set and must not drive it.
    bool isChangingRows() const { return m_changing > 0 || m_resetting; }

    // Text of a cell as shown (also for printing).
    QString displayText(int row, int column) const;

private:
    void connectSource();
    void resetAll();
    int fieldIndex(int column) const;
    void resolveFields();

    QPointer<DataSource> m_source;
    std::vector<GridColumn> m_columns;
    bool m_autoColumns = true;
    mutable std::vector<int> m_fieldIndex; // column → field index, -1 unresolved
    int m_rows = 0; // rows the views know of
    std::optional<TGridStyleSheet> m_styles;
    CellStyleCallback m_cellStyle;
    bool m_editable = false;
    bool m_resetting = false;
    int m_changing = 0;
};

} // namespace kavro
