#pragma once

#include "equipment/MaintenanceListPage.h"

// "Itens Verificação": the check items of the equipment, added from its type by "Modifica"
// and removed one by one; nothing is typed here.
class ItensVerificacaoPage : public MaintenanceListPage
{
    Q_OBJECT
public:
    explicit ItensVerificacaoPage(EquipmentRecordHost &host, QWidget *parent = nullptr);

    // On confirmation, adds the check items of the equipment's type that it lacks; those
    // it has stay, whatever their type. An unknown type shows "Tipo não existe!".
    void AtualizaItensVerificacao();
};
