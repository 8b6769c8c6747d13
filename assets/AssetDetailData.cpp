/*
 * Builds the asset record's three per-asset data chains (vehicle, equipment and photo) and three
 * lookup queries for brand and model codes. Each chain comes from makeEditableList and is split
 * into a query, a provider, a client data set and a data source. The constructor gives each query
 * an after-open hook that flags its key and joined columns. attachRules must be called afterwards
 * to hang the vehicle and equipment row rules on their data sets. The reopen methods close a data
 * set, set its ID_BEM parameter and open it again. The lookup methods run one parameterised query
 * and return its first value.
 */
#include "assets/AssetDetailData.h"

#include "assets/EquipmentRowRules.h"
#include "assets/VehicleRowRules.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "framework/C_Global_Form7.h"
#include "framework/EditableList.h"

using namespace kavro;

namespace {

// Group, denomination, type, colour and owner are outer joins: a vehicle missing one of
// them must still be read, or the record would take the asset for one without vehicle
// and offer to insert a second row for it.
const QString vehicleSelect = QStringLiteral(
    "SELECT /*PRG# 7687*/ E.CODIGO_EQUIPAMENTO, E.CODIGO_GRUPO_MODELO, E.CODIGO_FRENTE,"
    "       E.CODIGO_MATERIAL, E.CODIGO_OBJETO_CUSTO, E.CODIGO_DENOMINACAO, E.CODIGO_MARCA,"
    "       E.CODIGO_MODELO, E.CODIGO_TIPO, E.CODIGO_GRUPO, E.CODIGO_PROPRIETARIO, E.CODIGO_COR,"
    "       E.ID_ENTIDADE_MOTORISTA, E.ANO_MODELO, E.NUMERO_CHASSIS, E.CAPACIDADE_CARGA,"
    "       E.NUMERO_PLACA, E.ATIVO_INATIVO, E.ODOMETRO_HORIMETRO, E.MEDIA_CONSUMO,"
    "       E.CAPACIDADE_TANQUE, E.VIDA_UTIL, E.DATA_AQUISICAO, E.VALOR_AQUISICAO, E.OBSERVACAO,"
    "       E.DATA_BAIXA, E.PERCENTUAL_REMONTA, E.NUMERO_PATRIMONIO, E.CONDICAO_EQUIPAMENTO,"
    "       E.VALOR_DEPRECIACAO, E.VALOR_REM_CAPITAL, E.LIMITE_DEPRECIACAO, E.TIPO_DEPRECIACAO,"
    "       E.ODOMETRO_HORIMETRO_QUEBRADO, E.ULTIMO_ODOMETRO_HORIMETRO, E.ULTIMA_OPERACAO,"
    "       E.ODOMETRO_HORIMETRO_ANTERIOR, E.VIDA_UTIL_ANTERIOR, E.OPERACAO_ANTERIOR, E.SITUACAO,"
    "       E.TIPO_LOGISTICA, E.ORIGEM, E.NUMERO_MOTOR, E.NUMERO_SERIE, E.CAPACIDADE_M3,"
    "       E.ID_MANTENEDOR, E.ID_BEM, E.UF_PLACA, E.CIDADE_PLACA, E.RNTRC, E.TARA_KG, E.RENAVAM,"
    "       E.TIPO_RODADO, E.TIPO_CARROCERIA, E.ID_CATEGORIA_META, E.CARIMBO_RECEPCAO,"
    "       D.DESCRICAO DESCRICAO_DENOMINACAO, D.TIPO_RODADO DENOMINACAO_TIPO_RODADO,"
    "       D.TIPO_CARROCERIA DENOMINACAO_TIPO_CARROCERIA, G.DESCRICAO DESCRICAO_GRUPO,"
    "       T.DESCRICAO DESCRICAO_TIPO, T.TIPO TIPO_FROTA, C.DESCRICAO DESCRICAO_COR,"
    "       P.DESCRICAO DESCRICAO_PROPRIETARIO, M.NOME NOME_MATERIAL,"
    "       TR.DESCRICAO DESCRICAO_TIPO_RODADO, TC.DESCRICAO DESCRICAO_TIPO_CARROCERIA,"
    // the driver column holds the employee's entity; one name even if two employees share it
    "       (SELECT F.NOME FROM KAVRO_RH.FUNCIONARIO F"
    "         WHERE F.ID_ENTIDADE = E.ID_ENTIDADE_MOTORISTA"
    "         ORDER BY F.CODIGO_FUNCIONARIO LIMIT 1) NOME_MOTORISTA,"
    "       CM.DESCRICAO DESCRICAO_CATEGORIA_META,"
    "       SUBSTR(KAVRO_FRO.DESCRICAO_EQUIPAMENTO(E.CODIGO_EQUIPAMENTO), 1, 30) DESCRICAO_EQUIPAMENTO"
    "  FROM KAVRO_FRO.EQUIPAMENTO E"
    "  LEFT JOIN KAVRO_FRO.DENOMINACAO D ON D.CODIGO_DENOMINACAO = E.CODIGO_DENOMINACAO"
    "  LEFT JOIN KAVRO_FRO.GRUPO G ON G.CODIGO_GRUPO = E.CODIGO_GRUPO"
    "  LEFT JOIN KAVRO_FRO.TIPO_FROTA T ON T.CODIGO_TIPO = E.CODIGO_TIPO"
    "  LEFT JOIN KAVRO_FRO.COR C ON C.CODIGO_COR = E.CODIGO_COR"
    "  LEFT JOIN KAVRO_FRO.PROPRIETARIO P ON P.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO"
    "  LEFT JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = E.CODIGO_MATERIAL"
    "  LEFT JOIN KAVRO_FIS.V_CTE_TIPO_RODADO TR ON TR.CODIGO_TIPO = E.TIPO_RODADO"
    "  LEFT JOIN KAVRO_FIS.V_CTE_TIPO_CARROCERIA TC ON TC.CODIGO_TIPO = E.TIPO_CARROCERIA"
    "  LEFT JOIN KAVRO_FIS.CATEGORIA_META CM ON CM.ID_CATEGORIA_META = E.ID_CATEGORIA_META"
    " WHERE E.ID_BEM = :ID_BEM");

// Every alias the vehicle select adds beyond the E. columns: descriptions from the joined code
// tables, the driver subquery and the function column. The after-open hook hands this list to
// SetFlagField, so it has to be kept in step with vehicleSelect by hand when a joined column is
// added or renamed.
const QStringList vehicleJoined = {
    QStringLiteral("DESCRICAO_DENOMINACAO"), QStringLiteral("DENOMINACAO_TIPO_RODADO"),
    QStringLiteral("DENOMINACAO_TIPO_CARROCERIA"), QStringLiteral("DESCRICAO_GRUPO"),
    QStringLiteral("DESCRICAO_TIPO"), QStringLiteral("TIPO_FROTA"), QStringLiteral("DESCRICAO_COR"),
    QStringLiteral("DESCRICAO_PROPRIETARIO"), QStringLiteral("NOME_MATERIAL"),
    QStringLiteral("DESCRICAO_TIPO_RODADO"), QStringLiteral("DESCRICAO_TIPO_CARROCERIA"),
    QStringLiteral("NOME_MOTORISTA"), QStringLiteral("DESCRICAO_CATEGORIA_META"),
    QStringLiteral("DESCRICAO_EQUIPAMENTO"),
};

// The model is an outer join for the same reason as the vehicle's code tables: an
// equipment row without model must not read as no equipment at all.
const QString equipmentSelect = QStringLiteral(
    "SELECT /*PRG# 7687*/ O.SEQUENCIAL_OBJETO_INDUSTRIA, O.SEQUENCIAL_OBJETO_PAI,"
    "       O.CODIGO_OBJETO_CUSTO, O.CODIGO_FORNECEDOR, O.CODIGO_CTE, O.DATA_AQUISICAO,"
    "       O.NUMERO_SERIE, O.OBSERVACAO, O.SEQUENCIAL_MODELO, O.SEQUENCIAL_TIPO,"
    "       O.VALOR_AQUISICAO, O.DESCRICAO, O.TIPO, O.EMPRESA, O.ESTADO,"
    "       O.SEQUENCIAL_PROCEDIMENTO_PADRAO, O.SEQUENCIAL_SEGURANCA, O.SEQUENCIAL_PROVIDENCIA,"
    "       O.SEQUENCIAL_PRIORIDADE, O.SEQUENCIAL_RISCO, O.ID_BEM, O.TAG, O.NUMERO_TAG,"
    "       O.EXIGE_ATR, O.ITENS_SEGURANCA,"
    "       SUBSTR(O.OBSERVACAO, 1, 30) OBSERVACAO_ABREVIADA,"
    "       MO.CODIGO_MODELO, MO.DESCRICAO DESCRICAO_MODELO,"
    "       RI.CODIGO_RISCO, RI.DESCRICAO DESCRICAO_RISCO,"
    "       PR.CODIGO_PRIORIDADE, PR.DESCRICAO DESCRICAO_PRIORIDADE,"
    "       SE.CODIGO_SEGURANCA, SE.DESCRICAO DESCRICAO_SEGURANCA,"
    "       PV.CODIGO_PROVIDENCIA, PV.DESCRICAO DESCRICAO_PROVIDENCIA,"
    "       PP.CODIGO_PROCEDIMENTO_PADRAO, PP.DESCRICAO DESCRICAO_PROCEDIMENTO_PADRAO,"
    "       TI.CODIGO_TIPO, TI.DESCRICAO DESCRICAO_TIPO,"
    "       CASE WHEN O.SEQUENCIAL_OBJETO_PAI IS NULL THEN 'E' ELSE 'S' END TIPO_BEM"
    "  FROM KAVRO_MAN.OBJETO_INDUSTRIA O"
    "  LEFT JOIN KAVRO_MAN.MODELO MO ON MO.SEQUENCIAL_MODELO = O.SEQUENCIAL_MODELO"
    "  LEFT JOIN KAVRO_MAN.RISCO_SERVICO_OS RI ON RI.SEQUENCIAL_RISCO = O.SEQUENCIAL_RISCO"
    "  LEFT JOIN KAVRO_MAN.PRIORIDADE_SERVICO_OS PR ON PR.SEQUENCIAL_PRIORIDADE = O.SEQUENCIAL_PRIORIDADE"
    "  LEFT JOIN KAVRO_MAN.SEGURANCA_OS SE ON SE.SEQUENCIAL_SEGURANCA = O.SEQUENCIAL_SEGURANCA"
    "  LEFT JOIN KAVRO_MAN.PROVIDENCIA_OS PV ON PV.SEQUENCIAL_PROVIDENCIA = O.SEQUENCIAL_PROVIDENCIA"
    "  LEFT JOIN KAVRO_MAN.PROCEDIMENTO_PADRAO PP"
    "         ON PP.SEQUENCIAL_PROCEDIMENTO_PADRAO = O.SEQUENCIAL_PROCEDIMENTO_PADRAO"
    "  LEFT JOIN KAVRO_MAN.TIPO TI ON TI.SEQUENCIAL_TIPO = O.SEQUENCIAL_TIPO"
    " WHERE O.ID_BEM = :ID_BEM");

// Every column the equipment select takes from its joined tables or computes. That includes the
// CODIGO_ codes of the code tables and TIPO_BEM, which is 'E' when the object has no parent and
// 'S' otherwise. It is kept in step with equipmentSelect by hand, as with the vehicle list.
const QStringList equipmentJoined = {
    QStringLiteral("OBSERVACAO_ABREVIADA"), QStringLiteral("CODIGO_MODELO"),
    QStringLiteral("DESCRICAO_MODELO"), QStringLiteral("CODIGO_RISCO"), QStringLiteral("DESCRICAO_RISCO"),
    QStringLiteral("CODIGO_PRIORIDADE"), QStringLiteral("DESCRICAO_PRIORIDADE"),
    QStringLiteral("CODIGO_SEGURANCA"), QStringLiteral("DESCRICAO_SEGURANCA"),
    QStringLiteral("CODIGO_PROVIDENCIA"), QStringLiteral("DESCRICAO_PROVIDENCIA"),
    QStringLiteral("CODIGO_PROCEDIMENTO_PADRAO"), QStringLiteral("DESCRICAO_PROCEDIMENTO_PADRAO"),
    QStringLiteral("CODIGO_TIPO"), QStringLiteral("DESCRICAO_TIPO"), QStringLiteral("TIPO_BEM"),
};

// Reads only the key and the photo column of the asset's own BEM row, so the photo data set holds
// at most one row.
const QString photoSelect = QStringLiteral("SELECT ID_BEM, FOTO FROM KAVRO_FIS.BEM WHERE ID_BEM = :ID_BEM");

// Used only inside after-open hooks, so the masks are set again each time a query opens and its
// fields exist.
void setFormat(DataSet &ds, QStringView field, const QString &format)
{
    ds.fieldByName(field).setDisplayFormat(format);
}

// Returns the first column of the first row for one key. The result is an empty QVariant when the
// key is null or invalid (no query is run then), when no row matches, or when the value is null.
// Closing before the parameter is set makes the next open use it, and closing after leaves the
// query idle between calls.
QVariant singleValue(Query &query, const QString &param, const QVariant &key)
{
    if (key.isNull() || !key.isValid())
        return {};
    query.close();
    query.setParam(param, numberParam(key));
    query.open();
    // Only row 0 is read; any further matching rows are ignored.
    QVariant v = query.isEmpty() ? QVariant() : query.field(0)->value();
    query.close();
    // A null value of some type becomes a default QVariant, so callers get one empty form whatever
    // the column's type.
    return v.isNull() ? QVariant() : v;
}

} // namespace

// Builds the three chains, then the three lookup queries, so every pointer member is set once the
// constructor returns. The after-open hooks capture nothing and work only on the data set passed
// to them and on the file's static lists.
AssetDetailData::AssetDetailData(Connection &connection, QObject *parent)
    : QObject(parent)
{
    // One chain: query → provider → client data set → data source; every post and delete
    // is applied at once, refused rows go to the update-error dialog.
    auto chain = [this, &connection](const QString &subject, const QString &sql, const QString &table,
                                     Query *&q, Provider *&dsp, ClientDataSet *&cds, DataSource *&dts) {
        const EditableList list =
            makeEditableList(connection, this, EditableListNames::prefixed(subject), sql, table);
        // A null number parameter: comparing ID_BEM with null matches no row, so the chain returns
        // an empty set until a reopen method gives it an asset.
        list.query->setParam(QStringLiteral("ID_BEM"), numberParam(QVariant()));
        applyEachChange(list.data);
        // parts() yields query, provider, client data set and data source in that order, matching
        // the out parameters.
        std::tie(q, dsp, cds, dts) = list.parts();
    };

    chain(QStringLiteral("Veiculo"), vehicleSelect, QStringLiteral("KAVRO_FRO.EQUIPAMENTO"), Q_Veiculo,
          DSP_Veiculo, CDS_Veiculo, DTS_Veiculo);
    // The vehicle's display masks, e.g. 1234.5 shown in MEDIA_CONSUMO as 1,234.50 and a VIDA_UTIL
    // of 120000 as 120,000.
    Q_Veiculo->events.afterOpen = [](DataSet &ds) {
        // The vehicle row is keyed by its equipment code, not by ID_BEM, which only selects it.
        TCF_Global_Form7::SetFlagKey(ds, {QStringLiteral("CODIGO_EQUIPAMENTO")});
        TCF_Global_Form7::SetFlagField(ds, vehicleJoined);
        setFormat(ds, u"MEDIA_CONSUMO", QStringLiteral("#,###,##0.00"));
        setFormat(ds, u"PERCENTUAL_REMONTA", QStringLiteral("#,###,##0.00"));
        setFormat(ds, u"VIDA_UTIL", QStringLiteral("##,###,###,###"));
        setFormat(ds, u"ULTIMO_ODOMETRO_HORIMETRO", QStringLiteral("#,###,##0.0"));
    };

    chain(QStringLiteral("Equipamento"), equipmentSelect, QStringLiteral("KAVRO_MAN.OBJETO_INDUSTRIA"),
          Q_Equipamento, DSP_Equipamento, CDS_Equipamento, DTS_Equipamento);
    Q_Equipamento->events.afterOpen = [](DataSet &ds) {
        // The equipment row is keyed by its own sequence number; ID_BEM only selects it.
        TCF_Global_Form7::SetFlagKey(ds, {QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA")});
        TCF_Global_Form7::SetFlagField(ds, equipmentJoined);
    };

    chain(QStringLiteral("Foto"), photoSelect, QStringLiteral("KAVRO_FIS.BEM"), Q_Foto, DSP_Foto, CDS_Foto,
          DTS_Foto);
    // Only the photo is ever written, and the row is found by its key alone: the asset
    // row itself is edited and saved elsewhere. The photo is read apart, by key and in
    // binary form, when its picture is first shown, and never written back unchanged.
    DSP_Foto->setUpdateMode(UpdateMode::WhereKeyOnly);
    DSP_Foto->setFetchBlobsOnDemand(true);
    // The photo lives on the asset row, so its key is ID_BEM itself.
    Q_Foto->events.afterOpen = [](DataSet &ds) { TCF_Global_Form7::SetFlagKey(ds, {QStringLiteral("ID_BEM")}); };

    // Plain queries with no provider or data set. They are run only through singleValue, which
    // sets their single parameter for each call.
    auto check = [this, &connection](const QString &name, const QString &sql) {
        auto *q = new Query(&connection, this);
        q->setObjectName(name);
        q->setSql(sql);
        return q;
    };
    Q_FroMarca = check(QStringLiteral("Q_FroMarca"),
                       QStringLiteral("SELECT /*PRG# 7687*/ CODIGO_MARCA FROM KAVRO_FRO.MARCA"
                                      " WHERE ID_MARCA_BEM = :ID_MARCA_BEM"));
    Q_FroModelo = check(QStringLiteral("Q_FroModelo"),
                        QStringLiteral("SELECT /*PRG# 7687*/ CODIGO_MODELO FROM KAVRO_FRO.MODELO"
                                       " WHERE ID_MODELO_BEM = :ID_MODELO_BEM"));
    Q_ManModelo = check(QStringLiteral("Q_ManModelo"),
                        QStringLiteral("SELECT /*PRG# 7687*/ SEQUENCIAL_MODELO FROM KAVRO_MAN.MODELO"
                                       " WHERE ID_MODELO_BEM = :ID_MODELO_BEM"));
}

AssetDetailData::~AssetDetailData()
{
    // Data sets go before their providers and queries; no event may run on the way out.
    for (ClientDataSet *cds : {CDS_Veiculo, CDS_Equipamento, CDS_Foto}) {
        cds->events = DataSetEvents();
        cds->setReconcileHandler({});
        cds->setKeptChangesHandler({});
        cds->close();
    }
}

// Creates the rule objects and binds them to the client data sets' after-insert and before-post
// events; before this call those events have no handlers. A second call replaces the rule objects
// and rebinds the events to the new ones. The lambdas hold raw pointers that stay valid while this
// object owns the rules.
void AssetDetailData::attachRules(AssetRecordHost &record)
{
    m_vehicleRules = std::make_unique<VehicleRowRules>(record);
    m_equipmentRules = std::make_unique<EquipmentRowRules>(record);
    VehicleRowRules *vehicle = m_vehicleRules.get();
    CDS_Veiculo->events.afterInsert = [vehicle](DataSet &row) { vehicle->afterInsert(row); };
    CDS_Veiculo->events.beforePost = [vehicle](DataSet &row) { vehicle->beforePost(row); };
    EquipmentRowRules *equipment = m_equipmentRules.get();
    CDS_Equipamento->events.afterInsert = [equipment](DataSet &row) { equipment->afterInsert(row); };
    CDS_Equipamento->events.beforePost = [equipment](DataSet &row) { equipment->beforePost(row); };
}

void AssetDetailData::reopenVehicleAndEquipment(const QVariant &idBem)
{
    // Both data sets are keyed by the same asset id; the vehicle is reopened first.
    reopenVehicle(idBem);
    reopenEquipment(idBem);
}

namespace {

// Reaches the query through the data set's provider, so one helper serves both chains. Closing
// first is needed because the parameter takes effect only when the data set opens again.
void reopenFor(ClientDataSet &cds, const QVariant &idBem)
{
    cds.close();
    cds.provider()->query()->setParam(QStringLiteral("ID_BEM"), numberParam(idBem));
    cds.open();
}

} // namespace

void AssetDetailData::reopenVehicle(const QVariant &idBem) { reopenFor(*CDS_Veiculo, idBem); }
void AssetDetailData::reopenEquipment(const QVariant &idBem) { reopenFor(*CDS_Equipamento, idBem); }

void AssetDetailData::reopenPhoto(const QVariant &idBem)
{
    // Same close, set, open order as reopenFor, but through the stored Q_Foto pointer.
    CDS_Foto->close();
    Q_Foto->setParam(QStringLiteral("ID_BEM"), numberParam(idBem));
    CDS_Foto->open();
}

void AssetDetailData::postPhoto()
{
    // The photo row is the asset's own row: with none (asset not saved yet) there is
    // nothing to write.
    if (!CDS_Foto->isActive() || (CDS_Foto->isEmpty() && !CDS_Foto->isEditing()))
        return;
    // Only a row in browse is put into edit; a row already in insert or edit is posted as it
    // stands.
    if (CDS_Foto->state() == DataSetState::Browse)
        CDS_Foto->edit();
    CDS_Foto->post(); // after-post applies
}

// Example: a null idMarcaBem returns an empty QVariant without a query, and an id with no
// KAVRO_FRO.MARCA row returns the same.
QVariant AssetDetailData::fleetBrand(const QVariant &idMarcaBem)
{
    return singleValue(*Q_FroMarca, QStringLiteral("ID_MARCA_BEM"), idMarcaBem);
}

QVariant AssetDetailData::fleetModel(const QVariant &idModeloBem)
{
    // Same lookup pattern against the fleet module's model table.
    return singleValue(*Q_FroModelo, QStringLiteral("ID_MODELO_BEM"), idModeloBem);
}

QVariant AssetDetailData::maintenanceModel(const QVariant &idModeloBem)
{
    // Same pattern against the maintenance module's model table, returning its sequence number
    // rather than a code.
    return singleValue(*Q_ManModelo, QStringLiteral("ID_MODELO_BEM"), idModeloBem);
}
