#pragma once

#include "equipment/MaintenanceListPage.h"

// "Componentes": the materials the equipment is made of, with their quantities, typed or
// picked in the grid and written with every post.
class ComponentesPage : public MaintenanceListPage
{
    Q_OBJECT
public:
    explicit ComponentesPage(EquipmentRecordHost &host, QWidget *parent = nullptr);
};
