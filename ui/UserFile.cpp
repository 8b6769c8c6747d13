/*
 * Reads a file the user picked into memory in one piece, throwing std::runtime_error with a
 * Portuguese message that names the file when it is missing, larger than maxUserFileSize or cannot
 * be read. chooseUserFile first asks FileChooser for a path, returns nothing when that path is
 * empty, and otherwise reads it the same way.
 */
#include "ui/UserFile.h"

#include "ui/FileChooser.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace kavro {

namespace {

[[noreturn]] void refuse(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

} // namespace

QByteArray readUserFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        refuse(QStringLiteral("O arquivo \"%1\" não foi encontrado.").arg(path));
    // The size is checked before the file is opened, so an oversized file is never read. The MB
    // figure rounds up: 1 GB plus one byte gives (2^30 + 1 + 2^20 − 1) >> 20 = 1025 MB against a
    // limit of 1024 MB.
    if (info.isFile() && info.size() > maxUserFileSize)
        refuse(QStringLiteral("O arquivo \"%1\" tem %2 MB; o limite é de %3 MB.")
                   .arg(path)
                   .arg((info.size() + (1 << 20) - 1) >> 20)
                   .arg(maxUserFileSize >> 20));
    QFile file(path);
    const QString unreadable = QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(path);
    // A path that exists but is not a plain file, such as a folder, skips the size check above and
    // is refused here as unreadable.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        refuse(unreadable);
    QByteArray bytes = file.readAll();
    // readAll reports no failure of its own, so the device error is checked afterwards and a
    // partial read is refused.
    if (file.error() != QFileDevice::NoError)
        refuse(unreadable);
    return bytes;
}

std::optional<UserFile> chooseUserFile(QWidget *parent, const QString &title, const QString &filter)
{
    const QString path = FileChooser::instance().openFileName(parent, title, filter);
    if (path.isEmpty())
        return std::nullopt;
    return UserFile{path, QFileInfo(path).fileName(), readUserFile(path)};
}

} // namespace kavro
