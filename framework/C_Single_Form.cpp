/*
 * Builds a screen whose one tool-bar command closes it, plus a popup menu with search,
 * clear-filter and close entries. The two search entries go to the base form's LocalizaFiltro.
 * That call is made once in the constructor and once more on the first show the application itself
 * triggers, so a filter panel a subclass adds after construction is picked up.
 */
#include "framework/C_Single_Form.h"

#include "framework/ClickAction.h"

#include <QMenu>
#include <QShowEvent>
#include <QToolButton>

TCF_Single_Form7::TCF_Single_Form7(QWidget *parent)
    : TCF_Global_Form7(parent)
{
    setObjectName(QStringLiteral("CF_Single_Form7"));
    setWindowTitle(QStringLiteral("<coloque um título aqui>"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    kavro::setClickAction(B_Sair, [this] { close(); });

    Main_PopupMenu = new QMenu(this);
    Main_PopupMenu->setObjectName(QStringLiteral("Main_PopupMenu"));
    Localizar = addMenuItem(Main_PopupMenu, QStringLiteral("Localizar"), QStringLiteral("Localizar"),
                            QKeySequence(Qt::Key_F9), nullptr);
    LimparFiltro = addMenuItem(Main_PopupMenu, QStringLiteral("LimparFiltro"), QStringLiteral("Limpar Filtro"),
                               QKeySequence(Qt::Key_F10), nullptr);
    Main_PopupMenu->addSeparator();
    Sair1 = addMenuItem(Main_PopupMenu, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                        QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { B_Sair->click(); });
    setScreenMenu(Main_PopupMenu);
    LocalizaFiltro();
}

bool TCF_Single_Form7::LocalizaFiltro()
{
    return TCF_Global_Form7::LocalizaFiltro(Localizar, LimparFiltro);
}

void TCF_Single_Form7::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; only the application's own first show rewires the search entries.
    if (!m_wired && !event->spontaneous()) {
        m_wired = true;
        LocalizaFiltro();
    }
    TCF_Global_Form7::showEvent(event);
}
