/*
 * Lists the attachments of one equipment record (rows of KAVRO_MAN.ANEXO_EQUIPAMENTO chosen by
 * SEQUENCIAL_OBJETO_INDUSTRIA) in a grid with view, insert, edit and delete commands. Viewing
 * hands the current row's file name and bytes to openTemporaryCopy. Insert and edit both go
 * through one TF_BemEquipamentoAnexo form; after it saves, the list is reopened and moved to the
 * saved attachment by ID_ANEXO.
 */
#include "equipment/AnexosPage.h"

#include "data/ClientDataSet.h"
#include "data/Provider.h"
#include "equipment/U_BemEquipamentoAnexo.h"
#include "framework/ClickAction.h"
#include "framework/C_Global_Form7.h"
#include "framework/kxDataControl.h"
#include "ui/DBGrid.h"
#include "ui/TemporaryCopy.h"

#include <QToolButton>

using namespace kavro;

AnexosPage::AnexosPage(EquipmentRecordHost &host, QWidget *parent)
    : MaintenanceListPage(host,
                          {QStringLiteral("Anexos"), QStringLiteral("Anexos"),
                           QStringLiteral("SELECT /*PRG# 7690*/ ID_ANEXO, SEQUENCIAL_OBJETO_INDUSTRIA, DATA_CRIACAO,\n"
                                          "       USUARIO_CRIACAO, NOME_ARQUIVO, SUBSTR(NOME_ARQUIVO, 1, 45) DESCRICAO_NOME,\n"
                                          "       OBSERVACAO, ARQUIVO\n"
                                          "  FROM KAVRO_MAN.ANEXO_EQUIPAMENTO\n"
                                          " WHERE SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA"),
                           QStringLiteral("KAVRO_MAN.ANEXO_EQUIPAMENTO"), QStringLiteral("ID_ANEXO"),
                           {QStringLiteral("DESCRICAO_NOME")}, QString(), false},
                          parent)
{
    // A list of drawings and manuals would otherwise hold every file in memory.
    provider()->setFetchBlobsOnDemand(true);
    grid()->addColumn(QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Nome do Arquivo"), 300);
    grid()->addColumn(QStringLiteral("DATA_CRIACAO"), QStringLiteral("Data Criação"), 120);
    grid()->addColumn(QStringLiteral("USUARIO_CRIACAO"), QStringLiteral("Usuário Criação"), 120);

    // Created once and reused for every insertion and edit; Adiciona and Modifica report whether
    // the row was saved.
    F_BemEquipamentoAnexo = new TF_BemEquipamentoAnexo(host, this);

    B_VisualizarAnexo = addCommand(QStringLiteral("B_VisualizarAnexo"), QStringLiteral("Visualizar o Anexo"),
                                   QStringLiteral("Visualizar1"), QStringLiteral("&Visualizar"), QKeySequence(),
                                   Visualizar1);
    setClickAction(B_VisualizarAnexo, [this] { VisualizaAnexo(); });
    setClickAction(addInsertCommand(), [this] { AbreAnexo(true); });
    // Editing on an empty list falls back to inserting a new attachment.
    setClickAction(addEditCommand(true), [this] { AbreAnexo(list()->isEmpty()); });
    dataControl()->setButtonDelete(addDeleteCommand());
}

void AnexosPage::VisualizaAnexo()
{
    // Does nothing when the list is closed or has no rows, so there is always a current row to
    // read.
    if (!list()->isActive() || list()->isEmpty())
        return;
    openTemporaryCopy(list()->value(u"NOME_ARQUIVO").toString(), list()->value(u"ARQUIVO").toByteArray());
}

void AnexosPage::AbreAnexo(bool xInsert)
{
    const bool saved = xInsert ? F_BemEquipamentoAnexo->Adiciona()
                               : F_BemEquipamentoAnexo->Modifica(list()->value(u"ID_ANEXO"),
                                                                 list()->value(u"NOME_ARQUIVO").toString(),
                                                                 list()->value(u"OBSERVACAO").toString());
    if (!saved)
        return;
    // The key comes from the form rather than the list, because close() and open() below rebuild
    // the rows and lose the current position.
    const QVariant key = F_BemEquipamentoAnexo->idAnexo();
    list()->close();
    list()->open();
    // Puts the current row on the attachment just saved, whether it was inserted or changed.
    list()->locate(QStringLiteral("ID_ANEXO"), key);
}
