/*
 * Turns a QVariant statement parameter into the bytes, type OID and format that libpq takes, and
 * refuses text that libpq could not send whole. wireParameter picks the declared type from the
 * variant's metatype first, so a null variant still carries its type. It then encodes the value
 * with a second switch on the same id.
 */
#include "data/ParameterBinding.h"

#include "data/DatabaseError.h"
#include "data/FieldType.h"

#include <QDate>
#include <QDateTime>

#include <charconv>

namespace kavro {

void refuseNulCharacter(QStringView text)
{
    // 22021 is the SQLSTATE for a character not in the repertoire, so callers handle this refusal
    // with the same code a server refusal of that kind would carry.
    if (text.contains(QChar(u'\0')))
        throw DatabaseError(
            QStringLiteral("O texto informado contém um caractere nulo (NUL), que não pode ser gravado."),
            QStringLiteral("22021"));
}

WireParameter wireParameter(const QVariant &v)
{
    const int typeId = v.metaType().id();
    WireParameter p;
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        // Bool is declared numeric as well and is encoded below as 1 or 0.
        p.type = pgtype::Numeric;
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        p.type = pgtype::Timestamp;
        break;
    case QMetaType::QByteArray:
        p.type = pgtype::Bytea;
        break;
    default:
        break; // text and anything else: untyped, the server decides
    }
    // A null keeps its type with value nullopt: a null QDate binds as a NULL of type timestamp.
    if (v.isNull())
        return p;
    switch (typeId) {
    case QMetaType::Bool:
        p.value = QByteArray(v.toBool() ? "1" : "0");
        break;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Unsigned kinds go through toULongLong, so values above the signed 64-bit range keep all
        // their digits.
        p.value = QByteArray::number(v.toULongLong());
        break;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        p.value = QByteArray::number(v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        // Shortest text that reads back as the same double, in the C locale.
        char buffer[32];
        // to_chars with no format gives the shortest form that reads back exactly and ignores the
        // locale: 0.1 gives "0.1", 1e300 gives "1e+300". Any double fits in 32 bytes.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v.toDouble());
        p.value = QByteArray(buffer, r.ptr - buffer);
        break;
    }
    case QMetaType::QDate:
        p.value = v.toDate().toString(Qt::ISODate).toLatin1();
        break;
    case QMetaType::QDateTime: {
        // The wall-clock value as it stands, whatever its time spec.
        const QDateTime dt = v.toDateTime();
        // 13:05 on a day gives "yyyy-MM-dd 13:05:00.000" with that day's digits; no offset is
        // appended, matching the timestamp type declared above.
        p.value = (dt.date().toString(Qt::ISODate) + u' ' + dt.time().toString(u"HH:mm:ss.zzz")).toLatin1();
        break;
    }
    case QMetaType::QByteArray:
        p.value = v.toByteArray();
        // Format 1 sends the bytes raw, so NUL bytes inside a blob are kept and never cut the
        // value short.
        p.format = 1;
        break;
    default: {
        // Strings and every unlisted type are sent as their toString text in UTF-8.
        const QString text = v.toString();
        refuseNulCharacter(text);
        if (!text.isEmpty()) // empty text is NULL, as in the original database
            p.value = text.toUtf8();
        break;
    }
    }
    return p;
}

} // namespace kavro
