/*
 * Implements the shared base of data-aware widgets and the conversions between field values and
 * the text a user edits. Each widget gets one FieldDataLink with itself as the control.
 * valueEditText turns a stored value into edit text by field type, and parseFieldText reads typed
 * text back, raising DatabaseError for text that matches no value of the field.
 */
#include "ui/DataAware.h"

#include "data/DatabaseError.h"
#include "data/DisplayFormat.h"
#include "data/Field.h"
#include "module/ModuleLocale.h"
#include "ui/DBDateEdit.h"
#include "ui/DBNumericEdit.h"

#include <QWidget>

namespace kavro {

DataAware::DataAware(QWidget *self) : m_link(new FieldDataLink(self, this)) {}

DataAware::~DataAware()
{
    // This runs before the widget's QObject part deletes its children, the link among them, so the
    // link is detached while this control still exists.
    m_link->detach();
}

DataAware *DataAware::of(QWidget *widget)
{
    return dynamic_cast<DataAware *>(widget);
}

QString fieldEditText(const Field &field)
{
    return valueEditText(field.type(), field.value());
}

QString valueEditText(FieldType type, const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (type) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
        return QString::number(v.toLongLong());
    case FieldType::Double:
        return formatNumber(v.toDouble());
    case FieldType::Decimal:
        // The stored decimal text gets a decimal comma: "1234.50" becomes "1234,50".
        return v.toString().replace(u'.', u',');
    case FieldType::DateTime:
        return formatDateTime(v.toDateTime());
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    case FieldType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::String:
        break;
    }
    return v.toString();
}

QVariant parseFieldText(const Field &field, const QString &text)
{
    // String text is stored untrimmed; only a wholly empty string becomes null.
    if (field.type() == FieldType::String)
        return text.isEmpty() ? QVariant() : QVariant(text);
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    // Declared to return QVariant although it always throws, so the cases can write return
    // refuse().
    auto refuse = [&]() -> QVariant {
        throw DatabaseError(QStringLiteral("'%1' não é um valor válido para o campo '%2'")
                                .arg(text, field.displayLabel()));
    };
    switch (field.type()) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::Double:
    case FieldType::Decimal: {
        bool ok = false;
        const QVariant v = DBNumericEdit::parse(t, &ok);
        if (!ok)
            return refuse();
        if (field.type() == FieldType::Decimal)
            return QVariant(Decimal::shortestText(v.toDouble()));
        return v;
    }
    case FieldType::DateTime: {
        // A date, optionally followed by a time "hh:mm[:ss]".
        const int space = t.indexOf(u' ');
        bool ok = false;
        const QDate date = DBDateEdit::parseDate(space < 0 ? t : t.left(space), &ok);
        if (!ok || !date.isValid())
            throw DatabaseError(QStringLiteral("'%1' não é uma data válida").arg(text));
        QTime time(0, 0);
        if (space >= 0) {
            const QString tt = t.mid(space + 1).trimmed();
            // Seconds are optional: "14:30:15" matches the first format, "14:30" the second.
            time = QTime::fromString(tt, u"HH:mm:ss");
            if (!time.isValid())
                time = QTime::fromString(tt, u"HH:mm");
            if (!time.isValid())
                throw DatabaseError(QStringLiteral("'%1' não é uma data válida").arg(text));
        }
        return QVariant(QDateTime(date, time, Qt::UTC));
    }
    case FieldType::Bool:
    case FieldType::Blob:
    case FieldType::String:
        break;
    }
    bool ok = false;
    const QVariant v = convertToFieldType(t, field.type(), &ok);
    if (!ok)
        return refuse();
    return v;
}

} // namespace kavro
