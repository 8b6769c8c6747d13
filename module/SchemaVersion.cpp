/*
 * Compares the schema version recorded in the database with the one compiled into the module and
 * throws a DatabaseError with a message for the user when they differ in either direction.
 */
#include "module/SchemaVersion.h"

#include "data/Connection.h"
#include "data/DatabaseError.h"

#include "SchemaVersionValue.h"

namespace kavro {

int moduleSchemaVersion()
{
    return KAVRO_SCHEMA_VERSION;
}

void checkSchemaVersion(Connection &connection)
{
    // Stays 1 only when the version table does not exist: SQLSTATE 42P01 is PostgreSQL's undefined
    // table, and any other error propagates.
    int database = 1;
    try {
        // max over an empty table is NULL, which toInt reads as 0, so such a database is refused
        // as older.
        database = connection.exec(QStringLiteral("SELECT max(VERSAO) FROM KAVRO.VERSAO_ESQUEMA")).value(0, 0).toInt();
    } catch (const DatabaseError &e) {
        if (e.sqlState() != QLatin1String("42P01")) // installed before versions were kept
            throw;
    }
    const int module = moduleSchemaVersion();
    if (database < module)
        throw DatabaseError(QStringLiteral("O banco de dados está na versão %1 do esquema e este módulo precisa da versão %2. "
                                           "Peça ao administrador que atualize o banco (scripts/upgrade-schema).")
                                .arg(database)
                                .arg(module));
    if (database > module)
        throw DatabaseError(QStringLiteral("O banco de dados está na versão %1 do esquema, mais nova que a versão %2 "
                                           "deste módulo. Instale a versão do módulo que acompanha esse banco.")
                                .arg(database)
                                .arg(module));
}

} // namespace kavro
