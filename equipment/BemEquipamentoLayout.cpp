// How the equipment record is drawn: the structure tree with its "Equipamento" /
// "SubConjunto" choice on the left, "TAG" and "Tipo" above the tabs on the right, and the
// lookup buttons with their statements. The behaviour is in U_BemEquipamento.cpp.
#include "equipment/U_BemEquipamento.h"

#include "components/CodeField.h"
#include "components/kxDBEdit.h"
#include "components/kxPesquisa.h"
#include "equipment/AnexosPage.h"
#include "equipment/CaracteristicasPage.h"
#include "equipment/ClassificacaoPage.h"
#include "equipment/ComponentesPage.h"
#include "equipment/FerramentaPage.h"
#include "equipment/ItensVerificacaoPage.h"
#include "equipment/LubrificantePage.h"
#include "equipment/PreventivaPage.h"
#include "equipment/ProcessoPage.h"
#include "equipment/StructureTreeModel.h"
#include "ui/DBEdit.h"
#include "ui/DBMemo.h"
#include "ui/DBRadioGroup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

using namespace kavro;

namespace {

// Makes a parentless page with a vertical layout, so callers add widgets through page->layout().
// The page gets its parent when addTab places it.
QWidget *tabPage(const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    new QVBoxLayout(page);
    return page;
}

} // namespace

// Builds the whole record in a fixed order. buildHeader creates the "Tipo" code field and
// buildTabs (through buildRecomendacoes) creates the other five. setupLookups comes last because
// it wires all six, so it would find none of them if it ran earlier. buildTabs also needs
// PageControl1, which is created just before it.
void TF_BemEquipamento::buildScreen()
{
    resize(1080, 620);
    auto *splitter = new QSplitter(Qt::Horizontal, clientArea());
    splitter->setObjectName(QStringLiteral("Splitter_Estrutura"));
    // Neither panel can be dragged down to nothing, so the tree and the tabs both stay reachable.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildStructurePanel());

    auto *right = new QWidget(splitter);
    right->setObjectName(QStringLiteral("Panel_Dados"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(buildHeader());
    PageControl1 = new QTabWidget(right);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    rightLayout->addWidget(PageControl1, 1);
    splitter->addWidget(right);
    // Stretch goes only to index 1, so a wider window widens the data panel and the tree keeps its
    // width. The initial 320 + 760 add up to the 1080 of resize().
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({320, 760});
    clientLayout()->addWidget(splitter, 1);

    buildTabs();
    setupLookups();
}

QWidget *TF_BemEquipamento::buildStructurePanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel_Estrutura"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    // The model's parent is the form, not the panel, so it lives as long as the form does.
    Estrutura = new StructureTreeModel(this);
    TV_Estrutura = new QTreeView(panel);
    TV_Estrutura->setObjectName(QStringLiteral("TV_Estrutura"));
    TV_Estrutura->setModel(Estrutura);
    TV_Estrutura->header()->hide();
    // Node texts come from the database rows and are never edited in place.
    TV_Estrutura->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV_Estrutura->setSelectionMode(QAbstractItemView::SingleSelection);
    // The picked node stays marked when the tree loses the focus.
    QPalette palette = TV_Estrutura->palette();
    // Copies the active highlight brushes into the inactive group, so the selection keeps its
    // active colours when the tree loses the focus.
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    TV_Estrutura->setPalette(palette);
    // A node can be picked up, but the tree takes no drop.
    TV_Estrutura->setDragEnabled(true);
    TV_Estrutura->setDragDropMode(QAbstractItemView::DragOnly);
    layout->addWidget(TV_Estrutura, 1);

    // Bound to TIPO_BEM: the captions are shown while "E" and "S" are stored, in the same order.
    // Two columns put both choices on one row.
    RG_TipoBem = new DBRadioGroup(QString(), &equipmentSource(), QStringLiteral("TIPO_BEM"), panel);
    RG_TipoBem->setObjectName(QStringLiteral("RG_TipoBem"));
    RG_TipoBem->setItems({QStringLiteral("Equipamento"), QStringLiteral("SubConjunto")},
                         {QStringLiteral("E"), QStringLiteral("S")});
    RG_TipoBem->setColumns(2);
    layout->addWidget(RG_TipoBem);
    return panel;
}

QWidget *TF_BemEquipamento::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("Panel_Tag"));
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(4, 4, 4, 0);
    // Row 0 of the header grid holds the TAG, bound to NUMERO_TAG of the equipment row.
    DBE_Tag = new DBEdit(&equipmentSource(), QStringLiteral("NUMERO_TAG"), header);
    DBE_Tag->setObjectName(QStringLiteral("DBE_Tag"));
    DBE_Tag->setMaximumWidth(240);
    grid->addWidget(new QLabel(QStringLiteral("TAG"), header), 0, 0);
    grid->addWidget(DBE_Tag, 0, 1, Qt::AlignLeft);
    // addCodeField fills row 1 and returns the code edit, the search button and the description
    // label. The edit is bound to CODIGO_TIPO and the label shows DESCRICAO_TIPO.
    std::tie(DBE_Tipo, kxPesquisa1, L_DescTipo) =
        codefield::addCodeField(grid, 1, QStringLiteral("Tipo"), QStringLiteral("Tipo"), QStringLiteral("kxPesquisa1"),
                                &equipmentSource(), QStringLiteral("CODIGO_TIPO"), QStringLiteral("DESCRICAO_TIPO"), header);
    // Column 1 holds the TAG edit, and it takes the header's spare width.
    grid->setColumnStretch(1, 1);
    return header;
}

void TF_BemEquipamento::buildTabs()
{
    // Creation order does not matter for layout; the tabs array below fixes the tab order.
    TS_Caracteristicas = new CaracteristicasPage(*this);
    TS_ItensVerificacao = new ItensVerificacaoPage(*this);
    TS_Componentes = new ComponentesPage(*this);
    TS_Observacao = buildObservacao();
    TS_Preventiva = new PreventivaPage(*this);
    TS_Recomendacoes = buildRecomendacoes();
    TS_Ferramenta = new FerramentaPage(*this);
    TS_Lubrificante = new LubrificantePage(*this);
    TS_Classificacao = new ClassificacaoPage(*this);
    TS_Processo = new ProcessoPage(*this);
    TS_Anexos = new AnexosPage(*this);
    // m_pages keeps the nine page objects. Observação and Recomendações are plain widgets built in
    // this file and bound straight to the equipment source, so they are left out.
    m_pages = {TS_Ferramenta, TS_Lubrificante, TS_Classificacao, TS_Processo, TS_Anexos,
               TS_Caracteristicas, TS_ItensVerificacao, TS_Componentes, TS_Preventiva};
    // Captions are UTF-8 literals with accents, so each is converted with fromUtf8 before it
    // becomes a tab title.
    const std::pair<QWidget *, const char *> tabs[] = {
        {TS_Caracteristicas, "Características"}, {TS_ItensVerificacao, "Itens Verificação"},
        {TS_Componentes, "Componentes"},         {TS_Observacao, "Observação"},
        {TS_Preventiva, "Preventiva"},           {TS_Recomendacoes, "Recomendações"},
        {TS_Ferramenta, "Ferramenta"},           {TS_Lubrificante, "Lubrificante"},
        {TS_Classificacao, "Classificação"},     {TS_Processo, "Processo"},
        {TS_Anexos, "Anexos"},
    };
    // Tabs are added in array order, with "Características" first and "Anexos" last.
    for (const auto &[page, caption] : tabs)
        PageControl1->addTab(page, QString::fromUtf8(caption));
}

QWidget *TF_BemEquipamento::buildObservacao()
{
    // A single memo bound to OBSERVACAO fills the whole page.
    QWidget *page = tabPage(QStringLiteral("TS_Observacao"));
    DBM_Observacao = new DBMemo(&equipmentSource(), QStringLiteral("OBSERVACAO"), page);
    DBM_Observacao->setObjectName(QStringLiteral("DBM_Observacao"));
    // The scroll bar stays visible even while the text fits.
    DBM_Observacao->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page->layout()->addWidget(DBM_Observacao);
    return page;
}

QWidget *TF_BemEquipamento::buildRecomendacoes()
{
    QWidget *page = tabPage(QStringLiteral("TS_Recomendacoes"));
    // The five code fields share this grid in rows 0 to 4: Risco, Prioridade, EPI's, Providência
    // and POP. Each field is bound to its code column and shows its description column.
    auto *codes = new QWidget(page);
    auto *grid = new QGridLayout(codes);
    grid->setContentsMargins(0, 0, 0, 0);
    DataSource *src = &equipmentSource();
    std::tie(DBE_Risco, kxPesquisa2, L_DescRisco) =
        codefield::addCodeField(grid, 0, QStringLiteral("Risco"), QStringLiteral("Risco"), QStringLiteral("kxPesquisa2"),
                                src, QStringLiteral("CODIGO_RISCO"), QStringLiteral("DESCRICAO_RISCO"), codes);
    std::tie(DBE_Prioridade, kxPesquisa3, L_DescPrioridade) = codefield::addCodeField(
        grid, 1, QStringLiteral("Prioridade"), QStringLiteral("Prioridade"), QStringLiteral("kxPesquisa3"), src,
        QStringLiteral("CODIGO_PRIORIDADE"), QStringLiteral("DESCRICAO_PRIORIDADE"), codes);
    std::tie(DBE_Seguranca, kxPesquisa4, L_DescSeguranca) = codefield::addCodeField(
        grid, 2, QStringLiteral("EPI's"), QStringLiteral("Seguranca"), QStringLiteral("kxPesquisa4"), src,
        QStringLiteral("CODIGO_SEGURANCA"), QStringLiteral("DESCRICAO_SEGURANCA"), codes);
    std::tie(DBE_Providencia, kxPesquisa5, L_DescProvidencia) = codefield::addCodeField(
        grid, 3, QStringLiteral("Providência"), QStringLiteral("Providencia"), QStringLiteral("kxPesquisa5"), src,
        QStringLiteral("CODIGO_PROVIDENCIA"), QStringLiteral("DESCRICAO_PROVIDENCIA"), codes);
    std::tie(DBE_ProcedimentoPadrao, kxPesquisa6, L_DescProcedimentoPadrao) = codefield::addCodeField(
        grid, 4, QStringLiteral("POP"), QStringLiteral("ProcedimentoPadrao"), QStringLiteral("kxPesquisa6"), src,
        QStringLiteral("CODIGO_PROCEDIMENTO_PADRAO"), QStringLiteral("DESCRICAO_PROCEDIMENTO_PADRAO"), codes);
    page->layout()->addWidget(codes);

    page->layout()->addWidget(new QLabel(QStringLiteral("Itens de Segurança"), page));
    // Below the code fields, a label and a memo bound to ITENS_SEGURANCA.
    DBM_ItensSeguranca = new DBMemo(src, QStringLiteral("ITENS_SEGURANCA"), page);
    DBM_ItensSeguranca->setObjectName(QStringLiteral("DBM_ItensSeguranca"));
    DBM_ItensSeguranca->setToolTip(QStringLiteral("Para quebrar a linha basta usar as teclas CTRL+ENTER"));
    page->layout()->addWidget(DBM_ItensSeguranca);
    return page;
}

void TF_BemEquipamento::setupLookups()
{
    // Each entry joins a search button with its code edit and description label, the statement
    // that lists the choices, and the message given when a code is not found. The "Tipo" entry
    // belongs to the header and the other five to Recomendações.
    const codefield::LookupSetup lookups[] = {
        {kxPesquisa1, DBE_Tipo, L_DescTipo,
         "SELECT /*PRG# 7690*/ R.CODIGO_TIPO \"Código\", R.DESCRICAO \"Descrição\" FROM KAVRO_MAN.TIPO R",
         1, 2, 2, "Tipo Não Encontrado"},
        {kxPesquisa2, DBE_Risco, L_DescRisco,
         "SELECT /*PRG# 7690*/ R.CODIGO_RISCO \"Código\", R.DESCRICAO \"Risco\" FROM KAVRO_MAN.RISCO_SERVICO_OS R",
         1, 2, 2, "Risco Não Encontrado"},
        {kxPesquisa3, DBE_Prioridade, L_DescPrioridade,
         "SELECT /*PRG# 7690*/ R.Codigo_Prioridade \"Código\", R.DESCRICAO \"Prioridade\" "
         "FROM KAVRO_MAN.PRIORIDADE_SERVICO_OS R",
         1, 2, 2, "Prioridade Não Encontrada"},
        {kxPesquisa4, DBE_Seguranca, L_DescSeguranca,
         "SELECT /*PRG# 7690*/ R.Codigo_Seguranca \"Código\", R.DESCRICAO \"Descrição\" FROM KAVRO_MAN.SEGURANCA_OS R",
         1, 2, 2, "Código de Segurança Não Encontrado"},
        {kxPesquisa5, DBE_Providencia, L_DescProvidencia,
         "SELECT /*PRG# 7690*/ R.CODIGO_PROVIDENCIA \"Código\", R.DESCRICAO \"Descrição\" FROM KAVRO_MAN.PROVIDENCIA_OS R",
         1, 2, 2, "Procedência Não Encontrada"},
        {kxPesquisa6, DBE_ProcedimentoPadrao, L_DescProcedimentoPadrao,
         "SELECT /*PRG# 7690*/ R.Codigo_Procedimento_Padrao \"Código\", R.DESCRICAO \"Descrição\" "
         "FROM KAVRO_MAN.PROCEDIMENTO_PADRAO R",
         1, 2, 2, "POP Não Encontrado"},
    };
    // Runs after both buildHeader and buildTabs, so every button, edit and label in the table
    // already exists.
    for (const codefield::LookupSetup &s : lookups)
        codefield::setUp(s);
}
