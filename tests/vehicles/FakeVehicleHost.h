#pragma once

// A stand-in for the vehicle record, for tests of its pages: the asset's vehicle row is read
// by the asset record's own vehicle data set (FakeAssetHost) and put into edit (or a new row inserted), as the asset
// record does before it shows the vehicle record.
#include "FakeAssetHost.h"

#include "vehicles/VehicleRecordHost.h"

class FakeVehicleHost : public VehicleRecordHost
{
public:
    explicit FakeVehicleHost(double idBem)
        : asset(idBem)
    {
        asset.data.reopenVehicleAndEquipment(idBem);
        // An asset without the row gets a new one, as "Inserir" gives it.
        if (vehicleRow().isEmpty())
            vehicleRow().insert();
        else
            vehicleRow().edit();
    }

    AssetRecordHost &assetRecord() override { return asset; }
    kavro::ClientDataSet &vehicleRow() override { return *asset.data.CDS_Veiculo; }
    kavro::DataSource &vehicleSource() override { return *asset.data.DTS_Veiculo; }
    void saveVehicleKeepEditing() override
    {
        ++vehicleSaves;
        if (vehicleRow().isEditing())
            vehicleRow().post();
        vehicleRow().edit();
    }
    bool assetWrittenOff() const override { return asset.writtenOff; }
    QWidget *recordWindow() override { return &asset.window; }

    // Puts a page into the fake record's window, as a tab named by its objectName.
    void addPage(QWidget *page) { asset.addPage(page); }

    FakeAssetHost asset;
    int vehicleSaves = 0;
};
