#include "ui/DesktopOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace kavro {

namespace {
DesktopOpener *installed = nullptr;
}

DesktopOpener::~DesktopOpener() = default;

DesktopOpener &DesktopOpener::instance()
{
    static SystemDesktopOpener standard;
    return installed ? *installed : standard;
}

DesktopOpener *DesktopOpener::setInstance(DesktopOpener *opener)
{
    DesktopOpener *previous = installed;
    installed = opener;
    return previous;
}

bool SystemDesktopOpener::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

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
