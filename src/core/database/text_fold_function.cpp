#include "core/database/text_fold_function.h"

#include "core/utils/text_fold.h"

#include <sqlite3.h>

#include <cstring>

namespace {

void fold(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = sqlite3_value_text(arguments[0]);
    const int size = sqlite3_value_bytes(arguments[0]);
    if (!bytes) {
        sqlite3_result_error_nomem(context);
        return;
    }
    bool ascii = true;
    bool upper = false;
    for (int i = 0; i < size && ascii; ++i) {
        ascii = bytes[i] < 0x80;
        upper = upper || (bytes[i] >= 'A' && bytes[i] <= 'Z');
    }
    if (ascii && !upper) {
        // The text itself: SQLite keeps the bytes for as long as the argument lives.
        sqlite3_result_text(context, reinterpret_cast<const char*>(bytes), size, SQLITE_TRANSIENT);
        return;
    }
    if (ascii) {
        auto* lowered = static_cast<unsigned char*>(sqlite3_malloc(size + 1));
        if (!lowered) {
            sqlite3_result_error_nomem(context);
            return;
        }
        for (int i = 0; i < size; ++i)
            lowered[i] = (bytes[i] >= 'A' && bytes[i] <= 'Z') ? static_cast<unsigned char>(bytes[i] + ('a' - 'A')) : bytes[i];
        lowered[size] = 0;
        sqlite3_result_text(context, reinterpret_cast<const char*>(lowered), size, sqlite3_free);
        return;
    }
    const QByteArray folded = foldedText(QString::fromUtf8(reinterpret_cast<const char*>(bytes), size)).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

bool registerTextFold(sqlite3* connection)
{
    // Innocuous: a trigger or an index of the file may call it whatever the connection trusts.
    return sqlite3_create_function_v2(connection, "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, &fold, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}
