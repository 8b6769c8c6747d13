#pragma once

namespace kavro {
class Connection;

// The schema version this module was built for: the highest numbered migration of
// database/migrations (1 when there is none).
int moduleSchemaVersion();

// Refuses a session on a database whose schema version is not the module's: an older one
// lacks what the screens use, a newer one may have changed it. A database without the
// version table is at version 1. Throws DatabaseError with a message for the user.
void checkSchemaVersion(Connection &connection);

} // namespace kavro
