#pragma once

#include <QWidget>

class EquipmentRecordHost;

// A tab page of the equipment record that keeps one list of the current equipment. The
// record creates the pages, places them on its tabs and calls them from its refresh and
// its close.
class EquipmentPage : public QWidget
{
    Q_OBJECT
public:
    EquipmentPage(EquipmentRecordHost &host, QWidget *parent = nullptr)
        : QWidget(parent), m_host(host)
    {
    }

    // The record's refresh, after its own locks: closes and reopens the list for the
    // current equipment's SEQUENCIAL_OBJETO_INDUSTRIA and applies the list's written-off
    // rule (the host's equipmentWrittenOff()).
    virtual void reopen() = 0;
    // The record's close: a row still in insert or edit is posted.
    virtual void postPending() = 0;

protected:
    EquipmentRecordHost &host() const { return m_host; }

private:
    EquipmentRecordHost &m_host;
};
