/*
 * Sets up the Ferramenta list, which is edited in the grid. A tool code typed or picked in its
 * cell brings in the tool's description. Each post stores the tool's key, resolved from that code,
 * and because writeOnPost is set the list is written right after every post. The page has only the
 * insert-and-post and delete commands, with no Modifica button.
 */
#include "equipment/FerramentaPage.h"

#include "data/DataSet.h"
#include "framework/C_Global_Form7.h"
#include "framework/kxDataControl.h"
#include "module/DatabaseRoutines.h"
#include "ui/DBGrid.h"

#include <QToolButton>

using namespace kavro;

FerramentaPage::FerramentaPage(EquipmentRecordHost &host, QWidget *parent)
    : MaintenanceListPage(host,
                          {QStringLiteral("Ferramenta"), QStringLiteral("Ferramenta"),
                           QStringLiteral("SELECT /*PRG# 7690*/ FOB.*, FER.CODIGO_FERRAMENTA, FER.DESCRICAO\n"
                                          "  FROM KAVRO_MAN.FERRAMENTA_OBJETO FOB\n"
                                          "  LEFT JOIN KAVRO_MAN.FERRAMENTA FER ON FER.SEQUENCIAL_FERRAMENTA = FOB.SEQUENCIAL_FERRAMENTA\n"
                                          " WHERE FOB.SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA"),
                           QStringLiteral("KAVRO_MAN.FERRAMENTA_OBJETO"), QStringLiteral("SEQUENCIAL_FERRAMENTA_OBJETO"),
                           {QStringLiteral("CODIGO_FERRAMENTA"), QStringLiteral("DESCRICAO")},
                           QStringLiteral("KAVRO_MAN.SQ_FERRAMENTA_OBJETO"), true},
                          parent)
{
    // The lookup flag makes this the column whose search opens the tool list. The read-only
    // description beside it is filled by the lookup.
    grid()->addColumn(QStringLiteral("CODIGO_FERRAMENTA"), QStringLiteral("Ferramenta"), 90).lookup = true;
    grid()->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 300).readOnly = true;
    grid()->applyColumns();
    grid()->setEditable(true);
    // The search selects the description first and the code second, which matches the dialog
    // taking the code from its 2nd column.
    setCodeLookup({QStringLiteral("CODIGO_FERRAMENTA"), QStringLiteral("DESCRICAO"),
                   QStringLiteral("SELECT /*PRG# 7690*/ DESCRICAO \"Descrição\", CODIGO_FERRAMENTA \"Código\" FROM KAVRO_MAN.FERRAMENTA  "),
                   QStringLiteral("KAVRO_MAN.FERRAMENTA"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_FERRAMENTA")});
    dataControl()->setButtonPostInsert(addInsertCommand());
    dataControl()->setButtonDelete(addDeleteCommand());
}

void FerramentaPage::beforePost(DataSet &ds)
{
    // CODIGO_FERRAMENTA is a joined field that is only shown, so the row stores
    // SEQUENCIAL_FERRAMENTA. It is looked up here from the tool whose code the row holds.
    ds.fieldByName(u"SEQUENCIAL_FERRAMENTA")
        .setValue(LookupValue(QStringLiteral("KAVRO_MAN.FERRAMENTA"), QStringLiteral("SEQUENCIAL_FERRAMENTA"),
                              QStringLiteral("CODIGO_FERRAMENTA"), ds.value(u"CODIGO_FERRAMENTA"), QString()));
}
