#pragma once

// A fixture with a fresh encrypted database in the test's temporary folder, at the current
// schema version, opened through the same connection, key statement and migration as the
// application's.

#include "support/temp_folder_test.h"

#include "core/database/app_database.h"
#include "core/startup/app_directories.h"

#include <memory>

// Inserts an organisation "Boutique Test" (XAF) and its shop "EST01"; returns the shop's id.
QString seedEstablishment(AppDatabase& database);

class DatabaseTest : public TempFolderTest
{
protected:
    void SetUp() override;

    AppDirectories directories() const { return AppDirectories(m_folder.path()); }
    QString databasePath() const { return directories().databaseFile(); }
    // A new database object over the test's file (as a restart would build it).
    std::unique_ptr<AppDatabase> openDatabase() const;

    QString seedEstablishment();

    static constexpr const char* key = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

    std::unique_ptr<AppDatabase> m_database;
};
