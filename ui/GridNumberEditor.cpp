/*
 * Implements the grid's number editor: a right-aligned line edit that accepts comma-decimal text
 * limited to the column's decimals, loads values rounded half-even in Brazilian Portuguese form,
 * and derives decimal counts from display formats.
 */
#include "ui/GridNumberEditor.h"

#include "data/DisplayFormat.h"
#include "ui/DataAware.h"

#include <QLocale>
#include <QRegularExpressionValidator>

namespace kavro {

GridNumberEditor::GridNumberEditor(int decimals, QWidget *parent) : QLineEdit(parent), m_decimals(decimals)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Negative decimals allow any fraction, zero allows none; with 2 the pattern is
    // "(,[0-9]{0,2})?", so "1.234,56" passes and "1,567" does not.
    const QString fraction = decimals < 0    ? QStringLiteral("(,[0-9]*)?")
                             : decimals == 0 ? QString()
                                             : QStringLiteral("(,[0-9]{0,%1})?").arg(decimals);
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9.]*") + fraction), this));
}

void GridNumberEditor::setValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid()) {
        clear();
        return;
    }
    if (m_decimals < 0) {
        // Free decimals use valueEditText's text for a Double.
        setText(valueEditText(FieldType::Double, value));
        return;
    }
    QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    // Without group separators 1234.567 with 2 decimals loads as "1234,57".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setText(locale.toString(Decimal::roundHalfEven(value.toDouble(), m_decimals), 'f', m_decimals));
}

int GridNumberEditor::formatDecimals(const QString &format)
{
    if (format.isEmpty())
        return -1;
    // Only the format's first section, before any ';', counts.
    const QString section = format.section(u';', 0, 0);
    const qsizetype point = section.indexOf(u'.');
    if (point < 0)
        return 0;
    int decimals = 0;
    // Counts the '0' and '#' right after the point: ",0.00#" gives 3, while ",0" has no point and
    // gives 0.
    for (qsizetype i = point + 1; i < section.size() && (section[i] == u'0' || section[i] == u'#'); ++i)
        ++decimals;
    return decimals;
}

} // namespace kavro
