/*
 * Parses name=value lines into an ordered list and looks names up case-insensitively, the first
 * match winning.
 */
#include "module/SettingsText.h"

namespace kavro {

SettingsText SettingsText::parse(QStringView text)
{
    SettingsText settings;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Lines end at CR, LF or CRLF; lines without '=' are dropped and nothing is trimmed.
    while (start <= n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = text.mid(start, end - start);
        // Only the first '=' splits, so "PASSWORD=a=b" stores the value "a=b".
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0)
            settings.m_entries.append({line.left(eq).toString(), line.mid(eq + 1).toString()});
        if (end >= n)
            break;
        start = end + ((text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ? 2 : 1);
    }
    return settings;
}

QString SettingsText::value(QStringView name) const
{
    for (const auto &entry : m_entries) {
        if (name.compare(entry.first, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    // A missing name gives an empty string, the same as an empty value; contains tells the two
    // apart.
    return {};
}

bool SettingsText::contains(QStringView name) const
{
    for (const auto &entry : m_entries) {
        if (name.compare(entry.first, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace kavro
