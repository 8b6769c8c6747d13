#pragma once

#include "framework/C_EntryGrid7.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QVariant>

#include <memory>

class QCheckBox;
class QLabel;
class TF_BemDetalhe;
class TkxFiltro;
class AssetSaveRules;

namespace kavro {
class DBLookupComboBox;
class DeltaRefresh;
}

// The asset register ("Bem"): the assets of one company, active, written off or both,
// limited to the kinds of asset the user may see. It owns the asset data set that the
// record screen edits in place, and the record screen itself.
class TF_Bem : public TCF_EntryGrid7
{
    Q_OBJECT
public:
    explicit TF_Bem(QWidget *parent = nullptr);
    ~TF_Bem() override;

    // The selected company: "Código" and "Nome" of cdsEmpresa's current row.
    QVariant companyCode() const;
    QString companyName() const;

    // Re-reads the list for the selected company and check boxes, keeping the position.
    void Atualizar();
    // The same refresh after a write of this screen: reads again only the assets written
    // since the list was read (by anyone), or everything when that cannot be trusted.
    void AtualizarAlterados();

    // The record screen, created with the list and released with it.
    TF_BemDetalhe *BemDetalhe() const { return m_detalhe; }

    // The list statement (three layers: the active and written-off branches, the
    // visibility of the login's employee row, the company's patrimony parameter).
    static const QString &mainStatement();

    kavro::Query *qryEmpresa = nullptr;
    kavro::Provider *dspEmpresa = nullptr;
    kavro::ClientDataSet *cdsEmpresa = nullptr;
    kavro::DataSource *dsEmpresa = nullptr;

    TkxFiltro *kxFiltro1 = nullptr;
    QLabel *lblEmpresa = nullptr;
    kavro::DBLookupComboBox *dblEmpresa = nullptr;
    QCheckBox *CheckBox1 = nullptr; // "Ativos"
    QCheckBox *CheckBox2 = nullptr; // "Baixados"
    kavro::DBGrid *cxGrid1 = nullptr;
    QToolButton *b_CancelarBaixa = nullptr;

    // Reading the list shows a progress window once it has taken this long (ms).
    void setProgressDelay(int ms) { m_progressDelay = ms; }
    // The progress window of the last long read, while it exists.
    QProgressDialog *progressDialog() const { return m_progress; }

protected:
    // The printout of the list says what it shows, when and for whom.
    void B_PrintClick() override;
    void LoadData() override;
    void Main_CDSAfterOpen() override;
    void Main_CDSAfterPost() override;
    void Main_CDSAfterDelete() override;

private:
    void kxFiltro1Param();
    void SetParams();
    QVariant currentIdBem() const;
    void Relocaliza(const QVariant &idBem);
    bool VerificaVisualizacao();
    void SelecionaEmpresa();
    void B_NovoClick();
    void B_AlteraClick();
    void B_ExcluiClick();
    void ShowBemDetalhe();
    void Main_QRYAfterOpen(kavro::DataSet &dataSet);
    void Main_CDSBeforeDelete(kavro::DataSet &dataSet);
    void Main_CDSAfterScroll();
    void b_CancelarBaixaClick();
    void setToolVisible(QToolButton *button, bool visible);
    void FetchProgress(qint64 rows);
    void EndProgress();

    TF_BemDetalhe *m_detalhe = nullptr;
    AssetSaveRules *m_rules = nullptr;
    std::unique_ptr<kavro::DeltaRefresh> m_delta;
    bool m_semPermissao = false;
    int m_progressDelay = 400;
    QElapsedTimer m_fetchClock;
    QPointer<QProgressDialog> m_progress;
};
