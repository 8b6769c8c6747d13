/*
 * Keeps the check items of the equipment. Its Modifica button fills the list from the equipment's
 * type instead of editing a row. The fill saves the equipment, checks that its type exists,
 * inserts in one statement each check item of that type the equipment lacks, then reloads the list
 * so the new rows show. Rows are removed one by one with Exclui.
 */
#include "equipment/ItensVerificacaoPage.h"

#include "assets/AssetRecordHost.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "equipment/EquipmentRecordHost.h"
#include "equipment/EquipmentType.h"
#include "framework/ClickAction.h"
#include "framework/C_Global_Form7.h"
#include "framework/kxDataControl.h"
#include "ui/DBGrid.h"
#include "ui/PromptService.h"

#include <QToolButton>

using namespace kavro;

ItensVerificacaoPage::ItensVerificacaoPage(EquipmentRecordHost &host, QWidget *parent)
    : MaintenanceListPage(
          host,
          {QStringLiteral("ItensVerificacao"), QStringLiteral("Itens Verificação"),
           QStringLiteral("SELECT /*PRG# 7690*/ VOB.SEQUENCIAL_VERIFICACAO_OBJETO, VOB.SEQUENCIAL_OBJETO_INDUSTRIA,\n"
                          "       VOB.SEQUENCIAL_VERIFICACAO, VER.SEQUENCIAL_TIPO, VER.SEQUENCIAL_VERIFICACAO_GERAL,\n"
                          "       TIP.CODIGO_TIPO, TIP.DESCRICAO DESCRICAO_TIPO, VERG.DESCRICAO, VERG.CODIGO_VERIFICACAO\n"
                          "  FROM KAVRO_MAN.VERIFICACAO_OBJETO VOB\n"
                          "  LEFT JOIN KAVRO_MAN.VERIFICACAO VER ON VER.SEQUENCIAL_VERIFICACAO = VOB.SEQUENCIAL_VERIFICACAO\n"
                          "  LEFT JOIN KAVRO_MAN.TIPO TIP ON TIP.SEQUENCIAL_TIPO = VER.SEQUENCIAL_TIPO\n"
                          "  LEFT JOIN KAVRO_MAN.VERIFICACAO_GERAL VERG\n"
                          "         ON VERG.SEQUENCIAL_VERIFICACAO_GERAL = VER.SEQUENCIAL_VERIFICACAO_GERAL\n"
                          " WHERE VOB.SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA"),
           QStringLiteral("KAVRO_MAN.VERIFICACAO_OBJETO"), QStringLiteral("SEQUENCIAL_VERIFICACAO_OBJETO"),
           {QStringLiteral("SEQUENCIAL_TIPO"), QStringLiteral("SEQUENCIAL_VERIFICACAO_GERAL"), QStringLiteral("CODIGO_TIPO"),
            QStringLiteral("DESCRICAO_TIPO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_VERIFICACAO")},
           QString(), false},
          parent)
{
    grid()->addColumn(QStringLiteral("CODIGO_VERIFICACAO"), QStringLiteral("Código"), 90);
    grid()->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360);
    // Modifica is bound to AtualizaItensVerificacao through setClickAction. Passing false means a
    // double-click on a cell does not click it.
    setClickAction(addEditCommand(false), [this] { AtualizaItensVerificacao(); });
    dataControl()->setButtonDelete(addDeleteCommand());
}

void ItensVerificacaoPage::AtualizaItensVerificacao()
{
    if (PromptService::instance().question(
            QStringLiteral("Deseja atualizar os itens de verificação desse equipamento ?"))
        != PromptService::Answer::Yes)
        return;
    // The equipment is saved first so the inserted rows refer to an equipment already in the
    // database, with the SEQUENCIAL_TIPO just saved.
    host().saveEquipmentKeepEditing();
    ClientDataSet &equipment = host().equipmentRow();
    Connection &connection = host().assetRecord().connection();
    // An unknown type throws kavro::Abort, so nothing is inserted and the list is not reloaded.
    requireEquipmentType(equipment, connection);
    // One INSERT ... SELECT takes each check item of the equipment's type whose
    // SEQUENCIAL_VERIFICACAO is not yet linked to this equipment, each with a new key from the
    // sequence. Example: the type has items 10, 11 and 12, and the equipment already has 11 and
    // 40. Rows for 10 and 12 are added; 11 and 40 stay.
    connection.exec(QStringLiteral("INSERT INTO /*PRG# 7690*/ KAVRO_MAN.VERIFICACAO_OBJETO\n"
                                   "( SEQUENCIAL_VERIFICACAO_OBJETO, SEQUENCIAL_OBJETO_INDUSTRIA , SEQUENCIAL_VERIFICACAO )\n"
                                   "SELECT nextval('kavro_man.sq_verificacao_objeto'), :SEQUENCIAL_OBJETO_INDUSTRIA,"
                                   " SEQUENCIAL_VERIFICACAO\n"
                                   "  FROM KAVRO_MAN.VERIFICACAO\n"
                                   " WHERE SEQUENCIAL_TIPO = :SEQUENCIAL_TIPO\n"
                                   "   AND SEQUENCIAL_VERIFICACAO NOT IN ( SELECT SEQUENCIAL_VERIFICACAO\n"
                                   "                                         FROM kavro_man.VERIFICACAO_OBJETO\n"
                                   "                                        WHERE SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA )"),
                    {{QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA"), numberParam(equipmentKey())},
                     {QStringLiteral("SEQUENCIAL_TIPO"), numberParam(equipment.value(u"SEQUENCIAL_TIPO"))}});
    // Closing and opening rerun the query with the equipment parameter already bound, so the
    // inserted rows appear.
    list()->close();
    list()->open();
}
