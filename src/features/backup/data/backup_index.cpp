#include "features/backup/data/backup_index.h"

#include "features/backup/data/backup_files.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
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

// The row a card describes for `path`; nothing when the card is unreadable.
std::optional<BackupsCompanion> rowOfCard(const QString& cardPath, const QString& path)
{
    QFile file(cardPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const nlohmann::json card = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!card.is_object())
        return std::nullopt;
    const std::optional<QString> id = textOf(card, "id");
    const std::optional<QString> kind = textOf(card, "kind");
    const std::optional<QString> checksum = textOf(card, "checksum");
    if (!id || !kind || !checksum)
        return std::nullopt;
    BackupsCompanion row = BackupsCompanion::insert(*id, *kind, path, QStringLiteral("completed"));
    row.establishmentId = textOf(card, "establishment_id");
    row.deviceId = textOf(card, "device_id");
    row.checksum = checksum;
    row.fileSize = card.value("size", qint64(0));
    if (const std::optional<QString> at = textOf(card, "created_at")) {
        const QDateTime created = DateTimeCodec::fromSql(*at);
        if (created.isValid())
            row.createdAt = created;
    }
    return row;
}

// A copy that has no card: what its own bytes and name say.
BackupsCompanion rowOfBareCopy(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QString kind = name.startsWith(QLatin1String("ostrel-import-")) ? QStringLiteral("import") : QStringLiteral("manual");
    BackupsCompanion row = BackupsCompanion::insert(newId(), kind, path, QStringLiteral("completed"));
    row.checksum = std::optional<QString>(BackupFiles::sha256Of(path));
    row.fileSize = QFileInfo(path).size();
    row.createdAt = QFileInfo(path).lastModified();
    return row;
}

} // namespace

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

void BackupIndex::settle(AppDatabase& database, const QString& folder, bool rebuild)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    QSet<QString> listed;
    if (!rebuild)
        for (const SqlRow& row : database.customSelect(QStringLiteral("SELECT file_path FROM backups")))
            listed.insert(QFileInfo(row.at(0).toString()).absoluteFilePath());

    std::vector<BackupsCompanion> missing;
    for (const QString& name : dir.entryList({ QStringLiteral("ostrel-*.sqlite") }, QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(name);
        if (name.startsWith(QLatin1String("ostrel-avant-migration-")) || listed.contains(QFileInfo(path).absoluteFilePath()))
            continue;
        std::optional<BackupsCompanion> row = rowOfCard(cardOf(path), path);
        missing.push_back(row ? *row : rowOfBareCopy(path));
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
    const QDir cards(dir.filePath(QStringLiteral(".fiches")));
    for (const QString& name : cards.entryList({ QStringLiteral("*") + cardSuffix }, QDir::Files)) {
        if (!QFileInfo::exists(dir.filePath(name.chopped(cardSuffix.size()))))
            BackupFiles::removeIfPresent(cards.filePath(name));
    }
    for (const QString& name : cards.entryList({ QStringLiteral("*") + cardSuffix + QStringLiteral(".ecriture") }, QDir::Files))
        BackupFiles::removeIfPresent(cards.filePath(name));
}
