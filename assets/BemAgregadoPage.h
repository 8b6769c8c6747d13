#pragma once

#include <QVariant>
#include <QWidget>

class AssetRecordHost;
class QAction;
class QMenu;
class QPushButton;
class TkxDataControl;

namespace kavro {
class ClientDataSet;
class DataSource;
class DBGrid;
class Provider;
class Query;
}

// The "Agregados" tab of the asset record: the assets aggregated to this one, linked by a
// search and unlinked by a delete.
class BemAgregadoPage : public QWidget
{
    Q_OBJECT
public:
    BemAgregadoPage(AssetRecordHost &host, QWidget *parent = nullptr);
    ~BemAgregadoPage() override;

    kavro::Query *Q_Agregado = nullptr;
    kavro::Provider *DSP_Agregado = nullptr;
    kavro::ClientDataSet *CDS_Agregado = nullptr;
    kavro::DataSource *DTS_Agregado = nullptr;

    QPushButton *B_IncluirAgregado = nullptr; // "Incluir"
    QPushButton *B_ExcluirAgregado = nullptr; // "Excluir", taken over by kxDataAgregado
    kavro::DBGrid *cxGridAgregado = nullptr;
    TkxDataControl *kxDataAgregado = nullptr;

    // Pop-up menu of the grid; each item works only while its button is enabled.
    QMenu *PopupMenu_Agregado = nullptr;
    QAction *Adiciona1 = nullptr; // Ctrl+Insert
    QAction *Modifica1 = nullptr; // hidden: a link has nothing to change
    QAction *Exclui1 = nullptr;   // Ctrl+Delete

    void reopen(const QVariant &idBem);

    // The search offered by "Incluir": assets that can still be aggregated to idBem.
    static QString searchStatement();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void B_IncluirAgregadoClick();
    void CDS_AgregadoBeforePost();
    void CDS_AgregadoAfterPost();
    void rereadVehicle();
    void updateButtons();
    void followButtons();

    AssetRecordHost &m_host;
};
