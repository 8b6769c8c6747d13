#pragma once

#include <QScrollArea>

#include <QPointer>

class QGridLayout;

namespace kavro {
class DataSource;
}

// The vehicle's photos two by two in a scrolling panel, each picture scaled to its cell
// keeping its proportions. A click makes a photo the data set's current row; a
// double-click asks the screen to open it. Pictures are read when shown.
class VehiclePhotoPanel : public QScrollArea
{
    Q_OBJECT
public:
    VehiclePhotoPanel(kavro::DataSource *source, QWidget *parent = nullptr);

    // The picture cell of a row (for tests and the screen); null when there is none.
    QWidget *photoAt(int row) const;
    int photoCount() const;

signals:
    void photoDoubleClicked(int row);

private:
    void rebuild();
    void showCurrent();

    QPointer<kavro::DataSource> m_source;
    QWidget *m_canvas;
    QGridLayout *m_grid;
    QList<QWidget *> m_cells;
};
