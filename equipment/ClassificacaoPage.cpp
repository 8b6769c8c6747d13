/*
 * Lists the equipment's classification rows, joined with the code and description of their
 * classification type. The code is typed or picked in the grid, and the description follows from
 * it. Before each post, beforePost turns the typed code into the stored type key, so the row is
 * written with the key, not the code.
 */
#include "equipment/ClassificacaoPage.h"

#include "data/DataSet.h"
#include "framework/C_Global_Form7.h"
#include "framework/kxDataControl.h"
#include "module/DatabaseRoutines.h"
#include "ui/DBGrid.h"

#include <QToolButton>

using namespace kavro;

ClassificacaoPage::ClassificacaoPage(EquipmentRecordHost &host, QWidget *parent)
    : MaintenanceListPage(
          host,
          {QStringLiteral("Classificacao"), QStringLiteral("Classificação"),
           QStringLiteral("SELECT /*PRG# 7690*/ CE.*, TC.CODIGO_TIPO_CLASSIFICACAO, TC.DESCRICAO\n"
                          "  FROM KAVRO_MAN.CLASSIFICACAO_EQUIPAMENTO CE\n"
                          "  LEFT JOIN KAVRO_MAN.TIPO_CLASSIFICACAO TC\n"
                          "         ON TC.SEQUENCIAL_TIPO_CLASSIFICACAO = CE.SEQUENCIAL_TIPO_CLASSIFICACAO\n"
                          " WHERE CE.SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA"),
           QStringLiteral("KAVRO_MAN.CLASSIFICACAO_EQUIPAMENTO"), QStringLiteral("SEQUENCIAL_CLASSIFICACAO"),
           {QStringLiteral("CODIGO_TIPO_CLASSIFICACAO"), QStringLiteral("DESCRICAO")},
           QStringLiteral("KAVRO_MAN.SQ_CLASSIFICACAO_EQUIPAMENTO"), true},
          parent)
{
    // Only the code is typed; the description comes from the lookup or the join.
    grid()->addColumn(QStringLiteral("CODIGO_TIPO_CLASSIFICACAO"), QStringLiteral("Código"), 90).lookup = true;
    grid()->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 300).readOnly = true;
    grid()->applyColumns();
    grid()->setEditable(true);
    // Searching by description fills both the code and the description from TIPO_CLASSIFICACAO.
    setCodeLookup({QStringLiteral("CODIGO_TIPO_CLASSIFICACAO"), QStringLiteral("DESCRICAO"),
                   QStringLiteral("SELECT /*PRG# 7690*/ DESCRICAO \"Descrição\", CODIGO_TIPO_CLASSIFICACAO \"Código\""
                                  " FROM KAVRO_MAN.TIPO_CLASSIFICACAO "),
                   QStringLiteral("KAVRO_MAN.TIPO_CLASSIFICACAO"), QStringLiteral("DESCRICAO"),
                   QStringLiteral("CODIGO_TIPO_CLASSIFICACAO")});
    // Insert and delete commands are both registered, so rows are added by hand here.
    dataControl()->setButtonPostInsert(addInsertCommand());
    dataControl()->setButtonDelete(addDeleteCommand());
}

// The stored key is looked up from the typed code on every post. For example, code 3 stores the
// SEQUENCIAL_TIPO_CLASSIFICACAO of the row whose code is 3. An empty code clears the key instead
// of running the lookup.
void ClassificacaoPage::beforePost(DataSet &ds)
{
    const QVariant code = ds.value(u"CODIGO_TIPO_CLASSIFICACAO");
    ds.fieldByName(u"SEQUENCIAL_TIPO_CLASSIFICACAO")
        .setValue(code.isNull() ? QVariant()
                                : LookupValue(QStringLiteral("KAVRO_MAN.TIPO_CLASSIFICACAO"),
                                              QStringLiteral("SEQUENCIAL_TIPO_CLASSIFICACAO"),
                                              QStringLiteral("CODIGO_TIPO_CLASSIFICACAO"), code, QString()));
}
