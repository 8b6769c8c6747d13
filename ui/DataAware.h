#pragma once

#include "data/FieldType.h"
#include "ui/FieldDataLink.h"

#include <memory>

namespace kavro {

// What every data-aware widget offers (DBEdit, DBMemo, DBCheckBox, DBRadioGroup,
// DBComboBox, DBLookupComboBox, DBDateEdit, DBNumericEdit, DBSpinEdit, DBImage, DBText). Code that walks a
// form's widgets finds them with DataAware::of(widget).
class DataAware : protected FieldDataLink::Control
{
public:
    ~DataAware() override;

    DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataSource(DataSource *source) { m_link->setDataSource(source); }
    const QString &dataField() const { return m_link->fieldName(); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    void bind(DataSource *source, const QString &fieldName)
    {
        m_link->setFieldName(fieldName);
        m_link->setDataSource(source);
    }
    // The bound field; null when unbound.
    Field *field() const { return m_link->field(); }

    // Something typed is not yet in the field.
    bool isDataModified() const { return m_link->isModified(); }
    // Writes what was typed into the field now (throws when the field refuses it).
    void writePending() { m_link->writePending(); }
    // Drops what was typed; shows the field's value.
    void reset() { m_link->reset(); }

    FieldDataLink &dataLink() const { return *m_link; }

    // The data-aware side of a widget, or null.
    static DataAware *of(QWidget *widget);

protected:
    explicit DataAware(QWidget *self);

private:
    FieldDataLink *m_link; // child QObject of the widget
};

// The text a user edits for a field's value: plain, in the module's locale (decimal comma,
// no grouping), dates "dd/mm/yyyy"; "" for null.
QString fieldEditText(const Field &field);
QString valueEditText(FieldType type, const QVariant &value);
// Reads text typed for a field (numbers in the module's locale, with or without grouping;
// dates "dd/mm/yyyy"); empty text is null. Throws DatabaseError for text that is no value
// of the field.
QVariant parseFieldText(const Field &field, const QString &text);

} // namespace kavro
