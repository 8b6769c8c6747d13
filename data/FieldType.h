#pragma once

#include <QMetaType>
#include <QStringView>

namespace kavro {

// The types a result column is delivered as, following the module's mapping rules.
enum class FieldType {
    Int8,     // numeric(p,0), p <= 2
    Int16,    // numeric(p,0), p <= 4
    Int32,    // numeric(p,0), p <= 8; int2, int4
    Int64,    // numeric(p,0), 9 <= p <= 18; int8, oid
    Double,   // numeric with a scale or without typmod; float4, float8
    Decimal,  // numeric(p,0) wider than 18 digits, or a negative scale: kept as decimal text
    Bool,
    String,   // character types, name and anything not listed
    DateTime, // timestamp, timestamptz, date
    Blob,     // bytea
};

namespace pgtype {
constexpr unsigned Bool = 16, Bytea = 17, Char = 18, Name = 19, Int8 = 20, Int2 = 21, Int4 = 23,
                   Text = 25, Oid = 26, Float4 = 700, Float8 = 701, Unknown = 705, BpChar = 1042,
                   VarChar = 1043, Date = 1082, Time = 1083, Timestamp = 1114,
                   TimestampTz = 1184, Numeric = 1700;
}

// Precision and scale of a numeric typmod; -1 for both when there is none.
struct NumericTypmod
{
    int precision = -1;
    int scale = -1;
};
NumericTypmod decodeNumericTypmod(int typmod);

FieldType fieldTypeFor(unsigned oid, int typmod);

// The QVariant type a value of the field type arrives in.
QMetaType metaTypeFor(FieldType type);

QStringView fieldTypeName(FieldType type);

} // namespace kavro
