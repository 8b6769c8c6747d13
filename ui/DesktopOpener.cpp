/*
 * Provides a static system opener as the default, and a recording opener that installs itself as
 * the instance for its lifetime and restores the displaced one when destroyed.
 */
#include "ui/DesktopOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace kavro {

DesktopOpener::~DesktopOpener() = default;

DesktopOpener &DesktopOpener::standard()
{
    static SystemDesktopOpener system;
    return system;
}

bool SystemDesktopOpener::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Keeps what setInstance returns so the destructor can put it back.
RecordingDesktopOpener::RecordingDesktopOpener() : m_previous(DesktopOpener::setInstance(this)) {}

RecordingDesktopOpener::~RecordingDesktopOpener()
{
    DesktopOpener::setInstance(m_previous);
}

bool RecordingDesktopOpener::openFile(const QString &path)
{
    opened.append(path);
    return succeeds;
}

} // namespace kavro
