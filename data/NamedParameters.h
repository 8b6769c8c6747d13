#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kavro {

// A statement with its ":name" parameters rewritten to libpq's "$n".
struct ParsedStatement
{
    QByteArray text;   // UTF-8, ready for PQexecParams
    QStringList names; // names[i] is "$<i+1>"; a name used twice keeps one number
};

// Rewrites ":name" outside quoted literals, quoted identifiers, dollar quotes, comments
// and "::" casts. Names are compared without regard to case, as the screens write them.
ParsedStatement parseNamedParameters(const QString &sql);

} // namespace kavro
