/*
 * Sets up the Lubrificante list, whose rows are edited in their own detail form built on the same
 * data source. Inclui, Modifica (also on double-click) and Exclui are given to the data control.
 * The list is not written after a post, since writeOnPost is false. Before each post, the
 * lubricant and lubrication point codes held in the row are turned into the keys the row stores.
 */
#include "equipment/LubrificantePage.h"

#include "data/DataSet.h"
#include "equipment/U_BemEquipamentoLubrificante.h"
#include "framework/C_Global_Form7.h"
#include "framework/kxDataControl.h"
#include "module/DatabaseRoutines.h"
#include "ui/DBGrid.h"

#include <QToolButton>

using namespace kavro;

LubrificantePage::LubrificantePage(EquipmentRecordHost &host, QWidget *parent)
    : MaintenanceListPage(
          host,
          {QStringLiteral("Lubrificante"), QStringLiteral("Lubrificante"),
           QStringLiteral("SELECT /*PRG# 7690*/ LUO.*, LUB.CODIGO_LUBRIFICANTE, LUB.CODIGO_MATERIAL,\n"
                          "       MA.NOME DESCRICAO_LUBRIFICANTE, PLU.CODIGO_PONTO_LUBRIFICACAO, PLU.DESCRICAO DESCRICAO_PONTO\n"
                          "  FROM KAVRO_MAN.LUBRIFICANTE_OBJETO LUO\n"
                          "  LEFT JOIN KAVRO_MAN.LUBRIFICANTE LUB ON LUB.SEQUENCIAL_LUBRIFICANTE = LUO.SEQUENCIAL_LUBRIFICANTE\n"
                          "  LEFT JOIN KAVRO_MAT.MATERIAL MA ON MA.CODIGO_MATERIAL = LUB.CODIGO_MATERIAL\n"
                          "  LEFT JOIN KAVRO_MAN.PONTO_LUBRIFICACAO PLU\n"
                          "         ON PLU.SEQUENCIAL_PONTO_LUBRIFICACAO = LUO.SEQUENCIAL_PONTO_LUBRIFICACAO\n"
                          " WHERE LUO.SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA"),
           QStringLiteral("KAVRO_MAN.LUBRIFICANTE_OBJETO"), QStringLiteral("SEQUENCIAL_LUBRIFICANTE_OBJETO"),
           {QStringLiteral("CODIGO_LUBRIFICANTE"), QStringLiteral("CODIGO_MATERIAL"),
            QStringLiteral("DESCRICAO_LUBRIFICANTE"), QStringLiteral("CODIGO_PONTO_LUBRIFICACAO"),
            QStringLiteral("DESCRICAO_PONTO")},
           QStringLiteral("KAVRO_MAN.SQ_LUBRIFICANTE_OBJETO"), false},
          parent)
{
    // DESCRICAO_LUBRIFICANTE (the material's name) and DESCRICAO_PONTO come from joins and are
    // only shown. Columns such as QUANTIDADE and the change and inspection dates are fields of
    // LUBRIFICANTE_OBJETO itself, read through LUO.*.
    grid()->addColumn(QStringLiteral("CODIGO_LUBRIFICANTE"), QStringLiteral("Lubrificante"), 80);
    grid()->addColumn(QStringLiteral("DESCRICAO_LUBRIFICANTE"), QStringLiteral("Descrição"), 200);
    grid()->addColumn(QStringLiteral("DESCRICAO_PONTO"), QStringLiteral("Ponto Lubrificação"), 150);
    grid()->addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 80);
    grid()->addColumn(QStringLiteral("DATA_BASE_TROCA"), QStringLiteral("Data Base Troca"), 90);
    grid()->addColumn(QStringLiteral("ULTIMA_TROCA"), QStringLiteral("Última Troca"), 90);
    grid()->addColumn(QStringLiteral("PERIODO_TROCA"), QStringLiteral("Período Troca"), 80);
    grid()->addColumn(QStringLiteral("DATA_BASE_VISTORIA"), QStringLiteral("Data Base Vistoria"), 100);
    grid()->addColumn(QStringLiteral("ULTIMA_VISTORIA"), QStringLiteral("Última Vistoria"), 90);
    grid()->addColumn(QStringLiteral("ALERTA"), QStringLiteral("Alerta"), 60);
    // The data control creates the detail form through this factory. The form is given source(),
    // so it works on the same list the grid shows.
    dataControl()->setFormDetail(
        [this](QWidget *parent) { return new TF_BemEquipamentoLubrificante(source(), parent); });
    // The detail form's save and save-and-new buttons, and its first field, are given to the data
    // control by object name.
    dataControl()->setButtonPostName(QStringLiteral("B_Grava"));
    dataControl()->setButtonPostInsertName(QStringLiteral("B_Novo"));
    dataControl()->setFirstTabFieldName(QStringLiteral("DBE_Lubrificante"));
    dataControl()->setButtonInsert(addInsertCommand());
    dataControl()->setButtonEdit(addEditCommand(true));
    dataControl()->setButtonDelete(addDeleteCommand());
}

void LubrificantePage::beforePost(DataSet &ds)
{
    // Both codes are joined fields that are only shown. The row stores SEQUENCIAL_LUBRIFICANTE and
    // SEQUENCIAL_PONTO_LUBRIFICACAO, each looked up from the code the row holds, so a code changed
    // in the form changes the stored link at post.
    ds.fieldByName(u"SEQUENCIAL_LUBRIFICANTE")
        .setValue(LookupValue(QStringLiteral("KAVRO_MAN.LUBRIFICANTE"), QStringLiteral("SEQUENCIAL_LUBRIFICANTE"),
                              QStringLiteral("CODIGO_LUBRIFICANTE"), ds.value(u"CODIGO_LUBRIFICANTE"), QString()));
    ds.fieldByName(u"SEQUENCIAL_PONTO_LUBRIFICACAO")
        .setValue(LookupValue(QStringLiteral("KAVRO_MAN.PONTO_LUBRIFICACAO"),
                              QStringLiteral("SEQUENCIAL_PONTO_LUBRIFICACAO"),
                              QStringLiteral("CODIGO_PONTO_LUBRIFICACAO"), ds.value(u"CODIGO_PONTO_LUBRIFICACAO"),
                              QString()));
}
