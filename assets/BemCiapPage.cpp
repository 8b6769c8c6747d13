/*
 * Builds the CIAP tab of the asset record. It has two editors bound to the asset row: the base
 * value with its instalment count, and the original value. It also has an editable ledger of the
 * asset's instalments. RegraNumeroParcelas and RegraValorOriginal keep the count and the original
 * value in step with the base as the user leaves an editor or picks a count, and prepare sets the
 * locks when the record opens the asset. Buttons, menu items and a double click generate, add,
 * change and delete instalments. Adding and changing go through a dialog, and every ledger post is
 * checked in CDS_CiapBeforePost and applied at once in CDS_CiapAfterPost. For assets of origin
 * "N", each instalment change is also written to the invoice item's mirror through CiapLedger.
 */
#include "assets/BemCiapPage.h"

#include "assets/AssetRecordHost.h"
#include "assets/CiapLedger.h"
#include "data/DisplayFormat.h"
#include "assets/U_BemDetalheCIAP.h"

#include "data/Abort.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "framework/C_Global_Form7.h"
#include "framework/ClickAction.h"
#include "framework/EditableList.h"
#include "module/DatabaseRoutines.h"
#include "module/ErrorGuard.h"
#include "ui/DBComboBox.h"
#include "ui/DBGrid.h"
#include "ui/DBNumericEdit.h"
#include "ui/FieldDataLink.h"
#include "ui/PromptService.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

using namespace kavro;

namespace {

// Shared by GerarParcelas and IniciaNovaParcela, which both refuse a base that is zero or
// negative.
const QString baseMessage = QStringLiteral("Valor Base CIAP não pode ser menor ou igual a Zero!");

// A CIAP value edit that tells the page when the user has left it, after what was typed
// is in the field (the rules read the field).
class CiapValueEdit : public DBNumericEdit
{
public:
    CiapValueEdit(DataSource *source, const QString &fieldName, QWidget *parent)
        : DBNumericEdit(source, fieldName, 3, parent)
    {
        setThousandsSeparator(true);
    }
    std::function<void()> onExit;

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        // Whether focus is really leaving is read before the base handler writes the typed text to
        // the field. The hook runs only when the editor then holds no unwritten change.
        const bool leaving = FieldDataLink::isLeaving(this, event);
        DBNumericEdit::focusOutEvent(event);
        if (leaving && !isDataModified() && onExit)
            runGuarded(onExit);
    }
};

QPushButton *actionButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// Compares the value as rounded thousandths, so 0.0004 counts as zero.
bool isZero(const QVariant &value) { return Decimal::roundedUnits(value, 3) == 0; }

// SITUACAO is computed from ATIVO: 1 gives 'Ativa', anything else 'Cancelada'. Rows are ordered by
// reference date.
const QString ciapSelect = QStringLiteral(
    "SELECT /*PRG# 7687*/ C.ID_CONTA_CORRENTE_CIAP, C.ID_BEM, C.NUMERO_PARCELA, C.ANO, C.MES, C.VALOR,"
    "       C.ATIVO, C.DATA_REFERENCIA,"
    "       CASE WHEN C.ATIVO = 1 THEN 'Ativa' ELSE 'Cancelada' END SITUACAO"
    "  FROM KAVRO_FIS.CONTA_CORRENTE_CIAP C"
    " WHERE C.ID_BEM = :ID_BEM"
    " ORDER BY C.DATA_REFERENCIA");

} // namespace

BemCiapPage::BemCiapPage(AssetRecordHost &host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("TS_Ciap"));

    std::tie(Q_Ciap, DSP_Ciap, CDS_Ciap, DTS_Ciap) =
        makeEditableList(host.connection(), this, EditableListNames::prefixed(QStringLiteral("Ciap")), ciapSelect,
                         QStringLiteral("KAVRO_FIS.CONTA_CORRENTE_CIAP")).parts();
    // Gives the parameter a numeric type before the first reopen binds an asset.
    Q_Ciap->setParam(QStringLiteral("ID_BEM"), QVariant(QMetaType::fromType<double>()));
    Q_Ciap->events.afterOpen = [](DataSet &ds) {
        TCF_Global_Form7::SetFlagKey(ds, {QStringLiteral("ID_CONTA_CORRENTE_CIAP")});
        // SITUACAO is computed by the query and only shown.
        TCF_Global_Form7::SetFlagField(ds, {QStringLiteral("SITUACAO")});
    };
    CDS_Ciap->events.afterOpen = [this](DataSet &) { CDS_CiapAfterOpen(); };
    CDS_Ciap->events.beforePost = [this](DataSet &) { CDS_CiapBeforePost(); };
    CDS_Ciap->events.afterPost = [this](DataSet &) { CDS_CiapAfterPost(); };

    // The asset's values.
    DataSource *asset = &host.assetSource();
    Panel_BaseCiap = new QFrame(this);
    Panel_BaseCiap->setObjectName(QStringLiteral("Panel_BaseCiap"));
    auto *baseForm = new QFormLayout(Panel_BaseCiap);
    auto *base = new CiapValueEdit(asset, QStringLiteral("VALOR_BASE_CIAP"), Panel_BaseCiap);
    base->setObjectName(QStringLiteral("E_ValorBaseCiap"));
    // Leaving either value editor re-runs the count rule on what was typed.
    base->onExit = [this] { RegraNumeroParcelas(); };
    E_ValorBaseCiap = base;
    CB_NumeroParcelaCiap = new DBComboBox(asset, QStringLiteral("NUMERO_PARCELA_CIAP"), Panel_BaseCiap);
    CB_NumeroParcelaCiap->setObjectName(QStringLiteral("CB_NumeroParcelaCiap"));
    // The first entry is blank with a null value, so the count can be cleared; then come 1 to 48,
    // each with its integer value.
    QStringList captions{QString()};
    QVariantList values{QVariant()};
    for (int i = 1; i <= 48; ++i) {
        captions << QString::number(i);
        values << i;
    }
    CB_NumeroParcelaCiap->setItems(captions, values);
    // The filter re-runs the original-value rule when the combo gains focus, is clicked or is
    // left.
    CB_NumeroParcelaCiap->installEventFilter(this);
    // After the combo's own handler has written the choice.
    connect(CB_NumeroParcelaCiap, &QComboBox::activated, this,
            [this] { runGuarded([this] { RegraValorOriginal(); }); });
    baseForm->addRow(QStringLiteral("Valor Base CIAP"), E_ValorBaseCiap);
    baseForm->addRow(QStringLiteral("Número Parcela(s)"), CB_NumeroParcelaCiap);

    Panel_OriginalCiap = new QFrame(this);
    Panel_OriginalCiap->setObjectName(QStringLiteral("Panel_OriginalCiap"));
    auto *originalForm = new QFormLayout(Panel_OriginalCiap);
    auto *original = new CiapValueEdit(asset, QStringLiteral("VALOR_ORIGINAL_CIAP"), Panel_OriginalCiap);
    original->setObjectName(QStringLiteral("E_ValorOriginalCiap"));
    original->onExit = [this] { RegraNumeroParcelas(); };
    E_ValorOriginalCiap = original;
    originalForm->addRow(QStringLiteral("Valor Original CIAP"), E_ValorOriginalCiap);

    auto *values_ = new QHBoxLayout;
    values_->addWidget(Panel_BaseCiap);
    values_->addWidget(Panel_OriginalCiap);
    values_->addStretch();

    // The ledger.
    B_GerarParcelas = actionButton(QStringLiteral("B_GerarParcelas"), QStringLiteral("Gerar Parcelas"), this);
    B_IncluirParcela = actionButton(QStringLiteral("B_IncluirParcela"), QStringLiteral("Incluir Parcela"), this);
    B_ModificarParcela = actionButton(QStringLiteral("B_ModificarParcela"), QStringLiteral("Modificar Parcela"), this);
    B_ExcluirParcela = actionButton(QStringLiteral("B_ExcluirParcela"), QStringLiteral("Excluir Parcela"), this);
    setClickAction(B_GerarParcelas, [this] { GerarParcelas(); });
    setClickAction(B_IncluirParcela, [this] { IncluirParcela(); });
    setClickAction(B_ModificarParcela, [this] { ModificarParcela(); });
    setClickAction(B_ExcluirParcela, [this] { ExcluirParcela(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(B_GerarParcelas);
    buttons->addWidget(B_IncluirParcela);
    buttons->addWidget(B_ModificarParcela);
    buttons->addWidget(B_ExcluirParcela);
    buttons->addStretch();

    Grid_Ciap = new DBGrid(this);
    Grid_Ciap->setObjectName(QStringLiteral("Grid_Ciap"));
    Grid_Ciap->setDataSource(DTS_Ciap);
    Grid_Ciap->addColumn(QStringLiteral("NUMERO_PARCELA"), QStringLiteral("Parcela"), 70).readOnly = true;
    Grid_Ciap->addColumn(QStringLiteral("ANO"), QStringLiteral("Ano"), 60).readOnly = true;
    Grid_Ciap->addColumn(QStringLiteral("MES"), QStringLiteral("Mês"), 50).readOnly = true;
    // VALOR is the only column the grid lets the user type into.
    GridColumn &valor = Grid_Ciap->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), 110);
    valor.displayFormat = QStringLiteral(",0.000");
    Grid_Ciap->addColumn(QStringLiteral("SITUACAO"), QStringLiteral("Situação"), 90).readOnly = true;
    Grid_Ciap->applyColumns();
    Grid_Ciap->setFooterVisible(true);
    // The footer sums VALOR over the ledger's rows.
    Grid_Ciap->addSummary({QStringLiteral("VALOR"), GridSummary::Kind::Sum, QStringLiteral(",0.000"), QString()});
    Grid_Ciap->setEditable(true);
    // A double click opens the instalment dialog rather than the cell editor.
    Grid_Ciap->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                               | QAbstractItemView::SelectedClicked);
    connect(Grid_Ciap, &DBGrid::cellDoubleClicked, this,
            [this] { runGuarded([this] { ModificarParcela(); }); });

    Ciap_PopupMenu = new QMenu(this);
    Ciap_PopupMenu->setObjectName(QStringLiteral("Ciap_PopupMenu"));
    auto item = [this](const char *name, const char *caption, const QKeySequence &key,
                       std::function<void()> action) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromUtf8(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [action] { runGuarded(action); });
        Ciap_PopupMenu->addAction(a);
        Grid_Ciap->addAction(a);
        return a;
    };
    Adiciona1 = item("Adiciona1", "&Adiciona", QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { IncluirParcela(); });
    Modifica1 = item("Modifica1", "&Modifica", QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { ModificarParcela(); });
    Exclui1 = item("Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { ExcluirParcela(); });
    Grid_Ciap->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid_Ciap, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { Ciap_PopupMenu->popup(Grid_Ciap->viewport()->mapToGlobal(pos)); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(values_);
    layout->addLayout(buttons);
    layout->addWidget(Grid_Ciap, 1);
}

BemCiapPage::~BemCiapPage() = default;

// Locked editors are painted in this grey, so isGreyed can read the lock back from an editor's
// palette.
QColor BemCiapPage::greyColor() { return QColor(0xF0, 0xF0, 0xF0); }

bool BemCiapPage::isGreyed(const QWidget *editor)
{
    return editor->palette().color(QPalette::Base) == greyColor();
}

void BemCiapPage::setEditorLocked(QWidget *editor, bool locked)
{
    // Locking disables the editor and greys its background; unlocking enables it on white.
    editor->setEnabled(!locked);
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Base, locked ? greyColor() : QColor(Qt::white));
    editor->setPalette(pal);
}

void BemCiapPage::setBasePanelEnabled(bool enabled)
{
    // Remembered so RegraValorOriginal can tell whether the base is being typed on this tab.
    m_basePanelEnabled = enabled;
    Panel_BaseCiap->setEnabled(enabled);
    for (QWidget *editor : {static_cast<QWidget *>(E_ValorBaseCiap), static_cast<QWidget *>(CB_NumeroParcelaCiap)})
        setEditorLocked(editor, !enabled);
}

bool BemCiapPage::originN() const
{
    return m_host.assetRow().value(u"ORIGEM").toString() == u"N";
}

void BemCiapPage::reopen(const QVariant &idBem)
{
    CDS_Ciap->close();
    // The ledger is closed before the key changes, so the open reads the new asset's instalments.
    Q_Ciap->setParam(QStringLiteral("ID_BEM"), numberParam(idBem));
    CDS_Ciap->open();
}

void BemCiapPage::reopenLedger()
{
    reopen(m_host.assetRow().value(u"ID_BEM"));
}

void BemCiapPage::CDS_CiapAfterOpen()
{
    static const std::pair<const char *, const char *> labels[] = {
        {"NUMERO_PARCELA", "Parcela"}, {"ANO", "Ano"}, {"MES", "Mês"}, {"VALOR", "Valor"}, {"SITUACAO", "Situação"}};
    for (const auto &[name, label] : labels) {
        if (Field *f = CDS_Ciap->findField(QString::fromLatin1(name)))
            f->setDisplayLabel(QString::fromUtf8(label));
    }
    CDS_Ciap->fieldByName(u"VALOR").setDisplayFormat(QStringLiteral(",0.000"));
}

// Sets the locks for the asset the record has just opened. Origin "N", or a ledger that already
// has rows, locks the base. Otherwise the base is open and the original-value editor starts locked
// until the rule decides. A written-off asset locks everything, including the grid. Both rules
// then run once.
void BemCiapPage::prepare()
{
    if (!m_host.assetWrittenOff()) {
        if (originN()) {
            setBasePanelEnabled(false);
        } else if (CDS_Ciap->isActive() && !CDS_Ciap->isEmpty()) {
            // The ledger exists: its base is no longer typed here.
            setBasePanelEnabled(false);
        } else {
            setBasePanelEnabled(true);
            Panel_OriginalCiap->setEnabled(true);
            setEditorLocked(E_ValorOriginalCiap, true);
        }
    } else {
        // Read only; the number list is no control the record's lock reaches.
        setBasePanelEnabled(false);
    }
    Grid_Ciap->setEditable(!m_host.assetWrittenOff());
    if (!m_host.assetWrittenOff())
        Grid_Ciap->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                   | QAbstractItemView::SelectedClicked);
    RegraNumeroParcelas();
    RegraValorOriginal();
}

// The count follows the base. For example, a base of 1200 with a count that reads as 0 gets 48,
// and a base of zero clears the count.
void BemCiapPage::RegraNumeroParcelas()
{
    ClientDataSet &row = m_host.assetRow();
    // A written-off asset is read only.
    if (m_host.assetWrittenOff() || !row.isEditing())
        return;
    Field &numero = row.fieldByName(u"NUMERO_PARCELA_CIAP");
    if (!isZero(row.value(u"VALOR_BASE_CIAP"))) {
        if (numero.asInteger() == 0)
            numero.setValue(48);
    } else if (!numero.isNull()) {
        numero.clear();
    }
}

// Applies while the base is open here or the origin is "C". With 48 instalments, the original
// value is locked and kept equal to the base, so a base of 1200.000 with a null original sets the
// original to 1200. With any other count, the original is unlocked, and an original equal to a
// non-zero base is reset to 0 for the user to type. Origin "N" outside those cases only locks the
// editor.
void BemCiapPage::RegraValorOriginal()
{
    if (m_host.assetWrittenOff())
        return;
    ClientDataSet &row = m_host.assetRow();
    if (m_basePanelEnabled || row.value(u"ORIGEM").toString() == u"C") {
        const QVariant base = row.value(u"VALOR_BASE_CIAP");
        Field &original = row.fieldByName(u"VALOR_ORIGINAL_CIAP");
        // Values are compared as rounded thousandths, so 1200.0001 equals 1200.
        if (row.fieldByName(u"NUMERO_PARCELA_CIAP").asInteger() == 48) {
            setEditorLocked(E_ValorOriginalCiap, true);
            const bool same = original.isNull() == base.isNull()
                              && Decimal::roundedUnits(original.value(), 3) == Decimal::roundedUnits(base, 3);
            if (row.isEditing() && !same)
                original.setValue(base);
        } else {
            setEditorLocked(E_ValorOriginalCiap, false);
            if (row.isEditing() && !isZero(original.value())
                && Decimal::roundedUnits(original.value(), 3) == Decimal::roundedUnits(base, 3))
                original.setValue(0);
        }
    } else if (originN()) {
        setEditorLocked(E_ValorOriginalCiap, true);
    }
}

bool BemCiapPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CB_NumeroParcelaCiap) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
            runGuarded([this] { RegraValorOriginal(); });
            break;
        case QEvent::FocusOut:
            // Only a focus-out that really leaves the combo re-runs the rule; a focus change
            // inside it does not.
            if (FieldDataLink::isLeaving(CB_NumeroParcelaCiap, static_cast<QFocusEvent *>(event)))
                runGuarded([this] { RegraValorOriginal(); });
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BemCiapPage::postPendingGridEdit()
{
    // The cell's text is written to the field first, then the row is posted, so the ledger checks
    // run before the row is edited again.
    if (Grid_Ciap->isEditingCell())
        Grid_Ciap->commitCellEdit();
    if (CDS_Ciap->isActive() && CDS_Ciap->isEditing())
        CDS_Ciap->post();
}

// Returns true when CiapLedger accepts the ledger against the asset's count and base. Otherwise it
// brings the tab forward and shows the verdict's message followed by its correction.
bool BemCiapPage::VerificaParcelasCiap()
{
    ClientDataSet &row = m_host.assetRow();
    const CiapLedger::Verdict verdict =
        CiapLedger::checkLedger(m_host.connection(), row.value(u"ID_BEM"), row.value(u"NUMERO_PARCELA_CIAP"),
                                row.value(u"VALOR_BASE_CIAP"));
    if (verdict == CiapLedger::Verdict::Ok)
        return true;
    m_host.showTab(QStringLiteral("TS_Ciap"));
    PromptService::instance().error(CiapLedger::verdictMessage(verdict) + u'\n'
                                    + CiapLedger::verdictCorrection(verdict));
    return false;
}

bool BemCiapPage::offerStoredLedger()
{
    // The default answer is No; any answer but Yes leaves the ledger untouched and returns false.
    if (PromptService::instance().question(
            QStringLiteral("Para sair sem corrigir, as parcelas do CIAP podem ser geradas de novo pelos valores de "
                           "CIAP gravados no bem; as parcelas atuais serão excluídas.\n"
                           "Deseja gerar as parcelas novamente e sair?"),
            false, PromptService::Answer::No)
        != PromptService::Answer::Yes)
        return false;
    const QVariant idBem = m_host.assetRow().value(u"ID_BEM");
    // The ledger is read again whether or not the rebuild throws, so the grid shows what the
    // database holds. The rebuilt ledger is then checked once more, and that check's result is
    // returned.
    try {
        CiapLedger::rebuildFromStoredAsset(m_host.connection(), idBem);
    } catch (...) {
        reopenLedger();
        throw;
    }
    reopenLedger();
    return VerificaParcelasCiap();
}

void BemCiapPage::GerarParcelas()
{
    ClientDataSet &row = m_host.assetRow();
    // A base typed and not yet left counts.
    if (row.isEditing())
        row.updateRecord();
    if (row.fieldByName(u"VALOR_BASE_CIAP").asFloat() <= 0) {
        PromptService::instance().error(baseMessage);
        throw Abort();
    }
    // Confirmation comes after the base check; any answer but Yes stops without saving.
    if (PromptService::instance().question(
            QStringLiteral("Esta operação irá excluir as parcelas atuais e gerar novas parcelas! Deseja continuar?"))
        != PromptService::Answer::Yes)
        return;
    // The asset is saved before generating, so the instalments use the stored values.
    m_host.saveAssetKeepEditing(AssetRecordHost::SaveMode::Always);
    // The list may have re-read its rows: take the values of the row as it now stands.
    ClientDataSet &saved = m_host.assetRow();
    // Puts the asset back into edit and re-reads the ledger, both after a failed generation and
    // after a successful one.
    auto restore = [&] {
        ClientDataSet &current = m_host.assetRow();
        if (!current.isEditing())
            current.edit();
        reopenLedger();
    };
    try {
        CiapLedger::generate(m_host.connection(), saved.value(u"ID_BEM"), saved.value(u"DATA_AQUISICAO"),
                             saved.value(u"VALOR_BASE_CIAP"), saved.value(u"NUMERO_PARCELA_CIAP"));
    } catch (...) {
        restore();
        throw;
    }
    restore();
    ClientDataSet &current = m_host.assetRow();
    // For origin "N", the invoice item's mirror follows the freshly generated ledger.
    if (current.value(u"ORIGEM").toString() == u"N")
        CiapLedger::generateMirror(m_host.connection(), current.value(u"SEQUENCIAL_ITEM_ENTRADA"),
                                   current.value(u"NUMERO_PARCELA_CIAP"), current.value(u"VALOR_BASE_CIAP"));
}

void BemCiapPage::IniciaNovaParcela()
{
    // Saves the asset first, so the count and base checked below are the stored ones.
    m_host.saveAssetKeepEditing(AssetRecordHost::SaveMode::Always);
    ClientDataSet &row = m_host.assetRow();
    if (row.fieldByName(u"VALOR_BASE_CIAP").asFloat() <= 0) {
        PromptService::instance().error(baseMessage);
        throw Abort();
    }
    const QVariant idBem = row.value(u"ID_BEM");
    const int count = CiapLedger::countInstalments(m_host.connection(), idBem);
    // The ledger is full when the stored count equals the asset's instalment count. For example,
    // 48 rows with a count of 48 refuses a new one.
    if (count == row.fieldByName(u"NUMERO_PARCELA_CIAP").asInteger()) {
        PromptService::instance().error(QStringLiteral("Quantidade de parcelas inseridas já atingiu o total de ")
                                        + QString::number(count) + QStringLiteral(" parcelas!"));
        throw Abort();
    }
    if (!CDS_Ciap->isActive())
        reopen(idBem);
    // The new row gets its key from the sequence and its asset, then the proposed number, year and
    // month.
    CDS_Ciap->append();
    CDS_Ciap->fieldByName(u"ID_CONTA_CORRENTE_CIAP")
        .setValue(NextSequenceValue(QStringLiteral("KAVRO_FIS.SQ_CONTA_CORRENTE_CIAP"), m_host.connection()));
    CDS_Ciap->fieldByName(u"ID_BEM").setValue(idBem);
    BuscaProximaParcela();
}

void BemCiapPage::BuscaProximaParcela()
{
    const CiapLedger::Proposal p =
        CiapLedger::nextInstalment(m_host.connection(), m_host.assetRow().value(u"ID_BEM"));
    CDS_Ciap->fieldByName(u"NUMERO_PARCELA").setValue(p.numero);
    CDS_Ciap->fieldByName(u"ANO").setValue(p.ano);
    CDS_Ciap->fieldByName(u"MES").setValue(p.mes);
    // A new instalment starts active, so SITUACAO reads 'Ativa'.
    CDS_Ciap->fieldByName(u"ATIVO").setValue(1);
}

void BemCiapPage::IncluirParcela()
{
    IniciaNovaParcela();
    // The dialog opens with the new row still in Insert.
    openDialog(false);
}

void BemCiapPage::ModificarParcela()
{
    // Editing an empty ledger would start a row without its keys.
    if (!CDS_Ciap->isActive() || CDS_Ciap->isEmpty()) {
        PromptService::instance().warning(QStringLiteral("Atenção: Nenhuma parcela selecionada!"));
        throw Abort();
    }
    postPendingGridEdit();
    CDS_Ciap->edit();
    openDialog(true);
}

void BemCiapPage::ExcluirParcela()
{
    if (!CDS_Ciap->isActive() || CDS_Ciap->isEmpty()) {
        PromptService::instance().warning(QStringLiteral("Atenção: Nenhuma parcela selecionada!"));
        throw Abort();
    }
    if (PromptService::instance().question(QStringLiteral("Deseja excluir registro?")) != PromptService::Answer::Yes)
        return;
    // A pending edit is dropped, so the delete removes the row as stored.
    if (CDS_Ciap->isEditing())
        CDS_Ciap->cancel();
    ClientDataSet &row = m_host.assetRow();
    // For origin "N" with a non-zero base, the mirror goes before the row, keyed by the invoice
    // item and the instalment number.
    if (originN() && !isZero(row.value(u"VALOR_BASE_CIAP")))
        CiapLedger::deleteMirror(m_host.connection(), row.value(u"SEQUENCIAL_ITEM_ENTRADA"),
                                 CDS_Ciap->value(u"NUMERO_PARCELA"));
    CDS_Ciap->deleteRecord();
    CDS_Ciap->applyUpdates(-1);
}

void BemCiapPage::openDialog(bool modifying)
{
    // The QPointer becomes null if the dialog is destroyed while exec runs, so the delete then
    // does nothing.
    QPointer<TF_BemDetalheCIAP> dialog = new TF_BemDetalheCIAP(*this, modifying, m_host.recordWindow());
    dialog->exec();
    delete dialog.data();
}

// Checks run in order: the sum against the base for every post, then, for new rows only, a clash
// of year and month and a repeated number. Any refusal shows its message and throws Abort.
void BemCiapPage::CDS_CiapBeforePost()
{
    ClientDataSet &row = m_host.assetRow();
    Connection &connection = m_host.connection();
    const bool inserting = CDS_Ciap->state() == DataSetState::Insert;
    const QVariant idBem = CDS_Ciap->value(u"ID_BEM");
    const QVariant numero = CDS_Ciap->value(u"NUMERO_PARCELA");
    const QVariant valor = CDS_Ciap->value(u"VALOR");
    PromptService &prompt = PromptService::instance();

    if (CiapLedger::sumExceedsBase(connection, idBem, numero, valor, row.value(u"VALOR_BASE_CIAP"))) {
        m_host.showTab(QStringLiteral("TS_Ciap"));
        prompt.error(QStringLiteral("A Soma das Parcelas do CIAP ultrapassa o Valor Base CIAP!"));
        throw Abort();
    }
    if (inserting) {
        const QVariant sameMonth =
            CiapLedger::instalmentInMonth(connection, idBem, CDS_Ciap->value(u"ID_CONTA_CORRENTE_CIAP"),
                                          CDS_Ciap->value(u"ANO"), CDS_Ciap->value(u"MES"));
        if (!sameMonth.isNull()) {
            prompt.error(QStringLiteral("A parcela ") + QString::number(sameMonth.toLongLong())
                         + QStringLiteral(" já possui o mesmo ano e mês!"));
            throw Abort();
        }
        if (CiapLedger::instalmentExists(connection, idBem, numero)) {
            prompt.error(QStringLiteral("A parcela ") + QString::number(numero.toLongLong())
                         + QStringLiteral(" já existe!"));
            throw Abort();
        }
    }
    // Only now, with every check passed, does the invoice item's mirror follow.
    if (originN()) {
        const QVariant item = row.value(u"SEQUENCIAL_ITEM_ENTRADA");
        if (inserting)
            CiapLedger::insertMirror(connection, item, numero, valor);
        else
            CiapLedger::updateMirror(connection, item, numero, valor);
    }
}

void BemCiapPage::CDS_CiapAfterPost()
{
    // Each posted instalment goes to the database at once.
    CDS_Ciap->applyUpdates(-1);
}
