#pragma once

#include "ui/DataAware.h"

#include <QFrame>
#include <QImage>

namespace kavro {

// Shows a picture held in a blob field (JPEG, or any format QImage reads: a bitmap too).
// Display only: pictures are loaded into the field by code (LoadPictureIntoField).
class DBImage : public QFrame, public DataAware
{
    Q_OBJECT
public:
    explicit DBImage(QWidget *parent = nullptr);
    DBImage(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    // Scaled to fit keeping its proportions (default), or drawn at its own size, centred.
    void setProportionalStretch(bool on);
    bool proportionalStretch() const { return m_stretch; }

    // The picture shown; null when the field is empty or holds no readable picture.
    const QImage &image() const { return m_image; }

    QSize sizeHint() const override;

protected:
    void showField(const Field *field) override;
    QVariant pendingValue(const Field &field) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    bool m_stretch = true;
};

} // namespace kavro
