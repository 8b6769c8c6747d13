#pragma once

#include "equipment/MaintenanceListPage.h"

// "Processo": the process parameters watched on the equipment. A parameter picked or typed
// in the grid shows its type and process and is saved at once.
class ProcessoPage : public MaintenanceListPage
{
    Q_OBJECT
public:
    explicit ProcessoPage(EquipmentRecordHost &host, QWidget *parent = nullptr);

protected:
    void beforePost(kavro::DataSet &ds) override;
    void beforeDelete(kavro::DataSet &ds) override;
    void codeChosen() override;
};
