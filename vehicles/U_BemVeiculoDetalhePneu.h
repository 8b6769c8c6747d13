#pragma once

#include "framework/C_Dialog_Form7.h"

#include <QVariant>

class QGridLayout;

namespace kavro {
class DataSource;
class Query;
}

// "Veículo Detalhe Pneu": one tyre's own data, where it is, its accumulated lives and
// distance, and its current life. Read only.
class TF_BemVeiculoDetalhePneu : public TCF_Dialog_Form7
{
    Q_OBJECT
public:
    explicit TF_BemVeiculoDetalhePneu(QWidget *owner);

    // Reads the tyre and shows the dialog modally when the tyre exists; the dialog is
    // released in every case.
    static void showFor(QWidget *owner, const QVariant &codigoPneu);

    // Reads the tyre (and, after it, its situation, accumulators and current life).
    void openTyre(const QVariant &codigoPneu);

    kavro::Query *Q_DetalhesPneu = nullptr;
    kavro::Query *Q_Equipamento_Montado = nullptr;
    kavro::Query *Q_Acumulador = nullptr;
    kavro::Query *Q_PneuVida = nullptr;
    kavro::DataSource *DTS_DetalhesPneu = nullptr;
    kavro::DataSource *DTS_Equipamento_Montado = nullptr;
    kavro::DataSource *DTS_Acumulador = nullptr;
    kavro::DataSource *DTS_PneuVida = nullptr;

private:
    void Q_DetalhesPneuAfterOpen();
    kavro::Query *newQuery(const QString &name, const QString &sql, kavro::DataSource **source);
};
