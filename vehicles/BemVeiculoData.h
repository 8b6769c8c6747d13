#pragma once

#include <QObject>
#include <QVariant>

class VehicleRecordHost;

namespace kavro {
class ClientDataSet;
class DataSource;
class Provider;
class Query;
}

// The vehicle record's own lists, for one vehicle code: its tools and photos (each row
// written at once, after the vehicle row is in the database) and its preventive plans
// (read only). No widgets.
class BemVeiculoData : public QObject
{
    Q_OBJECT
public:
    explicit BemVeiculoData(VehicleRecordHost &host, QObject *parent = nullptr);
    ~BemVeiculoData() override;

    kavro::Query *Q_Ferramenta = nullptr;
    kavro::Provider *DSP_Ferramenta = nullptr;
    kavro::ClientDataSet *CDS_Ferramenta = nullptr;
    kavro::DataSource *DTS_Ferramenta = nullptr;

    kavro::Query *Q_Foto = nullptr;
    kavro::Provider *DSP_Foto = nullptr;
    kavro::ClientDataSet *CDS_Foto = nullptr;
    kavro::DataSource *DTS_Foto = nullptr;

    kavro::Query *Q_PlanoManutencao = nullptr;
    kavro::DataSource *dsPlanoManutencao = nullptr;

    // Reads the tools, the photos and the plans of the vehicle, in that order.
    void reopen(const QVariant &codigoEquipamento);

    // A tool row's description for a typed or picked code (empty when there is no tool).
    void describeTool();
    // Adds a photo row from a picture file and writes it (the vehicle row must be in the
    // database already); throws when the file is no picture, and nothing is written then.
    void addPhoto(const QString &path);

private:
    VehicleRecordHost &m_host;
    QVariant m_codigo;
};
