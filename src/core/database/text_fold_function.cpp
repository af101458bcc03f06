#include "core/database/text_fold_function.h"

#include "core/utils/text_fold.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// The folds of the letters U+00C0 to U+00FF (the accented letters of French and its neighbours,
// two bytes in UTF-8, 0xC3 then 0x80 to 0xBF), each taken from the program's own fold once.
const std::array<std::string, 64>& latinFolds()
{
    static const std::array<std::string, 64> folds = [] {
        std::array<std::string, 64> table;
        for (int i = 0; i < 64; ++i)
            table[std::size_t(i)] = foldedText(QString(QChar(char16_t(0xC0 + i)))).toStdString();
        return table;
    }();
    return folds;
}

// `bytes` folded into `folded` when they hold only ASCII and those letters: each character is then
// folded alone, which gives what the whole text's fold gives (none of them carries a mark that
// could join another). False for any other character, which takes the program's fold.
bool foldLatin(const unsigned char* bytes, int size, std::string& folded)
{
    const std::array<std::string, 64>& folds = latinFolds();
    folded.reserve(std::size_t(size) + 8);
    for (int i = 0; i < size; ++i) {
        const unsigned char byte = bytes[i];
        if (byte < 0x80) {
            folded.push_back(byte >= 'A' && byte <= 'Z' ? char(byte + ('a' - 'A')) : char(byte));
        } else if (byte == 0xC3 && i + 1 < size && bytes[i + 1] >= 0x80 && bytes[i + 1] <= 0xBF) {
            folded += folds[std::size_t(bytes[++i] - 0x80)];
        } else {
            return false;
        }
    }
    return true;
}

// A search of the pharmacy's counter folds every record's name and molecule ("Molécule 12"): the
// common letters are folded here, byte by byte, rather than through a QString each time.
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
    if (std::string folded; foldLatin(bytes, size, folded)) {
        sqlite3_result_text(context, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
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
