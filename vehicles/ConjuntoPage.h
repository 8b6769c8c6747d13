#pragma once

#include "vehicles/VehiclePage.h"

#include <QDate>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace kavro {
class ClientDataSet;
class Connection;
class DataSource;
class DBEdit;
class DBGrid;
class Provider;
class Query;
}

// The "Conjunto" tab of the vehicle record: the vehicles linked to this one (at most
// three), its driver and meta-bonus category (columns of the vehicle row), and on the page
// "Histórico" the changes of links, drivers and categories over a period.
class ConjuntoPage : public VehiclePage
{
    Q_OBJECT
public:
    explicit ConjuntoPage(VehicleRecordHost &host, QWidget *parent = nullptr);
    ~ConjuntoPage() override;

    void showVehicle() override;

    // The search offered by "Inclui": activated vehicles of other assets that are linked to
    // no vehicle yet; the asset's key is bound as :ID_BEM.
    static QString linkSearchStatement();

    kavro::Query *qryConjunto = nullptr;
    kavro::Provider *dspConjunto = nullptr;
    kavro::ClientDataSet *cdsConjunto = nullptr;
    kavro::DataSource *dsConjunto = nullptr;
    kavro::Query *Q_HistoricoConjunto = nullptr;
    kavro::DataSource *DS_HistoricoConjunto = nullptr;

    QTabWidget *pcConjunto = nullptr; // pages "Atual" and "Histórico"
    QWidget *tsAtual = nullptr;
    QWidget *tsHistorico = nullptr;

    kavro::DBGrid *gridConjunto = nullptr;
    QPushButton *btnIncluiConjunto = nullptr; // "Inclui"
    QPushButton *btnExcluiConjunto = nullptr; // "Exclui"
    QMenu *PopupMenu_Conjunto = nullptr;
    QAction *Adiciona1 = nullptr; // "&Adiciona"
    QAction *Exclui1 = nullptr;   // "&Exclui"

    kavro::DBEdit *edtMotorista = nullptr; // ID_ENTIDADE_MOTORISTA of the vehicle row
    QToolButton *BTN_Motorista = nullptr;
    QLabel *lblMotorista = nullptr;
    kavro::DBEdit *edtCategoriaMeta = nullptr; // ID_CATEGORIA_META of the vehicle row
    QToolButton *BTN_CategoriaMeta = nullptr;
    QLabel *lblCategoriaMeta = nullptr;

    QLineEdit *edtDataInicial = nullptr; // "Período", dd/mm/yyyy
    QLineEdit *edtDataFinal = nullptr;
    kavro::DBGrid *gridHistorico = nullptr;

    // Sets the history's period.
    void setPeriod(const QDate &first, const QDate &last);
    // Reads the history of the period (the dates as the period edits hold them).
    void readHistory();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    kavro::Connection &connection() const;
    QVariant vehicleCode() const;
    void buildCurrentPage();
    void buildHistoryPage();
    void readLinks();
    void showNames();
    void updateButtons();

    void btnIncluiConjuntoClick();
    void btnExcluiConjuntoClick();
    void cdsConjuntoBeforeInsert();
    void cdsConjuntoBeforePost();

    void BTN_MotoristaClick();
    void BTN_CategoriaMetaClick();
    // The exit steps: false when the user must stay in the edit.
    bool edtMotoristaExit();
    bool edtCategoriaMetaExit();
    void setVehicleColumn(const QString &column, const QVariant &value);
};
