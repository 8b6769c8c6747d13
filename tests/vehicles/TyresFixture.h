#pragma once

// Vehicles with tyres for the tyre map's tests: the fleet and tyre code tables, a vehicle
// of a fleet type, and tyres mounted at positions with their lives and ledger.
#include "AssetsFixture.h"

namespace tyres_fixture {

// Fleet types by code: 1 tipo 3 (dual rear axle), 2 tipo 30 (no map), 3 tipo 0
// (single track), 4 tipo 1 (car), 5 tipo 17 (semitrailer). Tyre brand 1 "RODABEM", size 1
// "295/80 R22.5", type 1 "RADIAL", states 1 "NOVO" and 2 "RECAPADO", location 1
// "MONTADO", reason 2 "DESGASTE", cause 1 "DESGASTE IRREGULAR", service 3 "RECAPAGEM",
// scrapping 1 "CARCACA DANIFICADA", tread 1 "PRE-MOLDADA 220" and design 2 "BORRACHUDO".
void seedFleet(TestDatabase &db);

// An asset with a vehicle row of fleet type `codigoTipo` whose meter reads 65000.0; its
// vehicle code (equal to its asset key).
double insertVehicle(TestDatabase &db, int codigoTipo);

// A new tyre in its first life, mounted at `sigla` on the vehicle at reading 0.
void mountTyre(TestDatabase &db, double codigoPneu, double vehicle, const QString &sigla);

// A tyre as the fleet keeps one after a retread: life 1 ran 40000 km and came off worn
// (reason 2, cause 1), was retreaded (service 3) and mounted again at `sigla` at 40000;
// life 2 has tread 1, design 2, expected 80000, warning at 70000, no warranty.
void mountRetreadedTyre(TestDatabase &db, double codigoPneu, double vehicle, const QString &sigla);

} // namespace tyres_fixture
