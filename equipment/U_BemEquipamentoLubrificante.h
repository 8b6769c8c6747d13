#pragma once

#include "framework/C_DetailGrid7.h"

class TkxDBEdit;
class TkxPesquisa;

namespace kavro {
class DBDateEdit;
class DBEdit;
class DBText;
class DataSource;
}

// "Lubrificante Equipamento": one lubricant of the equipment at one lubrication point,
// with its quantity and its change and inspection dates and periods.
class TF_BemEquipamentoLubrificante : public TCF_DetailGrid7
{
    Q_OBJECT
public:
    // source: the lubricant list's DTS_Lubrificante.
    explicit TF_BemEquipamentoLubrificante(kavro::DataSource *source, QWidget *parent = nullptr);

    TkxDBEdit *DBE_Lubrificante = nullptr;
    TkxPesquisa *kxPesquisaLubrificante = nullptr;
    kavro::DBText *L_DescLubrificante = nullptr;
    TkxDBEdit *DBE_Ponto = nullptr;
    TkxPesquisa *kxPesquisaPonto = nullptr;
    kavro::DBText *L_DescPonto = nullptr;
    kavro::DBEdit *DBE_Quantidade = nullptr;
    kavro::DBEdit *DBE_PeriodoTroca = nullptr;
    kavro::DBEdit *DBE_Alerta = nullptr;
    kavro::DBEdit *DBE_PeriodoVistoria = nullptr;
    kavro::DBDateEdit *DBE_DataBaseTroca = nullptr;
    kavro::DBDateEdit *DBE_UltimaTroca = nullptr;
    kavro::DBDateEdit *DBE_DataBaseVistoria = nullptr;
    kavro::DBDateEdit *DBE_UltimaVistoria = nullptr;
};
