// The online storage against the stand-in account server: attachment files travelling between
// two computers, online backups uploaded, listed and restored, and the automatic daily backup.

#include "cloud_fixture.h"

#include "backup_fixture.h"

#include "support/fixed_clock.h"

#include "core/attachments/attachment_service.h"
#include "core/database/database_key_store.h"
#include "core/database/schema.h"
#include "core/database/generated/attachment_tables.h"
#include "core/security/audit_logger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <functional>

namespace {

// A small PNG: the signature and a few bytes.
QByteArray pngBytes(char fill)
{
    // 72 bytes in all: the 8 of the signature, then 64 times `fill`. Different letters give files
    // with different digests.
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.append(QByteArray(64, fill));
    return bytes;
}

// Both texts go into the SQL as they stand, so they must be literals of the tests. The default
// condition `1` is true for each row and counts the whole table.
int rowCount(AppDatabase& database, const QString& table, const QString& where = QStringLiteral("1"))
{
    return database.customSelect(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(table, where)).front().at(0).toInt();
}

} // namespace

// Each test drives CloudService from A, from B or from both; a file or backup reaches the other
// computer only when that side calls its own service.
class CloudServiceTest : public CloudFixture
{
protected:
    // Needs m_adminId, hence setUpComputer or linkBoth first. The attachment is only stored on A,
    // as pending: it travels at the next syncFiles.
    Attachment attachOnA(const QString& name, char fill)
    {
        return AttachmentService(*m_database, SystemClock {}, AuditLogger(*m_database))
            .add(sessionA(), pngBytes(fill), QStringLiteral("commande-1"), QStringLiteral("work_order"), name,
                 QStringLiteral("sales.view"));
    }

    // The folder is asked of the class, not of a computer, so A and B share it.
    QStringList downloads() const { return listing(CloudService::downloadFolder()); }
};

TEST_F(CloudServiceTest, AnAttachmentAndItsRemovalTravelToTheOtherComputer)
{
    linkBoth();
    const Attachment added = attachOnA(QStringLiteral("photo.png"), 'a');

    // The whole result is compared: fields not named keep their defaults, so this also rules out
    // an error line or a file counted as received.
    EXPECT_EQ(cloud().syncFiles(), (FileSyncResult { .sent = 1 }));
    EXPECT_EQ(m_database->attachments().findById(added.id)->syncStatus, QStringLiteral("synced"));
    EXPECT_EQ(secondCloud().syncFiles(), (FileSyncResult { .received = 1 }));
    const std::optional<Attachment> copy = m_second->attachments().findById(added.id);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->data, added.data);
    EXPECT_EQ(copy->fileName, QStringLiteral("photo.png"));
    EXPECT_EQ(copy->establishmentId, added.establishmentId);
    // The copy is stored as already synced, so B does not take it for a file of its own to send.
    EXPECT_EQ(copy->syncStatus, QStringLiteral("synced"));

    AttachmentService(*m_database, SystemClock {}, AuditLogger(*m_database)).remove(sessionA(), added.id, QStringLiteral("sales.view"));
    // A removal is counted on both sides: here when A passes it on, next when B applies it.
    EXPECT_EQ(cloud().syncFiles(), (FileSyncResult { .deleted = 1 }));
    EXPECT_EQ(secondCloud().syncFiles(), (FileSyncResult { .deleted = 1 }));
    // The row stays on B with its removal date, which is why findById still finds it.
    EXPECT_TRUE(m_second->attachments().findById(added.id)->deletedAt);
    // Nothing more to exchange, and a removal already applied is not counted again.
    EXPECT_EQ(secondCloud().syncFiles(), FileSyncResult {});
}

TEST_F(CloudServiceTest, AFileOfAnUnknownShopIsPassedOverWhileTheCursorMoves)
{
    linkBoth();
    // The upload goes straight to the server with A's token, past CloudService: A holds no such
    // attachment, and the establishment it names exists on neither computer.
    HttpSyncApi client(m_server->origin());
    const QByteArray bytes = pngBytes('z');
    client.upload(QStringLiteral("files/etranger-1"), bytes,
                  { { QStringLiteral("sha256"), QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) },
                    { QStringLiteral("establishment_id"), QStringLiteral("boutique-inconnue") },
                    { QStringLiteral("file_name"), QStringLiteral("etranger.png") } },
                  *service().config().token);

    // Passing over is neither a reception nor an error, so the user sees no line about it.
    EXPECT_EQ(secondCloud().syncFiles(), FileSyncResult {});
    EXPECT_FALSE(m_second->attachments().findById(QStringLiteral("etranger-1")));
    // The cursor has moved to 1 although nothing was stored. Left behind, it would bring the same
    // file back at each exchange.
    EXPECT_EQ(AppSettings(*m_second).read(CloudService::filesCursorKey), QStringLiteral("1"));
}

TEST_F(CloudServiceTest, AFileWhoseBytesDoNotMatchItsDigestGivesOneLineAndTheExchangeGoesOn)
{
    linkBoth();
    attachOnA(QStringLiteral("abimee.png"), 'b');
    const Attachment intact = attachOnA(QStringLiteral("intacte.png"), 'c');
    cloud().syncFiles();
    // The planned answer replaces one download only, the first, that of abimee.png. The second
    // gets its real bytes, hence one error and one file received below.
    m_server->planAnswer(QStringLiteral("file_download"),
                         { .status = 200, .body = QStringLiteral("pas les bons octets"),
                           .contentType = QStringLiteral("application/octet-stream") });

    const FileSyncResult result = secondCloud().syncFiles();
    EXPECT_EQ(result.errors, QStringList { QStringLiteral("abimee.png : fichier incomplet") });
    EXPECT_EQ(result.received, 1);
    EXPECT_TRUE(m_second->attachments().findById(intact.id));
    // The damaged file leaves no row at all: the one counted is the intact file's.
    EXPECT_EQ(rowCount(*m_second, QStringLiteral("attachments")), 1);
}

TEST_F(CloudServiceTest, AnUnreachableServerStopsTheExchangeWithOneErrorLine)
{
    linkBoth();
    const Attachment first = attachOnA(QStringLiteral("un.png"), 'd');
    attachOnA(QStringLiteral("deux.png"), 'e');
    // Only the stored address changes after linking. A keeps its token, so the exchange gets as
    // far as its first upload and fails there.
    AppSettings(*m_database).write(SyncSettingKeys::serverUrl, QStringLiteral("http://127.0.0.1:9"));

    const FileSyncResult result = cloud().syncFiles();
    // Two files wait but one line comes back: the exchange stops at the first network failure
    // instead of repeating it for each file.
    ASSERT_EQ(result.errors.size(), 1);
    // Only the start is compared, because the rest is the network's own message.
    EXPECT_TRUE(result.errors.front().startsWith(QStringLiteral("un.png : "))) << result.errors.front().toStdString();
    // Both files stay pending, the one that failed and the one never tried, so a later exchange
    // can send them.
    EXPECT_EQ(rowCount(*m_database, QStringLiteral("attachments"), QStringLiteral("sync_status = 'pending'")), 2);
    EXPECT_EQ(m_database->attachments().findById(first.id)->syncStatus, QStringLiteral("pending"));
}

TEST_F(CloudServiceTest, WithoutATokenNothingReachesTheServerAndNoCopyIsMade)
{
    // A is set up but not connected: it has a database and an administrator, and no token.
    m_adminId = setUpComputer();
    const AppSession session = sessionA();
    const QString refusal =
        QStringLiteral("Connectez d'abord ce poste à votre compte OStrel (Paramètres → Synchronisation).");
    struct Case {
        const char* name;
        std::function<void()> action;
    };
    const std::vector<Case> cases = {
        { "backup now", [&] { cloud().backupNow(&session); } },
        { "list", [&] { cloud().list(); } },
        { "restore", [&] { cloud().restore(session, CloudBackupInfo { .id = 1 }, QString()); } },
        { "file exchange", [&] { cloud().syncFiles(); } },
    };
    // The refusal must come before any work. For "backup now" that means no local copy in the
    // folder and no row in the database, not merely no upload.
    for (const Case& c : cases) {
        const DatabaseSnapshot before = snapshot();
        EXPECT_EQ(businessRefusalOf(c.action), refusal) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
        EXPECT_EQ(listing(directories().backups()), QStringList()) << c.name;
    }
    // The automatic backup answers false where the others refuse with a sentence, since no user
    // asked for it.
    EXPECT_FALSE(cloud().autoBackupIfDue());
    EXPECT_TRUE(m_server->requests().empty());
}

TEST_F(CloudServiceTest, AnUploadIsListedWithTheStorageUsed)
{
    linkBoth();
    const AppSession session = sessionA();
    // The clock is passed to nobody: while it is in scope, the services read this time. Its
    // milliseconds show that the stored text keeps them.
    FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 120)));
    const CloudBackupInfo sent = cloud().backupNow(&session);

    // An online backup is first a local copy, recorded with the type 'cloud'. The server's digest
    // and size must be those of that same file.
    const Backup local = *m_database->backups().selectOne(QStringLiteral("backup_type = 'cloud'"));
    EXPECT_EQ(sent.sha256, local.checksum);
    EXPECT_EQ(sent.size, local.fileSize);
    EXPECT_EQ(sent.appVersion, QStringLiteral("1.0.0"));
    EXPECT_EQ(AppSettings(*m_database).read(CloudService::lastBackupKey), QStringLiteral("2026-03-05T14:07:09.120"));
    EXPECT_EQ(cloud().lastBackupAt(), QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 120)));

    // B lists what A uploaded: the backups belong to the account, not to the computer.
    const CloudBackups listed = secondCloud().list();
    ASSERT_EQ(listed.backups.size(), 1u);
    EXPECT_EQ(listed.backups.front().id, sent.id);
    EXPECT_EQ(listed.usage, local.fileSize);
    EXPECT_EQ(listed.quota, qint64(1) << 30);
    const std::vector<AccountServerRequest> requests = m_server->requests();
    // The server's record also holds the calls made while linking and listing, so the upload is
    // picked out by its method and the end of its path.
    const auto upload = std::find_if(requests.begin(), requests.end(),
                                     [](const AccountServerRequest& r) { return r.path.endsWith(QStringLiteral("/backups")) && r.method == QStringLiteral("POST"); });
    ASSERT_NE(upload, requests.end());
    // The schema version and the digest travel as query parameters, beside the file. A missing one
    // would read as an empty text and fail the comparison.
    EXPECT_EQ(upload->query.value("schema_version", ""), std::to_string(Schema::currentVersion));
    EXPECT_EQ(upload->query.value("sha256", ""), local.checksum->toStdString());
}

TEST_F(CloudServiceTest, AFailedUploadKeepsTheLocalCopyAndTheLastBackupTime)
{
    linkBoth();
    const AppSession session = sessionA();
    m_server->planAnswer(QStringLiteral("backup_upload"),
                         { .status = 413, .body = QStringLiteral("{\"code\":\"quota_exceeded\",\"message\":\"Espace de stockage en ligne plein.\"}") });
    // The server's own message reaches the user unchanged.
    EXPECT_EQ(businessRefusalOf([&] { cloud().backupNow(&session); }), QStringLiteral("Espace de stockage en ligne plein."));
    EXPECT_EQ(rowCount(*m_database, QStringLiteral("backups"), QStringLiteral("backup_type = 'cloud'")), 1);
    // The time is written only after an upload that succeeded. Written here, it would put off the
    // automatic backup for a day although nothing is online.
    EXPECT_FALSE(AppSettings(*m_database).read(CloudService::lastBackupKey));
}

TEST_F(CloudServiceTest, TheAutomaticBackupIsDueOnceTheLastUploadIsADayOld)
{
    m_adminId = setUpComputer();
    connectComputer();
    const QDateTime last(QDate(2026, 3, 5), QTime(14, 0));
    struct Case {
        const char* name;
        QDateTime now;
        std::optional<QString> enabled;
        bool due;
    };
    // With the last upload on 5 March at 14:00, 13:59 the next day is too early and 14:00 is due:
    // the bound is included. A last upload an hour ahead of the clock is not due either. Without a
    // stored setting the backup is on.
    const std::vector<Case> cases = {
        { "23 h 59 later", last.addSecs(23 * 3600 + 59 * 60), std::nullopt, false },
        { "24 h later", last.addSecs(24 * 3600), std::nullopt, true },
        { "in the future", last.addSecs(-3600), std::nullopt, false },
        { "switched off", last.addDays(3), QStringLiteral("false"), false },
        { "any other value is on", last.addDays(3), QStringLiteral("oui"), true },
    };
    for (const Case& c : cases) {
        // Set again for each case, because a backup that was due has just moved it.
        AppSettings(*m_database).write(CloudService::lastBackupKey, last.toString(Qt::ISODateWithMs));
        if (c.enabled)
            AppSettings(*m_database).write(CloudService::autoBackupKey, *c.enabled);
        else
            AppSettings(*m_database).remove(CloudService::autoBackupKey);
        // The rows of earlier due cases remain, so each case counts from here.
        const int before = rowCount(*m_database, QStringLiteral("backups"), QStringLiteral("backup_type = 'auto_cloud'"));
        FixedClock clock(c.now);
        EXPECT_EQ(cloud().autoBackupIfDue(), c.due) << c.name;
        // This count adds a condition that `before` lacks, so it also shows that each automatic
        // row so far has neither establishment nor device: no session made it.
        EXPECT_EQ(rowCount(*m_database, QStringLiteral("backups"),
                           QStringLiteral("backup_type = 'auto_cloud' AND establishment_id IS NULL AND device_id IS NULL")),
                  before + (c.due ? 1 : 0))
            << c.name;
    }

    cloud().setAutoBackup(false);
    EXPECT_EQ(AppSettings(*m_database).read(CloudService::autoBackupKey), QStringLiteral("false"));
    EXPECT_FALSE(cloud().autoBackupEnabled());
    cloud().setAutoBackup(true);
    EXPECT_TRUE(cloud().autoBackupEnabled());
}

TEST_F(CloudServiceTest, AnOnlineRestoreChecksTheDownloadAndLeavesNoTemporaryFile)
{
    linkBoth();
    const AppSession a = sessionA();
    const AppSession b = sessionB();
    CloudBackupInfo sent = cloud().backupNow(&a);
    // The recovery key is A's: the backup was encrypted on A, and B's own key does not open it.
    const QString recovery = *backups().recoveryKey();
    const int bRows = rowCount(*m_second, QStringLiteral("backups"));

    struct Case {
        const char* name;
        std::function<void()> plan;
        CloudBackupInfo backup;
        QString key;
        QString message;  // empty: any network failure
    };
    // The underscore is there because `unsigned` is a keyword. Without a listed digest the
    // download cannot be checked, and that must count as a mismatch, not as a check passed.
    CloudBackupInfo unsigned_ = sent;
    unsigned_.sha256.clear();
    const std::vector<Case> cases = {
        { "bytes that do not match", [&] {
              m_server->planAnswer(QStringLiteral("backup_download"),
                                   { .status = 200, .body = QStringLiteral("autre chose"),
                                     .contentType = QStringLiteral("application/octet-stream") });
          }, sent, recovery, QStringLiteral("Téléchargement incomplet (empreinte différente). Réessayez.") },
        { "listed without a digest", [] {}, unsigned_, recovery,
          QStringLiteral("Téléchargement incomplet (empreinte différente). Réessayez.") },
        { "a cut transfer", [&] { m_server->planAnswer(QStringLiteral("backup_download"), { .cutAfter = 4096 }); }, sent,
          recovery, QString() },
        // Blanks are no key typed: the sentence asks for one.
        { "another computer's copy without its key", [] {}, sent, QStringLiteral("   "),
          QStringLiteral("Cette sauvegarde ne s'ouvre pas avec la clé de cet ordinateur : si elle vient d'un autre "
                         "ordinateur, saisissez sa clé de secours.") },
    };
    for (const Case& c : cases) {
        // Planned just before the restore, and used up by it: the cases that plan nothing get the
        // real bytes.
        c.plan();
        const QString message = businessRefusalOf([&] { secondCloud().restore(b, c.backup, c.key); });
        if (c.message.isEmpty()) {
            EXPECT_FALSE(message.isEmpty()) << c.name;
        } else {
            EXPECT_EQ(message, c.message) << c.name;
        }
        // Whatever the step that failed, nothing is left: no downloaded file, no import row on B,
        // and no marker that would start a restore at the next opening.
        EXPECT_EQ(downloads(), QStringList()) << c.name;
        EXPECT_EQ(rowCount(*m_second, QStringLiteral("backups")), bRows) << c.name;
        EXPECT_FALSE(QFile::exists(BackupService::restoreMarker(secondDirectories()))) << c.name;
    }

    // With A's key, and the digest listed in upper case, the restore is scheduled.
    sent.sha256 = sent.sha256.toUpper();
    // The key is given in lower case and the digest in upper case: neither comparison depends on
    // case.
    secondCloud().restore(b, sent, recovery.toLower());
    EXPECT_EQ(downloads(), QStringList());
    const Backup imported = *m_second->backups().selectOne(QStringLiteral("backup_type = 'import'"));
    // The restore only leaves this marker; the database is replaced at a later start, by
    // applyPendingRestore.
    QFile marker(BackupService::restoreMarker(secondDirectories()));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    // The table names the copy by its file name, the marker by its whole path.
    EXPECT_EQ(QString::fromUtf8(marker.readAll()), QDir(secondDirectories().backups()).filePath(imported.filePath));
    const SqlRows audit =
        m_second->customSelect(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'backup_import'"));
    ASSERT_EQ(audit.size(), 1u);
    // The audit names the online backup by its number on the server, so the imported copy can be
    // traced to it.
    EXPECT_EQ(audit.front().at(0).toString(), QStringLiteral("{\"source\":\"ostrel-cloud-%1.sqlite\"}").arg(sent.id));
}
