#pragma once

#include "vehicles/TyreLayout.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QLabel;

// A place's button: the picture of a mounted tyre or of an empty place; pressed while it
// is the selected place.
class TyrePlaceButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TyrePlaceButton(QWidget *parent = nullptr);

    bool mounted() const { return m_mounted; }
    void setMounted(bool mounted);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_mounted = false;
};

// The plan of a vehicle seen from above, front at the top: the body, axles E1 to E4
// (single or dual), a place for every tyre position and the spare places below. Every
// place exists from the start; drawLayout shows those of one fleet type. The pressed
// buttons form one group: pressing one releases the others, and all may be released.
class TyreMapView : public QWidget
{
    Q_OBJECT
public:
    explicit TyreMapView(QWidget *parent = nullptr);

    TyrePlaceButton *button(const TyreLayout::Place &place) const;
    QLabel *label(const TyreLayout::Place &place) const;
    QLabel *axleLabel(int axle) const; // 1 to 4

    // Hides every place, axle and axle label, then shows the axles of the layout with their
    // labels and the buttons and labels of its positions.
    void drawLayout(const TyreLayout::Layout &layout);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // Right click on a place's button or label.
    void placeMenuRequested(QWidget *placeWidget, const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct PlaceWidgets
    {
        TyrePlaceButton *button = nullptr;
        QLabel *label = nullptr;
    };

    int rowCount() const;
    qreal rowCenterY(int row) const;
    qreal spareRowY() const;
    QPointF placeCenter(const TyreLayout::Place &place) const;
    void placeWidgets();
    void paintBody(QPainter &p) const;
    void paintAxles(QPainter &p) const;
    void paintSpareCaptions(QPainter &p) const;

    QList<PlaceWidgets> m_places; // in TyreLayout::allPlaces() order
    QList<QLabel *> m_axleLabels;
    std::array<TyreLayout::Axle, 4> m_axles{};
    bool m_singleTrack = false;
    bool m_spares = false;
};
