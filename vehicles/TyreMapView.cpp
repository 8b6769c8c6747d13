/*
 * Draws a vehicle's tyre plan from a TyreLayout: checkable tyre buttons with code labels on a
 * painted body and axles. TyreMapView creates one TyrePlaceButton and one QLabel for each entry of
 * allPlaces, kept at the same index in m_places, plus four axle labels. drawLayout shows only the
 * places the layout's codes name, records whether there are middle places or spares, and
 * recomputes size and positions. Pressing one button unchecks the others, a left click on a label
 * presses its button, and a right click on either emits placeMenuRequested with that widget.
 */
#include "vehicles/TyreMapView.h"

#include "ui/TyreArtwork.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

using TyreLayout::Axle;
using TyreLayout::Place;
using TyreLayout::Row;
using TyreLayout::Slot;

namespace {

// The plan's measures, in pixels.
constexpr int kTyreWidth = 52;
// kWidth works out to 2 × (136 + 26 + 58) = 440 pixels.
constexpr int kTyreHeight = 76;
constexpr int kInnerX = 78;   // centre of an inner tyre from the plan's middle
constexpr int kOuterX = 136;  // centre of an outer (or single) tyre: 6 px beside the inner one
constexpr int kRowPitch = 108;
constexpr int kFront = 70;    // room above the first axle for the cab or the coupling
constexpr int kSpareGap = 40; // from the last axle's tyres to the spare row's tyres
constexpr int kLabelWidth = 54; // no wider than a tyre and its gap, so two never overlap
constexpr int kLabelHeight = 18;
constexpr int kBodyHalfWidth = 44;
constexpr int kWidth = 2 * (kOuterX + kTyreWidth / 2 + 58); // room for the axle labels

const QColor kLine(0x4A, 0x52, 0x5A);

QString placeName(const Place &place)
{
    // Indexed by the Slot order, so Middle is "U"; a single axle's outer places are named EE and
    // DE too, giving widget names such as "Pneu2EE".
    static const char *const slotNames[] = {"EE", "EI", "U", "DI", "DE"};
    if (place.row == Row::Spare)
        return place.slot == Slot::LeftOuter ? QStringLiteral("0ET1") : QStringLiteral("0ET2");
    return QString::number(int(place.row) + 1) + QLatin1String(slotNames[int(place.slot)]);
}

// Horizontal offset of each slot's tyre centre from the plan's middle line.
int slotX(Slot slot)
{
    switch (slot) {
    case Slot::LeftOuter: return -kOuterX;
    case Slot::LeftInner: return -kInnerX;
    case Slot::Middle: return 0;
    case Slot::RightInner: return kInnerX;
    case Slot::RightOuter: return kOuterX;
    }
    return 0;
}

} // namespace

TyrePlaceButton::TyrePlaceButton(QWidget *parent)
    : QAbstractButton(parent)
{
    // The custom menu policy makes a right click emit customContextMenuRequested instead of
    // showing a default menu.
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Positions are set by hand in placeWidgets, so the size is set here rather than by a layout.
    resize(sizeHint());
}

void TyrePlaceButton::setMounted(bool mounted)
{
    // Repaints only when the state really changes.
    if (m_mounted == mounted)
        return;
    m_mounted = mounted;
    update();
}

QSize TyrePlaceButton::sizeHint() const
{
    return {kTyreWidth, kTyreHeight};
}

void TyrePlaceButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    TyreArtwork::paintTyre(p, QRectF(rect()).adjusted(2, 2, -2, -2), m_mounted);
    // A pressed place gets a blue rounded frame just inside its edge.
    if (isChecked()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x1E, 0x6F, 0xD9), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25), 10, 10);
    }
}

TyreMapView::TyreMapView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MapaPneus"));
    QFont labelFont = font();
    labelFont.setPointSize(8);
    labelFont.setBold(true);
    // Widgets are made in allPlaces order, so m_places[i] belongs to allPlaces()[i].
    for (const Place &place : TyreLayout::allPlaces()) {
        PlaceWidgets w;
        w.button = new TyrePlaceButton(this);
        w.button->setObjectName(QStringLiteral("Pneu") + placeName(place));
        w.label = new QLabel(this);
        w.label->setObjectName(QStringLiteral("LabelPneu") + placeName(place));
        w.label->setAlignment(Qt::AlignCenter);
        w.label->setFont(labelFont);
        w.label->setContextMenuPolicy(Qt::CustomContextMenu);
        w.label->resize(kLabelWidth, kLabelHeight);
        w.label->installEventFilter(this);
        // Both widgets start hidden, and each sends itself with the request so the receiver can
        // tell which was clicked.
        for (QWidget *widget : {static_cast<QWidget *>(w.button), static_cast<QWidget *>(w.label)}) {
            widget->hide();
            connect(widget, &QWidget::customContextMenuRequested, this, [this, widget](const QPoint &pos) {
                emit placeMenuRequested(widget, widget->mapToGlobal(pos));
            });
        }
        TyrePlaceButton *button = w.button;
        // Exclusive checking: unchecking the others emits their toggled(false), which returns at
        // once, so the handler does not recurse.
        connect(button, &QAbstractButton::toggled, this, [this, button](bool pressed) {
            if (!pressed)
                return;
            for (const PlaceWidgets &other : std::as_const(m_places))
                if (other.button != button)
                    other.button->setChecked(false);
        });
        m_places.append(w);
    }
    QFont axleFont = font();
    axleFont.setPointSize(10);
    axleFont.setBold(true);
    for (int axle = 1; axle <= 4; ++axle) {
        // Axle captions "E1" to "E4", shown only for axles the layout has.
        auto *label = new QLabel(QStringLiteral("E%1").arg(axle), this);
        label->setObjectName(QStringLiteral("LabelEixo%1").arg(axle));
        label->setFont(axleFont);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: #2F3A44; background: #DDE4EA; border: 1px solid #9AA6B2;"
                                            " border-radius: 4px;"));
        label->resize(34, 22);
        label->hide();
        m_axleLabels.append(label);
    }
    // With nothing drawn yet the hint is 440 by 70 + 38 + 32 = 140 pixels.
    setMinimumSize(sizeHint());
}

TyrePlaceButton *TyreMapView::button(const Place &place) const
{
    // A place that is not in allPlaces gives null.
    const qsizetype i = TyreLayout::allPlaces().indexOf(place);
    return i < 0 ? nullptr : m_places[i].button;
}

QLabel *TyreMapView::label(const Place &place) const
{
    const qsizetype i = TyreLayout::allPlaces().indexOf(place);
    return i < 0 ? nullptr : m_places[i].label;
}

QLabel *TyreMapView::axleLabel(int axle) const
{
    // Axles are numbered from 1; any other number gives null.
    return axle >= 1 && axle <= 4 ? m_axleLabels[axle - 1] : nullptr;
}

void TyreMapView::drawLayout(const TyreLayout::Layout &layout)
{
    // Everything is hidden first so that places of the previous layout disappear.
    for (const PlaceWidgets &w : std::as_const(m_places)) {
        w.button->hide();
        w.label->hide();
    }
    for (QLabel *label : std::as_const(m_axleLabels))
        label->hide();
    m_axles = layout.axles;
    m_singleTrack = false;
    m_spares = false;
    for (int axle = 0; axle < 4; ++axle)
        m_axleLabels[axle]->setVisible(m_axles[size_t(axle)] != Axle::None);
    for (const QString &code : layout.positions) {
        Place place;
        if (!TyreLayout::placeOf(code, &place))
            continue;
        // The middle and spare flags come from the codes, not from the axle array.
        m_singleTrack = m_singleTrack || place.slot == Slot::Middle;
        m_spares = m_spares || place.row == Row::Spare;
        // placeOf only yields places that are in allPlaces, so button() and label() find a widget
        // here.
        button(place)->show();
        QLabel *l = label(place);
        l->show();
        // The label is raised above its button, so it stays visible on the tyre and receives the
        // clicks that the event filter passes on.
        l->raise();
    }
    // The flags may have changed the height, so the minimum size and geometry are renewed for the
    // scroll area.
    setMinimumSize(sizeHint());
    updateGeometry();
    placeWidgets();
    update();
}

int TyreMapView::rowCount() const
{
    if (m_singleTrack)
        return 2;
    // The last axle that is present sets the count, gaps included: axles Single, None, Dual, None
    // give 3.
    int rows = 0;
    for (int axle = 0; axle < 4; ++axle)
        if (m_axles[size_t(axle)] != Axle::None)
            rows = axle + 1;
    return rows;
}

qreal TyreMapView::rowCenterY(int row) const
{
    // Row 0 is centred at 70 + 38 = 108 pixels and each further row 108 lower, so row 1 is at 216.
    return kFront + kTyreHeight / 2.0 + row * kRowPitch;
}

qreal TyreMapView::spareRowY() const
{
    // With two rows the spare row sits at 216 + 76 + 40 = 332; with no rows it is measured from
    // row 0.
    return rowCenterY(qMax(rowCount(), 1) - 1) + kTyreHeight + kSpareGap;
}

QPointF TyreMapView::placeCenter(const Place &place) const
{
    const qreal x = width() / 2.0 + slotX(place.slot);
    if (place.row == Row::Spare)
        return {x, spareRowY()};
    return {x, rowCenterY(int(place.row))};
}

QSize TyreMapView::sizeHint() const
{
    // For two rows with spares the height is 332 + 38 + 28 = 398 pixels.
    const qreal bottom = m_spares ? spareRowY() + kTyreHeight / 2.0 + 28 : rowCenterY(qMax(rowCount(), 1) - 1)
                                                                                + kTyreHeight / 2.0 + 32;
    return {kWidth, int(bottom)};
}

void TyreMapView::placeWidgets()
{
    const QList<Place> &places = TyreLayout::allPlaces();
    for (qsizetype i = 0; i < places.size(); ++i) {
        // Every place is moved, hidden ones too, so one shown later is already in place.
        const QPoint c = placeCenter(places[i]).toPoint();
        m_places[i].button->move(c.x() - kTyreWidth / 2, c.y() - kTyreHeight / 2);
        m_places[i].label->move(c.x() - kLabelWidth / 2, c.y() - kLabelHeight / 2);
    }
    for (int axle = 0; axle < 4; ++axle) {
        QLabel *label = m_axleLabels[axle];
        // The label sits 20 pixels left of the left outer tyre: with width 440 its x is 220 − 136
        // − 26 − 20 − 34 = 4.
        const int x = width() / 2 - kOuterX - kTyreWidth / 2 - 20 - label->width();
        label->move(x, int(rowCenterY(axle)) - label->height() / 2);
    }
}

void TyreMapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Positions depend on the width, so they are recomputed after every resize.
    placeWidgets();
}

bool TyreMapView::eventFilter(QObject *watched, QEvent *event)
{
    // A label lies on its button: a left click on it presses the button underneath.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (const PlaceWidgets &w : std::as_const(m_places))
            if (w.label == watched) {
                w.button->click();
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

void TyreMapView::paintEvent(QPaintEvent *)
{
    // An empty layout paints nothing at all.
    if (rowCount() == 0 && !m_spares)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBody(p);
    paintAxles(p);
    paintSpareCaptions(p);
}

void TyreMapView::paintBody(QPainter &p) const
{
    const qreal cx = width() / 2.0;
    const int rows = rowCount();
    if (rows == 0)
        return;
    if (m_singleTrack) {
        // A motorcycle: a slim frame between its two wheels and the handlebar in front.
        p.setPen(QPen(QColor(0x7A, 0x1D, 0x14), 1.2));
        p.setBrush(QColor(0xC0, 0x3A, 0x2A));
        // The frame runs from the centre of row 0 to the centre of row 1.
        p.drawRoundedRect(QRectF(cx - 13, rowCenterY(0), 26, rowCenterY(1) - rowCenterY(0)), 10, 10);
        p.setPen(QPen(kLine, 5, Qt::SolidLine, Qt::RoundCap));
        const qreal bar = rowCenterY(0) + kTyreHeight / 2.0 + 12;
        p.drawLine(QPointF(cx - 48, bar), QPointF(cx + 48, bar));
        return;
    }
    // The body starts 44 pixels above the first tyre and ends 16 below the last one.
    const qreal front = rowCenterY(0) - kTyreHeight / 2.0 - 44;
    const qreal back = rowCenterY(rows - 1) + kTyreHeight / 2.0 + 16;
    const QRectF body(cx - kBodyHalfWidth, front, 2 * kBodyHalfWidth, back - front);
    // A dual first axle selects the coupling drawing instead of the cab.
    const bool trailer = m_axles[0] == Axle::Dual;
    p.setPen(QPen(QColor(0x8E, 0x98, 0xA2), 1.5));
    p.setBrush(trailer ? QColor(0xF1, 0xEC, 0xE0) : QColor(0xE8, 0xEC, 0xF0));
    p.drawRoundedRect(body, 8, 8);
    // The long rails start below the cab or below the coupling pin.
    qreal railsFrom = front + 14;
    if (trailer) {
        // The coupling pin at the front of a semitrailer.
        p.setPen(QPen(kLine, 1.5));
        p.setBrush(QColor(0x6B, 0x73, 0x7B));
        p.drawEllipse(QPointF(cx, front + 20), 7, 7);
        railsFrom = front + 34;
    } else {
        // The cab over the front axle, windscreen forward.
        const QRectF cab(cx - kBodyHalfWidth, front, 2 * kBodyHalfWidth, rowCenterY(0) - front + 22);
        p.setPen(QPen(QColor(0x24, 0x4C, 0x73), 1.5));
        p.setBrush(QColor(0x3D, 0x6F, 0x9F));
        p.drawRoundedRect(cab, 8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xC8, 0xE0, 0xF4));
        p.drawRoundedRect(QRectF(cx - kBodyHalfWidth + 8, front + 8, 2 * kBodyHalfWidth - 16, 13), 3, 3);
        railsFrom = cab.bottom();
    }
    p.setPen(QPen(QColor(0x9C, 0xA5, 0xAE), 5, Qt::SolidLine, Qt::FlatCap));
    for (qreal x : {cx - 24, cx + 24})
        p.drawLine(QPointF(x, railsFrom), QPointF(x, back - 6));
}

void TyreMapView::paintAxles(QPainter &p) const
{
    const qreal cx = width() / 2.0;
    for (int axle = 0; axle < 4; ++axle) {
        if (m_axles[size_t(axle)] == Axle::None)
            continue;
        const qreal y = rowCenterY(axle);
        p.setPen(QPen(kLine, 7, Qt::SolidLine, Qt::RoundCap));
        // The axle line runs between the centres of its two outer tyres.
        p.drawLine(QPointF(cx - kOuterX, y), QPointF(cx + kOuterX, y));
        // The differential of a dual (driven) axle.
        if (m_axles[size_t(axle)] == Axle::Dual) {
            p.setPen(QPen(kLine, 1));
            p.setBrush(QColor(0x6B, 0x73, 0x7B));
            p.drawEllipse(QPointF(cx, y), 11, 9);
        }
    }
}

void TyreMapView::paintSpareCaptions(QPainter &p) const
{
    if (!m_spares)
        return;
    const qreal y = spareRowY();
    const qreal cx = width() / 2.0;
    p.setPen(QPen(QColor(0xA0, 0xA8, 0xB0), 1, Qt::DashLine));
    // The dashed line lies halfway through the gap above the spare row, 4 pixels lower.
    const qreal line = y - kTyreHeight / 2.0 - kSpareGap / 2.0 + 4;
    p.drawLine(QPointF(cx - kOuterX - kTyreWidth, line), QPointF(cx + kOuterX + kTyreWidth, line));
    QFont f = font();
    f.setPointSize(8);
    p.setFont(f);
    p.setPen(QColor(0x44, 0x4C, 0x54));
    const QList<Place> &places = TyreLayout::allPlaces();
    for (qsizetype i = 0; i < places.size(); ++i) {
        // Captions go only under spare buttons that are shown, so type 1, with a single spare,
        // gets only "Estepe 1".
        if (places[i].row != Row::Spare || m_places[i].button->isHidden())
            continue;
        const QPointF c = placeCenter(places[i]);
        const QRectF caption(c.x() - 50, c.y() + kTyreHeight / 2.0 + 2, 100, 18);
        p.drawText(caption, Qt::AlignCenter,
                   places[i].slot == Slot::LeftOuter ? QStringLiteral("Estepe 1") : QStringLiteral("Estepe 2"));
    }
}
