#pragma once

class AssetRecordHost;
class QWidget;

namespace kavro {
class ClientDataSet;
class DataSource;
}

// What the equipment record's pages (the maintenance lists and the attachments) use of the
// record: the current equipment row, which is the asset record's equipment row and moves
// when the structure tree picks another equipment.
class EquipmentRecordHost
{
public:
    virtual ~EquipmentRecordHost() = default;

    // Connection and the asset list's current row (the asset of the current equipment).
    virtual AssetRecordHost &assetRecord() = 0;
    // The asset record's CDS_Equipamento and DTS_Equipamento.
    virtual kavro::ClientDataSet &equipmentRow() = 0;
    virtual kavro::DataSource &equipmentSource() = 0;
    // The equipment-first step: when the equipment row is in insert or edit it is posted
    // (its save rules apply and it is written at once; a refusal shows its message and
    // throws kavro::Abort) and put back into edit, so a list row never refers to an
    // equipment that is not in the database.
    virtual void saveEquipmentKeepEditing() = 0;
    // Whether the asset of the current equipment is written off (read-only mode).
    virtual bool equipmentWrittenOff() const = 0;
    // Owner of the dialogs a page opens.
    virtual QWidget *recordWindow() = 0;
};
