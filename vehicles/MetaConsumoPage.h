#pragma once

#include "vehicles/VehiclePage.h"

class QPushButton;

namespace kavro {
class ClientDataSet;
class Connection;
class DataSource;
class DBGrid;
class Provider;
class Query;
}

// The box "Meta Consumo Combustível / KM" of the vehicle record: the vehicle's dated
// fuel-consumption targets. Only users named for the session's company may change them,
// and only the newest target (by key) is open to change; older ones stay as history.
class MetaConsumoPage : public VehiclePage
{
    Q_OBJECT
public:
    explicit MetaConsumoPage(VehicleRecordHost &host, QWidget *parent = nullptr);
    ~MetaConsumoPage() override;

    void showVehicle() override;
    void saveEditing() override;

    kavro::Query *qryMetaConsumo = nullptr;
    kavro::Provider *dspMetaConsumo = nullptr;
    kavro::ClientDataSet *cdsMetaConsumo = nullptr;
    kavro::DataSource *dsMetaConsumo = nullptr;

    kavro::DBGrid *gridMetaConsumo = nullptr;
    QPushButton *btnIncluiMeta = nullptr; // "Inclui"
    QPushButton *btnExcluiMeta = nullptr; // "Exclui"

    // Whether the database user may change targets in the session's company.
    bool vUsuarioPermissaoMeta = false;

    // Enables the buttons and the grid's cells when the current target may be changed.
    void HabilitaMetaConsumo();

private:
    kavro::Connection &connection() const;
    QVariant vehicleCode() const;
    void readTargets();
    bool readPermission();
    bool currentIsNewest();
    void btnIncluiMetaClick();
    void btnExcluiMetaClick();
    void cdsMetaConsumoBeforePost();
    void cdsMetaConsumoAfterPost();
};
