#pragma once

#include "framework/C_DetailGrid7.h"
#include "vehicles/VehicleRecordHost.h"

#include <QHash>
#include <QList>

class BemVeiculoData;
class ConjuntoPage;
class MetaConsumoPage;
class PneusPage;
class QLabel;
class QTabWidget;
class QToolButton;
class TkxDBEdit;
class TkxPesquisa;
class VehiclePage;
class VehiclePhotoPanel;

namespace kavro {
class DBEdit;
class DBGrid;
class DBNumericEdit;
class DBRadioGroup;
}

// The vehicle record of an asset ("Veículo: <código> - <descrição>"): the asset record's
// vehicle row, put into insert or edit before this screen is shown, with the vehicle's
// tools, photos and preventive plans; its tyre map, vehicle set and fuel-consumption
// targets are pages of their own (VehiclePage) on its tabs.
class TF_BemVeiculo : public TCF_DetailGrid7, public VehicleRecordHost
{
    Q_OBJECT
public:
    explicit TF_BemVeiculo(AssetRecordHost &record);
    ~TF_BemVeiculo() override;

    BemVeiculoData *Dados = nullptr;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TS_Caracteristicas = nullptr;
    QWidget *TS_DadosTecnicos = nullptr;
    QWidget *TS_Fotos = nullptr;
    QWidget *TS_PlanosManutencao = nullptr;
    QWidget *TS_Ferramentas = nullptr;
    PneusPage *TS_Pneus = nullptr;               // the tyre map
    ConjuntoPage *TS_Conjunto = nullptr;         // vehicle set, driver and history
    MetaConsumoPage *Panel_MetaConsumo = nullptr; // fuel-consumption targets, on "Dados Técnicos"

    // Top panel.
    TkxDBEdit *DBE_Grupo = nullptr;
    TkxDBEdit *DBE_Denominacao = nullptr;
    TkxDBEdit *DBE_Tipo = nullptr;
    TkxPesquisa *kxPesquisaGrupo = nullptr;
    TkxPesquisa *kxPesquisaDenominacao = nullptr;
    TkxPesquisa *kxPesquisaTipo = nullptr;

    // "Características".
    TkxDBEdit *DBE_Cor = nullptr;
    TkxDBEdit *DBE_Proprietario = nullptr;
    TkxDBEdit *DBE_TipoRodado = nullptr;
    TkxDBEdit *DBE_TipoCarroceria = nullptr;
    TkxPesquisa *kxPesquisaCor = nullptr;
    TkxPesquisa *kxPesquisaProprietario = nullptr;
    TkxPesquisa *kxPesquisaTipoRodado = nullptr;
    TkxPesquisa *kxPesquisaTipoCarroceria = nullptr;
    kavro::DBEdit *DBE_AnoModelo = nullptr;
    kavro::DBEdit *DBE_Placa = nullptr;
    kavro::DBEdit *DBE_Chassis = nullptr;
    kavro::DBNumericEdit *DBNE_CapacidadeCarga = nullptr;
    kavro::DBEdit *DBE_NumeroPatrimonio = nullptr;
    kavro::DBNumericEdit *DBNE_CapacidadeM3 = nullptr;
    kavro::DBEdit *DBE_NumeroMotor = nullptr;
    kavro::DBEdit *DBE_RNTRC = nullptr;
    kavro::DBNumericEdit *DBNE_Tara = nullptr;
    kavro::DBEdit *DBE_Renavam = nullptr;
    kavro::DBEdit *DBE_CidadePlaca = nullptr;
    kavro::DBEdit *DBE_UFPlaca = nullptr;
    kavro::DBEdit *DBE_CarimboRecepcao = nullptr;

    // "Dados Técnicos".
    TkxDBEdit *DBE_Combustivel = nullptr;
    TkxPesquisa *kxPesquisaCombustivel = nullptr;
    kavro::DBNumericEdit *DBNE_MediaConsumo = nullptr;
    kavro::DBNumericEdit *DBNE_PercentualRemonta = nullptr;
    kavro::DBNumericEdit *DBNE_CapacidadeTanque = nullptr;
    kavro::DBNumericEdit *DBNE_VidaUtil = nullptr;
    kavro::DBRadioGroup *DBRG_Medidor = nullptr;
    kavro::DBNumericEdit *DBNE_UltimaLeitura = nullptr;

    // "Fotos", "Planos Manutenção", "Ferramentas".
    VehiclePhotoPanel *Panel_Fotos = nullptr;
    QToolButton *B_IncluiFoto = nullptr;
    QToolButton *B_ExcluiFoto = nullptr;
    kavro::DBGrid *Grid_PlanoManutencao = nullptr;
    kavro::DBGrid *Grid_Ferramenta = nullptr;

    // VehicleRecordHost
    AssetRecordHost &assetRecord() override { return m_record; }
    kavro::ClientDataSet &vehicleRow() override;
    kavro::DataSource &vehicleSource() override;
    void saveVehicleKeepEditing() override;
    bool assetWrittenOff() const override;
    QWidget *recordWindow() override { return this; }

protected:
    void FormShow() override;

private:
    // Screen building (BemVeiculoLayout.cpp).
    void buildScreen();
    QWidget *buildTopPanel();
    QWidget *buildCaracteristicas();
    QWidget *buildDadosTecnicos();
    QWidget *buildFotos();
    QWidget *buildPlanos();
    QWidget *buildFerramentas();
    void setupLookups();

    // Behaviour (U_BemVeiculo.cpp).
    void applyLocks();
    // Running gear and body fixed by the denomination, or left to the user.
    void DenominacaoStep();
    // The fleet type of the typed type code.
    void TipoStep();
    // TIPO_FROTA of the vehicle row changed (the tyre map follows it).
    void vehicleTypeChanged();
    void setRunningGearEnabled(bool enabled);
    void setBodyEnabled(bool enabled);
    void ferramentaLookup();
    void fotoInclui();
    void fotoExclui();
    void fotoAbre(int row);
    void B_GravaClick();
    void saveEditingLists();
    void focusVehicleEdit(const QString &column);

    AssetRecordHost &m_record;
    // The edit of each vehicle column a save refusal may point at.
    QHash<QString, QWidget *> m_editOf;
    // The pages with lists of their own, in the order the show step reads them: vehicle
    // set, fuel targets, tyres.
    QList<VehiclePage *> m_pages;
};
