/*
 * Shows, read only, the rows of KAVRO_FIS.HISTORICO_BEM with TIPO 3 for one asset, ordered by date
 * and then field name. The constructor chains query, provider, client data set, data source and
 * grid. showFor creates a screen, sets the asset id as the query parameter, opens the data set and
 * runs the screen modally, releasing it on return. The query turns the four known column names
 * into captions and leaves any other name as it is.
 */
#include "assets/U_BemDetalheHistoricoLocalizacao.h"

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "module/DatabaseRoutines.h"
#include "ui/DBGrid.h"

#include <QPointer>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace kavro;

TF_BemDetalheHistoricoLocalizacao::TF_BemDetalheHistoricoLocalizacao(QWidget *owner)
    : TCF_Single_Form7(owner)
{
    setObjectName(QStringLiteral("F_BemDetalheHistoricoLocalizacao"));
    setWindowTitle(QStringLiteral("Histórico Localização do Bem"));

    Q_Historico = new Query(&MainConnection(), this);
    Q_Historico->setObjectName(QStringLiteral("Q_Historico"));
    // Values are cut here, so the grid never holds more than it shows.
    Q_Historico->setSql(QStringLiteral(
        "SELECT /*PRG# 7756*/ H.DATA, H.USUARIO,"
        "       CAST(CASE H.NOME_CAMPO"
        "              WHEN 'ID_LOCAL' THEN 'Local'"
        "              WHEN 'CODIGO_OBJETO_CUSTO' THEN 'Objeto Custo'"
        "              WHEN 'RESPONSAVEL' THEN 'Responsável'"
        "              WHEN 'OBSERVACAO_LOCAL' THEN 'Observações'"
        "              ELSE H.NOME_CAMPO END AS varchar(30)) CAMPO,"
        "       CAST(SUBSTR(H.VALOR_ANTERIOR, 1, 255) AS varchar(255)) VALOR_ANTERIOR,"
        "       CAST(SUBSTR(H.VALOR_ATUAL, 1, 255) AS varchar(255)) VALOR_NOVO"
        "  FROM KAVRO_FIS.HISTORICO_BEM H"
        " WHERE H.ID_BEM = :id_bem"
        "   AND H.TIPO = 3"
        " ORDER BY H.DATA, H.NOME_CAMPO"));
    // The client data set reads the query's rows through this provider.
    DSP_Historico = new Provider(Q_Historico, this);
    DSP_Historico->setObjectName(QStringLiteral("DSP_Historico"));
    CDS_Historico = new ClientDataSet(this);
    CDS_Historico->setObjectName(QStringLiteral("CDS_Historico"));
    CDS_Historico->setProvider(DSP_Historico);
    DTS_Historico = new DataSource(CDS_Historico, this);
    DTS_Historico->setObjectName(QStringLiteral("DTS_Historico"));
    // With auto edit off, typing in the grid does not put the history into edit.
    DTS_Historico->setAutoEdit(false);

    cxGrid1 = new DBGrid(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 135);
    cxGrid1->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 100);
    cxGrid1->addColumn(QStringLiteral("CAMPO"), QStringLiteral("Campo"), 100);
    cxGrid1->addColumn(QStringLiteral("VALOR_ANTERIOR"), QStringLiteral("Valor Anterior"), 220);
    cxGrid1->addColumn(QStringLiteral("VALOR_NOVO"), QStringLiteral("Valor Novo"), 220);
    cxGrid1->applyColumns();
    cxGrid1->setDataSource(DTS_Historico);
    clientLayout()->addWidget(cxGrid1);
    resize(800, 400);
}

void TF_BemDetalheHistoricoLocalizacao::showFor(QWidget *owner, const QVariant &idBem)
{
    QPointer<TF_BemDetalheHistoricoLocalizacao> form = new TF_BemDetalheHistoricoLocalizacao(owner);
    // Deletes the screen when showFor returns, also when open or exec throws; if the screen is
    // already gone the QPointer is null and nothing is deleted.
    const auto release = qScopeGuard([&form] { delete form.data(); });
    // Closing first makes open run the query again with the new asset id.
    form->CDS_Historico->close();
    form->Q_Historico->setParam(QStringLiteral("id_bem"), idBem);
    form->CDS_Historico->open();
    form->exec();
}
