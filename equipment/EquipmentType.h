#pragma once

namespace kavro {
class ClientDataSet;
class Connection;
}

// Before anything is generated from the equipment's type: the typed type code must name a
// type of the maintenance module, else "Tipo não existe!" is shown and kavro::Abort thrown.
void requireEquipmentType(const kavro::ClientDataSet &equipment, kavro::Connection &connection);
