/*
 * Shows a file kept as bytes by writing it to a per-user private temporary folder and opening it
 * with the desktop's application. openTemporaryCopy reduces the stored name to a usable file name,
 * makes sure the folder exists and is closed to others, writes the file in one step, and hands it
 * to the DesktopOpener. Each step reports failure by throwing through fail; the one catch shows
 * that text as an error box and returns an empty path. temporaryCopyFolder throws to its own
 * caller when used alone.
 */
#include "ui/TemporaryCopy.h"

#include "ui/DesktopOpener.h"
#include "ui/PromptService.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <stdexcept>

#include <unistd.h>

namespace kavro {

namespace {

const QString pathNotFound = QStringLiteral("O caminho especificado não foi encontrado.");
const QString accessDenied = QStringLiteral("O sistema operacional negou acesso para o arquivo especificado.");
const QString noApplication = QStringLiteral("Nenhuma aplicação associada com a determinada extensão de arquivo.");

// File-name limit counted in UTF-8 bytes, not characters.
constexpr int maxNameBytes = 255;
// A longer "extension" is part of the name and may be shortened with it.
constexpr int maxExtensionBytes = 32;

// ownerOnly is the 0700 mode; others holds every group and other bit that must stay off.
const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// The name as a message may show it: control characters would break the box's text.
QString printable(QString name)
{
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    return name;
}

// Removes a whole surrogate pair at once, so shortening never leaves half a character.
void chopLastCharacter(QString &text)
{
    const bool pair = text.size() > 1 && text.back().isLowSurrogate() && text[text.size() - 2].isHighSurrogate();
    text.chop(pair ? 2 : 1);
}

} // namespace

QString temporaryCopyName(const QString &storedName)
{
    // With no separator, lastIndexOf gives -1 and mid(0) keeps the whole name.
    const qsizetype slash = std::max(storedName.lastIndexOf(u'/'), storedName.lastIndexOf(u'\\'));
    const QString name = storedName.mid(slash + 1);
    if (name.isEmpty() || name == u"." || name == u"..")
        return {};
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return {};
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    QString base = name, extension;
    // dot > 0 keeps a name like ".profile" as all base. An extension over 32 bytes stays in the
    // base.
    if (dot > 0 && name.mid(dot).toUtf8().size() <= maxExtensionBytes) {
        base = name.left(dot);
        extension = name.mid(dot);
    }
    // Only the base is shortened, e.g. a 300-byte base with ".pdf" is cut to 251 bytes so the name
    // is 255.
    while (!base.isEmpty() && (base + extension).toUtf8().size() > maxNameBytes)
        chopLastCharacter(base);
    return base + extension;
}

QString temporaryCopyFolder()
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString name = QStringLiteral("kavro-%1").arg(::getuid());
    const QString folder = QDir(root).filePath(name);
    QFileInfo info(folder);
    // exists() is false for a link to nothing, so isSymLink is checked too; a folder is never
    // created where a link stands.
    if (!info.exists() && !info.isSymLink()) {
        // Created with its final permissions: there is no moment when others may enter.
        if (root.isEmpty() || !QDir(root).mkdir(name, ownerOnly))
            fail(pathNotFound);
        info.refresh();
    }
    // A link, a non-folder or a folder owned by another user is refused.
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid())
        fail(accessDenied);
    // Permissions are tightened again if any group or other bit is set.
    if ((info.permissions() & others) && !QFile::setPermissions(folder, ownerOnly))
        fail(accessDenied);
    return folder;
}

QString openTemporaryCopy(const QString &storedName, const QByteArray &bytes)
{
    try {
        const QString name = temporaryCopyName(storedName);
        if (name.isEmpty())
            fail(QStringLiteral("O nome de arquivo \"%1\" não pode ser usado para gravar a cópia.").arg(printable(storedName)));
        const QString path = QDir(temporaryCopyFolder()).filePath(name);
        // Written beside and renamed over the earlier copy: a reader never sees half a file.
        QSaveFile file(path);
        // A permissions failure gets the access-denied text; any other failure names the path.
        if (!file.open(QIODevice::WriteOnly))
            fail(file.error() == QFileDevice::PermissionsError
                     ? accessDenied
                     : QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path));
        // A short write or a failed commit both fail, and commit is the step that replaces the
        // earlier copy.
        if (file.write(bytes) != bytes.size() || !file.commit())
            fail(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path));
        if (!DesktopOpener::instance().openFile(path))
            fail(noApplication);
        return path;
    } catch (const std::runtime_error &e) {
        PromptService::instance().error(QString::fromUtf8(e.what()));
        return {};
    }
}

} // namespace kavro
