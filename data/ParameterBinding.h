#pragma once

#include <QByteArray>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace kavro {

// A statement parameter as libpq takes it.
struct WireParameter
{
    std::optional<QByteArray> value; // nullopt: NULL
    unsigned type = 0;               // 0: the server infers the type
    int format = 0;                  // 1: binary (bytea)
};

// Numbers go as numeric (C-locale text), dates as timestamp, bytes as binary bytea, text
// untyped; empty text is NULL; a null of a type is a NULL of that kind. Throws
// DatabaseError for text holding a NUL character (see refuseNulCharacter).
WireParameter wireParameter(const QVariant &value);

// libpq sends text parameters NUL-terminated: a value holding U+0000 would reach the
// server cut short, silently. Such text is refused with a DatabaseError instead.
void refuseNulCharacter(QStringView text);

} // namespace kavro
