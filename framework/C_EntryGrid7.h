#pragma once

#include "framework/C_Global_Form7.h"

#include "data/Reconcile.h"
#include "ui/DBGrid.h"
#include "ui/GridPrinter.h"

#include <QPointer>
#include <QPrintPreviewDialog>

class QMenu;
class QToolButton;

namespace kavro {
class ClientDataSet;
class DataSource;
class Provider;
class Query;
}

// Base of the list screens: the data chain Main_QRY → Main_DSP → Main_CDS → Main_DTS,
// the user's insert/delete permissions read at each show, the command buttons kept in
// step with the list's rows, the print preview of the grid and the routing of refused
// rows to the update-error dialog. The derived screen gives the query, the grid, the
// actions of "Novo", "Altera" and "Exclui" and the writing back of changes.
class TCF_EntryGrid7 : public TCF_Global_Form7
{
    Q_OBJECT
public:
    explicit TCF_EntryGrid7(QWidget *parent = nullptr);
    ~TCF_EntryGrid7() override;

    kavro::Query *Main_QRY = nullptr;
    kavro::Provider *Main_DSP = nullptr;
    kavro::ClientDataSet *Main_CDS = nullptr;
    kavro::DataSource *Main_DTS = nullptr;

    bool NO_Insert = false;
    bool NO_Update = false; // read and kept; no command consults it
    bool NO_Delete = false;

    QToolButton *B_Novo = nullptr;
    QToolButton *B_Altera = nullptr;
    QToolButton *B_Exclui = nullptr;
    QToolButton *B_Localiza = nullptr;
    QToolButton *B_Print = nullptr;
    QToolButton *B_Sair = nullptr;

    QMenu *Main_PopupMenu = nullptr;
    QAction *Novo1 = nullptr;
    QAction *Altera1 = nullptr;
    QAction *Exclui1 = nullptr;
    QAction *Localizar = nullptr;
    QAction *LimparFiltro = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *Sair1 = nullptr;

    // PrintGrid: the grid its report link prints, and the page settings.
    void setReportLink(kavro::DBGrid *grid) { m_reportLink = grid; }
    kavro::DBGrid *reportLink() const { return m_reportLink; }
    kavro::GridPageSetup PrintPageSetup;
    // The preview opened last by "Imprime" (not modal), while it is open.
    QPrintPreviewDialog *printPreview() const { return m_preview; }

    // Keeps the command buttons and their menu items in step with permissions and rows.
    void RefreshCommands();
    // Wires "Localizar" and "Limpar Filtro" to the first filter panel; runs at the first
    // show too, so a panel built in a derived constructor counts.
    bool LocalizaFiltro();

    // The update-error dialog for a refused row of Main_CDS.
    virtual kavro::ReconcileResult Main_CDSReconcileError(const kavro::ReconcileError &error);

    // True once the data chain has been opened by the show handler (tests wait on it).
    bool isLoaded() const { return m_loaded; }

protected:
    void FormShow() override;
    // Reads the permissions and opens Main_CDS; runs after pending events, so the screen
    // appears before its data is fetched.
    virtual void LoadData();
    virtual void Main_CDSAfterOpen();
    virtual void Main_CDSAfterPost();
    virtual void Main_CDSAfterDelete();
    virtual void B_PrintClick();
    void showEvent(QShowEvent *event) override;

private:
    void ReadPermissions();

    QPointer<kavro::DBGrid> m_reportLink;
    QPointer<QPrintPreviewDialog> m_preview;
    bool m_wired = false;
    bool m_loaded = false;
};
