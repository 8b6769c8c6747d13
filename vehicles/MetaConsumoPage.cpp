/*
 * Shows and edits the vehicle's fuel-consumption targets (litres per km) as dated rows, newest
 * first. An editable list of query, provider, client data set and data source reads
 * KAVRO_FRO.META_COMBUSTIVEL by the vehicle's CODIGO_EQUIPAMENTO. showVehicle reads the user's
 * permission before the rows, because HabilitaMetaConsumo uses that flag. Adding, deleting and
 * editing are enabled only while the user has the permission, the asset is not written off, the
 * list is open and the current row has the highest key of the vehicle. Each post is checked
 * against later dates and then applied to the database at once, and so is each delete.
 */
#include "vehicles/MetaConsumoPage.h"

#include "assets/AssetRecordHost.h"
#include "data/Abort.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "data/Result.h"
#include "framework/C_Global_Form7.h"
#include "framework/ClickAction.h"
#include "framework/EditableList.h"
#include "module/DatabaseRoutines.h"
#include "ui/DBGrid.h"
#include "ui/PromptService.h"
#include "vehicles/VehicleRecordHost.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kavro;

namespace {

const QString kCodigoEquipamento = QStringLiteral("CODIGO_EQUIPAMENTO");
const QString kIdMeta = QStringLiteral("ID_META_COMBUSTIVEL");

// Auto-default is turned off so the button never becomes the default button that Enter presses.
QPushButton *boxButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// Rows sharing a date are ordered by the higher key first, so the first row shown is the one with
// the latest date and, among those, the highest key.
const QString metaConsumoSelect = QStringLiteral(
    "SELECT M.* \n"
    "  FROM KAVRO_FRO.META_COMBUSTIVEL M \n"
    " WHERE M.CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO  \n"
    " ORDER BY M.DATA DESC , M.ID_META_COMBUSTIVEL DESC   ");

} // namespace

MetaConsumoPage::MetaConsumoPage(VehicleRecordHost &host, QWidget *parent)
    : VehiclePage(host, parent)
{
    setObjectName(QStringLiteral("MetaConsumoPage"));

    std::tie(qryMetaConsumo, dspMetaConsumo, cdsMetaConsumo, dsMetaConsumo) =
        makeEditableList(connection(), this,
                         {QStringLiteral("qryMetaConsumo"), QStringLiteral("dspMetaConsumo"),
                          QStringLiteral("cdsMetaConsumo"), QStringLiteral("dsMetaConsumo")}, metaConsumoSelect,
                         QStringLiteral("KAVRO_FRO.META_COMBUSTIVEL")).parts();
    // Besides flagging ID_META_COMBUSTIVEL as the key, this sets the target to show with two
    // decimals and grouped thousands on every reopen of the query.
    qryMetaConsumo->events.afterOpen = [](DataSet &ds) {
        TCF_Global_Form7::SetFlagKey(ds, {kIdMeta});
        ds.fieldByName(u"CONSUMO").setDisplayFormat(QStringLiteral("#,###,##0.00"));
    };
    cdsMetaConsumo->events.beforePost = [this](DataSet &) { cdsMetaConsumoBeforePost(); };
    cdsMetaConsumo->events.afterPost = [this](DataSet &) { cdsMetaConsumoAfterPost(); };
    // Enabling depends on the current row, so it is recomputed on every move through the list.
    cdsMetaConsumo->events.afterScroll = [this](DataSet &) { HabilitaMetaConsumo(); };
    cdsMetaConsumo->events.afterDelete = [this](DataSet &) { cdsMetaConsumo->applyUpdates(-1); };

    auto *box = new QGroupBox(QStringLiteral("Meta Consumo Combustível / KM"), this);
    box->setObjectName(QStringLiteral("gbMetaConsumo"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    auto *layout = new QHBoxLayout(box);

    gridMetaConsumo = new DBGrid(box);
    gridMetaConsumo->setObjectName(QStringLiteral("gridMetaConsumo"));
    gridMetaConsumo->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 90);
    gridMetaConsumo->addColumn(QStringLiteral("CONSUMO"), QStringLiteral("Meta Litros / KM"), 110);
    gridMetaConsumo->applyColumns();
    gridMetaConsumo->setDataSource(dsMetaConsumo);
    layout->addWidget(gridMetaConsumo);

    auto *buttons = new QVBoxLayout;
    btnIncluiMeta = boxButton(box, QStringLiteral("btnIncluiMeta"), QStringLiteral("Inclui"));
    btnExcluiMeta = boxButton(box, QStringLiteral("btnExcluiMeta"), QStringLiteral("Exclui"));
    buttons->addWidget(btnIncluiMeta);
    buttons->addWidget(btnExcluiMeta);
    buttons->addStretch();
    layout->addLayout(buttons);
    setClickAction(btnIncluiMeta, [this] { btnIncluiMetaClick(); });
    setClickAction(btnExcluiMeta, [this] { btnExcluiMetaClick(); });

    // Sets the buttons and grid to their state before any vehicle is read.
    HabilitaMetaConsumo();
}

MetaConsumoPage::~MetaConsumoPage() = default;

Connection &MetaConsumoPage::connection() const
{
    return host().assetRecord().connection();
}

QVariant MetaConsumoPage::vehicleCode() const
{
    return host().vehicleRow().value(kCodigoEquipamento);
}

void MetaConsumoPage::showVehicle()
{
    // The permission must be read first: readTargets ends in HabilitaMetaConsumo, which uses it.
    vUsuarioPermissaoMeta = readPermission();
    readTargets();
}

void MetaConsumoPage::saveEditing()
{
    // The value still in the grid's cell editor is written into the row first, so the post below
    // includes what the user was typing.
    gridMetaConsumo->commitCellEdit();
    if (cdsMetaConsumo->isEditing())
        cdsMetaConsumo->post();
}

void MetaConsumoPage::readTargets()
{
    // Closed before the parameter changes, so the reopen reads the rows of the new vehicle code.
    cdsMetaConsumo->close();
    qryMetaConsumo->setParam(kCodigoEquipamento, numberParam(vehicleCode()));
    cdsMetaConsumo->open();
    HabilitaMetaConsumo();
}

bool MetaConsumoPage::readPermission()
{
    // Permission means the session user is listed in the parameter table for the current company.
    const Result r = connection().exec(QStringLiteral("SELECT /*PRG# 7691*/ 1 PERMISSAO         \n"
                                                      " FROM KAVRO_VEN.PARAMETROS_USU_ALT_META_COMB M   \n"
                                                      " WHERE TRIM(M.USUARIO) = TRIM(session_user)      \n"
                                                      "   AND CODIGO_EMPRESA  = KAVRO.PKG_KAVRO_GET_EMPRESA() "));
    return r.rowCount() > 0 && r.value(0, 0).toInt() == 1;
}

bool MetaConsumoPage::currentIsNewest()
{
    // A row being added takes the latest key of the sequence.
    if (cdsMetaConsumo->state() == DataSetState::Insert)
        return true;
    // Example: the vehicle has keys 5 and 8; on key 5 the query finds 8 and the row is not the
    // newest; on key 8 nothing is found. An empty list or a null key searches from 0.
    const QVariant key = cdsMetaConsumo->isEmpty() ? QVariant(0) : cdsMetaConsumo->value(kIdMeta);
    const Result r = connection().exec(QStringLiteral("SELECT /*PRG# 7691*/ 1 POSSUI_REGISTRO_MAIOR         \n"
                                                      " FROM KAVRO_FRO.META_COMBUSTIVEL M   \n"
                                                      " WHERE M.CODIGO_EQUIPAMENTO   = :CODIGO_EQUIPAMENTO     \n"
                                                      "   AND M.ID_META_COMBUSTIVEL  > :ID_META_COMBUSTIVEL \n"
                                                      " LIMIT 1"),
                                       {{kCodigoEquipamento, numberParam(vehicleCode())},
                                        {kIdMeta, numberParam(key.isNull() ? QVariant(0) : key)}});
    return !(r.rowCount() > 0 && r.value(0, 0).toInt() == 1);
}

void MetaConsumoPage::HabilitaMetaConsumo()
{
    // When allowed is false, the grid becomes read-only as well as the buttons being disabled.
    const bool allowed = vUsuarioPermissaoMeta && !host().assetWrittenOff() && cdsMetaConsumo->isActive()
                         && currentIsNewest();
    btnIncluiMeta->setEnabled(allowed);
    btnExcluiMeta->setEnabled(allowed);
    gridMetaConsumo->setEditable(allowed);
    // Column 1 is the "Meta Litros / KM" column, so the cursor lands on the value to type.
    if (allowed && !cdsMetaConsumo->isEmpty())
        gridMetaConsumo->setCurrentIndex(gridMetaConsumo->dataModel()->index(cdsMetaConsumo->currentRow(), 1));
}

void MetaConsumoPage::btnIncluiMetaClick()
{
    // Taken before the row exists: a sequence that fails leaves the list as it was.
    const double key = NextSequenceValue(QStringLiteral("KAVRO_FRO.SQ_META_COMBUSTIVEL"), connection());
    // The date comes from the server, not the local clock, with the time set to midnight.
    const QDate today = ServerDateTime(connection()).date();
    cdsMetaConsumo->append();
    cdsMetaConsumo->fieldByName(kIdMeta).setValue(key);
    cdsMetaConsumo->fieldByName(kCodigoEquipamento).setValue(vehicleCode());
    cdsMetaConsumo->fieldByName(u"DATA").setValue(QDateTime(today, QTime(0, 0)));
    // The new row is in Insert state, so currentIsNewest returns true without asking the database
    // and the row can be edited.
    HabilitaMetaConsumo();
    gridMetaConsumo->setFocus(Qt::OtherFocusReason);
}

void MetaConsumoPage::btnExcluiMetaClick()
{
    // An empty list leaves nothing to delete, so no question is asked.
    if (cdsMetaConsumo->isEmpty())
        return;
    if (PromptService::instance().question(QStringLiteral("Deseja excluir a Meta ? ")) != PromptService::Answer::Yes)
        return;
    // The afterDelete event applies the deletion to the database straight away.
    cdsMetaConsumo->deleteRecord();
}

void MetaConsumoPage::cdsMetaConsumoBeforePost()
{
    // The vehicle row is saved before the target is checked.
    host().saveVehicleKeepEditing();
    // Newest date first, so the message names the date the user has to reach.
    const Result later = connection().exec(QStringLiteral("SELECT /*PRG# 7691*/ M.DATA , M.ID_META_COMBUSTIVEL  \n"
                                                          " FROM KAVRO_FRO.META_COMBUSTIVEL M   \n"
                                                          " WHERE M.CODIGO_EQUIPAMENTO   = :CODIGO_EQUIPAMENTO     \n"
                                                          "   AND M.DATA                 > :DATA \n"
                                                          "   AND M.ID_META_COMBUSTIVEL  <> :ID_META_COMBUSTIVEL \n"
                                                          " ORDER BY M.DATA DESC, M.ID_META_COMBUSTIVEL DESC"),
                                           {{kCodigoEquipamento, numberParam(vehicleCode())},
                                            {QStringLiteral("DATA"), cdsMetaConsumo->value(u"DATA")},
                                            {kIdMeta, numberParam(cdsMetaConsumo->value(kIdMeta))}});
    // Only a different row of the same vehicle with a strictly later date blocks the post.
    // Example: rows dated 10/03 and 15/03; posting 12/03 finds 15/03 and is refused; posting 15/03
    // passes, since an equal date is allowed.
    if (later.rowCount() == 0)
        return;
    PromptService::instance().warning(QStringLiteral("Atenção! É Necessário informar uma data maior ou igual a ")
                                      + cellAsText(later, 0, 0).toString());
    // Abort stops the post after the warning, so the row is not saved.
    throw Abort();
}

void MetaConsumoPage::cdsMetaConsumoAfterPost()
{
    // Each post is sent to the database at once rather than kept as a pending change.
    cdsMetaConsumo->applyUpdates(-1);
    // A change the database refused stays in the list for the user to fix or drop.
    if (!cdsMetaConsumo->hasChanges())
        readTargets();
}
