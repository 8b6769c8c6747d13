/*
 * Shows one tyre read-only in a dialog. Four queries on the main connection, each with its own
 * data source, feed boxes of captions whose field texts are DBText controls. openTyre opens the
 * detail query by tyre code, and its after-open handler reruns the mount, totals and current-life
 * queries with the tyre code read from that row and its current life number. Numbers and
 * code-description pairs are formatted in the SQL itself by the two helpers. showFor builds the
 * dialog, shows it modally only when the tyre exists, and deletes it on return.
 */
#include "vehicles/U_BemVeiculoDetalhePneu.h"

#include "data/DataSource.h"
#include "data/Field.h"
#include "data/Query.h"
#include "module/DatabaseRoutines.h"
#include "ui/DBText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>

using namespace kavro;

namespace {

// A distance or hour count as the fleet screens show it: one decimal, Brazilian separators.
QString kmhsText(const QString &expression)
{
    // Oracle formatting: 1234567.5 gives "1,234,567.5" under FM999,999,990.0, and TRANSLATE swaps
    // commas and points into "1.234.567,5"; FM drops the padding.
    return QStringLiteral("TRANSLATE(TO_CHAR(%1, 'FM999,999,990.0'), ',.', '.,')").arg(expression);
}

// A code and its description, as "code - description".
QString codeAndDescription(const QString &code, const QString &description)
{
    // For V.CODIGO_ESTADO and V.DESCRICAO_ESTADO this gives "CONCAT(V.CODIGO_ESTADO, ' - ',
    // V.DESCRICAO_ESTADO)".
    return QStringLiteral("CONCAT(%1, ' - ', %2)").arg(code, description);
}

// A box of captions, each with the texts of its fields beside it.
class FieldBox
{
public:
    FieldBox(const QString &title, QWidget *parent)
        : m_box(new QGroupBox(title, parent)), m_grid(new QGridLayout(m_box))
    {
        // The text column takes the spare width; the caption column keeps its own.
        m_grid->setColumnStretch(1, 1);
    }

    QGroupBox *box() const { return m_box; }

    void add(const QString &caption, std::initializer_list<std::pair<DataSource *, const char *>> fields)
    {
        auto *label = new QLabel(caption, m_box);
        m_grid->addWidget(label, m_row, 0);
        auto *line = new QHBoxLayout;
        // A code beside its description keeps to a code's width.
        const bool codeFirst = fields.size() > 1;
        for (const auto &[source, field] : fields) {
            auto *text = new DBText(source, QString::fromLatin1(field), m_box);
            text->setObjectName(QStringLiteral("DBText_") + QString::fromLatin1(field));
            text->setFrameShape(QFrame::StyledPanel);
            text->setFrameShadow(QFrame::Sunken);
            text->setMinimumWidth(70);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // The line is empty only before its first text is added, so only the first field
            // counts as the code.
            const bool code = codeFirst && line->isEmpty();
            if (code)
                text->setFixedWidth(80);
            line->addWidget(text, code ? 0 : 1);
        }
        m_grid->addLayout(line, m_row, 1);
        // Each add takes the next grid row, so rows appear in call order.
        ++m_row;
    }

private:
    QGroupBox *m_box;
    QGridLayout *m_grid;
    int m_row = 0;
};

} // namespace

TF_BemVeiculoDetalhePneu::TF_BemVeiculoDetalhePneu(QWidget *owner)
    : TCF_Dialog_Form7(owner)
{
    setObjectName(QStringLiteral("F_BemVeiculoDetalhePneu"));
    setWindowTitle(QStringLiteral("Veículo Detalhe Pneu"));

    // The placeholders are filled with the helpers' SQL; newQuery also creates the data source the
    // boxes bind to.
    Q_DetalhesPneu = newQuery(
        QStringLiteral("Q_DetalhesPneu"),
        QStringLiteral("SELECT V.CODIGO_PNEU,\n"
                       "       %1 DESCRICAO_ESTADO,\n"
                       "       %2 DESCRICAO_MEDIDA,\n"
                       "       %3 DESCRICAO_TIPO_PNEU,\n"
                       "       %4 DESCRICAO_MARCA,\n"
                       "       %5 DESCRICAO_LOCALIZACAO,\n"
                       "       V.NR_SERIE NUMERO_SERIE, V.NR_LONAS NUMERO_LONAS, V.NUMERO_RAIA NUMERO_RAIAS,\n"
                       "       V.ALTURA_PNEU, V.SULCO_MINIMO, V.PRESSAO_MINIMA, V.PRESSAO_MAXIMA, V.NR_VIDA_ATUAL\n"
                       "  FROM KAVRO_FRO.V_PNEU V\n"
                       " WHERE V.CODIGO_PNEU = :CODIGO_PNEU")
            .arg(codeAndDescription(QStringLiteral("V.CODIGO_ESTADO"), QStringLiteral("V.DESCRICAO_ESTADO")),
                 codeAndDescription(QStringLiteral("V.CODIGO_MEDIDA"), QStringLiteral("V.DESCRICAO_MEDIDA")),
                 codeAndDescription(QStringLiteral("V.CODIGO_TIPO_PNEU"), QStringLiteral("V.DESCRICAO_TIPO_PNEU")),
                 codeAndDescription(QStringLiteral("V.CODIGO_MARCA_PNEU"), QStringLiteral("V.DESCRICAO_MARCA")),
                 codeAndDescription(QStringLiteral("V.CODIGO_LOCALIZACAO"),
                                    QStringLiteral("V.DESCRICAO_LOCALIZACAO"))),
        &DTS_DetalhesPneu);
    // The detail query drives the other three: each time it opens, they are reopened for that
    // tyre.
    Q_DetalhesPneu->events.afterOpen = [this](DataSet &) { Q_DetalhesPneuAfterOpen(); };

    Q_Equipamento_Montado = newQuery(
        QStringLiteral("Q_Equipamento_Montado"),
        QStringLiteral("SELECT %1 POSICAO,\n"
                       "       PE.CODIGO_EQUIPAMENTO,\n"
                       "       SUBSTR(KAVRO_FRO.DESCRICAO_EQUIPAMENTO(PE.CODIGO_EQUIPAMENTO), 1, 30) DESCRICAO_EQUIPAMENTO,\n"
                       "       PE.CODIGO_PNEU\n"
                       "  FROM KAVRO_FRO.PNEU_EQUIPAMENTO PE\n"
                       "  JOIN KAVRO_FRO.POSICAO P ON P.CODIGO_POSICAO = PE.CODIGO_POSICAO\n"
                       " WHERE PE.CODIGO_PNEU = :PNEU")
            .arg(codeAndDescription(QStringLiteral("P.SIGLA_POSICAO"), QStringLiteral("P.DESCRICAO_POSICAO"))),
        &DTS_Equipamento_Montado);

    // The distance of every life, each worked out from the tyre's ledger.
    Q_Acumulador = newQuery(
        QStringLiteral("Q_Acumulador"),
        QStringLiteral("SELECT COUNT(*) QTDE_VIDA,\n"
                       "       %1 KMHS,\n"
                       "       SUM(PV.VALOR) VALOR\n"
                       "  FROM KAVRO_FRO.PNEUS_VIDAS PV\n"
                       " WHERE PV.CODIGO_PNEU = :PNEU")
            .arg(kmhsText(QStringLiteral("SUM(KAVRO_FRO.KMHS_VIDA_PNEU(PV.CODIGO_PNEU, PV.NR_VIDA))"))),
        &DTS_Acumulador);

    // Needs both PNEU and NR_VIDA; a null guarantee is shown as "0,0" through COALESCE and
    // kmhsText.
    Q_PneuVida = newQuery(
        QStringLiteral("Q_PneuVida"),
        QStringLiteral("SELECT V.NR_VIDA,\n"
                       "       %1 BANDA_RODAGEM,\n"
                       "       %2 DESENHO_BANDA,\n"
                       "       %3 KMHS_ACUMULADO,\n"
                       "       %4 GARANTIA,\n"
                       "       %5 KMHS_PREVISTO,\n"
                       "       %6 KM_AVISO,\n"
                       "       V.OBSERVACAO, V.SULCO_MAXIMO,\n"
                       "       TO_CHAR(V.DATA_VIDA, 'DD/MM/YYYY') DATA_VIDA\n"
                       "  FROM KAVRO_FRO.V_PNEUS_VIDAS V\n"
                       " WHERE V.CODIGO_PNEU = :PNEU\n"
                       "   AND V.NR_VIDA = :NR_VIDA")
            .arg(codeAndDescription(QStringLiteral("V.CODIGO_BANDA_RODAGEM"),
                                    QStringLiteral("V.DESCRICAO_BANDA_RODAGEM")),
                 codeAndDescription(QStringLiteral("V.CODIGO_DESENHO_BANDA"),
                                    QStringLiteral("V.DESCRICAO_DESENHO_BANDA")),
                 kmhsText(QStringLiteral("V.KMHS_ACUMULADO")), kmhsText(QStringLiteral("COALESCE(V.GARANTIA, 0)")),
                 kmhsText(QStringLiteral("V.KMHS_PREVISTO")), kmhsText(QStringLiteral("V.KM_AVISO"))),
        &DTS_PneuVida);

    // The FieldBox objects are locals, but their group boxes are parented to the client area and
    // stay after the constructor ends.
    FieldBox tyre(QStringLiteral("Dados Pneu"), clientArea());
    tyre.add(QStringLiteral("Pneu"), {{DTS_DetalhesPneu, "CODIGO_PNEU"}});
    tyre.add(QStringLiteral("Estado"), {{DTS_DetalhesPneu, "DESCRICAO_ESTADO"}});
    tyre.add(QStringLiteral("Medida"), {{DTS_DetalhesPneu, "DESCRICAO_MEDIDA"}});
    tyre.add(QStringLiteral("Tipo Pneu"), {{DTS_DetalhesPneu, "DESCRICAO_TIPO_PNEU"}});
    tyre.add(QStringLiteral("Marca"), {{DTS_DetalhesPneu, "DESCRICAO_MARCA"}});
    tyre.add(QStringLiteral("Número Série"), {{DTS_DetalhesPneu, "NUMERO_SERIE"}});
    tyre.add(QStringLiteral("Número Lonas"), {{DTS_DetalhesPneu, "NUMERO_LONAS"}});
    tyre.add(QStringLiteral("Número Raias"), {{DTS_DetalhesPneu, "NUMERO_RAIAS"}});
    tyre.add(QStringLiteral("Altura"), {{DTS_DetalhesPneu, "ALTURA_PNEU"}});
    tyre.add(QStringLiteral("Sulco Mínimo"), {{DTS_DetalhesPneu, "SULCO_MINIMO"}});
    tyre.add(QStringLiteral("Pressão Mínima"), {{DTS_DetalhesPneu, "PRESSAO_MINIMA"}});
    tyre.add(QStringLiteral("Pressão Máxima"), {{DTS_DetalhesPneu, "PRESSAO_MAXIMA"}});

    FieldBox situation(QStringLiteral("Situação"), clientArea());
    situation.add(QStringLiteral("Posição"), {{DTS_Equipamento_Montado, "POSICAO"}});
    situation.add(QStringLiteral("Equipamento"), {{DTS_Equipamento_Montado, "CODIGO_EQUIPAMENTO"},
                                                  {DTS_Equipamento_Montado, "DESCRICAO_EQUIPAMENTO"}});
    situation.add(QStringLiteral("Localização"), {{DTS_DetalhesPneu, "DESCRICAO_LOCALIZACAO"}});

    FieldBox totals(QStringLiteral("Acumuladores"), clientArea());
    totals.add(QStringLiteral("Vidas"), {{DTS_Acumulador, "QTDE_VIDA"}});
    totals.add(QStringLiteral("Km / Hs"), {{DTS_Acumulador, "KMHS"}});

    FieldBox life(QStringLiteral("Vida Atual"), clientArea());
    life.add(QStringLiteral("Número Vida"), {{DTS_PneuVida, "NR_VIDA"}});
    life.add(QStringLiteral("Banda de Rodagem"), {{DTS_PneuVida, "BANDA_RODAGEM"}});
    life.add(QStringLiteral("Desenho Banda de Rodagem"), {{DTS_PneuVida, "DESENHO_BANDA"}});
    life.add(QStringLiteral("Km / Hs Acumulado"), {{DTS_PneuVida, "KMHS_ACUMULADO"}});
    life.add(QStringLiteral("Garantia"), {{DTS_PneuVida, "GARANTIA"}});
    life.add(QStringLiteral("Km Previsto"), {{DTS_PneuVida, "KMHS_PREVISTO"}});
    life.add(QStringLiteral("Observação"), {{DTS_PneuVida, "OBSERVACAO"}});
    life.add(QStringLiteral("Sulco Máximo"), {{DTS_PneuVida, "SULCO_MAXIMO"}});
    life.add(QStringLiteral("Data"), {{DTS_PneuVida, "DATA_VIDA"}});
    life.add(QStringLiteral("Km Aviso"), {{DTS_PneuVida, "KM_AVISO"}});

    // Two columns of equal stretch; the trailing stretches keep the boxes at the top.
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(tyre.box());
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(situation.box());
    right->addWidget(totals.box());
    right->addWidget(life.box());
    right->addStretch();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    clientLayout()->addLayout(columns);
    resize(760, 520);
}

Query *TF_BemVeiculoDetalhePneu::newQuery(const QString &name, const QString &sql, DataSource **source)
{
    // Query and data source are children of the form and are deleted with it.
    auto *query = new Query(&MainConnection(), this);
    query->setObjectName(name);
    query->setSql(sql);
    *source = new DataSource(query, this);
    (*source)->setObjectName(QString(name).replace(0, 1, u'D').insert(1, u"TS"));
    return query;
}

void TF_BemVeiculoDetalhePneu::openTyre(const QVariant &codigoPneu)
{
    // Closed first so the new code takes effect when it reopens.
    Q_DetalhesPneu->close();
    Q_DetalhesPneu->setParam(QStringLiteral("CODIGO_PNEU"), codigoPneu);
    Q_DetalhesPneu->open();
}

void TF_BemVeiculoDetalhePneu::Q_DetalhesPneuAfterOpen()
{
    // The tyre code is taken from the opened row, not from the code openTyre was given.
    const QVariant pneu = Q_DetalhesPneu->fieldByName(u"CODIGO_PNEU").value();
    // Each dependent query is closed before its parameters change; NR_VIDA is set only on
    // Q_PneuVida, and all three reopen afterwards.
    for (Query *q : {Q_Equipamento_Montado, Q_Acumulador, Q_PneuVida}) {
        q->close();
        q->setParam(QStringLiteral("PNEU"), pneu);
    }
    Q_PneuVida->setParam(QStringLiteral("NR_VIDA"), Q_DetalhesPneu->fieldByName(u"NR_VIDA_ATUAL").value());
    for (Query *q : {Q_Equipamento_Montado, Q_Acumulador, Q_PneuVida})
        q->open();
}

void TF_BemVeiculoDetalhePneu::showFor(QWidget *owner, const QVariant &codigoPneu)
{
    // The guard deletes the dialog on every exit, thrown ones included; the QPointer is null when
    // the dialog is already gone, and deleting null does nothing.
    QPointer<TF_BemVeiculoDetalhePneu> form = new TF_BemVeiculoDetalhePneu(owner);
    const auto release = qScopeGuard([&form] { delete form.data(); });
    form->openTyre(codigoPneu);
    // A tyre code with no row builds the dialog but never shows it.
    if (!form->Q_DetalhesPneu->isEmpty())
        form->exec();
}
