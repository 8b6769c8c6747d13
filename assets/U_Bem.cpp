/*
 * Builds and runs the asset list window: a filter panel for company and active or written-off
 * state, a grid over a union query of the company's assets, and tool bar commands that insert,
 * edit, delete and cancel a manual write-off. LoadData checks that the session user may see some
 * kind of asset, picks a company and reads the list. Atualizar closes and reopens the list, while
 * AtualizarAlterados rereads only the assets changed since the last snapshot through DeltaRefresh.
 * The asset row's events are chained so the screen's handlers come before AssetSaveRules, and the
 * record screen TF_BemDetalhe, created last, chains its own on top. Long reads show a cancellable
 * progress dialog fed by the data set's fetch callback.
 */
#include "assets/U_Bem.h"

#include "assets/AssetSaveRules.h"
#include "assets/U_BemDetalhe.h"
#include "components/kxFiltro.h"
#include "data/Abort.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/DeltaRefresh.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "data/RecordName.h"
#include "framework/ClickAction.h"
#include "framework/CommandState.h"
#include "module/DatabaseRoutines.h"
#include "module/ErrorGuard.h"
#include "module/ModuleLocale.h"
#include "module/U_Global_Library.h"
#include "ui/DBGrid.h"
#include "ui/DBLookupComboBox.h"
#include "ui/GridWidths.h"
#include "ui/PromptService.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kavro;

namespace {

// Columns both branches share, in the same order; the written-off branch adds the
// exit note it left by.
QString branch(bool writtenOff)
{
    // Markers %1, %2 and %3 are filled per branch with values cast to the same types (varchar(8),
    // numeric(1), varchar(60)), so the columns of the UNION ALL agree.
    QString sql = QStringLiteral(
        "SELECT %1 SITUACAO,\n"
        "       B.ID_BEM, B.CODIGO_EMPRESA, B.SEQUENCIAL_ITEM_ENTRADA, B.CODIGO_BEM, B.DESCRICAO,\n"
        "       B.COMPLEMENTO, B.ID_CATEGORIA, B.ID_MARCA_BEM, B.ID_MODELO_BEM, B.NUMERO_SERIE,\n"
        "       B.NUMERO_NOTA, B.CODIGO_FORNECEDOR, B.DATA_AQUISICAO, B.VALOR_AQUISICAO,\n"
        "       B.VALOR_MERCADO, B.VALOR_BASE_DEPRECIACAO, B.VIDA_UTIL, B.TAXA_DEPRECIACAO,\n"
        "       B.VALOR_DEPRECIACAO_ACUMULADA, B.DEPRECIADO, B.CODIGO_OBJETO_CUSTO, B.ID_LOCAL,\n"
        "       B.RESPONSAVEL, B.DATA_BAIXA, B.USUARIO_BAIXA, B.ID_TIPO_BAIXA_BEM,\n"
        "       B.OBSERVACAO_BAIXA, B.USUARIO_CRIACAO, B.DATA_CRIACAO, B.ORIGEM,\n"
        "       B.OBSERVACAO_LOCAL, B.VALOR_BASE_CIAP, B.DATA_ATIVACAO, B.DATA_DEPRECIADO,\n"
        "       B.NUMERO_PLACA_REGISTRO, B.ID_INTEGRACAO_CONTABIL, B.NUMERO_PARCELA_CIAP,\n"
        "       B.VALOR_ORIGINAL_CIAP, B.ANO_FABRICACAO, B.DATA_INATIVACAO_CREDITO_PC,\n"
        "       CAST(NULL AS bytea) FOTO,\n"
        "       C.DESCRICAO DESC_CATEGORIA, C.CALCULAR_DEPRECIACAO, C.NAO_INFORMAR_DATA_ATIVACAO,\n"
        "       M.DESCRICAO DESC_MARCA, M.CODIGO_MARCA_BEM,\n"
        "       MD.DESCRICAO DESC_MODELO, MD.CODIGO_MODELO_BEM,\n"
        "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,\n"
        "       F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,\n"
        "       L.DESCRICAO DESC_LOCAL,\n"
        "       O.DESCRICAO DESC_OBJETO_CUSTO,\n"
        // Constant branches: the visibility filter reads each flag several times per row,
        // and a cast outside the CASE would build a new numeric every time.
        "       CASE WHEN FE.ID_BEM IS NULL THEN CAST(0 AS numeric(1)) ELSE CAST(1 AS numeric(1)) END VEICULO,\n"
        "       CASE WHEN OI.ID_BEM IS NULL THEN CAST(0 AS numeric(1)) ELSE CAST(1 AS numeric(1)) END EQUIPAMENTO,\n"
        "       NE.NOTA_ENTRADA,\n"
        "       T.DESCRICAO DESC_TIPO_BAIXA_BEM,\n"
        "       %2 BAIXA_MANUAL,\n"
        "       %3 NOTA_SAIDA\n"
        "  FROM KAVRO_FIS.BEM B\n"
        "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = B.CODIGO_EMPRESA\n"
        "  JOIN KAVRO_FIS.CATEGORIA C ON C.ID_CATEGORIA = B.ID_CATEGORIA\n"
        "  JOIN KAVRO_FIS.MARCA_BEM M ON M.ID_MARCA_BEM = B.ID_MARCA_BEM\n"
        "  JOIN KAVRO_FIS.MODELO_BEM MD ON MD.ID_MODELO_BEM = B.ID_MODELO_BEM\n"
        "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = B.CODIGO_FORNECEDOR\n"
        "  LEFT JOIN KAVRO_FIS.LOCAL L ON L.ID_LOCAL = B.ID_LOCAL\n"
        "  LEFT JOIN KAVRO_FIS.TIPO_BAIXA_BEM T ON T.ID_TIPO_BAIXA_BEM = B.ID_TIPO_BAIXA_BEM\n"
        "  LEFT JOIN KAVRO_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = B.CODIGO_OBJETO_CUSTO\n"
        // At most one vehicle and one equipment row per asset (unique keys).
        "  LEFT JOIN KAVRO_FRO.EQUIPAMENTO FE ON FE.ID_BEM = B.ID_BEM\n"
        "  LEFT JOIN KAVRO_MAN.OBJETO_INDUSTRIA OI ON OI.ID_BEM = B.ID_BEM\n"
        "  LEFT JOIN KAVRO_MAT.ITEM_ENTRADA IE ON IE.SEQUENCIAL_ITEM_ENTRADA = B.SEQUENCIAL_ITEM_ENTRADA\n"
        "  LEFT JOIN KAVRO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = IE.SEQUENCIAL_NOTA_ENTRADA\n");
    // Active branch: no exit note, so BAIXA_MANUAL is 0 and NOTA_SAIDA null; the condition :ATIVOS
    // = 'S' switches the whole branch off when "Ativos" is clear.
    if (!writtenOff) {
        sql = sql.arg(QStringLiteral("CAST('ATIVOS' AS varchar(8))"), QStringLiteral("CAST(0 AS numeric(1))"),
                      QStringLiteral("CAST(NULL AS varchar(60))"));
        sql += QStringLiteral(
            " WHERE B.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
            "   AND B.DATA_BAIXA IS NULL\n"
            "   AND :ATIVOS = 'S'\n");
        return sql;
    }
    sql = sql.arg(
        QStringLiteral("CAST('BAIXADOS' AS varchar(8))"),
        // Manual unless an exit note of a patrimony-controlled order wrote it off
        // (a sale 'B' or a transfer 'T').
        QStringLiteral(
            "CAST(CASE WHEN B.DATA_BAIXA IS NOT NULL AND NOT EXISTS (\n"
            "            SELECT 1\n"
            "              FROM KAVRO_MAT.ITEM_NOTA_SERVICO I2\n"
            "              JOIN KAVRO_MAT.NOTA_SAIDA N2 ON N2.SEQUENCIAL_NOTA_SAIDA = I2.SEQUENCIAL_NOTA_SAIDA\n"
            "              JOIN KAVRO_VEN.CATEGORIA_PEDIDO CP\n"
            "                ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = N2.SEQUENCIAL_CATEGORIA_PEDIDO\n"
            "             WHERE I2.ID_BEM = B.ID_BEM\n"
            "               AND CP.CONTROLE_PATRIMONIAL = 1\n"
            "               AND CP.OPERACAO_CONTROLE_PATRIMONIAL IN ('B', 'T'))\n"
            "            THEN 1 ELSE 0 END AS numeric(1))"),
        // "123  - R$ 1.234,50": the number format "9,999,999,990.00" with the separators
        // swapped; nothing when the asset left by no note.
        QStringLiteral(
            "CAST(CASE WHEN COALESCE(NS.NOTA_SAIDA, DEV.NOTA_SAIDA) IS NULL\n"
            "             AND COALESCE(NS.VALOR_TOTAL, DEV.VALOR_TOTAL) IS NULL THEN NULL\n"
            "            ELSE COALESCE(TRIM(CAST(COALESCE(NS.NOTA_SAIDA, DEV.NOTA_SAIDA) AS varchar)), '')\n"
            "                 || '  - R$ '\n"
            "                 || COALESCE(TRANSLATE(TO_CHAR(COALESCE(NS.VALOR_TOTAL, DEV.VALOR_TOTAL),\n"
            "                                               'FM9,999,999,990.00'), ',.', '.,'), '')\n"
            "       END AS varchar(60))"));
    // The exit note comes from a service note item that names the asset, or else from a return
    // note reached through the asset's ID_ITEM_NOTA_DEVOLUCAO, skipping return notes in state 'C'
    // or 'R'; the COALESCE above prefers the service note.
    sql += QStringLiteral(
        "  LEFT JOIN KAVRO_MAT.ITEM_NOTA_SERVICO INS ON INS.ID_BEM = B.ID_BEM\n"
        "  LEFT JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = INS.SEQUENCIAL_NOTA_SAIDA\n"
        "  LEFT JOIN (SELECT IND.ID_ITEM_NOTA_DEVOLUCAO, NSD.NOTA_SAIDA, NSD.VALOR_TOTAL\n"
        "               FROM KAVRO_MAT.ENTRADA_NOTA_DEVOLUCAO EN\n"
        "               JOIN KAVRO_MAT.ITEM_NOTA_DEVOLUCAO IND\n"
        "                 ON IND.ID_ENTRADA_NOTA_DEVOLUCAO = EN.ID_ENTRADA_NOTA_DEVOLUCAO\n"
        "               JOIN KAVRO_MAT.NOTA_DEVOLUCAO ND ON ND.ID_NOTA_DEVOLUCAO = EN.ID_NOTA_DEVOLUCAO\n"
        "               JOIN KAVRO_MAT.NOTA_SAIDA NSD ON NSD.SEQUENCIAL_NOTA_SAIDA = ND.SEQUENCIAL_NOTA_SAIDA\n"
        "              WHERE NSD.SITUACAO IS DISTINCT FROM 'C'\n"
        "                AND NSD.SITUACAO IS DISTINCT FROM 'R') DEV\n"
        "    ON DEV.ID_ITEM_NOTA_DEVOLUCAO = B.ID_ITEM_NOTA_DEVOLUCAO\n"
        " WHERE B.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND B.DATA_BAIXA IS NOT NULL\n"
        "   AND :BAIXADOS = 'S'\n");
    return sql;
}

// Wraps both branches, adds constant depreciation columns, keeps only the kinds of asset the
// session user's employee row may see and joins the company's CONSIDERA_DEPRECIACAO_ACUM. An asset
// that is both vehicle and equipment passes when either flag allows it. Both joins are inner, so a
// login without an employee row, or a company without a PARAMETRO_PATRIMONIO row, lists nothing.
QString buildMainStatement()
{
    return QStringLiteral(
               "SELECT /*PRG# 7686*/ TMP.*, PP.CONSIDERA_DEPRECIACAO_ACUM\n"
               "  FROM (SELECT CAST(NULL AS timestamp(0)) DATA_ACUMULADA,\n"
               "               CAST(0 AS numeric(15)) CALCULOU_DEPRECIACAO,\n"
               "               CAST(0 AS numeric(15,2)) TEMPO_RESIDUAL,\n"
               "               CAST(0 AS numeric(15,2)) VALOR_RESIDUAL,\n"
               "               CAST(0 AS numeric(15,2)) VALOR_TOTAL_DEPRECIACAO,\n"
               "               V.*\n"
               "          FROM (\n")
        + branch(false) + QStringLiteral("        UNION ALL\n") + branch(true)
        + QStringLiteral(
               "               ) V\n"
               "          JOIN KAVRO_RH.FUNCIONARIO FUNC ON FUNC.USERNAME = session_user\n"
               "         WHERE (V.EQUIPAMENTO = 1 AND FUNC.VISUALIZA_BENS_EQUIPAMENTOS = 1)\n"
               "            OR (V.VEICULO = 1 AND FUNC.VISUALIZA_BENS_VEICULOS = 1)\n"
               "            OR (V.VEICULO = 0 AND V.EQUIPAMENTO = 0 AND FUNC.VISUALIZA_BENS_PATRIMONIAIS = 1)\n"
               "       ) TMP\n"
               "  JOIN KAVRO_FIS.PARAMETRO_PATRIMONIO PP ON PP.CODIGO_EMPRESA = TMP.CODIGO_EMPRESA\n"
               " ORDER BY TMP.ID_BEM");
}

// Pads companies 0 to 9 with a leading zero so that ordering by the name text follows the code:
// "05 - …" sorts before "12 - …", where "5 - …" would come after it. Only companies for which
// PERMISSAO_EMPRESA returns 1 are listed.
const QString kEmpresaSql = QStringLiteral(
    "SELECT /*PRG# 7686*/ CODIGO_EMPRESA \"Código\",\n"
    "       CASE WHEN CODIGO_EMPRESA BETWEEN 0 AND 9 THEN '0' ELSE '' END\n"
    "       || CAST(CODIGO_EMPRESA AS varchar) || ' - ' || RAZAO_SOCIAL \"Nome\"\n"
    "  FROM KAVRO_FIS.EMPRESA\n"
    " WHERE KAVRO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n"
    " ORDER BY \"Nome\"");

// No row at all means the login is no employee's user, which VerificaVisualizacao reports
// separately.
const QString kVisualizacaoSql = QStringLiteral(
    " SELECT VISUALIZA_BENS_EQUIPAMENTOS \n"
    "       ,VISUALIZA_BENS_PATRIMONIAIS \n"
    "       ,VISUALIZA_BENS_VEICULOS \n"
    "   FROM KAVRO_RH.FUNCIONARIO WHERE USERNAME = session_user");

// Where the user's column widths of the list are kept.
const QString kGridWidthsKey = QStringLiteral("F_Bem/cxGrid1");
// Why "Novo" is off for a user who may not see assets (the tooltip says it).
const QString kSemVisualizacao = QStringLiteral("Você não tem permissão para visualizar Patrimônios.");
// Any row blocks the delete in Main_CDSBeforeDelete; columns 1 (note number) and 3 (company) go
// into the message.
const QString kNotaEntradaSql = QStringLiteral(
    "select b.id_item_entrada_bem, n.nota_entrada, n.data_entrada, n.codigo_empresa\n"
    "  from kavro_mat.item_entrada_bem b, kavro_mat.item_entrada i, kavro_mat.nota_Entrada n\n"
    " where n.sequencial_nota_entrada = i.sequencial_nota_entrada\n"
    "   and i.sequencial_item_entrada = b.sequencial_item_entrada\n"
    "   and n.codigo_empresa = :CODIGO_EMPRESA\n"
    "   and b.id_bem = :ID_BEM");

// Clears the four write-off columns; an affected count of 0 tells b_CancelarBaixaClick the asset
// was not found.
const QString kCancelaBaixaSql = QStringLiteral(
    " UPDATE /*PRG# 7686*/ KAVRO_FIS.BEM \n"
    "    SET DATA_BAIXA = NULL, USUARIO_BAIXA = NULL, ID_TIPO_BAIXA_BEM = NULL, OBSERVACAO_BAIXA = NULL \n"
    "  WHERE ID_BEM = :ID_BEM ");

// A row means at least one asset aggregated to this one is still written off, and only then is the
// user asked about cancelling those too.
const QString kAgregadosBaixadosSql = QStringLiteral(
    "SELECT 1\n"
    "  FROM KAVRO_FIS.BEM_AGREGADO A,  \n"
    "       KAVRO_FIS.BEM B            \n"
    " WHERE B.ID_BEM = A.ID_AGREGADO   \n"
    "   AND A.ID_BEM = :ID_BEM         \n"
    "   AND B.DATA_BAIXA IS NOT NULL   \n");

// Assets written by transactions the list's snapshot did not see (tracked by the
// database's triggers on the asset and the rows the list shows with it).
const QString kBensAlteradosSql = QStringLiteral(
    "SELECT ID_BEM\n"
    "  FROM KAVRO_FIS.BEM_ALTERACAO\n"
    " WHERE XID >= pg_snapshot_xmin(CAST(:SNAPSHOT AS pg_snapshot))\n"
    "   AND NOT pg_visible_in_snapshot(XID, CAST(:SNAPSHOT AS pg_snapshot))");

// Runs only after kAgregadosBaixadosSql found a row and the user answered Yes.
const QString kCancelaAgregadosSql =
    QStringLiteral("CALL kavro_fis.pkg_bem_cancelar_baixa_bem_agregados(:ID_BEM)");

// Columns shown but never written: joined descriptions, flags of other tables and the
// depreciation placeholders; the creation user and date are the database's.
const QStringList kNaoGravados = {
    QStringLiteral("RAZAO_SOCIAL_EMPRESA"), QStringLiteral("DESC_CATEGORIA"),
    QStringLiteral("DESC_MARCA"),           QStringLiteral("DESC_MODELO"),
    QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), QStringLiteral("DESC_LOCAL"),
    QStringLiteral("DESC_OBJETO_CUSTO"),    QStringLiteral("CODIGO_MARCA_BEM"),
    QStringLiteral("CODIGO_MODELO_BEM"),    QStringLiteral("USUARIO_CRIACAO"),
    QStringLiteral("DATA_CRIACAO"),         QStringLiteral("VALOR_RESIDUAL"),
    QStringLiteral("EQUIPAMENTO"),          QStringLiteral("NOTA_ENTRADA"),
    QStringLiteral("DATA_ACUMULADA"),       QStringLiteral("DESC_TIPO_BAIXA_BEM"),
    QStringLiteral("VEICULO"),              QStringLiteral("EQUIPAMENTO"),
    QStringLiteral("SITUACAO"),             QStringLiteral("CALCULOU_DEPRECIACAO"),
    QStringLiteral("VALOR_TOTAL_DEPRECIACAO"), QStringLiteral("CALCULAR_DEPRECIACAO"),
    QStringLiteral("TEMPO_RESIDUAL"),
    // A blank placeholder: the record screen reads and writes the photo itself.
    QStringLiteral("FOTO"),
};

// Appends mine after whatever handler the slot already holds, so handlers run in the order they
// were chained; the previous handler is captured by value and survives the reassignment. An empty
// previous handler is skipped.
void chain(DataSetEvent &slot, DataSetEvent mine)
{
    DataSetEvent before = slot;
    slot = [before, mine](DataSet &ds) {
        if (before)
            before(ds);
        mine(ds);
    };
}

// Text colours of the grid: active rows blue, every other row red.
const QColor kAzul(0, 0, 255);
const QColor kVermelho(255, 0, 0);

} // namespace

// Built on the first call and reused by every window afterwards.
const QString &TF_Bem::mainStatement()
{
    static const QString sql = buildMainStatement();
    return sql;
}

TF_Bem::TF_Bem(QWidget *parent)
    : TCF_EntryGrid7(parent)
{
    setObjectName(QStringLiteral("F_Bem"));
    setWindowTitle(QStringLiteral("Bem"));
    Connection &connection = MainConnection();

    // Data chain of the list.
    Main_QRY->setConnection(&connection);
    Main_QRY->setSql(mainStatement());
    // Empty until the first refresh: the first opening lists nothing.
    Main_QRY->setParam(QStringLiteral("CODIGO_EMPRESA"), QVariant(QMetaType::fromType<double>()));
    Main_QRY->setParam(QStringLiteral("ATIVOS"), QVariant(QMetaType::fromType<QString>()));
    Main_QRY->setParam(QStringLiteral("BAIXADOS"), QVariant(QMetaType::fromType<QString>()));
    Main_QRY->events.afterOpen = [this](DataSet &ds) { Main_QRYAfterOpen(ds); };
    // Changes are written to KAVRO_FIS.BEM whatever tables the select joins.
    Main_DSP->setTableNameHandler([] { return QStringLiteral("KAVRO_FIS.BEM"); });
    RecordName::set(*Main_CDS, {QStringLiteral("Bem"), QStringLiteral("CODIGO_BEM"), false});

    // Company list: the companies the user may work in, by name.
    qryEmpresa = new Query(&connection, this);
    qryEmpresa->setObjectName(QStringLiteral("qryEmpresa"));
    qryEmpresa->setSql(kEmpresaSql);
    dspEmpresa = new Provider(qryEmpresa, this);
    dspEmpresa->setObjectName(QStringLiteral("dspEmpresa"));
    cdsEmpresa = new ClientDataSet(this);
    cdsEmpresa->setObjectName(QStringLiteral("cdsEmpresa"));
    cdsEmpresa->setProvider(dspEmpresa);
    dsEmpresa = new DataSource(cdsEmpresa, this);
    dsEmpresa->setObjectName(QStringLiteral("dsEmpresa"));

    // Tool bar: no "Localiza" here; "Cancelar Baixa" after a divider.
    setToolVisible(B_Localiza, false);
    addToolSeparator(QStringLiteral("ToolButton3"));
    b_CancelarBaixa = addToolButton(QStringLiteral("b_CancelarBaixa"), QStringLiteral("&Cancelar Baixa"),
                                    QStringLiteral("Cancelar Baixa Manual"));
    // Hidden until the current row is a manual write-off; Main_CDSAfterScroll decides.
    setToolVisible(b_CancelarBaixa, false);
    setClickAction(b_CancelarBaixa, [this] { b_CancelarBaixaClick(); });
    setClickAction(B_Novo, [this] { B_NovoClick(); });
    setClickAction(B_Altera, [this] { B_AlteraClick(); });
    setClickAction(B_Exclui, [this] { B_ExcluiClick(); });

    // Filter panel: company and the two check boxes.
    kxFiltro1 = new TkxFiltro(clientArea());
    kxFiltro1->setObjectName(QStringLiteral("kxFiltro1"));
    kxFiltro1->MerivantOptions()->setMainTable(Main_CDS);
    kxFiltro1->MerivantOptions()->setShowMessage(false);
    kxFiltro1->OnParam = [this](TkxFiltro *) { kxFiltro1Param(); };
    lblEmpresa = new QLabel(QStringLiteral("Empresa"), kxFiltro1);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    dblEmpresa = new DBLookupComboBox(kxFiltro1);
    dblEmpresa->setObjectName(QStringLiteral("dblEmpresa"));
    dblEmpresa->setListSource(dsEmpresa);
    dblEmpresa->setKeyField(QStringLiteral("Código"));
    dblEmpresa->setListField(QStringLiteral("Nome"));
    dblEmpresa->setMinimumWidth(300);
    lblEmpresa->setBuddy(dblEmpresa);
    CheckBox1 = new QCheckBox(QStringLiteral("Ativos"), kxFiltro1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    CheckBox1->setStyleSheet(QStringLiteral("QCheckBox { color: #0000FF; font-weight: bold; }"));
    CheckBox2 = new QCheckBox(QStringLiteral("Baixados"), kxFiltro1);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(false);
    CheckBox2->setStyleSheet(QStringLiteral("QCheckBox { color: #FF0000; font-weight: bold; }"));
    // Each click rereads the whole list at once with the new state filter, keeping the current
    // asset when it is still listed.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { runGuarded([this] { Atualizar(); }); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { runGuarded([this] { Atualizar(); }); });
    // Another company chosen shows that company's assets at once, as the check boxes do.
    connect(dblEmpresa, &DBLookupComboBox::keyChosen, this, [this] { runGuarded([this] { Atualizar(); }); });
    kxFiltro1->addControl(lblEmpresa);
    kxFiltro1->addControl(dblEmpresa);
    kxFiltro1->addControl(CheckBox1);
    kxFiltro1->addControl(CheckBox2);
    kxFiltro1->addControl(new QWidget(kxFiltro1), 1);
    clientLayout()->addWidget(kxFiltro1);

    // Grid.
    cxGrid1 = new DBGrid(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->addColumn(QStringLiteral("CODIGO_BEM"), QStringLiteral("Código"), 82);
    cxGrid1->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 230);
    cxGrid1->addColumn(QStringLiteral("NUMERO_PLACA_REGISTRO"), QStringLiteral("Nr.Placa(Registro)"), 127);
    cxGrid1->addColumn(QStringLiteral("DESC_CATEGORIA"), QStringLiteral("Categoria"), 125);
    cxGrid1->addColumn(QStringLiteral("DESC_MARCA"), QStringLiteral("Marca"), 114);
    cxGrid1->addColumn(QStringLiteral("DESC_MODELO"), QStringLiteral("Modelo"), 107);
    cxGrid1->addColumn(QStringLiteral("SITUACAO")).visible = false;
    cxGrid1->addColumn(QStringLiteral("DATA_AQUISICAO"), QStringLiteral("Data Aquisição"), 111);
    cxGrid1->addColumn(QStringLiteral("DATA_ATIVACAO"), QStringLiteral("Data Ativação"), 101);
    // The description takes what the window has left, so every column and the total show
    // at once; the other widths are the user's, kept from the last run.
    restoreColumnWidths(*cxGrid1, kGridWidthsKey);
    // Does nothing while the description column is unknown to the model (columnOf below 0) or the
    // header has fewer sections than that index.
    const auto stretchDescription = [grid = cxGrid1] {
        const int column = grid->dataModel()->columnOf(u"DESCRICAO");
        if (column >= 0 && column < grid->horizontalHeader()->count())
            grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    };
    // A new reading of the rows lays the header out again.
    connect(cxGrid1->dataModel(), &QAbstractItemModel::modelReset, this, stretchDescription);
    // Applied once now for the columns just added; each later model reset applies it again.
    stretchDescription();
    cxGrid1->setHeaderAlignment(Qt::AlignCenter);
    cxGrid1->setFooterVisible(true);
    GridSummary total;
    // The footer's total counts rows under the activation date column.
    total.columnField = QStringLiteral("DATA_ATIVACAO");
    total.kind = GridSummary::Kind::Count;
    total.format = QStringLiteral("Total: ,0");
    cxGrid1->addSummary(total);
    // Selected rows take the style sheet's white on #0A246A; the others blue or red.
    cxGrid1->setCellStyle([](const GridRow &row, const GridColumn &, CellColors &colors) {
        // Any SITUACAO other than "ATIVOS", including the written-off branch's "BAIXADOS", paints
        // the row red.
        colors.text = row.value(u"SITUACAO").toString() == QLatin1String("ATIVOS") ? kAzul : kVermelho;
    });
    cxGrid1->setDataSource(Main_DTS);
    // A double click acts as "Altera" and opens the record screen on that row.
    connect(cxGrid1, &DBGrid::cellDoubleClicked, this, [this] { B_Altera->click(); });
    clientLayout()->addWidget(cxGrid1, 1);

    setReportLink(cxGrid1);
    PrintPageSetup = GridPageSetup::letter();
    // A4 where the module's locale measures in millimetres (pt-BR); Letter stays in the
    // preview's page setup for whoever prints on it.
    if (moduleLocale().measurementSystem() == QLocale::MetricSystem)
        PrintPageSetup.pageSize = QPageSize(QPageSize::A4);

    // Events of the asset row: the screen's own, then the save rules. The record screen
    // is created afterwards so that it can chain its own on top of these.
    m_rules = new AssetSaveRules(*this);
    // Chaining order is running order: AssetSaveRules' insert defaults, depreciation on edit and
    // checks before post, then the screen's delete confirmation and button update.
    chain(Main_CDS->events.afterInsert, [this](DataSet &ds) { m_rules->Main_CDSAfterInsert(ds); });
    chain(Main_CDS->events.afterEdit, [this](DataSet &ds) { m_rules->AtualizaDepreciacao(ds); });
    chain(Main_CDS->events.beforePost, [this](DataSet &ds) { m_rules->Main_CDSBeforePost(ds); });
    chain(Main_CDS->events.beforeDelete, [this](DataSet &ds) { Main_CDSBeforeDelete(ds); });
    chain(Main_CDS->events.afterScroll, [this](DataSet &) { Main_CDSAfterScroll(); });
    // Matches changed assets by ID_BEM using kBensAlteradosSql against the snapshot of the last
    // full read.
    m_delta = std::make_unique<DeltaRefresh>(*Main_CDS, *Main_QRY, QStringLiteral("ID_BEM"), kBensAlteradosSql);
    // A full read closes any leftover progress dialog, tells the delta refresh a new snapshot
    // begins and restarts the clock that FetchProgress measures its delay from.
    chain(Main_CDS->events.beforeOpen, [this](DataSet &) {
        EndProgress();
        m_delta->noteFullRead();
        m_fetchClock.start();
    });
    // A reset or a removed row can change the current row too, so the "Cancelar Baixa" button is
    // recomputed then as well.
    connect(Main_CDS, &DataSet::reset, this, [this] { Main_CDSAfterScroll(); });
    connect(Main_CDS, &DataSet::rowRemoved, this, [this] { Main_CDSAfterScroll(); });
    Main_CDS->setFetchProgress([this](qint64 rows) { FetchProgress(rows); });

    if (Global_Library)
        cxGrid1->setGridStyles(Global_Library->Default);

    m_detalhe = new TF_BemDetalhe(*this);
    resize(1000, 600);
}

TF_Bem::~TF_Bem()
{
    // Saved while the grid still exists, before anything below is torn down.
    saveColumnWidths(*cxGrid1, kGridWidthsKey);
    // The data goes first, without the rules, then the record screen.
    Main_CDS->events = DataSetEvents();
    Main_CDS->setFetchProgress(nullptr);
    // Disconnects reset and rowRemoved, so closing the data cannot call Main_CDSAfterScroll on a
    // window being destroyed.
    disconnect(Main_CDS, nullptr, this, nullptr);
    // Closed with the events already cleared, so no rule or screen handler runs during the close.
    runGuarded([this] { Main_CDS->close(); });
    delete m_detalhe;
    m_detalhe = nullptr;
    delete m_rules;
    m_rules = nullptr;
}

// Null when the company list is closed or empty; SetParams then passes a null number, and
// CODIGO_EMPRESA = NULL matches no asset.
QVariant TF_Bem::companyCode() const
{
    if (!cdsEmpresa->isActive() || cdsEmpresa->isEmpty())
        return {};
    return cdsEmpresa->value(u"Código");
}

QString TF_Bem::companyName() const
{
    if (!cdsEmpresa->isActive() || cdsEmpresa->isEmpty())
        return {};
    return cdsEmpresa->value(u"Nome").toString();
}

void TF_Bem::setToolVisible(QToolButton *button, bool visible)
{
    // A widget in a tool bar is shown and hidden through its action.
    for (QAction *action : ToolBar1->actions()) {
        if (ToolBar1->widgetForAction(action) == button) {
            action->setVisible(visible);
            return;
        }
    }
    // A button that is not a widget of ToolBar1 is hidden directly.
    button->setVisible(visible);
}

void TF_Bem::LoadData()
{
    TCF_EntryGrid7::LoadData();
    // Without any view permission the filter stays disabled and the list is never read.
    if (!VerificaVisualizacao())
        return;
    m_semPermissao = false;
    kxFiltro1->setEnabled(true);
    SelecionaEmpresa();
    Atualizar();
}

// True when any of the three flags is non-zero. With no employee row every flag reads false,
// commands are disabled and the warning names the login.
bool TF_Bem::VerificaVisualizacao()
{
    const Result r = Main_QRY->connection()->exec(kVisualizacaoSql);
    auto flag = [&](const char *column) {
        return r.rowCount() > 0 && r.value(0, QString::fromLatin1(column)).toDouble() != 0;
    };
    if (flag("visualiza_bens_equipamentos") || flag("visualiza_bens_patrimoniais") || flag("visualiza_bens_veiculos"))
        return true;
    m_semPermissao = true;
    // Main_CDSAfterOpen repeats this while m_semPermissao is set.
    setCommandEnabled(B_Novo, false, kSemVisualizacao);
    Novo1->setEnabled(false);
    kxFiltro1->setEnabled(false);
    QString text = QStringLiteral(
        "Atenção! Você não tem permissão para visualizar Patrimônios.\n"
        "Verifique suas permissões no Cadastro de Entidades - Funcionários - Aba \"Permissões\" -> \"Patrimônio\"");
    // A login nobody made an employee of: say which row is missing and who makes it.
    if (r.rowCount() == 0)
        text += QStringLiteral("\nO login \"%1\" não é usuário de nenhum funcionário (kavro_rh.funcionario); "
                               "o administrador o cadastra com scripts/add-login.")
                    .arg(Main_QRY->connection()->userName());
    PromptService::instance().warning(text, QStringLiteral("Atenção"));
    return false;
}

void TF_Bem::SelecionaEmpresa()
{
    // Reopened so the list reflects the companies the user may work in now, then the session's
    // company is selected.
    cdsEmpresa->close();
    cdsEmpresa->open();
    dblEmpresa->setKeyValue(CurrentCompany(*Main_QRY->connection()));
    // The session's company is not one of the user's: the first by name.
    if (dblEmpresa->currentText().isEmpty() && !cdsEmpresa->isEmpty())
        dblEmpresa->setKeyValue(cdsEmpresa->valueAt(0, cdsEmpresa->fieldByName(u"Código").index()));
}

// The check boxes become 'S' or 'N' for the :ATIVOS and :BAIXADOS switches of the two branches;
// with both clear the list is empty. The company goes as a double, or as a null double when none
// is chosen.
void TF_Bem::SetParams()
{
    const QVariant company = companyCode();
    Main_QRY->setParam(QStringLiteral("CODIGO_EMPRESA"),
                       company.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(company.toDouble()));
    Main_QRY->setParam(QStringLiteral("ATIVOS"), CheckBox1->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    Main_QRY->setParam(QStringLiteral("BAIXADOS"), CheckBox2->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
}

// 0 when there is no current row; Relocaliza passes it to locate like any id.
QVariant TF_Bem::currentIdBem() const
{
    if (Main_CDS->isActive() && !Main_CDS->isEmpty())
        return Main_CDS->value(u"ID_BEM");
    return 0;
}

// Falls back to the first row when the asset is no longer listed, for example after a filter
// change.
void TF_Bem::Relocaliza(const QVariant &idBem)
{
    if (!Main_CDS->locate(QStringLiteral("ID_BEM"), idBem))
        Main_CDS->first();
}

// The current asset's id is taken before the close so the cursor returns to it after the reread.
void TF_Bem::Atualizar()
{
    const QVariant idBem = currentIdBem();
    Main_CDS->close();
    SetParams();
    Main_CDS->open();
    Relocaliza(idBem);
}

// Parameters are set first so a partial reread uses the current filter; when refresh returns false
// the whole list is read again through Atualizar instead.
void TF_Bem::AtualizarAlterados()
{
    const QVariant idBem = currentIdBem();
    SetParams();
    if (!m_delta->refresh()) {
        Atualizar();
        return;
    }
    Relocaliza(idBem);
}

// Gives the filter panel the same parameters Atualizar uses.
void TF_Bem::kxFiltro1Param()
{
    SetParams();
}

void TF_Bem::Main_QRYAfterOpen(DataSet &dataSet)
{
    // ID_BEM identifies the row to write, and the kNaoGravados columns are flagged so they are
    // left out of writes.
    SetFlagKey(dataSet, {QStringLiteral("ID_BEM")});
    SetFlagField(dataSet, kNaoGravados);
}

void TF_Bem::Main_CDSAfterOpen()
{
    TCF_EntryGrid7::Main_CDSAfterOpen();
    if (m_semPermissao) {
        setCommandEnabled(B_Novo, false, kSemVisualizacao);
        Novo1->setEnabled(false);
    }
    // Display formats per group of fields: amounts at 2 decimals, CIAP values at 3, residual time
    // with up to 2.
    static const struct
    {
        const char *format;
        std::initializer_list<const char *> fields;
    } formats[] = {
        {"##,###,##0.00",
         {"VALOR_AQUISICAO", "VALOR_MERCADO", "VALOR_BASE_DEPRECIACAO", "VALOR_RESIDUAL",
          "VALOR_DEPRECIACAO_ACUMULADA"}},
        {"##0.00", {"TAXA_DEPRECIACAO"}},
        {",0.##", {"TEMPO_RESIDUAL"}},
        {",0.00", {"VALOR_TOTAL_DEPRECIACAO"}},
        {",0.000", {"VALOR_BASE_CIAP", "VALOR_ORIGINAL_CIAP"}},
    };
    for (const auto &f : formats) {
        for (const char *name : f.fields)
            Main_CDS->fieldByName(QString::fromLatin1(name)).setDisplayFormat(QString::fromLatin1(f.format));
    }
    // The read is over, so any progress dialog still shown is closed here.
    EndProgress();
}

void TF_Bem::Main_CDSAfterPost()
{
    // The list's own step (command states), then the rules: aggregated write-off,
    // apply and refresh.
    TCF_EntryGrid7::Main_CDSAfterPost();
    m_rules->Main_CDSAfterPost(*Main_CDS);
}

void TF_Bem::Main_CDSAfterDelete()
{
    TCF_EntryGrid7::Main_CDSAfterDelete();
    // Applied at once, so a confirmed delete reaches the database without waiting for another
    // save.
    Main_CDS->applyUpdates(-1);
}

void TF_Bem::Main_CDSAfterScroll()
{
    // The button shows only on a manual write-off: BAIXA_MANUAL is 0 in the active branch and, in
    // the written-off branch, 1 unless an exit note of a patrimony-controlled order wrote the
    // asset off.
    bool manual = false;
    if (Main_CDS->isActive() && !Main_CDS->isEmpty()) {
        if (Field *f = Main_CDS->findField(u"BAIXA_MANUAL"))
            manual = f->asInteger() == 1;
    }
    setToolVisible(b_CancelarBaixa, manual);
}

void TF_Bem::B_NovoClick()
{
    // After "Limpar Filtro" the list is closed: the new asset goes into a live list.
    if (!Main_CDS->isActive())
        Atualizar();
    Main_CDS->insert();
    ShowBemDetalhe();
}

void TF_Bem::B_AlteraClick()
{
    Main_CDS->edit();
    ShowBemDetalhe();
}

void TF_Bem::ShowBemDetalhe()
{
    // Modal; returns only when the record screen closes.
    m_detalhe->exec();
    // Nothing stays half-edited behind a closed record: a later move would post it. A row
    // posted but never applied (a save that failed and was then abandoned) is taken back
    // too, so the list never shows an asset the database does not hold.
    if (Main_CDS->isEditing())
        Main_CDS->cancel();
    if (Main_CDS->hasChanges())
        Main_CDS->cancelUpdates();
}

void TF_Bem::B_ExcluiClick()
{
    // Runs Main_CDSBeforeDelete first, whose Abort leaves the row in place.
    Main_CDS->deleteRecord();
}

void TF_Bem::Main_CDSBeforeDelete(DataSet &dataSet)
{
    const Result r = Main_QRY->connection()->exec(
        kNotaEntradaSql, {{QStringLiteral("CODIGO_EMPRESA"), dataSet.value(u"CODIGO_EMPRESA")},
                          {QStringLiteral("ID_BEM"), dataSet.value(u"ID_BEM")}});
    // An asset tied to an entry invoice item of this company cannot be deleted at all, whatever
    // the user answers.
    if (r.rowCount() > 0) {
        PromptService::instance().error(
            QStringLiteral("Não é permitido a exclusão do Bem, pois está relacionado a um item de Nota de Entrada "
                           "de Materiais.\n Empresa:")
            + r.value(0, 3).toString() + QStringLiteral(", Documento: ") + r.value(0, 1).toString());
        throw Abort();
    }
    // A delete cannot be taken back: one stray click must not be enough, so Enter says No.
    const QString pergunta = QStringLiteral("Excluir o bem %1 – %2?")
                                 .arg(dataSet.value(u"CODIGO_BEM").toString(), dataSet.value(u"DESCRICAO").toString());
    // Only an explicit Yes goes on to the delete, which Main_CDSAfterDelete then applies.
    if (PromptService::instance().question(pergunta, false, PromptService::Answer::No) != PromptService::Answer::Yes)
        throw Abort();
}

void TF_Bem::b_CancelarBaixaClick()
{
    if (!Main_CDS->isActive() || Main_CDS->isEmpty())
        return;
    const QString descricao = Main_CDS->value(u"DESCRICAO").toString();
    if (PromptService::instance().question(QStringLiteral("Deseja cancelar a baixa do bem \"") + descricao
                                           + QStringLiteral("\" ?"))
        != PromptService::Answer::Yes)
        return;
    // Every step below is about this asset, wherever the refresh leaves the cursor.
    const QVariant idBem = Main_CDS->value(u"ID_BEM");
    const Params id{{QStringLiteral("ID_BEM"), idBem}};
    Connection &connection = *Main_QRY->connection();
    // The affected count is kept before the refresh, because the refresh can move the cursor away
    // from this asset.
    const qint64 cancelled = connection.exec(kCancelaBaixaSql, id).affectedRows();
    // Refreshed even when nothing was updated, so an asset that vanished also leaves the list.
    AtualizarAlterados();
    if (cancelled == 0) {
        // Deleted by another user, or outside this login's companies, since the list was read.
        PromptService::instance().warning(QStringLiteral("Registro não encontrado ou alterado por outro usuário"));
        return;
    }
    // With no aggregated asset still written off there is nothing more to ask.
    if (connection.exec(kAgregadosBaixadosSql, id).rowCount() == 0)
        return;
    if (PromptService::instance().question(QStringLiteral("Deseja cancelar a baixa dos bens agregados?"))
        != PromptService::Answer::Yes)
        return;
    connection.exec(kCancelaAgregadosSql, id);
    // A second partial refresh shows the aggregated assets back as active.
    AtualizarAlterados();
}

void TF_Bem::FetchProgress(qint64 rows)
{
    // Called after each batch with the rows read so far; a count that is not a multiple of the
    // batch size marks the last, short batch. With batches of 500, 1000 is not last and 1234 is; a
    // read ending exactly on a multiple is closed by Main_CDSAfterOpen.
    const bool lastBatch = rows % Main_CDS->fetchBatchSize() != 0;
    if (!m_progress) {
        // The dialog appears only once the read has lasted m_progressDelay and more batches are
        // coming, so short reads show nothing.
        if (lastBatch || !m_fetchClock.isValid() || m_fetchClock.elapsed() < m_progressDelay)
            return;
        auto *dialog = new QProgressDialog(this);
        dialog->setObjectName(QStringLiteral("ProgressoBens"));
        dialog->setWindowTitle(windowTitle());
        dialog->setCancelButtonText(QStringLiteral("Cancelar"));
        // A range of 0 to 0 shows a busy bar, since the total number of rows is not known.
        dialog->setRange(0, 0);
        dialog->setMinimumDuration(0);
        dialog->setWindowModality(Qt::ApplicationModal);
        // Neither closes nor resets by itself; only EndProgress removes it.
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        m_progress = dialog;
    }
    m_progress->setLabelText(QStringLiteral("Lendo os bens... %1").arg(formatCount(rows)));
    m_progress->show();
    // The window repaints and "Cancelar" can be pressed; the dialog is modal, so no
    // other command of the module runs meanwhile.
    QCoreApplication::processEvents();
    // m_progress is tested again because the events processed above may already have ended the
    // progress.
    if (m_progress && m_progress->wasCanceled()) {
        EndProgress();
        // Abort stops the read in the middle of fetching.
        throw Abort();
    }
    if (lastBatch)
        EndProgress();
}

void TF_Bem::B_PrintClick()
{
    // The title names the states shown; with both boxes clear it says "Nenhuma situação".
    const QString situacao = CheckBox1->isChecked() && CheckBox2->isChecked() ? QStringLiteral("Ativos e Baixados")
                             : CheckBox1->isChecked()                       ? QStringLiteral("Ativos")
                             : CheckBox2->isChecked()                       ? QStringLiteral("Baixados")
                                                                            : QStringLiteral("Nenhuma situação");
    const QDateTime now = QDateTime::currentDateTime();
    PrintPageSetup.title = QStringLiteral("%1 - Empresa %2 - %3 - %4 %5 - Usuário: %6")
                               .arg(windowTitle(), companyName(), situacao, formatDate(now.date()),
                                    now.time().toString(QStringLiteral("HH:mm")), CurrentUser(*Main_QRY->connection()));
    TCF_EntryGrid7::B_PrintClick();
}

void TF_Bem::EndProgress()
{
    if (m_progress) {
        m_progress->hide();
        // deleteLater lets any pending events of the dialog finish before it is destroyed; the
        // pointer is cleared so the next read creates a fresh dialog.
        m_progress->deleteLater();
        m_progress = nullptr;
    }
}
