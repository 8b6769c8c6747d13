#pragma once

#include "ui/PromptService.h"

#include <QString>

#include <functional>

class AssetRecordHost;

namespace kavro {
class DataSet;
}

// What the asset's vehicle row (kavro_fro.equipamento) obeys, whoever edits it: a new
// row's defaults from the asset, and the ordered checks and completions before it is
// saved. The asset record hangs them on its vehicle data set; the asset row is saved
// first, so the asset's own rules always run before the vehicle's.
class VehicleRowRules
{
public:
    explicit VehicleRowRules(AssetRecordHost &record);

    void afterInsert(kavro::DataSet &row);
    // A refusal shows its message and throws kavro::Abort; the row keeps what was typed.
    void beforePost(kavro::DataSet &row);

    // The asset's brand and model must exist in the fleet module; otherwise the message,
    // the focus on the asset record's brand or model edit, and kavro::Abort.
    void requireFleetBrandAndModel();

    // Where a refusal puts the focus, by column name: the asset record's edit of an
    // asset column ("CODIGO_MARCA_BEM", "CODIGO_MODELO_BEM"), the vehicle record's edit of
    // a vehicle column. Set by the screens while they show those edits.
    std::function<void(const QString &column)> focusAssetEdit;
    std::function<void(const QString &column)> focusVehicleEdit;

private:
    void completeDescriptions(kavro::DataSet &row);
    void checkFreightDocumentData(kavro::DataSet &row);
    void checkTypeWithMountedTyres(kavro::DataSet &row);
    void checkDriverActive(kavro::DataSet &row);
    void checkReceptionStamp(kavro::DataSet &row);
    // The message, the focus on the edit of `column` (asset or vehicle), kavro::Abort.
    [[noreturn]] void refuseAt(kavro::PromptService::Icon icon, const QString &text,
                               const std::function<void(const QString &)> &focus, const QString &column);

    AssetRecordHost &m_record;
};
