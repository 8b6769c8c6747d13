/*
 * Opens a QCalendarWidget in a Qt::Popup window parented to the anchor and placed under its
 * bottom-left corner, then hands the chosen date to a callback. The popup deletes itself once
 * closed. Clicking a date and activating one both run the same handler, which closes the popup and
 * then calls picked.
 */
#include "ui/CalendarPopup.h"

#include "module/ModuleLocale.h"

#include <QCalendarWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace kavro {

void showCalendarPopup(QWidget *anchor, const QDate &current, std::function<void(const QDate &)> picked)
{
    auto *popup = new QWidget(anchor, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("calendarPopup"));
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("calendar"));
    // Month and day names in Portuguese, weeks from Sunday, whatever the host's locale.
    calendar->setLocale(moduleLocale());
    calendar->setFirstDayOfWeek(moduleLocale().firstDayOfWeek());
    // An invalid current date opens the calendar on today.
    calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    layout->addWidget(calendar);
    // The popup is closed before picked runs, so the callback sees focus already back with the
    // anchor's window.
    const auto choose = [popup, picked = std::move(picked)](const QDate &date) {
        popup->close();
        picked(date);
    };
    // The popup is the context of both connections, so they go away when the popup is deleted.
    QObject::connect(calendar, &QCalendarWidget::activated, popup, choose);
    QObject::connect(calendar, &QCalendarWidget::clicked, popup, choose);
    // A popup is a top-level window, so the anchor's bottom-left corner is mapped to global
    // coordinates.
    popup->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    popup->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

} // namespace kavro
