/*
 * Builds the "Lubrificante Equipamento" form over the data source it is given. Two code rows
 * (lubricant and lubrication point) are made by codeRow, each with its lookup button and
 * description. Plain edits and date edits are then bound to the other fields, and everything is
 * laid out in one form. The dialog only creates and binds widgets: values are read and written
 * through the source's fields by the bound controls.
 */
#include "equipment/U_BemEquipamentoLubrificante.h"

#include "components/kxDBEdit.h"
#include "components/kxPesquisa.h"
#include "module/DatabaseRoutines.h"
#include "ui/DBDateEdit.h"
#include "ui/DBEdit.h"
#include "ui/DBText.h"

#include <QFormLayout>
#include <QHBoxLayout>

using namespace kavro;

namespace {

// The widgets of one code row. row is the parent of the other three and is what goes into the
// form.
struct CodeRow
{
    TkxDBEdit *edit;
    TkxPesquisa *button;
    DBText *description;
    QWidget *row;
};

// A code edit, its lookup button (code in column 2, description in column 1) and the
// description it shows.
CodeRow codeRow(const QString &name, DataSource *source, const QString &codeField, const QString &descriptionField,
                const QString &statement, const QString &notFound, QWidget *parent)
{
    CodeRow r;
    r.row = new QWidget(parent);
    r.edit = new TkxDBEdit;
    r.edit->setParent(r.row);
    r.edit->setObjectName(QStringLiteral("DBE_") + name);
    // Bound to the code field and set to accept numbers, matching the numeric codes the lookup
    // returns.
    r.edit->bind(source, codeField);
    r.edit->MerivantOptions()->setNumber(true);
    r.edit->setMaximumWidth(110);
    r.button = new TkxPesquisa(r.row);
    r.button->setObjectName(QStringLiteral("kxPesquisa") + name);
    r.button->setText(QStringLiteral("..."));
    r.button->setToolTip(QStringLiteral("Pesquisar (F3)"));
    r.description = new DBText(source, descriptionField, r.row);
    r.description->setObjectName(QStringLiteral("L_Desc") + name);
    r.description->setMinimumWidth(240);
    // The lookup runs its statement on the main connection. It puts column 2 into the edit and
    // column 1 into the description. With "SELECT ... "Descrição", ... "Código"", the code lands
    // in the edit and the name in the label.
    TMerivant &o = *r.button->MerivantOptions();
    o.setConnection(&MainConnection());
    o.setSQL(statement);
    o.setResult(2);
    o.setResultDesc(1);
    o.setDefault(1);
    o.setDescription(r.description);
    o.setMsgNotFound(notFound);
    o.setReturn(r.edit);
    auto *layout = new QHBoxLayout(r.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(r.edit);
    layout->addWidget(r.button);
    layout->addWidget(r.description, 1);
    return r;
}

} // namespace

TF_BemEquipamentoLubrificante::TF_BemEquipamentoLubrificante(DataSource *source, QWidget *parent)
    : TCF_DetailGrid7(parent)
{
    setObjectName(QStringLiteral("F_BemEquipamentoLubrificante"));
    setWindowTitle(QStringLiteral("Lubrificante Equipamento"));
    QWidget *area = clientArea();

    // Joins each lubricant with its material to show the material name, cut to 60 characters. The
    // description comes first and the code second, the order codeRow expects.
    const CodeRow lubrificante = codeRow(
        QStringLiteral("Lubrificante"), source, QStringLiteral("CODIGO_LUBRIFICANTE"),
        QStringLiteral("DESCRICAO_LUBRIFICANTE"),
        QStringLiteral("SELECT /*PRG# 7700*/ SUBSTR(MA.NOME, 1, 60) \"Descrição\", LUB.CODIGO_LUBRIFICANTE \"Código\"\n"
                       "  FROM KAVRO_MAN.LUBRIFICANTE LUB, KAVRO_MAT.MATERIAL MA\n"
                       " WHERE MA.CODIGO_MATERIAL = LUB.CODIGO_MATERIAL"),
        QStringLiteral("Lubrificante Não Encontrado"), area);
    DBE_Lubrificante = lubrificante.edit;
    kxPesquisaLubrificante = lubrificante.button;
    L_DescLubrificante = lubrificante.description;
    // Same column order as the lubricant statement: description first, code second.
    const CodeRow ponto = codeRow(
        QStringLiteral("Ponto"), source, QStringLiteral("CODIGO_PONTO_LUBRIFICACAO"), QStringLiteral("DESCRICAO_PONTO"),
        QStringLiteral("SELECT /*PRG# 7700*/ DESCRICAO \"Descrição\", CODIGO_PONTO_LUBRIFICACAO \"Código\"\n"
                       "  FROM KAVRO_MAN.PONTO_LUBRIFICACAO"),
        QStringLiteral("Ponto Não Encontrado"), area);
    DBE_Ponto = ponto.edit;
    kxPesquisaPonto = ponto.button;
    L_DescPonto = ponto.description;

    // Both helpers bind a new control of the client area to a field of the same source. Number
    // edits are 110 pixels wide at most and date edits 130.
    auto edit = [&](const char *name, const char *field) {
        auto *e = new DBEdit(source, QString::fromLatin1(field), area);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(110);
        return e;
    };
    auto date = [&](const char *name, const char *field) {
        auto *e = new DBDateEdit(source, QString::fromLatin1(field), area);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(130);
        return e;
    };
    DBE_Quantidade = edit("DBE_Quantidade", "QUANTIDADE");
    DBE_DataBaseTroca = date("DBE_DataBaseTroca", "DATA_BASE_TROCA");
    DBE_UltimaTroca = date("DBE_UltimaTroca", "ULTIMA_TROCA");
    DBE_PeriodoTroca = edit("DBE_PeriodoTroca", "PERIODO_TROCA");
    DBE_DataBaseVistoria = date("DBE_DataBaseVistoria", "DATA_BASE_VISTORIA");
    DBE_UltimaVistoria = date("DBE_UltimaVistoria", "ULTIMA_VISTORIA");
    DBE_PeriodoVistoria = edit("DBE_PeriodoVistoria", "PERIODO_VISTORIA");
    DBE_Alerta = edit("DBE_Alerta", "ALERTA");

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Lubrificante"), lubrificante.row);
    form->addRow(QStringLiteral("Ponto"), ponto.row);
    form->addRow(QStringLiteral("Quantidade"), DBE_Quantidade);
    form->addRow(QStringLiteral("Data Base Troca"), DBE_DataBaseTroca);
    form->addRow(QStringLiteral("Última Troca"), DBE_UltimaTroca);
    form->addRow(QStringLiteral("Período Troca"), DBE_PeriodoTroca);
    form->addRow(QStringLiteral("Data Base Vistoria"), DBE_DataBaseVistoria);
    form->addRow(QStringLiteral("Última Vistoria"), DBE_UltimaVistoria);
    form->addRow(QStringLiteral("Período Vistoria"), DBE_PeriodoVistoria);
    form->addRow(QStringLiteral("Alerta"), DBE_Alerta);
    // The stretch keeps the form at the top when the dialog is taller than its rows.
    clientLayout()->addLayout(form);
    clientLayout()->addStretch();
    resize(520, 420);
}
