#pragma once

// The maintenance lists' test data: the reference rows of the maintenance module and an
// asset with its equipment row, over the asset fixture's reference rows.
#include "TestDatabase.h"

namespace maintenance_fixture {

// Reference rows, by the codes the tests use:
//  types 1 (code 10) with characteristics 1, 2 and check items 1, 2; 2 (code 20) with
//   characteristic 3 and check item 3;
//  tools 1 (code 101) and 2 (code 102); classification types 1 (code 801) and 2 (code 802);
//  materials 501 "OLEO HIDRAULICO" and 502 "ROLAMENTO"; lubricant 1 (code 601, material 501);
//  lubrication point 1 (code 701); process parameter 1 (number 31, type code 951 "PRESSAO",
//   process code 901 "PRENSAGEM").
void seedMaintenanceData(TestDatabase &db);

// An asset of company 1 with an equipment row of type 1; returns the equipment's
// SEQUENCIAL_OBJETO_INDUSTRIA and gives the asset's ID_BEM.
double insertEquipment(TestDatabase &db, double *idBem);

// One row in each of the equipment's eight lists.
void fillEveryList(TestDatabase &db, double equipment);

// Rows of a table of the maintenance schema that belong to the equipment.
int countRows(TestDatabase &db, const QString &table, double equipment);

} // namespace maintenance_fixture
