#include "ui/DBText.h"

#include "data/Field.h"

namespace kavro {

DBText::DBText(QWidget *parent) : QLabel(parent), DataAware(this)
{
    // A field's text is data, never markup.
    setTextFormat(Qt::PlainText);
}

DBText::DBText(DataSource *source, const QString &fieldName, QWidget *parent) : DBText(parent)
{
    bind(source, fieldName);
}

void DBText::showField(const Field *field)
{
    setText(field ? field->displayText() : QString());
}

QVariant DBText::pendingValue(const Field &field) const
{
    // Nothing is ever typed here.
    return field.value();
}

} // namespace kavro
