#pragma once

#include "equipment/MaintenanceListPage.h"

// "Características": the characteristics of the equipment's type with the values typed in
// the grid (written with every post), generated from the type while the list is empty.
class CaracteristicasPage : public MaintenanceListPage
{
    Q_OBJECT
public:
    explicit CaracteristicasPage(EquipmentRecordHost &host, QWidget *parent = nullptr);

    // Run by the record when the user leaves "Tipo" or "TAG" and after the type's search:
    // an equipment with a type and no characteristics yet gets, on confirmation, one per
    // characteristic of its type. An unknown type shows "Tipo não existe!", changes
    // nothing and throws kavro::Abort for the caller's guard.
    void GeraCaracteristicas();
};
