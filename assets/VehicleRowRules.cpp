/*
 * Holds the rules for the asset's vehicle row. afterInsert fills a new row from the asset row,
 * from the fleet brand and model lookups and from fixed defaults. beforePost forces the condition,
 * saves any pending asset edit, checks the fleet brand and model, completes the code descriptions
 * and then runs the database checks one after another. Each refusal goes through refuseAt, which
 * shows the message, moves the focus through whichever callback the screen set, and throws
 * kavro::Abort, so the first failing check ends the post. The asset row, the detail data and the
 * connection are all reached through the AssetRecordHost held since construction.
 */
#include "assets/VehicleRowRules.h"

#include "assets/AssetDetailData.h"
#include "assets/AssetRecordHost.h"
#include "data/Abort.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/StatementText.h"
#include "module/DatabaseRoutines.h"

#include <QStringList>

using kavro::DataSet;
using kavro::Field;
using kavro::PromptService;

namespace {

// The caption fills %1 and the verb fills %2; freightMessage("Cor") yields "...O campo Cor deve
// ser preenchido quando o parâmetro ... estiver marcado...".
QString freightMessage(const char *fieldCaption, const char *verb = "estiver")
{
    return QStringLiteral("Atenção! O campo %1 deve ser preenchido quando o parâmetro \"Valida dados do veículo\" "
                          "%2 marcado no Cadastro de Parâmetros de Vendas, aba Frete, sub aba CT-e !")
        .arg(QString::fromUtf8(fieldCaption), QString::fromUtf8(verb));
}

} // namespace

// Only a reference is kept, so the AssetRecordHost must outlive these rules.
VehicleRowRules::VehicleRowRules(AssetRecordHost &record)
    : m_record(record)
{
}

void VehicleRowRules::afterInsert(DataSet &row)
{
    const DataSet &asset = m_record.assetRow();
    // copy(to, from) sets the new row's `to` from the asset row's `from`. Most columns share a
    // name, but CODIGO_EQUIPAMENTO takes CODIGO_BEM and VALOR_DEPRECIACAO takes
    // VALOR_TOTAL_DEPRECIACAO.
    auto copy = [&](QStringView to, QStringView from) { row.fieldByName(to).setValue(asset.fieldByName(from).value()); };
    copy(u"CODIGO_EQUIPAMENTO", u"CODIGO_BEM");
    copy(u"ID_BEM", u"ID_BEM");
    copy(u"CODIGO_OBJETO_CUSTO", u"CODIGO_OBJETO_CUSTO");
    AssetDetailData &data = m_record.detailData();
    // Brand and model are the fleet module's values found for the asset's ID_MARCA_BEM and
    // ID_MODELO_BEM; a null result is stored as it is, and requireFleetBrandAndModel refuses it at
    // the post.
    row.fieldByName(u"CODIGO_MARCA").setValue(data.fleetBrand(asset.fieldByName(u"ID_MARCA_BEM").value()));
    row.fieldByName(u"CODIGO_MODELO").setValue(data.fleetModel(asset.fieldByName(u"ID_MODELO_BEM").value()));
    for (QStringView same : {u"VIDA_UTIL", u"DATA_AQUISICAO", u"VALOR_AQUISICAO", u"NUMERO_SERIE", u"DATA_BAIXA"})
        copy(same, same);
    copy(u"VALOR_DEPRECIACAO", u"VALOR_TOTAL_DEPRECIACAO");
    row.fieldByName(u"ODOMETRO_HORIMETRO").setValue(QStringLiteral("O"));
    row.fieldByName(u"CAPACIDADE_M3").setValue(0);
    row.fieldByName(u"CONDICAO_EQUIPAMENTO").setValue(QStringLiteral("P"));
    row.fieldByName(u"ATIVO_INATIVO").setValue(QStringLiteral("A"));
    row.fieldByName(u"TIPO_DEPRECIACAO").setValue(QStringLiteral("N"));
}

void VehicleRowRules::beforePost(DataSet &row)
{
    // Set on every post, so a condition typed by the user is overwritten.
    row.fieldByName(u"CONDICAO_EQUIPAMENTO").setValue(QStringLiteral("P"));
    // The asset is saved before any vehicle check, so a refusal further down leaves the asset
    // saved and the vehicle row unsaved.
    if (m_record.assetRow().isEditing())
        m_record.saveAssetKeepEditing(AssetRecordHost::SaveMode::WhenEditing);
    // The checks run in this order and the first refusal throws, so the later checks and their
    // queries are skipped.
    requireFleetBrandAndModel();
    completeDescriptions(row);
    checkFreightDocumentData(row);
    checkTypeWithMountedTyres(row);
    checkDriverActive(row);
    checkReceptionStamp(row);
}

void VehicleRowRules::requireFleetBrandAndModel()
{
    const DataSet &asset = m_record.assetRow();
    AssetDetailData &data = m_record.detailData();
    // The brand is checked first; a missing brand throws before the model is looked at, with the
    // focus on CODIGO_MARCA_BEM.
    if (data.fleetBrand(asset.fieldByName(u"ID_MARCA_BEM").value()).isNull())
        refuseAt(PromptService::Icon::Error, QStringLiteral("A Marca informada não é Visível no Módulo de Frotas! "),
                 focusAssetEdit, QStringLiteral("CODIGO_MARCA_BEM"));
    if (data.fleetModel(asset.fieldByName(u"ID_MODELO_BEM").value()).isNull())
        refuseAt(PromptService::Icon::Error, QStringLiteral("O Modelo informado não é Visível no Módulo de Frotas! "),
                 focusAssetEdit, QStringLiteral("CODIGO_MODELO_BEM"));
}

void VehicleRowRules::completeDescriptions(DataSet &row)
{
    // One round trip for the six code tables; an empty code keeps its description.
    struct Code
    {
        QStringView code, description;
    };
    static const Code codes[] = {
        {u"CODIGO_GRUPO", u"DESCRICAO_GRUPO"},   {u"CODIGO_DENOMINACAO", u"DESCRICAO_DENOMINACAO"},
        {u"CODIGO_TIPO", u"DESCRICAO_TIPO"},     {u"CODIGO_COR", u"DESCRICAO_COR"},
        {u"CODIGO_PROPRIETARIO", u"DESCRICAO_PROPRIETARIO"}, {u"CODIGO_MATERIAL", u"NOME_MATERIAL"},
    };
    // Every code is sent as a numeric parameter, null ones included; the query is skipped only
    // when all six are null.
    kavro::Params params;
    bool anyFilled = false;
    for (const Code &c : codes) {
        const Field &code = row.fieldByName(c.code);
        anyFilled = anyFilled || !code.isNull();
        params.push_back({c.code.toString(), kavro::numberParam(code.value())});
    }
    if (!anyFilled)
        return;
    // A scalar subquery that finds no row gives NULL, so a filled code with no match clears its
    // description.
    const kavro::Result r = m_record.connection().exec(kavro::statementLines({
        "SELECT (SELECT DESCRICAO FROM KAVRO_FRO.GRUPO WHERE CODIGO_GRUPO = :CODIGO_GRUPO),",
        "       (SELECT DESCRICAO FROM KAVRO_FRO.DENOMINACAO WHERE CODIGO_DENOMINACAO = :CODIGO_DENOMINACAO),",
        "       (SELECT DESCRICAO FROM KAVRO_FRO.TIPO_FROTA WHERE CODIGO_TIPO = :CODIGO_TIPO),",
        "       (SELECT DESCRICAO FROM KAVRO_FRO.COR WHERE CODIGO_COR = :CODIGO_COR),",
        "       (SELECT DESCRICAO FROM KAVRO_FRO.PROPRIETARIO WHERE CODIGO_PROPRIETARIO = :CODIGO_PROPRIETARIO),",
        "       (SELECT NOME FROM KAVRO_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL)",
    }), params);
    // Column i of the result is the description of codes[i], so the array's order must match the
    // SELECT list.
    for (int i = 0; i < int(std::size(codes)); ++i) {
        if (!row.fieldByName(codes[i].code).isNull())
            row.fieldByName(codes[i].description).setValue(r.value(0, i));
    }
}

void VehicleRowRules::checkFreightDocumentData(DataSet &row)
{
    kavro::Connection &conn = m_record.connection();
    const kavro::Result r = conn.exec(kavro::statementLines({"Select e.obrigatorio_veiculo_cte, codigo_empresa ",
                                             "  From Kavro_ven.parametros E ",
                                             " where e.codigo_empresa = :codigo_empresa "}),
                                      {{QStringLiteral("codigo_empresa"), kavro::numberParam(CurrentCompany(conn))}});
    // When the current company has no parameters row, or its flag is anything other than 1, the
    // required-data check is skipped.
    if (r.rowCount() == 0 || r.value(0, 0).toInt() != 1)
        return;
    struct Required
    {
        QStringView column;
        QString message;
    };
    // Checked in this order, so only the first blank column is reported, with the focus on its
    // vehicle edit. For example, with RNTRC filled and RENAVAM blank, the post is refused with the
    // RENAVAM message.
    const Required required[] = {
        {u"RNTRC", freightMessage("RNTRC")},
        {u"RENAVAM", freightMessage("RENAVAM")},
        {u"NUMERO_CHASSIS", freightMessage("Número do Chassis")},
        // The suite's own text, misspelt as users know it.
        {u"ANO_MODELO", freightMessage("Ano Modelo", "eestiver")},
        {u"CODIGO_COR", freightMessage("Cor")},
    };
    for (const Required &f : required) {
        if (row.fieldByName(f.column).isBlank())
            refuseAt(PromptService::Icon::Warning, f.message, focusVehicleEdit, f.column.toString());
    }
}

void VehicleRowRules::checkTypeWithMountedTyres(DataSet &row)
{
    // Only an edited row is checked, and only when CODIGO_TIPO differs from its stored value; a
    // new row may take any type.
    if (row.state() != kavro::DataSetState::Edit)
        return;
    const Field &tipo = row.fieldByName(u"CODIGO_TIPO");
    if (tipo.value() == tipo.oldValue())
        return;
    // A tyre of this vehicle with a CODIGO_POSICAO counts as mounted, and LIMIT 1 stops at the
    // first one found.
    const kavro::Result r = m_record.connection().exec(
        QStringLiteral("SELECT 1 FROM KAVRO_FRO.PNEU_EQUIPAMENTO"
                       " WHERE CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO AND CODIGO_POSICAO IS NOT NULL LIMIT 1"),
        {{QStringLiteral("CODIGO_EQUIPAMENTO"), kavro::numberParam(row.fieldByName(u"CODIGO_EQUIPAMENTO").value())}});
    if (r.rowCount() > 0)
        refuseAt(PromptService::Icon::Warning,
                 QStringLiteral("Atenção! Não é possível modificar o Tipo do Veículo, pois já possuem pneus montados "
                                "para o mesmo. Por favor verifique."),
                 focusVehicleEdit, QStringLiteral("CODIGO_TIPO"));
}

void VehicleRowRules::checkDriverActive(DataSet &row)
{
    const Field &motorista = row.fieldByName(u"ID_ENTIDADE_MOTORISTA");
    if (motorista.isNull() || motorista.asFloat() == 0)
        return;
    kavro::Connection &conn = m_record.connection();
    // The driver code goes to LookupValue against KAVRO_RH.FUNCIONARIO; the result must convert to
    // a number for the active check to run.
    const QVariant entidade = LookupValue(QStringLiteral("KAVRO_RH.FUNCIONARIO"), QStringLiteral("ID_ENTIDADE"),
                                          QStringLiteral("CODIGO_FUNCIONARIO"), motorista.value(), QString(), conn);
    // A driver without an entity found is not checked.
    bool ok = false;
    const double id = entidade.toDouble(&ok); // a whole number in plain digits
    if (entidade.isNull() || !ok)
        return;
    // An EntityIsActive result of 0 refuses the post; any other result lets it go on.
    if (EntityIsActive(id, conn) == 0)
        refuseAt(PromptService::Icon::Error,
                 QStringLiteral("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de "
                                "Entidades! "),
                 focusVehicleEdit, QStringLiteral("ID_ENTIDADE_MOTORISTA"));
}

void VehicleRowRules::checkReceptionStamp(DataSet &row)
{
    const Field &carimbo = row.fieldByName(u"CARIMBO_RECEPCAO");
    // An edit that leaves the stamp unchanged skips the query; a new row is always checked.
    if (row.state() == kavro::DataSetState::Edit && carimbo.value() == carimbo.oldValue())
        return;
    // Both sides are trimmed, so " ABC" and "ABC" collide; the message names the plate of the
    // first vehicle found.
    const kavro::Result r = m_record.connection().exec(kavro::statementLines({"Select E.NUMERO_PLACA  ",
                                                              "  From Kavro_fro.equipamento E ",
                                                              " where trim(e.CARIMBO_RECEPCAO)  = trim(:CARIMBO_RECEPCAO) "}),
                                                       {{QStringLiteral("CARIMBO_RECEPCAO"), carimbo.asString()}});
    if (r.rowCount() > 0)
        refuseAt(PromptService::Icon::Warning,
                 QStringLiteral("Atenção! Carimbo Recepção já Cadastrado no Veículo Placa: ") + r.stringAt(0, 0)
                     + QStringLiteral("!"),
                 focusVehicleEdit, QStringLiteral("CARIMBO_RECEPCAO"));
}

void VehicleRowRules::refuseAt(PromptService::Icon icon, const QString &text,
                               const std::function<void(const QString &)> &focus, const QString &column)
{
    // The message comes first, then the focus through the callback when the screen has set one,
    // then Abort; the callers' next lines run only when nothing was refused.
    PromptService::instance().message(icon, text);
    if (focus)
        focus(column);
    throw kavro::Abort();
}
