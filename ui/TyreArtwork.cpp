/*
 * Paints the pictures of a tyre layout with QPainter. paintTyre draws a mounted tyre, a dark
 * rounded body with sidewalls and a chevron tread, or an empty slot as a dashed outline.
 * paintSilhouette draws a vehicle on a fixed 48 × 70 grid, scaled and centred in its box, for
 * fleet types 0 and 1 only. Both save and restore the painter, so the caller's pen, brush and
 * transform are unchanged.
 */
#include "ui/TyreArtwork.h"

#include <QPainter>
#include <QPainterPath>

namespace TyreArtwork {

namespace {

// Silhouettes are drawn on a 48 x 70 grid and scaled into the box.
constexpr qreal kGridWidth = 48;
constexpr qreal kGridHeight = 70;

// Shapes are painted in order, so the frame covers the inner ends of the tyres.
void paintMotorcycle(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x22, 0x22, 0x22));
    p.drawRoundedRect(QRectF(20, 2, 8, 17), 3, 3);  // front tyre
    p.drawRoundedRect(QRectF(20, 51, 8, 17), 3, 3); // rear tyre
    p.setBrush(QColor(0xB0, 0x1E, 0x1E));
    p.drawRoundedRect(QRectF(17, 14, 14, 40), 6, 6); // tank and frame
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 17), QPointF(40, 17)); // handlebar
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawRoundedRect(QRectF(19, 31, 10, 18), 4, 4); // seat
}

// Wheels come first so the body covers their inner edges: x 9 to 11 of each left wheel lies under
// the body.
void paintCar(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x22, 0x22, 0x22));
    for (const QRectF &wheel : {QRectF(5, 10, 6, 13), QRectF(37, 10, 6, 13), QRectF(5, 48, 6, 13),
                                QRectF(37, 48, 6, 13)})
        p.drawRoundedRect(wheel, 2, 2);
    p.setPen(QPen(QColor(0x10, 0x30, 0x60), 0.8));
    p.setBrush(QColor(0x2E, 0x6D, 0xB4));
    p.drawRoundedRect(QRectF(9, 2, 30, 66), 9, 9); // body
    p.setBrush(QColor(0xBF, 0xDD, 0xF2));
    QPainterPath windshield;
    windshield.moveTo(13, 24);
    windshield.lineTo(35, 24);
    windshield.lineTo(32, 15);
    windshield.lineTo(16, 15);
    windshield.closeSubpath();
    p.drawPath(windshield);
    p.drawRoundedRect(QRectF(15, 54, 18, 6), 1.5, 1.5); // rear window
    p.setBrush(QColor(0x25, 0x5A, 0x96));
    p.drawRoundedRect(QRectF(14, 26, 20, 26), 3, 3); // roof
}

} // namespace

void paintTyre(QPainter &p, const QRectF &box, bool mounted)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Corner radius is 22% of the box width, e.g. 8.8 for a 40-wide box.
    const qreal radius = box.width() * 0.22;
    // The 1-unit inset keeps the outline's pen inside the box.
    const QRectF body = box.adjusted(1, 1, -1, -1);
    if (!mounted) {
        p.setPen(QPen(QColor(0x8A, 0x8A, 0x8A), 1.5, Qt::DashLine));
        p.setBrush(QColor(0xF6, 0xF6, 0xF6));
        p.drawRoundedRect(body, radius, radius);
        p.restore();
        return;
    }
    p.setPen(QPen(QColor(0x0C, 0x0C, 0x0C), 1));
    p.setBrush(QColor(0x2A, 0x2A, 0x2A));
    p.drawRoundedRect(body, radius, radius);
    // Sidewalls a shade lighter, and a chevron tread between them.
    const qreal wall = body.width() * 0.14;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3C, 0x3C, 0x3C));
    // Each sidewall is 14% of the width and stops 0.6 radius short of the top and bottom, clear of
    // the rounded corners.
    p.drawRoundedRect(QRectF(body.left() + 2, body.top() + radius * 0.6, wall, body.height() - radius * 1.2), 2, 2);
    p.drawRoundedRect(QRectF(body.right() - 2 - wall, body.top() + radius * 0.6, wall, body.height() - radius * 1.2),
                      2, 2);
    // The tread line is 4.5% of the body width, but never thinner than 1.2.
    p.setPen(QPen(QColor(0x6A, 0x6A, 0x6A), qMax<qreal>(1.2, body.width() * 0.045), Qt::SolidLine, Qt::RoundCap));
    const qreal left = body.left() + wall + 4;
    const qreal right = body.right() - wall - 4;
    const qreal middle = body.center().x();
    // With step = height / 9, chevrons start at 0.8 step and stop before bottom − 0.6 step, giving
    // 8 rows at 0.8, 1.8 … 7.8 steps.
    const qreal step = body.height() / 9;
    for (qreal y = body.top() + step * 0.8; y < body.bottom() - step * 0.6; y += step) {
        // Each chevron joins both sides to the middle 0.4 step lower, forming a V.
        p.drawLine(QPointF(left, y), QPointF(middle, y + step * 0.4));
        p.drawLine(QPointF(right, y), QPointF(middle, y + step * 0.4));
    }
    p.restore();
}

bool hasSilhouette(int tipoFrota)
{
    return tipoFrota == 0 || tipoFrota == 1;
}

void paintSilhouette(QPainter &p, const QRectF &box, int tipoFrota)
{
    // Other fleet types paint nothing.
    if (!hasSilhouette(tipoFrota))
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The smaller ratio fits the whole grid, e.g. a 96 × 70 box gives scale 1, leaving 24 units
    // free on each side.
    const qreal scale = qMin(box.width() / kGridWidth, box.height() / kGridHeight);
    p.translate(box.center().x() - kGridWidth * scale / 2, box.center().y() - kGridHeight * scale / 2);
    p.scale(scale, scale);
    if (tipoFrota == 0)
        paintMotorcycle(p);
    else
        paintCar(p);
    p.restore();
}

} // namespace TyreArtwork
