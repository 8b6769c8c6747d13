#pragma once

#include <QObject>
#include <QVariant>

#include <memory>

class AssetRecordHost;
class EquipmentRowRules;
class VehicleRowRules;

namespace kavro {
class ClientDataSet;
class Connection;
class DataSource;
class Provider;
class Query;
}

// The asset record's vehicle, equipment and photo data chains (each at most one row per
// asset), and the checks that tell whether the asset's brand and model exist in the fleet
// and maintenance modules. No widgets: the record binds its controls to the data sources.
// Every post and delete of the three client data sets is applied at once (after-post and
// after-delete events); refused rows go to the update-error dialog. Joined descriptions
// and computed columns are never written.
class AssetDetailData : public QObject
{
    Q_OBJECT
public:
    explicit AssetDetailData(kavro::Connection &connection, QObject *parent = nullptr);
    ~AssetDetailData() override;

    kavro::Query *Q_Veiculo = nullptr;
    kavro::Provider *DSP_Veiculo = nullptr;
    kavro::ClientDataSet *CDS_Veiculo = nullptr;
    kavro::DataSource *DTS_Veiculo = nullptr;

    kavro::Query *Q_Equipamento = nullptr;
    kavro::Provider *DSP_Equipamento = nullptr;
    kavro::ClientDataSet *CDS_Equipamento = nullptr;
    kavro::DataSource *DTS_Equipamento = nullptr;

    kavro::Query *Q_Foto = nullptr;
    kavro::Provider *DSP_Foto = nullptr;
    kavro::ClientDataSet *CDS_Foto = nullptr;
    kavro::DataSource *DTS_Foto = nullptr;

    // The vehicle and equipment rows' defaults and save checks, hung on their data sets'
    // after-insert and before-post events; they read and save the record's asset row.
    void attachRules(AssetRecordHost &record);
    VehicleRowRules *vehicleRules() const { return m_vehicleRules.get(); }
    EquipmentRowRules *equipmentRules() const { return m_equipmentRules.get(); }

    kavro::Query *Q_FroMarca = nullptr;
    kavro::Query *Q_FroModelo = nullptr;
    kavro::Query *Q_ManModelo = nullptr;

    // Closes and re-opens the vehicle and then the equipment data set for the asset.
    void reopenVehicleAndEquipment(const QVariant &idBem);
    // One of them alone; pending changes are dropped.
    void reopenVehicle(const QVariant &idBem);
    void reopenEquipment(const QVariant &idBem);
    // Closes and re-opens the photo data set for the asset.
    void reopenPhoto(const QVariant &idBem);
    // Puts the photo row into edit when it is not, posts it and applies it. Does nothing
    // when the data set holds no row (the asset is not in the database yet).
    void postPhoto();

    // CODIGO_MARCA / CODIGO_MODELO of the fleet module, SEQUENCIAL_MODELO of the
    // maintenance module for the asset's brand or model key; null when there is none.
    QVariant fleetBrand(const QVariant &idMarcaBem);
    QVariant fleetModel(const QVariant &idModeloBem);
    QVariant maintenanceModel(const QVariant &idModeloBem);

private:
    std::unique_ptr<VehicleRowRules> m_vehicleRules;
    std::unique_ptr<EquipmentRowRules> m_equipmentRules;
};
