#include "ui/DBMemo.h"

#include "data/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace kavro {

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent), DataAware(this)
{
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChanged, this, &DBMemo::onContentsChanged);
}

DBMemo::DBMemo(DataSource *source, const QString &fieldName, QWidget *parent) : DBMemo(parent)
{
    bind(source, fieldName);
}

void DBMemo::showField(const Field *field)
{
    const QString shown = field ? field->asString() : QString();
    if (shown != toPlainText())
        setPlainText(shown);
}

QVariant DBMemo::pendingValue(const Field &field) const
{
    return parseFieldText(field, toPlainText());
}

void DBMemo::onContentsChanged()
{
    dataLink().contentEdited();
}

void DBMemo::keyPressEvent(QKeyEvent *event)
{
    FieldDataLink &link = dataLink();
    if (link.escape(event))
        return;
    const bool newLine = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!isReadOnly() && (newLine ? !link.beginChange() : !link.keyMayEdit(event))) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::insertFromMimeData(const QMimeData *source)
{
    if (!dataLink().beginChange())
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

void DBMemo::inputMethodEvent(QInputMethodEvent *event)
{
    if (!isReadOnly() && !dataLink().beginChange()) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    dataLink().focusOut(event);
}

} // namespace kavro
