/*
 * Maps PostgreSQL column types, given by type oid and typmod, to the module's FieldType, and maps
 * each FieldType to the QMetaType its values are held in and to a printable name. numeric columns
 * are split by their declared precision and scale, so whole numbers become integer types and other
 * numbers become doubles or text.
 */
#include "data/FieldType.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace kavro {

NumericTypmod decodeNumericTypmod(int typmod)
{
    // Typmods below 4, such as -1 for numeric without precision, carry nothing and give the
    // default NumericTypmod.
    if (typmod < 4)
        return {};
    const int packed = typmod - 4;
    // For numeric(10,2) the typmod is (10 << 16 | 2) + 4, so packed yields precision 10 and scale
    // 2; a scale of -2 is stored as 0x7fe and sign-extends back to -2.
    const int precision = (packed >> 16) & 0xffff;
    // The scale is an 11-bit signed field since PostgreSQL 15 (negative scales exist).
    int scale = packed & 0x7ff;
    if (scale & 0x400)
        scale -= 0x800;
    return {precision, scale};
}

FieldType fieldTypeFor(unsigned oid, int typmod)
{
    switch (oid) {
    case pgtype::Numeric: {
        const NumericTypmod t = decodeNumericTypmod(typmod);
        // A positive scale or a negative precision reads as Double, and a negative scale as
        // Decimal text. With scale 0 the precision picks the smallest integer type, so numeric(9)
        // is Int64 and numeric(20) is Decimal.
        if (t.precision < 0 || t.scale > 0)
            return FieldType::Double;
        if (t.scale < 0)
            return FieldType::Decimal;
        if (t.precision <= 2)
            return FieldType::Int8;
        if (t.precision <= 4)
            return FieldType::Int16;
        if (t.precision <= 8)
            return FieldType::Int32;
        if (t.precision <= 18)
            return FieldType::Int64;
        return FieldType::Decimal;
    }
    // int2 widens to Int32 rather than Int16.
    case pgtype::Int2:
    case pgtype::Int4:
        return FieldType::Int32;
    case pgtype::Int8:
    case pgtype::Oid:
        return FieldType::Int64;
    case pgtype::Float4:
    case pgtype::Float8:
        return FieldType::Double;
    case pgtype::Bool:
        return FieldType::Bool;
    case pgtype::Date:
    case pgtype::Timestamp:
    case pgtype::TimestampTz:
        return FieldType::DateTime;
    case pgtype::Bytea:
        return FieldType::Blob;
    // Every other oid, text, varchar and char among them, reads as String.
    default:
        return FieldType::String;
    }
}

QMetaType metaTypeFor(FieldType type)
{
    switch (type) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
        return QMetaType::fromType<int>();
    case FieldType::Int64:
        return QMetaType::fromType<qlonglong>();
    case FieldType::Double:
        return QMetaType::fromType<double>();
    case FieldType::Decimal:
    case FieldType::String:
        // Decimal values are held as QString so that a double never rounds their digits.
        return QMetaType::fromType<QString>();
    case FieldType::Bool:
        return QMetaType::fromType<bool>();
    case FieldType::DateTime:
        return QMetaType::fromType<QDateTime>();
    case FieldType::Blob:
        return QMetaType::fromType<QByteArray>();
    }
    // Only reached for a value outside the enum.
    return QMetaType::fromType<QString>();
}

QStringView fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Int8: return u"Int8";
    case FieldType::Int16: return u"Int16";
    case FieldType::Int32: return u"Int32";
    case FieldType::Int64: return u"Int64";
    case FieldType::Double: return u"Double";
    case FieldType::Decimal: return u"Decimal";
    case FieldType::Bool: return u"Bool";
    case FieldType::String: return u"String";
    case FieldType::DateTime: return u"DateTime";
    case FieldType::Blob: return u"Blob";
    }
    return u"?";
}

} // namespace kavro
