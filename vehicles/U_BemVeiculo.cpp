/*
 * Runs an asset's vehicle screen over the asset record's shared vehicle row. The constructor
 * builds the screen, hides the "new" command and wires saving, closing, the denomination and type
 * lookups, the tool grid and the photo panel to the routines below. On show, the title comes from
 * the asset row, the lists are reopened for the vehicle's equipment code, the locks follow whether
 * the asset is written off, and each page shows the vehicle. The denomination may fix running gear
 * and body and lock their edits, while the type sets TIPO_FROTA, which the tyre page follows.
 * Saving posts the open lists and the page edits, saves the vehicle row parent first, then closes.
 */
#include "vehicles/U_BemVeiculo.h"

#include "assets/AssetDetailData.h"
#include "assets/AssetRecordHost.h"
#include "assets/VehicleRowRules.h"
#include "components/C_PesquisaGlobal7.h"
#include "components/kxDBEdit.h"
#include "components/kxPesquisa.h"
#include "data/Abort.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/DataSource.h"
#include "framework/ClickAction.h"
#include "framework/ControlRoutines.h"
#include "framework/ParentFirst.h"
#include "module/DatabaseRoutines.h"
#include "module/ErrorGuard.h"
#include "ui/DBGrid.h"
#include "ui/DBNumericEdit.h"
#include "ui/FileChooser.h"
#include "ui/PromptService.h"
#include "ui/TemporaryCopy.h"
#include "vehicles/BemVeiculoData.h"
#include "vehicles/PneusPage.h"
#include "vehicles/VehiclePage.h"
#include "vehicles/VehiclePhotoPanel.h"

#include <QAction>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using namespace kavro;

TF_BemVeiculo::TF_BemVeiculo(AssetRecordHost &record)
    : TCF_DetailGrid7(record.recordWindow())
    , m_record(record)
{
    setObjectName(QStringLiteral("F_BemVeiculo"));
    // Created before buildScreen and before the connections below, which read
    // Dados->DTS_Ferramenta and Dados->CDS_Ferramenta.
    Dados = new BemVeiculoData(*this, this);
    buildScreen();
    // A button of the tool bar shows through its action.
    for (QAction *action : ToolBar1->actions()) {
        // Only the action that carries B_Novo is hidden; the other tool bar actions keep their
        // state.
        if (ToolBar1->widgetForAction(action) == B_Novo)
            action->setVisible(false);
    }
    // Hiding the menu's Novo1 as well means neither the menu nor the tool bar offers a new record.
    Novo1->setVisible(false);

    setClickAction(B_Grava, [this] { B_GravaClick(); });
    setClickAction(B_Sair, [this] { close(); });
    // The menu item clicks the button, so both go through the one close action set above.
    connect(Sair1, &QAction::triggered, this, [this] { B_Sair->click(); });
    setCloseHandler([this](bool &) {
        // A tool typed and not yet saved is kept.
        Grid_Ferramenta->commitCellEdit();
        // commitCellEdit has already moved the cell's text into the data set, so this post carries
        // it.
        if (Dados->CDS_Ferramenta->isEditing())
            Dados->CDS_Ferramenta->post();
    });

    // The denomination step runs both on leaving the edit and on clicking its search.
    kxPesquisaDenominacao->MerivantOptions()->setOnExit([this](QWidget *) { DenominacaoStep(); });
    kxPesquisaDenominacao->OnClick = [this](TkxPesquisa *) { DenominacaoStep(); };
    kxPesquisaTipo->MerivantOptions()->setOnExit([this](QWidget *) { TipoStep(); });
    // On click the type step needs text in the type edit; on leaving the edit it runs always.
    kxPesquisaTipo->OnClick = [this](TkxPesquisa *) {
        if (!DBE_Tipo->text().isEmpty())
            TipoStep();
    };

    connect(Grid_Ferramenta, &DBGrid::lookupRequested, this, [this] { runGuarded([this] { ferramentaLookup(); }); });
    // Only a change to CODIGO_FERRAMENTA, matched without regard to case, fills the tool's
    // description; other fields are ignored.
    connect(Dados->DTS_Ferramenta, &DataSource::fieldChanged, this, [this](Field *f) {
        if (f && f->name().compare(u"CODIGO_FERRAMENTA", Qt::CaseInsensitive) == 0)
            runGuarded([this] { Dados->describeTool(); });
    });

    setClickAction(B_IncluiFoto, [this] { fotoInclui(); });
    setClickAction(B_ExcluiFoto, [this] { fotoExclui(); });
    connect(Panel_Fotos, &VehiclePhotoPanel::photoDoubleClicked, this,
            [this](int row) { runGuarded([this, row] { fotoAbre(row); }); });

    // Lets a save refusal from the row rules move focus to the edit of the column it names; the
    // lambda holds this, so the destructor clears it.
    if (VehicleRowRules *rules = m_record.detailData().vehicleRules())
        rules->focusVehicleEdit = [this](const QString &column) { focusVehicleEdit(column); };
}

TF_BemVeiculo::~TF_BemVeiculo()
{
    if (VehicleRowRules *rules = m_record.detailData().vehicleRules())
        rules->focusVehicleEdit = nullptr;
}

// ---------------------------------------------------------------------------------------
// Show step

void TF_BemVeiculo::FormShow()
{
    const DataSet &asset = m_record.assetRow();
    setWindowTitle(QStringLiteral("Veículo: ") + asset.fieldByName(u"CODIGO_BEM").asString() + QStringLiteral(" - ")
                   + asset.fieldByName(u"DESCRICAO").asString());
    PageControl1->setCurrentIndex(0);
    // The lists are keyed by the vehicle's CODIGO_EQUIPAMENTO, taken from the vehicle row rather
    // than from the asset row.
    Dados->reopen(vehicleRow().fieldByName(u"CODIGO_EQUIPAMENTO").value());
    // Locks are applied before the pages show the vehicle.
    applyLocks();
    for (VehiclePage *page : m_pages)
        page->showVehicle();
}

void TF_BemVeiculo::applyLocks()
{
    const QList<QWidget *> codeEdits{DBE_Grupo, DBE_Denominacao, DBE_Tipo, DBE_Cor, DBE_Proprietario, DBE_Combustivel};
    // The record is open while DATA_BAIXA of the asset row is null.
    const bool open = !assetWrittenOff();
    SetControlsEnabled(this, open);
    for (QWidget *w : codeEdits)
        w->setEnabled(open);
    Grid_Ferramenta->setEditable(open);
    Grid_Ferramenta->setRowKeys(open);
    // The last reading stays disabled whether or not the record is open.
    DBNE_UltimaLeitura->setEnabled(false);
    if (!open) {
        // Only looked at: "Sair" is the way out.
        B_Sair->setEnabled(true);
        setRunningGearEnabled(false);
        setBodyEnabled(false);
        return;
    }
    DenominacaoStep();
    // These run after DenominacaoStep and so decide the final state: each edit is enabled only
    // while its DENOMINACAO_ field of the vehicle row is null.
    setRunningGearEnabled(vehicleRow().fieldByName(u"DENOMINACAO_TIPO_RODADO").isNull());
    setBodyEnabled(vehicleRow().fieldByName(u"DENOMINACAO_TIPO_CARROCERIA").isNull());
}

void TF_BemVeiculo::setRunningGearEnabled(bool enabled)
{
    DBE_TipoRodado->setEnabled(enabled);
    kxPesquisaTipoRodado->setEnabled(enabled);
}

void TF_BemVeiculo::setBodyEnabled(bool enabled)
{
    DBE_TipoCarroceria->setEnabled(enabled);
    kxPesquisaTipoCarroceria->setEnabled(enabled);
}

// ---------------------------------------------------------------------------------------
// Denomination and type

void TF_BemVeiculo::DenominacaoStep()
{
    // No denomination typed: running gear and body are both left to the user.
    if (DBE_Denominacao->text().isEmpty()) {
        setRunningGearEnabled(true);
        setBodyEnabled(true);
        return;
    }
    // The key comes from the vehicle row's CODIGO_DENOMINACAO, not from the edit's text; the LEFT
    // JOINs keep the denomination row when a type has no description.
    const Result r = m_record.connection().exec(
        QStringLiteral("SELECT DM.CODIGO_DENOMINACAO,  \n"
                       "       DM.DESCRICAO, \n"
                       "       DM.TIPO_RODADO, \n"
                       "       DM.TIPO_CARROCERIA, \n"
                       "       TR.DESCRICAO DESCRICAO_TIPO_RODADO, \n"
                       "       TC.DESCRICAO DESCRICAO_TIPO_CARROCERIA \n"
                       "    FROM KAVRO_FRO.DENOMINACAO DM \n"
                       "  LEFT JOIN KAVRO_FIS.V_CTE_TIPO_RODADO TR ON DM.TIPO_RODADO = TR.CODIGO_TIPO \n"
                       "  LEFT JOIN KAVRO_FIS.V_CTE_TIPO_CARROCERIA TC ON DM.TIPO_CARROCERIA = TC.CODIGO_TIPO \n"
                       " WHERE DM.CODIGO_DENOMINACAO = :CODIGO_DENOMINACAO "),
        {{QStringLiteral("CODIGO_DENOMINACAO"), numberParam(vehicleRow().fieldByName(u"CODIGO_DENOMINACAO").value())}});
    // An unknown denomination fixes nothing, so both edits are enabled.
    if (r.rowCount() == 0) {
        setRunningGearEnabled(true);
        setBodyEnabled(true);
        return;
    }
    // The denomination fixes what it has; the rest is the user's.
    auto fix = [&](int column, int descriptionColumn, QStringView field, QStringView description) {
        if (r.isNull(0, column))
            return false;
        vehicleRow().fieldByName(field).setValue(r.value(0, column));
        vehicleRow().fieldByName(description).setValue(r.value(0, descriptionColumn));
        return true;
    };
    setRunningGearEnabled(!fix(2, 4, u"TIPO_RODADO", u"DESCRICAO_TIPO_RODADO"));
    setBodyEnabled(!fix(3, 5, u"TIPO_CARROCERIA", u"DESCRICAO_TIPO_CARROCERIA"));
}

void TF_BemVeiculo::TipoStep()
{
    // Reads TIPO from KAVRO_FRO.TIPO_FROTA for the row's CODIGO_TIPO; the result is null when no
    // row matches.
    const QVariant tipo = LookupValue(QStringLiteral("KAVRO_FRO.TIPO_FROTA"), QStringLiteral("TIPO"),
                                      QStringLiteral("CODIGO_TIPO"), vehicleRow().fieldByName(u"CODIGO_TIPO").value(),
                                      QString(), m_record.connection());
    Field &frota = vehicleRow().fieldByName(u"TIPO_FROTA");
    if (tipo.isNull()) {
        // An unknown type: the tyre map stays as it was.
        frota.setValue(-1);
        return;
    }
    const double value = tipo.toDouble();
    // The same fleet type again, such as a stored 3.0 and a looked-up 3, returns before the tyre
    // map is told.
    if (!frota.isNull() && frota.asFloat() == value)
        return;
    frota.setValue(value);
    vehicleTypeChanged();
}

void TF_BemVeiculo::vehicleTypeChanged()
{
    // Forwards to the tyre page, which redraws its map for the new fleet type.
    TS_Pneus->vehicleTypeChanged();
}

// ---------------------------------------------------------------------------------------
// Tools

void TF_BemVeiculo::ferramentaLookup()
{
    // No search form, or a read-only grid: nothing happens.
    if (!F_PesquisaGlobal7 || !Grid_Ferramenta->isEditable())
        return;
    // What the cell holds is written first, so the pick is not overwritten by it.
    Grid_Ferramenta->commitCellEdit();
    const QVariant code = F_PesquisaGlobal7->Open(
        QStringLiteral("SELECT /*PRG# 7691*/ DESCRICAO \"Descrição\", CODIGO_FERRAMENTA \"Código\" FROM KAVRO_FRO.FERRAMENTA"),
        2, 1, 3, pgWordSearch);
    // A null pick leaves the tool list untouched.
    if (code.isNull())
        return;
    ClientDataSet &tools = *Dados->CDS_Ferramenta;
    // An empty list gets a new row; otherwise the current row is put into edit unless it already
    // is.
    if (tools.isEmpty())
        tools.insert();
    else if (!tools.isEditing())
        tools.edit();
    tools.fieldByName(u"CODIGO_FERRAMENTA").setValue(code.toDouble()); // the description follows
}

// ---------------------------------------------------------------------------------------
// Photos

void TF_BemVeiculo::fotoInclui()
{
    try {
        // The vehicle row is saved before the file is chosen; an empty path from the chooser ends
        // the step with nothing added.
        saveVehicleKeepEditing();
        const QString path = FileChooser::instance().openFileName(this, QStringLiteral("Abrir Imagem"),
                                                                  QStringLiteral("Imagens (*.jpg *.jpeg *.bmp)"));
        if (path.isEmpty())
            return;
        Dados->addPhoto(path);
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        const auto *db = dynamic_cast<const DatabaseError *>(&e);
        PromptService::instance().error(QStringLiteral("Erro na Imagem ")
                                        + (db ? db->displayText() : QString::fromUtf8(e.what())));
    }
}

void TF_BemVeiculo::fotoExclui()
{
    ClientDataSet &foto = *Dados->CDS_Foto;
    // An empty photo list is left alone.
    if (!foto.isEmpty())
        foto.deleteRecord(); // applied at once, without a question
}

void TF_BemVeiculo::fotoAbre(int row)
{
    ClientDataSet &foto = *Dados->CDS_Foto;
    // A row outside the list is ignored; otherwise it becomes current so the fields below read
    // that photo.
    if (row < 0 || row >= foto.recordCount())
        return;
    foto.setCurrentRow(row);
    openTemporaryCopy(foto.fieldByName(u"DESCRICAO").asString(), foto.fieldByName(u"FOTO").asBytes());
}

// ---------------------------------------------------------------------------------------
// Tool bar

void TF_BemVeiculo::saveEditingLists()
{
    Grid_Ferramenta->commitCellEdit();
    // Photos and tools are posted only while in edit; then each page saves its own edits.
    for (ClientDataSet *list : {Dados->CDS_Foto, Dados->CDS_Ferramenta}) {
        if (list->isEditing())
            list->post();
    }
    for (VehiclePage *page : m_pages)
        page->saveEditing();
}

void TF_BemVeiculo::B_GravaClick()
{
    saveEditingLists();
    // A refusal (a rule's message, or the database's in the update-error dialog) throws
    // and keeps the screen open with what was typed.
    saveVehicleKeepEditing();
    close();
}

void TF_BemVeiculo::focusVehicleEdit(const QString &column)
{
    // The column is upper-cased before the lookup; an unknown or disabled edit is left as it is.
    QWidget *edit = m_editOf.value(column.toUpper());
    if (!edit || !edit->isEnabled())
        return;
    // The tab holding the edit is made current before focus is set, so the edit can be seen.
    for (int i = 0; i < PageControl1->count(); ++i) {
        if (PageControl1->widget(i)->isAncestorOf(edit))
            PageControl1->setCurrentIndex(i);
    }
    edit->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------
// VehicleRecordHost

ClientDataSet &TF_BemVeiculo::vehicleRow() { return *m_record.detailData().CDS_Veiculo; }
DataSource &TF_BemVeiculo::vehicleSource() { return *m_record.detailData().DTS_Veiculo; }

void TF_BemVeiculo::saveVehicleKeepEditing()
{
    saveParentFirst(vehicleRow());
}

bool TF_BemVeiculo::assetWrittenOff() const
{
    return !m_record.assetRow().fieldByName(u"DATA_BAIXA").isNull();
}
