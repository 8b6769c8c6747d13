/*
 * Reads one row's field values straight from the data set, giving an invalid QVariant for an
 * unknown name or an out-of-range field index.
 */
#include "ui/GridColumn.h"

#include "data/DataSet.h"

namespace kavro {

QVariant GridRow::value(QStringView fieldName) const
{
    const Field *f = m_dataSet.findField(fieldName);
    return f ? m_dataSet.valueAt(m_row, f->index()) : QVariant();
}

QVariant GridRow::value(int field) const
{
    return field >= 0 && field < m_dataSet.fieldCount() ? m_dataSet.valueAt(m_row, field) : QVariant();
}

} // namespace kavro
