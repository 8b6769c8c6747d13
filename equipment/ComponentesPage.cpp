/*
 * Lists the materials of the equipment with their quantities. The material name is joined from
 * KAVRO_MAT.MATERIAL by CODIGO_MATERIAL. The code is typed or picked through the lookup, which
 * also fills NOME. New rows take their key from SQ_COMPONENTE_OBJETO_INDUSTRIA.
 */
#include "equipment/ComponentesPage.h"

#include "framework/C_Global_Form7.h"
#include "framework/kxDataControl.h"
#include "ui/DBGrid.h"

#include <QToolButton>

ComponentesPage::ComponentesPage(EquipmentRecordHost &host, QWidget *parent)
    : MaintenanceListPage(host,
                          {QStringLiteral("Componentes"), QStringLiteral("Componentes"),
                           QStringLiteral("SELECT /*PRG# 7690*/ COI.*, MAT.NOME\n"
                                          "  FROM KAVRO_MAN.COMPONENTE_OBJETO_INDUSTRIA COI\n"
                                          "  LEFT JOIN KAVRO_MAT.MATERIAL MAT ON MAT.CODIGO_MATERIAL = COI.CODIGO_MATERIAL\n"
                                          " WHERE COI.SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA"),
                           QStringLiteral("KAVRO_MAN.COMPONENTE_OBJETO_INDUSTRIA"),
                           QStringLiteral("SEQUENCIAL_COMPONENTE_OBJETO"), {QStringLiteral("NOME")},
                           QStringLiteral("KAVRO_MAN.SQ_COMPONENTE_OBJETO_INDUSTRIA"), true},
                          parent)
{
    // The code has a lookup and the name is read-only, so only the code and QUANTIDADE are typed.
    grid()->addColumn(QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Código"), 90).lookup = true;
    grid()->addColumn(QStringLiteral("NOME"), QStringLiteral("Material"), 300).readOnly = true;
    grid()->addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 90);
    grid()->applyColumns();
    grid()->setEditable(true);
    // The search lists materials by name and returns the code with the name.
    setCodeLookup({QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("NOME"),
                   QStringLiteral("SELECT /*PRG# 7690*/ Nome \"Nome\", Codigo_Material \"Código\" FROM KAVRO_MAT.Material "),
                   QStringLiteral("KAVRO_MAT.MATERIAL"), QStringLiteral("NOME"), QStringLiteral("CODIGO_MATERIAL")});
    // Rows are added by hand with the insert command and removed with the delete command.
    dataControl()->setButtonPostInsert(addInsertCommand());
    dataControl()->setButtonDelete(addDeleteCommand());
}
