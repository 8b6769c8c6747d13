#pragma once

#include "equipment/MaintenanceListPage.h"

// "Classificação": the classification types of the equipment, typed or picked in the grid
// and written with every post.
class ClassificacaoPage : public MaintenanceListPage
{
    Q_OBJECT
public:
    explicit ClassificacaoPage(EquipmentRecordHost &host, QWidget *parent = nullptr);

protected:
    void beforePost(kavro::DataSet &ds) override;
};
