// How the vehicle record is drawn: the top panel, the tabs in their order and the lookup
// buttons with their statements. The behaviour is in U_BemVeiculo.cpp.
#include "vehicles/U_BemVeiculo.h"

#include "vehicles/ConjuntoPage.h"
#include "vehicles/MetaConsumoPage.h"
#include "vehicles/PneusPage.h"

#include "assets/AssetRecordHost.h"
#include "components/RecordLayout.h"
#include "components/kxDBEdit.h"
#include "components/kxPesquisa.h"
#include "data/DataSource.h"
#include "module/DatabaseRoutines.h"
#include "module/U_Global_Library.h"
#include "ui/DBEdit.h"
#include "ui/DBGrid.h"
#include "ui/DBNumericEdit.h"
#include "ui/DBRadioGroup.h"
#include "vehicles/BemVeiculoData.h"
#include "vehicles/VehiclePhotoPanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

using namespace kavro;
using namespace record_layout;

namespace {

// A code field on its grid row: caption, code edit "DBE_<name>", lookup button
// "kxPesquisa<name>" and description label "L_Desc<name>".
std::tuple<TkxDBEdit *, TkxPesquisa *> codeField(QGridLayout *grid, int row, int column, const QString &captionText,
                                                 const QString &name, DataSource *source, const QString &codeColumn,
                                                 const QString &descriptionColumn, QWidget *parent)
{
    // All four widget names share one suffix. setupLookups relies on this: it finds the
    // description label from the button's name by cutting off the 'kxPesquisa' prefix.
    TkxDBEdit *edit = codeEdit(QStringLiteral("DBE_") + name, source, codeColumn);
    edit->setMinimumWidth(70);
    TkxPesquisa *button = lookupButton(QStringLiteral("kxPesquisa") + name, parent);
    QLabel *description = descriptionLabel(QStringLiteral("L_Desc") + name, source, descriptionColumn, parent);
    // The caption goes in the given column and the edit, button and label row in the next, so each
    // code field takes two grid columns, for example 0–1 or 2–3.
    grid->addWidget(caption(captionText, parent), row, column);
    grid->addWidget(codeRow(edit, button, description, parent), row, column + 1);
    // Only the edit and the button are returned. The label is found later by its object name.
    return {edit, button};
}

DBEdit *textEdit(const QString &name, DataSource *source, const QString &column, int width, QWidget *parent)
{
    auto *edit = named(new DBEdit(source, column, parent), name);
    // Only the maximum width is fixed, so the grid can still narrow the edit below it.
    edit->setMaximumWidth(width);
    return edit;
}

// A caption and its control at a place of a grid.
void place(QGridLayout *grid, int row, int column, const QString &text, QWidget *control)
{
    // The caption is given the control's own parent widget, so it sits in the same widget as the
    // control.
    grid->addWidget(caption(text, control->parentWidget()), row, column);
    grid->addWidget(control, row, column + 1);
}

QWidget *page(const QString &name)
{
    // The widget has no parent yet. It gets one when it is added as a tab or placed in a layout.
    auto *w = new QWidget;
    w->setObjectName(name);
    return w;
}

} // namespace

void TF_BemVeiculo::buildScreen()
{
    // Dados must already exist, because buildFotos, buildPlanos and buildFerramentas bind their
    // widgets to its data sources.
    resize(940, 600);
    clientLayout()->addWidget(buildTopPanel());
    PageControl1 = named(new QTabWidget(clientArea()), QStringLiteral("PageControl1"));
    // Tabs are added in the order they are shown. Each build method also stores its page and
    // controls in members that later steps use.
    PageControl1->addTab(buildCaracteristicas(), QStringLiteral("Características"));
    PageControl1->addTab(buildDadosTecnicos(), QStringLiteral("Dados Técnicos"));
    PageControl1->addTab(buildFotos(), QStringLiteral("Fotos"));
    PageControl1->addTab(buildPlanos(), QStringLiteral("Planos Manutenção"));
    PageControl1->addTab(buildFerramentas(), QStringLiteral("Ferramentas"));
    // These two pages are created after buildDadosTecnicos has made Panel_MetaConsumo, so m_pages
    // can hold all three page objects: the set, the targets and the tyres, in that order.
    TS_Pneus = new PneusPage(*this);
    TS_Conjunto = named(new ConjuntoPage(*this), QStringLiteral("TS_Conjunto"));
    m_pages = {TS_Conjunto, Panel_MetaConsumo, TS_Pneus};
    PageControl1->addTab(TS_Pneus, QStringLiteral("Pneus"));
    PageControl1->addTab(TS_Conjunto, QStringLiteral("Conjunto"));
    clientLayout()->addWidget(PageControl1, 1);
    // This runs last, because it looks up the description labels among the children created above.
    setupLookups();
}

QWidget *TF_BemVeiculo::buildTopPanel()
{
    // Every control of the top panel is bound to the vehicle's data source.
    DataSource *src = &vehicleSource();
    auto *panel = page(QStringLiteral("Panel_Topo"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    // Three code fields fill rows 0 to 2 in grid columns 0 and 1. Stretching column 1 gives the
    // spare width to the edit rows instead of the captions.
    std::tie(DBE_Grupo, kxPesquisaGrupo) = codeField(grid, 0, 0, QStringLiteral("Grupo"), QStringLiteral("Grupo"), src,
                                                     QStringLiteral("CODIGO_GRUPO"), QStringLiteral("DESCRICAO_GRUPO"), panel);
    std::tie(DBE_Denominacao, kxPesquisaDenominacao) =
        codeField(grid, 1, 0, QStringLiteral("Denominação"), QStringLiteral("Denominacao"), src,
                  QStringLiteral("CODIGO_DENOMINACAO"), QStringLiteral("DESCRICAO_DENOMINACAO"), panel);
    std::tie(DBE_Tipo, kxPesquisaTipo) = codeField(grid, 2, 0, QStringLiteral("Tipo"), QStringLiteral("Tipo"), src,
                                                   QStringLiteral("CODIGO_TIPO"), QStringLiteral("DESCRICAO_TIPO"), panel);
    grid->setColumnStretch(1, 1);
    return panel;
}

QWidget *TF_BemVeiculo::buildCaracteristicas()
{
    DataSource *src = &vehicleSource();
    TS_Caracteristicas = page(QStringLiteral("TS_Caracteristicas"));
    QWidget *p = TS_Caracteristicas;
    auto *grid = new QGridLayout(p);
    // The code fields fill rows 0 and 1 in two column pairs, 0–1 and 2–3. The plain edits below
    // use the same pairs from row 2 to row 7.
    std::tie(DBE_Cor, kxPesquisaCor) = codeField(grid, 0, 0, QStringLiteral("Cor"), QStringLiteral("Cor"), src,
                                                 QStringLiteral("CODIGO_COR"), QStringLiteral("DESCRICAO_COR"), p);
    std::tie(DBE_Proprietario, kxPesquisaProprietario) =
        codeField(grid, 0, 2, QStringLiteral("Proprietário"), QStringLiteral("Proprietario"), src,
                  QStringLiteral("CODIGO_PROPRIETARIO"), QStringLiteral("DESCRICAO_PROPRIETARIO"), p);
    std::tie(DBE_TipoRodado, kxPesquisaTipoRodado) =
        codeField(grid, 1, 0, QStringLiteral("Tipo Rodado"), QStringLiteral("TipoRodado"), src,
                  QStringLiteral("TIPO_RODADO"), QStringLiteral("DESCRICAO_TIPO_RODADO"), p);
    std::tie(DBE_TipoCarroceria, kxPesquisaTipoCarroceria) =
        codeField(grid, 1, 2, QStringLiteral("Tipo Carroceria"), QStringLiteral("TipoCarroceria"), src,
                  QStringLiteral("TIPO_CARROCERIA"), QStringLiteral("DESCRICAO_TIPO_CARROCERIA"), p);

    // textEdit takes a maximum width in pixels: 110 for the year and the plate, 240 for the longer
    // texts, 180 for RNTRC and RENAVAM, and 40 for UF.
    DBE_AnoModelo = textEdit(QStringLiteral("DBE_AnoModelo"), src, QStringLiteral("ANO_MODELO"), 110, p);
    DBE_Placa = textEdit(QStringLiteral("DBE_Placa"), src, QStringLiteral("NUMERO_PLACA"), 110, p);
    DBE_Chassis = textEdit(QStringLiteral("DBE_Chassis"), src, QStringLiteral("NUMERO_CHASSIS"), 240, p);
    DBNE_CapacidadeCarga = numberEdit(QStringLiteral("DBNE_CapacidadeCarga"), src, QStringLiteral("CAPACIDADE_CARGA"), 3, p);
    DBE_NumeroPatrimonio = textEdit(QStringLiteral("DBE_NumeroPatrimonio"), src, QStringLiteral("NUMERO_PATRIMONIO"), 240, p);
    DBNE_CapacidadeM3 = numberEdit(QStringLiteral("DBNE_CapacidadeM3"), src, QStringLiteral("CAPACIDADE_M3"), 3, p);
    DBE_NumeroMotor = textEdit(QStringLiteral("DBE_NumeroMotor"), src, QStringLiteral("NUMERO_MOTOR"), 240, p);
    DBE_RNTRC = textEdit(QStringLiteral("DBE_RNTRC"), src, QStringLiteral("RNTRC"), 180, p);
    DBNE_Tara = numberEdit(QStringLiteral("DBNE_Tara"), src, QStringLiteral("TARA_KG"), 3, p);
    DBE_Renavam = textEdit(QStringLiteral("DBE_Renavam"), src, QStringLiteral("RENAVAM"), 180, p);
    DBE_CidadePlaca = textEdit(QStringLiteral("DBE_CidadePlaca"), src, QStringLiteral("CIDADE_PLACA"), 240, p);
    DBE_UFPlaca = textEdit(QStringLiteral("DBE_UFPlaca"), src, QStringLiteral("UF_PLACA"), 40, p);
    // Only the UF and the reception stamp are set to upper case.
    DBE_UFPlaca->setUpperCase(true);
    DBE_CarimboRecepcao = textEdit(QStringLiteral("DBE_CarimboRecepcao"), src, QStringLiteral("CARIMBO_RECEPCAO"), 240, p);
    DBE_CarimboRecepcao->setUpperCase(true);

    place(grid, 2, 0, QStringLiteral("Ano/Modelo"), DBE_AnoModelo);
    place(grid, 2, 2, QStringLiteral("Placa"), DBE_Placa);
    place(grid, 3, 0, QStringLiteral("Chassis"), DBE_Chassis);
    place(grid, 3, 2, QStringLiteral("Cap. Carga (Kg)"), DBNE_CapacidadeCarga);
    place(grid, 4, 0, QStringLiteral("Nr Patrimônio"), DBE_NumeroPatrimonio);
    place(grid, 4, 2, QStringLiteral("M³"), DBNE_CapacidadeM3);
    place(grid, 5, 0, QStringLiteral("Nr Motor"), DBE_NumeroMotor);
    place(grid, 5, 2, QStringLiteral("RNTRC"), DBE_RNTRC);
    place(grid, 6, 0, QStringLiteral("Tara (Kg)"), DBNE_Tara);
    place(grid, 6, 2, QStringLiteral("RENAVAM"), DBE_Renavam);
    // City and UF share one grid cell. Both edits move into a row without margins, where the city
    // takes the spare width (stretch 1) and UF keeps its 40-pixel maximum.
    auto *cidadeUf = new QWidget(p);
    auto *cidadeUfLayout = new QHBoxLayout(cidadeUf);
    cidadeUfLayout->setContentsMargins(0, 0, 0, 0);
    // The two edits are moved from p into cidadeUf before they are added to its layout.
    DBE_CidadePlaca->setParent(cidadeUf);
    DBE_UFPlaca->setParent(cidadeUf);
    cidadeUfLayout->addWidget(DBE_CidadePlaca, 1);
    cidadeUfLayout->addWidget(DBE_UFPlaca);
    place(grid, 7, 0, QStringLiteral("Cidade / UF Placa"), cidadeUf);
    place(grid, 7, 2, QStringLiteral("Carimbo Recepção"), DBE_CarimboRecepcao);
    // Columns 1 and 3 get the spare width, so the captions in columns 0 and 2 keep their natural
    // width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Row 8 holds nothing and takes all spare height, which keeps rows 0 to 7 at the top of the
    // page.
    grid->setRowStretch(8, 1);

    // Maps seven vehicle columns to the edit that shows each one, so a column name can be turned
    // into its control. Any other column has no entry here.
    m_editOf = {
        {QStringLiteral("RNTRC"), DBE_RNTRC},
        {QStringLiteral("RENAVAM"), DBE_Renavam},
        {QStringLiteral("NUMERO_CHASSIS"), DBE_Chassis},
        {QStringLiteral("ANO_MODELO"), DBE_AnoModelo},
        {QStringLiteral("CODIGO_COR"), DBE_Cor},
        {QStringLiteral("CODIGO_TIPO"), DBE_Tipo},
        {QStringLiteral("CARIMBO_RECEPCAO"), DBE_CarimboRecepcao},
    };
    return p;
}

QWidget *TF_BemVeiculo::buildDadosTecnicos()
{
    DataSource *src = &vehicleSource();
    TS_DadosTecnicos = page(QStringLiteral("TS_DadosTecnicos"));
    QWidget *p = TS_DadosTecnicos;
    auto *outer = new QVBoxLayout(p);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    // The fuel field is a code field over CODIGO_MATERIAL, with NOME_MATERIAL as its description.
    // Its lookup offers only materials of product type 'C'.
    std::tie(DBE_Combustivel, kxPesquisaCombustivel) =
        codeField(grid, 0, 0, QStringLiteral("Tipo Combustível"), QStringLiteral("Combustivel"), src,
                  QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("NOME_MATERIAL"), p);
    DBNE_MediaConsumo = numberEdit(QStringLiteral("DBNE_MediaConsumo"), src, QStringLiteral("MEDIA_CONSUMO"), 2, p);
    DBNE_PercentualRemonta =
        numberEdit(QStringLiteral("DBNE_PercentualRemonta"), src, QStringLiteral("PERCENTUAL_REMONTA"), 2, p);
    DBNE_CapacidadeTanque =
        numberEdit(QStringLiteral("DBNE_CapacidadeTanque"), src, QStringLiteral("CAPACIDADE_TANQUE"), 3, p);
    DBNE_VidaUtil = numberEdit(QStringLiteral("DBNE_VidaUtil"), src, QStringLiteral("VIDA_UTIL"), 0, p);
    DBNE_UltimaLeitura =
        numberEdit(QStringLiteral("DBNE_UltimaLeitura"), src, QStringLiteral("ULTIMO_ODOMETRO_HORIMETRO"), 1, p);
    place(grid, 1, 0, QStringLiteral("Média Consumo Comb."), DBNE_MediaConsumo);
    place(grid, 2, 0, QStringLiteral("Perc. Diesel X Lubrif."), DBNE_PercentualRemonta);
    place(grid, 3, 0, QStringLiteral("Capacidade Tanque"), DBNE_CapacidadeTanque);
    place(grid, 4, 0, QStringLiteral("Vida Útil Acumulada"), DBNE_VidaUtil);
    place(grid, 5, 0, QStringLiteral("Última Leitura Portaria"), DBNE_UltimaLeitura);
    // The three items write 'O', 'H' or 'N' to ODOMETRO_HORIMETRO, in order. The plan query reads
    // 'O' and 'H' to choose between the KM and HS units.
    DBRG_Medidor = named(new DBRadioGroup(QStringLiteral("Medidor"), src, QStringLiteral("ODOMETRO_HORIMETRO"), p),
                         QStringLiteral("DBRG_Medidor"));
    DBRG_Medidor->setItems({QStringLiteral("Odometro"), QStringLiteral("Horimetro"), QStringLiteral("Não Possui")},
                           {QStringLiteral("O"), QStringLiteral("H"), QStringLiteral("N")});
    // The group goes in column 2 and spans rows 1 to 4 beside the numeric edits, aligned to the
    // top.
    grid->addWidget(DBRG_Medidor, 1, 2, 4, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);

    // The targets' page draws its own box, "Meta Consumo Combustível / KM".
    Panel_MetaConsumo = named(new MetaConsumoPage(*this, p), QStringLiteral("Panel_MetaConsumo"));
    // The targets page sits under the grid and takes the remaining height (stretch 1).
    outer->addWidget(Panel_MetaConsumo, 1);
    return p;
}

QWidget *TF_BemVeiculo::buildFotos()
{
    TS_Fotos = page(QStringLiteral("TS_Fotos"));
    auto *layout = new QVBoxLayout(TS_Fotos);
    auto *buttons = new QHBoxLayout;
    B_IncluiFoto = named(new QToolButton(TS_Fotos), QStringLiteral("B_IncluiFoto"));
    B_IncluiFoto->setText(QStringLiteral("Incluir Foto"));
    B_ExcluiFoto = named(new QToolButton(TS_Fotos), QStringLiteral("B_ExcluiFoto"));
    B_ExcluiFoto->setText(QStringLiteral("Excluir Foto"));
    buttons->addWidget(B_IncluiFoto);
    buttons->addWidget(B_ExcluiFoto);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The photo panel is bound to Dados->DTS_Foto, so it shows the rows that BemVeiculoData reads
    // and that addPhoto appends.
    Panel_Fotos = named(new VehiclePhotoPanel(Dados->DTS_Foto, TS_Fotos), QStringLiteral("Panel_Fotos"));
    layout->addWidget(Panel_Fotos, 1);
    return TS_Fotos;
}

QWidget *TF_BemVeiculo::buildPlanos()
{
    TS_PlanosManutencao = page(QStringLiteral("TS_PlanosManutencao"));
    auto *layout = new QVBoxLayout(TS_PlanosManutencao);
    DBGrid *g = Grid_PlanoManutencao = named(new DBGrid(TS_PlanosManutencao), QStringLiteral("Grid_PlanoManutencao"));
    // Grid styles are applied only when Global_Library exists. Without it the grid keeps its
    // default look.
    if (Global_Library)
        g->setGridStyles(Global_Library->Default2);
    // addBand returns an index that each column stores in its band field, which groups the
    // thirteen columns under three headers.
    const int vigencia = g->addBand(QStringLiteral("Plano em Vigência"));
    const int rodagem = g->addBand(QStringLiteral("Dados de Rodagem"));
    const int ultima = g->addBand(QStringLiteral("Ultima Execução"));
    struct Column
    {
        const char *field, *caption;
        int width, band;
    };
    // The field names are the column aliases of the plan query, and the captions are shown as
    // written here.
    const Column columns[] = {
        {"CODIGO_PREVENTIVA", "Código", 60, vigencia}, {"DESCRICAO", "Plano", 200, vigencia},
        {"DESCRICAO_GATILHO", "Gatilho", 110, vigencia}, {"UNIDADE_PLANO", "Und", 40, vigencia},
        {"PERIODICIDADE", "Periodicidade", 90, vigencia}, {"ALERTA", "Alerta", 70, vigencia},
        {"INCIAL", "Inicial", 90, rodagem},           {"ATUAL", "Atual", 90, rodagem},
        {"UNIDADE_MEDIDA_ATUAL", "Und", 40, rodagem},  {"PROXIMA_ACAO", "Proxima Ação", 90, rodagem},
        {"ULTIMA_ACAO", "Leitura", 90, ultima},        {"UNIDADE_MEDIDA_ACAO", "Und", 40, ultima},
        {"DATA_ULTIMA_ACAO", "Data", 80, ultima},
    };
    // addColumn returns the new column, so its band can be set in the same statement.
    for (const Column &c : columns)
        g->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.caption), c.width).band = c.band;
    // The column list is applied once it is complete, and only then is the grid bound to the
    // plans' data source.
    g->applyColumns();
    g->setDataSource(Dados->dsPlanoManutencao);
    layout->addWidget(g);
    return TS_PlanosManutencao;
}

QWidget *TF_BemVeiculo::buildFerramentas()
{
    TS_Ferramentas = page(QStringLiteral("TS_Ferramentas"));
    auto *layout = new QVBoxLayout(TS_Ferramentas);
    DBGrid *g = Grid_Ferramenta = named(new DBGrid(TS_Ferramentas), QStringLiteral("Grid_Ferramenta"));
    if (Global_Library)
        g->setGridStyles(Global_Library->Default);
    // The code column is marked as a lookup. The description is read-only because it comes from
    // the tool table through BemVeiculoData::describeTool.
    g->addColumn(QStringLiteral("CODIGO_FERRAMENTA"), QStringLiteral("Ferramenta"), 90).lookup = true;
    g->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360).readOnly = true;
    g->applyColumns();
    g->setDataSource(Dados->DTS_Ferramenta);
    // Unlike the plans grid, this grid is editable, so tool rows can be added and changed in
    // place.
    g->setEditable(true);
    g->setRowKeys(true);
    layout->addWidget(g);
    return TS_Ferramentas;
}

void TF_BemVeiculo::setupLookups()
{
    // Each entry pairs a lookup button and its code edit with a statement, a default value and a
    // not-found message.
    struct LookupSetup
    {
        TkxPesquisa *button;
        QLineEdit *edit;
        const char *sql;
        int def;
        const char *notFound;
    };
    // Every statement returns the code as column 1 and the description as column 2, matching
    // setResult(1) and setResultDesc(2) below. def is 1 only for Tipo and 2 for every other entry.
    const LookupSetup lookups[] = {
        {kxPesquisaGrupo, DBE_Grupo,
         "SELECT /*PRG# 7691*/ G.CODIGO_GRUPO \"Código\", G.DESCRICAO \"Grupo\" FROM KAVRO_FRO.GRUPO G", 2,
         "Grupo Não Encontrado"},
        {kxPesquisaDenominacao, DBE_Denominacao,
         "SELECT /*PRG# 7691*/ G.CODIGO_DENOMINACAO \"Código\", G.DESCRICAO \"Denominação\" FROM KAVRO_FRO.DENOMINACAO G",
         2, "Denominação Não Encontrada"},
        {kxPesquisaTipo, DBE_Tipo,
         "SELECT /*PRG# 7691*/ G.CODIGO_TIPO \"Código\", G.DESCRICAO \"Tipo\" FROM KAVRO_FRO.TIPO_FROTA G", 1,
         "Tipo Não Encontrado"},
        {kxPesquisaCor, DBE_Cor, "SELECT /*PRG# 7691*/ G.CODIGO_COR \"Código\", G.DESCRICAO \"Cor\" FROM KAVRO_FRO.COR G",
         2, "Cor Não Encontrada"},
        {kxPesquisaProprietario, DBE_Proprietario,
         "SELECT /*PRG# 7691*/ G.CODIGO_PROPRIETARIO \"Código\", G.DESCRICAO \"Proprietário\" FROM KAVRO_FRO.PROPRIETARIO G",
         2, "Proprietário Não Encontrado"},
        {kxPesquisaCombustivel, DBE_Combustivel,
         "SELECT /*PRG# 7691*/ M.CODIGO_MATERIAL \"Código\", M.NOME \"Nome\" FROM KAVRO_MAT.MATERIAL M\n"
         " WHERE M.TIPO_PRODUTO = 'C'",
         2, "Tipo Combustível Não Encontrado"},
        {kxPesquisaTipoRodado, DBE_TipoRodado,
         "SELECT TR.CODIGO_TIPO \"Código\", TR.DESCRICAO \"Patrimônio\" FROM KAVRO_FIS.V_CTE_TIPO_RODADO TR", 2,
         "Tipo Rodado Não Encontrado"},
        {kxPesquisaTipoCarroceria, DBE_TipoCarroceria,
         "SELECT TC.CODIGO_TIPO \"Código\", TC.DESCRICAO \"Patrimônio\" FROM KAVRO_FIS.V_CTE_TIPO_CARROCERIA TC", 2,
         "Tipo Carroceria Não Encontrado"},
    };
    for (const LookupSetup &s : lookups) {
        TMerivant &o = *s.button->MerivantOptions();
        // Every button searches on the record's connection, with packet records set to -1 and the
        // 'contains' operator.
        o.setConnection(&m_record.connection());
        o.setPacketRecords(-1);
        o.setSQL(QString::fromUtf8(s.sql));
        o.setResult(1);
        o.setResultDesc(2);
        o.setDefault(s.def);
        o.setOperator(TOperador::Contendo);
        // The label's name is rebuilt from the button's name: mid(10) drops the ten letters of
        // 'kxPesquisa', so 'kxPesquisaCor' finds 'L_DescCor'.
        o.setDescription(findChild<QLabel *>(QStringLiteral("L_Desc") + s.button->objectName().mid(10)));
        o.setMsgNotFound(QString::fromUtf8(s.notFound));
        // The code that is picked is returned into the field's edit.
        o.setReturn(s.edit);
    }
}
