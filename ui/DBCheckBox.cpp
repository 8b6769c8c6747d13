/*
 * Binds a check box to a field through DataAware. showField turns the field's value into the
 * checked state by comparing it with the configured checked value, and pendingValue turns the
 * state back into the configured checked or unchecked value. A click goes through nextCheckState,
 * which writes through the data link at once.
 */
#include "ui/DBCheckBox.h"

#include "data/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace kavro {

bool sameFieldValue(const QVariant &fieldValue, const QVariant &configured)
{
    // A null or invalid field value, or an invalid configured value, never matches, so the box
    // shows unchecked.
    if (fieldValue.isNull() || !fieldValue.isValid() || !configured.isValid())
        return false;
    const int t = fieldValue.metaType().id();
    // Numeric and bool fields compare as doubles. So a field holding 1.0 or true matches a
    // configured 1 or "1". Any other type compares as text, and case counts: "s" does not match
    // "S".
    const bool number = t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double
                        || t == QMetaType::Short || t == QMetaType::SChar || t == QMetaType::Bool;
    if (number) {
        bool ok = false;
        const double c = configured.toDouble(&ok);
        return ok && fieldValue.toDouble() == c;
    }
    return fieldValue.toString() == configured.toString();
}

DBCheckBox::DBCheckBox(QWidget *parent) : QCheckBox(parent), DataAware(this) {}

DBCheckBox::DBCheckBox(const QString &text, DataSource *source, const QString &fieldName,
                       QWidget *parent)
    : DBCheckBox(parent)
{
    setText(text);
    bind(source, fieldName);
}

void DBCheckBox::setValues(const QVariant &checked, const QVariant &unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
    // Refreshing shows the current field again under the new values.
    dataLink().refresh();
}

void DBCheckBox::showField(const Field *field)
{
    setChecked(field && sameFieldValue(field->value(), m_checked));
}

QVariant DBCheckBox::pendingValue(const Field &) const
{
    return isChecked() ? m_checked : m_unchecked;
}

void DBCheckBox::nextCheckState()
{
    FieldDataLink &link = dataLink();
    // When the link refuses to start a change, the box keeps its state.
    if (!link.beginChange())
        return;
    const bool wanted = !isChecked();
    // The new state is set before writeChoice, because pendingValue reads it from isChecked.
    setChecked(wanted);
    link.writeChoice();
}

void DBCheckBox::focusOutEvent(QFocusEvent *event)
{
    QCheckBox::focusOutEvent(event);
    dataLink().focusOut(event);
}

} // namespace kavro
