/*
 * Multi-line editor for a bound text field. Typed keys, Enter, paste and input-method text first
 * ask the data link whether the field may change, then are trimmed by fitting so the text stays
 * within the field's size. contentsChanged reports each edit to the link, and focus loss hands
 * control back to it.
 */
#include "ui/DBMemo.h"

#include "data/Field.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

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
    // Replaced only when different, because setPlainText resets the cursor and undo history and
    // fires contentsChanged again.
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

namespace {

bool isNewLineKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isCtrlNewLine(const QKeyEvent *event)
{
    // The keypad modifier is masked off so Ctrl+Enter on the numeric keypad counts too; any other
    // extra modifier does not.
    return isNewLineKey(event) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace

qsizetype DBMemo::room() const
{
    const Field *f = field();
    // -1 means no limit: no field, or a field size of zero or less.
    if (!f || f->size() <= 0)
        return -1;
    // Selected text is about to be replaced, so it does not count. E.g. size 10, 8 characters with
    // 3 selected: kept 5, room 5.
    const qsizetype kept = toPlainText().size() - textCursor().selectedText().size();
    return std::max<qsizetype>(0, f->size() - kept);
}

QString DBMemo::fitting(const QString &text) const
{
    const qsizetype left = room();
    return left < 0 ? text : text.left(left);
}

bool DBMemo::event(QEvent *event)
{
    // Ctrl+Enter is this memo's line break while it has the focus, whatever shortcut the
    // window gives the same keys.
    if (event->type() == QEvent::ShortcutOverride && isCtrlNewLine(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void DBMemo::keyPressEvent(QKeyEvent *event)
{
    FieldDataLink &link = dataLink();
    if (link.escape(event))
        return;
    const bool newLine = isNewLineKey(event);
    // Enter must start an edit itself; other keys go through keyMayEdit. A refused key is
    // swallowed. Read-only memos skip the check so navigation still works.
    if (!isReadOnly() && (newLine ? !link.beginChange() : !link.keyMayEdit(event))) {
        event->accept();
        return;
    }
    const QString typed = newLine ? QStringLiteral("\n") : event->text();
    // Only printable text typed without Ctrl is size-checked; shortcuts and navigation keys pass.
    const bool inserts = newLine || (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier));
    if (!isReadOnly() && inserts && fitting(typed).size() < typed.size()) {
        event->accept(); // the field is full
        return;
    }
    if (isCtrlNewLine(event)) {
        // Replayed without Ctrl, as a plain Enter, so the base editor breaks the line as it does
        // for Enter.
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ControlModifier,
                        QStringLiteral("\r"), event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText() || !dataLink().beginChange())
        return;
    // The part that fits goes in, as in a single-line edit; the rest is refused.
    const QString text = fitting(source->text());
    if (text.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void DBMemo::inputMethodEvent(QInputMethodEvent *event)
{
    if (!isReadOnly() && !dataLink().beginChange()) {
        event->accept();
        return;
    }
    const QString fits = fitting(event->commitString());
    // Only the committed part is trimmed; the preedit text and its attributes are kept.
    if (fits.size() < event->commitString().size()) {
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(fits, event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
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
