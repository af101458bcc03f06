// The schema as the database holds it: tables from their declarations, versions, upgrades.

#include "support/database_test.h"

#include "core/database/database_error.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/schema.h"
#include "core/database/encrypted_file.h"
#include "core/database/open_database_connection.h"
#include "core/database/schema_migration.h"

#include <QFile>

namespace {

// Returns the CREATE text that SQLite keeps for an object. The lookup goes by name alone, whatever
// the kind of object, and the name is bound as a value.
QString storedSql(AppDatabase& database, const QString& name)
{
    return database.connection().selectValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), { name }).toString();
}

int count(AppDatabase& database, const QString& sql)
{
    return database.connection().selectValue(sql).toInt();
}

class SchemaTest : public DatabaseTest
{
};

TEST_F(SchemaTest, NewFileHoldsEveryDeclaredTableAtTheCurrentVersion)
{
    AppDatabase& db = *m_database;
    EXPECT_EQ(count(db, QStringLiteral("PRAGMA user_version")), Schema::currentVersion);
    // SQLite keeps this switch per connection and not in the file, so each opening has to set it
    // again; without it the declared references would not be enforced.
    EXPECT_EQ(count(db, QStringLiteral("PRAGMA foreign_keys")), 1);
    // The search indexes keep their own tables beside the declared ones.
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                       "AND name NOT LIKE '%\\_search%' ESCAPE '\\'")),
              static_cast<int>(Schema::current().tables().size()));
    // Each ensured statement is stored as declared: an opening replaces none of them.
    EXPECT_TRUE(SchemaMigration::changedEnsuredDefinitions(db.connection(), Schema::currentVersion).empty());

    // Every table is stored with exactly the text its declaration builds.
    for (const TableDeclaration* table : Schema::current().tables()) {
        // SQLite stores the statement without IF NOT EXISTS and without the closing semicolon, so
        // the declared text is brought to that form before the comparison. Any other difference,
        // even in spacing, fails.
        QString expected = QString::fromStdString(table->createStatement());
        expected.replace(QStringLiteral("CREATE TABLE IF NOT EXISTS "), QStringLiteral("CREATE TABLE "));
        expected.chop(1);  // the stored text has no final ";"
        EXPECT_EQ(storedSql(db, QString::fromStdString(table->name)), expected);
    }
}

TEST_F(SchemaTest, DefinitionTextFollowsTheDeclaredForm)
{
    // The test above compares stored text with generated text, and both would change together if
    // the generator did. The literal text here holds the generated form itself in place.
    EXPECT_EQ(QString::fromStdString(Schema::current().table("establishment_modules")->createStatement()),
              QStringLiteral(
                  "CREATE TABLE IF NOT EXISTS \"establishment_modules\" (\"id\" TEXT NOT NULL, "
                  "\"created_at\" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), \"updated_at\" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), "
                  "\"deleted_at\" TEXT NULL, \"version\" INTEGER NOT NULL DEFAULT 1, \"sync_status\" TEXT NOT NULL DEFAULT 'pending', "
                  "\"establishment_id\" TEXT NOT NULL REFERENCES establishments (id), \"module_id\" TEXT NOT NULL REFERENCES modules (id), "
                  "\"is_enabled\" INTEGER NOT NULL DEFAULT 1 CHECK (\"is_enabled\" IN (0, 1)), "
                  "\"configuration\" TEXT NOT NULL DEFAULT '{}', \"activated_at\" TEXT NULL, "
                  "PRIMARY KEY (\"id\"), UNIQUE (\"establishment_id\", \"module_id\"));"));
    // Covers the other shape of table: a primary key over two columns and no id of its own.
    EXPECT_EQ(QString::fromStdString(Schema::current().table("app_settings")->createStatement()),
              QStringLiteral("CREATE TABLE IF NOT EXISTS \"app_settings\" (\"key\" TEXT NOT NULL, "
                             "\"establishment_id\" TEXT NOT NULL DEFAULT '', \"value\" TEXT NOT NULL, "
                             "\"updated_at\" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), "
                             "PRIMARY KEY (\"key\", \"establishment_id\"));"));
}

TEST_F(SchemaTest, AccessorsAreBuiltOnceAndListedInCreationOrder)
{
    AppDatabase& db = *m_database;
    // Compares addresses: two calls must hand out the same object, not two equal ones.
    EXPECT_EQ(&db.organizations(), &db.organizations());
    const std::vector<Table*> tables = db.allTables();
    // The loop below reads both lists by the same position, so their sizes must agree before it
    // starts.
    ASSERT_EQ(tables.size(), Schema::current().tables().size());
    EXPECT_EQ(tables.front()->actualTableName(), QStringLiteral("organizations"));
    EXPECT_EQ(tables.back()->actualTableName(), QStringLiteral("backups"));
    for (size_t i = 0; i < tables.size(); ++i)
        EXPECT_EQ(tables[i]->actualTableName().toStdString(), Schema::current().tables()[i]->name);
    // "excluded" is the name SQLite gives, inside an upsert, to the row that could not be
    // inserted. An alias must change the name used in statements.
    EXPECT_EQ(db.syncQueue().createAlias(QStringLiteral("excluded"))->aliasedName(), QStringLiteral("excluded"));
}

TEST_F(SchemaTest, VersionAboveCurrentIsSetBackWithoutSteps)
{
    // The number has to stay above Schema::currentVersion, or the test would no longer cover a
    // file from a higher version.
    m_database->customStatement(QStringLiteral("PRAGMA user_version = 20"));
    // Destroys the old object first. Assigning directly would build the new one while the old one
    // still exists.
    m_database.reset();
    m_database = openDatabase();
    EXPECT_EQ(count(*m_database, QStringLiteral("PRAGMA user_version")), Schema::currentVersion);
}

// A step that fails half-way must leave the file as it was, so that the next start can retry.
TEST_F(SchemaTest, FailedUpgradeLeavesTheFileAsItWasAndCanBeRetried)
{
    m_database.reset();
    QFile::remove(databasePath());
    {
        // The inner scope ends this connection before the fixture opens the same file, and the
        // fixture's key is used so that it can read it.
        DatabaseConnection old([this] { return databasePath(); }, QString::fromLatin1(key));
        SchemaMigration::createAsOf(old, 7);
        // An object already holding a name that step 8 creates makes the step fail after it has
        // created the attachments table.
        old.execute(QStringLiteral("CREATE INDEX idx_attachments_entity ON devices (device_name)"));
    }

    m_database = openDatabase();
    // Opening happens at the first statement, and the upgrade with it. A query that touches no
    // table therefore still meets the failed step.
    EXPECT_THROW(m_database->customSelect(QStringLiteral("SELECT 1")), DatabaseError);
    m_database.reset();

    {
        // A bare connection runs no migration, so looking at the file does not itself retry the
        // upgrade.
        DatabaseConnection check([this] { return databasePath(); }, QString::fromLatin1(key));
        EXPECT_EQ(check.selectValue(QStringLiteral("PRAGMA user_version")).toInt(), 7);
        // The table was created before the index name clashed, so its absence shows that the whole
        // step was undone together with its version number.
        EXPECT_EQ(check.selectValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'attachments'")).toInt(), 0);
        check.execute(QStringLiteral("DROP INDEX idx_attachments_entity"));
    }

    m_database = openDatabase();
    EXPECT_EQ(count(*m_database, QStringLiteral("PRAGMA user_version")), Schema::currentVersion);
    EXPECT_EQ(count(*m_database, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'attachments'")), 1);
    EXPECT_EQ(count(*m_database, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'idx_attachments_entity'")), 1);
}

TEST_F(SchemaTest, OpeningFailureRepeatsForEveryLaterStatement)
{
    m_database.reset();
    QFile file(databasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Fills the file with bytes that are no database, so the opening has to fail.
    file.write(QByteArray(4096, 'x'));
    file.close();

    m_database = openDatabase();
    EXPECT_THROW(m_database->customSelect(QStringLiteral("SELECT 1")), DatabaseError);
    // The second try must fail like the first: a failed opening may not leave a connection that
    // later statements take for an open one.
    EXPECT_THROW(m_database->customSelect(QStringLiteral("SELECT 1")), DatabaseError);
}

} // namespace

namespace {

TEST_F(TempFolderTest, ConnectionOpensOnlyAtTheFirstStatementAndEncryptsTheFile)
{
    const AppDirectories directories(m_folder.path());
    directories.ensureCreated();
    const QString key = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    AppDatabase database(openDatabaseConnection(directories, key));
    EXPECT_FALSE(database.connection().isOpen());
    // Building the connection must leave the disk alone; the file appears with the first statement
    // below.
    EXPECT_FALSE(QFile::exists(directories.databaseFile()));

    EXPECT_EQ(database.connection().selectValue(QStringLiteral("PRAGMA user_version")).toInt(), Schema::currentVersion);
    EXPECT_TRUE(database.connection().isOpen());
    EXPECT_FALSE(isPlaintext(directories.databaseFile()));
    // Swaps the first two hex digits for "ff", which keeps the length and changes a single byte of
    // the key. The refusal thus comes from the key's value, not from its form.
    EXPECT_THROW(openEncrypted(directories.databaseFile(), QStringLiteral("ff") + key.mid(2), true), WrongDatabaseKey);
    EXPECT_TRUE(openEncrypted(directories.databaseFile(), key, true));
}

} // namespace
