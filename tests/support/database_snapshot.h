#pragma once

// Every column of every row of every declared table, the sync queue included, in rowid order:
// equal snapshots mean that nothing was written, changed or removed (how tests prove that a
// refused operation left the database as it was).

#include <QString>
#include <QVariantList>

#include <map>
#include <vector>

class AppDatabase;

using DatabaseSnapshot = std::map<QString, std::vector<QVariantList>>;

DatabaseSnapshot databaseSnapshot(AppDatabase& database);
