#pragma once

// Vehicles for the tests of the fuel targets and the vehicle set: activated assets with
// their vehicle row, targets, links, history rows, drivers' categories and the target
// permission of the test login.
#include "TestDatabase.h"

#include <QDateTime>
#include <QVariantMap>

namespace fleet_fixture {

// Meta-bonus categories 1 "CATEGORIA OURO" and 2 "CATEGORIA PRATA".
void seedCategories(TestDatabase &db);

// An asset of company 1 (activated unless `asset` says otherwise) with its vehicle row
// (codigo_equipamento = the asset's code). `vehicle` sets other columns of the vehicle
// row (lower-case names). Returns the asset's ID_BEM, which is also its code and the
// vehicle code.
double insertVehicle(TestDatabase &db, const QVariantMap &asset = {}, const QVariantMap &vehicle = {});

// A fuel target of the vehicle; returns its key.
double insertTarget(TestDatabase &db, double code, double key, const QDateTime &date, double consumption);

// Names the test login in the target permission of `company`.
void allowTargets(TestDatabase &db, int company);

// Links `linked` to `holder`.
void link(TestDatabase &db, double holderCode, double linkedCode);

// A history row of `code` with the other vehicle `other`, at `when`.
void insertHistory(TestDatabase &db, double code, double other, const QDateTime &when, const QString &observacao);

} // namespace fleet_fixture
