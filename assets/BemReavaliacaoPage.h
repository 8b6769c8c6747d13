#pragma once

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <QWidget>

class AssetRecordHost;
class QAction;
class QMenu;
class QToolButton;
class TkxDataControl;

namespace kavro {
class ClientDataSet;
class DBGrid;
class DataSet;
class DataSource;
class Provider;
class Query;
}

// The "Reavaliação" tab of the asset record: the asset's revaluations and the actions
// that create, change and delete them.
class BemReavaliacaoPage : public QWidget
{
    Q_OBJECT
public:
    BemReavaliacaoPage(AssetRecordHost &host, QWidget *parent = nullptr);
    ~BemReavaliacaoPage() override;

    kavro::Query *Q_Reavaliacao = nullptr;
    kavro::Provider *DSP_Reavaliacao = nullptr;
    kavro::ClientDataSet *CDS_Reavaliacao = nullptr;
    kavro::DataSource *DTS_Reavaliacao = nullptr;

    kavro::DBGrid *Grid_Reavaliacao = nullptr;
    QToolButton *B_IncluirReavaliacao = nullptr;
    QToolButton *B_ModificarReavaliacao = nullptr;
    QToolButton *B_ExcluirReavaliacao = nullptr;
    // The grid's pop-up menu: each item clicks its button when that button is enabled.
    QMenu *PopupMenu_Reavaliacao = nullptr;
    QAction *Adiciona1 = nullptr;
    QAction *Modifica1 = nullptr;
    QAction *Exclui1 = nullptr;
    TkxDataControl *MainData_Reavaliacao = nullptr;

    void reopen(const QVariant &idBem);
    // Entering the tab: the delete button follows the current revaluation.
    void prepare();

    // What remained of the asset's previous revaluation at the month of vDataBase: the
    // revaluations of the latest date not after that month's end, their depreciable value
    // (plus the accumulated depreciation brought in, when the company counts it) less
    // their depreciation entries up to that month. 0 without such a revaluation or date.
    double ValorResidualReavaliacao(const QDateTime &vDataBase, const QVariant &vIdBem);

private:
    void CDS_ReavaliacaoAfterOpen(kavro::DataSet &ds);
    void CDS_ReavaliacaoAfterInsert(kavro::DataSet &ds);
    void CDS_ReavaliacaoBeforePost(kavro::DataSet &ds);
    void CDS_ReavaliacaoAfterPost(kavro::DataSet &ds);
    void B_ExcluirReavaliacaoClick();
    void updateDeleteButton();
    void reReadList();
    void reReadAsset();

    AssetRecordHost &m_host;
    bool m_deleted = false;
};
