#pragma once

#include <QByteArray>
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
// untyped; empty text is NULL; a null of a type is a NULL of that kind.
WireParameter wireParameter(const QVariant &value);

} // namespace kavro
