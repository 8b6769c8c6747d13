/*
 * Drives the "Anexo" dialog. Adiciona or Modifica resets its state through abre and shows it
 * modally. Choosing a file gathers the insert or update parameters in m_values. "Grava" saves the
 * equipment row first, then runs one of three statements and accepts. On an insert, the
 * attachment's id is taken from a sequence at each file choice, so choosing twice in one opening
 * takes two ids and only the last one is written.
 */
#include "equipment/U_BemEquipamentoAnexo.h"

#include "assets/AssetRecordHost.h"
#include "data/ClientDataSet.h"
#include "equipment/EquipmentRecordHost.h"
#include "framework/ClickAction.h"
#include "module/DatabaseRoutines.h"
#include "ui/UserFile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include <algorithm>

using namespace kavro;

namespace {

// Used when a file was chosen in an Adiciona opening. All seven parameters are gathered by
// prepare: OBSERVACAO at "Grava", the rest at the file choice.
const QString insertStatement = QStringLiteral(
    "INSERT INTO /*PRG# 7699*/ KAVRO_MAN.ANEXO_EQUIPAMENTO\n"
    "  (ID_ANEXO, SEQUENCIAL_OBJETO_INDUSTRIA, DATA_CRIACAO, USUARIO_CRIACAO, NOME_ARQUIVO, OBSERVACAO, ARQUIVO)\n"
    "VALUES (:ID_ANEXO, :SEQUENCIAL_OBJETO_INDUSTRIA, :DATA_CRIACAO, :USUARIO_CRIACAO, :NOME_ARQUIVO, :OBSERVACAO,"
    " :ARQUIVO)");
// Used when a file was chosen in a Modifica opening. It replaces the name, the observation and the
// bytes of the attachment whose id was passed to Modifica.
const QString updateStatement = QStringLiteral(
    "UPDATE /*PRG# 7699*/ KAVRO_MAN.ANEXO_EQUIPAMENTO\n"
    "   SET NOME_ARQUIVO = :NOME_ARQUIVO, OBSERVACAO = :OBSERVACAO, ARQUIVO = :ARQUIVO\n"
    " WHERE ID_ANEXO = :ID_ANEXO");
// Used when no file was chosen in a Modifica opening: only the observation changes.
const QString observationStatement = QStringLiteral(
    " UPDATE /*PRG# 7699*/ KAVRO_MAN.ANEXO_EQUIPAMENTO SET OBSERVACAO = :OBSERVACAO WHERE ID_ANEXO =  :ID_ANEXO ");

} // namespace

TF_BemEquipamentoAnexo::TF_BemEquipamentoAnexo(EquipmentRecordHost &host, QWidget *parent)
    : TCF_DetailGrid7(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("F_BemEquipamentoAnexo"));
    setWindowTitle(QStringLiteral("Anexo"));
    B_Novo->hide();
    Novo1->setVisible(false);
    QWidget *area = clientArea();

    auto *nome = new QHBoxLayout;
    nome->addWidget(new QLabel(QStringLiteral("Nome do Arquivo"), area));
    L_NomeArquivo = new QLabel(area);
    L_NomeArquivo->setObjectName(QStringLiteral("L_NomeArquivo"));
    L_NomeArquivo->setFrameShape(QFrame::StyledPanel);
    L_NomeArquivo->setMinimumWidth(300);
    nome->addWidget(L_NomeArquivo, 1);
    B_CarregarArquivo = new QToolButton(area);
    B_CarregarArquivo->setObjectName(QStringLiteral("B_CarregarArquivo"));
    B_CarregarArquivo->setText(QStringLiteral("Carregar Arquivo"));
    B_CarregarArquivo->setToolButtonStyle(Qt::ToolButtonTextOnly);
    nome->addWidget(B_CarregarArquivo);
    M_Observacao = new QPlainTextEdit(area);
    M_Observacao->setObjectName(QStringLiteral("M_Observacao"));
    M_Observacao->setTabChangesFocus(true);

    clientLayout()->addLayout(nome);
    clientLayout()->addWidget(new QLabel(QStringLiteral("Observação"), area));
    clientLayout()->addWidget(M_Observacao, 1);
    resize(560, 300);

    setClickAction(B_CarregarArquivo, [this] { B_CarregarArquivoClick(); });
    setClickAction(B_Grava, [this] { B_GravaClick(); });
}

QVariant TF_BemEquipamentoAnexo::idAnexo() const
{
    return m_idAnexo;
}

bool TF_BemEquipamentoAnexo::Adiciona()
{
    xInsert = true;
    // Cleared so that idAnexo stays empty until a file is chosen and its id is drawn.
    m_idAnexo = QVariant();
    return abre(QString(), QString());
}

bool TF_BemEquipamentoAnexo::Modifica(const QVariant &idAnexo, const QString &nomeArquivo, const QString &observacao)
{
    xInsert = false;
    m_idAnexo = idAnexo;
    return abre(nomeArquivo, observacao);
}

bool TF_BemEquipamentoAnexo::abre(const QString &nomeArquivo, const QString &observacao)
{
    // Reset on each opening so that values prepared in an earlier opening of the same dialog are
    // never written again.
    alterou_arquivo = false;
    m_values.clear();
    L_NomeArquivo->setText(nomeArquivo);
    M_Observacao->setPlainText(observacao);
    // Nothing to insert until a file is chosen.
    B_Grava->setEnabled(!xInsert);
    Grava1->setEnabled(!xInsert);
    M_Observacao->setFocus(Qt::OtherFocusReason);
    return exec() == QDialog::Accepted;
}

void TF_BemEquipamentoAnexo::prepare(const QString &name, const QVariant &value)
{
    // A name already present has its value replaced. A second file choice therefore overwrites
    // NOME_ARQUIVO and ARQUIVO instead of adding them twice.
    auto it = std::find_if(m_values.begin(), m_values.end(), [&](const Param &p) { return p.name == name; });
    if (it == m_values.end())
        m_values.push_back({name, value});
    else
        it->value = value;
}

void TF_BemEquipamentoAnexo::B_CarregarArquivoClick()
{
    // A file that cannot be read is reported and leaves the dialog as it was.
    const std::optional<UserFile> file = chooseUserFile(this, QStringLiteral("Carregar Arquivo"), QString());
    if (!file)
        return;
    Connection &connection = m_host.assetRecord().connection();
    // The creation fields are prepared only on insert, because the update statement does not take
    // them.
    if (xInsert) {
        m_idAnexo = NextSequenceValue(QStringLiteral("KAVRO_MAN.SQ_ANEXO_EQUIPAMENTO"), connection);
        prepare(QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA"),
                numberParam(m_host.equipmentRow().value(u"SEQUENCIAL_OBJETO_INDUSTRIA")));
        prepare(QStringLiteral("DATA_CRIACAO"), ServerDateTime(connection));
        prepare(QStringLiteral("USUARIO_CRIACAO"), CurrentUser(connection));
    }
    // Prepared in both cases: the insert stores it as the new key, and the update uses it to find
    // the row.
    prepare(QStringLiteral("ID_ANEXO"), numberParam(m_idAnexo));
    prepare(QStringLiteral("NOME_ARQUIVO"), file->name);
    prepare(QStringLiteral("ARQUIVO"), file->bytes);
    alterou_arquivo = true;
    L_NomeArquivo->setText(file->name);
    B_Grava->setEnabled(true);
    Grava1->setEnabled(true);
}

void TF_BemEquipamentoAnexo::B_GravaClick()
{
    // Writes nothing for an insert without a file. This holds even if "Grava" is reached while its
    // button is disabled.
    if (xInsert && !alterou_arquivo)
        return;
    // The attachment refers to the equipment, which must be in the database first.
    m_host.saveEquipmentKeepEditing();
    Connection &connection = m_host.assetRecord().connection();
    const QVariant observacao = M_Observacao->toPlainText();
    // OBSERVACAO is prepared here rather than at the file choice, so text typed after choosing the
    // file is what gets written.
    if (alterou_arquivo) {
        prepare(QStringLiteral("OBSERVACAO"), observacao);
        connection.exec(xInsert ? insertStatement : updateStatement, m_values);
    } else {
        connection.exec(observationStatement, {{QStringLiteral("OBSERVACAO"), observacao},
                                               {QStringLiteral("ID_ANEXO"), numberParam(m_idAnexo)}});
    }
    // Accepting makes abre, and so Adiciona or Modifica, return true.
    accept();
}
