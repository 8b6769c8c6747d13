#pragma once

#include "framework/C_Dialog_Form7.h"

#include <QVariant>

namespace kavro {
class ClientDataSet;
class DataSource;
class DBGrid;
class Provider;
class Query;
}

// "Veículo Histórico Pneu": every movement of one tyre (mountings, removals, repairs and
// scrapping), newest first. Read only.
class TF_BemVeiculoHistoricoPneu : public TCF_Dialog_Form7
{
    Q_OBJECT
public:
    explicit TF_BemVeiculoHistoricoPneu(QWidget *owner);

    // Reads the tyre's movements and shows the dialog modally; it is released after.
    static void showFor(QWidget *owner, const QVariant &codigoPneu);

    void openHistory(const QVariant &codigoPneu);

    kavro::Query *Q_HistoricoPneu = nullptr;
    kavro::Provider *DSP_HistoricoPneu = nullptr;
    kavro::ClientDataSet *CDS_HistoricoPneu = nullptr;
    kavro::DataSource *DTS_HistoricoPneu = nullptr;
    kavro::DBGrid *cxGridHistorico = nullptr;
};
