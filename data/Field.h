#pragma once

#include "data/FieldType.h"
#include "data/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QFlags>
#include <QString>
#include <QVariant>

namespace kavro {

class DataSet;

// How the provider treats a field when it writes changes back.
enum class ProviderFlag : unsigned {
    InUpdate = 0x1, // the column is written
    InWhere = 0x2,  // compared in the row-finding condition of the where-all mode
    InKey = 0x4,    // identifies the row (where-key-only mode, reading a row back)
};
Q_DECLARE_FLAGS(ProviderFlags, ProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProviderFlags)

// One column of a data set: its description, its settings and access to its value in the
// data set's current row. Fields belong to their data set and live until it is reopened.
class Field
{
public:
    Field(DataSet *dataSet, int index, const Column &column);

    DataSet *dataSet() const { return m_dataSet; }
    int index() const { return m_index; }
    // Shown name: a name PostgreSQL folded, in upper case ("ID_BEM"); a quoted title as written.
    const QString &name() const { return m_column.name; }
    // The name as PostgreSQL returned it; the one to quote when writing SQL.
    const QString &serverName() const { return m_column.serverName; }
    const Column &column() const { return m_column; }
    FieldType type() const { return m_column.type; }
    // Maximum characters of a char/varchar column; 0 when unlimited or not text.
    int size() const { return m_size; }
    int precision() const { return m_column.precision; } // numeric only, else -1
    int scale() const { return m_column.scale; }         // numeric only, else -1
    bool isNumeric() const;
    bool isBlob() const { return m_column.type == FieldType::Blob; }
    // Unlimited text (PostgreSQL text, the old CLOB): left out of where-all conditions.
    bool isMemo() const;

    // Caption for grids and dialogs; the name until set.
    QString displayLabel() const { return m_label.isEmpty() ? m_column.name : m_label; }
    void setDisplayLabel(const QString &label) { m_label = label; }
    // Number format in the module's style (",0.00", "##,###,##0.00"), see DisplayFormat.
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    // A required field must hold a value when its row is posted.
    bool isRequired() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    // A read-only field refuses setValue.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // A new field has in-update and in-where.
    ProviderFlags providerFlags() const { return m_flags; }
    void setProviderFlags(ProviderFlags flags) { m_flags = flags; }

    // Value in the current row (the edit buffer while editing); a null QVariant of the
    // field's type when empty. Text fields never hold '' (empty text is null).
    QVariant value() const;
    // Converts to the field's type; empty text becomes null. Throws DatabaseError when
    // the data set is not in edit/insert state or the value does not convert.
    void setValue(const QVariant &value);
    bool isNull() const;
    // Null or only blanks: what a required value must not be.
    bool isBlank() const;
    void clear() { setValue(QVariant()); }
    // Value of the current row as it was fetched or last applied (before the pending change).
    QVariant oldValue() const;

    // Typed readers; null reads as 0, false, an empty text or an invalid date. asString
    // writes numbers in C-locale text ("1234.5", safe to bind) and dates as "dd/MM/yyyy".
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

    // Text to show: the display format for numbers, "dd/MM/yyyy" (plus the time when not
    // midnight) for dates, Brazilian separators; empty for null.
    QString displayText() const;

private:
    friend class DataSet;
    void setColumn(const Column &column);

    DataSet *m_dataSet;
    int m_index;
    Column m_column;
    int m_size = 0;
    QString m_label;
    QString m_displayFormat;
    ProviderFlags m_flags = ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
};

// A cell of a result as a field holds it: typed, and empty text read as null.
QVariant resultValue(const Result &result, int row, int column);

// Converts a value to a field's type as setValue does (empty text → null); ok=false when
// the value cannot be represented.
QVariant convertToFieldType(const QVariant &value, FieldType type, bool *ok = nullptr);

} // namespace kavro
