/*
 * Presents the data set of a DataSource as a flat Qt table model. Columns are either every visible
 * field, while m_autoColumns holds, or a list given by setColumns. resolveFields maps each column
 * to a field index and caches the row count, which the source's row signals then keep in step
 * between resets, and m_resetting keeps model resets from nesting. setData parses typed text,
 * moves the data set to the edited row and writes the field through the source's edit.
 */
#include "ui/DataSetModel.h"

#include "data/DataSource.h"
#include "data/DisplayFormat.h"
#include "data/Field.h"
#include "ui/DBCheckBox.h"
#include "ui/DataAware.h"

#include <QImage>
#include <QPixmap>

namespace kavro {


DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

DataSetModel::~DataSetModel() = default;

DataSet *DataSetModel::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DataSetModel::setDataSource(DataSource *source)
{
    // Setting the same source again keeps the model as it is. Otherwise every connection from the
    // old source to this model is dropped before the new source is connected.
    if (m_source == source)
        return;
    beginResetModel();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    connectSource();
    resolveFields();
    endResetModel();
}

void DataSetModel::setColumns(const std::vector<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // Auto columns stay off once a column list is given.
    m_autoColumns = false;
    resolveFields();
    endResetModel();
}

void DataSetModel::setGridStyles(const TGridStyleSheet &styles)
{
    m_styles = styles;
    // Notifies every cell at once; with no rows or no columns there is no valid index to name.
    if (m_rows > 0 && !m_columns.empty())
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

int DataSetModel::columnOf(QStringView fieldName) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        // Matching is case-insensitive and the first match wins; -1 means no column shows the
        // field.
        if (fieldName.compare(m_columns[i].fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void DataSetModel::resolveFields()
{
    DataSet *ds = dataSet();
    if (m_autoColumns) {
        m_columns.clear();
        if (ds) {
            // Auto columns follow the data set's field order and skip hidden fields.
            for (Field *f : ds->fields()) {
                if (!f->isVisible())
                    continue;
                GridColumn c;
                c.fieldName = f->name();
                m_columns.push_back(c);
            }
        }
    }
    m_fieldIndex.assign(m_columns.size(), -1);
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Field *f = ds ? ds->findField(m_columns[i].fieldName) : nullptr;
        // A column naming a field the data set lacks maps to -1 and shows nothing.
        m_fieldIndex[i] = f ? f->index() : -1;
    }
    // There are no rows without a data set, while it is inactive, or while the source is disabled.
    m_rows = ds && ds->isActive() && !(m_source && !m_source->isEnabled()) ? ds->recordCount() : 0;
}

int DataSetModel::fieldIndex(int column) const
{
    if (column < 0 || size_t(column) >= m_fieldIndex.size())
        return -1;
    return m_fieldIndex[size_t(column)];
}

Field *DataSetModel::fieldAt(int column) const
{
    DataSet *ds = dataSet();
    const int f = fieldIndex(column);
    return ds && f >= 0 && f < ds->fieldCount() ? ds->field(f) : nullptr;
}

void DataSetModel::resetAll()
{
    // Inside a reset that is already open, only the mapping is redone, because Qt's
    // beginResetModel and endResetModel must pair without nesting.
    if (m_resetting) {
        resolveFields();
        return;
    }
    m_resetting = true;
    beginResetModel();
    resolveFields();
    endResetModel();
    m_resetting = false;
}

void DataSetModel::connectSource()
{
    DataSource *s = m_source;
    if (!s)
        return;
    // Opens a model reset unless one is already open; the reset handler below closes it after
    // remapping.
    connect(s, &DataSource::aboutToReset, this, [this] {
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
    });
    connect(s, &DataSource::reset, this, [this] {
        resolveFields();
        if (m_resetting) {
            m_resetting = false;
            endResetModel();
        }
    });
    // Replaced, enabled/disabled, destroyed: everything anew.
    connect(s, &DataSource::dataSetChanged, this, [this] {
        if (!m_resetting)
            resetAll();
    });
    connect(s, &DataSource::aboutToInsertRow, this, [this](int row) {
        if (m_resetting)
            return;
        // m_changing counts row changes between their begin and end calls. m_rows rises inside the
        // pair, so rowCount matches once endInsertRows notifies views.
        ++m_changing;
        beginInsertRows(QModelIndex(), row, row);
        ++m_rows;
    });
    connect(s, &DataSource::rowInserted, this, [this](int) {
        // While a reset is open, row signals are dropped, since resolveFields recounts the rows
        // when the reset ends.
        if (m_resetting)
            return;
        endInsertRows();
        --m_changing;
    });
    connect(s, &DataSource::aboutToRemoveRow, this, [this](int row) {
        if (m_resetting)
            return;
        ++m_changing;
        beginRemoveRows(QModelIndex(), row, row);
        // The cached count drops inside the removal pair, as it rises for an insert.
        --m_rows;
    });
    connect(s, &DataSource::rowRemoved, this, [this](int) {
        if (m_resetting)
            return;
        endRemoveRows();
        --m_changing;
    });
    connect(s, &DataSource::rowChanged, this, [this](int row) {
        // Rows at or past the cached count are not in the model yet and are skipped.
        if (row >= 0 && row < m_rows && !m_columns.empty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(s, &DataSource::fieldChanged, this, [this](Field *f) {
        DataSet *ds = dataSet();
        const int row = ds ? ds->currentRow() : -1;
        if (row < 0 || row >= m_rows || m_columns.empty())
            return;
        // A field change belongs to the data set's current row. A null field refreshes the whole
        // row; otherwise each column showing that field is refreshed, since one field may back
        // several columns.
        if (!f) {
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            return;
        }
        for (size_t i = 0; i < m_fieldIndex.size(); ++i) {
            if (m_fieldIndex[i] == f->index())
                emit dataChanged(index(row, int(i)), index(row, int(i)));
        }
    });
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString DataSetModel::displayText(int row, int column) const
{
    DataSet *ds = dataSet();
    const int f = fieldIndex(column);
    if (!ds || f < 0 || row < 0 || row >= ds->recordCount())
        return {};
    const GridColumn &c = m_columns[size_t(column)];
    // Only text columns get display text; check and image columns show through their own roles.
    if (c.kind != GridColumn::Kind::Text)
        return {};
    // A column's own format wins over the field's format.
    const QString &format = c.displayFormat.isEmpty() ? ds->field(f)->displayFormat() : c.displayFormat;
    return DisplayFormat::formatValue(format, ds->valueAt(row, f));
}

CellColors DataSetModel::cellColors(int row, int column) const
{
    CellColors colors;
    if (m_styles) {
        // Stripes by row parity: row 0 takes contentEven and row 1 takes contentOdd. The cell
        // style callback, when set, then receives the colors.
        const TGridStyle &stripe = row % 2 == 0 ? m_styles->contentEven : m_styles->contentOdd;
        colors.background = stripe.background;
        colors.text = stripe.text;
    }
    DataSet *ds = dataSet();
    if (m_cellStyle && ds && row >= 0 && row < ds->recordCount())
        m_cellStyle(GridRow(*ds, row), m_columns[size_t(column)], colors);
    return colors;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    DataSet *ds = dataSet();
    const int f = fieldIndex(index.column());
    // The data set may have changed without telling (controls disabled): read nothing past it.
    if (!ds || f < 0 || index.row() >= ds->recordCount())
        return {};
    const GridColumn &c = m_columns[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole: {
        // Editing starts from the plain edit text, which setData reads back through
        // parseFieldText.
        return valueEditText(ds->field(f)->type(), ds->valueAt(index.row(), f));
    }
    case FieldRole:
        return ds->valueAt(index.row(), f);
    case Qt::CheckStateRole:
        if (c.kind != GridColumn::Kind::CheckBox)
            return {};
        // A cell is checked only when its value matches the column's checkedValue; any other value
        // shows unchecked.
        return sameFieldValue(ds->valueAt(index.row(), f), c.checkedValue) ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole: {
        if (c.kind != GridColumn::Kind::Image)
            return {};
        const QVariant v = ds->valueAt(index.row(), f);
        if (v.isNull())
            return {};
        // Bytes that decode to no image show nothing.
        QImage image = QImage::fromData(v.toByteArray());
        if (image.isNull())
            return {};
        return QPixmap::fromImage(image);
    }
    case Qt::TextAlignmentRole: {
        if (c.alignment)
            return QVariant::fromValue(c.alignment);
        // Without a column alignment, numeric fields align right and others left, both centred
        // vertically.
        const Qt::Alignment a = ds->field(f)->isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(a | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole: {
        const CellColors colors = cellColors(index.row(), index.column());
        return colors.background.isValid() ? QVariant(colors.background) : QVariant();
    }
    case Qt::ForegroundRole: {
        const CellColors colors = cellColors(index.row(), index.column());
        return colors.text.isValid() ? QVariant(colors.text) : QVariant();
    }
    case Qt::FontRole:
        return m_styles ? QVariant(m_styles->content.font) : QVariant();
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Row headers number rows from 1: section 0 shows 1.
        if (role == Qt::DisplayRole && section >= 0 && section < m_rows)
            return section + 1;
        return {};
    }
    if (section < 0 || size_t(section) >= m_columns.size())
        return {};
    const GridColumn &c = m_columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole: {
        // Header text falls back from the column caption to the field's display label, then to the
        // column's field name.
        if (!c.caption.isEmpty())
            return c.caption;
        const Field *f = fieldAt(section);
        return f ? f->displayLabel() : c.fieldName;
    }
    case FieldNameRole:
        return c.fieldName;
    case Qt::FontRole:
        return m_styles ? QVariant(m_styles->header.font) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_editable) {
        const GridColumn &c = m_columns[size_t(index.column())];
        const Field *f = fieldAt(index.column());
        // Editing needs an editable model, a writable column and field, and a column that is not
        // an image. Check columns toggle instead of opening an editor.
        if (!c.readOnly && f && !f->isReadOnly() && c.kind != GridColumn::Kind::Image) {
            if (c.kind == GridColumn::Kind::CheckBox)
                flags |= Qt::ItemIsUserCheckable;
            else
                flags |= Qt::ItemIsEditable;
        }
    }
    return flags;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    DataSet *ds = dataSet();
    Field *f = fieldAt(index.column());
    if (!ds || !f || !m_source)
        return false;
    const GridColumn &c = m_columns[size_t(index.column())];
    QVariant typed;
    if (role == Qt::CheckStateRole) {
        if (c.kind != GridColumn::Kind::CheckBox)
            return false;
        // Any state other than Checked writes uncheckedValue.
        typed = value.toInt() == Qt::Checked ? c.checkedValue : c.uncheckedValue;
    } else if (role == Qt::EditRole) {
        // Strings go through parseFieldText, whose DatabaseError for bad text propagates out of
        // this call; other values are written as given.
        typed = value.metaType().id() == QMetaType::QString ? parseFieldText(*f, value.toString()) : value;
    } else {
        return false;
    }
    // The field writes to the current row, so the data set moves to the edited row before editing
    // starts.
    if (ds->currentRow() != index.row())
        ds->setCurrentRow(index.row());
    // When the source does not enter edit, nothing is written and the call returns false.
    if (!m_source->edit())
        return false;
    f->setValue(typed);
    return true;
}

} // namespace kavro
