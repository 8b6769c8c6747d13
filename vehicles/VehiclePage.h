#pragma once

#include <QWidget>

class VehicleRecordHost;

// A part of the vehicle record that keeps its own lists of the vehicle (the tyre map, the
// vehicle set, the fuel-consumption targets). The record creates it, places it on its tab
// and calls it from its own steps.
class VehiclePage : public QWidget
{
    Q_OBJECT
public:
    VehiclePage(VehicleRecordHost &host, QWidget *parent = nullptr)
        : QWidget(parent), m_host(host)
    {
    }

    // The record's show step, after its own locks: read the page's lists for the vehicle
    // code and set the page's controls (including the written-off locks of its own).
    virtual void showVehicle() = 0;
    // "Grava" of the record: a row the user is still editing on the page is saved before
    // the vehicle row is posted.
    virtual void saveEditing() {}

protected:
    VehicleRecordHost &host() const { return m_host; }

private:
    VehicleRecordHost &m_host;
};
