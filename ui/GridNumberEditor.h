#pragma once

#include <QLineEdit>

namespace kavro {

// The cell editor of a numeric column: only a number in the module's locale can be typed
// ("1.234,56": digits, "." grouping, "," before the decimals, a leading "-"), with no more
// decimals than the column shows. It opens on the value as shown; left untouched, the
// grid writes nothing back, so decimals the column does not show are kept.
class GridNumberEditor : public QLineEdit
{
    Q_OBJECT
public:
    // decimals < 0: as many as typed.
    explicit GridNumberEditor(int decimals, QWidget *parent = nullptr);

    void setValue(const QVariant &value);
    int decimals() const { return m_decimals; }

    // Decimals a module number format shows ("##,###,##0.00" → 2, ",0" → 0); -1 for an
    // empty format.
    static int formatDecimals(const QString &format);

private:
    int m_decimals;
};

} // namespace kavro
