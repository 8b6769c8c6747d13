#pragma once

#include <QRectF>

class QPainter;

// The pictures of the fleet: tyres and vehicle silhouettes, painted as vectors so they stay
// crisp at any size (the tyre map draws them; the session holder keeps raster copies).
namespace TyreArtwork {

// A tyre seen from above filling `box`: a tread when mounted, a dashed empty place when not.
void paintTyre(QPainter &painter, const QRectF &box, bool mounted);

// Whether a fleet type has a silhouette (the motorcycle of type 0 and the car of type 1).
bool hasSilhouette(int tipoFrota);
// The silhouette of a fleet type, kept in proportion inside `box`; nothing for other types.
void paintSilhouette(QPainter &painter, const QRectF &box, int tipoFrota);

} // namespace TyreArtwork
