/*
 * Adds OK and Cancel to the shared form; OK accepts, which skips the close check, while Cancel
 * rejects and so passes through it.
 */
#include "framework/C_Dialog_Form7.h"

#include "framework/ClickAction.h"

#include <QToolButton>

TCF_Dialog_Form7::TCF_Dialog_Form7(QWidget *parent)
    : TCF_Global_Form7(parent)
{
    setObjectName(QStringLiteral("CF_Dialog_Form7"));
    B_OK = addToolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Confirma a operação"));
    B_Cancela = addToolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QStringLiteral("Cancelar a operação"));
    kavro::setClickAction(B_OK, [this] { accept(); });
    kavro::setClickAction(B_Cancela, [this] { reject(); });
}
