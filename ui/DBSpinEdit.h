#pragma once

#include "ui/DataAware.h"

#include <QSpinBox>

namespace kavro {

// Whole number bound to a field, within a range: the arrows, the wheel and typing put the
// data set into edit; the value is written when the user leaves; Escape shows the field's
// value again. A null field shows the range's minimum until the user changes it.
class DBSpinEdit : public QSpinBox, public DataAware
{
    Q_OBJECT
public:
    explicit DBSpinEdit(QWidget *parent = nullptr);
    DBSpinEdit(DataSource *source, const QString &fieldName, int minimum, int maximum,
               QWidget *parent = nullptr);

protected:
    void showField(const Field *field) override;
    QVariant pendingValue(const Field &field) const override;

    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

} // namespace kavro
