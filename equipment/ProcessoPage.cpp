/*
 * Sets up the Processo list, which is edited in the grid. A process parameter number typed or
 * picked in its cell fills the parameter's description, parameter type and process, then posts the
 * row. Because writeOnPost is set, that post is written at once. Before each post the number is
 * turned into the stored SEQUENCIAL_PARAMETRO_PROCESSO, and before a delete any pending changes
 * are written.
 */
#include "equipment/ProcessoPage.h"

#include "assets/AssetRecordHost.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/Result.h"
#include "equipment/EquipmentRecordHost.h"
#include "framework/C_Global_Form7.h"
#include "framework/kxDataControl.h"
#include "module/DatabaseRoutines.h"
#include "ui/DBGrid.h"

#include <QToolButton>

using namespace kavro;

ProcessoPage::ProcessoPage(EquipmentRecordHost &host, QWidget *parent)
    : MaintenanceListPage(
          host,
          {QStringLiteral("Processo"), QStringLiteral("Processo"),
           QStringLiteral("SELECT /*PRG# 7690*/ POB.*, PP.NUMERO_PARAMETRO_PROCESSO, PP.DESCRICAO,\n"
                          "       PP.SEQUENCIAL_TIPO_PARAMETRO, TP.CODIGO_TIPO_PARAMETRO, TP.DESCRICAO DESCRICAO_TIPO_PARAMETRO,\n"
                          "       PP.SEQUENCIAL_PROCESSO, PRO.CODIGO_PROCESSO, PRO.DESCRICAO DESCRICAO_PROCESSO\n"
                          "  FROM KAVRO_MAN.PROCESSO_OBJETO POB\n"
                          "  LEFT JOIN KAVRO_MAN.PARAMETRO_PROCESSO PP\n"
                          "         ON PP.SEQUENCIAL_PARAMETRO_PROCESSO = POB.SEQUENCIAL_PARAMETRO_PROCESSO\n"
                          "  LEFT JOIN KAVRO_MAN.TIPO_PARAMETRO TP ON TP.SEQUENCIAL_TIPO_PARAMETRO = PP.SEQUENCIAL_TIPO_PARAMETRO\n"
                          "  LEFT JOIN KAVRO_MAN.PROCESSO PRO ON PRO.SEQUENCIAL_PROCESSO = PP.SEQUENCIAL_PROCESSO\n"
                          " WHERE POB.SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA"),
           QStringLiteral("KAVRO_MAN.PROCESSO_OBJETO"), QStringLiteral("SEQUENCIAL_PROCESSO_OBJETO"),
           {QStringLiteral("NUMERO_PARAMETRO_PROCESSO"), QStringLiteral("DESCRICAO"),
            QStringLiteral("SEQUENCIAL_TIPO_PARAMETRO"), QStringLiteral("CODIGO_TIPO_PARAMETRO"),
            QStringLiteral("DESCRICAO_TIPO_PARAMETRO"), QStringLiteral("SEQUENCIAL_PROCESSO"),
            QStringLiteral("CODIGO_PROCESSO"), QStringLiteral("DESCRICAO_PROCESSO")},
           QStringLiteral("KAVRO_MAN.SQ_PROCESSO_OBJETO"), true},
          parent)
{
    // Only the number column has a lookup and can be edited. The five columns beside it are filled
    // by chooseCode and codeChosen.
    grid()->addColumn(QStringLiteral("NUMERO_PARAMETRO_PROCESSO"), QStringLiteral("Número"), 80).lookup = true;
    grid()->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 220).readOnly = true;
    grid()->addColumn(QStringLiteral("CODIGO_TIPO_PARAMETRO"), QStringLiteral("Tipo Parâmetro"), 90).readOnly = true;
    grid()->addColumn(QStringLiteral("DESCRICAO_TIPO_PARAMETRO"), QStringLiteral("Descrição Tipo Parâmetro"), 180).readOnly = true;
    grid()->addColumn(QStringLiteral("CODIGO_PROCESSO"), QStringLiteral("Processo"), 80).readOnly = true;
    grid()->addColumn(QStringLiteral("DESCRICAO_PROCESSO"), QStringLiteral("Descrição Processo"), 180).readOnly = true;
    grid()->applyColumns();
    grid()->setEditable(true);
    setCodeLookup({QStringLiteral("NUMERO_PARAMETRO_PROCESSO"), QStringLiteral("DESCRICAO"),
                   QStringLiteral("SELECT /*PRG# 7690*/ DESCRICAO \"Descrição\", NUMERO_PARAMETRO_PROCESSO \"Número\""
                                  " FROM KAVRO_MAN.PARAMETRO_PROCESSO"),
                   QStringLiteral("KAVRO_MAN.PARAMETRO_PROCESSO"), QStringLiteral("DESCRICAO"),
                   QStringLiteral("NUMERO_PARAMETRO_PROCESSO")});
    dataControl()->setButtonPostInsert(addInsertCommand());
    dataControl()->setButtonDelete(addDeleteCommand());
}

void ProcessoPage::beforePost(DataSet &ds)
{
    // The number is a joined field that is only shown. The row stores the parameter's key, looked
    // up here from that number.
    ds.fieldByName(u"SEQUENCIAL_PARAMETRO_PROCESSO")
        .setValue(LookupValue(QStringLiteral("KAVRO_MAN.PARAMETRO_PROCESSO"),
                              QStringLiteral("SEQUENCIAL_PARAMETRO_PROCESSO"),
                              QStringLiteral("NUMERO_PARAMETRO_PROCESSO"), ds.value(u"NUMERO_PARAMETRO_PROCESSO"),
                              QString()));
}

void ProcessoPage::beforeDelete(DataSet &)
{
    // The list's pending changes are written before the row is removed; with none, nothing is
    // written.
    if (list()->hasChanges())
        list()->applyUpdates(-1);
}

void ProcessoPage::codeChosen()
{
    // The parameter's own type and process: the stored link is the parameter itself, so
    // what is shown is what the row will refer to.
    const Result r = host().assetRecord().connection().exec(
        QStringLiteral("SELECT /*PRG# 7690*/ TP.CODIGO_TIPO_PARAMETRO, TP.DESCRICAO DESCRICAO_TIPO_PARAMETRO,\n"
                       "       PRO.CODIGO_PROCESSO, PRO.DESCRICAO DESCRICAO_PROCESSO\n"
                       "  FROM KAVRO_MAN.PARAMETRO_PROCESSO PP\n"
                       "  JOIN KAVRO_MAN.TIPO_PARAMETRO TP ON TP.SEQUENCIAL_TIPO_PARAMETRO = PP.SEQUENCIAL_TIPO_PARAMETRO\n"
                       "  JOIN KAVRO_MAN.PROCESSO PRO ON PRO.SEQUENCIAL_PROCESSO = PP.SEQUENCIAL_PROCESSO\n"
                       " WHERE PP.NUMERO_PARAMETRO_PROCESSO = :NUMERO_PARAMETRO_PROCESSO"),
        {{QStringLiteral("NUMERO_PARAMETRO_PROCESSO"), numberParam(list()->value(u"NUMERO_PARAMETRO_PROCESSO"))}});
    ClientDataSet &ds = *list();
    if (r.rowCount() > 0) {
        // The four columns go to the list fields of the same names, from the first row only. For
        // example, column 1, DESCRICAO_TIPO_PARAMETRO, fills the field of that name.
        for (int c = 0; c < 4; ++c)
            ds.fieldByName(r.column(c).name).setValue(r.value(0, c));
    } else {
        // With no row, only the two descriptions are cleared.
        ds.fieldByName(u"DESCRICAO_TIPO_PARAMETRO").setValue(QVariant());
        ds.fieldByName(u"DESCRICAO_PROCESSO").setValue(QVariant());
    }
    // Posting runs the base page's beforePost, which saves the equipment and then resolves
    // SEQUENCIAL_PARAMETRO_PROCESSO. With writeOnPost set, the list is then written, so a picked
    // or typed number is stored at once.
    ds.post();
}
