// Files that an import refuses, each with its own sentence: what the file says of itself is read in
// place before anything is copied, the copy is checked page by page and against this program's own
// triggers, views and indexes, and whatever the import left (a failure, a killed process) is gone
// at the latest at the next start. No sentence names the engine or a file of the program's own.

#include "backup_fixture.h"

#include "features/backup/data/import_checks.h"

#include "core/database/database_key_store.h"
#include "core/database/encrypted_file.h"
#include "core/database/generated/catalog_tables.h"
#include "core/utils/ids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <functional>

namespace {

// Changes a copy from outside the program, as someone holding its key could. Several statements
// may follow each other in `sql`. The handle closes on return, before the import reads the file.
// On success `error` stays null, which sqlite3_free accepts.
void execIn(const QString& path, const QString& keyText, const char* sql)
{
    SqliteHandle copy = openEncrypted(path, keyText);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(copy.get(), sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
}

// With a size, the file is stretched after the bytes are written, so gigabytes of zeros cost no
// writing. The default of -1 keeps the length of `bytes`.
void writeFile(const QString& path, const QByteArray& bytes, qint64 size = -1)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    if (size >= 0) {
        ASSERT_TRUE(file.resize(size));
    }
}

} // namespace

// Each test takes good copies, damages them in one precise way and imports them into the computer
// they came from, so that a refusal can only come from the damage.
class ImportRefusalsTest : public BackupFixture
{
protected:
    QString ownKeyText() const { return DatabaseKeyStore(directories()).keyTextFor(QString::fromLatin1(key)); }

    // A copy of this computer with a few products, at `name` in the test's folder.
    QString goodCopy(const QString& name)
    {
        // The products go in once: each has a new id, so a second pass would add them again.
        if (!m_seeded) {
            for (const char* product : { "Riz", "Huile", "Sucre", "Savon" })
                m_database->products().insert(
                    ProductsCompanion::insert(newId(), m_session.establishment.id, QString::fromUtf8(product)));
            m_seeded = true;
        }
        // Each call also leaves a backup and its row on this computer. Tests that compare before
        // and after must take their copies first.
        const Backup made = service().create(nullptr);
        const QString path = pathOf(name);
        // The damage is done to this second file, outside the backups folder; the backup itself
        // stays whole.
        EXPECT_TRUE(QFile::copy(made.filePath, path));
        return path;
    }

    // This computer's triggers, views and indexes, as the import compares them.
    ImportChecks::SchemaObjects ownObjects()
    {
        // SQLite's automatic indexes have no sql and are left out. simplified() makes definitions
        // that differ only in blanks or line breaks equal.
        ImportChecks::SchemaObjects objects;
        for (const SqlRow& row : m_database->customSelect(QStringLiteral(
                 "SELECT name, type, sql FROM sqlite_master WHERE type IN ('trigger', 'view', 'index') AND sql IS NOT NULL")))
            objects.insert(row.at(0).toString(), { row.at(1).toString(), row.at(2).toString().simplified() });
        return objects;
    }

    bool m_seeded = false;
};

TEST_F(ImportRefusalsTest, EachBadFileHasItsOwnSentenceAndLeavesNothing)
{
    const QString sparse = pathOf(QStringLiteral("enorme.sqlite"));
    // The cast comes before the shift, because 2 << 30 does not fit in an int.
    writeFile(sparse, {}, qint64(2) << 30);

    const QString cut = goodCopy(QStringLiteral("coupee.sqlite"));
    {
        // Half the size, rounded down to a whole page: 49 pages are 200704 bytes, half is 100352,
        // and 24 pages or 98304 bytes remain. No page is torn, so only the missing ones can betray
        // the cut.
        QFile file(cut);
        ASSERT_TRUE(file.resize((file.size() / 2) / 4096 * 4096));
    }

    const QString garbage = pathOf(QStringLiteral("en-tete.sqlite"));
    // Sixteen bytes: the fifteen characters and the closing zero that belongs to SQLite's header.
    QByteArray bytes("SQLite format 3", 16);
    // Filler that is the same at each run: 41, 114, 187, then 260 % 251 = 9, and so on.
    for (int i = 0; bytes.size() < 8192; ++i)
        bytes.append(char((i * 73 + 41) % 251));
    writeFile(garbage, bytes);

    // Its products' index reordered in the schema only: every row is missing from it.
    const QString badIndex = goodCopy(QStringLiteral("index.sqlite"));
    // The changed definition also differs from this program's own. The sentence expected, that of
    // a damaged backup, shows that the rows are checked before the objects are compared.
    execIn(badIndex, ownKeyText(),
           "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'CREATE INDEX idx_products_est_name ON products "
           "(name, establishment_id)' WHERE name = 'idx_products_est_name'; PRAGMA writable_schema = OFF;");

    const QString trigger = goodCopy(QStringLiteral("declencheur.sqlite"));
    execIn(trigger, ownKeyText(), "CREATE TRIGGER effacer_journal AFTER INSERT ON audit_logs BEGIN DELETE FROM audit_logs; END;");
    const QString view = goodCopy(QStringLiteral("vue.sqlite"));
    execIn(view, ownKeyText(), "CREATE VIEW produits_vus AS SELECT name FROM products;");
    const QString droppedTrigger = goodCopy(QStringLiteral("sans-declencheur.sqlite"));
    // A missing object gets the same sentence as an extra one: the comparison works both ways.
    execIn(droppedTrigger, ownKeyText(), "DROP TRIGGER trg_expenses_immutable;");

    // A copy that opens, grown (sparse) past any shop's database.
    const QString huge = goodCopy(QStringLiteral("demesuree.sqlite"));
    {
        QFile file(huge);
        // One step over the limit of 32 GB that the sentence states. The start is still a good
        // copy, so the size alone is the reason for the refusal.
        ASSERT_TRUE(file.resize(qint64(33) << 30));
    }

    const QString wiped = goodCopy(QStringLiteral("effacee.sqlite"));
    {
        QFile file(wiped);
        // ReadWrite does not truncate: only the first 4096 bytes become zeros and the rest stays
        // as it was.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(4096, '\0'));
    }
    const QString noise = pathOf(QStringLiteral("bruit.sqlite"));
    {
        // The same filler without the header. An encrypted file looks like noise too, so this
        // cannot be told from a copy under another key, and the sentence speaks of the key.
        QByteArray bytes;
        for (int i = 0; bytes.size() < 16384; ++i)
            bytes.append(char((i * 73 + 41) % 251));
        writeFile(noise, bytes);
    }

    const QString zeros = QStringLiteral(
        "Ce fichier n'est pas une sauvegarde OStrel, ou il est endommagé : son début ne contient que des zéros.");
    // A well-formed recovery key, but of no file here, so the refusal is about what it opens and
    // not about how it was typed.
    const QString typed = DatabaseKeyStore::formatRecovery(QString::fromLatin1(otherKey));
    const QString extraObjects = QStringLiteral(
        "Cette sauvegarde contient des déclencheurs, vues ou index que ce programme ne crée pas : elle a été modifiée hors d'OStrel.");
    struct Case {
        const char* name;
        QString file;
        std::optional<QString> typedKey;
        QString sentence;
    };
    const std::vector<Case> cases {
        { "2 GB of zeros, no key typed", sparse, std::nullopt, zeros },
        { "2 GB of zeros, a key typed", sparse, typed, zeros },
        { "a copy whose first page was wiped", wiped, std::nullopt, zeros },
        { "noise, no key typed", noise, std::nullopt,
          QStringLiteral("Cette sauvegarde ne s'ouvre pas avec la clé de cet ordinateur : si elle vient d'un autre ordinateur, "
                         "saisissez sa clé de secours.") },
        { "noise, a key typed", noise, typed, QStringLiteral("Cette clé de secours n'ouvre pas la sauvegarde.") },
        { "33 GB that open", huge, std::nullopt,
          QStringLiteral("Ce fichier est trop volumineux pour une sauvegarde OStrel (32,0 Go au plus).") },
        { "cut at a page", cut, std::nullopt,
          QStringLiteral("Sauvegarde incomplète : le fichier s'arrête avant la fin de la base (copie interrompue).") },
        { "the header, then garbage", garbage, std::nullopt,
          QStringLiteral("Ce fichier commence comme une base de données, mais la suite est illisible.") },
        { "an index that disagrees with its rows", badIndex, std::nullopt, QStringLiteral("Sauvegarde endommagée.") },
        { "an extra trigger", trigger, std::nullopt, extraObjects },
        { "an extra view", view, std::nullopt, extraObjects },
        { "a trigger of ours removed", droppedTrigger, std::nullopt, extraObjects },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken inside the loop, after all the copies were made, so that the backups they added
        // are not mistaken for traces of the import.
        const DatabaseSnapshot before = databaseSnapshot(*m_database);
        const QStringList folderBefore = listing(backupsFolder());
        const QString refusal = businessRefusalOf([&] { service().importFile(m_session, c.file, c.typedKey); });
        EXPECT_EQ(refusal, c.sentence);
        // The search is case-sensitive, hence both spellings of the engine's name.
        for (const char* internal : { "partiel", "sqlite", "SQLite", "database", "ostrel-import" })
            EXPECT_FALSE(refusal.contains(QLatin1String(internal))) << internal;
        EXPECT_EQ(databaseSnapshot(*m_database), before);
        EXPECT_EQ(listing(backupsFolder()), folderBefore);
    }

    // A good copy still goes in after all that.
    EXPECT_TRUE(service().verify(service().importFile(m_session, goodCopy(QStringLiteral("bonne.sqlite")), std::nullopt)));
}

TEST_F(ImportRefusalsTest, ACopyOfAnEarlierBuildImportsWithTheObjectsOfThisOne)
{
    // The triggers that every opening makes again, as the build before the last changes made them,
    // and one of them missing altogether.
    const QString earlier = goodCopy(QStringLiteral("version-precedente.sqlite"));
    // Both texts go in with one call of arg, so a percent sign inside a trigger's sql is not taken
    // for a placeholder.
    for (const EarlierDefinition& definition : earlierBuildTriggers())
        execIn(earlier, ownKeyText(),
               QStringLiteral("DROP TRIGGER %1; %2").arg(definition.name, definition.sql).toUtf8().constData());
    const QString lacking = goodCopy(QStringLiteral("sans-declencheur-refait.sqlite"));
    execIn(lacking, ownKeyText(), "DROP TRIGGER trg_rest_items_frozen;");

    for (const QString& file : { earlier, lacking }) {
        SCOPED_TRACE(file.toStdString());
        const Backup imported = service().importFile(m_session, file, std::nullopt);
        EXPECT_TRUE(service().verify(imported));
        SqliteHandle copy = openEncrypted(imported.filePath, ownKeyText(), /*readOnly=*/true);
        // A full comparison: the old definitions are replaced and the missing trigger is back,
        // with nothing extra left over.
        EXPECT_EQ(ImportChecks::objectsOf(copy.get()), ownObjects()) << "the copy holds this build's objects";
        // The imported copy must be complete in its one file, with no pages waiting in a log
        // beside it.
        EXPECT_FALSE(QFile::exists(imported.filePath + QStringLiteral("-wal")));
    }

    // One that the program makes only with its schema, changed, is still refused.
    const QString changed = goodCopy(QStringLiteral("declencheur-change.sqlite"));
    // Same name and same table, but WHEN 0 never fires: expenses would lose their protection.
    // Comparing names would let it through, so the definition is compared as well.
    execIn(changed, ownKeyText(),
           "DROP TRIGGER trg_expenses_immutable; CREATE TRIGGER trg_expenses_immutable BEFORE UPDATE ON expenses "
           "WHEN 0 BEGIN SELECT 1; END;");
    EXPECT_EQ(businessRefusalOf([&] { service().importFile(m_session, changed, std::nullopt); }),
              QStringLiteral("Cette sauvegarde contient des déclencheurs, vues ou index que ce programme ne crée pas : elle a "
                             "été modifiée hors d'OStrel."));
}

TEST_F(ImportRefusalsTest, WhatAKilledImportLeftIsGoneAtTheNextStart)
{
    // A process killed while it copied, converted or re-keyed leaves these beside the copy's name.
    const QDir folder(backupsFolder());
    const QString partial = folder.filePath(QStringLiteral("ostrel-import-2026-03-05T14-07-09-120.sqlite.partiel"));
    // The partial copy, the file written while re-keying, and the journal of each: all four names
    // must be recognised.
    const QStringList leftovers { partial, partial + QStringLiteral("-journal"), partial + QStringLiteral(".chiffrement"),
                                  partial + QStringLiteral(".chiffrement-journal") };
    // A complete copy made beforehand shows that the cleaning picks out the leftovers and does not
    // empty the folder.
    const QString kept = service().create(nullptr).filePath;
    for (const QString& path : leftovers)
        writeFile(path, QByteArray(4096, 'x'));

    // The service goes first, as it was built on the database replaced on the next line.
    m_service.reset();
    m_database = openDatabase();
    BackupService::settleAtStart(*m_database, directories());
    EXPECT_EQ(listing(backupsFolder()), QStringList { QFileInfo(kept).fileName() });
    // Only the complete copy has a row: no leftover was taken for a backup and added to the list.
    EXPECT_EQ(m_database->backups().select().size(), 1u);
}
