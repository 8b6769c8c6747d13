#pragma once

#include "data/DataSet.h"

#include <QObject>
#include <QPointer>

namespace kavro {

// Joins data-aware widgets and grids to a data set: relays its changes while enabled and
// lets a widget put the data set into edit when the user types (autoEdit).
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(DataSet *dataSet = nullptr, QObject *parent = nullptr);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_dataSet; }

    // A disabled source tells its widgets nothing (they show empty) until enabled again.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // When true (the default), edit() puts a browsing data set into edit.
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    bool autoEdit() const { return m_autoEdit; }

    DataSetState state() const;
    // A widget about to change a value: true when the data set is (now) in edit or insert.
    bool edit();

signals:
    // The data set was replaced, opened, closed, refiltered or reordered: show anew.
    void dataSetChanged();
    void stateChanged();
    // A value of the current row changed; null: every field.
    void fieldChanged(kavro::Field *field);
    // The current row moved.
    void scrolled();
    // Write pending text into the fields now (the data set is about to post).
    void updateData();
    // Row-level changes for item models (see DataSet).
    void aboutToReset();
    void reset();
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowChanged(int row);

private:
    void connectDataSet();

    QPointer<DataSet> m_dataSet;
    bool m_enabled = true;
    bool m_autoEdit = true;
};

} // namespace kavro
