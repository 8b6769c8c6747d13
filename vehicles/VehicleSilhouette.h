#pragma once

#include <QWidget>

// The silhouette of the vehicle's fleet type beside the tyre map; empty for a type that
// has none.
class VehicleSilhouette : public QWidget
{
    Q_OBJECT
public:
    explicit VehicleSilhouette(QWidget *parent = nullptr);

    int fleetType() const { return m_fleetType; }
    void setFleetType(int tipoFrota);

    QSize sizeHint() const override { return {96, 140}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_fleetType = -1;
};
