#pragma once

#include <QString>

#include <functional>

class AssetRecordHost;

namespace kavro {
class DataSet;
}

// What the asset's equipment row (kavro_man.objeto_industria) obeys, whoever edits it: a
// new row's defaults from the asset, and the checks and completions before it is saved.
// The asset row is saved first, so the asset's own rules always run before these.
class EquipmentRowRules
{
public:
    explicit EquipmentRowRules(AssetRecordHost &record);

    void afterInsert(kavro::DataSet &row);
    // A refusal shows its message and throws kavro::Abort; the row keeps what was typed.
    void beforePost(kavro::DataSet &row);

    // The asset's model must exist in the maintenance module; otherwise the message, the
    // focus on the asset record's model edit and kavro::Abort.
    void requireMaintenanceModel();

    // Puts the focus on the asset record's edit of an asset column ("CODIGO_MODELO_BEM").
    std::function<void(const QString &column)> focusAssetEdit;

private:
    void completeCodeTables(kavro::DataSet &row);

    AssetRecordHost &m_record;
};
