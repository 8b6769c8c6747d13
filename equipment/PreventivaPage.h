#pragma once

#include "equipment/MaintenanceListPage.h"

// "Preventiva": the preventive and monitoring plans of the equipment, kept in their own
// form ("Preventiva"), which writes them when it saves.
class PreventivaPage : public MaintenanceListPage
{
    Q_OBJECT
public:
    explicit PreventivaPage(EquipmentRecordHost &host, QWidget *parent = nullptr);

protected:
    void newRow(kavro::DataSet &ds) override;
    void beforePost(kavro::DataSet &ds) override;
};
