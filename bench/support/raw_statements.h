#pragma once

// The raw side of a benchmark: statements prepared once on a raw connection (openRawConnection),
// values bound by hand, and the queued change of a synchronised row written as a tracked write
// writes it (the row as stored, as JSON). The floor an engine operation is measured against.

#include <QtGlobal>

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class QString;

class RawStatements
{
public:
    // Opens `path` with the application connection's settings.
    explicit RawStatements(const QString& path);
    ~RawStatements();

    RawStatements(const RawStatements&) = delete;
    RawStatements& operator=(const RawStatements&) = delete;

    sqlite3* connection() const { return m_db; }
    // Prepared once, finalised with the object.
    sqlite3_stmt* prepare(const char* sql);

    // One bound value: text or integer.
    struct Arg {
        std::string text;
        qint64 integer = 0;
        bool isText = true;
        Arg(std::string value) : text(std::move(value)) {}  // NOLINT
        Arg(const char* value) : text(value) {}  // NOLINT
        Arg(qint64 value) : integer(value), isText(false) {}  // NOLINT
        Arg(int value) : integer(value), isText(false) {}  // NOLINT
    };
    static void bind(sqlite3_stmt* statement, const std::vector<Arg>& args);
    // Binds, steps through every row and resets; returns the number of rows read.
    static int run(sqlite3_stmt* statement, const std::vector<Arg>& args);
    // Binds and steps once; returns the first column of the first row as an integer.
    static qint64 value(sqlite3_stmt* statement, const std::vector<Arg>& args);
    // Runs a RETURNING statement and queues its row for `entity` with `operation`.
    void tracked(sqlite3_stmt* statement, const std::vector<Arg>& args, const std::string& device, const char* entity,
                 const char* operation = "create");

    void begin();
    void commit();

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
    sqlite3_stmt* m_queue = nullptr;
};
