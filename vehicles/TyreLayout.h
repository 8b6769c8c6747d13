#pragma once

#include <QString>
#include <QStringList>

#include <array>

// Which tyre positions a fleet type has, and where each position code sits on the map.
// Plain data: the map page draws from it.
namespace TyreLayout {

enum class Axle { None, Single, Dual };

// The map of one fleet type: axles 1 to 4 from the front, and the position codes in the
// order they are registered.
struct Layout
{
    std::array<Axle, 4> axles{Axle::None, Axle::None, Axle::None, Axle::None};
    QStringList positions;
};

// The layout of a TIPO_FROTA; a type without a layout (below 0, above 29, the -1 of an
// unknown type) has no axles and no positions.
const Layout &forFleetType(int tipoFrota);

// A place of the map.
enum class Row { Axle1, Axle2, Axle3, Axle4, Spare };
enum class Slot { LeftOuter, LeftInner, Middle, RightInner, RightOuter };
struct Place
{
    Row row = Row::Axle1;
    Slot slot = Slot::Middle;
    bool operator==(const Place &) const = default;
};

// Every place the map has: four on each axle, the single-track places of axles 1 and 2
// and the two spares.
const QList<Place> &allPlaces();

// The place that shows a position code ("2EI", "1E", "1U", "0ET2"; letter case ignored);
// false for a code the map has no place for.
bool placeOf(const QString &code, Place *place);

} // namespace TyreLayout
