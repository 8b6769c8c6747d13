/*
 * Builds the tab that lists the assets aggregated to the asset open in the record, and lets the
 * user link or unlink them. An editable list reads the links of one ID_BEM, and reopen binds that
 * key and reads them again. "Incluir" saves the asset if it is being edited, makes sure the list
 * belongs to that asset, takes an asset from the search dialog, then appends and posts a link. The
 * before-post hook fills the shown columns from the chosen asset, and the after-post hook applies
 * the link and re-reads the vehicle data set. The buttons follow the write-off state and the row
 * count, and the pop-up items follow the buttons through the event filter.
 */
#include "assets/BemAgregadoPage.h"

#include "assets/AssetDetailData.h"
#include "assets/AssetRecordHost.h"
#include "components/C_PesquisaGlobal7.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "framework/C_Global_Form7.h"
#include "framework/ClickAction.h"
#include "framework/EditableList.h"
#include "framework/kxDataControl.h"
#include "module/DatabaseRoutines.h"
#include "module/ErrorGuard.h"
#include "ui/DBGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kavro;

namespace {

const QString kIdBem = QStringLiteral("ID_BEM");

QPushButton *pageButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Auto-default is off so the button never becomes the default button and gets pressed by
    // Enter.
    button->setAutoDefault(false);
    return button;
}

// Two keys match when both are null, or when both are set and equal as numbers. For example, 12
// and 12.0 match, while null and 12 do not.
bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toDouble() == b.toDouble();
}

// Each link row carries the aggregated asset's code and description, joined from that asset's own
// row, and the rows are ordered by activation date. :ID_BEM is the asset that owns the tab.
const QString agregadoSelect = QStringLiteral(
    "SELECT /*PRG# 7687*/ A.ID_BEM_AGREGADO, A.ID_BEM, A.ID_AGREGADO,"
    "       B.CODIGO_BEM CODIGO_AGREGADO, B.DESCRICAO DESCRICAO_AGREGADO,"
    "       A.DATA_ATIVACAO, A.VALOR_BASE_DEPRECIACAO, A.DATA_CRIACAO, A.USUARIO_CRIACAO"
    "  FROM KAVRO_FIS.BEM_AGREGADO A"
    "  JOIN KAVRO_FIS.BEM B ON B.ID_BEM = A.ID_AGREGADO"
    " WHERE A.ID_BEM = :ID_BEM"
    " ORDER BY A.DATA_ATIVACAO");

} // namespace

BemAgregadoPage::BemAgregadoPage(AssetRecordHost &host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("TS_Agregados"));

    // The query, provider, client data set and source land in the four public members, in the
    // order the tuple gives them.
    std::tie(Q_Agregado, DSP_Agregado, CDS_Agregado, DTS_Agregado) =
        makeEditableList(m_host.connection(), this, EditableListNames::prefixed(QStringLiteral("Agregado")),
                         agregadoSelect, QStringLiteral("KAVRO_FIS.BEM_AGREGADO")).parts();
    // Runs on each open of the query, so the key flag and the shown-only flags are set on the
    // fresh fields.
    Q_Agregado->events.afterOpen = [](DataSet &ds) {
        TCF_Global_Form7::SetFlagKey(ds, {QStringLiteral("ID_BEM_AGREGADO")});
        // Shown only: the joined columns, and what the database fills in the link itself.
        TCF_Global_Form7::SetFlagField(ds, {QStringLiteral("CODIGO_AGREGADO"), QStringLiteral("DESCRICAO_AGREGADO"),
                                            QStringLiteral("DATA_ATIVACAO"), QStringLiteral("VALOR_BASE_DEPRECIACAO"),
                                            QStringLiteral("DATA_CRIACAO"), QStringLiteral("USUARIO_CRIACAO")});
    };
    // Every post of the list goes through these two hooks: the first fills the joined columns and
    // the second applies the link.
    CDS_Agregado->events.beforePost = [this](DataSet &) { CDS_AgregadoBeforePost(); };
    CDS_Agregado->events.afterPost = [this](DataSet &) { CDS_AgregadoAfterPost(); };
    // Typing in the grid never starts an edit of a link; links are only added and deleted.
    DTS_Agregado->setAutoEdit(false);

    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    B_IncluirAgregado = pageButton(this, QStringLiteral("B_IncluirAgregado"), QStringLiteral("Incluir"));
    B_ExcluirAgregado = pageButton(this, QStringLiteral("B_ExcluirAgregado"), QStringLiteral("Excluir"));
    buttons->addWidget(B_IncluirAgregado);
    buttons->addWidget(B_ExcluirAgregado);
    buttons->addStretch();
    layout->addLayout(buttons);

    cxGridAgregado = new DBGrid(this);
    cxGridAgregado->setObjectName(QStringLiteral("cxGridAgregado"));
    cxGridAgregado->addColumn(QStringLiteral("CODIGO_AGREGADO"), QStringLiteral("Código"), 80);
    cxGridAgregado->addColumn(QStringLiteral("DESCRICAO_AGREGADO"), QStringLiteral("Descrição"), 260);
    cxGridAgregado->addColumn(QStringLiteral("DATA_ATIVACAO"), QStringLiteral("Data Ativação"), 100);
    cxGridAgregado->addColumn(QStringLiteral("VALOR_BASE_DEPRECIACAO"), QStringLiteral("Valor Base Depreciação"), 160)
        .displayFormat = QStringLiteral(",0.00");
    cxGridAgregado->addColumn(QStringLiteral("DATA_CRIACAO"), QStringLiteral("Data Criação"), 120);
    cxGridAgregado->addColumn(QStringLiteral("USUARIO_CRIACAO"), QStringLiteral("Usuário Criação"), 110);
    cxGridAgregado->applyColumns();
    cxGridAgregado->setDataSource(DTS_Agregado);
    layout->addWidget(cxGridAgregado);

    setClickAction(B_IncluirAgregado, [this] { B_IncluirAgregadoClick(); });
    kxDataAgregado = new TkxDataControl(this);
    kxDataAgregado->setObjectName(QStringLiteral("kxDataAgregado"));
    kxDataAgregado->setMainTable(CDS_Agregado);
    kxDataAgregado->setButtonDelete(B_ExcluirAgregado);
    // The record unlocks every button when it opens an asset; on an empty list there is
    // nothing to ask about or delete.
    const ClickAction unlink = clickAction(B_ExcluirAgregado);
    // Wraps the delete action that is in place after setButtonDelete. It runs only when the list
    // is open and has a row; otherwise the click does nothing.
    setClickAction(B_ExcluirAgregado, [this, unlink] {
        if (CDS_Agregado->isActive() && !CDS_Agregado->isEmpty())
            unlink();
    });

    PopupMenu_Agregado = new QMenu(this);
    PopupMenu_Agregado->setObjectName(QStringLiteral("PopupMenu_Agregado"));
    // When a button is given, triggering the item clicks that button, so the button's own click
    // action and its guards run. An item without a button does nothing.
    auto item = [this](const char *name, const char *caption, const QKeySequence &key, QPushButton *button) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QString::fromUtf8(name));
        action->setShortcut(key);
        // The keys belong to this list: they work where its grid has the focus.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (button)
            connect(action, &QAction::triggered, button, [button] { button->click(); });
        PopupMenu_Agregado->addAction(action);
        cxGridAgregado->addAction(action);
        return action;
    };
    Adiciona1 = item("Adiciona1", "&Adiciona", QKeySequence(Qt::CTRL | Qt::Key_Insert), B_IncluirAgregado);
    Modifica1 = item("Modifica1", "&Modifica", QKeySequence(Qt::CTRL | Qt::Key_Return), nullptr);
    Exclui1 = item("Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), B_ExcluirAgregado);
    Modifica1->setVisible(false);
    cxGridAgregado->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGridAgregado, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu_Agregado->popup(cxGridAgregado->viewport()->mapToGlobal(pos));
    });
    // The items follow their buttons, whoever enables or disables them.
    B_IncluirAgregado->installEventFilter(this);
    B_ExcluirAgregado->installEventFilter(this);

    // "Excluir" follows the rows.
    connect(CDS_Agregado, &DataSet::reset, this, [this] { updateButtons(); });
    // Every change in the row count re-evaluates whether "Excluir" can be used.
    connect(CDS_Agregado, &DataSet::rowInserted, this, [this] { updateButtons(); });
    connect(CDS_Agregado, &DataSet::rowRemoved, this, [this] { updateButtons(); });
    updateButtons();
    // Runs once more because EnabledChange arrives only when a button's state changes, and new
    // actions start enabled.
    followButtons();
}

BemAgregadoPage::~BemAgregadoPage() = default;

// Candidates are other assets that are already activated and not yet aggregated to any asset.
// :ID_BEM keeps the asset out of its own list.
QString BemAgregadoPage::searchStatement()
{
    // The asset's key rides along as the dialog's hidden ROWID column: codes repeat across
    // companies, so the link takes exactly the row the user picked, not the first asset
    // that happens to carry its code.
    return QStringLiteral(
        "SELECT /*PRG# 7687*/ B.CODIGO_BEM \"Código\", B.DESCRICAO \"Descrição\", B.ID_BEM \"ROWID\""
        "  FROM KAVRO_FIS.BEM B"
        " WHERE B.ID_BEM <> :ID_BEM"
        "   AND B.DATA_ATIVACAO IS NOT NULL"
        "   AND NOT EXISTS (SELECT 1 FROM KAVRO_FIS.BEM_AGREGADO A WHERE A.ID_AGREGADO = B.ID_BEM)");
}

void BemAgregadoPage::reopen(const QVariant &idBem)
{
    // The list is closed before the parameter is set, so the new key takes effect on the open.
    CDS_Agregado->close();
    Q_Agregado->setParam(kIdBem, idBem);
    CDS_Agregado->open();
    updateButtons();
}

void BemAgregadoPage::B_IncluirAgregadoClick()
{
    ClientDataSet &bem = m_host.assetRow();
    // The asset must be in the database before a link points at it.
    if (bem.isEditing())
        m_host.saveAssetKeepEditing(AssetRecordHost::SaveMode::WhenEditing);
    const QVariant idBem = bem.value(kIdBem);
    // Reopens when the list is closed or still bound to another asset's key, so the link goes into
    // the list of the asset now shown.
    if (!CDS_Agregado->isActive() || !sameKey(Q_Agregado->param(kIdBem), idBem))
        reopen(idBem);
    // Without the search dialog instance, the click does nothing.
    if (!F_PesquisaGlobal7)
        return;
    const QVariant chosen = F_PesquisaGlobal7->Open(searchStatement(), 3, 2, 3, pgWordSearch, QString(),
                                                    {{kIdBem, idBem}});
    // A null result from the dialog leaves the list unchanged.
    if (chosen.isNull())
        return;
    // The key comes from the sequence and the link's two ends come from the asset and the choice.
    // post then runs the before-post hook and the after-post apply.
    CDS_Agregado->append();
    try {
        CDS_Agregado->fieldByName(u"ID_BEM_AGREGADO")
            .setValue(NextSequenceValue(QStringLiteral("kavro_fis.sq_bem_agregado"), m_host.connection()));
        CDS_Agregado->fieldByName(u"ID_BEM").setValue(idBem);
        CDS_Agregado->fieldByName(u"ID_AGREGADO").setValue(chosen);
        CDS_Agregado->post();
    } catch (...) {
        // No half-made link stays behind in the list.
        if (CDS_Agregado->state() == DataSetState::Insert)
            CDS_Agregado->cancel();
        throw;
    }
}

// Only a new link is completed. The chosen asset is read so the new row shows its code,
// description, activation date and base value without the list being read again.
void BemAgregadoPage::CDS_AgregadoBeforePost()
{
    if (CDS_Agregado->state() != DataSetState::Insert)
        return;
    Query q(&m_host.connection());
    q.setSql(QStringLiteral("SELECT /*PRG# 7687*/ ID_BEM, CODIGO_BEM, DESCRICAO, DATA_ATIVACAO, VALOR_BASE_DEPRECIACAO"
                            "  FROM KAVRO_FIS.BEM WHERE ID_BEM = :ID_BEM"));
    q.setParam(kIdBem, CDS_Agregado->value(u"ID_AGREGADO"));
    q.open();
    // An asset removed meanwhile: the database refuses the link and says why.
    if (q.isEmpty())
        return;
    CDS_Agregado->fieldByName(u"ID_AGREGADO").setValue(q.value(u"ID_BEM"));
    CDS_Agregado->fieldByName(u"CODIGO_AGREGADO").setValue(q.value(u"CODIGO_BEM"));
    CDS_Agregado->fieldByName(u"DESCRICAO_AGREGADO").setValue(q.value(u"DESCRICAO"));
    CDS_Agregado->fieldByName(u"DATA_ATIVACAO").setValue(q.value(u"DATA_ATIVACAO"));
    CDS_Agregado->fieldByName(u"VALOR_BASE_DEPRECIACAO").setValue(q.value(u"VALOR_BASE_DEPRECIACAO"));
}

void BemAgregadoPage::CDS_AgregadoAfterPost()
{
    // Each posted link goes to the database at once, then the record's vehicle data set is read
    // again.
    CDS_Agregado->applyUpdates(-1);
    rereadVehicle();
}

void BemAgregadoPage::rereadVehicle()
{
    ClientDataSet *veiculo = m_host.detailData().CDS_Veiculo;
    // Does nothing when the record has no vehicle data set or it is closed.
    if (!veiculo || !veiculo->isActive())
        return;
    veiculo->close();
    veiculo->open();
    // Editing an empty vehicle data set would start a vehicle row the asset never had.
    if (!veiculo->isEmpty())
        veiculo->edit();
}

// "Incluir" needs an asset that is not written off; "Excluir" also needs an open list with at
// least one link. For a written-off asset, both are off.
void BemAgregadoPage::updateButtons()
{
    const bool open = !m_host.assetWrittenOff();
    B_IncluirAgregado->setEnabled(open);
    B_ExcluirAgregado->setEnabled(open && CDS_Agregado->isActive() && !CDS_Agregado->isEmpty());
}

void BemAgregadoPage::followButtons()
{
    Adiciona1->setEnabled(B_IncluirAgregado->isEnabled());
    Exclui1->setEnabled(B_ExcluirAgregado->isEnabled());
}

bool BemAgregadoPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only the enabled state of the two buttons matters here; every event is still passed on.
    if (event->type() == QEvent::EnabledChange && (watched == B_IncluirAgregado || watched == B_ExcluirAgregado))
        followButtons();
    return QWidget::eventFilter(watched, event);
}
