#pragma once

#include "equipment/MaintenanceListPage.h"

// "Ferramenta": the tools used on the equipment, typed or picked in the grid and written
// with every post.
class FerramentaPage : public MaintenanceListPage
{
    Q_OBJECT
public:
    explicit FerramentaPage(EquipmentRecordHost &host, QWidget *parent = nullptr);

protected:
    void beforePost(kavro::DataSet &ds) override;
};
