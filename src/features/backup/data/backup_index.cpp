#include "features/backup/data/backup_index.h"

#include "features/backup/data/backup_files.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/errors/file_system_error.h"
#include "core/i18n/translation.h"
#include "core/utils/ids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <nlohmann/json.hpp>

namespace {

std::optional<QString> textOf(const nlohmann::json& card, const char* key)
{
    const auto found = card.find(key);
    if (found == card.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

nlohmann::json optionalText(const std::optional<QString>& value)
{
    return value ? nlohmann::json(value->toStdString()) : nlohmann::json(nullptr);
}

// What a card at `cardPath` says of the copy at `path`.
struct CardReading {
    std::optional<BackupsCompanion> row;  // the row it describes, when it can be read
    bool unreadable = false;              // a card is there but does not say a row
};

CardReading rowOfCard(const QString& cardPath, const QString& path)
{
    QFile file(cardPath);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return { std::nullopt, true };
    const nlohmann::json card = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!card.is_object())
        return { std::nullopt, true };
    const std::optional<QString> id = textOf(card, "id");
    const std::optional<QString> kind = textOf(card, "kind");
    const std::optional<QString> checksum = textOf(card, "checksum");
    const auto size = card.find("size");
    if (!id || id->isEmpty() || !kind || !checksum || (size != card.end() && !size->is_number_integer()))
        return { std::nullopt, true };
    BackupsCompanion row = BackupsCompanion::insert(*id, *kind, BackupIndex::storedName(path), QStringLiteral("completed"));
    row.establishmentId = textOf(card, "establishment_id");
    row.deviceId = textOf(card, "device_id");
    row.checksum = checksum;
    row.fileSize = size == card.end() ? qint64(0) : size->get<qint64>();
    if (const std::optional<QString> at = textOf(card, "created_at")) {
        const QDateTime created = DateTimeCodec::fromSql(*at);
        if (created.isValid())
            row.createdAt = created;
    }
    return { row, false };
}

// A copy that has no card: what its own bytes and name say.
BackupsCompanion rowOfBareCopy(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QString kind = name.startsWith(QLatin1String("ostrel-import-")) ? QStringLiteral("import") : QStringLiteral("manual");
    BackupsCompanion row = BackupsCompanion::insert(newId(), kind, BackupIndex::storedName(path), QStringLiteral("completed"));
    row.checksum = std::optional<QString>(BackupFiles::sha256Of(path));
    row.fileSize = QFileInfo(path).size();
    row.createdAt = QFileInfo(path).lastModified();
    return row;
}

} // namespace

QString BackupIndex::storedName(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString BackupIndex::fileIn(const QString& folder, const QString& stored)
{
    // A whole path of an earlier version, in either separator, or a file name.
    const QString name = QFileInfo(QDir::fromNativeSeparators(stored)).fileName();
    return QDir(folder).filePath(name);
}

QString BackupIndex::setAsideNotice(const QStringList& cards)
{
    if (cards.isEmpty())
        return {};
    return tr(QStringLiteral("Fiches de sauvegarde illisibles mises de côté ({a}) : leurs copies restent listées, "
                             "relues depuis leurs fichiers."),
              { { QStringLiteral("a"), cards.join(QStringLiteral(", ")) } });
}

QString BackupIndex::cardOf(const QString& copyPath)
{
    const QFileInfo copy(copyPath);
    return copy.dir().filePath(QStringLiteral(".fiches/") + copy.fileName() + cardSuffix);
}

void BackupIndex::writeCard(const Backup& row)
{
    BackupFiles::ensurePrivateFolder(QFileInfo(cardOf(row.filePath)).absolutePath());
    const nlohmann::json card = {
        { "id", row.id.toStdString() },
        { "kind", row.backupType.toStdString() },
        { "checksum", optionalText(row.checksum) },
        { "size", row.fileSize },
        { "establishment_id", optionalText(row.establishmentId) },
        { "device_id", optionalText(row.deviceId) },
        { "created_at", DateTimeCodec::toSql(row.createdAt.isValid() ? row.createdAt : QDateTime::currentDateTimeUtc()).toStdString() },
    };
    BackupFiles::writeWhole(cardOf(row.filePath), QByteArray::fromStdString(card.dump()));
}

QStringList BackupIndex::settle(AppDatabase& database, const QString& folder, bool rebuild)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    QSet<QString> listed;
    QSet<QString> ids;
    if (!rebuild) {
        for (const SqlRow& row : database.customSelect(QStringLiteral("SELECT id, file_path FROM backups"))) {
            ids.insert(row.at(0).toString());
            listed.insert(storedName(fileIn(folder, row.at(1).toString())));
        }
    }

    QStringList setAside;
    std::vector<BackupsCompanion> missing;
    for (const QString& name : dir.entryList({ QStringLiteral("ostrel-*.sqlite") }, QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(name);
        if (name.startsWith(QLatin1String("ostrel-avant-migration-")) || listed.contains(name))
            continue;
        try {
            const QString card = cardOf(path);
            CardReading reading = rowOfCard(card, path);
            if (reading.unreadable) {
                // Kept for whoever looks into it, out of the way of the next starts.
                BackupFiles::renameOver(card, card + QStringLiteral(".illisible"));
                setAside.append(QFileInfo(card).fileName());
            }
            BackupsCompanion row = reading.row ? *reading.row : rowOfBareCopy(path);
            // Two cards that claim one id (a card copied by hand): the second gets its own.
            if (ids.contains(row.id.value()))
                row.id = newId();
            ids.insert(row.id.value());
            missing.push_back(row);
        } catch (const FileSystemError&) {
            // A copy that cannot be read now stays unlisted until a start that can.
        }
    }
    // At an ordinary start every copy is listed already: no write.
    if (rebuild || !missing.empty()) {
        database.transaction([&] {
            if (rebuild)
                database.customStatement(QStringLiteral("DELETE FROM backups"));
            for (const BackupsCompanion& row : missing)
                database.backups().insertReturning(row);
        });
    }

    // Cards whose copy never took its name, and cards being written when the process died.
    try {
        const QDir cards(dir.filePath(QStringLiteral(".fiches")));
        for (const QString& name : cards.entryList({ QStringLiteral("*") + cardSuffix }, QDir::Files)) {
            if (!QFileInfo::exists(dir.filePath(name.chopped(cardSuffix.size()))))
                BackupFiles::removeIfPresent(cards.filePath(name));
        }
        for (const QString& name : cards.entryList({ QStringLiteral("*") + cardSuffix + QStringLiteral(".ecriture") }, QDir::Files))
            BackupFiles::removeIfPresent(cards.filePath(name));
        // What an import or a copy left when the process died.
        BackupFiles::removeLeftovers(folder);
    } catch (const FileSystemError&) {
        // Left for the next start.
    }
    return setAside;
}
