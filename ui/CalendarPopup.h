#pragma once

#include <QDate>

#include <functional>

class QWidget;

namespace kavro {

// A calendar in a popup below `anchor` and owned by it, so the focus stays inside the
// anchor's family (a grid's cell editor stays open while the calendar shows). `picked`
// runs after the popup closed, with the date the user clicked or activated.
void showCalendarPopup(QWidget *anchor, const QDate &current, std::function<void(const QDate &)> picked);

} // namespace kavro
