/*
 * Shows a picture from a bound field. showField decodes the field's bytes into m_image on each
 * change and repaints. paintEvent draws that cached image centred in the frame, scaled to fit with
 * its aspect ratio kept when stretching is on.
 */
#include "ui/DBImage.h"

#include "data/Field.h"

#include <QPainter>

namespace kavro {

DBImage::DBImage(QWidget *parent) : QFrame(parent), DataAware(this)
{
    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

DBImage::DBImage(DataSource *source, const QString &fieldName, QWidget *parent) : DBImage(parent)
{
    bind(source, fieldName);
}

void DBImage::setProportionalStretch(bool on)
{
    m_stretch = on;
    update();
}

QSize DBImage::sizeHint() const
{
    return QSize(160, 120);
}

void DBImage::showField(const Field *field)
{
    // Reset first, so a null field or bytes that do not decode leave a null image and only the
    // frame is painted.
    m_image = QImage();
    if (field && !field->isNull())
        m_image = QImage::fromData(field->asBytes());
    update();
}

QVariant DBImage::pendingValue(const Field &field) const
{
    return field.value();
}

void DBImage::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = contentsRect();
    QSize size = m_image.size();
    if (m_stretch)
        size.scale(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    p.drawImage(target, m_image);
}

} // namespace kavro
