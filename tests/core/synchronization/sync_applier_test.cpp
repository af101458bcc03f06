// The applier of pulled changes on the real encrypted database: the version rules, one
// transaction per page with a savepoint per change, failures kept as conflicts, stock balances.

#include "sync_fixture.h"

#include "support/database_snapshot.h"
#include "support/refusals.h"

#include "core/database/database_error.h"
#include "core/database/date_time_codec.h"
#include "core/database/generated/attachment_tables.h"
#include "core/database/table.h"
#include "core/errors/failures.h"
#include "core/synchronization/sync_applier.h"
#include "core/utils/ids.h"

#include <QSignalSpy>

namespace {

} // namespace

// GoogleTest finds this printer by argument-dependent lookup, so it stands in the global namespace
// beside ApplyReport, between the two anonymous ones. With it, a failed EXPECT_EQ on two reports
// shows the counters and the error sentences instead of raw bytes.
void PrintTo(const ApplyReport& report, std::ostream* out)
{
    *out << "{ inserted " << report.inserted << ", updated " << report.updated << ", skipped " << report.skipped
         << ", errors [" << report.errors.join(QStringLiteral(" | ")).toStdString() << "] }";
}

namespace {

// Adds the applier under test to the shared fixture, whose database, session and payload helpers
// the tests use. GoogleTest builds a new fixture object for each test, so no applier is carried
// from one test to the next.
class SyncApplierTest : public SyncFixture
{
protected:
    void SetUp() override
    {
        // Has to come first: the next line dereferences m_database, which the base fixture
        // prepares.
        SyncFixture::SetUp();
        m_applier = std::make_unique<SyncApplier>(*m_database);
    }

    std::unique_ptr<SyncApplier> m_applier;
};

TEST_F(SyncApplierTest, EmptyPageWritesNothing)
{
    // The snapshot is compared as well as the report, so a write that the report did not count
    // would still fail the test.
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    EXPECT_EQ(m_applier->apply({}), ApplyReport {});
    EXPECT_EQ(databaseSnapshot(*m_database), before);
}

// A local product at version 3 ("pending" or "synced") meets one pulled change.
struct VersionCase {
    const char* what;
    const char* localStatus;
    // 0 stands for a change without a version; the loop then removes the key from the payload too.
    qint64 changeVersion;
    bool sameValues;  // the payload holds the local values (the name included)
    // Passed on as the second argument of apply: the change is taken even when its version is
    // lower than the local one.
    bool force;
    // Counters not named in the initializer keep their defaults, so { .updated = 1 } also demands
    // no insertion, no skip and no error.
    ApplyReport report;
    const char* nameAfter;
    // Not always the version of the change: a change without one leaves the local 3 in place, and
    // a forced older one brings it down to 2.
    qint64 versionAfter;
    const char* statusAfter;
};

TEST_F(SyncApplierTest, TheVersionDecidesWhetherAChangeReplacesTheLocalRow)
{
    // Against the local version 3, a change at 4 replaces the row, while 3 and 2 are skipped, and
    // the skipped older one leaves the row pending. Forced, version 2 overwrites the pending row
    // and marks it synced. Without a version the values decide: another name is written, and equal
    // values count as an update if the row was still pending, because its status turns to synced,
    // but as a skip if it was synced already.
    const VersionCase cases[] = {
        { "newer", "synced", 4, false, false, { .updated = 1 }, "Riz 25 kg", 4, "synced" },
        { "equal", "synced", 3, false, false, { .skipped = 1 }, "Riz", 3, "synced" },
        { "older", "pending", 2, false, false, { .skipped = 1 }, "Riz", 3, "pending" },
        { "older but forced", "pending", 2, false, true, { .updated = 1 }, "Riz 25 kg", 2, "synced" },
        { "without version, compared field by field", "synced", 0, false, false, { .updated = 1 }, "Riz 25 kg", 3, "synced" },
        { "without version, same values, still pending", "pending", 0, true, false, { .updated = 1 }, "Riz", 3, "synced" },
        { "without version, same values, synced", "synced", 0, true, false, { .skipped = 1 }, "Riz", 3, "synced" },
    };
    // The cases share one database and the products of earlier rounds stay in it, so every read
    // below goes by the id of this round's product.
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = insertProduct(QStringLiteral("Riz"), 3, QString::fromLatin1(c.localStatus));
        nlohmann::ordered_json payload = productPayload(id, c.sameValues ? QStringLiteral("Riz") : QStringLiteral("Riz 25 kg"),
                                                        c.changeVersion);
        // The helper has written the 0 as a version; erasing it makes the payload really lack the
        // field, as the case intends.
        if (c.changeVersion == 0)
            payload.erase("version");
        if (c.sameValues) {
            // The row as stored here, dates included, so only the status can differ.
            payload["createdAt"] = stored(QStringLiteral("products"), id, QStringLiteral("created_at")).toString().toStdString();
            payload["updatedAt"] = stored(QStringLiteral("products"), id, QStringLiteral("updated_at")).toString().toStdString();
        }
        EXPECT_EQ(m_applier->apply({ change(QStringLiteral("product"), id, c.changeVersion, payload) }, c.force), c.report);
        EXPECT_EQ(stored(QStringLiteral("products"), id, QStringLiteral("name")).toString(), QString::fromLatin1(c.nameAfter));
        EXPECT_EQ(stored(QStringLiteral("products"), id, QStringLiteral("version")).toLongLong(), c.versionAfter);
        EXPECT_EQ(stored(QStringLiteral("products"), id, QStringLiteral("sync_status")).toString(),
                  QString::fromLatin1(c.statusAfter));
    }
    // Checked once for all the cases: losing to the local version is a plain skip, even over a
    // pending row, and is not recorded as a conflict.
    EXPECT_TRUE(conflicts().empty());
}

TEST_F(SyncApplierTest, ANewRowTakesTheEntityIdAndTheDefaultsOfWhatThePayloadLeavesOut)
{
    const QString id = newId();
    // The payload gets an id of its own, different from the change's entity id, so the check on
    // the stored id can tell which of the two the applier used.
    nlohmann::ordered_json payload = productPayload(newId(), QStringLiteral("Huile"), 2, 1500);
    // A status sent by the server must not be copied: the stored row is expected to be "synced",
    // otherwise a pulled row would look like local work waiting to be sent.
    payload["syncStatus"] = "pending";
    payload["unknownField"] = "ignored";

    EXPECT_EQ(m_applier->apply({ change(QStringLiteral("product"), id, 2, payload) }), ApplyReport { .inserted = 1 });

    const SqlRows rows = m_database->customSelect(QStringLiteral("SELECT * FROM products"), {});
    // An assertion that stops the test, since rows[0] is read right after it. It also shows that
    // the two differing ids did not lead to two rows.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(QStringLiteral("id")).toString(), id);
    EXPECT_EQ(rows[0].value(QStringLiteral("sync_status")).toString(), QStringLiteral("synced"));
    EXPECT_EQ(rows[0].value(QStringLiteral("version")).toLongLong(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("sale_price")).toLongLong(), 1500);
    EXPECT_EQ(rows[0].value(QStringLiteral("product_type")).toString(), QStringLiteral("physical"));
    EXPECT_EQ(rows[0].value(QStringLiteral("is_active")).toLongLong(), 1);
    // Decoded before comparing, because QDateTime equality is about the moment: the test does not
    // depend on the offset in which the text was stored.
    EXPECT_EQ(DateTimeCodec::fromSql(rows[0].value(QStringLiteral("created_at")).toString()),
              QDateTime::fromString(QStringLiteral("2026-03-05T09:15:00.000Z"), Qt::ISODateWithMs));
    // Pulled rows are not sent back.
    EXPECT_TRUE(queue().empty());
}

TEST_F(SyncApplierTest, APageMayBreakReferencesUntilItsCommit)
{
    // The product arrives before the category it belongs to.
    const QString categoryId = newId();
    // Fixed before either row exists, so that the product can name a category that comes later in
    // the same page.
    const QString productId = newId();
    nlohmann::ordered_json product = productPayload(productId, QStringLiteral("Savon"), 1);
    product["categoryId"] = categoryId.toStdString();
    const nlohmann::ordered_json category = {
        { "id", categoryId.toStdString() },
        { "version", 1 },
        { "establishmentId", m_session.establishment.id.toStdString() },
        { "name", "Hygiène" },
    };

    // Both changes must travel in one page, since the reference has to hold when that page
    // commits. A page with the product but not its category would end as in the next test, with a
    // conflict.
    const ApplyReport report = m_applier->apply(
        { change(QStringLiteral("product"), productId, 1, product), change(QStringLiteral("category"), categoryId, 1, category) });

    EXPECT_EQ(report, ApplyReport { .inserted = 2 });
    EXPECT_EQ(stored(QStringLiteral("products"), productId, QStringLiteral("category_id")).toString(), categoryId);
}

TEST_F(SyncApplierTest, AReferenceThatNeverComesIsAConflictAndThePageCommits)
{
    const QString productId = newId();
    nlohmann::ordered_json product = productPayload(productId, QStringLiteral("Savon"), 1);
    product["categoryId"] = newId().toStdString();  // a category no page brings
    const QString salt = newId();

    // The sound product "Sel" shares the page with the broken one, to show that an unresolved
    // reference takes away its own row and not the whole page.
    const ApplyReport report = m_applier->apply({ change(QStringLiteral("product"), salt, 1, productPayload(salt, QStringLiteral("Sel"), 1)),
                                                  change(QStringLiteral("product"), productId, 1, product) });

    // Of the two products one remains counted: the row whose category never came is not reported
    // as inserted, in agreement with its absence from the table below.
    EXPECT_EQ(report.inserted, 1);
    EXPECT_EQ(report.errors, QStringList(QStringLiteral("product %1 : Élément lié absent ou refusé.").arg(productId)));
    EXPECT_TRUE(stored(QStringLiteral("products"), salt, QStringLiteral("id")).isValid());
    // Relies on stored() giving an invalid QVariant when no row has this id.
    EXPECT_FALSE(stored(QStringLiteral("products"), productId, QStringLiteral("id")).isValid());
    ASSERT_EQ(conflicts().size(), 1u);
    EXPECT_EQ(conflicts().front().entityId, productId);
}

TEST_F(SyncApplierTest, AChangeThatCannotBeWrittenBecomesAConflictAndThePageGoesOn)
{
    // Two different failures are prepared: a date that cannot be read, and a required column with
    // no value. Each must give a conflict of its own.
    const QString badDate = newId();
    nlohmann::ordered_json badDatePayload = productPayload(badDate, QStringLiteral("Farine"), 1);
    badDatePayload["createdAt"] = "hier à midi";
    const QString noName = newId();
    nlohmann::ordered_json noNamePayload = productPayload(noName, QStringLiteral("x"), 1);
    noNamePayload.erase("name");
    const QString good = newId();

    // The sound change is put last on purpose: it can be inserted only if the two failures before
    // it left the page's transaction usable.
    const ApplyReport report = m_applier->apply({
        change(QStringLiteral("product"), badDate, 1, badDatePayload),
        change(QStringLiteral("product"), noName, 1, noNamePayload),
        change(QStringLiteral("product"), good, 1, productPayload(good, QStringLiteral("Sucre"), 1)),
    });

    EXPECT_EQ(report.inserted, 1);
    // The sentences come in the order of the page, each opened by the entity type and id. They
    // name the column by its French label, not by the payload key, and the date's sentence quotes
    // the refused value.
    EXPECT_EQ(report.errors,
              QStringList({ QStringLiteral("product %1 : Valeur invalide pour la colonne « Créé le » : \"hier à midi\".").arg(badDate),
                            QStringLiteral("product %1 : Valeur manquante : Nom.").arg(noName) }));
    EXPECT_EQ(stored(QStringLiteral("products"), good, QStringLiteral("name")).toString(), QStringLiteral("Sucre"));
    EXPECT_FALSE(stored(QStringLiteral("products"), badDate, QStringLiteral("id")).isValid());

    const std::vector<SyncConflict> recorded = conflicts();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].entityType, QStringLiteral("product"));
    EXPECT_EQ(recorded[0].entityId, badDate);
    EXPECT_EQ(recorded[0].resolutionStatus, QStringLiteral("open"));
    // No local row: only the failure's message.
    EXPECT_EQ(nlohmann::ordered_json::parse(recorded[0].localPayload.toStdString()),
              nlohmann::ordered_json({ { "_error", "Valeur invalide pour la colonne « Créé le » : \"hier à midi\"." } }));
    // The payload is kept as it was received, the unreadable date included. Equality of
    // ordered_json also depends on the order of the keys, so that order must survive storage.
    EXPECT_EQ(nlohmann::ordered_json::parse(recorded[0].remotePayload.toStdString()), badDatePayload);
    EXPECT_EQ(recorded[1].entityId, noName);
}

TEST_F(SyncApplierTest, AConflictOfAnExistingRowKeepsTheRowAsStored)
{
    const QString productId = insertProduct(QStringLiteral("Riz"), 1);
    const QString movementId = newId();
    const nlohmann::ordered_json first = movementPayload(movementId, productId, 5000, 0, QStringLiteral("2026-03-05T10:15:00.000+01:00"));
    // Puts the movement and its stock of 5000 in place; the test proper begins with the edit that
    // follows.
    m_applier->apply({ change(QStringLiteral("stock_movement"), movementId, 1, first) });
    nlohmann::ordered_json edited = first;
    // Version 2 is above the stored 1, so the change is not skipped as old and reaches the rule
    // that protects a validated movement.
    edited["version"] = 2;
    edited["quantityIn"] = 6000;  // what moved never changes

    const ApplyReport report = m_applier->apply({ change(QStringLiteral("stock_movement"), movementId, 2, edited) });

    EXPECT_EQ(report.errors, QStringList { QStringLiteral("stock_movement %1 : Fiche déjà validée sur ce poste, qui ne change plus : la modification de l'autre poste n'y est pas reprise.").arg(movementId) });
    const std::vector<SyncConflict> recorded = conflicts();
    ASSERT_EQ(recorded.size(), 1u);
    // The local side of the conflict is the row under its SQL column names (quantity_in, where the
    // payload says quantityIn), with the failure's sentence added as _error.
    const nlohmann::ordered_json local = nlohmann::ordered_json::parse(recorded[0].localPayload.toStdString());
    EXPECT_EQ(local["id"], movementId.toStdString());
    EXPECT_EQ(local["quantity_in"], 5000);
    EXPECT_EQ(local["version"], 1);
    EXPECT_EQ(local["_error"], "Fiche déjà validée sur ce poste, qui ne change plus : la modification de l'autre poste n'y est pas reprise.") << "the synchronisation's sentence, not the rule's";
    // The refused edit must leave the stock alone: 6000 would mean that the quantity had been
    // replaced, 11000 that the movement had been added a second time.
    EXPECT_EQ(balance(productId), 5000);
}

// A pulled row that meets a unique key no rule settles is kept with the local row that holds the
// key: for a key that holds over live rows only (an employee's day), the live row, never a removed
// one that once held the day.
TEST_F(SyncApplierTest, ARowRefusedForAKeyNamesTheLiveRowThatHoldsIt)
{
    const QString stamp = QStringLiteral("2026-03-05T10:15:00.000+01:00");
    const QString employee = newId();
    // SQLite gives a bare ? the number after the highest one used so far. Here the first is 1, ?2
    // serves both dates, and the next ? is 3, so three values fill four places.
    m_database->customStatement(
        QStringLiteral("INSERT INTO employees (id, created_at, updated_at, version, sync_status, establishment_id, full_name) "
                       "VALUES (?, ?2, ?2, 1, 'synced', ?, 'Awa Diop')"),
        { employee, stamp, m_session.establishment.id });
    // Writes an attendance row for the same employee and the same day each time. A null deletedAt
    // is bound as SQL NULL and makes a live row.
    const auto marked = [&](const QString& id, const char* deletedAt) {
        // Numbered as above: the id is 1, the stamp is 2 and used twice, then deleted_at is 3, the
        // establishment 4 and the employee 5. The order of the list below depends on it.
        m_database->customStatement(
            QStringLiteral("INSERT INTO staff_attendance (id, created_at, updated_at, deleted_at, version, sync_status, "
                           "establishment_id, employee_id, day, status) VALUES (?, ?2, ?2, ?, 1, 'synced', ?, ?, '2026-03-07', "
                           "'present')"),
            { id, stamp, deletedAt ? QVariant(QString::fromLatin1(deletedAt)) : QVariant(), m_session.establishment.id, employee });
    };
    // The removed row goes in first and its id is not kept: a search for the holder that ignored
    // deleted_at could return this row, and the comparison with holder would then fail.
    marked(newId(), "2026-03-06T10:15:00.000+01:00");
    const QString holder = newId();
    marked(holder, nullptr);
    const QString pulled = newId();

    // The id is new, so this is an insertion and not an update of the holder; it collides through
    // the employee and the day, which are those of the live row.
    m_applier->apply({ change(QStringLiteral("staff_attendance"), pulled, 1,
                              { { "id", pulled.toStdString() }, { "createdAt", "2026-03-07T10:15:00.000+01:00" },
                                { "updatedAt", "2026-03-07T10:15:00.000+01:00" }, { "version", 1 },
                                { "establishmentId", m_session.establishment.id.toStdString() },
                                { "employeeId", employee.toStdString() }, { "day", "2026-03-07" }, { "status", "absent" } }) });

    const std::vector<SyncConflict> recorded = conflicts();
    ASSERT_EQ(recorded.size(), 1u);
    const nlohmann::ordered_json local = nlohmann::ordered_json::parse(recorded[0].localPayload.toStdString());
    // value() falls back on an empty text when the key is missing, so a conflict without a holder
    // fails as a readable mismatch and not as an exception.
    EXPECT_EQ(local.value("_holder_id", ""), holder.toStdString());
    EXPECT_TRUE(QString::fromStdString(local.value("_error", "")).startsWith(QStringLiteral("Référence déjà utilisée sur ce poste")))
        << local.value("_error", "");
}

// Follows one product through three pages: 5000 received gives 5000, 2000 sold gives 3000, and the
// sale sent again with other notes still gives 3000.
TEST_F(SyncApplierTest, ANewMovementMovesItsBalanceOnceAndOnlyWhenItFirstArrives)
{
    const QString productId = insertProduct(QStringLiteral("Riz"), 1);
    const QString receipt = newId();
    const QString sale = newId();

    // The first movement creates the balance row, the next one adds to it.
    EXPECT_EQ(m_applier->apply({ change(QStringLiteral("stock_movement"), receipt, 1,
                                        movementPayload(receipt, productId, 5000, 0, QStringLiteral("2026-03-05T08:00:00.000Z"))) }),
              ApplyReport { .inserted = 1 });
    EXPECT_EQ(balance(productId), 5000);
    const nlohmann::ordered_json salePayload = movementPayload(sale, productId, 0, 2000, QStringLiteral("2026-03-05T10:15:00.000+01:00"));
    m_applier->apply({ change(QStringLiteral("stock_movement"), sale, 1, salePayload) });
    EXPECT_EQ(balance(productId), 3000);

    // The same movement again, later version and new notes: the row changes, the balance does not.
    nlohmann::ordered_json again = salePayload;
    // The higher version is what lets the change through to the row; at version 1 it would be
    // skipped and the test would say nothing about the balance.
    again["version"] = 2;
    again["notes"] = "corrigé";
    EXPECT_EQ(m_applier->apply({ change(QStringLiteral("stock_movement"), sale, 2, again) }), ApplyReport { .updated = 1 });
    EXPECT_EQ(stored(QStringLiteral("stock_movements"), sale, QStringLiteral("notes")).toString(), QStringLiteral("corrigé"));
    // Counting the sale a second time would leave 1000.
    EXPECT_EQ(balance(productId), 3000);
    // Both movements must have met in a single balance row; a second row for the product could
    // hide behind a correct figure in the first.
    EXPECT_EQ(m_database->customSelect(QStringLiteral("SELECT COUNT(*) FROM stock_balances"), {}).front().at(0).toLongLong(), 1);
}

TEST_F(SyncApplierTest, TheSameInstantAtAnotherOffsetIsNoDifference)
{
    // The movement comes back from the server written in UTC: its date is the same moment, so
    // nothing is written and the immutable movement raises no conflict.
    const QString productId = insertProduct(QStringLiteral("Riz"), 1);
    const QString movementId = newId();
    nlohmann::ordered_json payload = movementPayload(movementId, productId, 1000, 0, QStringLiteral("2026-03-05T10:15:00.000+01:00"));
    m_applier->apply({ change(QStringLiteral("stock_movement"), movementId, 1, payload) });
    // 10:15 at +01:00 is 09:15 in UTC: the text differs from what was stored, the moment does not.
    payload["movementDate"] = "2026-03-05T09:15:00.000Z";

    // Sent with version 0 so that the values are compared, as in the cases without version above.
    // With version 1, equal to the stored one, the skip could come from the version and prove
    // nothing about the date.
    EXPECT_EQ(m_applier->apply({ change(QStringLiteral("stock_movement"), movementId, 0, payload) }), ApplyReport { .skipped = 1 });
    EXPECT_TRUE(conflicts().empty());

    // A date-time sent as a number is milliseconds since 1970-01-01 00:00 UTC.
    payload["movementDate"] = QDateTime::fromString(QStringLiteral("2026-03-05T09:15:00.000Z"), Qt::ISODateWithMs).toMSecsSinceEpoch();
    EXPECT_EQ(m_applier->apply({ change(QStringLiteral("stock_movement"), movementId, 0, payload) }), ApplyReport { .skipped = 1 });
    EXPECT_TRUE(conflicts().empty());
}

TEST_F(SyncApplierTest, EveryEntityNameLeadsToItsTable)
{
    // Counts the tables really checked, so that the loop cannot pass by finding hardly any entity
    // names.
    int names = 0;
    for (Table* table : m_database->allTables()) {
        const QString entityName = QString::fromStdString(table->declaration().entityName);
        // Tables without an entity name have nothing to look up. The attachment table has one but
        // tableFor must not return it, which the list below verifies.
        if (entityName.isEmpty() || entityName == u"attachment")
            continue;
        ++names;
        // Compares pointers: the applier has to return the database's own table object, not an
        // equal one.
        EXPECT_EQ(m_applier->tableFor(entityName), table) << entityName.toStdString();
    }
    EXPECT_GE(names, 90);  // the 86 names written here and the 4 only received

    // The first rows cover names whose plural is irregular or absent, such as "category" and
    // "staff_attendance". A nullptr marks a name for which tableFor must find no table, whether it
    // is a real entity kept out of this path or an unknown word.
    const std::pair<const char*, const char*> rows[] = {
        { "category", "categories" },
        { "pharmacy_batch", "pharmacy_batches" },
        { "staff_attendance", "staff_attendance" },
        { "beauty_staff", "beauty_staff" },
        { "establishment_activity", "establishment_activities" },
        { "product_price", "product_prices" },
        { "device", nullptr },
        { "sync_queue", nullptr },
        { "stock_balance", nullptr },
        { "attachment", nullptr },
        { "audit_log", nullptr },
        { "permission", nullptr },
        { "no_such_thing", nullptr },
    };
    for (const auto& [entityName, tableName] : rows) {
        Table* table = m_applier->tableFor(QString::fromLatin1(entityName));
        // For a name without a table both sides are empty: QString() on the left, and
        // fromLatin1(nullptr), which gives a null string, on the right.
        EXPECT_EQ(table ? table->actualTableName() : QString(), QString::fromLatin1(tableName)) << entityName;
    }
}

TEST_F(SyncApplierTest, ChangesOfNoSynchronisedTableAreSkipped)
{
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    // One name is known but not applied here, the other is unknown; both count as skipped. The
    // equal snapshots show that no conflict row was left for them either.
    const ApplyReport report = m_applier->apply({ change(QStringLiteral("device"), newId(), 1, { { "shortCode", "P09" } }),
                                                  change(QStringLiteral("gadget"), newId(), 1, {}) });
    EXPECT_EQ(report, ApplyReport { .skipped = 2 });
    EXPECT_EQ(databaseSnapshot(*m_database), before);
}

TEST_F(SyncApplierTest, WatchedQueriesHearOfAPageOnceAfterItsCommit)
{
    // Has to be connected before apply runs, since a spy records only the signals emitted after
    // its construction.
    QSignalSpy announced(&m_database->connection().changes(), &DatabaseChanges::tablesChanged);
    const QString a = newId();
    const QString b = newId();
    m_applier->apply({ change(QStringLiteral("product"), a, 1, productPayload(a, QStringLiteral("A"), 1)),
                       change(QStringLiteral("product"), b, 1, productPayload(b, QStringLiteral("B"), 1)) });
    // Two products in the page and one signal: announcing each row would give 2. The assertion
    // also protects the at(0) that follows.
    ASSERT_EQ(announced.count(), 1);
    // The first argument of the signal is the list of changed tables. The test asks that
    // "products" be in it and leaves room for others.
    EXPECT_TRUE(announced.at(0).at(0).toStringList().contains(QStringLiteral("products")));
}

// sqlValues: keys matched ignoring case and underscores, values converted by column type.
struct ConversionCase {
    // Holds the payload key rather than the exact column name: "isActive", "sale_price" and
    // "SALEPRICE" are all used here.
    const char* column;
    nlohmann::ordered_json value;
    QVariant expected;
};

TEST_F(SyncApplierTest, PayloadValuesTakeTheTypeOfTheirColumn)
{
    Table* products = m_applier->tableFor(QStringLiteral("product"));
    Table* attachments = &m_database->attachments();
    // For a boolean column any non-zero number is 1, and "oui" reads as 0 instead of being
    // refused. For an integer column 1250.9 loses its fraction without rounding, giving 1250, and
    // a leading blank is accepted. An explicit null stays in the result as a null value, unlike a
    // key that is not sent.
    const ConversionCase cases[] = {
        { "isActive", true, qint64(1) },
        { "isActive", 0, qint64(0) },
        { "isActive", 2, qint64(1) },
        { "isActive", "true", qint64(1) },
        { "isActive", "oui", qint64(0) },
        { "salePrice", 1250.9, qint64(1250) },
        { "salePrice", " 42", qint64(42) },
        { "sale_price", 7, qint64(7) },
        { "SALEPRICE", 8, qint64(8) },
        { "promoPrice", nullptr, QVariant() },
        { "name", 12, QStringLiteral("12") },
        { "name", "Thé", QStringLiteral("Thé") },
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.column);
        const ColumnValues values = m_applier->sqlValues(*products, { { c.column, c.value } });
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0].second, c.expected);
    }
    // Of two keys that read alike, the later wins; unknown keys are ignored; unmentioned columns are absent.
    const ColumnValues both = m_applier->sqlValues(*products, { { "sale_price", 1 }, { "salePrice", 2 }, { "colour", "red" } });
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both[0], (std::pair<QString, QVariant>(QStringLiteral("sale_price"), qint64(2))));

    // Text for a binary column is read as base64. The expected array gets its length, 3,
    // explicitly, because its first byte is zero and would otherwise end the C string at once.
    const ColumnValues bytes = m_applier->sqlValues(*attachments, { { "data", "AAH/" } });
    EXPECT_EQ(bytes.at(0).second, QVariant(QByteArray("\x00\x01\xff", 3)));
    // The same bytes sent as a list of numbers, one per byte, must give the same value.
    const ColumnValues list = m_applier->sqlValues(*attachments, { { "data", { 0, 1, 255 } } });
    EXPECT_EQ(list.at(0).second, QVariant(QByteArray("\x00\x01\xff", 3)));

    // This time has no milliseconds, unlike the other dates of these tests, and must still be
    // read; 10:15 at +01:00 is compared as 09:15 UTC.
    const ColumnValues when = m_applier->sqlValues(*products, { { "createdAt", "2026-03-05T10:15:00+01:00" } });
    EXPECT_EQ(DateTimeCodec::fromSql(when.at(0).second.toString()).toMSecsSinceEpoch(),
              QDateTime::fromString(QStringLiteral("2026-03-05T09:15:00Z"), Qt::ISODate).toMSecsSinceEpoch());

    // Values refused instead of guessed: a word or a boolean for a price, and a day/month/year
    // text or a boolean for a date. The same true is accepted above for isActive, so the column's
    // type decides.
    for (const auto& [column, value] : std::vector<std::pair<const char*, nlohmann::ordered_json>> {
             { "salePrice", "douze" }, { "salePrice", true }, { "createdAt", "05/03/2026" }, { "createdAt", false } }) {
        EXPECT_FALSE(businessRefusalOf<ValidationException>([&] { m_applier->sqlValues(*products, { { column, value } }); }).isEmpty())
            << column << " " << value.dump();
    }
}

TEST_F(SyncApplierTest, VariablesBindEveryValueKind)
{
    // An invalid QVariant must stay invalid, which is how a NULL is bound.
    EXPECT_FALSE(SyncApplier::variableFor(QVariant()).isValid());
    EXPECT_EQ(SyncApplier::variableFor(true), QVariant(qint64(1)));
    EXPECT_EQ(SyncApplier::variableFor(5), QVariant(qint64(5)));
    EXPECT_EQ(SyncApplier::variableFor(2.5), QVariant(2.5));
    EXPECT_EQ(SyncApplier::variableFor(QStringLiteral("x")), QVariant(QStringLiteral("x")));
    // A list of numbers becomes a byte array, one byte per element, so that a binary value can be
    // bound.
    EXPECT_EQ(SyncApplier::variableFor(QVariantList { 1, 2 }), QVariant(QByteArray("\x01\x02")));
}

TEST(RemoteChangeTest, ReadsTheServersChangeObject)
{
    // The "seq" of the server's object has no counterpart in the expected value below: its
    // presence must not disturb the reading.
    const RemoteChange full = RemoteChange::fromJson(
        { { "seq", 12 }, { "entity_type", "product" }, { "entity_id", "p1" }, { "version", 3 }, { "deleted", false },
          { "payload", { { "name", "Riz" } } } });
    EXPECT_EQ(full, (RemoteChange { .entityType = QStringLiteral("product"), .entityId = QStringLiteral("p1"), .version = 3,
                                    .payload = { { "name", "Riz" } } }));
    // Neither a missing version nor a payload that is not an object is an error. The version
    // becomes 0, the value used above for a change without one, and the text "x" gives way to an
    // empty object.
    const RemoteChange bare = RemoteChange::fromJson({ { "entity_type", "product" }, { "entity_id", "p1" }, { "payload", "x" } });
    EXPECT_EQ(bare.version, 0);
    EXPECT_EQ(bare.payload, nlohmann::ordered_json::object());

    // The entity type and id are required, since without them no table or row can be found; the
    // refusal names the missing field.
    EXPECT_EQ(businessRefusalOf<ValidationException>([] { RemoteChange::fromJson({ { "entity_id", "p1" } }); }),
              QStringLiteral("Changement illisible reçu du serveur : le champ « entity_type » manque."));
    // An id of the wrong type, here the number 7, is reported as missing and is not converted to
    // text.
    EXPECT_EQ(businessRefusalOf<ValidationException>([] { RemoteChange::fromJson({ { "entity_type", "product" }, { "entity_id", 7 } }); }),
              QStringLiteral("Changement illisible reçu du serveur : le champ « entity_id » manque."));
}

} // namespace
