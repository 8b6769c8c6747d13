// The asset record's "Tipo do Bem" box: which of the asset's vehicle and equipment data is
// worked on, and the commands that create, open and delete it.
#include "assets/U_BemDetalhe.h"

#include "assets/AssetDetailData.h"
#include "assets/EquipmentRowRules.h"
#include "assets/VehicleRowRules.h"
#include "components/kxDBEdit.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "framework/ClickAction.h"
#include "framework/FieldFocus.h"
#include "module/ErrorGuard.h"
#include "ui/DBCheckBox.h"
#include "ui/DBDateEdit.h"
#include "ui/DBEdit.h"
#include "ui/PromptService.h"
#include "equipment/U_BemEquipamento.h"
#include "vehicles/U_BemVeiculo.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace kavro;

namespace {

// Runs at the end of a scope however it is left: a screen's aftermath also follows an
// error, and an error of its own is shown rather than thrown out of a destructor.
template <class F>
class Finally
{
public:
    // The callable is stored by value and runs once, from the destructor, through runGuarded;
    // anything declared before the Finally that throws leaves the scope without this aftermath.
    explicit Finally(F f) : m_f(std::move(f)) {}
    ~Finally() { runGuarded(m_f); }
    Finally(const Finally &) = delete;
    Finally &operator=(const Finally &) = delete;

private:
    F m_f;
};

} // namespace

void TF_BemDetalhe::connectTipoBem()
{
    // A click on either radio button or either data-aware check box re-enables the buttons; an
    // error in Habilita_Botoes is handled by runGuarded rather than leaving the slot.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{RB_Veiculo, RB_Equipamento, DBCB_Veiculo, DBCB_Equipamento})
        connect(b, &QAbstractButton::clicked, this, [this] { runGuarded([this] { Habilita_Botoes(); }); });
    // "Inserir" and "Alterar" are one command: the data set tells which.
    setClickAction(BT_Inserir, [this] { BT_InserirClick(); });
    // BT_InserirClick then picks insert or edit by whether the vehicle or equipment set is empty.
    setClickAction(BT_Alterar, [this] { BT_InserirClick(); });
    setClickAction(BT_Exclui, [this] { BT_ExcluiClick(); });

    Dados->attachRules(*this);
    // One callback serves both rule objects: a refusal about an asset column, such as
    // CODIGO_MARCA_BEM, moves the focus to that column's edit on this record through
    // assetSource().
    auto focusAssetEdit = [this](const QString &column) { focusFieldEditor(this, &assetSource(), column); };
    Dados->vehicleRules()->focusAssetEdit = focusAssetEdit;
    Dados->equipmentRules()->focusAssetEdit = focusAssetEdit;
}

// Maps "E" to the equipment column and "V" to the vehicle column; any other code returns false
// with no message. Access needs the first FUNCIONARIO row of the session user to hold exactly 1 in
// that column: for "V" with VISUALIZA_BENS_VEICULOS null or 0, or with no row at all, the user is
// warned that Veículos cannot be viewed and false comes back.
bool TF_BemDetalhe::VerificaPermissoesFuncionario(const QString &vTipoBem)
{
    QString column, what;
    if (vTipoBem == u"E") {
        column = QStringLiteral("VISUALIZA_BENS_EQUIPAMENTOS");
        what = QStringLiteral("Equipamentos");
    } else if (vTipoBem == u"V") {
        column = QStringLiteral("VISUALIZA_BENS_VEICULOS");
        what = QStringLiteral("Veículos");
    } else {
        return false;
    }
    const Result r = connection().exec(QStringLiteral(" SELECT VISUALIZA_BENS_EQUIPAMENTOS \n"
                                                      "       ,VISUALIZA_BENS_VEICULOS \n"
                                                      "   FROM KAVRO_RH.FUNCIONARIO \n"
                                                      "  WHERE USERNAME = session_user "));
    if (r.rowCount() > 0 && !r.isNull(0, r.columnIndex(column)) && r.value(0, column).toInt() == 1)
        return true;
    PromptService::instance().warning(
        QStringLiteral("Atenção! Você não tem permissão para visualizar %1.\n"
                       "Verifique suas permissões no Cadastro de Entidades - Funcionários - Aba \"Permissões\" -> "
                       "\"Patrimônio\"")
            .arg(what),
        QStringLiteral("Atenção"));
    return false;
}

void TF_BemDetalhe::BT_InserirClick()
{
    // The checked radio button, not the data sets, decides between the vehicle path and the
    // equipment path.
    const bool veiculo = RB_Veiculo->isChecked();
    if (!VerificaPermissoesFuncionario(veiculo ? QStringLiteral("V") : QStringLiteral("E")))
        return;
    // Refused before anything is saved or opened, which leaves the user on the Aquisição tab's
    // date edit.
    if (campo(u"DATA_AQUISICAO").isNull()) {
        PromptService::instance().error(QStringLiteral("Aba Aquisição campo data não pode ser nulo! "));
        PageControl1->setCurrentWidget(TS_Aquisicao);
        DBDE_DataAquisicao->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A pending asset edit is saved while the row stays in edit, so the detail screen starts from
    // a stored asset.
    if (assetRow().isEditing())
        saveAssetKeepEditing(SaveMode::WhenEditing);
    if (veiculo)
        openVehicle();
    else
        openEquipment();
}

void TF_BemDetalhe::openVehicle()
{
    Dados->vehicleRules()->requireFleetBrandAndModel();
    ClientDataSet &vehicle = *Dados->CDS_Veiculo;
    // Declared after the brand and model check, so if that check aborts, nothing is reopened. From
    // here on, the vehicle set is reopened for V_id_bem and the buttons are refreshed however the
    // form ends.
    Finally after([this] {
        Dados->reopenVehicle(V_id_bem);
        Habilita_Botoes();
    });
    TF_BemVeiculo form(*this);
    // An empty set gets a new row, which the vehicle rules fill from the asset; otherwise the
    // existing row is edited.
    if (vehicle.isEmpty())
        vehicle.insert();
    else
        vehicle.edit();
    form.exec();
}

void TF_BemDetalhe::openEquipment()
{
    const Field &objetoCusto = campo(u"CODIGO_OBJETO_CUSTO");
    // A zero code counts as missing, the same as null: both warn and focus the cost-object edit.
    if (objetoCusto.isNull() || objetoCusto.asFloat() == 0) {
        PromptService::instance().warning(QStringLiteral("Objeto de Custo não Informado!"), QStringLiteral("Atenção"));
        focusOn(DBE_ObjetoCusto);
        return;
    }
    if (campo(u"NUMERO_SERIE").asString().isEmpty()) {
        PromptService::instance().warning(QStringLiteral("Número de Série não Informado!"), QStringLiteral("Atenção"));
        focusOn(DBE_NumeroSerie);
        return;
    }
    Dados->equipmentRules()->requireMaintenanceModel();
    ClientDataSet &equipment = *Dados->CDS_Equipamento;
    // Read before the screen opens, because the equipment screen may change the asset row's state.
    const bool assetWasEditing = assetRow().isEditing();
    Finally after([this, assetWasEditing] {
        // The list goes back to the asset; what the equipment screen left unsaved on the
        // asset row is dropped.
        ClientDataSet &row = assetRow();
        if (assetWasEditing && row.isEditing())
            row.cancel();
        // The cursor returns to this asset before edit is resumed, so the edit applies to its row
        // and not to wherever the equipment screen left the list.
        row.locate(QStringLiteral("ID_BEM"), V_id_bem);
        // Edit is resumed only if the asset was in edit before, and never on an empty set.
        if (assetWasEditing && !row.isEditing() && !row.isEmpty())
            row.edit();
        Dados->reopenEquipment(V_id_bem);
        Habilita_Botoes();
    });
    TF_BemEquipamento form(*this);
    if (equipment.isEmpty())
        equipment.insert();
    else
        equipment.edit();
    form.exec();
}

void TF_BemDetalhe::BT_ExcluiClick()
{
    const bool veiculo = RB_Veiculo->isChecked();
    if (!VerificaPermissoesFuncionario(veiculo ? QStringLiteral("V") : QStringLiteral("E")))
        return;
    if (assetRow().isEditing())
        saveAssetKeepEditing(SaveMode::WhenEditing);
    ClientDataSet &rows = veiculo ? *Dados->CDS_Veiculo : *Dados->CDS_Equipamento;
    // Set up before the question, so the set is reopened and the buttons are refreshed whichever
    // answer is given.
    Finally after([this, veiculo] {
        if (veiculo)
            Dados->reopenVehicle(V_id_bem);
        else
            Dados->reopenEquipment(V_id_bem);
        Habilita_Botoes();
    });
    const QString question = veiculo ? QStringLiteral("Deseja excluir os dados do Veículo? ")
                                     : QStringLiteral("Deseja excluir os dados do Equipamento? ");
    // Nothing is deleted on No, or on Yes when there is no row.
    if (PromptService::instance().question(question) == PromptService::Answer::Yes && !rows.isEmpty())
        rows.deleteRecord(); // applied at once
}

void TF_BemDetalhe::focusOn(QWidget *edit)
{
    // A hidden or disabled edit takes no focus; the warning then stands alone.
    if (edit->isEnabled() && edit->isVisible())
        edit->setFocus(Qt::OtherFocusReason);
}
