/*
 * Binds a right-aligned line edit to a numeric field. showField writes the field's value as text
 * rounded to m_decimals through textFor. textEdited, which Qt emits only for user edits and not
 * for setText, marks the link as edited, and pendingValue parses the text back when the link
 * writes it.
 */
#include "ui/DBNumericEdit.h"

#include "data/DatabaseError.h"
#include "data/DisplayFormat.h"
#include "data/Field.h"
#include "module/ModuleLocale.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <cmath>

namespace kavro {

DBNumericEdit::DBNumericEdit(QWidget *parent) : QLineEdit(parent), DataAware(this)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, &DBNumericEdit::onTextEdited);
}

DBNumericEdit::DBNumericEdit(DataSource *source, const QString &fieldName, int decimals,
                             QWidget *parent)
    : DBNumericEdit(parent)
{
    m_decimals = decimals;
    bind(source, fieldName);
}

void DBNumericEdit::setDecimals(int decimals)
{
    // Negative counts become 0. The field is shown again only when nothing is pending, so typed
    // text survives.
    m_decimals = std::max(0, decimals);
    if (!isDataModified())
        dataLink().refresh();
}

void DBNumericEdit::setThousandsSeparator(bool on)
{
    m_thousands = on;
    if (!isDataModified())
        dataLink().refresh();
}

QString DBNumericEdit::textFor(double value) const
{
    QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    if (!m_thousands)
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Shown rounded half to even on the decimal text, as values are rounded elsewhere.
    return locale.toString(Decimal::roundHalfEven(value, m_decimals), 'f', m_decimals);
}

// Tries three readings and keeps the first that succeeds: the module locale, then Brazilian
// Portuguese with grouping, then the C locale with a decimal point. Blank text is ok and null.
// Text that none of them accepts, or that reads as infinity or NaN, gives ok=false.
QVariant DBNumericEdit::parse(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    *ok = true;
    if (t.isEmpty())
        return QVariant();
    bool fine = false;
    double v = moduleLocale().toDouble(t, &fine); // "1234,5"
    if (!fine) {
        const QLocale grouped(QLocale::Portuguese, QLocale::Brazil); // "1.234,5"
        v = grouped.toDouble(t, &fine);
    }
    if (!fine)
        v = QLocale::c().toDouble(t, &fine); // "1234.5"
    if (!fine || !std::isfinite(v)) {
        *ok = false;
        return QVariant();
    }
    return QVariant(v);
}

// While nothing is typed this returns the field's full value, not the rounded text. Typed text
// that is blank or does not parse counts as 0 here rather than throwing as pendingValue does.
double DBNumericEdit::value() const
{
    if (!isDataModified()) {
        const Field *f = dataLink().activeField();
        return f ? f->asFloat() : 0.0;
    }
    bool ok = false;
    const QVariant v = parse(text(), &ok);
    return ok && !v.isNull() ? v.toDouble() : 0.0;
}

void DBNumericEdit::showField(const Field *field)
{
    const QString shown = !field || field->isNull() ? QString() : textFor(field->asFloat());
    if (shown != text())
        setText(shown);
}

QVariant DBNumericEdit::pendingValue(const Field &field) const
{
    bool ok = false;
    const QVariant v = parse(text(), &ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("'%1' não é um valor válido para o campo '%2'")
                                .arg(text(), field.displayLabel()));
    return v;
}

void DBNumericEdit::onTextEdited()
{
    dataLink().contentEdited();
}

void DBNumericEdit::keyPressEvent(QKeyEvent *event)
{
    FieldDataLink &link = dataLink();
    if (link.escape(event))
        return;
    const QString t = event->text();
    // Printable keys typed without Ctrl are swallowed unless they are a digit, comma, period or
    // minus.
    if (!t.isEmpty() && t.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        const QChar c = t.at(0);
        if (!c.isDigit() && c != u',' && c != u'.' && c != u'-') {
            event->accept(); // not part of a number
            return;
        }
    }
    // Only an editable edit asks the link whether the key may start a change; a key the link
    // refuses is consumed.
    if (!isReadOnly() && !link.keyMayEdit(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBNumericEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    dataLink().focusOut(event);
}

} // namespace kavro
