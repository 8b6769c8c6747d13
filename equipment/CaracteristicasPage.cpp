/*
 * Lists the current equipment's characteristic rows, joined with each characteristic's unit and
 * general code and description. Only the value is typed in the grid. Rows are never inserted by
 * hand: GeraCaracteristicas fills an empty list from the equipment's type. After a confirmation it
 * saves the equipment, checks that the type exists, clears the rows stored for the equipment and
 * inserts one row per characteristic of the type. The list is then reopened to show the new rows.
 */
#include "equipment/CaracteristicasPage.h"

#include "assets/AssetRecordHost.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "equipment/EquipmentRecordHost.h"
#include "equipment/EquipmentType.h"
#include "framework/C_Global_Form7.h"
#include "framework/kxDataControl.h"
#include "ui/DBGrid.h"
#include "ui/PromptService.h"

#include <QToolButton>

using namespace kavro;

CaracteristicasPage::CaracteristicasPage(EquipmentRecordHost &host, QWidget *parent)
    : MaintenanceListPage(
          host,
          {QStringLiteral("Caracteristicas"), QStringLiteral("Características"),
           QStringLiteral("SELECT /*PRG# 7690*/ OIC.*, C.UNIDADE_MEDIDA, C.ID_CARACTERISTICA_GERAL,\n"
                          "       CG.CODIGO_CARACTERISTICA_GERAL, CG.DESCRICAO\n"
                          "  FROM KAVRO_MAN.OBJETO_INDUSTRIA_CARACTERISTIC OIC\n"
                          "  LEFT JOIN KAVRO_MAN.CARACTERISTICA C ON C.SEQUENCIAL_CARACTERISTICA = OIC.SEQUENCIAL_CARACTERISTICA\n"
                          "  LEFT JOIN KAVRO_MAN.CARACTERISTICA_GERAL CG ON CG.ID_CARACTERISTICA_GERAL = C.ID_CARACTERISTICA_GERAL\n"
                          " WHERE OIC.SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA"),
           QStringLiteral("KAVRO_MAN.OBJETO_INDUSTRIA_CARACTERISTIC"), QStringLiteral("SEQUENCIAL_OBJETO_CARACT"),
           {QStringLiteral("UNIDADE_MEDIDA"), QStringLiteral("ID_CARACTERISTICA_GERAL"),
            QStringLiteral("CODIGO_CARACTERISTICA_GERAL"), QStringLiteral("DESCRICAO")},
           QString(), true},
          parent)
{
    // Description and unit come from the joins, so only VALOR can be edited.
    grid()->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 260).readOnly = true;
    grid()->addColumn(QStringLiteral("UNIDADE_MEDIDA"), QStringLiteral("Unidade"), 80).readOnly = true;
    grid()->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), 160);
    grid()->applyColumns();
    grid()->setEditable(true);
    // Only a delete command is registered. New rows come only from GeraCaracteristicas.
    dataControl()->setButtonDelete(addDeleteCommand());
}

void CaracteristicasPage::GeraCaracteristicas()
{
    ClientDataSet &equipment = host().equipmentRow();
    // Does nothing when there is no type, when the list is closed, or when it already has rows. So
    // a list that has rows is never regenerated.
    if (equipment.value(u"CODIGO_TIPO").isNull() || !list()->isActive() || !list()->isEmpty())
        return;
    if (PromptService::instance().question(
            QStringLiteral("Deseja alterar realmente as Características desse Equipamento ?"))
        != PromptService::Answer::Yes)
        return;
    // The equipment is saved first so the inserted rows point at an equipment that is in the
    // database. A refusal throws before any row is touched.
    host().saveEquipmentKeepEditing();
    Connection &connection = host().assetRecord().connection();
    // An unknown type throws here, before the DELETE, so existing rows stay.
    requireEquipmentType(equipment, connection);
    const Params params = {{QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA"), numberParam(equipmentKey())},
                           {QStringLiteral("SEQUENCIAL_TIPO"), numberParam(equipment.value(u"SEQUENCIAL_TIPO"))}};
    // Only the equipment key is passed. The DELETE clears every stored row of this equipment,
    // including rows the open list does not show.
    connection.exec(QStringLiteral("DELETE /*PRG# 7690*/ FROM KAVRO_MAN.OBJETO_INDUSTRIA_CARACTERISTIC\n"
                                   "WHERE SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA"),
                    {params[0]});
    // One row per CARACTERISTICA of the type, each key taken from the sequence. For example, a
    // type with 4 characteristics gets 4 rows with an empty value.
    connection.exec(QStringLiteral("INSERT INTO /*PRG# 7690*/ KAVRO_MAN.OBJETO_INDUSTRIA_CARACTERISTIC\n"
                                   "  (SEQUENCIAL_OBJETO_CARACT, SEQUENCIAL_CARACTERISTICA, SEQUENCIAL_OBJETO_INDUSTRIA)\n"
                                   "( SELECT nextval('kavro_man.sq_obj_industria_caracteristic'), SEQUENCIAL_CARACTERISTICA,"
                                   " :SEQUENCIAL_OBJETO_INDUSTRIA \n"
                                   "    FROM KAVRO_MAN.CARACTERISTICA            \n"
                                   "   WHERE SEQUENCIAL_TIPO = :SEQUENCIAL_TIPO )"),
                    params);
    // Close and open re-run the select with the new rows.
    list()->close();
    list()->open();
}
