/*
 * Holds the data behind the vehicle record's tool, photo and preventive-plan lists for one vehicle
 * code. The tools and the photos each get a query, provider, client data set and data source from
 * makeEditableList, with every change applied at once and every new row stamped with the current
 * code. The plans are a plain query with a data source and are only read. All three lists start
 * with a null CODIGO_EQUIPAMENTO parameter, so reopen has to be given a code before any rows show.
 * describeTool and addPhoto work on the current tool row and the photo list.
 */
#include "vehicles/BemVeiculoData.h"

#include "assets/AssetRecordHost.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "framework/C_Global_Form7.h"
#include "framework/ControlRoutines.h"
#include "framework/EditableList.h"
#include "module/DatabaseRoutines.h"
#include "vehicles/VehicleRecordHost.h"

#include <QFileInfo>

using namespace kavro;

namespace {

// Each tool row joins FERRAMENTA, so it carries the tool's DESCRICAO beside the code pair that the
// afterOpen handler marks as its key.
const QString toolSelect = QStringLiteral(
    "SELECT /*PRG# 7691*/ E.CODIGO_FERRAMENTA, F.DESCRICAO, E.CODIGO_EQUIPAMENTO\n"
    "  FROM KAVRO_FRO.FERRAMENTA_EQUIPAMENTO E\n"
    "  JOIN KAVRO_FRO.FERRAMENTA F ON F.CODIGO_FERRAMENTA = E.CODIGO_FERRAMENTA\n"
    " WHERE E.CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO");

// Photos come in key order, so a newly appended photo, which takes the next sequence value, sorts
// after the others when the list is read again.
const QString photoSelect = QStringLiteral(
    "SELECT /*PRG# 7691*/ ID_EQUIPAMENTO_FOTO, FOTO, DESCRICAO, CODIGO_EQUIPAMENTO\n"
    "  FROM KAVRO_FRO.EQUIPAMENTO_FOTO\n"
    " WHERE CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO\n"
    " ORDER BY ID_EQUIPAMENTO_FOTO");

// A reading of a plan by distance or hours, as the plans show them: "12.345,6".
#define KMHS(x) "translate(to_char(" x ", 'FM999,999,999,990.0'), ',.', '.,')"

// One row for each plan item of the vehicle that is not yet tied to a service order. For trigger 1
// the start, current and next columns are readings formatted by KMHS, with units taken from the
// vehicle's meter ('O' gives KM, 'H' gives HS). For any other trigger those columns are DD/MM/YYYY
// dates, and the current one comes from localtimestamp. The last action comes from a LEFT JOIN on
// a function of the vehicle code, so a plan that has never been carried out still appears, with
// empty last-action columns.
const QString planSelect = QStringLiteral(
    "SELECT /*PRG# 7691*/ PM.CODIGO_PREVENTIVA, PM.DESCRICAO,\n"
    "       CASE T.GATILHO WHEN 0 THEN 'Sob Demanda' WHEN 1 THEN 'Por KM/Horímetro'\n"
    "                      WHEN 2 THEN 'Entrada Oficina' ELSE 'Tempo' END DESCRICAO_GATILHO,\n"
    "       T.UNIDADE_PLANO, PM.PERIODICIDADE, PM.ALERTA,\n"
    "       CASE WHEN T.GATILHO = 1 THEN " KMHS("I.KMHS_INICIAL") "\n"
    "            ELSE to_char(I.DATA_INICIAL, 'DD/MM/YYYY') END INCIAL,\n"
    "       CASE WHEN T.GATILHO = 1 THEN " KMHS("E.ULTIMO_ODOMETRO_HORIMETRO") "\n"
    "            ELSE to_char(localtimestamp, 'DD/MM/YYYY') END ATUAL,\n"
    "       CASE WHEN T.GATILHO = 1 THEN " KMHS("I.KMHS_PROXIMA_ACAO") "\n"
    "            ELSE to_char(I.DATA_PROXIMA_ACAO, 'DD/MM/YYYY') END PROXIMA_ACAO,\n"
    "       U.ULTIMA_ACAO,\n"
    "       CASE WHEN T.GATILHO = 1 THEN CASE E.ODOMETRO_HORIMETRO WHEN 'O' THEN 'KM' WHEN 'H' THEN 'HS' END\n"
    "       END unidade_medida_inicial,\n"
    "       CASE WHEN T.GATILHO = 1 THEN CASE E.ODOMETRO_HORIMETRO WHEN 'O' THEN 'KM' WHEN 'H' THEN 'HS' END\n"
    "       END UNIDADE_MEDIDA_ATUAL,\n"
    "       U.UNIDADE_MEDIDA_ACAO, U.DATA_ULTIMA_ACAO\n"
    "  FROM KAVRO_FRO.PREVENTIVA_PLANO_MODELO_ITEM I\n"
    "  JOIN KAVRO_FRO.PREVENTIVA_PLANO_MODELO PM ON PM.CODIGO_PREVENTIVA = I.CODIGO_PREVENTIVA\n"
    "  JOIN KAVRO_FRO.PREVENTIVA_TIPO T ON T.CODIGO_PREVENTIVA_TIPO = PM.CODIGO_PREVENTIVA_TIPO\n"
    "  JOIN KAVRO_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = I.CODIGO_EQUIPAMENTO\n"
    "  LEFT JOIN kavro_fro.pkg_preventiva_plano_mod_item_ppl_ultima_acao(:CODIGO_EQUIPAMENTO) U\n"
    "         ON U.CODIGO_PREVENTIVA = I.CODIGO_PREVENTIVA\n"
    " WHERE I.CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO\n"
    "   AND I.SEQUENCIAL_ORDEM_SERVICO IS NULL\n"
    " ORDER BY PM.CODIGO_PREVENTIVA");

#undef KMHS

} // namespace

BemVeiculoData::BemVeiculoData(VehicleRecordHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    Connection &connection = host.assetRecord().connection();
    // Each list row is written at once; with vehicleFirst, a pending vehicle row is saved
    // before any of its rows is written, so a row never refers to a vehicle not stored.
    auto chain = [this, &connection](const QString &subject, const QString &sql, const QString &table,
                                     bool vehicleFirst, Query *&q, Provider *&dsp, ClientDataSet *&cds,
                                     DataSource *&dts) {
        // The lambda's reference parameters receive the four parts, so after each call the
        // matching members point at the new objects, which are owned by this.
        const EditableList list =
            makeEditableList(connection, this, EditableListNames::prefixed(subject), sql, table);
        // Until reopen gives a code, the parameter is null and the WHERE clause matches no rows.
        list.query->setParam(QStringLiteral("CODIGO_EQUIPAMENTO"), numberParam(QVariant()));
        std::tie(q, dsp, cds, dts) = list.parts();
        VehicleRecordHost *vehicle = &m_host;
        // Each new row takes the code last passed to reopen, so a row added before any reopen gets
        // a null code.
        cds->events.afterInsert = [this](DataSet &row) {
            row.fieldByName(u"CODIGO_EQUIPAMENTO").setValue(m_codigo);
        };
        if (vehicleFirst) {
            // The vehicle is saved but stays in edit, so the user can go on changing it after a
            // tool row is written or removed.
            cds->events.beforePost = [vehicle](DataSet &) { vehicle->saveVehicleKeepEditing(); };
            cds->events.beforeDelete = [vehicle](DataSet &) { vehicle->saveVehicleKeepEditing(); };
        }
        applyEachChange(cds);
    };

    chain(QStringLiteral("Ferramenta"), toolSelect, QStringLiteral("KAVRO_FRO.FERRAMENTA_EQUIPAMENTO"), true, Q_Ferramenta,
          DSP_Ferramenta, CDS_Ferramenta, DTS_Ferramenta);
    // This handler runs on every open, so the key and field flags are set again after each reopen.
    Q_Ferramenta->events.afterOpen = [](DataSet &ds) {
        TCF_Global_Form7::SetFlagKey(ds, {QStringLiteral("CODIGO_FERRAMENTA"), QStringLiteral("CODIGO_EQUIPAMENTO")});
        TCF_Global_Form7::SetFlagField(ds, {QStringLiteral("DESCRICAO")});
    };

    // The photo screen saves the vehicle itself, before the user picks a file.
    chain(QStringLiteral("Foto"), photoSelect, QStringLiteral("KAVRO_FRO.EQUIPAMENTO_FOTO"), false, Q_Foto, DSP_Foto,
          CDS_Foto, DTS_Foto);
    // Photo rows are located by their key alone. Picture blobs are fetched only when a row needs
    // them, so reading the list does not load every image.
    DSP_Foto->setUpdateMode(UpdateMode::WhereKeyOnly);
    DSP_Foto->setFetchBlobsOnDemand(true);
    Q_Foto->events.afterOpen = [](DataSet &ds) {
        TCF_Global_Form7::SetFlagKey(ds, {QStringLiteral("ID_EQUIPAMENTO_FOTO")});
    };

    // The plans have no provider and no client data set, so nothing shown from them can be edited
    // or posted.
    Q_PlanoManutencao = new Query(&connection, this);
    Q_PlanoManutencao->setObjectName(QStringLiteral("Q_PlanoManutencao"));
    Q_PlanoManutencao->setSql(planSelect);
    Q_PlanoManutencao->setParam(QStringLiteral("CODIGO_EQUIPAMENTO"), numberParam(QVariant()));
    Q_PlanoManutencao->events.afterOpen = [](DataSet &ds) {
        // Both numbers are shown with one decimal place and grouped thousands, on each open.
        for (QStringView f : {u"PERIODICIDADE", u"ALERTA"})
            ds.fieldByName(f).setDisplayFormat(QStringLiteral("##,###,##0.0"));
    };
    dsPlanoManutencao = new DataSource(Q_PlanoManutencao, this);
    dsPlanoManutencao->setObjectName(QStringLiteral("dsPlanoManutencao"));
}

BemVeiculoData::~BemVeiculoData()
{
    // No event may run on the way out.
    for (ClientDataSet *cds : {CDS_Ferramenta, CDS_Foto}) {
        // The handlers capture this and the host, so they are cleared before close() can fire any
        // of them.
        cds->events = DataSetEvents();
        cds->setReconcileHandler({});
        cds->setKeptChangesHandler({});
        cds->close();
    }
}

void BemVeiculoData::reopen(const QVariant &codigoEquipamento)
{
    // m_codigo is set first, so rows inserted after this call in either list get the new code from
    // afterInsert.
    m_codigo = codigoEquipamento;
    for (ClientDataSet *cds : {CDS_Ferramenta, CDS_Foto}) {
        cds->close();
        // Each list is closed before its parameter changes and is opened again with the new code.
        // Tools are read first, then photos, then plans.
        cds->provider()->query()->setParam(QStringLiteral("CODIGO_EQUIPAMENTO"), numberParam(m_codigo));
        cds->open();
    }
    Q_PlanoManutencao->close();
    Q_PlanoManutencao->setParam(QStringLiteral("CODIGO_EQUIPAMENTO"), numberParam(m_codigo));
    Q_PlanoManutencao->open();
}

void BemVeiculoData::describeTool()
{
    // A null code writes a null description without any lookup. Otherwise DESCRICAO is read from
    // FERRAMENTA for that code on the record's connection and written into the same tool row.
    const QVariant code = CDS_Ferramenta->fieldByName(u"CODIGO_FERRAMENTA").value();
    const QVariant description =
        code.isNull() ? QVariant()
                      : LookupValue(QStringLiteral("KAVRO_FRO.FERRAMENTA"), QStringLiteral("DESCRICAO"),
                                    QStringLiteral("CODIGO_FERRAMENTA"), code, QString(),
                                    m_host.assetRecord().connection());
    CDS_Ferramenta->fieldByName(u"DESCRICAO").setValue(description);
}

void BemVeiculoData::addPhoto(const QString &path)
{
    ClientDataSet &foto = *CDS_Foto;
    // append puts the new row in insert at the end of the list, and the try below covers every
    // step up to post().
    foto.append(); // a new photo shows after the others
    try {
        // The key is drawn from SQ_EQUIPAMENTO_FOTO before the picture loads, so a picture that is
        // refused still uses up one sequence value.
        foto.fieldByName(u"ID_EQUIPAMENTO_FOTO")
            .setValue(NextSequenceValue(QStringLiteral("KAVRO_FRO.SQ_EQUIPAMENTO_FOTO"), m_host.assetRecord().connection()));
        // The description starts as the bare file name, so '/fotos/frente.jpg' gives 'frente.jpg'.
        foto.fieldByName(u"DESCRICAO").setValue(QFileInfo(path).fileName());
        LoadPictureIntoField(foto, QStringLiteral("FOTO"), path);
        foto.post(); // applied at once
    } catch (...) {
        // Nothing of a photo that failed stays behind to be written later.
        if (foto.isEditing())
            foto.cancel();
        if (foto.hasChanges())
            foto.cancelUpdates();
        throw;
    }
}
