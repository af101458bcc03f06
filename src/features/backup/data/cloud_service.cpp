/*
 * Carries whole-database backups between this computer and the online account, and keeps the
 * settings that decide when the automatic one runs. Sending makes a local copy through the backup
 * service, uploads it from its file and stamps the time that `autoBackupIfDue` later measures
 * from. Restoring goes the other way: a private temporary file receives the download, its digest
 * is compared, and only then do the import and the scheduled restore see it. Server failures
 * inside these exchanges reach callers as business exceptions through `_guard`, while file system
 * errors pass through it unchanged.
 */
#include "features/backup/data/cloud_service.h"

#include "shared/documents/document_files.h"

#include "features/backup/data/backup_files.h"
#include "features/backup/data/backup_service.h"
#include "features/backup/data/file_digest.h"

#include "core/constants/app_info.h"
#include "core/database/app_database.h"
#include "core/database/app_settings.h"
#include "core/database/schema.h"
#include "core/errors/file_system_error.h"
#include "core/i18n/translation.h"
#include "core/platform/private_files.h"
#include "core/security/app_session.h"
#include "core/synchronization/sync_service.h"

#include <QDir>
#include <QFile>

namespace {

// The clock reading with milliseconds and no offset, its time part like 14:07:09.250.
// `lastBackupAt` can read it back because Qt takes a text that names no zone as local time.
QString isoText(const QDateTime& at)
{
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Removes the file when the scope ends, whatever happened.
class RemovedAtEnd final
{
public:
    explicit RemovedAtEnd(QString path)
        : m_path(std::move(path))
    {
    }
    ~RemovedAtEnd() { QFile::remove(m_path); }

    // A copy would remove the same path at the end of its own scope, perhaps while the file is
    // still needed.
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    QString m_path;
};

} // namespace

// The database and both services are held by reference and must outlive this object.
CloudService::CloudService(AppDatabase& database, SyncService& sync, BackupService& backups,
                           SyncApiFactory clientFactory, SystemClock clock)
    : m_database(database)
    , m_sync(sync)
    , m_backups(backups)
    , m_clientFactory(std::move(clientFactory))
    , m_clock(clock)
{
}

std::pair<std::unique_ptr<SyncApi>, QString> CloudService::_client() const
{
    const SyncConfig config = m_sync.config();
    // Tested before the token is dereferenced below.
    if (!config.connected())
        throw BusinessException(
            tr(QStringLiteral("Connectez d'abord ce poste à votre compte OStrel (Paramètres → Synchronisation).")));
    return { m_clientFactory(config.serverUrl), *config.token };
}

std::optional<QString> CloudService::_get(const QString& key) const
{
    return AppSettings(m_database).read(key);
}

void CloudService::write(const QString& key, const QString& value)
{
    AppSettings(m_database).write(key, value);
}

bool CloudService::autoBackupEnabled() const
{
    // An absent setting compares unequal to "false", so the automatic backup is on until someone
    // turns it off.
    return _get(autoBackupKey) != QStringLiteral("false");
}

void CloudService::setAutoBackup(bool enabled)
{
    write(autoBackupKey, enabled ? QStringLiteral("true") : QStringLiteral("false"));
}

std::optional<QDateTime> CloudService::lastBackupAt() const
{
    const std::optional<QString> text = _get(lastBackupKey);
    if (!text)
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at.toLocalTime();
}

CloudBackupInfo CloudService::backupNow(const AppSession* session, const QString& kind)
{
    return _guard([&] {
        auto [client, token] = _client();
        const Backup copy = m_backups.create(session, kind);
        // The copy's digest was read from the file when it was registered, a moment ago.
        const SyncQuery query = {
            { QStringLiteral("sha256"), copy.checksum.value_or(QString()) },
            { QStringLiteral("schema_version"), QString::number(Schema::currentVersion) },
            { QStringLiteral("app_version"), AppInfo::version() },
        };
        const nlohmann::ordered_json answer = client->uploadFile(QStringLiteral("backups"), copy.filePath, query, token);
        // Stamped before the answer is examined: an unexpected answer still raises an error below,
        // but the file has been sent, so the automatic backup counts it and waits its 24 hours.
        write(lastBackupKey, isoText(m_clock.now()));
        // `find` also gives `end()` when the answer is not an object, so both cases end in the
        // same refusal.
        const auto entry = answer.find("backup");
        if (entry == answer.end())
            throw SyncApiException(tr(QStringLiteral("Réponse inattendue du serveur OStrel.")), QStringLiteral("error"), 200);
        try {
            return CloudBackupInfo::fromJson(*entry, m_clock.now());
        } catch (const std::invalid_argument&) {
            throw SyncApiException(tr(QStringLiteral("Réponse inattendue du serveur OStrel.")), QStringLiteral("error"), 200);
        }
    });
}

bool CloudService::autoBackupIfDue()
{
    if (!m_sync.config().connected() || !autoBackupEnabled())
        return false;
    // A last upload 23 h 59 min ago gives 86,340,000 ms, under the 86,400,000 of the interval, so
    // nothing is sent; at exactly 24 hours the backup runs. With no readable last time the test is
    // skipped and the backup is due at once.
    if (const std::optional<QDateTime> last = lastBackupAt()) {
        const qint64 elapsed = last->msecsTo(m_clock.now());
        if (elapsed < autoBackupIntervalMs)
            return false;
    }
    backupNow(nullptr, QStringLiteral("auto_cloud"));
    return true;
}

CloudBackups CloudService::list()
{
    return _guard([&] {
        auto [client, token] = _client();
        const nlohmann::ordered_json answer = client->get(QStringLiteral("backups"), {}, token);
        try {
            return CloudBackups::fromJson(answer, m_clock.now());
        } catch (const std::invalid_argument&) {
            throw SyncApiException(tr(QStringLiteral("Réponse inattendue du serveur OStrel.")), QStringLiteral("error"), 200);
        }
    });
}

QString CloudService::downloadFolder()
{
    // In the program's private temporary folder (never one that another account made or links
    // to), apart from the documents shown from there.
    const QString base = privateTemporaryFolder();
    const QString name = QStringLiteral("sauvegardes");
    if (!PrivateFiles::makeOwnFolder(base, name))
        throw FileSystemError(QStringLiteral("Impossible de créer le dossier « %1 ».").arg(QDir::toNativeSeparators(QDir(base).filePath(name))),
                              QDir(base).filePath(name));
    return QDir(base).filePath(name);
}

void CloudService::restore(const AppSession& session, const CloudBackupInfo& backup, const QString& recoveryKey,
                           bool takesOver)
{
    _guard([&] {
        session.require(QStringLiteral("backup.validate"));
        auto [client, token] = _client();

        const QString path = QDir(downloadFolder()).filePath(QStringLiteral("ostrel-cloud-%1.sqlite").arg(backup.id));
        // A file left by an interrupted restore sits in the user's own folder: it is replaced.
        BackupFiles::removeIfPresent(path);
        // The file is made private first and then opened with `ExistingOnly`, so the download
        // cannot land in a file that the opening itself created with default permissions.
        BackupFiles::createPrivateFile(path);
        // Declared before `file`, hence destroyed after it: even when an exception leaves this
        // scope, the handle is closed before the removal, which Windows would otherwise refuse.
        const RemovedAtEnd removed(path);

        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
            throw FileSystemError(QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(QDir::toNativeSeparators(path)),
                                  path);
        FileDigest hash;
        client->download(QStringLiteral("backups/%1").arg(backup.id), [&](const QByteArray& chunk) {
            hash.addData(chunk);
            if (file.write(chunk) != chunk.size())
                throw FileSystemError(
                    QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(QDir::toNativeSeparators(path)), path);
        }, token);
        // `QFile` buffers what it is given, so a full disk may show only here, after every `write`
        // has succeeded.
        if (!file.flush())
            throw FileSystemError(QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(QDir::toNativeSeparators(path)),
                                  path);
        file.close();
        // Compared before the import, so a cut or altered download is reported as such and never
        // copied into the backups folder.
        if (hash.hexResult() != backup.sha256.toLower())
            throw BusinessException(tr(QStringLiteral("Téléchargement incomplet (empreinte différente). Réessayez.")));

        const QString trimmed = recoveryKey.trimmed();
        // A blank key is passed as nothing, which makes the import try this computer's own key;
        // any other text is parsed as a recovery key. The import works on its own copy in the
        // backups folder, so the restore does not depend on the temporary file.
        const Backup imported =
            m_backups.importFile(session, path, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
        m_backups.scheduleRestore(session, imported, takesOver);
    });
}
