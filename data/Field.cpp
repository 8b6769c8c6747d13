/*
 * A Field holds one column's description plus its display and write-back settings, and each value
 * read or write goes through its DataSet by column index. It therefore reflects the data set's
 * current row or edit buffer. The typed readers turn that value into C-locale text, numbers,
 * booleans, dates or bytes, reading null as an empty value. resultValue and convertToFieldType
 * give the rules for cells fetched from a result and for values written by callers: typed values,
 * with empty text made null.
 */
#include "data/Field.h"

#include "data/DataSet.h"
#include "data/DatabaseError.h"
#include "data/DisplayFormat.h"

#include <cmath>
#include <limits>

namespace kavro {

Field::Field(DataSet *dataSet, int index, const Column &column)
    : m_dataSet(dataSet), m_index(index)
{
    setColumn(column);
}

void Field::setColumn(const Column &column)
{
    m_column = column;
    // char(n) and varchar(n) carry n + 4 in the typmod.
    m_size = (column.oid == pgtype::VarChar || column.oid == pgtype::BpChar) && column.typmod > 4
                 ? column.typmod - 4
                 : 0;
}

bool Field::isNumeric() const
{
    switch (m_column.type) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::Double:
    case FieldType::Decimal:
        return true;
    default:
        return false;
    }
}

bool Field::isMemo() const
{
    return m_column.oid == pgtype::Text;
}

QVariant Field::value() const { return m_dataSet->fieldValue(m_index); }

void Field::setValue(const QVariant &value)
{
    // Read-only is checked here, before the data set sees the value, and the DatabaseError names
    // the field.
    if (m_readOnly)
        throw DatabaseError(QStringLiteral("O campo '%1' não pode ser modificado").arg(name()));
    m_dataSet->setFieldValue(m_index, value);
}

bool Field::isNull() const { return value().isNull(); }

QVariant Field::oldValue() const { return m_dataSet->fieldOldValue(m_index); }

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    // Doubles use the shortest round-trip text, so 0.1 reads as "0.1" and large values get no
    // exponent.
    if (m_column.type == FieldType::Double)
        return Decimal::shortestText(v.toDouble());
    // Dates use the display form with no format: "dd/MM/yyyy", plus the time when it is not
    // midnight.
    if (m_column.type == FieldType::DateTime)
        return DisplayFormat::formatValue({}, v);
    return v.toString();
}

bool Field::isBlank() const
{
    return isNull() || asString().trimmed().isEmpty();
}

int Field::asInteger() const { return int(asLargeInt()); }

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // Doubles are rounded, not truncated, with halves away from zero: 2.5 gives 3 and -2.5 gives
    // -3.
    if (m_column.type == FieldType::Double)
        return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    return v.isNull() ? 0.0 : v.toDouble();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.isNull())
        return false;
    // Text is true only for "1", "true" in any case, "S" or "T" after trimming, and any other text
    // is false; other types are true when nonzero as a number or when QVariant::toBool says so.
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s == u"1" || s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"S" || s == u"T";
    }
    return v.toDouble() != 0.0 || v.toBool();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    return v.isNull() ? QDateTime() : v.toDateTime();
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    return v.isNull() ? QByteArray() : v.toByteArray();
}

QString Field::displayText() const
{
    return DisplayFormat::formatValue(m_displayFormat, value());
}

QVariant resultValue(const Result &result, int row, int column)
{
    const FieldType type = result.column(column).type;
    // An empty text or decimal cell becomes a null QString, so these fields never hold ''.
    if ((type == FieldType::String || type == FieldType::Decimal) && result.lengthAt(row, column) == 0)
        return QVariant(QMetaType::fromType<QString>());
    return result.value(row, column);
}

QVariant convertToFieldType(const QVariant &value, FieldType type, bool *ok)
{
    // ok starts true and only the fail paths clear it; a null result alone is not a failure.
    if (ok)
        *ok = true;
    const QMetaType target = metaTypeFor(type);
    if (!value.isValid() || value.isNull())
        return QVariant(target);
    const int source = value.metaType().id();
    // Empty text is null, whatever the field's type.
    if (source == QMetaType::QString && value.toString().isEmpty())
        return QVariant(target);
    // A value already of the target meta type is returned as is.
    if (value.metaType() == target)
        return value;

    auto fail = [&]() {
        if (ok)
            *ok = false;
        return QVariant(target);
    };

    switch (type) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64: {
        bool fine = false;
        qint64 n = 0;
        if (source == QMetaType::Double || source == QMetaType::Float) {
            const double d = value.toDouble();
            // 9.2e18 stays under 2^63 (about 9.22e18), so llround cannot overflow; NaN and
            // infinities fail.
            if (!std::isfinite(d) || std::abs(d) > 9.2e18)
                return fail();
            n = std::llround(d);
            fine = true;
        } else if (source == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            // Text is tried as an integer first, then as a C-locale number that is rounded: "12.6"
            // gives 13 and "abc" fails.
            n = s.toLongLong(&fine);
            if (!fine) {
                const double d = s.toDouble(&fine);
                if (fine && std::isfinite(d) && std::abs(d) < 9.2e18)
                    n = std::llround(d);
                else
                    fine = false;
            }
        } else {
            n = value.toLongLong(&fine);
        }
        if (!fine)
            return fail();
        if (type == FieldType::Int64)
            return QVariant(qlonglong(n));
        // Int8, Int16 and Int32 all share int and are checked only against int's range.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return fail();
        return QVariant(int(n));
    }
    case FieldType::Double: {
        bool fine = false;
        const double d = source == QMetaType::QString ? value.toString().trimmed().toDouble(&fine)
                                                      : value.toDouble(&fine);
        if (!fine || !std::isfinite(d))
            return fail();
        return QVariant(d);
    }
    case FieldType::Bool: {
        if (source == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            // Text booleans accept "1", "true" in any case or "t", and the matching false forms;
            // anything else, such as "S", fails.
            if (s == u"1" || s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"t")
                return QVariant(true);
            if (s == u"0" || s.compare(u"false", Qt::CaseInsensitive) == 0 || s == u"f")
                return QVariant(false);
            return fail();
        }
        return QVariant(value.toBool());
    }
    case FieldType::DateTime: {
        QDateTime dt;
        // A date becomes midnight UTC on that day.
        if (source == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
        else if (source == QMetaType::QDateTime)
            dt = naiveDateTime(value.toDateTime());
        else if (source == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            const QByteArray iso = s.toLatin1();
            // Text is first read in PostgreSQL's own date text form, then as "dd/MM/yyyy" with or
            // without the time; the first valid parse wins.
            dt = pgtext::toDateTime(iso.constData(), int(iso.size()));
            if (!dt.isValid()) {
                for (const char *f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
                    const QDateTime parsed = QDateTime::fromString(s, QLatin1String(f));
                    if (parsed.isValid()) {
                        dt = naiveDateTime(parsed);
                        break;
                    }
                }
            }
        }
        if (!dt.isValid())
            return fail();
        return QVariant(dt);
    }
    case FieldType::Blob:
        if (source == QMetaType::QString)
            return QVariant(value.toString().toUtf8());
        return QVariant(value.toByteArray());
    case FieldType::Decimal:
    case FieldType::String:
        // Doubles become their shortest text and dates their display text, so Decimal and String
        // fields hold text; empty text again becomes null.
        if (source == QMetaType::Double)
            return QVariant(Decimal::shortestText(value.toDouble()));
        if (source == QMetaType::QDateTime || source == QMetaType::QDate)
            return QVariant(DisplayFormat::formatValue({}, value));
        {
            const QString s = value.toString();
            return s.isEmpty() ? QVariant(target) : QVariant(s);
        }
    }
    // Reached only for a FieldType value outside the listed cases.
    return fail();
}

} // namespace kavro
