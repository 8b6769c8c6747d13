/*
 * Fills and completes the asset's equipment row from the asset row held by AssetRecordHost.
 * afterInsert copies the asset's values into a new row and takes its key from a database sequence.
 * beforePost first saves an asset row that is still being edited, then refuses the row when the
 * asset's model has no maintenance model, and last fills each code table's sequence and
 * description from the codes in the row. A refusal shows an error, may move the focus through
 * focusAssetEdit and throws kavro::Abort, leaving the row as typed.
 */
#include "assets/EquipmentRowRules.h"

#include "assets/AssetDetailData.h"
#include "assets/AssetRecordHost.h"
#include "data/Abort.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "module/DatabaseRoutines.h"
#include "ui/PromptService.h"

using kavro::DataSet;
using kavro::Field;

EquipmentRowRules::EquipmentRowRules(AssetRecordHost &record)
    : m_record(record)
{
}

void EquipmentRowRules::afterInsert(DataSet &row)
{
    const DataSet &asset = m_record.assetRow();
    // Copies one value from the asset column from into the row column to; the names differ only
    // for the company (CODIGO_EMPRESA into EMPRESA).
    auto copy = [&](QStringView to, QStringView from) { row.fieldByName(to).setValue(asset.fieldByName(from).value()); };
    row.fieldByName(u"SEQUENCIAL_OBJETO_INDUSTRIA")
        .setValue(NextSequenceValue(QStringLiteral("KAVRO_MAN.SQ_OBJETO_INDUSTRIA"), m_record.connection()));
    copy(u"ID_BEM", u"ID_BEM");
    copy(u"CODIGO_OBJETO_CUSTO", u"CODIGO_OBJETO_CUSTO");
    const Field &fornecedor = asset.fieldByName(u"CODIGO_FORNECEDOR");
    // A supplier left empty on the asset is stored as 0 in the equipment row, not as null.
    row.fieldByName(u"CODIGO_FORNECEDOR").setValue(fornecedor.isNull() ? QVariant(0) : fornecedor.value());
    for (QStringView same : {u"DATA_AQUISICAO", u"NUMERO_SERIE", u"VALOR_AQUISICAO", u"DESCRICAO"})
        copy(same, same);
    // The maintenance model may come back null here; the row is still created, and
    // requireMaintenanceModel refuses it at post time.
    row.fieldByName(u"SEQUENCIAL_MODELO")
        .setValue(m_record.detailData().maintenanceModel(asset.fieldByName(u"ID_MODELO_BEM").value()));
    copy(u"EMPRESA", u"CODIGO_EMPRESA");
    // Fixed defaults of every new row: state "A", type 1 and EXIGE_ATR 0; CODIGO_CTE takes the
    // asset code as a string.
    row.fieldByName(u"ESTADO").setValue(QStringLiteral("A"));
    row.fieldByName(u"CODIGO_CTE").setValue(asset.fieldByName(u"CODIGO_BEM").asString());
    row.fieldByName(u"TIPO").setValue(1);
    row.fieldByName(u"EXIGE_ATR").setValue(0);
}

void EquipmentRowRules::beforePost(DataSet &row)
{
    // The asset is saved first, so its own rules run before the checks below and the equipment row
    // is posted against a stored asset.
    if (m_record.assetRow().isEditing())
        m_record.saveAssetKeepEditing(AssetRecordHost::SaveMode::WhenEditing);
    requireMaintenanceModel();
    completeCodeTables(row);
}

void EquipmentRowRules::requireMaintenanceModel()
{
    // Reads the model from the asset row as it stands now, not from the equipment row's
    // SEQUENCIAL_MODELO, so a model changed on the asset after the insert is checked too.
    if (!m_record.detailData().maintenanceModel(m_record.assetRow().fieldByName(u"ID_MODELO_BEM").value()).isNull())
        return;
    kavro::PromptService::instance().error(
        QStringLiteral("O Modelo informado não é Visível no Módulo de Manutenção! "));
    // focusAssetEdit is optional; with no handler set only the message and the abort happen.
    if (focusAssetEdit)
        focusAssetEdit(QStringLiteral("CODIGO_MODELO_BEM"));
    throw kavro::Abort();
}

void EquipmentRowRules::completeCodeTables(DataSet &row)
{
    struct Kind
    {
        QStringView code, sequence, description;
    };
    // Each entry names the code column read from the row and the two columns filled from its
    // table; the order must match the select's column pairs below.
    static const Kind kinds[] = {
        {u"CODIGO_TIPO", u"SEQUENCIAL_TIPO", u"DESCRICAO_TIPO"},
        {u"CODIGO_RISCO", u"SEQUENCIAL_RISCO", u"DESCRICAO_RISCO"},
        {u"CODIGO_PRIORIDADE", u"SEQUENCIAL_PRIORIDADE", u"DESCRICAO_PRIORIDADE"},
        {u"CODIGO_SEGURANCA", u"SEQUENCIAL_SEGURANCA", u"DESCRICAO_SEGURANCA"},
        {u"CODIGO_PROVIDENCIA", u"SEQUENCIAL_PROVIDENCIA", u"DESCRICAO_PROVIDENCIA"},
        {u"CODIGO_PROCEDIMENTO_PADRAO", u"SEQUENCIAL_PROCEDIMENTO_PADRAO", u"DESCRICAO_PROCEDIMENTO_PADRAO"},
    };
    // One round trip for the six tables; an empty code or one without a row reads nulls.
    kavro::Params params;
    for (const Kind &k : kinds)
        params.push_back({k.code.toString(), kavro::numberParam(row.fieldByName(k.code).value())});
    // The one-row FROM (SELECT 1) keeps a single result row even when every join misses, so
    // r.value(0, …) always has a row to read.
    const kavro::Result r = m_record.connection().exec(QStringLiteral(
        "SELECT TI.SEQUENCIAL_TIPO, TI.DESCRICAO, RI.SEQUENCIAL_RISCO, RI.DESCRICAO,"
        "       PR.SEQUENCIAL_PRIORIDADE, PR.DESCRICAO, SE.SEQUENCIAL_SEGURANCA, SE.DESCRICAO,"
        "       PV.SEQUENCIAL_PROVIDENCIA, PV.DESCRICAO, PP.SEQUENCIAL_PROCEDIMENTO_PADRAO, PP.DESCRICAO"
        "  FROM (SELECT 1) X"
        "  LEFT JOIN KAVRO_MAN.TIPO TI ON TI.CODIGO_TIPO = :CODIGO_TIPO"
        "  LEFT JOIN KAVRO_MAN.RISCO_SERVICO_OS RI ON RI.CODIGO_RISCO = :CODIGO_RISCO"
        "  LEFT JOIN KAVRO_MAN.PRIORIDADE_SERVICO_OS PR ON PR.CODIGO_PRIORIDADE = :CODIGO_PRIORIDADE"
        "  LEFT JOIN KAVRO_MAN.SEGURANCA_OS SE ON SE.CODIGO_SEGURANCA = :CODIGO_SEGURANCA"
        "  LEFT JOIN KAVRO_MAN.PROVIDENCIA_OS PV ON PV.CODIGO_PROVIDENCIA = :CODIGO_PROVIDENCIA"
        "  LEFT JOIN KAVRO_MAN.PROCEDIMENTO_PADRAO PP ON PP.CODIGO_PROCEDIMENTO_PADRAO = :CODIGO_PROCEDIMENTO_PADRAO"
        " LIMIT 1"),
        params);
    // Column 2*i holds the sequence and 2*i+1 the description of kind i: for i = 2 (priority) that
    // is columns 4 and 5, PR.SEQUENCIAL_PRIORIDADE and PR.DESCRICAO.
    for (int i = 0; i < int(std::size(kinds)); ++i) {
        row.fieldByName(kinds[i].sequence).setValue(r.value(0, 2 * i));
        row.fieldByName(kinds[i].description).setValue(r.value(0, 2 * i + 1));
    }
}
