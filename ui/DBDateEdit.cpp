/*
 * Binds a masked date line edit to a date-time field. parseDate reads the mask text, showField
 * prints the field as dd/MM/yyyy, and pendingValue turns the text back into a UTC date-time that
 * keeps the field's time of day. Typing reaches the link through onTextEdited. The calendar
 * button, Alt+Down and F4 open a popup, and a picked date goes through pick, which writes at once.
 */
#include "ui/DBDateEdit.h"

#include "data/DatabaseError.h"
#include "data/Field.h"
#include "ui/CalendarPopup.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>

namespace kavro {

DBDateEdit::DBDateEdit(QWidget *parent) : QLineEdit(parent), DataAware(this)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
    m_calendarAction = addAction(style()->standardIcon(QStyle::SP_ArrowDown), TrailingPosition);
    m_calendarAction->setObjectName(QStringLiteral("calendar"));
    connect(m_calendarAction, &QAction::triggered, this, &DBDateEdit::showCalendar);
    connect(this, &QLineEdit::textEdited, this, &DBDateEdit::onTextEdited);
}

DBDateEdit::DBDateEdit(DataSource *source, const QString &fieldName, QWidget *parent)
    : DBDateEdit(parent)
{
    bind(source, fieldName);
}

QDate DBDateEdit::parseDate(const QString &text, bool *ok)
{
    QString digits;
    // Digits are collected only to tell an empty mask from typed text. For example, a blank mask
    // such as "//" has none, so it gives a null date with ok=true.
    for (QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    *ok = true;
    if (digits.isEmpty())
        return QDate();
    const QString t = text.trimmed();
    QDate date;
    // Slash form. "5/3/24" gives day 5, month 3 and year 2024. The year must have two or four
    // digits, so "5/3/202" is refused.
    if (t.contains(u'/')) {
        const QStringList parts = t.split(u'/');
        if (parts.size() == 3) {
            bool okD = false, okM = false, okY = false;
            const int d = parts[0].trimmed().toInt(&okD);
            const int m = parts[1].trimmed().toInt(&okM);
            const QString ys = parts[2].trimmed();
            int y = ys.toInt(&okY);
            if (okY && ys.size() == 2)
                y += y < 50 ? 2000 : 1900; // two-digit years as the toolkit reads them
            if (okD && okM && okY && (ys.size() == 2 || ys.size() == 4))
                date = QDate(y, m, d);
        }
    } else if (digits.size() == 8 && digits == t) {
        date = QDate(digits.mid(4).toInt(), digits.mid(2, 2).toInt(), digits.left(2).toInt());
    }
    // Non-empty text that produced no valid date reports failure. For example, "31/02/2024" has no
    // such day.
    if (!date.isValid())
        *ok = false;
    return date;
}

bool DBDateEdit::isEmptyDate() const
{
    for (QChar c : text()) {
        if (c.isDigit())
            return false;
    }
    return true;
}

QDate DBDateEdit::date() const
{
    bool ok = false;
    const QDate d = parseDate(text(), &ok);
    return ok ? d : QDate();
}

void DBDateEdit::showField(const Field *field)
{
    // No field, or a null field, shows an empty mask.
    const QDate shown = !field || field->isNull() ? QDate() : field->asDateTime().date();
    bool ok = false;
    // Text that already reads as the same date is left alone.
    if (shown == parseDate(text(), &ok) && ok)
        return; // keeps the user's cursor
    setText(shown.isValid() ? shown.toString(u"dd/MM/yyyy") : QString());
}

QVariant DBDateEdit::pendingValue(const Field &field) const
{
    bool ok = false;
    const QDate d = parseDate(text(), &ok);
    // The throw reaches whoever asked for the value, so a bad date stops the write and the text
    // stays as typed.
    if (!ok)
        throw DatabaseError(QStringLiteral("'%1' não é uma data válida").arg(text()));
    if (!d.isValid())
        return QVariant();
    // Keep the time a date-time field held; a new date is midnight.
    QTime time(0, 0);
    if (!field.isNull())
        time = field.asDateTime().time();
    // The date is stored as a UTC date-time, matching what showField reads back through
    // asDateTime.
    return QVariant(QDateTime(d, time, Qt::UTC));
}

void DBDateEdit::onTextEdited()
{
    dataLink().contentEdited();
}

void DBDateEdit::keyPressEvent(QKeyEvent *event)
{
    FieldDataLink &link = dataLink();
    // Escape is handled by the link before anything else.
    if (link.escape(event))
        return;
    // Alt+Down and F4 always open the calendar. showCalendar itself decides whether the field may
    // be edited.
    if ((event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))
        || event->key() == Qt::Key_F4) {
        showCalendar();
        event->accept();
        return;
    }
    // Keys the link says may not edit are swallowed, unless the edit is read-only.
    if (!isReadOnly() && !link.keyMayEdit(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBDateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    dataLink().focusOut(event);
}

void DBDateEdit::showCalendar()
{
    // There is no calendar for a read-only or disabled edit, or for a field the link cannot
    // modify.
    if (isReadOnly() || !isEnabled() || !dataLink().canModify())
        return;
    showCalendarPopup(this, date(), [this](const QDate &picked) {
        // Focus comes back to the edit before the pick is written.
        setFocus(Qt::PopupFocusReason);
        pick(picked);
    });
}

void DBDateEdit::pick(const QDate &picked)
{
    FieldDataLink &link = dataLink();
    // When the link refuses the change, the picked date is dropped and the text stays.
    if (!link.beginChange())
        return;
    // The text is set before writeChoice, because pendingValue parses it from the edit.
    setText(picked.toString(u"dd/MM/yyyy"));
    link.writeChoice();
}

} // namespace kavro
