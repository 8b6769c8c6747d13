/*
 * Finds the application role's password, first in an environment variable and then in a per-user
 * file whose type, owner and permissions are checked before it is opened. Each failure throws
 * std::runtime_error with a message that names the file path but never the value.
 */
#include "module/RolePassword.h"

#include <QDir>
#include <QFile>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kavro {

static std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

QString rolePasswordFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one, falling back to ~/.config.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/kavro/bens.conf");
}

QString readRolePassword()
{
    const QString fromEnvironment = qEnvironmentVariable("KAVRO_ROLE_PASSWORD");
    // A non-empty environment value wins and the file is not looked at.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;

    const QString path = rolePasswordFile();
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::stat(native.constData(), &info) != 0)
        throw failure(QStringLiteral("A senha do papel da aplicação não está configurada: defina "
                                     "KAVRO_ROLE_PASSWORD ou crie %1 (role_password=…, chmod 600).")
                          .arg(path));
    if (!S_ISREG(info.st_mode))
        throw failure(QStringLiteral("%1 não é um arquivo comum.").arg(path));
    // The file must belong to the effective user running the host process.
    if (info.st_uid != ::geteuid())
        throw failure(QStringLiteral("%1 pertence a outro usuário; a senha do papel não foi lida.")
                          .arg(path));
    // Any group or other permission bit refuses the file, so modes 0600 and 0400 pass but 0640
    // does not.
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        throw failure(QStringLiteral("%1 pode ser lido por outros usuários; restrinja-o com "
                                     "\"chmod 600\". A senha do papel não foi lida.")
                          .arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()));
    while (!file.atEnd()) {
        // Lines are trimmed first, so surrounding spaces are allowed; the first role_password=
        // line with a non-empty value wins and empty ones are skipped.
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith("role_password=")) {
            // sizeof counts the terminating NUL, so subtracting 1 gives the 14-character prefix
            // length.
            const QString value = QString::fromUtf8(line.mid(int(sizeof "role_password=") - 1));
            if (!value.isEmpty())
                return value;
        }
    }
    throw failure(QStringLiteral("%1 não tem a linha role_password=.").arg(path));
}

} // namespace kavro
