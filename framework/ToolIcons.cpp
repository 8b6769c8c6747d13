/*
 * Maps a fixed set of tool-bar button names to Adwaita legacy icon names and loads the matching
 * 24-pixel PNG from the shared data directories. Unknown names and missing files both give a null
 * QIcon.
 */
#include "framework/ToolIcons.h"

#include <QHash>
#include <QStandardPaths>

namespace kavro {

QIcon toolIcon(const QString &buttonName)
{
    static const QHash<QString, QString> pictures{
        {QStringLiteral("B_Novo"), QStringLiteral("document-new")},
        {QStringLiteral("B_Altera"), QStringLiteral("document-properties")},
        {QStringLiteral("B_Exclui"), QStringLiteral("edit-delete")},
        {QStringLiteral("B_Localiza"), QStringLiteral("edit-find")},
        {QStringLiteral("B_Print"), QStringLiteral("document-print")},
        {QStringLiteral("B_Grava"), QStringLiteral("document-save")},
        {QStringLiteral("B_Sair"), QStringLiteral("application-exit")},
        {QStringLiteral("B_OK"), QStringLiteral("emblem-default")},
        {QStringLiteral("B_Cancela"), QStringLiteral("process-stop")},
        {QStringLiteral("b_CancelarBaixa"), QStringLiteral("edit-undo")},
    };
    // Names match with case: "b_CancelarBaixa" is listed with a lower-case b, and "B_novo" finds
    // nothing.
    const QString picture = pictures.value(buttonName);
    if (picture.isEmpty())
        return {};
    // The files themselves, not QIcon::fromTheme: the theme name is the host's setting.
    const QString file = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                QStringLiteral("icons/Adwaita/24x24/legacy/%1.png").arg(picture));
    return file.isEmpty() ? QIcon() : QIcon(file);
}

} // namespace kavro
