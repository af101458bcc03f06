#pragma once

// The application's connection to its database file, as start-up hands it to AppDatabase.

#include "core/database/database_connection.h"

#include <memory>

class AppDirectories;

// A connection that opens nothing yet: the first statement opens the database file of
// `directories` (created when missing), runs the key statement first (`key` in the form the
// folders' key store records, read now), then `beforeUpgrade` when
// given (start-up's copy of an old file, read through this same connection so the file is keyed
// only once), then brings the schema to the current version and switches foreign keys on.
std::unique_ptr<DatabaseConnection> openDatabaseConnection(const AppDirectories& directories, const QString& key,
                                                           DatabaseConnection::OpeningHook beforeUpgrade = {});
