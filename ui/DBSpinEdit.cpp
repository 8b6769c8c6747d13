#include "ui/DBSpinEdit.h"

#include "data/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace kavro {

DBSpinEdit::DBSpinEdit(QWidget *parent) : QSpinBox(parent), DataAware(this)
{
    // Every change by the user (arrows, wheel, typing) starts the edit; the link ignores
    // the changes it makes itself while showing the field.
    connect(this, &QSpinBox::valueChanged, this, [this] { dataLink().contentEdited(); });
}

DBSpinEdit::DBSpinEdit(DataSource *source, const QString &fieldName, int minimum, int maximum,
                       QWidget *parent)
    : DBSpinEdit(parent)
{
    setRange(minimum, maximum);
    bind(source, fieldName);
}

void DBSpinEdit::showField(const Field *field)
{
    setValue(field && !field->isNull() ? field->asInteger() : minimum());
}

QVariant DBSpinEdit::pendingValue(const Field &) const
{
    return value();
}

void DBSpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (dataLink().escape(event))
        return;
    QSpinBox::keyPressEvent(event);
}

void DBSpinEdit::focusOutEvent(QFocusEvent *event)
{
    QSpinBox::focusOutEvent(event);
    dataLink().focusOut(event);
}

} // namespace kavro
