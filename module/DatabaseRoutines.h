#pragma once

#include "data/Connection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Small database questions the screens ask: one statement, one round trip, nothing
// cached. They run on the module's connection unless given another one.

namespace kavro {
// Global_Library->DBXConnection; throws when the module is not loaded.
Connection &MainConnection();
} // namespace kavro

// The database login of the session (session_user, not the application role).
QString CurrentUser(kavro::Connection &connection = kavro::MainConnection());
// The session's company, an int inside the variant.
QVariant CurrentCompany(kavro::Connection &connection = kavro::MainConnection());
// The server's date and time to the second, as a naive date-time.
QDateTime ServerDateTime(kavro::Connection &connection = kavro::MainConnection());
// nextval of the sequence; the name (trimmed, may carry a schema) is bound, never
// spliced. Every failure becomes "Sequence <name> não existe!".
double NextSequenceValue(const QString &sequenceName,
                         kavro::Connection &connection = kavro::MainConnection());
// First column of the first row of "SELECT expression FROM table WHERE key = :1"
// [AND (condition)] as text in the module's locale, or null with no row. Table,
// expression, key column and condition are fixed texts of the caller, never user input.
QVariant LookupValue(const QString &table, const QString &resultExpression,
                     const QString &keyColumn, const QVariant &keyValue,
                     const QString &extraCondition,
                     kavro::Connection &connection = kavro::MainConnection());
// A column of kavro.config_kavro in its own type, or null with no row.
QVariant ReadConfigValue(const QString &column,
                         kavro::Connection &connection = kavro::MainConnection());
// The entity's active flag; an unknown entity reads as 0.
int EntityIsActive(double entityId, kavro::Connection &connection = kavro::MainConnection());

namespace kavro {
// A result cell as LookupValue gives it: text in the module's locale, null for NULL
// and for empty text.
QVariant cellAsText(const Result &result, int row, int column);
} // namespace kavro
