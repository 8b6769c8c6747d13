/*
 * Sets up the Preventiva list, whose rows are edited in their own detail form with Inclui,
 * Modifica (also on double-click) and Exclui. A new row starts with TIPO "P" and PERIODO_MES 1.
 * DESCRICAO_TIPO is a field the statement derives from TIPO and is only shown; it is set again
 * before each post.
 */
#include "equipment/PreventivaPage.h"

#include "data/DataSet.h"
#include "equipment/U_BemEquipamentoPreventiva.h"
#include "framework/C_Global_Form7.h"
#include "framework/kxDataControl.h"
#include "ui/DBGrid.h"

#include <QToolButton>

using namespace kavro;

PreventivaPage::PreventivaPage(EquipmentRecordHost &host, QWidget *parent)
    : MaintenanceListPage(
          host,
          {QStringLiteral("Preventiva"), QStringLiteral("Preventiva"),
           QStringLiteral("SELECT /*PRG# 7690*/ ID_PARAMETROS_PREVENTIVA, SEQUENCIAL_OBJETO_INDUSTRIA, DATA_BASE, PERIODO,\n"
                          "       ALERTA, TIPO, CASE TIPO WHEN 'M' THEN 'MONITORAMENTO' ELSE 'PREVENTIVA' END DESCRICAO_TIPO,\n"
                          "       PERIODO_MES\n"
                          "  FROM KAVRO_MAN.PARAMETROS_PREVENTIVA\n"
                          " WHERE SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA"),
           QStringLiteral("KAVRO_MAN.PARAMETROS_PREVENTIVA"), QStringLiteral("ID_PARAMETROS_PREVENTIVA"),
           {QStringLiteral("DESCRICAO_TIPO")}, QStringLiteral("KAVRO_MAN.SQ_PARAMETROS_PREVENTIVA"), false},
          parent)
{
    grid()->addColumn(QStringLiteral("DESCRICAO_TIPO"), QStringLiteral("Tipo"), 120);
    grid()->addColumn(QStringLiteral("DATA_BASE"), QStringLiteral("Data Base"), 90);
    grid()->addColumn(QStringLiteral("PERIODO"), QStringLiteral("Período"), 70);
    grid()->addColumn(QStringLiteral("PERIODO_MES"), QStringLiteral("Período Mês"), 80);
    grid()->addColumn(QStringLiteral("ALERTA"), QStringLiteral("Alerta"), 60);
    dataControl()->setFormDetail([this](QWidget *parent) { return new TF_BemEquipamentoPreventiva(source(), parent); });
    dataControl()->setButtonPostName(QStringLiteral("B_Grava"));
    dataControl()->setButtonPostInsertName(QStringLiteral("B_Novo"));
    // The detail form's first field, given by object name like the save buttons above.
    dataControl()->setFirstTabFieldName(QStringLiteral("RG_Servico"));
    dataControl()->setButtonInsert(addInsertCommand());
    dataControl()->setButtonEdit(addEditCommand(true));
    dataControl()->setButtonDelete(addDeleteCommand());
}

void PreventivaPage::newRow(DataSet &ds)
{
    MaintenanceListPage::newRow(ds);
    // The base call comes first so the equipment and key are set before these defaults. With TIPO
    // "P", beforePost shows "Preventiva".
    ds.fieldByName(u"TIPO").setValue(QStringLiteral("P"));
    ds.fieldByName(u"PERIODO_MES").setValue(1);
}

void PreventivaPage::beforePost(DataSet &ds)
{
    // Any TIPO other than "P" reads as "Monitoramento": "P" gives "Preventiva" and "M" gives
    // "Monitoramento". The statement's CASE gives the upper-case forms when the list is next
    // opened.
    ds.fieldByName(u"DESCRICAO_TIPO")
        .setValue(ds.value(u"TIPO").toString() != QLatin1String("P") ? QStringLiteral("Monitoramento")
                                                                     : QStringLiteral("Preventiva"));
}
