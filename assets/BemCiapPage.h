#pragma once

#include <QVariant>
#include <QWidget>

class AssetRecordHost;
class QAction;
class QComboBox;
class QFrame;
class QMenu;
class QPushButton;

namespace kavro {
class ClientDataSet;
class DataSource;
class DBComboBox;
class DBGrid;
class DBNumericEdit;
class Provider;
class Query;
}

// The "CIAP" tab of the asset record: the asset's CIAP base value, number of instalments
// and original value, and its instalment ledger with the actions that change it.
class BemCiapPage : public QWidget
{
    Q_OBJECT
public:
    BemCiapPage(AssetRecordHost &host, QWidget *parent = nullptr);
    ~BemCiapPage() override;

    kavro::Query *Q_Ciap = nullptr;
    kavro::Provider *DSP_Ciap = nullptr;
    kavro::ClientDataSet *CDS_Ciap = nullptr;
    kavro::DataSource *DTS_Ciap = nullptr;

    // The asset's CIAP values (bound to the asset row) and their panels.
    QFrame *Panel_BaseCiap = nullptr;
    kavro::DBNumericEdit *E_ValorBaseCiap = nullptr;
    kavro::DBComboBox *CB_NumeroParcelaCiap = nullptr;
    QFrame *Panel_OriginalCiap = nullptr;
    kavro::DBNumericEdit *E_ValorOriginalCiap = nullptr;

    QPushButton *B_GerarParcelas = nullptr;
    QPushButton *B_IncluirParcela = nullptr;
    QPushButton *B_ModificarParcela = nullptr;
    QPushButton *B_ExcluirParcela = nullptr;
    kavro::DBGrid *Grid_Ciap = nullptr;
    QMenu *Ciap_PopupMenu = nullptr;
    QAction *Adiciona1 = nullptr;
    QAction *Modifica1 = nullptr;
    QAction *Exclui1 = nullptr;

    // Closes and re-opens the ledger for the asset.
    void reopen(const QVariant &idBem);
    // The record's opening steps for this tab: locks the base panel by origin and by the
    // instalments already stored, and runs the instalment-count and original-value rules.
    void prepare();
    // Posts a value typed into the grid and not yet posted.
    void postPendingGridEdit();
    // True when the stored ledger agrees with the asset; otherwise shows why, brings the
    // tab to the front and returns false.
    bool VerificaParcelasCiap();
    // After a failed check on the way out: offers to make the stored ledger agree with the
    // asset as stored, so the record can close leaving the database consistent. True when
    // the ledger now agrees.
    bool offerStoredLedger();

    // The actions. A refusal shows its message and throws kavro::Abort.
    void GerarParcelas();
    void IncluirParcela();
    void ModificarParcela();
    void ExcluirParcela();
    // Starts a new instalment after the asset is saved and the base and the number of
    // instalments allow one (without opening the dialog; its "Novo" uses this too).
    void IniciaNovaParcela();
    // Fills the new instalment with the proposed number, year, month and ATIVO = 1.
    void BuscaProximaParcela();
    // Re-reads the ledger of the asset row.
    void reopenLedger();

    // Leaving the base or the original value: a base without a number of instalments
    // takes 48, a zero base clears the number.
    void RegraNumeroParcelas();
    // Entering, leaving or choosing in the number list: with 48 instalments the original
    // value follows the base and is locked; otherwise it is typed.
    void RegraValorOriginal();

    bool basePanelEnabled() const { return m_basePanelEnabled; }
    AssetRecordHost &host() const { return m_host; }

    // The background of a locked (greyed) editor and of an open one.
    static QColor greyColor();
    static bool isGreyed(const QWidget *editor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CDS_CiapAfterOpen();
    void CDS_CiapBeforePost();
    void CDS_CiapAfterPost();
    void openDialog(bool modifying);
    void setBasePanelEnabled(bool enabled);
    void setEditorLocked(QWidget *editor, bool locked);
    bool originN() const;

    AssetRecordHost &m_host;
    bool m_basePanelEnabled = true;
};
