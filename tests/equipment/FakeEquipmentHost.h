#pragma once

// A stand-in for the equipment record, for tests of its pages: the asset's equipment row is
// read by the asset record's own equipment data set (FakeAssetHost) and put into edit (or a new row inserted), as
// the asset record does before it shows the equipment record.
#include "FakeAssetHost.h"

#include "equipment/EquipmentRecordHost.h"

class FakeEquipmentHost : public EquipmentRecordHost
{
public:
    explicit FakeEquipmentHost(double idBem)
        : asset(idBem)
    {
        asset.data.reopenVehicleAndEquipment(idBem);
        // An asset without the row gets a new one, as "Inserir" gives it.
        if (equipmentRow().isEmpty())
            equipmentRow().insert();
        else
            equipmentRow().edit();
    }

    AssetRecordHost &assetRecord() override { return asset; }
    kavro::ClientDataSet &equipmentRow() override { return *asset.data.CDS_Equipamento; }
    kavro::DataSource &equipmentSource() override { return *asset.data.DTS_Equipamento; }
    void saveEquipmentKeepEditing() override
    {
        ++equipmentSaves;
        if (equipmentRow().isEditing())
            equipmentRow().post();
        equipmentRow().edit();
    }
    bool equipmentWrittenOff() const override { return asset.writtenOff; }
    QWidget *recordWindow() override { return &asset.window; }

    // Puts a page into the fake record's window, as a tab named by its objectName.
    void addPage(QWidget *page) { asset.addPage(page); }

    FakeAssetHost asset;
    int equipmentSaves = 0;
};
