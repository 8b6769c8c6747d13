/*
 * Edits one revaluation row of a data source given by the caller, through a date, a memo and
 * two-decimal numeric edits. Leaving the revaluation value or the remaining time, once the typed
 * text is in its field, recomputes the base to depreciate, the remaining rate and the new rate of
 * the row being edited. On show, a row whose TEM_DEPRECIACAO is not zero disables every control
 * but "Sair".
 */
#include "assets/U_BemDetalheReavaliacao.h"

#include "data/DataSource.h"
#include "data/DisplayFormat.h"
#include "framework/ControlRoutines.h"
#include "module/ErrorGuard.h"
#include "ui/DBDateEdit.h"
#include "ui/DBMemo.h"
#include "ui/DBNumericEdit.h"

#include <QAction>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QToolButton>

#include <functional>

using namespace kavro;

namespace {

// A numeric edit that reports the user leaving it once its text is in the field.
class ExitNumericEdit : public DBNumericEdit
{
public:
    ExitNumericEdit(DataSource *source, const QString &fieldName, int decimals, QWidget *parent,
                    std::function<void()> onExit = {})
        : DBNumericEdit(source, fieldName, decimals, parent)
        , m_onExit(std::move(onExit))
    {
    }

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        // Whether the focus really leaves the edit is read from the event before the base handler
        // deals with it.
        const bool leaving = FieldDataLink::isLeaving(this, event);
        DBNumericEdit::focusOutEvent(event);
        // Refused text stays pending and takes the focus back: nothing to compute with yet.
        if (leaving && !isDataModified() && m_onExit)
            runGuarded(m_onExit);
    }

private:
    std::function<void()> m_onExit;
};

} // namespace

TF_BemDetalheReavaliacao::TF_BemDetalheReavaliacao(DataSource *source, QWidget *parent)
    : TCF_DetailGrid7(parent)
    , m_source(source)
{
    setObjectName(QStringLiteral("F_BemDetalheReavaliacao"));
    setWindowTitle(QStringLiteral("Detalhes Reavaliação"));

    QWidget *area = clientArea();
    const auto recompute = [this] { CalcularValoresDepreciacao(); };
    // Every numeric edit has two decimals and a thousands separator; only one given an onExit
    // callback triggers a recompute.
    auto numeric = [&](const char *name, const char *field, std::function<void()> onExit = {}) {
        auto *edit = new ExitNumericEdit(source, QString::fromLatin1(field), 2, area, std::move(onExit));
        edit->setObjectName(QString::fromLatin1(name));
        edit->setThousandsSeparator(true);
        return edit;
    };

    E_Data = new DBDateEdit(source, QStringLiteral("DATA_REAVALIACAO"), area);
    E_Data->setObjectName(QStringLiteral("E_Data"));
    M_Descricao = new DBMemo(source, QStringLiteral("DESCRICAO"), area);
    M_Descricao->setObjectName(QStringLiteral("M_Descricao"));
    M_Descricao->setFixedHeight(70);
    // Value and remaining time are the two inputs of CalcularValoresDepreciacao, so they alone
    // recompute on exit.
    E_Valor = numeric("E_Valor", "VALOR_REAVALIACAO", recompute);
    E_TempoRemanescente = numeric("E_TempoRemanescente", "TEMPO_REMANESCENTE", recompute);
    // The transferred accumulated depreciation is typed by hand and feeds no calculation.
    E_Acumulada = numeric("E_Acumulada", "VALOR_DEPRECIACAO_ACUMULADA");

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Data"), E_Data);
    form->addRow(QStringLiteral("Descrição"), M_Descricao);
    form->addRow(QStringLiteral("Valor"), E_Valor);
    form->addRow(QStringLiteral("Tempo Remanescente (ano(s))"), E_TempoRemanescente);
    form->addRow(QStringLiteral("Acumulada (Transferência)"), E_Acumulada);

    GB_DepreciacaoReavaliacao = new QGroupBox(QStringLiteral("Depreciação Reavaliação"), area);
    GB_DepreciacaoReavaliacao->setObjectName(QStringLiteral("GB_DepreciacaoReavaliacao"));
    E_ValorBaseReavaliacao = numeric("E_ValorBaseReavaliacao", "VALOR_DEPRECIACAO_REAVALIACAO");
    E_TaxaReavaliacao = numeric("E_TaxaReavaliacao", "TAXA_REMANESCENTE");
    auto *reavaliacao = new QFormLayout(GB_DepreciacaoReavaliacao);
    reavaliacao->addRow(QStringLiteral("Valor Base"), E_ValorBaseReavaliacao);
    reavaliacao->addRow(QStringLiteral("Taxa Anual (%)"), E_TaxaReavaliacao);

    GB_DepreciacaoBem = new QGroupBox(QStringLiteral("Depreciação Bem"), area);
    GB_DepreciacaoBem->setObjectName(QStringLiteral("GB_DepreciacaoBem"));
    E_ValorBaseBem = numeric("E_ValorBaseBem", "VALOR_BASE_DEPRECIACAO_BEM");
    E_TaxaBem = numeric("E_TaxaBem", "TAXA_DEPRECIACAO_BEM");
    E_ValorResidualBem = numeric("E_ValorResidualBem", "VALOR_RESIDUAL_BEM");
    auto *bem = new QFormLayout(GB_DepreciacaoBem);
    bem->addRow(QStringLiteral("Valor Base"), E_ValorBaseBem);
    bem->addRow(QStringLiteral("Taxa Anual (%)"), E_TaxaBem);
    bem->addRow(QStringLiteral("Valor Residual"), E_ValorResidualBem);

    E_TaxaNova = numeric("E_TaxaNova", "TAXA_DEPRECIACAO_BEM_NOVO");
    E_VidaUtil = numeric("E_VidaUtil", "VIDA_UTIL_BEM");
    E_ValorResidualAnterior = numeric("E_ValorResidualAnterior", "VALOR_RESIDUAL_REAVALIACAOANT");
    auto *after = new QFormLayout;
    after->addRow(QStringLiteral("Taxa Anual Após Reavaliação (%)"), E_TaxaNova);
    after->addRow(QStringLiteral("Vida Útil (ano(s))"), E_VidaUtil);
    after->addRow(QStringLiteral("Valor Residual Reavaliação Anterior"), E_ValorResidualAnterior);

    clientLayout()->addLayout(form);
    clientLayout()->addWidget(GB_DepreciacaoReavaliacao);
    clientLayout()->addWidget(GB_DepreciacaoBem);
    clientLayout()->addLayout(after);
    clientLayout()->addStretch();
    resize(460, 560);
}

void TF_BemDetalheReavaliacao::FormShow()
{
    // With no source, an inactive data set or no TEM_DEPRECIACAO field, the row counts as
    // unlocked.
    DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    Field *tem = ds && ds->isActive() ? ds->findField(u"TEM_DEPRECIACAO") : nullptr;
    // A revaluation the depreciation run has used is history: shown, never changed.
    const bool locked = tem && tem->asInteger() != 0;
    SetControlsEnabled(this, !locked);
    // Enabled again after the sweep so a locked dialog can still be closed.
    B_Sair->setEnabled(true);
    if (!locked)
        E_Data->setFocus(Qt::OtherFocusReason);
}

void TF_BemDetalheReavaliacao::CalcularValoresDepreciacao()
{
    DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    // Nothing is written unless the row is in edit, so leaving a field while browsing changes
    // nothing.
    if (!ds || !ds->isEditing())
        return;
    Field &valorBase = ds->fieldByName(u"VALOR_DEPRECIACAO_REAVALIACAO");
    Field &taxa = ds->fieldByName(u"TAXA_REMANESCENTE");
    Field &taxaNova = ds->fieldByName(u"TAXA_DEPRECIACAO_BEM_NOVO");
    // The base to depreciate is value minus the asset's residual: 10000 revalued over a residual
    // of 2000 gives 8000.
    valorBase.setValue(Decimal::exactDifference(ds->fieldByName(u"VALOR_REAVALIACAO").asFloat(),
                                                      ds->fieldByName(u"VALOR_RESIDUAL_BEM").asFloat()));
    const double anos = ds->fieldByName(u"TEMPO_REMANESCENTE").asFloat();
    // Written as not-greater so that zero, negative and non-number years all land here; the base
    // set above is then cleared too.
    if (!(anos > 0)) {
        taxa.setValue(0);
        taxaNova.setValue(0);
        valorBase.setValue(0);
        return;
    }
    // 4 remaining years give 25% a year; 0.5 years give 200%.
    const double taxaAnual = 100.0 / anos;
    taxa.setValue(taxaAnual);
    // (base ÷ years × 100) ÷ base is 100 ÷ years, taken as such so that both rates agree to
    // the last digit. A base of 0 leaves that quotient without a value; the new rate then
    // still holds 100 ÷ years, the pace of the remaining life.
    taxaNova.setValue(taxaAnual);
}
