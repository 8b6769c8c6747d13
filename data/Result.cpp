/*
 * Wraps a libpq PGresult and converts its PostgreSQL text output to Qt values only when a cell is
 * read. The constructor takes the PGresult, builds the column list once (shown and server names,
 * type oid, typmod, field type, numeric precision and scale) and keeps both in a shared Data block
 * that Result copies share. value() picks a conversion by the column's field type, and the typed
 * readers call the pgtext parsers directly on the cell's text. Cell readers need a valid Result
 * and in-range row and column indices. Timestamps come out as naive date-times: wall-clock fields
 * under a UTC spec.
 */
#include "data/Result.h"

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace kavro {

// Held through shared_ptr<const Data>, so every copy of a Result reads the same PGresult and
// PQclear runs once, when the last copy is released.
struct Result::Data
{
    PGresult *result = nullptr;
    std::vector<Column> columns;
    int rows = 0;
    ~Data() { PQclear(result); }
};

// A name PostgreSQL folded is all lower case; screens expect the upper-case spelling.
// A quoted title with capitals or accents stays as written.
static void setNames(Column &c, const char *raw)
{
    const size_t length = std::strlen(raw);
    // Example: "item_code" is plain and becomes "ITEM_CODE"; "Total" has a capital and "descrição"
    // has non-ASCII bytes, so both go through the QString path below.
    bool plain = true; // ASCII without capitals: the common case, done without QString case maps
    for (size_t i = 0; i < length && plain; ++i) {
        const unsigned char ch = static_cast<unsigned char>(raw[i]);
        plain = ch < 0x80 && !(ch >= 'A' && ch <= 'Z');
    }
    c.serverName = QString::fromUtf8(raw, qsizetype(length));
    if (plain) {
        c.name = QString(qsizetype(length), Qt::Uninitialized);
        QChar *out = c.name.data();
        for (size_t i = 0; i < length; ++i) {
            const char ch = raw[i];
            // Only ASCII reaches this loop, so subtracting 32 turns a-z into A-Z, and digits and
            // underscores pass unchanged.
            out[i] = QLatin1Char(ch >= 'a' && ch <= 'z' ? char(ch - 32) : ch);
        }
        return;
    }
    // "descrição" equals its lower case, so it was folded and shows as "DESCRIÇÃO"; "Total"
    // differs from "total", so a quoted mixed-case name keeps its spelling.
    c.name = c.serverName == c.serverName.toLower() ? c.serverName.toUpper() : c.serverName;
}

Result::Result(PGresult *result)
{
    // A null PGresult leaves d empty: isValid() is false, rowCount() and columnCount() give 0 and
    // columns() the empty list.
    if (!result)
        return;
    auto data = std::make_shared<Data>();
    data->result = result;
    data->rows = PQntuples(result);
    const int count = PQnfields(result);
    data->columns.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Column c;
        setNames(c, PQfname(result, i));
        c.oid = PQftype(result, i);
        c.typmod = PQfmod(result, i);
        c.type = fieldTypeFor(c.oid, c.typmod);
        // Precision and scale come from the typmod only for numeric columns; every other column
        // keeps -1 in both.
        if (c.oid == pgtype::Numeric) {
            const NumericTypmod t = decodeNumericTypmod(c.typmod);
            c.precision = t.precision;
            c.scale = t.scale;
        }
        data->columns.push_back(std::move(c));
    }
    d = std::move(data);
}

int Result::rowCount() const { return d ? d->rows : 0; }
int Result::columnCount() const { return d ? int(d->columns.size()) : 0; }

const std::vector<Column> &Result::columns() const
{
    // A static empty list, so the returned reference stays valid even for an invalid Result.
    static const std::vector<Column> none;
    return d ? d->columns : none;
}

int Result::columnIndex(QStringView name) const
{
    const auto &cols = columns();
    for (size_t i = 0; i < cols.size(); ++i) {
        // Compares against the shown name without case, so "item_code" and "ITEM_CODE" both find
        // the same column; with two equal names the first wins.
        if (name.compare(cols[i].name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

qint64 Result::affectedRows() const
{
    if (!d)
        return 0;
    const char *text = PQcmdTuples(d->result);
    // An empty command-tuples text gives 0 rather than a parse of nothing.
    return text && *text ? pgtext::toInt64(text, int(std::strlen(text))) : 0;
}

PGresult *Result::handle() const { return d ? d->result : nullptr; }

bool Result::isNull(int row, int column) const
{
    return PQgetisnull(d->result, row, column) != 0;
}

const char *Result::textAt(int row, int column) const
{
    return PQgetvalue(d->result, row, column);
}

int Result::lengthAt(int row, int column) const
{
    return PQgetlength(d->result, row, column);
}

QVariant Result::value(int row, int column) const
{
    const Column &c = d->columns[size_t(column)];
    if (PQgetisnull(d->result, row, column))
        return QVariant(metaTypeFor(c.type));
    const char *text = PQgetvalue(d->result, row, column);
    const int length = PQgetlength(d->result, row, column);
    switch (c.type) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
        // Small integer types are narrowed to int; only Int64 keeps the full 64-bit value.
        return QVariant(int(pgtext::toInt64(text, length)));
    case FieldType::Int64:
        return QVariant(qlonglong(pgtext::toInt64(text, length)));
    case FieldType::Double:
        return QVariant(pgtext::toDouble(text, length));
    case FieldType::Bool:
        // PostgreSQL writes booleans as "t" or "f" in text output, so the first character decides.
        return QVariant(text[0] == 't');
    case FieldType::DateTime:
        return QVariant(pgtext::toDateTime(text, length));
    case FieldType::Blob:
        return QVariant(blobAt(row, column));
    case FieldType::Decimal:
    // Decimal falls through to the string conversion, which keeps every digit the server sent
    // instead of rounding through a double.
    case FieldType::String:
        break;
    }
    return QVariant(QString::fromUtf8(text, length));
}

QVariant Result::value(int row, QStringView columnName) const
{
    const int index = columnIndex(columnName);
    return index < 0 ? QVariant() : value(row, index);
}

qint64 Result::int64At(int row, int column) const
{
    return pgtext::toInt64(textAt(row, column), lengthAt(row, column));
}

double Result::doubleAt(int row, int column) const
{
    return pgtext::toDouble(textAt(row, column), lengthAt(row, column));
}

bool Result::boolAt(int row, int column) const
{
    const char *text = textAt(row, column);
    // Also takes "1" alone as true, so an integer column read as a flag works; "10" reads as
    // false.
    return text[0] == 't' || (text[0] == '1' && text[1] == '\0');
}

QString Result::stringAt(int row, int column) const
{
    return QString::fromUtf8(textAt(row, column), lengthAt(row, column));
}

QDateTime Result::dateTimeAt(int row, int column) const
{
    return pgtext::toDateTime(textAt(row, column), lengthAt(row, column));
}

QByteArray Result::blobAt(int row, int column) const
{
    // Result format 1 is binary; text format is 0, and its hex text needs decoding.
    if (PQfformat(d->result, column) == 1) // fetched in binary form: the bytes themselves
        return QByteArray(textAt(row, column), lengthAt(row, column));
    return pgtext::toBlob(textAt(row, column), lengthAt(row, column));
}

namespace pgtext {

qint64 toInt64(const char *text, int length, bool *ok)
{
    qint64 value = 0;
    const char *end = text + length;
    auto [ptr, ec] = std::from_chars(text, end, value);
    // The whole text must be consumed: "42" returns here, while "42.0" stops at the dot and drops
    // to the double path.
    if (ec == std::errc() && ptr == end) {
        if (ok)
            *ok = true;
        return value;
    }
    // A whole number written with a fraction (or too big): go through double.
    bool fine = false;
    const double d = toDouble(text, length, &fine);
    if (ok)
        *ok = fine && std::isfinite(d);
    // Example: "42.0" gives 42 and "2.5" rounds to 3 through llround; text that is no number gives
    // 0 with ok false.
    return fine && std::isfinite(d) ? qint64(std::llround(d)) : 0;
}

double toDouble(const char *text, int length, bool *ok)
{
    double value = 0;
    const char *end = text + length;
    auto [ptr, ec] = std::from_chars(text, end, value);
    // A partial parse counts as failure, so "12abc" gives 0.0, not 12.
    const bool fine = ec == std::errc() && ptr == end;
    if (ok)
        *ok = fine;
    return fine ? value : 0.0;
}

static bool digits(const char *p, int n, int &out)
{
    // Reads exactly n characters, each an ASCII digit, or fails without touching out.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    out = v;
    return true;
}

QDateTime toDateTime(const char *text, int length)
{
    // ISO output: YYYY-MM-DD[ HH:MM:SS[.ffffff]][+HH[:MM[:SS]]] (years may have more digits).
    const char *p = text;
    const char *end = text + length;
    int yearDigits = 0;
    while (p + yearDigits < end && p[yearDigits] >= '0' && p[yearDigits] <= '9')
        ++yearDigits;
    int year = 0, month = 0, day = 0;
    // The date part needs at least four year digits plus "-MM-DD", i.e. yearDigits + 6 characters,
    // all checked before any index past them is read.
    if (yearDigits < 4 || p + yearDigits + 6 > end || !digits(p, yearDigits, year)
        || p[yearDigits] != '-' || !digits(p + yearDigits + 1, 2, month)
        || p[yearDigits + 3] != '-' || !digits(p + yearDigits + 4, 2, day))
        return {};
    p += yearDigits + 6;
    int hour = 0, minute = 0, second = 0, msec = 0;
    // The time is optional; a plain date reads as midnight.
    if (p < end && *p == ' ') {
        if (p + 9 > end || !digits(p + 1, 2, hour) || p[3] != ':' || !digits(p + 4, 2, minute)
            || p[6] != ':' || !digits(p + 7, 2, second))
            return {};
        p += 9;
        if (p < end && *p == '.') {
            ++p;
            int scale = 100;
            while (p < end && *p >= '0' && *p <= '9') {
                // Each fraction digit is weighted 100, 10, 1, then 0: ".5" gives 500 ms and
                // ".123456" gives 123 ms, later digits being read but ignored.
                msec += (*p - '0') * scale;
                scale /= 10;
                ++p;
            }
        }
    }
    int offsetSeconds = 0;
    bool hasOffset = false;
    // Offsets may carry minutes and seconds: "+05:30" gives 19800 seconds, "-03" gives -10800.
    if (p < end && (*p == '+' || *p == '-')) {
        const int sign = *p == '-' ? -1 : 1;
        int h = 0, m = 0, s = 0;
        if (p + 3 > end || !digits(p + 1, 2, h))
            return {};
        p += 3;
        if (p + 3 <= end && *p == ':' && digits(p + 1, 2, m)) {
            p += 3;
            if (p + 3 <= end && *p == ':' && digits(p + 1, 2, s))
                p += 3;
        }
        offsetSeconds = sign * (h * 3600 + m * 60 + s);
        hasOffset = true;
    }
    if (p != end) // " BC", "infinity" and the like
        return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    // QDate and QTime validity rejects values such as month 13 or hour 25 that passed the digit
    // checks.
    if (!date.isValid() || !time.isValid())
        return {};
    if (hasOffset)
        return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds);
    // Without an offset (timestamp without time zone) the wall-clock fields are kept under a UTC
    // spec, so no local time-zone rule can shift them.
    return QDateTime(date, time, Qt::UTC);
}

static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray toBlob(const char *text, int length)
{
    // Hex format: "\x0aff" is six characters and gives (6 - 2) / 2 = 2 bytes, 0x0a and 0xff; any
    // non-hex digit makes the whole value empty.
    if (length >= 2 && text[0] == '\\' && text[1] == 'x') {
        QByteArray out;
        out.resize((length - 2) / 2);
        char *o = out.data();
        for (int i = 2; i + 1 < length; i += 2) {
            const int hi = hexValue(text[i]);
            const int lo = hexValue(text[i + 1]);
            if (hi < 0 || lo < 0)
                return {};
            *o++ = char(hi << 4 | lo);
        }
        return out;
    }
    // Escape format, should a server send it.
    size_t size = 0;
    // PQunescapeBytea allocates the result itself, so it is copied into a QByteArray and released
    // with PQfreemem; a null return gives an empty array.
    unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
    if (!raw)
        return {};
    QByteArray out(reinterpret_cast<const char *>(raw), qsizetype(size));
    PQfreemem(raw);
    return out;
}

} // namespace pgtext

QDateTime naiveDateTime(const QDateTime &wallClock)
{
    if (!wallClock.isValid())
        return {};
    // Keeps the date and time fields and only relabels them as UTC, so a local reading of 14:00
    // stays 14:00 and compares directly with server values.
    return QDateTime(wallClock.date(), wallClock.time(), Qt::UTC);
}

} // namespace kavro
