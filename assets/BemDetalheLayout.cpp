// How the asset record is drawn: header, "Tipo do Bem" box, tabs, activation panel and
// the lookup buttons with their statements. The behaviour is in U_BemDetalhe.cpp.
#include "assets/U_BemDetalhe.h"

#include "assets/AssetDetailData.h"
#include "assets/BemAgregadoPage.h"
#include "assets/BemCiapPage.h"
#include "assets/BemReavaliacaoPage.h"
#include "assets/U_Bem.h"
#include "components/CodeField.h"
#include "components/kxDBEdit.h"
#include "components/kxPesquisa.h"
#include "components/RecordLayout.h"
#include "data/DataSource.h"
#include "module/DatabaseRoutines.h"
#include "ui/DBCheckBox.h"
#include "ui/DBDateEdit.h"
#include "ui/DBEdit.h"
#include "ui/DBGrid.h" // the list form keeps a QPointer to its grid
#include "ui/DBImage.h"
#include "ui/DBMemo.h"
#include "ui/DBNumericEdit.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

using namespace kavro;
using namespace record_layout;

namespace {

// A code field on its grid row: caption, code edit "DBE_<name>", lookup button
// "kxPesquisa<lookup>" and description label "L_Desc<name>".
std::tuple<TkxDBEdit *, TkxPesquisa *, QLabel *>
addCodeField(QGridLayout *grid, int row, int columnSpan, const QString &captionText, const QString &name, int lookup,
             DataSource *source, const QString &codeField, const QString &descriptionField, QWidget *parent)
{
    // The three object names are built from the arguments; for example name "Fornecedor" with
    // lookup 5 gives DBE_Fornecedor, kxPesquisa5 and L_DescFornecedor. The code edit is bound to
    // codeField and the label to descriptionField of the same source, so both show the same row.
    TkxDBEdit *edit = codeEdit(QStringLiteral("DBE_") + name, source, codeField);
    TkxPesquisa *button = lookupButton(QStringLiteral("kxPesquisa%1").arg(lookup), parent);
    QLabel *description = descriptionLabel(QStringLiteral("L_Desc") + name, source, descriptionField, parent);
    // The caption always sits in column 0. The edit, button and label go together as one row
    // widget from column 1 across columnSpan columns: the header passes 3 to reach the Ano
    // Fabricação column, and the tab pages pass 2.
    grid->addWidget(caption(captionText, parent), row, 0);
    grid->addWidget(codeRow(edit, button, description, parent), row, 1, 1, columnSpan);
    // Callers unpack this with std::tie into three members, so the order edit, button, description
    // here must match the order in every tie.
    return {edit, button, description};
}

// Every date field gets the same 130-pixel cap, the width also used for the asset code, so dates
// line up across the tabs.
DBDateEdit *dateEdit(const QString &name, DataSource *source, const QString &field, QWidget *parent)
{
    auto *edit = new DBDateEdit(source, field, parent);
    edit->setObjectName(name);
    edit->setMaximumWidth(130);
    return edit;
}

} // namespace

void TF_BemDetalhe::buildScreen()
{
    // Only the starting size; the layouts below decide how the space is shared when the window is
    // resized.
    resize(820, 640);
    QWidget *client = clientArea();

    // The top strip has zero margins and holds the identification box (stretch 1) and the "Tipo do
    // Bem" box side by side. buildHeader and buildTipoBem add themselves by casting
    // parent->layout() to QBoxLayout, so topLayout must exist before they are called.
    auto *top = new QWidget(client);
    top->setObjectName(QStringLiteral("Panel_Cabecalho"));
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    buildHeader(top);
    buildTipoBem(top);
    clientLayout()->addWidget(top);

    // Tab indices follow the order of the addTab calls: Aquisição 0, Depreciação 1, Localização 2,
    // Baixa 3, CIAP 4, Reavaliação 5, Agregados 6, Foto 7. Reordering these lines changes every
    // index.
    PageControl1 = new QTabWidget(client);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildAquisicao(), QStringLiteral("Aquisição"));
    PageControl1->addTab(buildDepreciacao(), QStringLiteral("Depreciação"));
    PageControl1->addTab(buildLocalizacao(), QStringLiteral("Localização"));
    PageControl1->addTab(buildBaixa(), QStringLiteral("Baixa"));
    // The CIAP, Reavaliação and Agregados pages are separate classes that receive this form
    // (*this) as the host they work through, while the other tabs are built by this form's own
    // builders.
    CiapPage = new BemCiapPage(*this, PageControl1);
    PageControl1->addTab(CiapPage, QStringLiteral("CIAP"));
    ReavaliacaoPage = new BemReavaliacaoPage(*this, PageControl1);
    PageControl1->addTab(ReavaliacaoPage, QStringLiteral("Reavaliação"));
    AgregadoPage = new BemAgregadoPage(*this, PageControl1);
    PageControl1->addTab(AgregadoPage, QStringLiteral("Agregados"));
    PageControl1->addTab(buildFoto(), QStringLiteral("Foto"));
    // Stretch 1 gives all spare height to the tabs; the header strip above and the activation
    // panel below keep their natural height.
    clientLayout()->addWidget(PageControl1, 1);

    // The activation panel is added after the tabs, so it sits at the bottom. setupLookups must
    // run last because it reads the edit, button and label members that the builders fill; run
    // earlier, those pointers would still be nullptr.
    buildActivationPanel(client);
    setupLookups();
}

void TF_BemDetalhe::buildHeader(QWidget *parent)
{
    // Every header field is bound to the list form's Main_DTS, so the record edits the row that is
    // current in the list's main dataset.
    DataSource *src = m_list.Main_DTS;
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("Panel_Identificacao"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(4, 4, 4, 4);
    int row = 0;

    std::tie(DBE_Empresa, kxPesquisa1, L_DescEmpresa) =
        addCodeField(grid, row++, 3, QStringLiteral("Empresa"), QStringLiteral("Empresa"), 1, src,
                     QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL_EMPRESA"), box);

    // The asset code is a plain bound edit with no lookup button or description, unlike the code
    // fields above and below it.
    DBE_CodigoBem = named(new DBEdit(src, QStringLiteral("CODIGO_BEM"), box), QStringLiteral("DBE_CodigoBem"));
    DBE_CodigoBem->setMaximumWidth(130);
    grid->addWidget(caption(QStringLiteral("Código Bem"), box), row, 0);
    grid->addWidget(DBE_CodigoBem, row++, 1);

    DBE_Descricao = named(new DBEdit(src, QStringLiteral("DESCRICAO"), box), QStringLiteral("DBE_Descricao"));
    // Upper case is forced only on the description; the other text fields keep what is typed.
    DBE_Descricao->setUpperCase(true);
    grid->addWidget(caption(QStringLiteral("Descrição"), box), row, 0);
    grid->addWidget(DBE_Descricao, row++, 1, 1, 3);

    DBM_Complemento = named(new DBMemo(src, QStringLiteral("COMPLEMENTO"), box), QStringLiteral("DBM_Complemento"));
    DBM_Complemento->setMaximumHeight(48);
    grid->addWidget(caption(QStringLiteral("Complemento"), box), row, 0);
    grid->addWidget(DBM_Complemento, row++, 1, 1, 3);

    std::tie(DBE_Categoria, kxPesquisa2, L_DescCategoria) =
        addCodeField(grid, row++, 3, QStringLiteral("Categoria"), QStringLiteral("Categoria"), 2, src,
                     QStringLiteral("ID_CATEGORIA"), QStringLiteral("DESC_CATEGORIA"), box);

    std::tie(DBE_Marca, kxPesquisa3, L_DescMarca) =
        addCodeField(grid, row++, 3, QStringLiteral("Marca"), QStringLiteral("Marca"), 3, src,
                     QStringLiteral("CODIGO_MARCA_BEM"), QStringLiteral("DESC_MARCA"), box);

    std::tie(DBE_Modelo, kxPesquisa4, L_DescModelo) =
        addCodeField(grid, row++, 3, QStringLiteral("Modelo"), QStringLiteral("Modelo"), 4, src,
                     QStringLiteral("CODIGO_MODELO_BEM"), QStringLiteral("DESC_MODELO"), box);

    // Série and year share one row: series in column 1, the year caption and edit in columns 2 and
    // 3. The year is limited to 4 characters and 60 pixels. The plate takes the next row.
    DBE_NumeroSerie = named(new DBEdit(src, QStringLiteral("NUMERO_SERIE"), box), QStringLiteral("DBE_NumeroSerie"));
    DBE_AnoFabricacao = named(new DBEdit(src, QStringLiteral("ANO_FABRICACAO"), box), QStringLiteral("DBE_AnoFabricacao"));
    DBE_AnoFabricacao->setMaxLength(4);
    DBE_AnoFabricacao->setMaximumWidth(60);
    DBE_Placa = named(new DBEdit(src, QStringLiteral("NUMERO_PLACA_REGISTRO"), box), QStringLiteral("DBE_Placa"));
    grid->addWidget(caption(QStringLiteral("Número Série"), box), row, 0);
    grid->addWidget(DBE_NumeroSerie, row, 1);
    grid->addWidget(caption(QStringLiteral("Ano Fabricação"), box), row, 2);
    grid->addWidget(DBE_AnoFabricacao, row++, 3);
    grid->addWidget(caption(QStringLiteral("Nr. Placa (Registro)"), box), row, 0);
    grid->addWidget(DBE_Placa, row++, 1);

    // Stretch 1 lets the identification box take the width left over by the "Tipo do Bem" box,
    // which is added with stretch 0.
    static_cast<QBoxLayout *>(parent->layout())->addWidget(box, 1);
}

void TF_BemDetalhe::buildTipoBem(QWidget *parent)
{
    DataSource *src = m_list.Main_DTS;
    GB_TipoBem = new QGroupBox(QStringLiteral("Tipo do Bem"), parent);
    GB_TipoBem->setObjectName(QStringLiteral("GB_TipoBem"));
    auto *layout = new QGridLayout(GB_TipoBem);
    RB_Veiculo = named(new QRadioButton(QStringLiteral("Veículo"), GB_TipoBem), QStringLiteral("RB_Veiculo"));
    RB_Equipamento = named(new QRadioButton(QStringLiteral("Equipamento"), GB_TipoBem), QStringLiteral("RB_Equipamento"));
    // The radio buttons are not bound to any field; the group, owned by the form, keeps only one
    // of them checked. The two DBCheckBoxes beside them carry the stored VEICULO and EQUIPAMENTO
    // values.
    m_tipoGroup = new QButtonGroup(this);
    m_tipoGroup->addButton(RB_Veiculo);
    m_tipoGroup->addButton(RB_Equipamento);
    DBCB_Veiculo = named(new DBCheckBox(QStringLiteral("Veículo"), src, QStringLiteral("VEICULO"), GB_TipoBem),
                         QStringLiteral("DBCB_Veiculo"));
    DBCB_Equipamento = named(new DBCheckBox(QStringLiteral("Equipamento"), src, QStringLiteral("EQUIPAMENTO"), GB_TipoBem),
                             QStringLiteral("DBCB_Equipamento"));
    BT_Inserir = named(new QPushButton(QStringLiteral("&Inserir"), GB_TipoBem), QStringLiteral("BT_Inserir"));
    BT_Alterar = named(new QPushButton(QStringLiteral("&Alterar"), GB_TipoBem), QStringLiteral("BT_Alterar"));
    BT_Exclui = named(new QPushButton(QStringLiteral("Exclui"), GB_TipoBem), QStringLiteral("BT_Exclui"));
    // With auto-default off, none of these buttons becomes the default button that Enter would
    // press while typing in a field.
    for (QPushButton *b : {BT_Inserir, BT_Alterar, BT_Exclui})
        b->setAutoDefault(false);
    layout->addWidget(RB_Veiculo, 0, 0);
    layout->addWidget(DBCB_Veiculo, 0, 1);
    layout->addWidget(RB_Equipamento, 1, 0);
    layout->addWidget(DBCB_Equipamento, 1, 1);
    // "Inserir" and "Alterar" share one place; only one of them shows.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BT_Inserir);
    buttons->addWidget(BT_Alterar);
    buttons->addWidget(BT_Exclui);
    // The button row spans both columns beneath the radio buttons and checkboxes.
    layout->addLayout(buttons, 2, 0, 1, 2);
    // AlignTop keeps the box at its natural height at the top of the header strip instead of
    // stretching it to match the taller identification box.
    static_cast<QBoxLayout *>(parent->layout())->addWidget(GB_TipoBem, 0, Qt::AlignTop);
}

QWidget *TF_BemDetalhe::buildAquisicao()
{
    DataSource *src = m_list.Main_DTS;
    // The page is created without a parent; addTab in buildScreen reparents it to PageControl1, as
    // it does for every builder page.
    TS_Aquisicao = new QWidget;
    TS_Aquisicao->setObjectName(QStringLiteral("TS_Aquisicao"));
    auto *grid = new QGridLayout(TS_Aquisicao);
    int row = 0;
    DBDE_DataAquisicao = dateEdit(QStringLiteral("DBDE_DataAquisicao"), src, QStringLiteral("DATA_AQUISICAO"), TS_Aquisicao);
    grid->addWidget(caption(QStringLiteral("Data"), TS_Aquisicao), row, 0);
    grid->addWidget(DBDE_DataAquisicao, row++, 1);
    DBNE_ValorAquisicao = numberEdit(QStringLiteral("DBNE_ValorAquisicao"), src, QStringLiteral("VALOR_AQUISICAO"), 2, TS_Aquisicao);
    grid->addWidget(caption(QStringLiteral("Valor"), TS_Aquisicao), row, 0);
    grid->addWidget(DBNE_ValorAquisicao, row++, 1);
    std::tie(DBE_Fornecedor, kxPesquisa5, L_DescFornecedor) =
        addCodeField(grid, row++, 2, QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor"), 5, src,
                     QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), TS_Aquisicao);
    DBE_NumeroNota = named(new DBEdit(src, QStringLiteral("NUMERO_NOTA"), TS_Aquisicao), QStringLiteral("DBE_NumeroNota"));
    DBE_NumeroNota->setMaximumWidth(160);
    grid->addWidget(caption(QStringLiteral("Número Nota"), TS_Aquisicao), row, 0);
    grid->addWidget(DBE_NumeroNota, row++, 1);
    DBNE_ValorMercado = numberEdit(QStringLiteral("DBNE_ValorMercado"), src, QStringLiteral("VALOR_MERCADO"), 2, TS_Aquisicao);
    grid->addWidget(caption(QStringLiteral("Valor Mercado"), TS_Aquisicao), row, 0);
    grid->addWidget(DBNE_ValorMercado, row++, 1);
    // Column 2 is empty and takes the extra width, and the stretch on the row after the last field
    // pushes all fields to the top of the page.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row, 1);
    return TS_Aquisicao;
}

QWidget *TF_BemDetalhe::buildDepreciacao()
{
    DataSource *src = m_list.Main_DTS;
    TS_Depreciacao = new QWidget;
    TS_Depreciacao->setObjectName(QStringLiteral("TS_Depreciacao"));
    auto *outer = new QVBoxLayout(TS_Depreciacao);
    // Depreciation has its own inner tab widget: "Geral" and "Crédito PIS/COFINS".
    PageControl2 = new QTabWidget(TS_Depreciacao);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    outer->addWidget(PageControl2);

    TS_Geral = new QWidget;
    TS_Geral->setObjectName(QStringLiteral("TS_Geral"));
    auto *grid = new QGridLayout(TS_Geral);
    int row = 0;
    DBNE_TaxaDepreciacao = numberEdit(QStringLiteral("DBNE_TaxaDepreciacao"), src, QStringLiteral("TAXA_DEPRECIACAO"), 2, TS_Geral);
    grid->addWidget(caption(QStringLiteral("Taxa Anual (%)"), TS_Geral), row, 0);
    grid->addWidget(DBNE_TaxaDepreciacao, row, 1);
    DBNE_VidaUtil = numberEdit(QStringLiteral("DBNE_VidaUtil"), src, QStringLiteral("VIDA_UTIL"), 2, TS_Geral);
    grid->addWidget(caption(QStringLiteral("Vida Útil (ano(s))"), TS_Geral), row, 2);
    grid->addWidget(DBNE_VidaUtil, row++, 3);
    DBNE_ValorBaseDepreciacao = numberEdit(QStringLiteral("DBNE_ValorBaseDepreciacao"), src, QStringLiteral("VALOR_BASE_DEPRECIACAO"), 2, TS_Geral);
    grid->addWidget(caption(QStringLiteral("Valor Base"), TS_Geral), row, 0);
    grid->addWidget(DBNE_ValorBaseDepreciacao, row++, 1);
    DBNE_TotalDepreciacao = numberEdit(QStringLiteral("DBNE_TotalDepreciacao"), src, QStringLiteral("VALOR_TOTAL_DEPRECIACAO"), 2, TS_Geral);
    // The accumulated total, its date, the residual value and the residual time go through
    // displayOnly; the rate, useful life, base value and transfer accumulated value are left
    // editable.
    displayOnly(DBNE_TotalDepreciacao);
    DBDE_DataAcumulada = dateEdit(QStringLiteral("DBDE_DataAcumulada"), src, QStringLiteral("DATA_ACUMULADA"), TS_Geral);
    displayOnly(DBDE_DataAcumulada);
    grid->addWidget(caption(QStringLiteral("Acumulada"), TS_Geral), row, 0);
    grid->addWidget(DBNE_TotalDepreciacao, row, 1);
    grid->addWidget(caption(QStringLiteral("em"), TS_Geral), row, 2);
    grid->addWidget(DBDE_DataAcumulada, row++, 3);
    DBNE_ValorResidual = numberEdit(QStringLiteral("DBNE_ValorResidual"), src, QStringLiteral("VALOR_RESIDUAL"), 2, TS_Geral);
    displayOnly(DBNE_ValorResidual);
    DBNE_TempoResidual = numberEdit(QStringLiteral("DBNE_TempoResidual"), src, QStringLiteral("TEMPO_RESIDUAL"), 2, TS_Geral);
    displayOnly(DBNE_TempoResidual);
    grid->addWidget(caption(QStringLiteral("Valor Residual"), TS_Geral), row, 0);
    grid->addWidget(DBNE_ValorResidual, row, 1);
    grid->addWidget(caption(QStringLiteral("Tempo Residual (ano(s))"), TS_Geral), row, 2);
    grid->addWidget(DBNE_TempoResidual, row++, 3);
    DBNE_DepreciacaoAcumulada = numberEdit(QStringLiteral("DBNE_DepreciacaoAcumulada"), src, QStringLiteral("VALOR_DEPRECIACAO_ACUMULADA"), 2, TS_Geral);
    grid->addWidget(caption(QStringLiteral("Acumulada (Transferência)"), TS_Geral), row, 0);
    grid->addWidget(DBNE_DepreciacaoAcumulada, row++, 1);
    grid->setRowStretch(row, 1);
    // Columns 0 to 3 hold captions and fields in pairs; the stretch on the empty column 4 keeps
    // them from spreading out.
    grid->setColumnStretch(4, 1);
    PageControl2->addTab(TS_Geral, QStringLiteral("Geral"));

    TS_CreditoPisCofins = new QWidget;
    TS_CreditoPisCofins->setObjectName(QStringLiteral("TS_CreditoPisCofins"));
    auto *pc = new QGridLayout(TS_CreditoPisCofins);
    // The only field on the PIS/COFINS tab, bound like the others to Main_DTS.
    DBDE_DataInativacaoCreditoPC = dateEdit(QStringLiteral("DBDE_DataInativacaoCreditoPC"), src,
                                            QStringLiteral("DATA_INATIVACAO_CREDITO_PC"), TS_CreditoPisCofins);
    pc->addWidget(caption(QStringLiteral("Parar Crédito em"), TS_CreditoPisCofins), 0, 0);
    pc->addWidget(DBDE_DataInativacaoCreditoPC, 0, 1);
    pc->setRowStretch(1, 1);
    pc->setColumnStretch(2, 1);
    PageControl2->addTab(TS_CreditoPisCofins, QStringLiteral("Crédito PIS/COFINS"));
    return TS_Depreciacao;
}

QWidget *TF_BemDetalhe::buildLocalizacao()
{
    DataSource *src = m_list.Main_DTS;
    TS_Localizacao = new QWidget;
    TS_Localizacao->setObjectName(QStringLiteral("TS_Localizacao"));
    auto *grid = new QGridLayout(TS_Localizacao);
    int row = 0;
    std::tie(DBE_ObjetoCusto, kxPesquisa6, L_DescObjetoCusto) =
        addCodeField(grid, row++, 2, QStringLiteral("Objeto Custo"), QStringLiteral("ObjetoCusto"), 6, src,
                     QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("DESC_OBJETO_CUSTO"), TS_Localizacao);
    std::tie(DBE_Local, kxPesquisa7, L_DescLocal) =
        addCodeField(grid, row++, 2, QStringLiteral("Local"), QStringLiteral("Local"), 7, src,
                     QStringLiteral("ID_LOCAL"), QStringLiteral("DESC_LOCAL"), TS_Localizacao);

    // "Responsável" is a plain bound edit plus a tool button, not a code field: it has no
    // description label and no entry in setupLookups.
    DBE_Responsavel = named(new DBEdit(src, QStringLiteral("RESPONSAVEL"), TS_Localizacao), QStringLiteral("DBE_Responsavel"));
    B_Responsavel = named(new QToolButton(TS_Localizacao), QStringLiteral("B_Responsavel"));
    B_Responsavel->setText(QStringLiteral("..."));
    B_Responsavel->setToolTip(QStringLiteral("Pesquisar Responsável (F3)"));
    // NoFocus keeps the button out of the tab order, so Tab goes from the edit straight to the
    // memo.
    B_Responsavel->setFocusPolicy(Qt::NoFocus);
    auto *resp = new QHBoxLayout;
    resp->addWidget(DBE_Responsavel, 1);
    resp->addWidget(B_Responsavel);
    grid->addWidget(caption(QStringLiteral("Responsável"), TS_Localizacao), row, 0);
    grid->addLayout(resp, row++, 1, 1, 2);

    DBM_ObservacaoLocal = named(new DBMemo(src, QStringLiteral("OBSERVACAO_LOCAL"), TS_Localizacao), QStringLiteral("DBM_ObservacaoLocal"));
    // AlignTop puts the caption beside the first line of the memo instead of its middle.
    grid->addWidget(caption(QStringLiteral("Observações"), TS_Localizacao), row, 0, Qt::AlignTop);
    grid->addWidget(DBM_ObservacaoLocal, row++, 1, 1, 2);

    // Auto-default is turned off here as for the other buttons on the record.
    B_Historico = named(new QPushButton(QStringLiteral("Histórico"), TS_Localizacao), QStringLiteral("B_Historico"));
    B_Historico->setAutoDefault(false);
    grid->addWidget(B_Historico, row++, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    return TS_Localizacao;
}

QWidget *TF_BemDetalhe::buildBaixa()
{
    DataSource *src = m_list.Main_DTS;
    TS_Baixa = new QWidget;
    TS_Baixa->setObjectName(QStringLiteral("TS_Baixa"));
    auto *grid = new QGridLayout(TS_Baixa);
    int row = 0;
    DBDE_DataBaixa = dateEdit(QStringLiteral("DBDE_DataBaixa"), src, QStringLiteral("DATA_BAIXA"), TS_Baixa);
    grid->addWidget(caption(QStringLiteral("Data"), TS_Baixa), row, 0);
    grid->addWidget(DBDE_DataBaixa, row++, 1);
    std::tie(DBE_TipoBaixa, kxPesquisa8, L_DescTipoBaixa) =
        addCodeField(grid, row++, 2, QStringLiteral("Tipo"), QStringLiteral("TipoBaixa"), 8, src,
                     QStringLiteral("ID_TIPO_BAIXA_BEM"), QStringLiteral("DESC_TIPO_BAIXA_BEM"), TS_Baixa);
    DBM_ObservacaoBaixa = named(new DBMemo(src, QStringLiteral("OBSERVACAO_BAIXA"), TS_Baixa), QStringLiteral("DBM_ObservacaoBaixa"));
    grid->addWidget(caption(QStringLiteral("Observações"), TS_Baixa), row, 0, Qt::AlignTop);
    grid->addWidget(DBM_ObservacaoBaixa, row++, 1, 1, 2);
    // The exit invoice is shown in a description label bound to NOTA_SAIDA, so it can be read on
    // this tab but not typed.
    L_NotaSaida = descriptionLabel(QStringLiteral("L_NotaSaida"), src, QStringLiteral("NOTA_SAIDA"), TS_Baixa);
    grid->addWidget(caption(QStringLiteral("Nota Saída"), TS_Baixa), row, 0);
    grid->addWidget(L_NotaSaida, row++, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    return TS_Baixa;
}

QWidget *TF_BemDetalhe::buildFoto()
{
    TS_Foto = new QWidget;
    TS_Foto->setObjectName(QStringLiteral("TS_Foto"));
    auto *layout = new QHBoxLayout(TS_Foto);
    // The photo is the only field not bound to Main_DTS. It is bound to Dados->DTS_Foto, and only
    // when both Dados and that source exist; otherwise the image is left unbound.
    DBI_Foto = named(new DBImage(TS_Foto), QStringLiteral("DBI_Foto"));
    DBI_Foto->setProportionalStretch(true);
    if (Dados && Dados->DTS_Foto)
        DBI_Foto->bind(Dados->DTS_Foto, QStringLiteral("FOTO"));
    layout->addWidget(DBI_Foto, 1);
    auto *buttons = new QVBoxLayout;
    B_IncluirFoto = named(new QPushButton(QStringLiteral("Incluir"), TS_Foto), QStringLiteral("B_IncluirFoto"));
    B_ModificarFoto = named(new QPushButton(QStringLiteral("Modificar"), TS_Foto), QStringLiteral("B_ModificarFoto"));
    B_ExcluirFoto = named(new QPushButton(QStringLiteral("Excluir"), TS_Foto), QStringLiteral("B_ExcluirFoto"));
    // The three buttons are stacked at the right of the image, and the stretch below them keeps
    // them at the top.
    for (QPushButton *b : {B_IncluirFoto, B_ModificarFoto, B_ExcluirFoto}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return TS_Foto;
}

void TF_BemDetalhe::buildActivationPanel(QWidget *parent)
{
    // The panel sits below the tabs, so the activation date stays visible whichever tab is open.
    Panel_Ativacao = new QFrame(parent);
    Panel_Ativacao->setObjectName(QStringLiteral("Panel_Ativacao"));
    Panel_Ativacao->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QHBoxLayout(Panel_Ativacao);
    layout->addWidget(caption(QStringLiteral("Data Ativação"), Panel_Ativacao));
    // Bound to DATA_ATIVACAO of the same Main_DTS as the header.
    DBDE_DataAtivacao = dateEdit(QStringLiteral("DBDE_DataAtivacao"), m_list.Main_DTS, QStringLiteral("DATA_ATIVACAO"), Panel_Ativacao);
    layout->addWidget(DBDE_DataAtivacao);
    layout->addStretch(1);
    clientLayout()->addWidget(Panel_Ativacao);
}

void TF_BemDetalhe::setupLookups()
{
    // Each entry ties a lookup button, its code edit and its description label to the SELECT it
    // runs; the remaining numbers and the not-found message are passed to codefield::setUp as
    // written. Empresa lists only companies found in KAVRO.EMPRESAS_PERMITIDAS, and Objeto Custo
    // lists only rows with ATIVO = 1. Modelo takes the :Id_Marca_Bem parameter. Local takes
    // :CODIGO_OBJETO_CUSTO and also keeps locations whose cost object is null. The Fornecedor CNPJ
    // column is the first 19 characters of KAVRO.SO_NUMERO applied to E.CGC.
    const codefield::LookupSetup lookups[] = {
        {kxPesquisa1, DBE_Empresa, L_DescEmpresa,
         "SELECT /*PRG# 7687*/ CODIGO_EMPRESA \"Empresa\", RAZAO_SOCIAL \"Razão Social\"\n"
         "  FROM KAVRO_FIS.EMPRESA\n"
         " WHERE CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KAVRO.EMPRESAS_PERMITIDAS)",
         1, 2, 2, "Empresa Não Encontrada", 468},
        {kxPesquisa2, DBE_Categoria, L_DescCategoria,
         "SELECT /*PRG# 7687*/ ID_CATEGORIA \"Categoria\", DESCRICAO \"Descrição\"\n"
         "  FROM KAVRO_FIS.CATEGORIA",
         1, 2, 2, "Categoria Não Encontrada", 468},
        {kxPesquisa3, DBE_Marca, L_DescMarca,
         "SELECT /*PRG# 7687*/ CODIGO_MARCA_BEM \"Código\", DESCRICAO \"Marca\"\n"
         "  FROM KAVRO_FIS.MARCA_BEM",
         1, 2, 2, "Marca Não Encontrada", 468},
        {kxPesquisa4, DBE_Modelo, L_DescModelo,
         "SELECT /*PRG# 7687*/ Codigo_Modelo_Bem \"Código\", DESCRICAO \"Modelo\"\n"
         "  FROM KAVRO_FIS.MODELO_BEM\n"
         " WHERE Id_Marca_Bem = :Id_Marca_Bem",
         1, 2, 2, "Modelo Não Encontrado", 468},
        {kxPesquisa5, DBE_Fornecedor, L_DescFornecedor,
         "SELECT /*PRG# 7687*/ F.CODIGO_FORNECEDOR \"Código\", SUBSTR(KAVRO.SO_NUMERO(E.CGC), 1, 19) \"CNPJ\",\n"
         "       F.RAZAO_SOCIAL \"Razão Social\"\n"
         "  FROM KAVRO_MAT.FORNECEDOR F\n"
         "  JOIN KAVRO_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE",
         1, 3, 3, "Fornecedor Não Encontrado", 600},
        {kxPesquisa6, DBE_ObjetoCusto, L_DescObjetoCusto,
         "SELECT /*PRG# 7687*/ CODIGO_OBJETO_CUSTO \"Código\", DESCRICAO \"Objeto Custo\"\n"
         "  FROM KAVRO_GER.OBJETO_CUSTO\n"
         " WHERE ATIVO = 1",
         1, 2, 2, "Objeto de Custo Não Encontrado", 468},
        {kxPesquisa7, DBE_Local, L_DescLocal,
         "SELECT ID_LOCAL \"Código\", DESCRICAO \"Local\"\n"
         "  FROM KAVRO_FIS.LOCAL\n"
         " WHERE (CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO OR CODIGO_OBJETO_CUSTO IS NULL)",
         1, 2, 2, "Local Não Encontrado", 468},
        {kxPesquisa8, DBE_TipoBaixa, L_DescTipoBaixa,
         "SELECT /*PRG# 7687*/ id_tipo_baixa_bem \"Código\", descricao \"Descrição\"\n"
         "  FROM KAVRO_FIS.tipo_baixa_bem",
         1, 2, 2, "Tipo de baixa não encontrado", 468},
    };
    // This runs once per entry, after every builder has filled the members named in the table.
    for (const codefield::LookupSetup &s : lookups)
        codefield::setUp(s);
}
