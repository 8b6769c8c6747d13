/*
 * Shows and edits the revaluation rows of the asset held by the host record, as a grid with
 * insert, modify and delete buttons driven by a TkxDataControl that opens a
 * TF_BemDetalheReavaliacao over the same data source. makeEditableList builds the query, provider,
 * client data set and data source together, and reopen reloads them for one asset. The client data
 * set's handlers fill defaults on insert and zero missing figures before post. After post they
 * apply the change and re-read both the list and the host's asset row. The delete button is
 * enabled only for a current revaluation that has no depreciation entries, while the host's
 * assetWrittenOff() is false.
 */
#include "assets/BemReavaliacaoPage.h"

#include "assets/AssetRecordHost.h"
#include "assets/U_BemDetalheReavaliacao.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/DisplayFormat.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "framework/C_Global_Form7.h"
#include "framework/ClickAction.h"
#include "framework/EditableList.h"
#include "framework/kxDataControl.h"
#include "module/DatabaseRoutines.h"
#include "module/ErrorGuard.h"
#include "ui/DBGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kavro;

namespace {

// Lists every revaluation of the asset bound to :ID_BEM. TEM_DEPRECIACAO is 1 when any
// depreciation ledger row refers to the revaluation and 0 otherwise, and updateDeleteButton reads
// that flag for the current row.
const QString reavaliacaoSelect = QStringLiteral(
    "SELECT /*PRG# 7687*/ R.ID_BEM_REAVALIACAO, R.ID_BEM, R.DATA_REAVALIACAO, R.DESCRICAO,\n"
    "       R.VALOR_REAVALIACAO, R.TEMPO_REMANESCENTE, R.VALOR_DEPRECIACAO_ACUMULADA,\n"
    "       R.VALOR_DEPRECIACAO_REAVALIACAO, R.TAXA_REMANESCENTE, R.VALOR_BASE_DEPRECIACAO_BEM,\n"
    "       R.TAXA_DEPRECIACAO_BEM, R.VALOR_RESIDUAL_BEM, R.TAXA_DEPRECIACAO_BEM_NOVO,\n"
    "       R.VIDA_UTIL_BEM, R.VALOR_RESIDUAL_REAVALIACAOANT, R.USUARIO_CRIACAO, R.DATA_CRIACAO,\n"
    "       CASE WHEN EXISTS (SELECT 1\n"
    "                           FROM KAVRO_FIS.CONTA_CORRENTE_DEPRECIACAO C\n"
    "                          WHERE C.ID_BEM_REAVALIACAO = R.ID_BEM_REAVALIACAO)\n"
    "            THEN 1 ELSE 0 END TEM_DEPRECIACAO\n"
    "  FROM KAVRO_FIS.BEM_REAVALIACAO R\n"
    " WHERE R.ID_BEM = :ID_BEM");

// The month's end is the day before the first of the next month, built from the numbers
// (no date text, so no date format is involved); "not after" it is "before the next month".
const QString valorResidualSelect = QStringLiteral(
    "SELECT COALESCE(SUM(COALESCE(R.VALOR_DEPRECIACAO_REAVALIACAO, 0)\n"
    "                    + CASE WHEN COALESCE(P.CONSIDERA_DEPRECIACAO_ACUM, 0) <> 0\n"
    "                           THEN COALESCE(R.VALOR_DEPRECIACAO_ACUMULADA, 0) ELSE 0 END\n"
    "                    - COALESCE((SELECT SUM(C.VALOR)\n"
    "                                  FROM KAVRO_FIS.CONTA_CORRENTE_DEPRECIACAO C\n"
    "                                 WHERE C.ID_BEM_REAVALIACAO = R.ID_BEM_REAVALIACAO\n"
    "                                   AND C.DATA_REFERENCIA < M.MES_SEGUINTE), 0)), 0) VALOR_RESIDUAL\n"
    "  FROM (SELECT make_date(CAST(:p_ano AS integer), CAST(:p_mes AS integer), 1)\n"
    "               + interval '1 month' MES_SEGUINTE) M\n"
    "  JOIN KAVRO_FIS.BEM_REAVALIACAO R ON R.ID_BEM = :ID_BEM\n"
    "  JOIN KAVRO_FIS.BEM B ON B.ID_BEM = R.ID_BEM\n"
    "  LEFT JOIN KAVRO_FIS.PARAMETRO_PATRIMONIO P ON P.CODIGO_EMPRESA = B.CODIGO_EMPRESA\n"
    " WHERE R.DATA_REAVALIACAO = (SELECT MAX(R2.DATA_REAVALIACAO)\n"
    "                               FROM KAVRO_FIS.BEM_REAVALIACAO R2\n"
    "                              WHERE R2.ID_BEM = R.ID_BEM\n"
    "                                AND R2.DATA_REAVALIACAO < M.MES_SEGUINTE)");

// Creates a text-only tool button owned by parent, with the given object name. The minimum width
// keeps the three command buttons from shrinking to their captions.
QToolButton *commandButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(90);
    return button;
}

} // namespace

BemReavaliacaoPage::BemReavaliacaoPage(AssetRecordHost &host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("TS_Reavaliacao"));

    // parts() yields the four linked components in the order query, provider, client data set,
    // data source, which the tie must match.
    std::tie(Q_Reavaliacao, DSP_Reavaliacao, CDS_Reavaliacao, DTS_Reavaliacao) =
        makeEditableList(host.connection(), this, EditableListNames::prefixed(QStringLiteral("Reavaliacao")),
                         reavaliacaoSelect, QStringLiteral("KAVRO_FIS.BEM_REAVALIACAO")).parts();
    // ID_BEM starts as a typed null. Until reopen sets a real asset, the query's "R.ID_BEM =
    // :ID_BEM" can match no row, because comparing with NULL is never true in SQL.
    Q_Reavaliacao->setParam(QStringLiteral("ID_BEM"), QVariant(QMetaType::fromType<double>()));
    // Runs on each open of the query, so ID_BEM_REAVALIACAO is handed to SetFlagKey and the three
    // listed columns to SetFlagField every time the list is reloaded.
    Q_Reavaliacao->events.afterOpen = [](DataSet &ds) {
        TCF_Global_Form7::SetFlagKey(ds, {QStringLiteral("ID_BEM_REAVALIACAO")});
        TCF_Global_Form7::SetFlagField(ds, {QStringLiteral("TEM_DEPRECIACAO"), QStringLiteral("USUARIO_CRIACAO"),
                                            QStringLiteral("DATA_CRIACAO")});
    };
    CDS_Reavaliacao->events.afterOpen = [this](DataSet &ds) { CDS_ReavaliacaoAfterOpen(ds); };
    CDS_Reavaliacao->events.afterInsert = [this](DataSet &ds) { CDS_ReavaliacaoAfterInsert(ds); };
    CDS_Reavaliacao->events.beforePost = [this](DataSet &ds) { CDS_ReavaliacaoBeforePost(ds); };
    CDS_Reavaliacao->events.afterPost = [this](DataSet &ds) { CDS_ReavaliacaoAfterPost(ds); };
    // Only records that a delete took place. B_ExcluirReavaliacaoClick checks and clears this
    // flag, so the asset is re-read only after a real deletion and not after a cancelled one.
    CDS_Reavaliacao->events.afterDelete = [this](DataSet &) { m_deleted = true; };
    // TEM_DEPRECIACAO differs from row to row, so every move to another row re-evaluates the
    // delete button.
    connect(CDS_Reavaliacao, &DataSet::scrolled, this, [this] { updateDeleteButton(); });

    B_IncluirReavaliacao = commandButton(QStringLiteral("B_IncluirReavaliacao"), QStringLiteral("Incluir"), this);
    B_ModificarReavaliacao = commandButton(QStringLiteral("B_ModificarReavaliacao"), QStringLiteral("Modificar"), this);
    B_ExcluirReavaliacao = commandButton(QStringLiteral("B_ExcluirReavaliacao"), QStringLiteral("Excluir"), this);
    B_ExcluirReavaliacao->setEnabled(false);
    // The delete button's own action, which the data-control component runs after a deletion.
    setClickAction(B_ExcluirReavaliacao, [this] { B_ExcluirReavaliacaoClick(); });

    Grid_Reavaliacao = new DBGrid(this);
    Grid_Reavaliacao->setObjectName(QStringLiteral("Grid_Reavaliacao"));
    Grid_Reavaliacao->addColumn(QStringLiteral("DATA_REAVALIACAO"), QStringLiteral("Data"), 80);
    Grid_Reavaliacao->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 260);
    Grid_Reavaliacao->addColumn(QStringLiteral("VALOR_REAVALIACAO"), QStringLiteral("Valor"), 100);
    Grid_Reavaliacao->addColumn(QStringLiteral("TEMPO_REMANESCENTE"), QStringLiteral("Tempo Remanescente"), 120);
    Grid_Reavaliacao->addColumn(QStringLiteral("VALOR_DEPRECIACAO_REAVALIACAO"), QStringLiteral("Valor Base Depreciação"), 140);
    Grid_Reavaliacao->addColumn(QStringLiteral("TAXA_REMANESCENTE"), QStringLiteral("Taxa"), 70);
    Grid_Reavaliacao->setDataSource(DTS_Reavaliacao);

    PopupMenu_Reavaliacao = new QMenu(this);
    PopupMenu_Reavaliacao->setObjectName(QStringLiteral("PopupMenu_Reavaliacao"));
    // Each action goes into both the pop-up menu and the grid. Adding it to the grid lets its
    // shortcut fire while focus is anywhere inside the grid, because of
    // WidgetWithChildrenShortcut. It clicks its button only when that button is enabled, so the
    // menu and shortcuts obey the same rules as the buttons.
    auto item = [this](const char *name, const char *caption, const QKeySequence &key, QToolButton *button) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, button, [button] {
            if (button->isEnabled())
                button->click();
        });
        PopupMenu_Reavaliacao->addAction(action);
        Grid_Reavaliacao->addAction(action);
        return action;
    };
    Adiciona1 = item("Adiciona1", "&Adiciona", QKeySequence(Qt::CTRL | Qt::Key_Insert), B_IncluirReavaliacao);
    Modifica1 = item("Modifica1", "&Modifica", QKeySequence(Qt::CTRL | Qt::Key_Return), B_ModificarReavaliacao);
    Exclui1 = item("Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), B_ExcluirReavaliacao);
    Grid_Reavaliacao->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid_Reavaliacao, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu_Reavaliacao->popup(Grid_Reavaliacao->viewport()->mapToGlobal(pos));
    });
    // A double-click edits the current row through the same button, so it does nothing while
    // modifying is disabled.
    connect(Grid_Reavaliacao, &DBGrid::cellDoubleClicked, this, [this] {
        if (B_ModificarReavaliacao->isEnabled())
            B_ModificarReavaliacao->click();
    });

    MainData_Reavaliacao = new TkxDataControl(this);
    MainData_Reavaliacao->setObjectName(QStringLiteral("MainData_Reavaliacao"));
    MainData_Reavaliacao->setMainTable(CDS_Reavaliacao);
    // The detail form is built on request over DTS_Reavaliacao, so it edits the same current row
    // that the grid shows.
    MainData_Reavaliacao->setFormDetail(
        [this](QWidget *parent) { return new TF_BemDetalheReavaliacao(DTS_Reavaliacao, parent); });
    MainData_Reavaliacao->setButtonInsert(B_IncluirReavaliacao);
    MainData_Reavaliacao->setButtonEdit(B_ModificarReavaliacao);
    MainData_Reavaliacao->setButtonDelete(B_ExcluirReavaliacao);
    // These post buttons are given by object name rather than by pointer, since this page creates
    // no widget named B_Grava or B_Novo.
    MainData_Reavaliacao->setButtonPostName(QStringLiteral("B_Grava"));
    MainData_Reavaliacao->setButtonPostInsertName(QStringLiteral("B_Novo"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(B_IncluirReavaliacao);
    buttons->addWidget(B_ModificarReavaliacao);
    buttons->addWidget(B_ExcluirReavaliacao);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Grid_Reavaliacao);
}

BemReavaliacaoPage::~BemReavaliacaoPage() = default;

// Closing before changing the parameter makes the next open run the query with the new ID_BEM. A
// null idBem binds a typed null and gives an empty list, as in the constructor.
void BemReavaliacaoPage::reopen(const QVariant &idBem)
{
    CDS_Reavaliacao->close();
    Q_Reavaliacao->setParam(QStringLiteral("ID_BEM"),
                            idBem.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(idBem.toDouble()));
    CDS_Reavaliacao->open();
}

void BemReavaliacaoPage::prepare()
{
    updateDeleteButton();
}

void BemReavaliacaoPage::updateDeleteButton()
{
    // Without a current revaluation there is nothing to delete.
    const bool hasRow = CDS_Reavaliacao->isActive() && !CDS_Reavaliacao->isEmpty();
    // hasRow is tested first, so TEM_DEPRECIACAO is read only when the data set is open and has a
    // current row.
    const bool semDepreciacao = hasRow && CDS_Reavaliacao->fieldByName(u"TEM_DEPRECIACAO").asInteger() == 0;
    B_ExcluirReavaliacao->setEnabled(semDepreciacao && !m_host.assetWrittenOff());
}

// Returns 0 without querying when the date is invalid or the asset id is null. Only the year and
// month of vDataBase reach the SQL. For month 12, make_date(year, 12, 1) plus one month gives the
// first of January of the next year, so December needs no special case. The outer COALESCE already
// yields 0 when no revaluation qualifies, and the rowCount check covers an empty result.
double BemReavaliacaoPage::ValorResidualReavaliacao(const QDateTime &vDataBase, const QVariant &vIdBem)
{
    if (!vDataBase.isValid() || vIdBem.isNull())
        return 0;
    const QDate data = vDataBase.date();
    const Result r = m_host.connection().exec(valorResidualSelect,
                                              {{QStringLiteral("p_ano"), data.year()},
                                               {QStringLiteral("p_mes"), data.month()},
                                               {QStringLiteral("ID_BEM"), vIdBem.toDouble()}});
    return r.rowCount() ? r.value(0, 0).toDouble() : 0;
}

// Runs on every open of the client data set. The money and rate columns get the ",0.00" display
// format, while VALOR_RESIDUAL_REAVALIACAOANT gets its own pattern.
void BemReavaliacaoPage::CDS_ReavaliacaoAfterOpen(DataSet &ds)
{
    for (const char *name : {"VALOR_REAVALIACAO", "VALOR_DEPRECIACAO_ACUMULADA", "VALOR_DEPRECIACAO_REAVALIACAO",
                             "TAXA_REMANESCENTE", "VALOR_BASE_DEPRECIACAO_BEM", "TAXA_DEPRECIACAO_BEM",
                             "VALOR_RESIDUAL_BEM", "TAXA_DEPRECIACAO_BEM_NOVO"})
        ds.fieldByName(QString::fromLatin1(name)).setDisplayFormat(QStringLiteral(",0.00"));
    ds.fieldByName(u"VALOR_RESIDUAL_REAVALIACAOANT").setDisplayFormat(QStringLiteral("#,###,##0.00"));
}

// Fills a new revaluation from the host's current asset row. It takes a fresh key from the
// sequence and the asset's ID_BEM, and copies the asset's depreciation base, useful life and rate.
void BemReavaliacaoPage::CDS_ReavaliacaoAfterInsert(DataSet &ds)
{
    ClientDataSet &asset = m_host.assetRow();
    const QVariant idBem = asset.fieldByName(u"ID_BEM").value();
    ds.fieldByName(u"ID_BEM_REAVALIACAO")
        .setValue(NextSequenceValue(QStringLiteral("kavro_fis.sq_bem_reavaliacao"), m_host.connection()));
    ds.fieldByName(u"ID_BEM").setValue(idBem);
    // The residual left by the previous revaluation is taken at the month of the asset's
    // DATA_ACUMULADA, and is 0 when that date is not valid.
    const double anterior = ValorResidualReavaliacao(asset.fieldByName(u"DATA_ACUMULADA").asDateTime(), idBem);
    ds.fieldByName(u"VALOR_RESIDUAL_REAVALIACAOANT").setValue(anterior);
    ds.fieldByName(u"VALOR_BASE_DEPRECIACAO_BEM").setValue(asset.fieldByName(u"VALOR_BASE_DEPRECIACAO").value());
    // The asset's residual value plus that leftover. For example, a residual of 1000.00 and a
    // leftover of 250.50 store 1250.50.
    ds.fieldByName(u"VALOR_RESIDUAL_BEM")
        .setValue(Decimal::exactSum(asset.fieldByName(u"VALOR_RESIDUAL").asFloat(), anterior));
    ds.fieldByName(u"VIDA_UTIL_BEM").setValue(asset.fieldByName(u"VIDA_UTIL").value());
    ds.fieldByName(u"TAXA_DEPRECIACAO_BEM").setValue(asset.fieldByName(u"TAXA_DEPRECIACAO").value());
    // The figures the user must enter start at zero rather than null.
    ds.fieldByName(u"VALOR_REAVALIACAO").setValue(0);
    ds.fieldByName(u"TEMPO_REMANESCENTE").setValue(0);
    ds.fieldByName(u"VALOR_DEPRECIACAO_ACUMULADA").setValue(0);
}

void BemReavaliacaoPage::CDS_ReavaliacaoBeforePost(DataSet &ds)
{
    // A revaluation posted without these two values stores 0 instead of null.
    for (const char16_t *name : {u"VALOR_DEPRECIACAO_REAVALIACAO", u"TEMPO_REMANESCENTE"}) {
        Field &field = ds.fieldByName(name);
        if (field.isNull())
            field.setValue(0);
    }
}

void BemReavaliacaoPage::CDS_ReavaliacaoAfterPost(DataSet &)
{
    // A revaluation refers to its asset: a new asset is written first.
    const bool newAsset = m_host.assetRow().state() == DataSetState::Insert;
    // While the asset row is still in Insert state, it is written first and kept in editing, so
    // the ID_BEM the revaluation refers to exists before applyUpdates sends the revaluation.
    if (newAsset)
        m_host.saveAssetKeepEditing();
    CDS_Reavaliacao->applyUpdates(-1);
    reReadList();
    // Just saved and put back into edit: the asset row is already as the database has it.
    if (!newAsset)
        reReadAsset();
}

void BemReavaliacaoPage::B_ExcluirReavaliacaoClick()
{
    // Returns at once unless afterDelete has set m_deleted since the last run.
    if (!m_deleted)
        return;
    m_deleted = false;
    reReadAsset();
}

void BemReavaliacaoPage::reReadList()
{
    // A row the user chose to keep pending in the update-error dialog would be lost.
    if (CDS_Reavaliacao->hasChanges())
        return;
    // The current key is remembered so that, after the close and open, the cursor returns to the
    // same revaluation. For an empty list the key stays null and no locate is attempted.
    const QVariant key = CDS_Reavaliacao->isEmpty() ? QVariant() : CDS_Reavaliacao->value(u"ID_BEM_REAVALIACAO");
    CDS_Reavaliacao->close();
    CDS_Reavaliacao->open();
    if (!key.isNull())
        CDS_Reavaliacao->locate(QStringLiteral("ID_BEM_REAVALIACAO"), key);
}

void BemReavaliacaoPage::reReadAsset()
{
    // A revaluation changes no column of the asset row, only the depreciation figures that
    // the row computes from the database whenever it goes into edit; a pending change of
    // the row is saved first, which re-reads it with the list.
    m_host.saveAssetKeepEditing(AssetRecordHost::SaveMode::WhenEditing);
}
