#pragma once

// Brings the file to the current schema version when the connection opens.
//
//   user version 0         creation: every table, then every statement list in order
//   1 … current − 1        the upgrade steps from+1 … current, in order
//   current                the ensured list (Schema::ensuredList): what the file lacks of it is
//                          created, and what it holds under an older definition (its text in
//                          sqlite_master differs from the declared one) is dropped and created
//                          again, so that a changed reading index reaches existing files without
//                          a new step (a search index dropped this way is filled again by its
//                          guarded fill)
//   above current          nothing (the version is set back to current)
// where current is Schema::currentVersion.
//
// Everything that changes the file — the steps and the version write — runs in one
// transaction, so a step that fails half-way leaves the file as it was and the next start
// retries from the same version. Foreign keys are switched on afterwards, at every opening
// (SQLite ignores the switch inside a transaction, and the steps must run without them).

#include <string>
#include <vector>

class DatabaseConnection;
class Schema;

namespace SchemaMigration {

// The opening hook given to the application's connection.
void run(DatabaseConnection& connection);
void run(DatabaseConnection& connection, const Schema& schema, int targetVersion);

// Builds a file as it was at `version` (tables, columns and statements of later steps left
// out) and records that version; used to test upgrades from older files.
void createAsOf(DatabaseConnection& connection, int version);

// The names of the ensured statements whose object `connection`'s file holds under another
// definition than the declared one: what the next opening replaces.
std::vector<std::string> changedEnsuredDefinitions(DatabaseConnection& connection, int version);

} // namespace SchemaMigration
