#pragma once

#include "ui/DataAware.h"

#include <QLineEdit>

namespace kavro {

// Numeric edit bound to a number field: accepts a number typed in the module's locale
// ("1.234,5" or "1234,5"), shows it with a fixed number of decimals (and thousands
// separators when asked). Only what the user typed is written back: a value shown with
// fewer decimals than the field holds stays untouched unless the user changes the text.
// value() is 0 when empty; an empty edit writes null.
class DBNumericEdit : public QLineEdit, public DataAware
{
    Q_OBJECT
public:
    explicit DBNumericEdit(QWidget *parent = nullptr);
    DBNumericEdit(DataSource *source, const QString &fieldName, int decimals,
                  QWidget *parent = nullptr);

    void setDecimals(int decimals);
    int decimals() const { return m_decimals; }
    void setThousandsSeparator(bool on);
    bool thousandsSeparator() const { return m_thousands; }

    // The number typed or shown (the field's full value when nothing was typed); 0 when empty.
    double value() const;
    // Text for a value with this edit's decimals and separators.
    QString textFor(double value) const;
    // Reads a number typed in the module's locale; empty gives ok=true and a null QVariant.
    static QVariant parse(const QString &text, bool *ok);

protected:
    void showField(const Field *field) override;
    QVariant pendingValue(const Field &field) const override;

    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void onTextEdited();
    int m_decimals = 2;
    bool m_thousands = false;
};

} // namespace kavro
