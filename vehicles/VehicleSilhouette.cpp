/*
 * Draws the fleet type's silhouette at a fixed size and repaints each time a fleet type is set.
 */
#include "vehicles/VehicleSilhouette.h"

#include "ui/TyreArtwork.h"

#include <QPainter>

VehicleSilhouette::VehicleSilhouette(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ImagemSilhueta"));
    setFixedSize(sizeHint());
}

void VehicleSilhouette::setFleetType(int tipoFrota)
{
    m_fleetType = tipoFrota;
    update();
}

void VehicleSilhouette::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Leaves a 4-pixel margin on every side.
    TyreArtwork::paintSilhouette(p, QRectF(rect()).adjusted(4, 4, -4, -4), m_fleetType);
}
