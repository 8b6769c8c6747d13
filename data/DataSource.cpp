/*
 * Relays a data set's change signals to bound widgets while the source is enabled, and lets a
 * widget put a ClientDataSet into edit or append. setDataSet cuts every connection from the old
 * data set to this source before connectDataSet wires the new one, so a replaced data set no
 * longer reaches the widgets. While disabled, state() reports Inactive and every relay stays
 * silent. The data set is held in a QPointer, and its destruction is announced through
 * dataSetChanged.
 */
#include "data/DataSource.h"

#include "data/ClientDataSet.h"

namespace kavro {

DataSource::DataSource(DataSet *dataSet, QObject *parent) : QObject(parent)
{
    setDataSet(dataSet);
}

void DataSource::setDataSet(DataSet *dataSet)
{
    // The same pointer returns early, so connections are not doubled and no dataSetChanged is
    // emitted.
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    connectDataSet();
    // Emitted even when the new data set is null, so widgets redisplay as empty.
    emit dataSetChanged();
}

void DataSource::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Widgets show anew: empty when disabled, the current data when enabled again.
    emit dataSetChanged();
}

DataSetState DataSource::state() const
{
    return m_dataSet && m_enabled ? m_dataSet->state() : DataSetState::Inactive;
}

bool DataSource::edit()
{
    if (!m_dataSet || !m_enabled || !m_dataSet->isActive())
        return false;
    // A data set already in edit or insert is left as it is.
    if (m_dataSet->isEditing())
        return true;
    if (!m_autoEdit)
        return false;
    // Only a ClientDataSet is switched here; any other kind of data set makes the widget's change
    // refused.
    if (auto *cds = qobject_cast<ClientDataSet *>(m_dataSet.data())) {
        // An empty data set has no row to edit, so a new row is appended instead.
        if (cds->isEmpty())
            cds->append();
        else
            cds->edit();
        // Reports the state actually reached rather than assuming the call succeeded.
        return cds->isEditing();
    }
    return false;
}

void DataSource::connectDataSet()
{
    DataSet *ds = m_dataSet;
    if (!ds)
        return;
    // Relays are direct: a widget writes its text before the post goes on.
    connect(ds, &DataSet::stateChanged, this, [this] {
        if (m_enabled)
            emit stateChanged();
    });
    connect(ds, &DataSet::fieldChanged, this, [this](Field *f) {
        if (m_enabled)
            emit fieldChanged(f);
    });
    connect(ds, &DataSet::scrolled, this, [this] {
        if (m_enabled)
            emit scrolled();
    });
    connect(ds, &DataSet::updatingRecord, this, [this] {
        if (m_enabled)
            emit updateData();
    });
    connect(ds, &DataSet::aboutToReset, this, [this] {
        if (m_enabled)
            emit aboutToReset();
    });
    connect(ds, &DataSet::reset, this, [this] {
        if (m_enabled) {
            emit reset();
            // A reset also means the widgets must show anew.
            emit dataSetChanged();
        }
    });
    connect(ds, &DataSet::aboutToInsertRow, this, [this](int row) {
        if (m_enabled)
            emit aboutToInsertRow(row);
    });
    connect(ds, &DataSet::rowInserted, this, [this](int row) {
        if (m_enabled)
            emit rowInserted(row);
    });
    connect(ds, &DataSet::aboutToRemoveRow, this, [this](int row) {
        if (m_enabled)
            emit aboutToRemoveRow(row);
    });
    connect(ds, &DataSet::rowRemoved, this, [this](int row) {
        if (m_enabled)
            emit rowRemoved(row);
    });
    connect(ds, &DataSet::rowChanged, this, [this](int row) {
        if (m_enabled)
            emit rowChanged(row);
    });
    // Not gated by m_enabled: the QPointer is already null, and widgets must drop the vanished
    // data set.
    connect(ds, &QObject::destroyed, this, [this] { emit dataSetChanged(); });
}

} // namespace kavro
