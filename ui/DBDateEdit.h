#pragma once

#include "ui/DataAware.h"

#include <QDate>
#include <QLineEdit>

class QAction;

namespace kavro {

// Date edit bound to a date-time field, typed through the mask "dd/mm/yyyy"; an empty
// mask is a null date. A button at the right opens a calendar (a pick writes at once).
// Text that is no date is refused when written: "'31/02/2024' não é uma data válida".
class DBDateEdit : public QLineEdit, public DataAware
{
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);
    DBDateEdit(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    // The date typed or shown; invalid when empty or not a date.
    QDate date() const;
    // Whether the mask holds no digit.
    bool isEmptyDate() const;

    // Reads "dd/mm/yyyy" (also "dd/mm/yy" and "ddmmyyyy"); empty text gives a null QDate
    // with ok=true; anything else ok=false.
    static QDate parseDate(const QString &text, bool *ok);

    // Opens the calendar below the edit.
    void showCalendar();

protected:
    void showField(const Field *field) override;
    QVariant pendingValue(const Field &field) const override;

    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void onTextEdited();
    void pick(const QDate &date);
    QAction *m_calendarAction;
};

} // namespace kavro
