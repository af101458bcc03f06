// sqlite3mc: a minimal shell over the project's own engine build, for looking into databases.
//
//   sqlite3mc <database> [sql]
//
// Runs the SQL given as the second argument, or read from standard input, statement by
// statement; prints each result row as its values joined by "|" (NULL as an empty field).
// Start with "PRAGMA key='…';" to open an encrypted file. The search fold is registered, as on
// the application's connection, so that writes to the searched tables pass their triggers.

#include "core/database/text_fold_function.h"

#include <sqlite3.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

namespace {

int printRow(void*, int columns, char** values, char**)
{
    for (int i = 0; i < columns; ++i) {
        if (i > 0)
            std::fputc('|', stdout);
        if (values[i])
            std::fputs(values[i], stdout);
    }
    std::fputc('\n', stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <database> [sql]\n", argv[0]);
        return 2;
    }
    std::string sql;
    if (argc == 3)
        sql = argv[2];
    else
        sql.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "Error: %s\n", db ? sqlite3_errmsg(db) : "cannot open");
        sqlite3_close(db);
        return 1;
    }
    registerTextFold(db);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), printRow, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "Error: %s\n", error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}
