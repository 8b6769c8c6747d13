#pragma once

#include "framework/C_DetailGrid7.h"

#include <QPointer>

class BemCiapPage;

namespace kavro {
class DBEdit;
class DBNumericEdit;
class DBRadioGroup;
}

// "Detalhes do Bem CIAP": edits the current row of the record's CIAP ledger (a new
// instalment, or the value of one being changed). Closing it by any road other than
// "Grava" drops the pending instalment and re-reads the ledger.
class TF_BemDetalheCIAP : public TCF_DetailGrid7
{
    Q_OBJECT
public:
    // modifying: an existing instalment whose value alone may change ("Novo" hidden).
    TF_BemDetalheCIAP(BemCiapPage &page, bool modifying, QWidget *parent = nullptr);
    ~TF_BemDetalheCIAP() override;

    kavro::DBNumericEdit *E_Parcela = nullptr;
    kavro::DBEdit *E_Ano = nullptr;
    kavro::DBNumericEdit *E_Mes = nullptr;
    kavro::DBNumericEdit *E_Valor = nullptr;
    kavro::DBRadioGroup *RG_Situacao = nullptr;

    // The field checks; false after the message, with the focus on the field.
    bool validaCampos();

    void B_GravaClick();
    void B_NovoClick() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormClose(bool &canClose);

    BemCiapPage &m_page;
    bool m_modifying;
};

// The open instalment dialog; null when there is none.
extern QPointer<TF_BemDetalheCIAP> F_BemDetalheCIAP;
