// Reference-data seeding: the activity types, modules and permissions written at every start,
// their stable ids, idempotence, and the all-or-nothing run.

#include "support/database_test.h"

#include "core/constants/activities.h"
#include "core/database/database_error.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/reference_data_seeder.h"
#include "core/modules/module_registry.h"
#include "core/utils/ids.h"
#include "modules/modules.h"

#include <QVariantList>

#include <gtest/gtest.h>

#include <vector>

namespace {

using TableContent = std::vector<QVariantList>;

// Ties one module registry to the database of the fixture: a test seeds, reads the three reference
// tables back either as raw rows or through the row classes, and seeds again after changing
// something. The raw form serves to prove that nothing moved, the row classes to check single
// columns. Both read whatever database object m_database holds at that moment.
class ReferenceDataTest : public DatabaseTest
{
protected:
    // Builds a new seeder for each call over the current m_database, so a test can put another
    // database object in place and seed it with the same registry. A failure of the run is passed
    // on to the caller.
    void seed() { ReferenceDataSeeder(*m_database, m_registry).run(); }

    // Every column of every row, rowid first, in rowid order: equal contents mean that no row
    // was deleted, re-inserted or changed.
    TableContent content(const QString& table)
    {
        TableContent rows;
        // The table name goes into the text because SQLite binds values, not identifiers. rowid is
        // asked for by name since "*" leaves it out, and a row deleted and written again with
        // equal values may differ in nothing else.
        for (const SqlRow& row : m_database->customSelect(QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(table))) {
            QVariantList values;
            for (int i = 0; i < row.size(); ++i)
                values.append(row.at(i));
            rows.push_back(values);
        }
        return rows;
    }

    // The order is part of the contract: activity types at 0, modules at 1, permissions at 2. The
    // idempotence test reads the permissions as element 2.
    std::vector<TableContent> referenceTables()
    {
        return { content(QStringLiteral("activity_types")), content(QStringLiteral("modules")),
                 content(QStringLiteral("permissions")) };
    }

    // Built once for each test object and constant, so repeated seedings within a test start from
    // the same catalogue and a difference between two snapshots cannot come from the registry.
    const ModuleRegistry m_registry = buildModuleRegistry();
};

TEST_F(ReferenceDataTest, ANewFileGetsEveryActivityModuleAndPermissionUnderItsStableId)
{
    seed();

    // On a new file the rowids grow with each insert, so sorting by them gives the order of
    // writing. The front and back checks and the comparison by position below depend on it.
    const auto activities = m_database->activityTypes().select({}, {}, QStringLiteral("rowid"));
    const auto modules = m_database->modules().select({}, {}, QStringLiteral("rowid"));
    const auto permissions = m_database->permissions().select({}, {}, QStringLiteral("rowid"));
    // The counts are asserted, not just expected: front() and back() need a row, and the loop
    // below uses the row's position as an index into activityDefinitions(). Adding an activity,
    // module or permission means changing these numbers.
    ASSERT_EQ(activities.size(), 14u);
    ASSERT_EQ(modules.size(), 27u);
    ASSERT_EQ(permissions.size(), 186u);

    // Ids computed independently: UUID v5 in the URL namespace of "https://ids.ostrel.app/<kind>/<code>".
    EXPECT_EQ(activities.front().id, QStringLiteral("8ffd008d-c60e-5054-bc21-ad59779a0908"));
    // The literal ids catch what the later comparisons with stableId() cannot: if stableId()
    // itself changed, seeded and expected ids would move together and still agree.
    EXPECT_EQ(activities.back().id, QStringLiteral("e7125730-fdd9-5eb7-8652-a48ef369d276"));
    EXPECT_EQ(m_database->modules().selectOne(QStringLiteral("code = 'sales'"))->id,
              QStringLiteral("d82ed276-cc12-529b-b83f-c0d7b7205434"));
    EXPECT_EQ(modules.back().id, QStringLiteral("a506a610-88ea-5819-b8ed-a565c2c199f7"));
    EXPECT_EQ(permissions.front().id, QStringLiteral("841b97f9-4f3e-54e6-a99f-f4022d94a503"));
    EXPECT_EQ(permissions.back().id, QStringLiteral("0110c470-eeaf-5b0f-95c0-27ca15f8191d"));
    EXPECT_TRUE(m_database->permissions().findById(QStringLiteral("75ca89dc-b526-5269-b006-7ab08dffb4a6")).has_value());

    // Written in list and catalogue order, every id the stable id of its row's code.
    for (std::size_t i = 0; i < activities.size(); ++i) {
        const ActivityDefinition& definition = activityDefinitions()[i];
        // Compares the whole row, so the columns that have no counterpart in the definition are
        // pinned too: a seeded activity has no parent and starts active.
        EXPECT_EQ(activities[i], (ActivityType { .id = stableId(QStringLiteral("activity"), definition.code),
                                                 .code = definition.code,
                                                 .name = definition.name,
                                                 .description = definition.description,
                                                 .parentId = std::nullopt,
                                                 .isActive = true }));
    }
    QStringList moduleCodes;
    for (const ModuleRecord& module : modules) {
        moduleCodes.append(module.code);
        EXPECT_EQ(module.id, stableId(QStringLiteral("module"), module.code));
        EXPECT_EQ(module.version, QStringLiteral("1.0.0"));
        EXPECT_TRUE(module.isActive);
    }
    EXPECT_EQ(moduleCodes.first(), QStringLiteral("dashboard"));
    EXPECT_EQ(moduleCodes.size(), 27);
    QStringList permissionCodes;
    for (const Permission& permission : permissions) {
        // A permission's code is its module code, a dot and its action: "sales" and "create" give
        // "sales.create". The same text is the input of the stable id and the entry in the
        // registry's catalogue.
        const QString code = permission.moduleCode + u'.' + permission.action;
        permissionCodes.append(code);
        EXPECT_EQ(permission.id, stableId(QStringLiteral("permission"), code));
    }
    // Equality of the lists covers content, count and order at once, so a permission that is
    // missing, added, doubled or moved fails here.
    EXPECT_EQ(permissionCodes, m_registry.permissionCatalog());

    EXPECT_EQ(*m_database->modules().selectOne(QStringLiteral("code = 'hotel'")),
              (ModuleRecord { .id = stableId(QStringLiteral("module"), QStringLiteral("hotel")),
                              .code = QStringLiteral("hotel"),
                              .name = QStringLiteral("Hôtel"),
                              .version = QStringLiteral("1.0.0"),
                              .description = QStringLiteral("Chambres, planning, réservations avec arrhes, arrivées et "
                                                            "départs, prestations et facture du séjour."),
                              .moduleType = QStringLiteral("business"),
                              .isActive = true }));
    EXPECT_EQ(m_database->modules().selectOne(QStringLiteral("code = 'settings'"))->moduleType, QStringLiteral("core"));

    struct Description {
        const char* module;
        const char* action;
        QString text;
    };
    // Each text is the module's display name, a dash and the label of the action: "sales" with
    // "delete" gives "Ventes — Supprimer / désactiver". The sample takes a different module or
    // action in each entry.
    const std::vector<Description> descriptions {
        { "sales", "create", QStringLiteral("Ventes — Créer") },
        { "sales", "delete", QStringLiteral("Ventes — Supprimer / désactiver") },
        { "dashboard", "view", QStringLiteral("Tableau de bord — Consulter") },
        { "audit", "export", QStringLiteral("Journal d'audit — Exporter") },
        { "backup", "validate", QStringLiteral("Sauvegardes — Valider") },
        { "workshop", "update", QStringLiteral("Atelier et garage — Modifier") },
        { "hotel", "cancel", QStringLiteral("Hôtel — Annuler") },
        { "production", "print", QStringLiteral("Production — Imprimer") },
    };
    for (const Description& d : descriptions) {
        const auto row = m_database->permissions().selectOne(QStringLiteral("module_code = ? AND action = ?"),
                                                             { QString::fromUtf8(d.module), QString::fromUtf8(d.action) });
        // Stops the test on a missing row, because the next check reads through the optional.
        ASSERT_TRUE(row.has_value()) << d.module << "." << d.action;
        EXPECT_EQ(row->description, d.text);
    }
}

TEST_F(ReferenceDataTest, SeedingAgainLeavesEveryRowAsItWas)
{
    seed();
    const std::vector<TableContent> first = referenceTables();
    ASSERT_EQ(first[2].size(), 186u);

    seed();
    // Rowids are part of the comparison, so a run that replaced rows by equal ones under new
    // rowids would fail too.
    EXPECT_EQ(referenceTables(), first);

    // A restart builds a new database object over the same file and seeds again.
    m_database = openDatabase();
    seed();
    EXPECT_EQ(referenceTables(), first);
}

TEST_F(ReferenceDataTest, RewritesCatalogueColumnsOnlyAndKeepsRowsItNoLongerProduces)
{
    seed();
    // One statement mixes both kinds of column: is_active belongs to the installation and must
    // survive the next seeding, while name and version belong to the catalogue and must be
    // rewritten.
    m_database->customStatement(QStringLiteral("UPDATE modules SET is_active = 0, name = 'Vieux nom', version = '0.9' "
                                               "WHERE code = 'hotel'"));
    m_database->customStatement(QStringLiteral("UPDATE activity_types SET is_active = 0, parent_id = 'p-1', "
                                               "description = NULL WHERE code = 'bar'"));
    m_database->customStatement(QStringLiteral("UPDATE permissions SET description = 'x' WHERE module_code = 'cash' "
                                               "AND action = 'print'"));
    // Rows of an older catalogue, under ids this one does not produce.
    m_database->modules().insert(ModulesCompanion::insert(QStringLiteral("m-old"), QStringLiteral("legacy"),
                                                          QStringLiteral("Ancien"), QStringLiteral("0.1"),
                                                          QStringLiteral("advanced")));
    // The module exists in the catalogue but this action does not, so the row shows that seeding
    // leaves extra permissions alone even under a module it writes.
    m_database->permissions().insert(PermissionsCompanion::insert(QStringLiteral("p-old"), QStringLiteral("sales"),
                                                                  QStringLiteral("refund")));
    // Read before the second seeding, as the reference for the comparison by id at the end. Those
    // comparisons would also hold for two empty results; the row counts after them rule that out.
    const auto legacyModule = m_database->modules().findById(QStringLiteral("m-old"));
    const auto legacyPermission = m_database->permissions().findById(QStringLiteral("p-old"));

    seed();

    const ModuleRecord hotel = *m_database->modules().selectOne(QStringLiteral("code = 'hotel'"));
    EXPECT_FALSE(hotel.isActive);
    EXPECT_EQ(hotel.name, QStringLiteral("Hôtel"));
    EXPECT_EQ(hotel.version, QStringLiteral("1.0.0"));
    const ActivityType bar = *m_database->activityTypes().selectOne(QStringLiteral("code = 'bar'"));
    EXPECT_FALSE(bar.isActive);
    EXPECT_EQ(bar.parentId, QStringLiteral("p-1"));
    EXPECT_EQ(bar.description, QStringLiteral("Service rapide et consommations"));
    EXPECT_EQ(m_database->permissions().selectOne(QStringLiteral("module_code = 'cash' AND action = 'print'"))->description,
              QStringLiteral("Caisse — Imprimer"));
    EXPECT_EQ(m_database->modules().findById(QStringLiteral("m-old")), legacyModule);
    EXPECT_EQ(m_database->permissions().findById(QStringLiteral("p-old")), legacyPermission);
    // 27 catalogue modules and the old one make 28; 186 permissions and the old one make 187. A
    // changed row that was inserted anew instead of updated would raise these counts.
    EXPECT_EQ(m_database->modules().select().size(), 28u);
    EXPECT_EQ(m_database->permissions().select().size(), 187u);
}

TEST_F(ReferenceDataTest, ASeededCodeUnderAnotherIdFailsTheRunAndLeavesNoneOfItsRows)
{
    struct Case {
        const char* what;
        QString table;
        QString insert;
    };
    // The conflicts sit at the first activity, among the modules and at the last permission, so
    // the run is broken off at different depths. Each foreign row takes a code the seeder writes,
    // but under another id.
    const std::vector<Case> cases {
        { "the first activity", QStringLiteral("activity_types"),
          QStringLiteral("INSERT INTO activity_types (id, code, name) VALUES ('foreign', 'general_trade', 'X')") },
        { "a module", QStringLiteral("modules"),
          QStringLiteral("INSERT INTO modules (id, code, name, version, module_type) VALUES ('foreign', 'cash', 'X', '1', 'core')") },
        { "the last permission", QStringLiteral("permissions"),
          QStringLiteral("INSERT INTO permissions (id, module_code, action) VALUES ('foreign', 'production', 'print')") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the three tables so that the row inserted next is the only one in them, and no
        // case inherits rows from the case before.
        for (const char* table : { "activity_types", "modules", "permissions" })
            m_database->customStatement(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
        m_database->customStatement(c.insert);
        const std::vector<TableContent> before = referenceTables();

        try {
            seed();
            // Reached only when seeding did not throw. It records the failure without leaving the
            // test, so the checks on the tables still run.
            ADD_FAILURE() << "the unique key must refuse the seeded row";
        } catch (const DatabaseError& error) {
            // Tells the refused key apart from other database errors, such as a faulty statement,
            // which would also land in this handler.
            EXPECT_TRUE(error.isConstraint()) << error.message().toStdString();
        }
        EXPECT_EQ(referenceTables(), before);
        // Guards the comparison above: the foreign row was really stored and is still there alone.
        EXPECT_EQ(content(c.table).size(), 1u);
    }
}

} // namespace
