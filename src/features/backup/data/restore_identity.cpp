/*
 * Carries this computer's identity across a restore in a JSON note on disk. capture fills the note
 * from the live database through rowsOf and valueJson; finish reads it back and puts rows into the
 * restored database through insertRow and variantOf, so the two directions must agree on value
 * types. When a token remains after that, finish leaves firstSyncKey set, which firstSyncDue reads
 * and endFirstSync removes. The note's presence alone decides whether finish has work to do.
 */
#include "features/backup/data/restore_identity.h"

#include "features/backup/data/backup_files.h"
#include "features/backup/data/backup_index.h"

#include "core/database/app_database.h"
#include "core/database/app_settings.h"
#include "core/database/document_numbering.h"
#include "core/database/encrypted_file.h"
#include "core/synchronization/sync_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace {

// The settings of the link to the account; the pull position and the last run's outcome belong
// to the database's rows and stay the copy's.
const QStringList& linkKeys()
{
    static const QStringList keys = { SyncSettingKeys::serverUrl, SyncSettingKeys::token, SyncSettingKeys::account,
                                      SyncSettingKeys::joinDeviceId };
    return keys;
}

nlohmann::json valueJson(sqlite3_stmt* statement, int column)
{
    // Keeps the type SQLite stored, so that variantOf can bind the same one later: a last_number
    // of 42 travels as the number 42, not as the text "42".
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return nullptr;
    case SQLITE_INTEGER:
        return sqlite3_column_int64(statement, column);
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    default:
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
    }
}

// Every row of `sql` as an object of column name to value. Throws on an engine error.
nlohmann::json rowsOf(sqlite3* connection, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw std::runtime_error(sqlite3_errmsg(connection));
    }
    nlohmann::json rows = nlohmann::json::array();
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        nlohmann::json row = nlohmann::json::object();
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            row[sqlite3_column_name(statement, column)] = valueJson(statement, column);
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    // The loop stops on the end of the rows and on an error alike. Only SQLITE_DONE proves that
    // the rows are complete, so a partial result is never returned.
    if (code != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(connection));
    return rows;
}

QVariant variantOf(const nlohmann::json& value)
{
    if (value.is_null())
        return {};
    // Must come before is_number, which is true of integers too: as a double, a whole number above
    // 2^53 could lose its last digits.
    if (value.is_number_integer())
        return QVariant::fromValue(value.get<qint64>());
    if (value.is_number())
        return value.get<double>();
    // get throws on a boolean, an array or an object; valueJson produces none of these.
    return QString::fromStdString(value.get<std::string>());
}

// Inserts the noted row into `table`, only the columns that the table has.
void insertRow(AppDatabase& database, const QString& table, const nlohmann::json& row)
{
    QStringList columns;
    SqlParams values;
    QSet<QString> present;
    // The noted row comes from the database as it was before the restore, whose columns may differ
    // from those of the restored one. A noted column that the table lacks is skipped, and a table
    // column that the note lacks is left out of the INSERT and takes its default. The table name
    // is pasted into the SQL, so callers pass fixed names only.
    for (const SqlRow& column : database.customSelect(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)))
        present.insert(column.at(0).toString());
    for (auto it = row.begin(); it != row.end(); ++it) {
        const QString name = QString::fromStdString(it.key());
        if (!present.contains(name))
            continue;
        columns.append(QLatin1Char('"') + name + QLatin1Char('"'));
        // Names and values are appended together, after the same test, so that the nth marker
        // binds the nth column.
        values.append(variantOf(it.value()));
    }
    database.customStatement(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(table, columns.join(QStringLiteral(", ")), boundMarkers(values.size())),
                             values);
}

nlohmann::json readNote(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nlohmann::json::object();
    // With exceptions turned off, malformed text gives a discarded value, which is not an object.
    // Such a note then counts as empty: finish finds no device and no settings in it, and the
    // copy's computer row, counters and link stay.
    nlohmann::json note = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    return note.is_object() ? note : nlohmann::json::object();
}

// Moves the counters of the current computer's code past its documents.
void catchUpCounters(AppDatabase& database)
{
    // Reads the code from the row that is current now, so finish calls this only once the devices
    // table is settled.
    const QVariant code = database.connection().selectValue(QStringLiteral("SELECT short_code FROM devices WHERE is_current = 1"));
    if (code.isValid())
        DocumentNumbering(database).catchUp(code.toString());
}

} // namespace

QString RestoreIdentity::noteOf(const AppDirectories& directories)
{
    return QDir(directories.data()).filePath(QStringLiteral("restore.identity"));
}

void RestoreIdentity::capture(const AppDirectories& directories, const QString& keyText, bool takesOverCopy)
{
    const QString note = noteOf(directories);
    if (QFileInfo::exists(note))
        return;
    // All the fields start out filled in, so a missing database still gives a complete note, with
    // a null device that makes finish keep the copy's computer.
    nlohmann::json identity = { { "takes_over", takesOverCopy },
                                { "device", nullptr },
                                { "settings", nlohmann::json::array() },
                                { "sequences", nlohmann::json::array() } };
    if (QFileInfo::exists(directories.databaseFile())) {
        try {
            SqliteHandle live = openEncrypted(directories.databaseFile(), keyText, /*readOnly=*/true);
            // Takes whatever columns this database has; insertRow later drops those that the
            // restored table does not know.
            const nlohmann::json devices = rowsOf(live.get(), "SELECT * FROM devices WHERE is_current = 1 LIMIT 1");
            if (!devices.empty())
                identity["device"] = devices.front();
            // The keys are spelled out here, while finish removes those of linkKeys. A key added
            // to that list must be added here too, or finish would remove the copy's value without
            // having this computer's to write.
            identity["settings"] = rowsOf(live.get(),
                                          "SELECT key, establishment_id, value FROM app_settings WHERE establishment_id = '' "
                                          "AND key IN ('sync.server_url', 'sync.token', 'sync.account', 'sync.join_device_id')");
            identity["sequences"] = rowsOf(live.get(), "SELECT establishment_id, document_type, scope, last_number FROM document_sequences");
        } catch (const std::exception&) {
            // A database that cannot be read has no identity to keep: the copy's is taken whole.
            identity["device"] = nullptr;
        }
    }
    // Written even when no identity was found, since without a note finish would return at once
    // and skip the backups list, the first synchronisation and the counters.
    BackupFiles::writeWhole(note, QByteArray::fromStdString(identity.dump()));
}

bool RestoreIdentity::finish(AppDatabase& database, const AppDirectories& directories, QStringList* setAside)
{
    const QString notePath = noteOf(directories);
    if (!QFileInfo::exists(notePath))
        return false;
    const nlohmann::json note = readNote(notePath);
    const nlohmann::json device = note.value("device", nlohmann::json());
    // A null device, noted when there was no current row or no readable database, counts as taking
    // over the copy's computer whatever takes_over says.
    const bool keepsOwn = device.is_object() && !note.value("takes_over", false);
    const nlohmann::json settings = note.value("settings", nlohmann::json::array());

    // Runs before the transaction below opens. If a later step throws, the note is still there and
    // the next finish rebuilds the list again.
    const QStringList aside = BackupIndex::settle(database, directories.backups(), /*rebuild=*/true);
    if (setAside)
        *setAside = aside;
    database.transaction([&] {
        if (keepsOwn) {
            const QString id = QString::fromStdString(device.value("id", std::string()));
            // Two rows may be in the way: the copy's current computer, and this computer's own row
            // under the same id if the copy knew it. Both go before the insertion, which leaves
            // one current row.
            database.customStatement(QStringLiteral("DELETE FROM devices WHERE is_current = 1 OR id = ?"), { id });
            insertRow(database, QStringLiteral("devices"), device);
            // The copy's counters are dropped as a whole, so a sequence that only the copy had
            // does not survive beside this computer's.
            database.customStatement(QStringLiteral("DELETE FROM document_sequences"));
            for (const nlohmann::json& sequence : note.value("sequences", nlohmann::json::array()))
                insertRow(database, QStringLiteral("document_sequences"), sequence);
        }
        AppSettings values(database);
        const bool hadLink = std::any_of(settings.begin(), settings.end(), [](const nlohmann::json& row) {
            return row.value("key", std::string()) == SyncSettingKeys::token.toStdString();
        });
        // Own row and no token: the copy's link is removed, so this computer does not inherit it.
        // Takeover with a token noted: this computer's link replaces the copy's. Takeover without
        // a token: the block is skipped and the copy's link stays.
        if (hadLink || keepsOwn) {
            // Every key is cleared first because the note holds only those that had a row;
            // otherwise one missing from it would keep the copy's value and mix two links.
            for (const QString& key : linkKeys())
                values.remove(key);
            for (const nlohmann::json& row : settings)
                values.write(QString::fromStdString(row.value("key", std::string())),
                             QString::fromStdString(row.value("value", std::string())));
        }
        values.remove(SyncSettingKeys::lastError);
        values.remove(SyncSettingKeys::unreachable);
        // Read back from the database after the block above, so it is the token that was finally
        // kept, whether this computer's or the copy's.
        const std::optional<QString> token = values.read(SyncSettingKeys::token);
        const bool linked = token && !token->isEmpty();
        if (linked)
            values.write(firstSyncKey, QStringLiteral("1"));
        else
            values.remove(firstSyncKey);
        // Taking over the copy's computer: what it issued after its copy is known to the account
        // alone, so nothing is numbered before a run has brought it back.
        if (linked && !keepsOwn)
            DocumentNumbering(database).holdUntilSynced();

        catchUpCounters(database);
    });
    // Comes after the commit: an interruption before this line leaves the note, and a second pass
    // deletes and inserts the same rows again.
    BackupFiles::removeIfPresent(notePath);
    return true;
}

bool RestoreIdentity::firstSyncDue(AppDatabase& database)
{
    // A missing setting reads as an empty optional, which never equals "1", so the answer is then
    // false.
    return AppSettings(database).read(firstSyncKey) == QStringLiteral("1");
}

void RestoreIdentity::endFirstSync(AppDatabase& database, bool synced)
{
    // One transaction, so that the hold is not lifted while the flag stays, or the reverse.
    database.transaction([&] {
        if (synced)
            DocumentNumbering(database).lift();
        AppSettings(database).remove(firstSyncKey);
    });
}
