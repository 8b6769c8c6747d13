#pragma once

#include "framework/C_DetailGrid7.h"

#include "assets/AssetRecordHost.h"

#include <QPointer>
#include <QVariant>

#include <functional>

class AssetDetailData;
class BemAgregadoPage;
class BemCiapPage;
class BemReavaliacaoPage;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TF_Bem;
class TkxDBEdit;
class TkxPesquisa;

namespace kavro {
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBImage;
class DBMemo;
class DBNumericEdit;
class Field;
}

// The asset record ("Detalhes do Bem"): edits the asset list's current row in place, with
// its tabs for acquisition, depreciation, location, write-off, CIAP, revaluations,
// aggregated assets and photo, and the vehicle/equipment box.
class TF_BemDetalhe : public TCF_DetailGrid7, public AssetRecordHost
{
    Q_OBJECT
public:
    explicit TF_BemDetalhe(TF_Bem &list);
    ~TF_BemDetalhe() override;

    TF_Bem &list() const { return m_list; }

    // What the asset's save rules ask of the record.
    bool activationPanelVisible() const;
    bool vehicleChosen() const; // the "Veículo" radio button
    int BuscaFlagCategoriaPodeDeixarDataAtivacaoNull();
    bool VerificaParcelasCiap();

    // The "Tipo do Bem" box after every change: captions, check boxes and which of
    // "Inserir", "Alterar" and "Exclui" show and work.
    void Habilita_Botoes();

    // The detail data sets: vehicle, equipment and photo chains, and the pages that own
    // the CIAP, revaluation and aggregated-asset chains.
    AssetDetailData *Dados = nullptr;
    BemCiapPage *CiapPage = nullptr;
    BemReavaliacaoPage *ReavaliacaoPage = nullptr;
    BemAgregadoPage *AgregadoPage = nullptr;

    QTabWidget *PageControl1 = nullptr;
    QVariant V_id_bem;

    // Header.
    TkxDBEdit *DBE_Empresa = nullptr;
    QLabel *L_DescEmpresa = nullptr;
    kavro::DBEdit *DBE_CodigoBem = nullptr;
    kavro::DBEdit *DBE_Descricao = nullptr;
    kavro::DBMemo *DBM_Complemento = nullptr;
    TkxDBEdit *DBE_Categoria = nullptr;
    QLabel *L_DescCategoria = nullptr;
    TkxDBEdit *DBE_Marca = nullptr;
    QLabel *L_DescMarca = nullptr;
    TkxDBEdit *DBE_Modelo = nullptr;
    QLabel *L_DescModelo = nullptr;
    kavro::DBEdit *DBE_NumeroSerie = nullptr;
    kavro::DBEdit *DBE_AnoFabricacao = nullptr;
    kavro::DBEdit *DBE_Placa = nullptr;

    // "Tipo do Bem".
    QGroupBox *GB_TipoBem = nullptr;
    QRadioButton *RB_Veiculo = nullptr;
    QRadioButton *RB_Equipamento = nullptr;
    kavro::DBCheckBox *DBCB_Veiculo = nullptr;
    kavro::DBCheckBox *DBCB_Equipamento = nullptr;
    QPushButton *BT_Inserir = nullptr;
    QPushButton *BT_Alterar = nullptr;
    QPushButton *BT_Exclui = nullptr;

    // Tabs.
    QWidget *TS_Aquisicao = nullptr;
    QWidget *TS_Depreciacao = nullptr;
    QWidget *TS_Localizacao = nullptr;
    QWidget *TS_Baixa = nullptr;
    QWidget *TS_Foto = nullptr;
    QTabWidget *PageControl2 = nullptr; // inside "Depreciação"
    QWidget *TS_Geral = nullptr;
    QWidget *TS_CreditoPisCofins = nullptr;

    // "Aquisição".
    kavro::DBDateEdit *DBDE_DataAquisicao = nullptr;
    kavro::DBNumericEdit *DBNE_ValorAquisicao = nullptr;
    TkxDBEdit *DBE_Fornecedor = nullptr;
    QLabel *L_DescFornecedor = nullptr;
    kavro::DBEdit *DBE_NumeroNota = nullptr;
    kavro::DBNumericEdit *DBNE_ValorMercado = nullptr;

    // "Depreciação".
    kavro::DBNumericEdit *DBNE_TaxaDepreciacao = nullptr;
    kavro::DBNumericEdit *DBNE_VidaUtil = nullptr;
    kavro::DBNumericEdit *DBNE_ValorBaseDepreciacao = nullptr;
    kavro::DBNumericEdit *DBNE_TotalDepreciacao = nullptr;
    kavro::DBDateEdit *DBDE_DataAcumulada = nullptr;
    kavro::DBNumericEdit *DBNE_ValorResidual = nullptr;
    kavro::DBNumericEdit *DBNE_TempoResidual = nullptr;
    kavro::DBNumericEdit *DBNE_DepreciacaoAcumulada = nullptr;
    kavro::DBDateEdit *DBDE_DataInativacaoCreditoPC = nullptr;

    // "Localização".
    TkxDBEdit *DBE_ObjetoCusto = nullptr;
    QLabel *L_DescObjetoCusto = nullptr;
    TkxDBEdit *DBE_Local = nullptr;
    QLabel *L_DescLocal = nullptr;
    kavro::DBEdit *DBE_Responsavel = nullptr;
    QToolButton *B_Responsavel = nullptr;
    kavro::DBMemo *DBM_ObservacaoLocal = nullptr;
    QPushButton *B_Historico = nullptr;

    // "Baixa".
    kavro::DBDateEdit *DBDE_DataBaixa = nullptr;
    TkxDBEdit *DBE_TipoBaixa = nullptr;
    QLabel *L_DescTipoBaixa = nullptr;
    kavro::DBMemo *DBM_ObservacaoBaixa = nullptr;
    QLabel *L_NotaSaida = nullptr;

    // "Foto".
    kavro::DBImage *DBI_Foto = nullptr;
    QPushButton *B_IncluirFoto = nullptr;
    QPushButton *B_ModificarFoto = nullptr;
    QPushButton *B_ExcluirFoto = nullptr;

    // Activation panel ("Data Ativação").
    QFrame *Panel_Ativacao = nullptr;
    kavro::DBDateEdit *DBDE_DataAtivacao = nullptr;

    // Lookups: company, category, brand, model, supplier, cost object, location and
    // write-off type.
    TkxPesquisa *kxPesquisa1 = nullptr;
    TkxPesquisa *kxPesquisa2 = nullptr;
    TkxPesquisa *kxPesquisa3 = nullptr;
    TkxPesquisa *kxPesquisa4 = nullptr;
    TkxPesquisa *kxPesquisa5 = nullptr;
    TkxPesquisa *kxPesquisa6 = nullptr;
    TkxPesquisa *kxPesquisa7 = nullptr;
    TkxPesquisa *kxPesquisa8 = nullptr;

    // AssetRecordHost
    kavro::Connection &connection() override;
    kavro::ClientDataSet &assetRow() override;
    kavro::DataSource &assetSource() override;
    void saveAssetKeepEditing(SaveMode mode = SaveMode::WhenEditing) override;
    AssetDetailData &detailData() override { return *Dados; }
    void showTab(const QString &tabName) override;
    QWidget *recordWindow() override { return this; }
    bool assetWrittenOff() const override { return m_writtenOff; }
    bool listShowsActive() const override;
    bool listShowsWrittenOff() const override;

protected:
    void FormShow() override;
    void B_NovoClick() override;

private:
    // Screen building (BemDetalheLayout.cpp).
    void buildScreen();
    void buildHeader(QWidget *parent);
    void buildTipoBem(QWidget *parent);
    QWidget *buildAquisicao();
    QWidget *buildDepreciacao();
    QWidget *buildLocalizacao();
    QWidget *buildBaixa();
    QWidget *buildFoto();
    void buildActivationPanel(QWidget *parent);
    void setupLookups();

    // Behaviour (U_BemDetalhe.cpp).
    kavro::Field &campo(QStringView name) const;
    void applyLocks();
    void CategoriaRule();
    void TaxaRule();
    void ModeloRule();
    void kxPesquisa4Param();
    void kxPesquisa7Param();
    void checkResponsavelAtivo();
    void checkFornecedorAtivo();
    void B_ResponsavelClick();
    void PageControl1Change();
    void depreciationFigures();
    void fotoIncluirModificar();
    void fotoExcluir();
    // Saves the asset, lets `change` edit the photo row (false: the user gave up), posts it;
    // any failure shows errorPrefix with the error and leaves the stored photo as it was.
    void changePhoto(const QString &errorPrefix, const std::function<bool(kavro::ClientDataSet &)> &change);
    void B_GravaClick();
    void B_SairClick();
    // What runs before "Grava", "Novo" and "Sair": the CIAP grid's pending value, then
    // the CIAP ledger check.
    bool beforeToolbarAction();
    void setTabVisible(QWidget *page, bool visible);
    void setFlagCheck(kavro::DBCheckBox *box, bool on);
    // "Tipo do Bem" (U_BemDetalheTipoBem.cpp).
    void connectTipoBem();
    // Whether the database user may see vehicles ("V") or equipment ("E"); a refusal
    // warns once. Any other letter answers no without a message.
    bool VerificaPermissoesFuncionario(const QString &vTipoBem);
    // "Inserir" and "Alterar": inserts the chosen row when there is none, else edits it,
    // and shows its screen; afterwards the data set is read again and the box set.
    void BT_InserirClick();
    void BT_ExcluiClick();
    void openVehicle();
    void openEquipment();
    void focusOn(QWidget *edit);
    // The photo follows the asset row each time it enters edit.
    void Main_CDSBeforeEdit();

    TF_Bem &m_list;
    bool m_writtenOff = false;
    QButtonGroup *m_tipoGroup = nullptr;
};

// The record screen of the current asset list; null when there is none.
extern QPointer<TF_BemDetalhe> F_BemDetalhe;
