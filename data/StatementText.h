#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace kavro {

// A statement written as one literal per line, the way the screens keep their SQL readable,
// joined into the text sent to the server.
inline QString statementLines(std::initializer_list<const char *> lines)
{
    QStringList list;
    for (const char *line : lines)
        list << QString::fromUtf8(line);
    return list.join(u'\n');
}

} // namespace kavro
