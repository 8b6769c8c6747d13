/*
 * Holds the behavior shared by data sets. It owns the Field objects and finds them by name, moves
 * the cursor with before/after-scroll events and signals, tracks edit state, and builds fields
 * from result columns. Subclasses supply recordCount and valueAt. setFieldValue throws and
 * checkBrowseMode does nothing, so a subclass that edits overrides both and posts pending edits
 * before each move.
 */
#include "data/DataSet.h"

#include "data/DatabaseError.h"
#include "data/DisplayFormat.h"

namespace kavro {

DataSet::DataSet(QObject *parent) : QObject(parent) {}

DataSet::~DataSet() = default;

// The data set owns these fields; the pointers stay valid until buildFields meets different
// columns or clearFields runs.
QList<Field *> DataSet::fields() const
{
    QList<Field *> list;
    list.reserve(qsizetype(m_fields.size()));
    for (const auto &f : m_fields)
        list.append(f.get());
    return list;
}

// Two passes: a match on the name anywhere wins over an earlier field whose server name matches.
Field *DataSet::findField(QStringView name) const
{
    for (const auto &f : m_fields) {
        if (name.compare(f->name(), Qt::CaseInsensitive) == 0)
            return f.get();
    }
    // A name written the server's way ("Código" vs a folded name) still matches.
    for (const auto &f : m_fields) {
        if (name.compare(f->serverName(), Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

Field &DataSet::fieldByName(QStringView name) const
{
    if (Field *f = findField(name))
        return *f;
    const QString owner = objectName().isEmpty() ? QString() : objectName() + QStringLiteral(": ");
    throw DatabaseError(owner + QStringLiteral("Campo '%1' não encontrado").arg(name.toString()));
}

// Does nothing while inactive or empty. Moving to the current row only clears eof and bof.
// Example: 5 rows, an untouched new row at 2, move to 4; posting drops the new row, leaving 4
// rows, so row becomes 3, the same target row.
void DataSet::setCurrentRow(int row)
{
    if (!isActive())
        return;
    const int count = recordCount();
    if (count == 0)
        return;
    row = std::clamp(row, 0, count - 1);
    if (row == m_current) {
        m_eof = m_bof = false;
        return;
    }
    // Posting may drop an untouched new row at the cursor: the rows after it move up.
    const int from = m_current;
    checkBrowseMode();
    if (recordCount() < count && row > from)
        --row;
    if (recordCount() == 0)
        return;
    row = std::clamp(row, 0, recordCount() - 1);
    // The scroll events fire even when notifying() is false; only the signal depends on it.
    fire(events.beforeScroll);
    m_current = row;
    m_eof = m_bof = false;
    if (notifying())
        emit scrolled();
    fire(events.afterScroll);
}

// On an empty set setCurrentRow does nothing, leaving both bof and eof true.
void DataSet::first()
{
    setCurrentRow(0);
    m_bof = true;
    m_eof = recordCount() == 0;
}

void DataSet::last()
{
    setCurrentRow(recordCount() - 1);
    m_eof = true;
    m_bof = recordCount() == 0;
}

// At the last row, pending edits are posted and eof is set without moving.
void DataSet::next()
{
    if (m_current >= recordCount() - 1) {
        checkBrowseMode();
        m_eof = true;
        return;
    }
    setCurrentRow(m_current + 1);
}

void DataSet::prior()
{
    if (m_current <= 0) {
        checkBrowseMode();
        m_bof = true;
        return;
    }
    setCurrentRow(m_current - 1);
}

QString DataSet::displayTextAt(int row, int field) const
{
    return DisplayFormat::formatValue(m_fields[size_t(field)]->displayFormat(), valueAt(row, field));
}

QVariant DataSet::fieldValue(int field) const
{
    // Without a current row, the value is a null of the field's type.
    if (m_current < 0)
        return QVariant(metaTypeFor(m_fields[size_t(field)]->type()));
    return valueAt(m_current, field);
}

void DataSet::setFieldValue(int, const QVariant &)
{
    throw DatabaseError(QStringLiteral("O conjunto de dados não pode ser modificado"));
}

QVariant DataSet::fieldOldValue(int field) const { return fieldValue(field); }

void DataSet::updateRecord()
{
    emit updatingRecord();
}

// A nesting counter: the reset signals come only when the outermost enableControls ends, and an
// extra enable at zero is ignored.
void DataSet::disableControls() { ++m_disabled; }

void DataSet::enableControls()
{
    if (m_disabled > 0 && --m_disabled == 0) {
        emit aboutToReset();
        emit reset();
        emit scrolled();
        emit stateChanged();
    }
}

void DataSet::checkBrowseMode() {}

void DataSet::setState(DataSetState state)
{
    if (state == m_state)
        return;
    m_state = state;
    if (notifying())
        emit stateChanged();
}

// Fields are kept only when the names and types match in order. In that case the flags are reset
// and required is cleared. Otherwise new fields replace them, and old pointers dangle.
void DataSet::buildFields(const std::vector<Column> &columns, ProviderFlags flags)
{
    // Reopening the same columns keeps the Field objects, so pointers that widgets hold and
    // settings made in code (display format, label) survive a refresh.
    bool same = columns.size() == m_fields.size();
    for (size_t i = 0; same && i < columns.size(); ++i)
        same = columns[i].name == m_fields[i]->name() && columns[i].type == m_fields[i]->type();
    if (same) {
        for (size_t i = 0; i < columns.size(); ++i) {
            Field &f = *m_fields[i];
            f.setColumn(columns[i]);
            f.m_flags = flags;
            f.m_required = false;
        }
        return;
    }
    m_fields.clear();
    m_fields.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        auto f = std::make_unique<Field>(this, int(i), columns[i]);
        f->setProviderFlags(flags);
        m_fields.push_back(std::move(f));
    }
}

void DataSet::clearFields() { m_fields.clear(); }

// Sets the cursor directly, with no events, signals or posting.
void DataSet::setCursor(int row, bool eof, bool bof)
{
    m_current = row;
    m_eof = eof;
    m_bof = bof;
}

void DataSet::fire(const DataSetEvent &event)
{
    if (event)
        event(*this);
}

} // namespace kavro
