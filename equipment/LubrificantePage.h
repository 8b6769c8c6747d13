#pragma once

#include "equipment/MaintenanceListPage.h"

// "Lubrificante": the lubricants of the equipment by lubrication point, kept in their own
// form ("Lubrificante Equipamento"), which writes them when it saves.
class LubrificantePage : public MaintenanceListPage
{
    Q_OBJECT
public:
    explicit LubrificantePage(EquipmentRecordHost &host, QWidget *parent = nullptr);

protected:
    void beforePost(kavro::DataSet &ds) override;
};
