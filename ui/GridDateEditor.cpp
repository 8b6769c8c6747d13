/*
 * Implements the grid's date cell editor: a masked line edit whose trailing action, F4 or Alt+Down
 * opens the calendar popup, which writes the picked date back and emits picked.
 */
#include "ui/GridDateEditor.h"

#include "module/ModuleLocale.h"
#include "ui/CalendarPopup.h"
#include "ui/DBDateEdit.h"

#include <QAction>
#include <QKeyEvent>
#include <QStyle>

namespace kavro {

GridDateEditor::GridDateEditor(QWidget *parent) : QLineEdit(parent)
{
    // Digits permitted, not required: an emptied or half-typed date still leaves the cell,
    // to be written as null or refused with its message.
    setInputMask(QStringLiteral("00/00/0000;_"));
    QAction *calendar = addAction(style()->standardIcon(QStyle::SP_ArrowDown), TrailingPosition);
    calendar->setObjectName(QStringLiteral("calendar"));
    connect(calendar, &QAction::triggered, this, &GridDateEditor::showCalendar);
}

void GridDateEditor::setDate(const QDate &date)
{
    // An invalid date leaves the mask empty, which dateText reports as no date.
    setText(date.isValid() ? date.toString(shortDateFormat) : QString());
}

QString GridDateEditor::dateText() const
{
    // The mask's slashes remain in the text even when nothing is typed, so only a digit tells a
    // partial date from an empty one.
    for (QChar c : text()) {
        if (c.isDigit())
            return text();
    }
    return {};
}

void GridDateEditor::showCalendar()
{
    bool ok = false;
    // The parse flag is not checked: whatever parseDate returns only serves as the calendar's
    // starting date.
    const QDate current = DBDateEdit::parseDate(text(), &ok);
    showCalendarPopup(this, current, [this](const QDate &date) {
        setFocus(Qt::PopupFocusReason);
        setDate(date);
        // The modified flag is what makes GridDelegate::writeEditor write the picked date.
        setModified(true);
        emit picked();
    });
}

void GridDateEditor::keyPressEvent(QKeyEvent *event)
{
    // Consumed here so the line edit does not handle the key as well.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace kavro
