#include "ui/DBEdit.h"

#include "data/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace kavro {

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent), DataAware(this)
{
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
}

DBEdit::DBEdit(DataSource *source, const QString &fieldName, QWidget *parent) : DBEdit(parent)
{
    bind(source, fieldName);
}

void DBEdit::showField(const Field *field)
{
    const int limit = field && field->size() > 0 ? field->size() : 32767;
    if (limit != maxLength())
        setMaxLength(limit); // resets the text, and with it the selection
    const QString shown = !field ? QString() : hasFocus() ? fieldEditText(*field) : field->displayText();
    // The same text stays as it is, with the user's cursor and selection.
    if (shown == text())
        return;
    setText(shown);
    setCursorPosition(hasFocus() ? int(text().size()) : 0);
}

QVariant DBEdit::pendingValue(const Field &field) const
{
    return parseFieldText(field, text());
}

void DBEdit::onTextEdited()
{
    FieldDataLink &link = dataLink();
    if (link.isLoading())
        return;
    if (m_upper) {
        const QString upper = text().toUpper();
        if (upper != text()) {
            const int pos = cursorPosition();
            setText(upper);
            setCursorPosition(pos);
        }
    }
    // Changes that bypassed the keys (paste from the menu, drop) start the edit here too.
    link.contentEdited();
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    FieldDataLink &link = dataLink();
    if (link.escape(event))
        return;
    if (!isReadOnly() && !link.keyMayEdit(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!isReadOnly() && !dataLink().beginChange()) {
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Switch from the display text to the text one edits.
    if (!isDataModified())
        dataLink().refresh();
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    dataLink().focusOut(event);
    if (!isDataModified() && FieldDataLink::isLeaving(this, event))
        dataLink().refresh();
}

} // namespace kavro
