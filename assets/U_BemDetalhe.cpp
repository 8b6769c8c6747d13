/*
 * The record screen for one asset, editing in place the current row of the list's data set, so
 * every field rule reads and writes the row the list stands on. The constructor builds the
 * controls, wires lookups, leave rules and F3, tool bar, tabs and photo buttons, and chains a
 * before-edit step onto the list's data set. FormShow reads that row, reopens the vehicle,
 * equipment, CIAP, aggregate and revaluation pages for the asset, sets the kind choice and locks
 * controls by written-off state and origin. Saving posts the list row, photo changes save the
 * asset first, and closing checks the CIAP instalments and asks about typed changes.
 */
#include "assets/U_BemDetalhe.h"

#include "assets/AssetDetailData.h"
#include "assets/BemAgregadoPage.h"
#include "assets/BemCiapPage.h"
#include "assets/BemReavaliacaoPage.h"
#include "assets/U_Bem.h"
#include "ui/DBGrid.h" // the list form keeps a QPointer to its grid
#include "assets/U_BemDetalheHistoricoLocalizacao.h"
#include "components/C_PesquisaGlobal7.h"
#include "components/kxDBEdit.h"
#include "components/kxPesquisa.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "framework/ClickAction.h"
#include "framework/CloseQuestion.h"
#include "framework/ControlRoutines.h"
#include "framework/ParentFirst.h"
#include "module/DatabaseRoutines.h"
#include "module/ErrorGuard.h"
#include "ui/DBCheckBox.h"
#include "ui/DBDateEdit.h"
#include "ui/DBEdit.h"
#include "ui/DBImage.h"
#include "ui/DBMemo.h"
#include "ui/DBNumericEdit.h"
#include "ui/FieldDataLink.h"
#include "ui/FileChooser.h"
#include "ui/PromptService.h"

#include <QAction>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

using namespace kavro;

// Set at the end of the constructor; being a QPointer, it reads null once the screen is destroyed.
QPointer<TF_BemDetalhe> F_BemDetalhe;

namespace {

// Leaving a control and F3 in it, for controls without a lookup button of their own
// (and F3 of a lookup whose button is disabled, which must not search).
class KeyAndLeave : public QObject
{
public:
    // Parented to the watched widget, so it is deleted with it; either callback may be empty, and
    // an empty one leaves that event alone.
    KeyAndLeave(QWidget *widget, std::function<void()> onLeave, std::function<bool()> onF3)
        : QObject(widget), m_onLeave(std::move(onLeave)), m_onF3(std::move(onF3))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The focus-out event is delivered to the widget here, then swallowed by returning true,
        // so it is not handled twice; the rule runs only if the widget still exists and
        // FieldDataLink says focus really leaves.
        if (event->type() == QEvent::FocusOut && m_onLeave) {
            // The control writes what was typed before the rule reads the row.
            QPointer<QWidget> widget = static_cast<QWidget *>(watched);
            watched->event(event);
            if (widget && FieldDataLink::isLeaving(widget, static_cast<QFocusEvent *>(event)))
                runGuarded(m_onLeave);
            return true;
        }
        // The callback's result decides: true swallows F3, false lets it reach the control's own
        // handler.
        if (event->type() == QEvent::KeyPress && m_onF3 && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3)
            return m_onF3();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onLeave;
    std::function<bool()> m_onF3;
};

const QColor greyed(0xF0, 0xF0, 0xF0);

// White for a control the user types into, grey for one the screen fixes.
void paintEditable(QWidget *w, bool white)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, white ? QColor(Qt::white) : greyed);
    w->setPalette(p);
}

void setEditable(QLineEdit *edit, bool editable)
{
    edit->setReadOnly(!editable);
    paintEditable(edit, editable);
}

void setEnabledPainted(QWidget *w, bool enabled)
{
    w->setEnabled(enabled);
    paintEditable(w, enabled);
}

// A null QVariant that keeps the QString type, so a parameter set from it is null but still typed
// as text.
QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }

const QString msgFornecedorInativo = QStringLiteral(
    "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
const QString msgResponsavelInativo = QStringLiteral(
    "Atenção! Esse Responsável encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");

} // namespace

TF_BemDetalhe::TF_BemDetalhe(TF_Bem &list)
    : TCF_DetailGrid7(&list)
    , m_list(list)
{
    setObjectName(QStringLiteral("F_BemDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes do Bem"));
    // The detail data sets use the main connection and are owned by this screen.
    Dados = new AssetDetailData(kavro::MainConnection(), this);
    buildScreen();

    // Tool bar, pop-up menu and closing.
    setClickAction(B_Grava, [this] { B_GravaClick(); });
    setClickAction(B_Sair, [this] { B_SairClick(); });
    connect(Sair1, &QAction::triggered, this, [this] { B_Sair->click(); });
    // Runs on every close, whether from Grava, Sair or the window frame.
    setCloseHandler([this](bool &canClose) {
        // An instalment change is in the database already; closing offers the way out of
        // an inconsistent ledger instead of holding the screen for good.
        if (!VerificaParcelasCiap() && !(CiapPage && CiapPage->offerStoredLedger())) {
            canClose = false;
            return;
        }
        // Leaving without "Grava" (which has posted) asks before what was typed goes;
        // either way nothing stays pending on the list for a later save to write unseen.
        ClientDataSet &row = assetRow();
        canClose = askToSaveBeforeClosing(row, [&row] { row.post(); });
    });

    // Code fields.
    kxPesquisa2->MerivantOptions()->setOnExit([this](QWidget *) { CategoriaRule(); });
    // The model is checked on leaving the brand only when both brand and model have text.
    kxPesquisa3->MerivantOptions()->setOnExit([this](QWidget *) {
        if (!DBE_Modelo->text().isEmpty() && !DBE_Marca->text().isEmpty())
            ModeloRule();
    });
    kxPesquisa4->OnParam = [this](TkxPesquisa *) { kxPesquisa4Param(); };
    kxPesquisa4->MerivantOptions()->setOnExit([this](QWidget *) { ModeloRule(); });
    kxPesquisa5->MerivantOptions()->setOnExit([this](QWidget *) { checkFornecedorAtivo(); });
    kxPesquisa7->OnParam = [this](TkxPesquisa *) { kxPesquisa7Param(); };
    for (TkxPesquisa *lookup : {kxPesquisa1, kxPesquisa2, kxPesquisa3, kxPesquisa4, kxPesquisa5, kxPesquisa6,
                                kxPesquisa7, kxPesquisa8}) {
        // Installed after the lookup's own hooks, so it sees F3 first: a locked lookup
        // does not search.
        QPointer<TkxPesquisa> button = lookup;
        // Swallows F3 only while the lookup still exists and is disabled; an enabled lookup gets
        // F3 as usual.
        new KeyAndLeave(lookup->MerivantOptions()->Return(), nullptr, [button] { return button && !button->isEnabled(); });
    }
    // Emptying a code clears the description shown next to it, which would otherwise stay stale.
    connect(DBE_ObjetoCusto, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            L_DescObjetoCusto->clear();
    });
    connect(DBE_Local, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            L_DescLocal->clear();
    });
    // Leaving the rate recomputes the useful life.
    new KeyAndLeave(DBNE_TaxaDepreciacao, [this] { TaxaRule(); }, nullptr);
    // F3 in the responsible edit is always swallowed; it opens the employee search only while its
    // button is enabled.
    new KeyAndLeave(DBE_Responsavel, [this] { checkResponsavelAtivo(); }, [this] {
        if (B_Responsavel->isEnabled())
            runGuarded([this] { B_ResponsavelClick(); });
        return true;
    });
    setClickAction(B_Responsavel, [this] { B_ResponsavelClick(); });
    setClickAction(B_Historico, [this] { TF_BemDetalheHistoricoLocalizacao::showFor(this, V_id_bem); });

    connectTipoBem();

    // Switching tabs may save a new asset, so it runs guarded like the other handlers.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { runGuarded([this] { PageControl1Change(); }); });

    setClickAction(B_IncluirFoto, [this] { fotoIncluirModificar(); });
    setClickAction(B_ModificarFoto, [this] { fotoIncluirModificar(); });
    setClickAction(B_ExcluirFoto, [this] { fotoExcluir(); });

    // Chained after the list's own before-edit step.
    DataSetEvent listBeforeEdit = m_list.Main_CDS->events.beforeEdit;
    QPointer<TF_BemDetalhe> self = this;
    m_list.Main_CDS->events.beforeEdit = [self, listBeforeEdit](DataSet &ds) {
        if (listBeforeEdit)
            listBeforeEdit(ds);
        if (self)
            self->Main_CDSBeforeEdit();
    };

    F_BemDetalhe = this;
}

TF_BemDetalhe::~TF_BemDetalhe() = default;

// Fields of the list's data set; an unknown name is handled by fieldByName.
Field &TF_BemDetalhe::campo(QStringView name) const
{
    return m_list.Main_CDS->fieldByName(name);
}

// ---------------------------------------------------------------------------------------
// Opening

void TF_BemDetalhe::FormShow()
{
    // The asset counts as written off whenever DATA_BAIXA holds a date.
    V_id_bem = campo(u"ID_BEM").value();
    m_writtenOff = !campo(u"DATA_BAIXA").isNull();
    PageControl1->setCurrentWidget(TS_Aquisicao);

    Dados->reopenVehicleAndEquipment(V_id_bem);
    CiapPage->reopen(V_id_bem);
    AgregadoPage->reopen(V_id_bem);
    ReavaliacaoPage->reopen(V_id_bem);

    // Only one choice can be on; with both flags the last one wins.
    m_tipoGroup->setExclusive(false);
    RB_Veiculo->setChecked(campo(u"VEICULO").asInteger() == 1);
    if (campo(u"EQUIPAMENTO").asInteger() == 1) {
        RB_Veiculo->setChecked(false);
        RB_Equipamento->setChecked(true);
    } else {
        RB_Equipamento->setChecked(false);
    }
    m_tipoGroup->setExclusive(true);

    // A missing configuration value hides the activation panel; only a stored 0 shows it.
    const QVariant ativar = ReadConfigValue(QStringLiteral("ativar_bem_aquisicao"), connection());
    Panel_Ativacao->setVisible(!ativar.isNull() && ativar.toInt() == 0);

    // Locks come before the buttons and the category rule, which enable or grey some of the same
    // controls again.
    applyLocks();

    Habilita_Botoes();
    CiapPage->prepare();
    CategoriaRule();
    PageControl2->setCurrentWidget(TS_Geral);
    // A written-off asset has the company edit disabled, so focus is not moved there.
    if (DBE_Empresa->isEnabled())
        DBE_Empresa->setFocus(Qt::OtherFocusReason);
}

void TF_BemDetalhe::applyLocks()
{
    const QList<QWidget *> codeEdits{DBE_Empresa, DBE_Categoria, DBE_Marca, DBE_Modelo,
                                     DBE_Fornecedor, DBE_ObjetoCusto, DBE_Local, DBE_Responsavel};
    const int calcular = campo(u"CALCULAR_DEPRECIACAO").asInteger();
    // For an asset whose ORIGEM is "N" the number edit shows NOTA_ENTRADA instead, and number,
    // supplier, date and value are read-only and grey; the depreciation tab shows only when
    // CALCULAR_DEPRECIACAO is 1.
    if (!m_writtenOff) {
        SetControlsEnabled(this, true);
        for (QWidget *w : codeEdits)
            w->setEnabled(true);
        const bool fromInvoice = campo(u"ORIGEM").asString() == u"N";
        DBE_NumeroNota->setDataField(fromInvoice ? QStringLiteral("NOTA_ENTRADA") : QStringLiteral("NUMERO_NOTA"));
        setEditable(DBE_NumeroNota, !fromInvoice);
        setEditable(DBE_Fornecedor, !fromInvoice);
        kxPesquisa5->setEnabled(!fromInvoice);
        setEditable(DBDE_DataAquisicao, !fromInvoice);
        setEditable(DBNE_ValorAquisicao, !fromInvoice);
        setTabVisible(TS_Depreciacao, calcular == 1);
    } else {
        // Everything is disabled first, then exit and history are enabled again; the depreciation
        // tab also shows when depreciation was already recorded.
        SetControlsEnabled(this, false);
        for (QWidget *w : codeEdits)
            w->setEnabled(false);
        // A written-off asset is only looked at.
        B_Sair->setEnabled(true);
        B_Historico->setEnabled(true);
        setTabVisible(TS_Depreciacao, campo(u"VALOR_TOTAL_DEPRECIACAO").asFloat() != 0 || calcular == 1);
    }
}

// Example: vehicle chosen with no vehicle row gives a visible, enabled Inserir (unless written
// off), hidden Alterar and disabled Exclui; with neither choice checked, the equipment row decides
// which button shows, but both stay disabled.
void TF_BemDetalhe::Habilita_Botoes()
{
    BT_Inserir->setText(QStringLiteral("&Inserir"));
    BT_Alterar->setText(QStringLiteral("&Alterar"));
    auto hasRow = [](ClientDataSet *cds) { return cds && cds->isActive() && !cds->isEmpty(); };
    const bool veiculo = hasRow(Dados->CDS_Veiculo);
    const bool equipamento = hasRow(Dados->CDS_Equipamento);
    setFlagCheck(DBCB_Veiculo, veiculo);
    setFlagCheck(DBCB_Equipamento, equipamento);
    const bool exists = RB_Veiculo->isChecked() ? veiculo : equipamento;
    const bool chosen = RB_Veiculo->isChecked() || RB_Equipamento->isChecked();
    BT_Inserir->setVisible(!exists);
    BT_Alterar->setVisible(exists);
    BT_Inserir->setEnabled(!m_writtenOff && chosen);
    BT_Alterar->setEnabled(chosen);
    BT_Exclui->setEnabled(exists && !m_writtenOff);
}

// While the asset row is editing, the flag field is written only when it differs, so an unchanged
// flag leaves the field as it is; otherwise only the box shows the state, without touching the
// field.
void TF_BemDetalhe::setFlagCheck(DBCheckBox *box, bool on)
{
    Field *field = box->field();
    if (field && assetRow().isEditing()) {
        if ((field->asInteger() == 1) != on)
            field->setValue(on ? 1 : 0);
    } else {
        box->setChecked(on);
    }
}

// A page that is not a tab of PageControl1 is ignored.
void TF_BemDetalhe::setTabVisible(QWidget *page, bool visible)
{
    const int index = PageControl1->indexOf(page);
    if (index >= 0)
        PageControl1->setTabVisible(index, visible);
}

// ---------------------------------------------------------------------------------------
// Field rules

void TF_BemDetalhe::CategoriaRule()
{
    ClientDataSet &row = assetRow();
    // The category fixes the depreciation only of an asset that has none yet.
    if (!row.isEditing() || !campo(u"DATA_BAIXA").isNull() || campo(u"VALOR_TOTAL_DEPRECIACAO").asFloat() != 0)
        return;
    // A category with no row gives CALCULAR_DEPRECIACAO 0 and hides the tab; the early return
    // below leaves the rate and life edits as they were.
    const Result r = connection().exec(
        QStringLiteral("select /*PRG# 7687*/ calcular_depreciacao, taxa_depreciacao, vida_util from kavro_fis.categoria \n"
                       " where id_categoria = :id_categoria "),
        {{QStringLiteral("id_categoria"), campo(u"ID_CATEGORIA").value()}});
    const int calcular = r.rowCount() > 0 ? r.value(0, 0).toInt() : 0;
    campo(u"CALCULAR_DEPRECIACAO").setValue(calcular);
    if (calcular != 1) {
        setTabVisible(TS_Depreciacao, false);
        return;
    }
    setTabVisible(TS_Depreciacao, true);
    const double taxa = r.value(0, 1).toDouble();
    // Example: a category rate of 20 gives VIDA_UTIL 5 and a rate of 10 gives 10; a rate of 0
    // writes nothing and leaves both edits open for typing.
    if (taxa != 0) {
        campo(u"TAXA_DEPRECIACAO").setValue(taxa);
        campo(u"VIDA_UTIL").setValue(100.0 / taxa);
    }
    setEnabledPainted(DBNE_TaxaDepreciacao, taxa == 0);
    setEnabledPainted(DBNE_VidaUtil, taxa == 0);
}

// Recomputes the life as 100 divided by the rate, e.g. 25 gives 4; a zero rate gives a life of 0
// instead of dividing by zero.
void TF_BemDetalhe::TaxaRule()
{
    if (!assetRow().isEditing())
        return;
    const double taxa = campo(u"TAXA_DEPRECIACAO").asFloat();
    campo(u"VIDA_UTIL").setValue(taxa != 0 ? 100.0 / taxa : 0.0);
}

// Clears a model code that matches no MODELO_BEM row, but only while the row is editing; an empty
// code is left alone.
void TF_BemDetalhe::ModeloRule()
{
    const QVariant codigo = campo(u"CODIGO_MODELO_BEM").value();
    if (codigo.isNull())
        return;
    const Result r = connection().exec(QStringLiteral("SELECT Codigo_Modelo_Bem \n"
                                                      "  FROM KAVRO_FIS.MODELO_BEM \n"
                                                      " WHERE CODIGO_MODELO_BEM = :CODIGO_MODELO_BEM "),
                                       {{QStringLiteral("CODIGO_MODELO_BEM"), codigo}});
    if (r.rowCount() == 0 && assetRow().isEditing())
        campo(u"CODIGO_MODELO_BEM").clear();
}

// Fills the model search's brand filter; with a model typed but no brand it reports the error,
// puts focus on the model and aborts the search.
void TF_BemDetalhe::kxPesquisa4Param()
{
    const QVariant marca = campo(u"CODIGO_MARCA_BEM").value();
    const QString codigoMarca = marca.isNull() ? QString() : fieldEditText(campo(u"CODIGO_MARCA_BEM")).trimmed();
    if (codigoMarca.isEmpty() && !DBE_Modelo->text().isEmpty()) {
        PromptService::instance().error(QStringLiteral("Informe a Marca para pesquisar o Modelo correspondente."));
        DBE_Modelo->setFocus(Qt::OtherFocusReason);
        throw Abort();
    }
    TkxParam &param = kxPesquisa4->MerivantOptions()->Params().ParamByName(QStringLiteral("Id_Marca_Bem"));
    // Reset on each search, so a previous brand's id never remains; with no brand and no model the
    // search runs unfiltered.
    param.setValue(nullText());
    if (!codigoMarca.isEmpty()) {
        // The filter takes the brand's id, looked up from its code and passed as text; an unknown
        // code leaves the filter null.
        const QVariant id = LookupValue(QStringLiteral("KAVRO_FIS.MARCA_BEM"), QStringLiteral("ID_MARCA_BEM"),
                                        QStringLiteral("CODIGO_MARCA_BEM"), marca, QString(), connection());
        if (!id.isNull())
            param.setValue(id.toString());
    }
}

void TF_BemDetalhe::kxPesquisa7Param()
{
    const Field &objeto = campo(u"CODIGO_OBJETO_CUSTO");
    // A cost object without a code passes 0 to the search.
    kxPesquisa7->MerivantOptions()->Params().ParamByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))
        .setValue(objeto.isNull() ? qint64(0) : objeto.asLargeInt());
}

void TF_BemDetalhe::checkFornecedorAtivo()
{
    // Only a warning: saving refuses the inactive supplier; a failed lookup is ignored.
    try {
        // A null or zero supplier code is not checked; the supplier's entity is looked up and only
        // an EntityIsActive result of 0 warns.
        const QVariant codigo = campo(u"CODIGO_FORNECEDOR").value();
        if (codigo.isNull() || codigo.toDouble() == 0)
            return;
        const QVariant entidade = LookupValue(QStringLiteral("KAVRO_MAT.FORNECEDOR"), QStringLiteral("ID_ENTIDADE"),
                                              QStringLiteral("CODIGO_FORNECEDOR"), codigo, QString(), connection());
        if (!entidade.isNull() && EntityIsActive(entidade.toDouble(), connection()) == 0)
            PromptService::instance().error(msgFornecedorInativo);
    } catch (...) {
    }
}

void TF_BemDetalhe::checkResponsavelAtivo()
{
    try {
        // The employee is matched by NOME, not by code, and any failure is swallowed as for the
        // supplier.
        const QVariant nome = campo(u"RESPONSAVEL").value();
        if (nome.isNull() || nome.toString().isEmpty())
            return;
        const QVariant entidade = LookupValue(QStringLiteral("KAVRO_RH.FUNCIONARIO"), QStringLiteral("ID_ENTIDADE"),
                                              QStringLiteral("NOME"), nome, QString(), connection());
        if (!entidade.isNull() && EntityIsActive(entidade.toDouble(), connection()) == 0)
            PromptService::instance().error(msgResponsavelInativo);
    } catch (...) {
    }
}

void TF_BemDetalhe::B_ResponsavelClick()
{
    DBE_Responsavel->setFocus(Qt::OtherFocusReason);
    // Without the global search form nothing happens beyond moving focus.
    if (!F_PesquisaGlobal7)
        return;
    const QVariant nome = F_PesquisaGlobal7->Open(
        QStringLiteral("SELECT /*PRG# 7687*/ F.CODIGO_FUNCIONARIO \"Código\", F.NOME \"Nome\"  FROM KAVRO_RH.FUNCIONARIO F, "
                       "KAVRO_VEN.V_ENTIDADE E WHERE F.ID_ENTIDADE = E.ID_ENTIDADE "),
        2, 1, 1, pgWordSearch);
    if (nome.isNull())
        return;
    // The row is put into edit through the list's data source; if that is refused, the chosen name
    // is dropped.
    if (!assetSource().edit())
        return;
    campo(u"RESPONSAVEL").setValue(nome);
}

// Dots are stripped and the rest read as the category id, e.g. "1.02.003" becomes 102003; empty or
// non-numeric text gives 0.
int TF_BemDetalhe::BuscaFlagCategoriaPodeDeixarDataAtivacaoNull()
{
    QString text = DBE_Categoria->text().trimmed();
    text.remove(u'.');
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok)
        return 0;
    const Result r = connection().exec(
        QStringLiteral(" SELECT NAO_INFORMAR_DATA_ATIVACAO FROM KAVRO_FIS.CATEGORIA WHERE ID_CATEGORIA = :CODIGO "),
        {{QStringLiteral("CODIGO"), id}});
    return r.rowCount() > 0 ? r.value(0, 0).toInt() : 0;
}

bool TF_BemDetalhe::activationPanelVisible() const { return Panel_Ativacao && !Panel_Ativacao->isHidden(); }
bool TF_BemDetalhe::vehicleChosen() const { return RB_Veiculo && RB_Veiculo->isChecked(); }

bool TF_BemDetalhe::VerificaParcelasCiap()
{
    // With no CIAP page there is nothing to check, so the ledger counts as consistent.
    return !CiapPage || CiapPage->VerificaParcelasCiap();
}

// ---------------------------------------------------------------------------------------
// Tabs

void TF_BemDetalhe::PageControl1Change()
{
    ClientDataSet &row = assetRow();
    QWidget *page = PageControl1->currentWidget();
    if (page == TS_Depreciacao) {
        // Figures are recomputed only while the row is editing, so merely viewing does not write
        // fields.
        if (row.isEditing())
            depreciationFigures();
    } else if (page == ReavaliacaoPage) {
        if (!m_writtenOff)
            ReavaliacaoPage->prepare();
    } else if (page == TS_Foto) {
        // The photo is stored on the asset's own row: a new asset is saved first.
        if (row.state() == DataSetState::Insert)
            saveAssetKeepEditing(SaveMode::WhenEditing);
    }
}

void TF_BemDetalhe::depreciationFigures()
{
    const Field &considera = campo(u"CONSIDERA_DEPRECIACAO_ACUM");
    // A null parameter becomes -1, which leaves both base and residual untouched.
    const int acum = considera.isNull() ? -1 : considera.asInteger();
    const double aquisicao = campo(u"VALOR_AQUISICAO").asFloat();
    const double transferida = campo(u"VALOR_DEPRECIACAO_ACUMULADA").asFloat();
    Field &base = campo(u"VALOR_BASE_DEPRECIACAO");
    // The base never holds the transferred depreciation: with the company's parameter on,
    // every figure (residual below, the depreciation run, the save rules) adds it itself.
    if (base.asFloat() == 0 && (acum == 0 || acum == 1))
        base.setValue(aquisicao);
    if (campo(u"DEPRECIADO").asInteger() == 0 && campo(u"DATA_BAIXA").isNull()) {
        const double total = campo(u"VALOR_TOTAL_DEPRECIACAO").asFloat();
        // Example: base 1000, transferred 200, total 300 gives a residual of 700 with the
        // parameter 0 and 900 with 1.
        if (acum == 0)
            campo(u"VALOR_RESIDUAL").setValue(base.asFloat() - total);
        else if (acum == 1)
            campo(u"VALOR_RESIDUAL").setValue(base.asFloat() + transferida - total);
    }
    // The transferred figure is fixed once the asset came from an invoice or was depreciated.
    const bool fixed = !campo(u"SEQUENCIAL_ITEM_ENTRADA").isNull() || campo(u"CALCULOU_DEPRECIACAO").asFloat() != 0;
    setEnabledPainted(DBNE_DepreciacaoAcumulada, !fixed);
}

// Pages of PageControl1 are searched first; for a PageControl2 page the depreciation tab is
// selected first, and an unknown name changes nothing.
void TF_BemDetalhe::showTab(const QString &tabName)
{
    for (QTabWidget *tabs : {PageControl1, PageControl2}) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->objectName() == tabName) {
                if (tabs == PageControl2)
                    PageControl1->setCurrentWidget(TS_Depreciacao);
                tabs->setCurrentIndex(i);
                return;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Photo

void TF_BemDetalhe::fotoIncluirModificar()
{
    // Cancelling the file dialog returns false, so nothing is posted.
    changePhoto(QStringLiteral("Erro na Imagem "), [this](ClientDataSet &foto) {
        const QString file = FileChooser::instance().openFileName(this, QStringLiteral("Abrir Imagem"),
                                                                  QStringLiteral("Imagens JPEG (*.jpg *.jpeg)"));
        if (file.isEmpty())
            return false;
        foto.edit();
        LoadPictureIntoField(foto, QStringLiteral("FOTO"), file);
        return true;
    });
}

void TF_BemDetalhe::fotoExcluir()
{
    changePhoto(QStringLiteral("Erro ao Excluir "), [](ClientDataSet &foto) {
        // Any answer other than yes leaves the photo as it is.
        if (PromptService::instance().question(QStringLiteral("Deseja excluir esta Foto?")) != PromptService::Answer::Yes)
            return false;
        foto.edit();
        foto.fieldByName(u"FOTO").clear();
        return true;
    });
}

// The change callback returns whether it edited the photo; only then is it posted through Dados.
void TF_BemDetalhe::changePhoto(const QString &errorPrefix, const std::function<bool(ClientDataSet &)> &change)
{
    ClientDataSet *foto = Dados->CDS_Foto;
    try {
        // The photo is a column of the asset row: the asset must be in the database first.
        if (assetRow().isEditing())
            saveAssetKeepEditing(SaveMode::WhenEditing);
        if (!foto)
            throw DatabaseError(QStringLiteral("Foto do bem indisponível"));
        if (change(*foto))
            Dados->postPhoto();
    } catch (const Abort &) {
        // Abort is passed on untouched, so no error is shown for it; exceptions not derived from
        // std::exception also pass through without the rollback.
        throw;
    } catch (const std::exception &e) {
        // The stored photo stays as it was.
        if (foto && foto->isEditing())
            foto->cancel();
        if (foto && foto->isActive() && foto->hasChanges())
            foto->cancelUpdates();
        // A database error shows its display text, any other exception its what() text, after the
        // prefix.
        const auto *db = dynamic_cast<const DatabaseError *>(&e);
        PromptService::instance().error(errorPrefix + (db ? db->displayText() : QString::fromUtf8(e.what())));
    }
}

void TF_BemDetalhe::Main_CDSBeforeEdit()
{
    // Each time the list row enters edit, the photo data set is reopened for that asset.
    Dados->reopenPhoto(campo(u"ID_BEM").value());
}

// ---------------------------------------------------------------------------------------
// Tool bar

bool TF_BemDetalhe::beforeToolbarAction()
{
    // A pending CIAP grid edit is posted first, so the instalment check sees it.
    if (CiapPage)
        CiapPage->postPendingGridEdit();
    return VerificaParcelasCiap();
}

void TF_BemDetalhe::B_GravaClick()
{
    if (!beforeToolbarAction())
        return;
    ClientDataSet &row = assetRow();
    if (row.isEditing())
        row.post(); // a refusal throws Abort: the screen stays open with what was typed
    close();
}

void TF_BemDetalhe::B_NovoClick()
{
    if (!beforeToolbarAction())
        return;
    ClientDataSet &row = assetRow();
    if (row.isEditing())
        row.post();
    // The new row is inserted on the list's data set; FormShow then reads it again, with no id and
    // no write-off date.
    row.insert();
    DBE_Empresa->setFocus(Qt::OtherFocusReason);
    FormShow();
}

void TF_BemDetalhe::B_SairClick()
{
    // The instalment check is left to the close handler, which can offer the stored ledger instead
    // of refusing.
    if (CiapPage)
        CiapPage->postPendingGridEdit();
    close(); // the close check verifies the ledger and asks about typed changes
}

// ---------------------------------------------------------------------------------------
// AssetRecordHost

kavro::Connection &TF_BemDetalhe::connection() { return kavro::MainConnection(); }
kavro::ClientDataSet &TF_BemDetalhe::assetRow() { return *m_list.Main_CDS; }
kavro::DataSource &TF_BemDetalhe::assetSource() { return *m_list.Main_DTS; }

void TF_BemDetalhe::saveAssetKeepEditing(SaveMode mode)
{
    ClientDataSet &row = assetRow();
    // With Always a row not in edit is put into edit, so it is saved even without changes; with
    // WhenEditing it goes to saveParentFirst as it is.
    if (mode == SaveMode::Always && !row.isEditing())
        row.edit();
    // The save rules hang on the list's data set: they apply the row and refresh the
    // list, which locates the asset again; that row is the one to edit on.
    saveParentFirst(row);
    if (row.isActive() && !row.isEmpty() && !row.isEditing())
        row.edit();
}

// CheckBox1 is the list's "Ativos" box and CheckBox2 its "Baixados" box.
bool TF_BemDetalhe::listShowsActive() const { return m_list.CheckBox1->isChecked(); }
bool TF_BemDetalhe::listShowsWrittenOff() const { return m_list.CheckBox2->isChecked(); }
