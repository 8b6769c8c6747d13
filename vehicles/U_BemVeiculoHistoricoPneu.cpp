/*
 * Shows one tyre's movement history in a read-only modal dialog. The constructor chains query,
 * provider, client data set and data source, then binds two header texts and the grid to that data
 * source. openHistory sets the tyre code on the query and reopens the client data set, and showFor
 * creates, fills, runs and deletes the dialog. The header fields come from tyre columns, which
 * hold the same value on every row, so they read correctly whichever movement is current.
 */
#include "vehicles/U_BemVeiculoHistoricoPneu.h"

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "module/DatabaseRoutines.h"
#include "module/U_Global_Library.h"
#include "ui/DBGrid.h"
#include "ui/DBText.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>

using namespace kavro;

namespace {

// One decimal place with digit grouping, used for both distance columns.
const QString kKmhsFormat = QStringLiteral("##,###,##0.0");

} // namespace

TF_BemVeiculoHistoricoPneu::TF_BemVeiculoHistoricoPneu(QWidget *owner)
    : TCF_Dialog_Form7(owner)
{
    setObjectName(QStringLiteral("F_BemVeiculoHistoricoPneu"));
    setWindowTitle(QStringLiteral("Veículo Histórico Pneu"));

    // The second ordering key puts movements on the same date in sequence order, latest first. The
    // COALESCE on the current-life distance gives 0 when the subtraction yields null.
    Q_HistoricoPneu = new Query(&MainConnection(), this);
    Q_HistoricoPneu->setObjectName(QStringLiteral("Q_HistoricoPneu"));
    // The distance of the current life is the whole distance less what the lives before it
    // covered; the reading of a movement is the one at mounting, or else at removal.
    Q_HistoricoPneu->setSql(QStringLiteral(
        "SELECT c.data_movimento,\n"
        "       CASE c.tipo_movimento WHEN 'M' THEN 'Montagem' WHEN 'D' THEN 'Desmontagem'\n"
        "                             WHEN 'R' THEN 'Reparo' WHEN 'S' THEN 'Sucateamento' END descricao_movimento,\n"
        "       CONCAT(p.codigo_pneu, '-', ma.descricao, '-', me.descricao, '-', tp.descricao) descricao_pneu,\n"
        "       p.nr_vida_atual,\n"
        "       COALESCE(kavro_fro.kmhs_acumulados_pneus(p.codigo_pneu)\n"
        "                - kavro_fro.kmhs_vida_pneu(p.codigo_pneu, p.nr_vida_atual - 1), 0) kmhs_vida_atual,\n"
        "       c.codigo_localizacao, l.descricao descricao_localizacao,\n"
        "       po.sigla_posicao, po.descricao_posicao,\n"
        "       c.codigo_equipamento, e.numero_placa,\n"
        "       mo.descricao descricao_motivo, ca.descricao descricao_causa,\n"
        "       CASE c.tipo_movimento WHEN 'R' THEN sv.descricao WHEN 'S' THEN su.descricao END descricao_evento,\n"
        "       COALESCE(c.kmhs_montagem, c.kmhs_desmontagem) hmhs_vida,\n"
        "       c.observacao\n"
        "  FROM kavro_fro.conta_corrente_pneu c\n"
        "  JOIN kavro_fro.pneu p ON p.codigo_pneu = c.codigo_pneu\n"
        "  JOIN kavro_fro.tipo_pneu tp ON tp.codigo_tipo_pneu = p.codigo_tipo_pneu\n"
        "  JOIN kavro_fro.localizacao_pneu l ON l.codigo_localizacao = c.codigo_localizacao\n"
        "  LEFT JOIN kavro_fro.marca_pneu ma ON ma.codigo_marca_pneu = p.codigo_marca_pneu\n"
        "  LEFT JOIN kavro_fro.medida me ON me.codigo_medida = p.codigo_medida\n"
        "  LEFT JOIN kavro_fro.motivo_pneu mo ON mo.codigo_motivo = c.codigo_motivo\n"
        "  LEFT JOIN kavro_fro.causa_pneu ca ON ca.codigo_causa = c.codigo_causa\n"
        "  LEFT JOIN kavro_fro.posicao po ON po.codigo_posicao = c.codigo_posicao\n"
        "  LEFT JOIN kavro_fro.equipamento e ON e.codigo_equipamento = c.codigo_equipamento\n"
        "  LEFT JOIN kavro_fro.sucateamento_pneu su ON su.codigo_sucateamento = c.codigo_sucateamento\n"
        "  LEFT JOIN kavro_fro.servico_pneu sv ON sv.codigo_servico = c.codigo_servico\n"
        " WHERE c.codigo_pneu = :codigo_pneu\n"
        " ORDER BY c.data_movimento DESC, c.sequencial_conta_corrente_pneu DESC"));
    // Runs on every open of the query, so both distance fields get the format again each time the
    // dialog is reopened for another tyre.
    Q_HistoricoPneu->events.afterOpen = [](DataSet &ds) {
        for (const char *name : {"KMHS_VIDA_ATUAL", "HMHS_VIDA"})
            ds.fieldByName(QString::fromLatin1(name)).setDisplayFormat(kKmhsFormat);
    };
    // Rows flow from the query to the provider, then to the client data set and the data source;
    // the grid and header texts read only the data source.
    DSP_HistoricoPneu = new Provider(Q_HistoricoPneu, this);
    DSP_HistoricoPneu->setObjectName(QStringLiteral("DSP_HistoricoPneu"));
    CDS_HistoricoPneu = new ClientDataSet(this);
    CDS_HistoricoPneu->setObjectName(QStringLiteral("CDS_HistoricoPneu"));
    CDS_HistoricoPneu->setProvider(DSP_HistoricoPneu);
    DTS_HistoricoPneu = new DataSource(CDS_HistoricoPneu, this);
    DTS_HistoricoPneu->setObjectName(QStringLiteral("DTS_HistoricoPneu"));
    // Auto-edit is off, so the bound controls do not start an edit of the rows.
    DTS_HistoricoPneu->setAutoEdit(false);

    auto *header = new QGridLayout;
    // Puts a caption at the given column of header row 0 and a sunken, framed data text for the
    // field in the next column; for example, column 2 puts the caption in column 2 and the text in
    // column 3.
    auto headerText = [this, header](int column, const QString &caption, const QString &field) {
        header->addWidget(new QLabel(caption, clientArea()), 0, column);
        auto *text = new DBText(DTS_HistoricoPneu, field, clientArea());
        text->setObjectName(QStringLiteral("DBText_") + field);
        text->setFrameShape(QFrame::StyledPanel);
        text->setFrameShadow(QFrame::Sunken);
        header->addWidget(text, 0, column + 1);
    };
    headerText(0, QStringLiteral("Pneu"), QStringLiteral("DESCRICAO_PNEU"));
    headerText(2, QStringLiteral("Km/Hr Atual"), QStringLiteral("KMHS_VIDA_ATUAL"));
    // Columns 1 and 3 hold the data texts; spare width goes three parts to the tyre description
    // for every one part to the current distance.
    header->setColumnStretch(1, 3);
    header->setColumnStretch(3, 1);
    clientLayout()->addLayout(header);

    cxGridHistorico = new DBGrid(clientArea());
    cxGridHistorico->setObjectName(QStringLiteral("cxGridHistorico"));
    cxGridHistorico->addColumn(QStringLiteral("DATA_MOVIMENTO"), QStringLiteral("Data Movimento"), 110);
    cxGridHistorico->addColumn(QStringLiteral("DESCRICAO_MOVIMENTO"), QStringLiteral("Tipo"), 100);
    cxGridHistorico->addColumn(QStringLiteral("DESCRICAO_LOCALIZACAO"), QStringLiteral("Localização"), 140);
    cxGridHistorico->addColumn(QStringLiteral("SIGLA_POSICAO"), QStringLiteral("Sigla Posição"), 90);
    cxGridHistorico->addColumn(QStringLiteral("CODIGO_EQUIPAMENTO"), QStringLiteral("Equipamento"), 90);
    cxGridHistorico->addColumn(QStringLiteral("NUMERO_PLACA"), QStringLiteral("Placa"), 80);
    cxGridHistorico->addColumn(QStringLiteral("DESCRICAO_MOTIVO"), QStringLiteral("Motivo Evento"), 110);
    cxGridHistorico->addColumn(QStringLiteral("DESCRICAO_CAUSA"), QStringLiteral("Causa Evento"), 150);
    cxGridHistorico->addColumn(QStringLiteral("DESCRICAO_EVENTO"), QStringLiteral("Serviço/Sucateamento"), 170);
    cxGridHistorico->addColumn(QStringLiteral("HMHS_VIDA"), QStringLiteral("Km/hs Vida"), 90);
    cxGridHistorico->addColumn(QStringLiteral("OBSERVACAO"), QStringLiteral("Observação"), 200);
    // Columns are applied once all of them are added; grid styles follow only when the global
    // library exists.
    cxGridHistorico->applyColumns();
    if (Global_Library)
        cxGridHistorico->setGridStyles(Global_Library->Default);
    cxGridHistorico->setDataSource(DTS_HistoricoPneu);
    clientLayout()->addWidget(cxGridHistorico);
    resize(1000, 420);
}

void TF_BemVeiculoHistoricoPneu::openHistory(const QVariant &codigoPneu)
{
    // The client data set is closed before the parameter changes, so the open that follows fetches
    // the movements for the new tyre code through the provider.
    CDS_HistoricoPneu->close();
    Q_HistoricoPneu->setParam(QStringLiteral("codigo_pneu"), codigoPneu);
    CDS_HistoricoPneu->open();
}

void TF_BemVeiculoHistoricoPneu::showFor(QWidget *owner, const QVariant &codigoPneu)
{
    // The QPointer turns null if the dialog is destroyed while exec runs, and the guard's delete
    // then does nothing; the guard also deletes the dialog when openHistory or exec throws.
    QPointer<TF_BemVeiculoHistoricoPneu> form = new TF_BemVeiculoHistoricoPneu(owner);
    const auto release = qScopeGuard([&form] { delete form.data(); });
    form->openHistory(codigoPneu);
    form->exec();
}
