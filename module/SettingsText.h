#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace kavro {

// The settings text a host gives DBSyncXE: lines "NAME=value" separated by CR LF, LF
// or CR. Names compare without regard to case, the first line of a name counts, and a
// value is the rest of its line exactly as written.
class SettingsText
{
public:
    static SettingsText parse(QStringView text);

    // Empty when the name is missing.
    QString value(QStringView name) const;
    bool contains(QStringView name) const;

private:
    QList<QPair<QString, QString>> m_entries;
};

} // namespace kavro
