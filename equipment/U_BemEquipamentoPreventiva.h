#pragma once

#include "framework/C_DetailGrid7.h"

namespace kavro {
class DBDateEdit;
class DBEdit;
class DBRadioGroup;
class DBSpinEdit;
class DataSource;
}

// "Preventiva": one preventive or monitoring plan of the equipment, with its base date,
// its period in days or months and the days of warning.
class TF_BemEquipamentoPreventiva : public TCF_DetailGrid7
{
    Q_OBJECT
public:
    // source: the plan list's DTS_Preventiva.
    explicit TF_BemEquipamentoPreventiva(kavro::DataSource *source, QWidget *parent = nullptr);

    kavro::DBRadioGroup *RG_Servico = nullptr;
    kavro::DBDateEdit *DBE_DataBase = nullptr;
    kavro::DBEdit *DBE_Periodo = nullptr;
    kavro::DBSpinEdit *DBE_PeriodoMes = nullptr;
    kavro::DBEdit *DBE_Alerta = nullptr;
};
