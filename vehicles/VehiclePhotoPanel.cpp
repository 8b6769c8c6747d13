/*
 * Lays out the photos of a data source's rows two per row on a scrolling canvas and outlines the
 * cell of the current row. Changes to the data set or its state, and inserted or removed rows,
 * rebuild every cell from the FOTO and DESCRICAO fields; scrolling only moves the outline. Each
 * cell reports clicks with its row, which becomes the current row and, on a double-click, is also
 * signalled.
 */
#include "vehicles/VehiclePhotoPanel.h"

#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "module/ErrorGuard.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

using namespace kavro;

namespace {

// One picture, scaled into its cell without distortion; an unreadable picture shows its
// name only.
class PhotoCell : public QFrame
{
public:
    PhotoCell(QImage image, const QString &name, int row, std::function<void(int, bool)> onClick, QWidget *parent)
        : QFrame(parent), m_image(std::move(image)), m_row(row), m_onClick(std::move(onClick))
    {
        setFrameShape(QFrame::StyledPanel);
        setToolTip(name);
        setMinimumSize(160, 120);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    void setCurrent(bool current)
    {
        // The current cell gets a thick plain frame, and every other cell a thin raised one.
        setLineWidth(current ? 3 : 1);
        setFrameShadow(current ? QFrame::Plain : QFrame::Raised);
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        QPainter p(this);
        const QRect area = contentsRect().adjusted(4, 4, -4, -4);
        if (m_image.isNull()) {
            p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, toolTip());
            return;
        }
        // Fits the image inside the area, keeps its proportions and centres it; for example, a
        // 400×400 picture in a 200×100 area becomes 100×100, placed 50 pixels in from the left.
        const QSize size = m_image.size().scaled(area.size(), Qt::KeepAspectRatio);
        const QRect target(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                           size.width(), size.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_image);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_onClick(m_row, false);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_onClick(m_row, true);
    }

private:
    QImage m_image;
    int m_row;
    std::function<void(int, bool)> m_onClick;
};

} // namespace

VehiclePhotoPanel::VehiclePhotoPanel(DataSource *source, QWidget *parent)
    : QScrollArea(parent)
    , m_source(source)
    , m_canvas(new QWidget)
    , m_grid(new QGridLayout(m_canvas))
{
    setWidgetResizable(true);
    // The canvas has no parent until the scroll area takes it here; widgetResizable makes it
    // follow the viewport's size.
    setWidget(m_canvas);
    for (auto signal : {&DataSource::dataSetChanged, &DataSource::reset, &DataSource::stateChanged})
        connect(source, signal, this, [this] { runGuarded([this] { rebuild(); }); });
    connect(source, &DataSource::rowInserted, this, [this] { runGuarded([this] { rebuild(); }); });
    connect(source, &DataSource::rowRemoved, this, [this] { runGuarded([this] { rebuild(); }); });
    // Moving the current row needs no new cells, only a new outline.
    connect(source, &DataSource::scrolled, this, [this] { showCurrent(); });
}

QWidget *VehiclePhotoPanel::photoAt(int row) const
{
    return row >= 0 && row < m_cells.size() ? m_cells[row] : nullptr;
}

int VehiclePhotoPanel::photoCount() const { return int(m_cells.size()); }

void VehiclePhotoPanel::rebuild()
{
    // Deleting the cells also removes them from the grid layout, so the grid starts empty.
    qDeleteAll(m_cells);
    m_cells.clear();
    DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    // An absent or closed data set, or one without FOTO or DESCRICAO, leaves the panel empty.
    if (!ds || !ds->isActive())
        return;
    const Field *foto = ds->findField(u"FOTO");
    const Field *descricao = ds->findField(u"DESCRICAO");
    if (!foto || !descricao)
        return;
    // A row still being inserted has no picture to show yet.
    const int rows = ds->recordCount();
    for (int row = 0; row < rows; ++row) {
        const QByteArray bytes = ds->valueAt(row, foto->index()).toByteArray();
        // Bytes that are empty or not a readable image give a null QImage, and the cell then shows
        // its description text.
        auto *cell = new PhotoCell(QImage::fromData(bytes), ds->valueAt(row, descricao->index()).toString(), row,
                                   [this](int r, bool open) {
                                       runGuarded([&] {
                                           if (m_source && m_source->dataSet())
                                               m_source->dataSet()->setCurrentRow(r);
                                           if (open)
                                               emit photoDoubleClicked(r);
                                       });
                                   },
                                   m_canvas);
        // Two cells per grid row: row 5 goes to grid row 2, column 1.
        m_grid->addWidget(cell, row / 2, row % 2);
        m_cells << cell;
    }
    showCurrent();
}

void VehiclePhotoPanel::showCurrent()
{
    const int current = m_source && m_source->dataSet() ? m_source->dataSet()->currentRow() : -1;
    // Every entry of m_cells is a PhotoCell made by rebuild; with no data set, current is -1 and
    // no cell is outlined.
    for (int i = 0; i < m_cells.size(); ++i)
        static_cast<PhotoCell *>(m_cells[i])->setCurrent(i == current);
}
