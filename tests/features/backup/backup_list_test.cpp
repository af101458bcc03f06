// The backups list at start: a data folder moved elsewhere (another disk, account or computer)
// keeps its copies listed once each and checkable, rows of earlier versions that hold whole paths
// included; a card that cannot be read is set aside and said once, and the start goes on.

#include "backup_fixture.h"

#include "features/backup/data/backup_index.h"

#include "core/database/app_settings.h"
#include "core/database/open_database_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QStringList listedNames(BackupService& service, AppDatabase& database)
{
    QStringList names;
    for (Backup row : database.backups().select()) {
        row.filePath = service.fileOf(row);
        names.append(QFileInfo(row.filePath).fileName());
        EXPECT_TRUE(service.verify(row)) << row.filePath.toStdString();
    }
    names.sort();
    return names;
}

} // namespace

class BackupListTest : public BackupFixture
{
protected:
    // A computer of its own in `folder`, so that its whole support folder can move.
    struct Computer {
        explicit Computer(const QString& folder)
            : directories(folder)
        {
            directories.ensureCreated();
            database = std::make_unique<AppDatabase>(openDatabaseConnection(directories, QString::fromLatin1(key)));
            service = std::make_unique<BackupService>(*database, directories, QString::fromLatin1(key));
        }
        // Closes it and starts again as the program does.
        void restart()
        {
            service.reset();
            database.reset();
            database = std::make_unique<AppDatabase>(openDatabaseConnection(directories, QString::fromLatin1(key)));
            settling = BackupService::settleAtStart(*database, directories);
            service = std::make_unique<BackupService>(*database, directories, QString::fromLatin1(key));
        }
        AppDirectories directories;
        std::unique_ptr<AppDatabase> database;
        std::unique_ptr<BackupService> service;
        BackupService::StartSettling settling;
    };
};

TEST_F(BackupListTest, AMovedDataFolderKeepsEveryCopyListedOnceAndCheckable)
{
    QStringList made;
    {
        Computer computer(pathOf(QStringLiteral("poste")));
        for (int i = 0; i < 3; ++i)
            made.append(QFileInfo(computer.service->create(nullptr).filePath).fileName());
        // A row as earlier versions wrote it: the copy's whole path in the old place.
        const QString whole = computer.service->fileOf(computer.database->backups().select().front());
        computer.database->customStatement(QStringLiteral("UPDATE backups SET file_path = ? WHERE rowid = 1"), { whole });
    }
    made.sort();
    ASSERT_TRUE(QDir().rename(pathOf(QStringLiteral("poste")), pathOf(QStringLiteral("ailleurs"))));

    Computer moved(pathOf(QStringLiteral("ailleurs")));
    ASSERT_NO_THROW(moved.restart());
    EXPECT_FALSE(moved.settling.restored);
    EXPECT_TRUE(moved.settling.setAside.isEmpty());
    EXPECT_EQ(listedNames(*moved.service, *moved.database), made);
    for (const Backup& row : moved.database->backups().select())
        EXPECT_EQ(moved.service->fileOf(row), QDir(moved.directories.backups()).filePath(QFileInfo(row.filePath).fileName()));

    // The copy made there is listed beside the others at the next start.
    const Backup last = moved.service->create(nullptr);
    EXPECT_TRUE(moved.service->verify(last));
    moved.restart();
    EXPECT_EQ(moved.database->backups().select().size(), 4u);
}

TEST_F(BackupListTest, ACardThatCannotBeReadIsSetAsideAndSaidOnce)
{
    Computer computer(pathOf(QStringLiteral("poste")));
    struct Case {
        const char* name;
        QByteArray card;
    };
    const std::vector<Case> cases {
        { "size as text", R"({"id":"x1","kind":"manual","checksum":"00","size":"grand"})" },
        { "not JSON", "\x01\x02{{{" },
        { "an array", "[1, 2, 3]" },
        { "id as a number", R"({"id":7,"kind":"manual","checksum":"00","size":10})" },
        { "size beyond any integer", R"({"id":"x2","kind":"manual","checksum":"00","size":1e400})" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Backup copy = computer.service->create(nullptr);
        computer.database->customStatement(QStringLiteral("DELETE FROM backups WHERE id = ?"), { copy.id });
        const QString card = BackupIndex::cardOf(copy.filePath);
        QFile file(card);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.card);
        file.close();

        ASSERT_NO_THROW(computer.restart());
        EXPECT_EQ(computer.settling.setAside, QStringList { QFileInfo(card).fileName() });
        EXPECT_TRUE(QFileInfo::exists(card + QStringLiteral(".illisible")));
        // The copy itself is listed again, from its own bytes.
        const std::optional<Backup> row =
            computer.database->backups().selectOne(QStringLiteral("file_path = ?"), { QFileInfo(copy.filePath).fileName() });
        ASSERT_TRUE(row.has_value());
        EXPECT_TRUE(computer.service->verify(*row));
        const std::optional<QString> notice = AppSettings(*computer.database).read(BackupService::setAsideKey);
        ASSERT_TRUE(notice.has_value());
        EXPECT_TRUE(notice->contains(QFileInfo(card).fileName())) << notice->toStdString();

        // Said once: the next start finds nothing more to say.
        AppSettings(*computer.database).remove(BackupService::setAsideKey);
        computer.restart();
        EXPECT_TRUE(computer.settling.setAside.isEmpty());
        EXPECT_FALSE(AppSettings(*computer.database).read(BackupService::setAsideKey).has_value());
    }
}
