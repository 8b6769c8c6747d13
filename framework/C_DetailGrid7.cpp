/*
 * Sets up the record-screen base over the shared form: three tool-bar commands, a window-wide menu
 * whose keys click those buttons, and a child-list menu whose items carry shortcuts but no
 * actions. Novo runs the virtual show handler through B_NovoClick, so a derived screen resets
 * itself for the next row by overriding FormShow or B_NovoClick. Grava's key reaches whatever
 * click action is later given to B_Grava.
 */
#include "framework/C_DetailGrid7.h"

#include "framework/ClickAction.h"

#include <QMenu>
#include <QToolButton>

TCF_DetailGrid7::TCF_DetailGrid7(QWidget *parent)
    : TCF_Global_Form7(parent)
{
    setObjectName(QStringLiteral("CF_DetailGrid7"));
    // System menu and minimise only: a record screen is not maximised.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    B_Novo = addToolButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Gravar e inserir um registro"));
    B_Grava = addToolButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Gravar e fechar a tela"));
    addToolSeparator(QStringLiteral("ToolButton_Separator"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    kavro::setClickAction(B_Novo, [this] { B_NovoClick(); });
    kavro::setClickAction(B_Sair, [this] { close(); });

    Detail_PopupMenu = new QMenu(this);
    Detail_PopupMenu->setObjectName(QStringLiteral("Detail_PopupMenu"));
    // Insert and Ctrl+S click the buttons instead of running code of their own, so a key and a
    // click take the same path, including an action attached to B_Grava after this constructor.
    Novo1 = addMenuItem(Detail_PopupMenu, QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                        QKeySequence(Qt::Key_Insert), [this] { B_Novo->click(); });
    Grava1 = addMenuItem(Detail_PopupMenu, QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                         QKeySequence(Qt::CTRL | Qt::Key_S), [this] { B_Grava->click(); });
    Detail_PopupMenu->addSeparator();
    // Sair1 gets no action here, so its Ctrl+F4 key runs only what is later connected to it.
    Sair1 = addMenuItem(Detail_PopupMenu, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                        QKeySequence(Qt::CTRL | Qt::Key_F4), nullptr);
    setScreenMenu(Detail_PopupMenu);

    Child_PopupMenu = new QMenu(this);
    Child_PopupMenu->setObjectName(QStringLiteral("Child_PopupMenu"));
    // Unlike addMenuItem, these actions are neither added to the window nor connected, so their
    // keys take effect only where the derived screen adds them to a grid and gives them handlers.
    auto childItem = [&](const char *name, const char *caption, const QKeySequence &key) {
        auto *item = new QAction(QString::fromUtf8(caption), this);
        item->setObjectName(QString::fromUtf8(name));
        item->setShortcut(key);
        // Keys of a child list work where its grid has the focus.
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        Child_PopupMenu->addAction(item);
        return item;
    };
    Adiciona1 = childItem("Adiciona1", "&Adiciona", QKeySequence(Qt::CTRL | Qt::Key_Insert));
    Modifica1 = childItem("Modifica1", "&Modifica", QKeySequence(Qt::CTRL | Qt::Key_Return));
    Exclui1 = childItem("Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete));
}

void TCF_DetailGrid7::B_NovoClick()
{
    // Runs the show handler directly, not through a show event, so it works while the screen is
    // already visible.
    FormShow();
}
