#pragma once

#include "data/FieldType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

typedef struct pg_result PGresult;

namespace kavro {

struct Column
{
    QString serverName; // as PostgreSQL returned it; quote this one when writing SQL
    QString name;       // shown name: a folded (all lower-case) name in upper case
    unsigned oid = 0;
    int typmod = -1;
    FieldType type = FieldType::String;
    int precision = -1; // numeric only
    int scale = -1;     // numeric only
};

// The rows of one statement, kept in libpq's own PGresult and converted cell by cell
// only when read: a later layer may read the text of a cell directly (textAt) without
// ever building a QVariant. Copies share the same PGresult.
//
// timestamp values arrive as QDateTime in UTC spec holding the server's wall-clock
// value unchanged (a naive date-time, as the database keeps it): no local time-zone
// rule can shift or invalidate it (midnight of a daylight-saving start day exists).
class Result
{
public:
    Result() = default;
    explicit Result(PGresult *result); // takes ownership

    bool isValid() const { return bool(d); }
    int rowCount() const;
    int columnCount() const;
    const std::vector<Column> &columns() const;
    const Column &column(int index) const { return columns()[size_t(index)]; }
    // Index of a column by name, without regard to case; -1 when absent.
    int columnIndex(QStringView name) const;
    // Rows an INSERT, UPDATE or DELETE touched.
    qint64 affectedRows() const;

    bool isNull(int row, int column) const;
    const char *textAt(int row, int column) const;
    int lengthAt(int row, int column) const;

    // Typed value of a cell; a NULL cell gives a null QVariant of the column's type.
    QVariant value(int row, int column) const;
    QVariant value(int row, QStringView columnName) const;

    // Direct readers; a NULL cell reads as 0, false, an empty text or an invalid date.
    qint64 int64At(int row, int column) const;
    double doubleAt(int row, int column) const;
    bool boolAt(int row, int column) const;
    QString stringAt(int row, int column) const;
    QDateTime dateTimeAt(int row, int column) const;
    // Hex text decoded, or the bytes as they came from a binary fetch (Connection::execBinary).
    QByteArray blobAt(int row, int column) const;

    PGresult *handle() const;

private:
    struct Data;
    std::shared_ptr<const Data> d;
};

// Text to value conversions of PostgreSQL's text output, shared with later layers.
namespace pgtext {
qint64 toInt64(const char *text, int length, bool *ok = nullptr);
double toDouble(const char *text, int length, bool *ok = nullptr);
// ISO date, timestamp or timestamptz output; invalid for infinity or garbage.
QDateTime toDateTime(const char *text, int length);
QByteArray toBlob(const char *text, int length);
} // namespace pgtext

// A naive date-time (UTC spec carrying wall-clock values), the form every timestamp of
// the data layer takes. Give it the local clock's reading to compare with server values.
QDateTime naiveDateTime(const QDateTime &wallClock);

} // namespace kavro
