#pragma once

#include "ui/DataAware.h"

#include <QCheckBox>

namespace kavro {

// Check box bound to a field holding checkedValue or uncheckedValue (1/0, "S"/"N").
// Any other value, null included, shows unchecked. A click writes at once.
class DBCheckBox : public QCheckBox, public DataAware
{
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);
    DBCheckBox(const QString &text, DataSource *source, const QString &fieldName,
               QWidget *parent = nullptr);

    void setValues(const QVariant &checked, const QVariant &unchecked);
    QVariant checkedValue() const { return m_checked; }
    QVariant uncheckedValue() const { return m_unchecked; }

protected:
    void showField(const Field *field) override;
    QVariant pendingValue(const Field &field) const override;

    void nextCheckState() override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QVariant m_checked = 1;
    QVariant m_unchecked = 0;
};

// Whether a field's value equals a configured one (numbers by value, text exactly).
bool sameFieldValue(const QVariant &fieldValue, const QVariant &configured);

} // namespace kavro
