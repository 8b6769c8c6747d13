#pragma once

#include <QString>

class AssetDetailData;
class QWidget;

namespace kavro {
class ClientDataSet;
class Connection;
class DataSource;
}

// What the asset record's tab pages and dialogs use of the record: the asset row being
// edited (the asset list's current row) and the one way to make sure that row is in the
// database before a child row of it is written.
class AssetRecordHost
{
public:
    virtual ~AssetRecordHost() = default;

    virtual kavro::Connection &connection() = 0;
    // The asset list's Main_CDS and Main_DTS.
    virtual kavro::ClientDataSet &assetRow() = 0;
    virtual kavro::DataSource &assetSource() = 0;

    enum class SaveMode {
        WhenEditing, // only a row in insert or edit is posted
        Always,      // a row in browse is put into edit first, then posted
    };
    // Posts the asset row (its save rules apply; a refusal shows its message and throws
    // kavro::Abort), applies it, and puts it back into edit.
    virtual void saveAssetKeepEditing(SaveMode mode = SaveMode::WhenEditing) = 0;

    // The record's vehicle, equipment and photo data chains.
    virtual AssetDetailData &detailData() = 0;

    // Brings the record's tab with this objectName to the front ("TS_Ciap", ...).
    virtual void showTab(const QString &tabName) = 0;
    // The record's window: owner of dialogs opened from a page.
    virtual QWidget *recordWindow() = 0;
    // Whether the asset had a write-off date when the record opened (read-only record).
    virtual bool assetWrittenOff() const = 0;
    // The asset list's "Ativos" and "Baixados" check boxes: screens that show other assets
    // than the record's own (the equipment structure) show the same ones as the list.
    virtual bool listShowsActive() const = 0;
    virtual bool listShowsWrittenOff() const = 0;
};
