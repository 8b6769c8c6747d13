#pragma once

#include "framework/C_Global_Form7.h"

class QMenu;
class QToolButton;

// A read-only screen with a close command and, when it holds a filter panel, the
// search commands of the panel.
class TCF_Single_Form7 : public TCF_Global_Form7
{
    Q_OBJECT
public:
    explicit TCF_Single_Form7(QWidget *parent = nullptr);

    QToolButton *B_Sair = nullptr;
    QMenu *Main_PopupMenu = nullptr;
    QAction *Localizar = nullptr;
    QAction *LimparFiltro = nullptr;
    QAction *Sair1 = nullptr;

    // Finds the first filter panel and wires "Localizar" and "Limpar Filtro" to it; runs
    // again when the screen is first shown, so a panel built after construction counts.
    bool LocalizaFiltro();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_wired = false;
};
