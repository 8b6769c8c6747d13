/*
 * Edits one instalment of the asset's CIAP ledger through data-aware controls bound to the page's
 * DTS_Ciap, so each edit goes straight into the current row of CDS_Ciap, which BemCiapPage owns.
 * "Grava" validates, posts and has the page re-read the ledger before accepting. "Novo" validates,
 * posts and asks the page for a fresh instalment while the dialog stays open. Every close cancels
 * what is still pending and re-reads the ledger. The constructor publishes itself in
 * F_BemDetalheCIAP, a QPointer that goes null once the dialog is destroyed.
 */
#include "assets/U_BemDetalheCIAP.h"

#include "assets/BemCiapPage.h"

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "framework/ClickAction.h"
#include "module/ErrorGuard.h"
#include "ui/DBEdit.h"
#include "ui/DBNumericEdit.h"
#include "ui/DBRadioGroup.h"
#include "ui/PromptService.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>

using namespace kavro;

QPointer<TF_BemDetalheCIAP> F_BemDetalheCIAP;

TF_BemDetalheCIAP::TF_BemDetalheCIAP(BemCiapPage &page, bool modifying, QWidget *parent)
    : TCF_DetailGrid7(parent)
    , m_page(page)
    , m_modifying(modifying)
{
    setObjectName(QStringLiteral("F_BemDetalheCIAP"));
    setWindowTitle(QStringLiteral("Detalhes do Bem CIAP"));
    F_BemDetalheCIAP = this;

    DataSource *source = page.DTS_Ciap;
    auto *form = new QFormLayout;
    // The third argument is the number of decimals: whole numbers for instalment and month, two
    // for the value.
    E_Parcela = new DBNumericEdit(source, QStringLiteral("NUMERO_PARCELA"), 0, clientArea());
    E_Parcela->setObjectName(QStringLiteral("E_Parcela"));
    E_Ano = new DBEdit(source, QStringLiteral("ANO"), clientArea());
    E_Ano->setObjectName(QStringLiteral("E_Ano"));
    // Lets eventFilter see the year's key presses before the edit does.
    E_Ano->installEventFilter(this);
    E_Mes = new DBNumericEdit(source, QStringLiteral("MES"), 0, clientArea());
    E_Mes->setObjectName(QStringLiteral("E_Mes"));
    E_Valor = new DBNumericEdit(source, QStringLiteral("VALOR"), 2, clientArea());
    E_Valor->setObjectName(QStringLiteral("E_Valor"));
    E_Valor->setThousandsSeparator(true);
    RG_Situacao = new DBRadioGroup(QStringLiteral("Situação"), source, QStringLiteral("ATIVO"), clientArea());
    RG_Situacao->setObjectName(QStringLiteral("RG_Situacao"));
    // Captions and stored values pair by position: "Ativa" stores 1 in ATIVO and "Cancelada"
    // stores 0.
    RG_Situacao->setItems({QStringLiteral("Ativa"), QStringLiteral("Cancelada")}, {1, 0});
    RG_Situacao->setColumns(2);
    form->addRow(QStringLiteral("Parcela"), E_Parcela);
    form->addRow(QStringLiteral("Ano"), E_Ano);
    form->addRow(QStringLiteral("Mês"), E_Mes);
    form->addRow(QStringLiteral("Valor"), E_Valor);
    form->addRow(RG_Situacao);
    clientLayout()->addLayout(form);

    setClickAction(B_Grava, [this] { B_GravaClick(); });
    setClickAction(B_Novo, [this] { B_NovoClick(); });
    // Window frame, Escape and "Sair" alike: nothing stays pending unseen.
    setCloseHandler([this](bool &canClose) { FormClose(canClose); });

    if (modifying) {
        // A tool-bar button is shown or hidden through its tool-bar action.
        for (QAction *a : ToolBar1->actions()) {
            if (ToolBar1->widgetForAction(a) == B_Novo)
                a->setVisible(false);
        }
        B_Novo->setEnabled(false);
        // For an existing instalment only the value stays open; instalment number, year, month and
        // situation are fixed.
        for (QWidget *w : {static_cast<QWidget *>(E_Parcela), static_cast<QWidget *>(E_Ano),
                           static_cast<QWidget *>(E_Mes), static_cast<QWidget *>(RG_Situacao)})
            w->setEnabled(false);
    }
}

TF_BemDetalheCIAP::~TF_BemDetalheCIAP() = default;

// Starts on the value when modifying, since the other fields are disabled there, else on the
// instalment number.
void TF_BemDetalheCIAP::FormShow()
{
    (m_modifying ? static_cast<QWidget *>(E_Valor) : static_cast<QWidget *>(E_Parcela))->setFocus();
}

bool TF_BemDetalheCIAP::validaCampos()
{
    PromptService &prompt = PromptService::instance();
    auto refuse = [&](QWidget *field, const QString &text) {
        prompt.error(text);
        field->setFocus();
        return false;
    };
    // Checks run in order and the first failure wins: with instalment 3, year 2020 and month 13,
    // only the month message shows and the month edit takes the focus.
    if (E_Parcela->value() == 0)
        return refuse(E_Parcela, QStringLiteral("Atenção: É necessário preencher o campo Parcela!"));
    const QString ano = E_Ano->text().trimmed();
    bool isNumber = false;
    // Refuses an empty year and one that reads as the number zero, such as "0" or "0000".
    if (ano.isEmpty() || (ano.toLongLong(&isNumber) == 0 && isNumber))
        return refuse(E_Ano, QStringLiteral("Atenção: É necessário preencher o campo Ano!"));
    if (E_Mes->value() < 1 || E_Mes->value() > 12)
        return refuse(E_Mes, QStringLiteral("Mês invalido! Por favor verifique!"));
    if (E_Valor->value() <= 0)
        return refuse(E_Valor, QStringLiteral("Atenção: Valor da parcela deve ser maior que Zero!"));
    return true;
}

void TF_BemDetalheCIAP::B_GravaClick()
{
    if (!validaCampos())
        return;
    ClientDataSet *ledger = m_page.CDS_Ciap;
    // Posts only a row still in edit; one already posted goes straight to the re-read.
    if (ledger->isEditing())
        ledger->post();
    m_page.reopenLedger();
    accept();
}

void TF_BemDetalheCIAP::B_NovoClick()
{
    // In modifying mode "Novo" is disabled, so the call returns here however it arrives.
    if (!B_Novo->isEnabled() || !validaCampos())
        return;
    ClientDataSet *ledger = m_page.CDS_Ciap;
    if (ledger->isEditing())
        ledger->post();
    m_page.IniciaNovaParcela();
    E_Parcela->setFocus();
}

void TF_BemDetalheCIAP::FormClose(bool &canClose)
{
    // A failure here is shown but never keeps the dialog open.
    canClose = true;
    ClientDataSet *ledger = m_page.CDS_Ciap;
    // Each step runs in its own guard, so a failed cancel still lets the ledger be re-read.
    runGuarded([ledger] {
        if (ledger->isEditing())
            ledger->cancel();
    });
    runGuarded([this] { m_page.reopenLedger(); });
}

bool TF_BemDetalheCIAP::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == E_Ano && event->type() == QEvent::KeyPress) {
        // The year takes digits only (and backspace, Enter and Ctrl+O); navigation keys pass.
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool navigation = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
                                || key->key() == Qt::Key_Escape;
        // Keys with no text, such as the arrows, always reach the edit.
        if (!text.isEmpty() && !navigation) {
            const char16_t c = text.front().unicode();
            const bool allowed = (c >= u'0' && c <= u'9') || c == 8 || c == 13 || c == 15;
            // Returning true swallows the key: in the year "7" is typed, "a" is not.
            if (!allowed)
                return true;
        }
    }
    return TCF_DetailGrid7::eventFilter(watched, event);
}
