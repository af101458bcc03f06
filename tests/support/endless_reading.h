#pragma once

// A reading that would keep the connection for as long as it is let: statements of a few
// thousand engine steps each, one after the other, outside any transaction.

#include <chrono>

class DatabaseConnection;

// Runs such statements until one fails (a stopped reading's interruption) or `guard` has passed,
// a bound that only ends a broken test; true when a statement failed.
bool readUntilStopped(DatabaseConnection& connection, std::chrono::milliseconds guard = std::chrono::seconds(20));
