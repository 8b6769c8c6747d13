#include "equipment/U_BemEquipamento.h"

#include "assets/AssetDetailData.h"
#include "assets/AssetRecordHost.h"
#include "components/kxDBEdit.h"
#include "components/kxPesquisa.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "equipment/AnexosPage.h"
#include "equipment/CaracteristicasPage.h"
#include "equipment/EquipmentPage.h"
#include "equipment/StructureTreeModel.h"
#include "framework/ClickAction.h"
#include "framework/ControlRoutines.h"
#include "framework/ParentFirst.h"
#include "module/ErrorGuard.h"
#include "ui/DBEdit.h"
#include "ui/DBRadioGroup.h"
#include "ui/FieldDataLink.h"
#include "ui/PromptService.h"

#include <QAction>
#include <QFocusEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

using namespace kavro;

namespace {

// Runs an action when the user leaves a control for another one of the same window,
// after the control has written what was typed.
class LeaveAction : public QObject
{
public:
    LeaveAction(QWidget *widget, std::function<void()> action)
        : QObject(widget), m_action(std::move(action))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusOut)
            return QObject::eventFilter(watched, event);
        QPointer<QWidget> widget = static_cast<QWidget *>(watched);
        watched->event(event);
        if (widget && FieldDataLink::isLeaving(widget, static_cast<QFocusEvent *>(event)))
            runGuarded(m_action);
        return true;
    }

private:
    std::function<void()> m_action;
};

} // namespace

TF_BemEquipamento::TF_BemEquipamento(AssetRecordHost &record)
    : TCF_DetailGrid7(record.recordWindow())
    , m_record(record)
{
    setObjectName(QStringLiteral("F_BemEquipamento"));
    buildScreen();

    // Grava and Sair only: a record of one equipment has no next row to insert.
    for (QAction *action : ToolBar1->actions()) {
        if (ToolBar1->widgetForAction(action) == B_Novo)
            action->setVisible(false);
    }
    Novo1->setVisible(false);
    Novo1->setEnabled(false);
    setClickAction(B_Grava, [this] { B_GravaClick(); });
    connect(Sair1, &QAction::triggered, this, [this] { B_Sair->click(); });
    // The equipment row itself is not posted here: what "Grava", a list or a tree move did
    // not save is dropped when the asset record reads it again.
    setCloseHandler([this](bool &) { postPendingLists(); });

    // The type rule: the type's own lookup handles a typed code first.
    kxPesquisa1->MerivantOptions()->setOnExit([this](QWidget *) { generateCharacteristics(); });
    kxPesquisa1->OnClick = [this](TkxPesquisa *) { generateCharacteristics(); };
    new LeaveAction(DBE_Tag, [this] { generateCharacteristics(); });

    connect(TV_Estrutura->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                runGuarded([&] { nodeChanged(current, previous); });
            });
}

TF_BemEquipamento::~TF_BemEquipamento() = default;

Field &TF_BemEquipamento::assetField(QStringView name) const
{
    return m_record.assetRow().fieldByName(name);
}

ClientDataSet &TF_BemEquipamento::equipmentRow() { return *m_record.detailData().CDS_Equipamento; }
DataSource &TF_BemEquipamento::equipmentSource() { return *m_record.detailData().DTS_Equipamento; }

bool TF_BemEquipamento::equipmentWrittenOff() const
{
    return !assetField(u"DATA_BAIXA").isNull();
}

void TF_BemEquipamento::saveEquipmentKeepEditing()
{
    saveParentFirst(equipmentRow());
}

// ---------------------------------------------------------------------------------------
// Showing and refreshing

void TF_BemEquipamento::FormShow()
{
    vInserindoEquipamento = equipmentRow().state() == DataSetState::Insert;
    buildTree();
    PageControl1->setCurrentIndex(0);
    Atualiza();
}

void TF_BemEquipamento::Atualiza()
{
    setWindowTitle(QStringLiteral("Equipamento: ") + assetField(u"CODIGO_BEM").asString() + QStringLiteral(" - ")
                   + assetField(u"DESCRICAO").asString());
    applyLocks();
    for (EquipmentPage *page : std::as_const(m_pages))
        page->reopen();
}

void TF_BemEquipamento::applyLocks()
{
    const QList<QWidget *> codeEdits{DBE_Tipo, DBE_Risco, DBE_Prioridade, DBE_Seguranca, DBE_Providencia,
                                     DBE_ProcedimentoPadrao};
    const bool writtenOff = equipmentWrittenOff();
    SetControlsEnabled(this, !writtenOff);
    for (QWidget *edit : codeEdits)
        edit->setEnabled(!writtenOff);
    // A written-off equipment is only looked at, its attachments too, and may still be left.
    B_Sair->setEnabled(true);
    TS_Anexos->B_VisualizarAnexo->setEnabled(true);
    RG_TipoBem->setEnabled(true);
}

void TF_BemEquipamento::generateCharacteristics()
{
    runGuarded([this] { TS_Caracteristicas->GeraCaracteristicas(); });
}

// ---------------------------------------------------------------------------------------
// Structure tree

void TF_BemEquipamento::buildTree()
{
    const double key = equipmentRow().isActive() && !equipmentRow().isEmpty()
        ? equipmentRow().fieldByName(u"SEQUENCIAL_OBJETO_INDUSTRIA").asFloat()
        : 0;
    EquipmentStructure structure(m_record.connection());
    const Result rows = structure.structureOf(key, {m_record.listShowsActive(), m_record.listShowsWrittenOff()});
    QModelIndex node;
    {
        QScopedValueRollback<bool> quiet(m_settingNode, true);
        node = Estrutura->build(rows, key);
    }
    if (!node.isValid())
        return;
    // Picking the current equipment's node runs the move to it, which reads its row again.
    for (QModelIndex up = node.parent(); up.isValid(); up = up.parent())
        TV_Estrutura->expand(up);
    TV_Estrutura->setCurrentIndex(node);
    TV_Estrutura->expand(node);
}

void TF_BemEquipamento::nodeChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_settingNode || !current.isValid())
        return;
    // The old node stays picked when the user keeps the changes or their save is refused.
    auto keepPrevious = [this, &previous] {
        QScopedValueRollback<bool> quiet(m_settingNode, true);
        TV_Estrutura->setCurrentIndex(previous);
    };
    bool leave = false;
    try {
        leave = confirmLeavingEquipment();
    } catch (...) {
        keepPrevious();
        throw;
    }
    if (!leave) {
        keepPrevious();
        return;
    }
    if (!vInserindoEquipamento)
        moveToNode(current);
}

bool TF_BemEquipamento::confirmLeavingEquipment()
{
    ClientDataSet &row = equipmentRow();
    if (vInserindoEquipamento || !row.isEditing() || !row.isModified())
        return true;
    switch (PromptService::instance().question(QStringLiteral("Dados Alterados! Deseja Gravar?"), true)) {
    case PromptService::Answer::Cancel:
        return false;
    case PromptService::Answer::Yes:
        row.post(); // written at once; a refusal keeps the old node
        vInserindoEquipamento = false;
        return true;
    case PromptService::Answer::No:
        row.cancel();
        return true;
    }
    return true;
}

void TF_BemEquipamento::moveToNode(const QModelIndex &node)
{
    const TOption picked = StructureTreeModel::option(node);
    ClientDataSet &row = equipmentRow();
    row.close();
    row.provider()->query()->setParam(QStringLiteral("ID_BEM"), numberParam(picked.vIdBem));
    row.open();
    if (!row.isEmpty())
        row.edit();
    // The asset list follows, so the caption and the write-off rule are the picked asset's.
    m_record.assetRow().locate(QStringLiteral("ID_BEM"), picked.vIdBem);
    Atualiza();
}

// ---------------------------------------------------------------------------------------
// Tool bar and closing

void TF_BemEquipamento::B_GravaClick()
{
    ClientDataSet &row = equipmentRow();
    if (row.isEditing())
        row.post(); // a refusal throws Abort: the screen stays open with what was typed
    vInserindoEquipamento = false;
    close();
}

void TF_BemEquipamento::postPendingLists()
{
    for (EquipmentPage *page : std::as_const(m_pages))
        page->postPending();
}
