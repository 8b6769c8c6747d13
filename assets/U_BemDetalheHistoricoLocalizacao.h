#pragma once

#include "framework/C_Single_Form.h"

#include <QVariant>

namespace kavro {
class ClientDataSet;
class DataSource;
class DBGrid;
class Provider;
class Query;
}

// "Histórico Localização do Bem": the history of an asset's location, cost object,
// responsible person and location notes, as the database recorded it. Read only.
class TF_BemDetalheHistoricoLocalizacao : public TCF_Single_Form7
{
    Q_OBJECT
public:
    explicit TF_BemDetalheHistoricoLocalizacao(QWidget *owner);

    // Opens the history of the asset modally; the screen is released when it closes.
    static void showFor(QWidget *owner, const QVariant &idBem);

    kavro::Query *Q_Historico = nullptr;
    kavro::Provider *DSP_Historico = nullptr;
    kavro::ClientDataSet *CDS_Historico = nullptr;
    kavro::DataSource *DTS_Historico = nullptr;
    kavro::DBGrid *cxGrid1 = nullptr;
};
