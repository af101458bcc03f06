/*
 * Keeps a connection busy with short statements until one throws or the time runs out.
 */
#include "support/endless_reading.h"

#include "core/database/database_connection.h"
#include "core/database/database_error.h"

bool readUntilStopped(DatabaseConnection& connection, std::chrono::milliseconds guard)
{
    const auto end = std::chrono::steady_clock::now() + guard;
    while (std::chrono::steady_clock::now() < end) {
        try {
            // Counts from 1 to 5000, then returns, so the time limit is checked between
            // statements.
            connection.selectValue(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) SELECT count(*) FROM n"));
        } catch (const DatabaseError&) {
            return true;
        }
    }
    return false;
}
