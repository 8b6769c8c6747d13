#pragma once

#include "ui/Replaceable.h"

#include <QString>
#include <QStringList>

namespace kavro {

// Opens a file with the application the desktop has for its type. Replaceable, so a test
// sees what would be opened and no application ever starts.
class DesktopOpener : public Replaceable<DesktopOpener>
{
public:
    virtual ~DesktopOpener();

    // False when the desktop could not start an application for the file.
    virtual bool openFile(const QString &path) = 0;

    // QDesktopServices, when no test installed another opener.
    static DesktopOpener &standard();
};

// The real one: QDesktopServices::openUrl (xdg-open on Linux).
class SystemDesktopOpener : public DesktopOpener
{
public:
    bool openFile(const QString &path) override;
};

// For tests: records every path and answers with `succeeds`. Installs itself for its lifetime.
class RecordingDesktopOpener : public DesktopOpener
{
public:
    RecordingDesktopOpener();
    ~RecordingDesktopOpener() override;

    bool openFile(const QString &path) override;

    bool succeeds = true;
    QStringList opened;

private:
    DesktopOpener *m_previous = nullptr;
};

} // namespace kavro
