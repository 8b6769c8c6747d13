#pragma once

#include "data/Field.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace kavro {

enum class DataSetState { Inactive, Browse, Edit, Insert };

class DataSet;
using DataSetEvent = std::function<void(DataSet &)>;

// A data set's events. A before-event that throws Abort stops the operation (nothing has
// changed yet) and the Abort travels on to the caller's guard; an after-event runs only
// when the operation succeeded.
struct DataSetEvents
{
    DataSetEvent beforeOpen, afterOpen;
    DataSetEvent beforeClose, afterClose;
    DataSetEvent beforeInsert, afterInsert; // afterInsert: the place for a new row's defaults
    DataSetEvent beforeEdit, afterEdit;
    DataSetEvent beforePost, afterPost;
    DataSetEvent beforeCancel, afterCancel;
    DataSetEvent beforeDelete, afterDelete;
    DataSetEvent beforeScroll, afterScroll;
};

// Common ground of Query and ClientDataSet: fields, a current row, navigation, state and
// change signals. Rows are numbered from 0 in the data set's present order (filter and
// index applied). The objectName carries the documented name ("Main_CDS").
class DataSet : public QObject
{
    Q_OBJECT
public:
    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    DataSetEvents events;

    virtual void open() = 0;
    virtual void close() = 0;
    void setActive(bool active) { active ? open() : close(); }
    bool isActive() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }

    // Fields, in column order.
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int index) const { return m_fields[size_t(index)].get(); }
    QList<Field *> fields() const;
    // By name without regard to case; null when there is none.
    Field *findField(QStringView name) const;
    // As findField, but throws DatabaseError "Campo 'X' não encontrado" when absent.
    Field &fieldByName(QStringView name) const;
    // Value of a field of the current row, by name (throws when the field is absent).
    QVariant value(QStringView fieldName) const { return fieldByName(fieldName).value(); }

    // Rows in present order.
    virtual int recordCount() const = 0;
    bool isEmpty() const { return recordCount() == 0; }
    // The current row, -1 when there is none.
    int currentRow() const { return m_current; }
    // Moves to a row (clamped); posts a pending edit first; fires the scroll events.
    void setCurrentRow(int row);
    void first();
    void last();
    void next();  // past the last row sets eof()
    void prior(); // before the first row sets bof()
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    // Value of any row without moving to it (for grids).
    virtual QVariant valueAt(int row, int field) const = 0;
    // Display text of any row's value (the field's display format).
    QString displayTextAt(int row, int field) const;

    // Field access of the current row; Field calls these.
    virtual QVariant fieldValue(int field) const;
    virtual void setFieldValue(int field, const QVariant &value);
    virtual QVariant fieldOldValue(int field) const;

    // Asks bound widgets to write their pending text into the fields (runs before a post).
    void updateRecord();

    // Stops change signals (a screen looping over rows); the last enableControls resets views.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // Posts a pending row (before moving, inserting or closing).
    virtual void checkBrowseMode();

signals:
    void stateChanged();
    // A value of the current row changed (null: the whole row, e.g. after a cancel).
    void fieldChanged(kavro::Field *field);
    // The current row moved.
    void scrolled();
    // Rows replaced as a whole (open, close, filter, index, apply, cancelUpdates).
    void aboutToReset();
    void reset();
    // One row added or removed in present order; paired so an item model can follow.
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    // Values of one row changed (post, revert, reconcile).
    void rowChanged(int row);
    // Bound widgets write their pending text now (emitted by updateRecord).
    void updatingRecord();

protected:
    void setState(DataSetState state);
    void buildFields(const std::vector<Column> &columns, ProviderFlags flags);
    void clearFields();
    // Moves the cursor without events (the data set's own bookkeeping).
    void setCursor(int row, bool eof = false, bool bof = false);
    void fire(const DataSetEvent &event);
    bool notifying() const { return m_disabled == 0; }

    std::vector<std::unique_ptr<Field>> m_fields;

private:
    DataSetState m_state = DataSetState::Inactive;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    int m_disabled = 0;
};

} // namespace kavro
