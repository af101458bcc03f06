/*
 * Prepares databases for the backup tests and reads them back as plain values. The reading helpers
 * turn a database, a folder or a file into something that compares with ==, so a test can hold the
 * state before an operation against the state after it. The others make what the service must cope
 * with: a changed byte, older triggers, a plain file, another computer's copy. SetUp seeds the
 * session into the base fixture's open database and then builds the service over that same
 * database, so a test that closes and reopens the database has to release and rebuild the service
 * with it.
 */
#include "backup_fixture.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/open_database_connection.h"
#include "core/utils/ids.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <sys/stat.h>

TableDigests tableDigests(AppDatabase& database)
{
    TableDigests digests;
    const SqlRows tables = database.customSelect(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    for (const SqlRow& table : tables) {
        const QString name = table.at(0).toString();
        QStringList keys;
        // `pk` is 0 for a column outside the primary key and its rank in the key otherwise.
        // Sorting matters because SQLite promises no row order without ORDER BY, and the same rows
        // in another order would give another digest; a table without a key is sorted by rowid.
        for (const SqlRow& column : database.customSelect(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name)))
            if (column.value(QStringLiteral("pk")).toInt() > 0)
                keys.append(QStringLiteral("\"%1\"").arg(column.value(QStringLiteral("name")).toString()));
        const QString order = keys.isEmpty() ? QStringLiteral("rowid") : keys.join(QStringLiteral(", "));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        qint64 count = 0;
        for (const SqlRow& row : database.customSelect(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(name, order))) {
            for (int i = 0; i < row.size(); ++i) {
                const QVariant& value = row.at(i);
                // NULL has a mark of its own, so that it does not hash like an empty text. The
                // zero byte after each value keeps neighbours apart: "ab", "c" and "a", "bc" would
                // otherwise feed the hash the same bytes.
                hash.addData(value.isNull() ? QByteArrayLiteral("\x01null") : value.toByteArray());
                hash.addData(QByteArrayLiteral("\x00"));
            }
            ++count;
        }
        digests[name] = { count, QString::fromLatin1(hash.result().toHex()) };
    }
    return digests;
}

QStringList listing(const QString& folder)
{
    // Hidden files are included, so a leftover whose name starts with a dot shows up too.
    // Subfolders are not, so their content needs a listing of its own, and a folder that does not
    // exist gives an empty list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

int modeOf(const QString& path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600. The -1 of a failed
    // stat equals no masked value, so a missing file cannot pass a comparison of modes.
    return int(status.st_mode & 0777);
}

void damageByte(const QString& path, qint64 offset)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    char byte = 0;
    ASSERT_TRUE(file.getChar(&byte));
    ASSERT_TRUE(file.seek(offset));
    // XOR with a non-zero value changes the byte whatever it held: 0x00 becomes 0x5a, and 0x5a
    // becomes 0x00. Reading moved the position on by one, hence the second seek; the file keeps
    // its size.
    ASSERT_TRUE(file.putChar(char(byte ^ 0x5a)));
}

const std::vector<EarlierDefinition>& earlierBuildTriggers()
{
    static const std::vector<EarlierDefinition> definitions {
        { QStringLiteral("trg_production_orders_costs_frozen"),
          QStringLiteral("CREATE TRIGGER trg_production_orders_costs_frozen BEFORE UPDATE OF material_cost, labor_cost, "
                         "overhead_cost, unit_cost, produced_quantity ON production_orders WHEN OLD.status = 'done' "
                         "BEGIN SELECT RAISE(ABORT, 'Les coûts d''un ordre terminé sont figés.'); END;") },
        { QStringLiteral("trg_rest_items_frozen"),
          QStringLiteral("CREATE TRIGGER trg_rest_items_frozen BEFORE UPDATE OF product_id, quantity, unit_price, tax_rate_bp "
                         "ON restaurant_order_items WHEN OLD.preparation_status <> 'pending' OR OLD.sale_id IS NOT NULL "
                         "BEGIN SELECT RAISE(ABORT, 'Ligne déjà envoyée en cuisine : annulez-la plutôt que de la modifier.'); END;") },
    };
    return definitions;
}

void giveEarlierBuildTriggers(AppDatabase& database)
{
    for (const EarlierDefinition& earlier : earlierBuildTriggers()) {
        // The drop comes first because SQLite refuses a second trigger under a name already taken.
        database.customStatement(QStringLiteral("DROP TRIGGER %1").arg(earlier.name));
        database.customStatement(earlier.sql);
    }
}

std::map<QString, QString> schemaObjects(AppDatabase& database)
{
    std::map<QString, QString> objects;
    // The indexes that SQLite makes by itself for PRIMARY KEY and UNIQUE have a NULL `sql`; they
    // are left out, as there is no statement to compare.
    for (const SqlRow& row : database.customSelect(QStringLiteral(
             "SELECT name, sql FROM sqlite_master WHERE type IN ('trigger', 'view', 'index') AND sql IS NOT NULL")))
        objects[row.at(0).toString()] = row.at(1).toString();
    return objects;
}

void writePlainDatabase(const QString& path, const QString& tableName)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const QByteArray sql = QStringLiteral("CREATE TABLE \"%1\" (id TEXT PRIMARY KEY); INSERT INTO \"%1\" VALUES ('a');")
                               .arg(tableName)
                               .toUtf8();
    // One call runs both statements. EXPECT lets the function go on after a failure, so the handle
    // is still closed.
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

void BackupFixture::SetUp()
{
    DatabaseTest::SetUp();
    m_session = seedSession(*m_database, QStringLiteral("Administrateur"), allBackupRights);
    m_service = std::make_unique<BackupService>(*m_database, directories(), QString::fromLatin1(key));
}

QString BackupFixture::otherComputerCopy(const QString& name)
{
    const AppDirectories other(pathOf(QStringLiteral("autre-poste")));
    other.ensureCreated();
    const QString copy = pathOf(name);
    {
        // The inner block closes this database before the caller gets the copy. VACUUM INTO fails
        // on a target that already has content, so `name` must be new in the test's folder.
        AppDatabase database(openDatabaseConnection(other, QString::fromLatin1(otherKey)));
        database.organizations().insert(
            OrganizationsCompanion::insert(newId(), QStringLiteral("Autre poste"), QStringLiteral("XAF")));
        database.customStatement(QStringLiteral("VACUUM INTO ?"), { copy });
    }
    return copy;
}
