#pragma once

#include <QDate>
#include <QLineEdit>

namespace kavro {

// The cell editor of a date-time column: typed through the mask "dd/mm/yyyy", with the
// calendar of the date edits on its button, F4 or Alt+Down. The grid parses what it holds
// as any date the user types (DBDateEdit::parseDate); an emptied mask is a null date.
class GridDateEditor : public QLineEdit
{
    Q_OBJECT
public:
    explicit GridDateEditor(QWidget *parent = nullptr);

    void setDate(const QDate &date);
    // The text to write: "" when the mask holds no digit.
    QString dateText() const;
    void showCalendar();

signals:
    // A date was picked in the calendar; the grid writes it at once.
    void picked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace kavro
