#pragma once

// Equipment rows for the equipment record's tests, over the asset fixture's reference rows.
#include "AssetsFixture.h"

namespace equipment_fixture {

// The maintenance model 31 over asset model 1 (so assets of the fixture are visible to the
// maintenance module) and the equipment type 41, code 410 "BOMBA".
void seedMaintenance(TestDatabase &db);

// An active asset (written off on 10/06/2024 when asked) with its equipment row under
// `parent` (0: top level); returns the equipment's SEQUENCIAL_OBJETO_INDUSTRIA.
double insertEquipment(TestDatabase &db, const QString &description, double parent = 0, bool writtenOff = false);

// Writes a parent link behind the database's back: its check against loops is off for the
// statement, so a structure may be damaged as an old database may hold it.
void setParent(TestDatabase &db, double equipment, double parent);

// The asset of an equipment row.
double assetOf(TestDatabase &db, double equipment);

} // namespace equipment_fixture
