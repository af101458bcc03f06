#pragma once

// Who holds a lock on a file: the start-up names the program that keeps the database locked
// instead of the engine's "database is locked".

#include <QString>
#include <QStringList>

#include <optional>

// The name of another process that holds a lock on one of `files` (the database and its
// companions), with its process number: "sqlite3 (processus 4242)". Nothing when none is found
// or the system does not say (Windows).
std::optional<QString> programLocking(const QStringList& files);
