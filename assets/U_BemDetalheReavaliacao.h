#pragma once

#include "framework/C_DetailGrid7.h"

#include <QPointer>

class QGroupBox;

namespace kavro {
class DBDateEdit;
class DBMemo;
class DBNumericEdit;
class DataSource;
}

// "Detalhes Reavaliação": creates or changes one revaluation of the asset, computing its
// depreciable value and rates as the user types. A revaluation that the depreciation run
// has already used is only shown.
class TF_BemDetalheReavaliacao : public TCF_DetailGrid7
{
    Q_OBJECT
public:
    // source: the record's DTS_Reavaliacao.
    explicit TF_BemDetalheReavaliacao(kavro::DataSource *source, QWidget *parent = nullptr);

    kavro::DBDateEdit *E_Data = nullptr;
    kavro::DBMemo *M_Descricao = nullptr;
    kavro::DBNumericEdit *E_Valor = nullptr;
    kavro::DBNumericEdit *E_TempoRemanescente = nullptr;
    kavro::DBNumericEdit *E_Acumulada = nullptr;
    QGroupBox *GB_DepreciacaoReavaliacao = nullptr;
    kavro::DBNumericEdit *E_ValorBaseReavaliacao = nullptr;
    kavro::DBNumericEdit *E_TaxaReavaliacao = nullptr;
    QGroupBox *GB_DepreciacaoBem = nullptr;
    kavro::DBNumericEdit *E_ValorBaseBem = nullptr;
    kavro::DBNumericEdit *E_TaxaBem = nullptr;
    kavro::DBNumericEdit *E_ValorResidualBem = nullptr;
    kavro::DBNumericEdit *E_TaxaNova = nullptr;
    kavro::DBNumericEdit *E_VidaUtil = nullptr;
    kavro::DBNumericEdit *E_ValorResidualAnterior = nullptr;

    // The revaluation's depreciable value (its value less the asset's residual) and its
    // rates (100 ÷ remaining years); only while the row is in insert or edit.
    void CalcularValoresDepreciacao();

protected:
    void FormShow() override;

private:
    QPointer<kavro::DataSource> m_source;
};
