// The local copies on the real encrypted database: making, registering and checking them, the
// import from this and another computer, and the restore scheduled for the next start.

#include "backup_fixture.h"

#include "features/backup/data/backup_files.h"

#include "support/fixed_clock.h"
#include "support/wait.h"

#include "core/database/database_key_store.h"
#include "core/database/encrypted_file.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/open_database_connection.h"
#include "core/utils/ids.h"
#include "core/database/watched_query.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <functional>

namespace {

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the name straight from the file, without the service. The file is opened read-only, so
// that looking at a copy does not change the bytes its checksum covers. The query has no ORDER BY
// and only its first row is read, so the answer means something only for a copy holding one
// organisation; without a row the name stays null.
QString organizationNameIn(const QString& path, const QString& key)
{
    SqliteHandle copy = openEncrypted(path, key, /*readOnly=*/true);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(copy.get(), "SELECT name FROM organizations", -1, &statement, nullptr);
    QString name;
    if (sqlite3_step(statement) == SQLITE_ROW)
        name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    // The text had to be copied into `name` before this call, because the pointer given by
    // sqlite3_column_text dies with the statement. A statement left open would also keep the
    // connection from closing fully.
    sqlite3_finalize(statement);
    return name;
}

int auditCount(AppDatabase& database, const QString& action)
{
    return database.customSelect(QStringLiteral("SELECT COUNT(*) FROM audit_logs WHERE action = ?"), { action })
        .front()
        .at(0)
        .toInt();
}

} // namespace

class BackupServiceTest : public BackupFixture
{
};

TEST_F(BackupServiceTest, ACopyIsCompletePrivateRegisteredAndAudited)
{
    const Backup row = service().create(&m_session);

    EXPECT_EQ(row.backupType, QStringLiteral("manual"));
    EXPECT_EQ(row.status, QStringLiteral("completed"));
    EXPECT_EQ(row.establishmentId, m_session.establishment.id);
    EXPECT_EQ(row.deviceId, m_session.deviceId);
    EXPECT_EQ(QFileInfo(row.filePath).absolutePath(), QFileInfo(backupsFolder()).absoluteFilePath());
    // The stamp ends with three digits of milliseconds, or six when microseconds are added. This
    // test runs on the real clock, so both lengths are accepted; the exact names are checked under
    // a fixed clock in the next test.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ostrel-\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d-\\d{3}(\\d{3})?\\.sqlite$"))
                    .match(QFileInfo(row.filePath).fileName())
                    .hasMatch())
        << row.filePath.toStdString();
    EXPECT_EQ(row.fileSize, QFileInfo(row.filePath).size());
    // The digest is worked out again here from the bytes on disk, so it must cover the whole
    // finished file. toHex() writes lower-case digits, which fixes the case of the stored checksum
    // too.
    EXPECT_EQ(row.checksum,
              QString::fromLatin1(QCryptographicHash::hash(contentOf(row.filePath), QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(modeOf(row.filePath), 0600);
    EXPECT_EQ(modeOf(backupsFolder()), 0700);
    EXPECT_TRUE(service().verify(row));
    // The copy opens with this computer's key and holds the live rows.
    EXPECT_EQ(organizationNameIn(row.filePath, QString::fromLatin1(key)), QStringLiteral("Boutique Test"));
    EXPECT_EQ(auditCount(*m_database, QStringLiteral("backup")), 1);

    // Without a session (the automatic online backup): no establishment, no computer, no audit.
    const Backup automatic = service().create(nullptr, QStringLiteral("auto_cloud"));
    EXPECT_EQ(automatic.establishmentId, std::nullopt);
    EXPECT_EQ(automatic.deviceId, std::nullopt);
    EXPECT_EQ(auditCount(*m_database, QStringLiteral("backup")), 1);
}

TEST_F(BackupServiceTest, NamesFollowTheClockAndTwoCopiesOfOneMillisecondDiffer)
{
    const QDateTime at(QDate(2026, 3, 5), QTime(14, 7, 9, 120));
    struct Case {
        int microseconds;
        const char* stamp;
    };
    // Zero microseconds are left out, not written as 000. Other values follow the milliseconds
    // without a separator: 120 and 456 give 120456.
    for (const Case& c : { Case { 0, "2026-03-05T14-07-09-120" }, Case { 456, "2026-03-05T14-07-09-120456" } })
        EXPECT_EQ(BackupFiles::timeStamp(at, c.microseconds), QString::fromLatin1(c.stamp));

    // The clock stands still for both copies, so the second would get the name of the first. It
    // takes one microsecond more instead, and 120 becomes 120001.
    FixedClock clock(at);
    const Backup first = service().create(&m_session);
    const Backup second = service().create(&m_session);
    EXPECT_EQ(QFileInfo(first.filePath).fileName(), QStringLiteral("ostrel-2026-03-05T14-07-09-120.sqlite"));
    EXPECT_EQ(QFileInfo(second.filePath).fileName(), QStringLiteral("ostrel-2026-03-05T14-07-09-120001.sqlite"));
}

TEST_F(BackupServiceTest, TheNextCopyClearsWhatAnInterruptedOneLeft)
{
    // No copy has been made yet in this test, so the folder is prepared before a file is put in
    // it.
    BackupFiles::ensurePrivateFolder(backupsFolder());
    const QString leftover = QDir(backupsFolder()).filePath(QStringLiteral("ostrel-2026-01-01T00-00-00-000.sqlite.partiel"));
    BackupFiles::createPrivateFile(leftover);

    const Backup row = service().create(&m_session);
    // A single name left proves two things: the old `.partiel` file is gone, and the new copy left
    // no temporary file of its own beside it.
    EXPECT_EQ(listing(backupsFolder()), QStringList { QFileInfo(row.filePath).fileName() });
}

TEST_F(BackupServiceTest, VerifyAnswersFalseForAMissingChangedOrUnsignedCopy)
{
    struct Case {
        const char* name;
        // The row is passed by reference, so a case can spoil either the file on disk or the row
        // itself, as the missing checksum does.
        std::function<void(Backup&)> spoil;
    };
    // "untouched" is the control: without it, a check that answered false to everything would
    // pass. The changed byte leaves the size as it was, so that case can only be caught by reading
    // the content.
    const std::vector<Case> cases = {
        { "untouched", [](Backup&) {} },
        { "file removed", [](Backup& row) { QFile::remove(row.filePath); } },
        { "one byte changed", [](Backup& row) { damageByte(row.filePath, 5000); } },
        { "no checksum", [](Backup& row) { row.checksum.reset(); } },
    };
    // A fresh copy for each case keeps the damage of one from reaching the next.
    for (const Case& c : cases) {
        Backup row = service().create(&m_session);
        c.spoil(row);
        EXPECT_EQ(service().verify(row), std::string(c.name) == "untouched") << c.name;
    }
}

TEST_F(BackupServiceTest, ARestoreWritesItsMarkerAndTheStartCopiesTheStateBeforeApplyingIt)
{
    // The shop's name tells the three states apart: the first copy holds the seeded name, the
    // second holds "Avant", and the live database holds "Tapé après" when the run ends.
    const QString shop = m_session.organization.id;
    const Backup first = service().create(&m_session);
    m_database->customStatement(QStringLiteral("UPDATE organizations SET name = 'Avant' WHERE id = ?"), { shop });
    const Backup second = service().create(&m_session);

    service().scheduleRestore(m_session, first);
    service().scheduleRestore(m_session, second);

    // The last one scheduled wins; no copy is made until the start.
    EXPECT_EQ(contentOf(marker()), second.filePath.toUtf8());
    EXPECT_EQ(BackupService::pendingRestore(directories()), std::optional<QString>(second.filePath));
    EXPECT_EQ(m_database->backups().select().size(), 2U);
    EXPECT_FALSE(QFile::exists(marker() + QStringLiteral(".tmp")));

    // Recorded after the restore was chosen, still unfolded in the journal when the run ends.
    m_database->customStatement(QStringLiteral("UPDATE organizations SET name = 'Tapé après' WHERE id = ?"), { shop });
    // The service was built over the database, so it goes first, and both are gone before the file
    // is replaced. What follows keeps the order of a real start: the restore is applied while the
    // database is closed, then the database is opened, then settleAtStart works on the open
    // connection.
    m_service.reset();
    m_database.reset();
    // The text that opens the file depends on the form the key is stored in, raw or passphrase, so
    // it is asked from the key store and not taken from the bare key.
    const QString keyText = DatabaseKeyStore(directories()).keyTextFor(QString::fromLatin1(key));
    BackupService::applyPendingRestore(directories(), keyText);
    m_database = openDatabase();
    const BackupService::StartSettling settled = BackupService::settleAtStart(*m_database, directories());
    // "Avant" can only come from the second copy. The seeded name would mean that the first choice
    // had won, and "Tapé après" that nothing was applied.
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT name FROM organizations WHERE id = ?"), { shop }),
              QVariant(QStringLiteral("Avant")));
    EXPECT_FALSE(BackupService::pendingRestore(directories()));

    // The restored file was made before the safety copy existed, so it cannot have brought this
    // row along: the row was added after the restore, to the database that took the old one's
    // place.
    const std::vector<Backup> safety =
        m_database->backups().select(QStringLiteral("backup_type = 'pre_restore'"));
    ASSERT_EQ(safety.size(), 1U);
    m_service = std::make_unique<BackupService>(*m_database, directories(), QString::fromLatin1(key));
    const QString safetyFile = service().fileOf(safety.front());
    EXPECT_TRUE(service().verify(safety.front()));
    EXPECT_EQ(modeOf(safetyFile), 0600);
    {
        // The safety copy must hold the last change, made after the restore was scheduled. Finding
        // "Avant" here would mean that it was taken too early, or from the restored database, and
        // that the final entries were lost.
        SqliteHandle copy = openEncrypted(safetyFile, keyText, /*readOnly=*/true);
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(copy.get(), "SELECT name FROM organizations", -1, &statement, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
                  QStringLiteral("Tapé après"));
        sqlite3_finalize(statement);
    }
    // The two fields differ in form: the restored copy is given by its bare file name, the safety
    // copy by its whole path.
    EXPECT_EQ(settled.restoredCopy, QFileInfo(second.filePath).fileName());
    EXPECT_EQ(settled.safetyCopy, safetyFile);
    // The notice is read back from the database and must be the text built from those two fields,
    // so it can still be shown after settleAtStart has returned.
    EXPECT_EQ(BackupService::restoredNoticeOf(*m_database),
              std::optional<QString>(BackupService::restoredNotice(settled.restoredCopy, safetyFile)));

    // The next start applies nothing and copies nothing.
    m_service.reset();
    m_database.reset();
    // Both calls are made again as at any start. With the marker gone they must change nothing: a
    // restore applied twice would throw away what was recorded since the first, and would add a
    // second `pre_restore` row.
    BackupService::applyPendingRestore(directories(), keyText);
    m_database = openDatabase();
    EXPECT_TRUE(BackupService::settleAtStart(*m_database, directories()).restoredCopy.isEmpty());
    EXPECT_EQ(m_database->backups().select(QStringLiteral("backup_type = 'pre_restore'")).size(), 1U);
    m_service = std::make_unique<BackupService>(*m_database, directories(), QString::fromLatin1(key));
}

TEST_F(BackupServiceTest, ImportsACopyOfThisComputerAndOfAnotherWithItsRecoveryKey)
{
    const Backup own = service().create(&m_session);
    // No recovery key is given: a copy made on this computer opens with the key the service
    // already has.
    const Backup ownImport = service().importFile(m_session, own.filePath, std::nullopt);
    EXPECT_EQ(ownImport.backupType, QStringLiteral("import"));
    EXPECT_TRUE(QFileInfo(ownImport.filePath).fileName().startsWith(QStringLiteral("ostrel-import-")));
    EXPECT_EQ(modeOf(ownImport.filePath), 0600);
    EXPECT_TRUE(service().verify(ownImport));

    // Typed in lower case, with blanks, line breaks and dashes anywhere.
    const QString other = otherComputerCopy(QStringLiteral("autre.sqlite"));
    const QByteArray otherBefore = contentOf(other);
    QString typed = DatabaseKeyStore::formatRecovery(QString::fromLatin1(otherKey)).toLower();
    // Each dash becomes a blank, a dash, a line break and a blank, so "fedc-ba98" is typed as
    // "fedc -" and " ba98" on two lines. The import has to see through this and through the lower
    // case to find the 64 digits.
    typed.replace(QStringLiteral("-"), QStringLiteral(" -\n "));
    const Backup imported = service().importFile(m_session, other, typed);
    // Opening the import with this computer's key shows that it was encrypted anew on the way in,
    // since the source opens only with `otherKey`.
    EXPECT_EQ(organizationNameIn(imported.filePath, QString::fromLatin1(key)), QStringLiteral("Autre poste"));
    EXPECT_EQ(contentOf(other), otherBefore);  // the source is never changed

    // rowid follows the order of insertion, so the last row belongs to the second import. The
    // recorded source is the file name alone, without its folder.
    const SqlRows audit = m_database->customSelect(
        QStringLiteral("SELECT entity_id, new_values FROM audit_logs WHERE action = 'backup_import' ORDER BY rowid"));
    ASSERT_EQ(audit.size(), 2u);
    EXPECT_EQ(audit.back().at(0).toString(), imported.id);
    EXPECT_EQ(audit.back().at(1).toString(), QStringLiteral("{\"source\":\"autre.sqlite\"}"));
}

TEST_F(BackupServiceTest, APlainDatabaseIsEncryptedUnderThisComputersKeyWhateverKeyWasTyped)
{
    // A plain file of the full schema, as an unencrypted installation keeps it.
    const AppDirectories clear(pathOf(QStringLiteral("claire")));
    clear.ensureCreated();
    {
        // The inner block closes the plain database before its file is imported.
        AppDatabase database(openDatabaseConnection(clear, QString()));
        database.organizations().insert(
            OrganizationsCompanion::insert(newId(), QStringLiteral("Base claire"), QStringLiteral("XAF")));
    }
    const QString plain = clear.databaseFile();
    // ASSERT stops the test here if the source is not plain, because the checks below would then
    // prove nothing about encrypting it.
    ASSERT_TRUE(isPlaintext(plain));

    // The typed text is no valid key, yet the import goes through: a plain file needs no key, so
    // the text is not held against it. With an encrypted source, an unusable text is refused, as
    // the next test shows.
    const Backup imported = service().importFile(m_session, plain, QStringLiteral("pas une clé"));
    EXPECT_FALSE(isPlaintext(imported.filePath));
    EXPECT_EQ(organizationNameIn(imported.filePath, QString::fromLatin1(key)), QStringLiteral("Base claire"));
}

TEST_F(BackupServiceTest, RefusalsLeaveTheDatabaseAndTheBackupsFolderAsTheyWere)
{
    // This copy stays intact, so the cases that use it can be refused only for missing rights or
    // for the service having no key.
    const Backup good = service().create(&m_session);
    // The rows of this copy and the next stay as create() returned them; only the files are
    // spoiled, so the refusal has to come from looking at the disk.
    Backup altered = service().create(&m_session);
    damageByte(altered.filePath, 4096 + 100);
    Backup missing = service().create(&m_session);
    QFile::remove(missing.filePath);

    const QString foreign = otherComputerCopy(QStringLiteral("etranger.sqlite"));
    const QString notOurs = pathOf(QStringLiteral("autre-logiciel.sqlite"));
    writePlainDatabase(notOurs, QStringLiteral("clients"));
    // A copy of this computer with a page in the middle spoiled: it opens, its check fails.
    const QString damaged = pathOf(QStringLiteral("abimee.sqlite"));
    QFile::copy(good.filePath, damaged);
    damageByte(damaged, QFileInfo(damaged).size() / 2);
    // A plain database with three empty tables named as ours: the names alone are not enough.
    const QString lookAlike = pathOf(QStringLiteral("sosie.sqlite"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(lookAlike).constData(), &db), SQLITE_OK);
        // The version is set as well, so that the refusal cannot rest on its absence.
        EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE organizations (id TEXT); CREATE TABLE sales (id TEXT); "
                                   "CREATE TABLE products (id TEXT); PRAGMA user_version = 13;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // A copy of this computer written by a later version of the program.
    const QString newer = pathOf(QStringLiteral("plus-recente.sqlite"));
    QFile::copy(good.filePath, newer);
    {
        // Opened for writing this time, since the version number is stored in the file. The handle
        // is closed at the end of the block, before the import reads it. 99 has to stay above
        // Schema::currentVersion for this case to keep its meaning.
        SqliteHandle copy = openEncrypted(newer, DatabaseKeyStore(directories()).keyTextFor(QString::fromLatin1(key)));
        EXPECT_EQ(sqlite3_exec(copy.get(), "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // No database at all: a text file.
    const QString text = pathOf(QStringLiteral("notes.sqlite"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Inventaire du 3 mars : 12 cartons.\n");
    }

    // Both sessions are copies, so narrowing their rights leaves m_session with all three. This
    // one lacks both rights a restore needs and is refused for `backup.validate`, which shows that
    // this right is checked first.
    AppSession viewOnly = m_session;
    viewOnly.permissions = { QStringLiteral("backup.view") };
    // Holding `backup.validate` is what lets this session get as far as the check of
    // `backup.create` in a restore.
    AppSession validateOnly = m_session;
    validateOnly.permissions = { QStringLiteral("backup.view"), QStringLiteral("backup.validate") };
    // The absent key is what makes this service refuse imports; it works on the same database and
    // folder as the other one.
    BackupService unencrypted(*m_database, directories(), std::nullopt);

    struct Case {
        const char* name;
        std::function<void()> action;
        QString message;
    };
    // The actions capture by reference and run in the loop below, so what they name must live
    // until then. Messages are compared whole, so a change of wording has to be made here too. The
    // same foreign copy gives different messages depending on what was typed: nothing, a malformed
    // key, or a well-formed key that does not open it. The text file gives one message with or
    // without a key, so the user is not sent looking for a key that would not help.
    const std::vector<Case> cases = {
        { "restore of an altered copy", [&] { service().scheduleRestore(m_session, altered); },
          QStringLiteral("Sauvegarde introuvable ou altérée.") },
        { "restore of a missing copy", [&] { service().scheduleRestore(m_session, missing); },
          QStringLiteral("Sauvegarde introuvable ou altérée.") },
        { "restore without backup.create", [&] { service().scheduleRestore(validateOnly, good); },
          QStringLiteral("Action non autorisée (backup.create).") },
        { "restore without backup.validate", [&] { service().scheduleRestore(viewOnly, good); },
          QStringLiteral("Action non autorisée (backup.validate).") },
        { "copy without backup.create", [&] { service().create(&viewOnly); },
          QStringLiteral("Action non autorisée (backup.create).") },
        { "import without backup.validate", [&] { service().importFile(viewOnly, good.filePath, std::nullopt); },
          QStringLiteral("Action non autorisée (backup.validate).") },
        { "import into a plain database", [&] { unencrypted.importFile(m_session, good.filePath, std::nullopt); },
          QStringLiteral("Base non chiffrée : import impossible.") },
        { "import of a missing file", [&] { service().importFile(m_session, pathOf(QStringLiteral("absent.sqlite")), std::nullopt); },
          QStringLiteral("Fichier introuvable.") },
        { "import with a bad key text", [&] { service().importFile(m_session, foreign, QStringLiteral("ABCD-1234")); },
          QStringLiteral("Clé de secours invalide : 64 caractères (0-9, A-F).") },
        { "import of another computer's copy without its key",
          [&] { service().importFile(m_session, foreign, std::nullopt); },
          QStringLiteral("Cette sauvegarde ne s'ouvre pas avec la clé de cet ordinateur : si elle vient d'un autre ordinateur, "
                         "saisissez sa clé de secours.") },
        { "import with a wrong key", [&] { service().importFile(m_session, foreign, QString::fromLatin1(key)); },
          QStringLiteral("Cette clé de secours n'ouvre pas la sauvegarde.") },
        { "import of another program's database", [&] { service().importFile(m_session, notOurs, std::nullopt); },
          QStringLiteral("Ce fichier n'est pas une base OStrel.") },
        { "import of a look-alike of our tables", [&] { service().importFile(m_session, lookAlike, std::nullopt); },
          QStringLiteral("Ce fichier n'est pas une base OStrel.") },
        { "import of a copy of a newer version", [&] { service().importFile(m_session, newer, std::nullopt); },
          QStringLiteral("Cette sauvegarde vient d'une version plus récente d'OStrel.") },
        { "import of a file that is no database, no key typed", [&] { service().importFile(m_session, text, std::nullopt); },
          QStringLiteral("Ce fichier n'est pas une base OStrel.") },
        { "import of a file that is no database, a key typed",
          [&] { service().importFile(m_session, text, DatabaseKeyStore::formatRecovery(QString::fromLatin1(otherKey))); },
          QStringLiteral("Ce fichier n'est pas une base OStrel.") },
        { "import of a damaged copy", [&] { service().importFile(m_session, damaged, std::nullopt); },
          QStringLiteral("Sauvegarde endommagée.") },
    };
    for (const Case& c : cases) {
        // The state is taken again before each case, so a change is blamed on the case that made
        // it. The `.fiches` subfolder is listed apart because listing() leaves subfolders out.
        const DatabaseSnapshot before = databaseSnapshot(*m_database);
        const QStringList folderBefore = listing(backupsFolder());
        const QStringList cardsBefore = listing(QDir(backupsFolder()).filePath(QStringLiteral(".fiches")));
        EXPECT_EQ(businessRefusalOf(c.action), c.message) << c.name;
        EXPECT_EQ(databaseSnapshot(*m_database), before) << c.name;
        EXPECT_EQ(listing(backupsFolder()), folderBefore) << c.name;
        EXPECT_EQ(listing(QDir(backupsFolder()).filePath(QStringLiteral(".fiches"))), cardsBefore) << c.name;
        // A marker left by a refused restore would be acted on at the next start.
        EXPECT_FALSE(QFile::exists(marker())) << c.name;
    }
}

TEST_F(BackupServiceTest, TheRecoveryKeyIsTheKeyInGroupsOfFour)
{
    // The 64 digits come out in upper case as 16 groups of four joined by 15 dashes, 79 characters
    // in all.
    EXPECT_EQ(service().recoveryKey(),
              QStringLiteral("0123-4567-89AB-CDEF-0123-4567-89AB-CDEF-0123-4567-89AB-CDEF-0123-4567-89AB-CDEF"));
    // Without a key there is no recovery key either: the answer is an empty optional, not an empty
    // text.
    EXPECT_EQ(BackupService(*m_database, directories(), std::nullopt).recoveryKey(), std::nullopt);
}

TEST_F(BackupServiceTest, TheWatchedListShowsNewCopiesFirstAtOnce)
{
    WatchedQuery* query = service().watchBackups(nullptr);
    // The query was made without a parent, so nothing else deletes it: the test owns it and frees
    // it when it ends.
    std::unique_ptr<WatchedQuery> owned(query);
    EXPECT_TRUE(service().rowsOf(*query).empty());
    const Backup first = service().create(&m_session);
    const Backup second = service().create(&m_session, QStringLiteral("pre_restore"));
    // The query may catch up only after create() has returned, so the test waits until both rows
    // are there before looking at their order.
    EXPECT_TRUE(waitUntil([&] { return service().rowsOf(*query).size() == 2; }));
    const std::vector<Backup> rows = service().rowsOf(*query);
    // Stops here on a wrong count, before rows are read by position. The second copy is of type
    // `pre_restore`, so the order below also shows that the list does not leave that type out.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(0).id, second.id);
    EXPECT_EQ(rows.at(1).id, first.id);
}

TEST_F(BackupServiceTest, CopiesAndImportsKeepTheKeyFormOfTheComputerTheyComeTo)
{
    // A computer whose key is the raw page key, and a copy of another computer in the same form.
    const auto rawComputer = [this](const QString& folder, const QString& databaseKey) {
        // The form is written to the key store before any database is opened in the folder, so
        // that the new file is created with the raw key. Changing the order would leave the
        // connection without the form to use.
        const AppDirectories directories(pathOf(folder));
        directories.ensureCreated();
        DatabaseKeyStore(directories).write(databaseKey, KeyForm::raw);
        return directories;
    };
    // The raw computer and the fixture's computer share the same digits and differ only in the
    // form of the key, so the checks below tell the forms apart and not the keys.
    const QString ownKey = QString::fromLatin1(key);
    const AppDirectories raw = rawComputer(QStringLiteral("poste-cle-brute"), ownKey);
    AppDatabase database(openDatabaseConnection(raw, ownKey));
    const AppSession session = seedSession(database, QStringLiteral("Administrateur"), allBackupRights);
    BackupService rawService(database, raw, ownKey);

    const Backup own = rawService.create(&session);
    EXPECT_EQ(keyFormOpening(own.filePath, ownKey), KeyForm::raw);
    // The import is checked with the service that made it, so the raw form has to hold all the way
    // from the import to the check.
    EXPECT_TRUE(rawService.verify(rawService.importFile(session, own.filePath, std::nullopt)));

    const QString otherRawCopy = pathOf(QStringLiteral("autre-brute.sqlite"));
    {
        // The other database is closed at the end of the block, before its copy is examined and
        // imported.
        const AppDirectories other = rawComputer(QStringLiteral("autre-poste-brut"), QString::fromLatin1(otherKey));
        AppDatabase otherDatabase(openDatabaseConnection(other, QString::fromLatin1(otherKey)));
        otherDatabase.organizations().insert(
            OrganizationsCompanion::insert(newId(), QStringLiteral("Autre poste"), QStringLiteral("XAF")));
        otherDatabase.customStatement(QStringLiteral("VACUUM INTO ?"), { otherRawCopy });
    }
    // Two of the cases below rest on this: if the copy were not in raw form, they would only
    // repeat the passphrase path.
    ASSERT_EQ(keyFormOpening(otherRawCopy, QString::fromLatin1(otherKey)), KeyForm::raw);
    const QString otherPassphraseCopy = otherComputerCopy(QStringLiteral("autre.sqlite"));

    // Each copy, whatever its form, comes under the key and form of the computer importing it.
    struct Case {
        const char* what;
        BackupService* service;
        const AppSession* session;
        QString copy;
        KeyForm expected;
    };
    // The fourth pairing, a passphrase copy to a passphrase computer, is covered by the import
    // test above. The cases hold pointers to the services and sessions, which therefore have to
    // outlive the loop.
    const Case cases[] = {
        {"raw copy to a raw computer", &rawService, &session, otherRawCopy, KeyForm::raw},
        {"passphrase copy to a raw computer", &rawService, &session, otherPassphraseCopy, KeyForm::raw},
        {"raw copy to a passphrase computer", &service(), &m_session, otherRawCopy, KeyForm::passphrase},
    };
    for (const Case& c : cases) {
        // The recovery key carries the digits only, not their form, so the import has to find out
        // by itself which form opens the copy.
        const Backup imported =
            c.service->importFile(*c.session, c.copy, DatabaseKeyStore::formatRecovery(QString::fromLatin1(otherKey)));
        EXPECT_EQ(keyFormOpening(imported.filePath, ownKey), c.expected) << c.what;
        // keyText puts the key in the expected form, because openEncrypted needs the text that
        // matches the file. Reading the name shows that the rows came across, not just that the
        // file opens.
        EXPECT_EQ(organizationNameIn(imported.filePath, keyText(ownKey, c.expected)), QStringLiteral("Autre poste"))
            << c.what;
    }
}
