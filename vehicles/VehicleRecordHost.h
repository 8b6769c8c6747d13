#pragma once

class AssetRecordHost;
class QWidget;

namespace kavro {
class ClientDataSet;
class DataSource;
}

// What the vehicle record's pages (tyres, vehicle set, fuel-consumption targets) use of the
// record: the vehicle row being edited, which is the asset record's vehicle row, and the
// asset it belongs to.
class VehicleRecordHost
{
public:
    virtual ~VehicleRecordHost() = default;

    // Connection, asset row (the asset list's current row) and the asset's own save.
    virtual AssetRecordHost &assetRecord() = 0;
    // The asset record's CDS_Veiculo and DTS_Veiculo.
    virtual kavro::ClientDataSet &vehicleRow() = 0;
    virtual kavro::DataSource &vehicleSource() = 0;
    // The vehicle-first step: when the vehicle row is in insert or edit it is posted (its
    // save rules apply and it is written at once; a refusal shows its message and throws
    // kavro::Abort) and put back into edit, so a list row never refers to a vehicle that is
    // not in the database.
    virtual void saveVehicleKeepEditing() = 0;
    // Whether the asset is written off: the record and its pages are only looked at.
    virtual bool assetWrittenOff() const = 0;
    // Owner of the dialogs a page opens.
    virtual QWidget *recordWindow() = 0;
};
