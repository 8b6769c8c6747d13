#pragma once

#include "framework/C_Global_Form7.h"

class QMenu;
class QToolButton;

// Base of the record (detail) screens: edits one row, possibly with child lists.
// "Novo" runs the screen's show handler again so it prepares itself for the next row;
// "Grava" has no action here: the derived screen or a data-control component gives it one.
class TCF_DetailGrid7 : public TCF_Global_Form7
{
    Q_OBJECT
public:
    explicit TCF_DetailGrid7(QWidget *parent = nullptr);

    QToolButton *B_Novo = nullptr;
    QToolButton *B_Grava = nullptr;
    QToolButton *B_Sair = nullptr;

    QMenu *Detail_PopupMenu = nullptr;
    QAction *Novo1 = nullptr;
    QAction *Grava1 = nullptr;
    QAction *Sair1 = nullptr;

    // Items for the screen's child lists; the derived screen connects them to its commands
    // and attaches the menu to its grids.
    QMenu *Child_PopupMenu = nullptr;
    QAction *Adiciona1 = nullptr;
    QAction *Modifica1 = nullptr;
    QAction *Exclui1 = nullptr;

protected:
    virtual void B_NovoClick();
};
