/*
 * Builds the plan record screen on the detail base: a service radio group and four edits, each
 * bound through the given data source to one column (TIPO, DATA_BASE, PERIODO, PERIODO_MES,
 * ALERTA), laid out in the client area under the inherited tool bar. The controls read and write
 * only that source's current row. The tool bar and its commands come from the detail base, so the
 * caller must pass the source the plan list is editing.
 */
#include "equipment/U_BemEquipamentoPreventiva.h"

#include "ui/DBDateEdit.h"
#include "ui/DBEdit.h"
#include "ui/DBRadioGroup.h"
#include "ui/DBSpinEdit.h"

#include <QFormLayout>

using namespace kavro;

TF_BemEquipamentoPreventiva::TF_BemEquipamentoPreventiva(DataSource *source, QWidget *parent)
    : TCF_DetailGrid7(parent)
{
    setObjectName(QStringLiteral("F_BemEquipamentoPreventiva"));
    setWindowTitle(QStringLiteral("Preventiva"));
    QWidget *area = clientArea();

    RG_Servico = new DBRadioGroup(QStringLiteral("Serviço"), source, QStringLiteral("TIPO"), area);
    RG_Servico->setObjectName(QStringLiteral("RG_Servico"));
    // The captions and the stored codes pair by position: Preventiva with P and Monitoramento with
    // M.
    RG_Servico->setItems({QStringLiteral("Preventiva"), QStringLiteral("Monitoramento")},
                         {QStringLiteral("P"), QStringLiteral("M")});
    RG_Servico->setColumns(2);
    DBE_DataBase = new DBDateEdit(source, QStringLiteral("DATA_BASE"), area);
    DBE_DataBase->setObjectName(QStringLiteral("DBE_DataBase"));
    DBE_DataBase->setMaximumWidth(130);
    DBE_Periodo = new DBEdit(source, QStringLiteral("PERIODO"), area);
    DBE_Periodo->setObjectName(QStringLiteral("DBE_Periodo"));
    DBE_Periodo->setMaximumWidth(110);
    // The month period is bounded from 1 to 12 by the spin box, while PERIODO and ALERTA are free
    // edits with no range set here.
    DBE_PeriodoMes = new DBSpinEdit(source, QStringLiteral("PERIODO_MES"), 1, 12, area);
    DBE_PeriodoMes->setObjectName(QStringLiteral("DBE_PeriodoMes"));
    DBE_PeriodoMes->setMaximumWidth(80);
    DBE_Alerta = new DBEdit(source, QStringLiteral("ALERTA"), area);
    DBE_Alerta->setObjectName(QStringLiteral("DBE_Alerta"));
    DBE_Alerta->setMaximumWidth(110);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Data Base"), DBE_DataBase);
    form->addRow(QStringLiteral("Período"), DBE_Periodo);
    form->addRow(QStringLiteral("Período Mês"), DBE_PeriodoMes);
    form->addRow(QStringLiteral("Dias Alerta"), DBE_Alerta);
    // The radio group sits above the form, and the stretch after both keeps the fields at the top
    // when the 360 by 260 window grows.
    clientLayout()->addWidget(RG_Servico);
    clientLayout()->addLayout(form);
    clientLayout()->addStretch();
    resize(360, 260);
}
