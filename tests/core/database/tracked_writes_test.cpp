// Tracked writes: the row and its queued change, together or not at all.

#include "support/database_test.h"

#include "core/database/database_error.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/tracked_writes.h"
#include "core/utils/ids.h"

#include <stdexcept>

namespace {

// Runs TrackedWrites against a real database and compares the stored organization with the sync
// queue, which must change together. The helpers write through m_tracked, and queue() returns the
// entries in the order they were added, so index 0 is the creation and later indexes are the
// updates. Failures are provoked at several points: an unknown id, a value refused before the
// write, a refusal by SQLite itself, and an exception thrown once the write has succeeded. After
// each of them neither a raised version nor an extra entry may remain.
class TrackedWritesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the next statement dereferences m_database.
        DatabaseTest::SetUp();
        m_tracked = std::make_unique<TrackedWrites>(*m_database);
    }

    Organization insertOrganization()
    {
        // The companion gives only id, name and currency; the version and sync status that the
        // tests read come from the returned row.
        return m_tracked->insert(m_database->organizations(),
                                 OrganizationsCompanion::insert(newId(), QStringLiteral("Boutique"), QStringLiteral("XAF")),
                                 deviceId, QStringLiteral("organization"));
    }

    Organization rename(const QString& id, const QString& name, SyncOperation operation = SyncOperation::update)
    {
        // A null name still counts as a given value, not as a column left out, so rename(id,
        // QString()) is refused instead of changing nothing.
        return m_tracked->update(m_database->organizations(), id, OrganizationsCompanion { .name = name }, deviceId,
                                 QStringLiteral("organization"), operation);
    }

    // Sorted by rowid, which grows with each insertion here, since entries added within the same
    // millisecond could not be ordered by time.
    std::vector<SyncQueueData> queue() { return m_database->syncQueue().select({}, {}, QStringLiteral("rowid")); }

    const QString deviceId = QStringLiteral("device-1");
    std::unique_ptr<TrackedWrites> m_tracked;
};

TEST_F(TrackedWritesTest, InsertQueuesTheStoredRow)
{
    const Organization row = insertOrganization();
    EXPECT_EQ(row.version, 1);
    EXPECT_EQ(row.syncStatus, QStringLiteral("pending"));

    const auto queued = queue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].operation, QStringLiteral("create"));
    EXPECT_EQ(queued[0].entityType, QStringLiteral("organization"));
    EXPECT_EQ(queued[0].entityId, row.id);
    EXPECT_EQ(queued[0].deviceId, deviceId);
    EXPECT_EQ(queued[0].status, QStringLiteral("pending"));
    EXPECT_EQ(queued[0].retryCount, 0);
    // Both sides go through dump(), so spacing does not matter, but ordered_json keeps the key
    // order, which must therefore match too.
    EXPECT_EQ(QString::fromStdString(nlohmann::ordered_json::parse(queued[0].payload.toStdString()).dump()),
              QString::fromStdString(row.toJson(DateTimeJson::IsoText).dump()));
    // Checked on the raw text: compact JSON with the id as its first key.
    EXPECT_TRUE(queued[0].payload.startsWith(QStringLiteral("{\"id\":")));
}

TEST_F(TrackedWritesTest, UpdatesRaiseTheVersionAndARolledBackOneLeavesNoTrace)
{
    const Organization created = insertOrganization();
    // Plain SQL bypasses the tracking: no version raised, no entry queued. Without it the row
    // would still be pending from its insertion, and the check on syncStatus below would prove
    // nothing.
    m_database->customStatement(QStringLiteral("UPDATE organizations SET sync_status = 'synced'"));

    const QDateTime before = QDateTime::currentDateTime().addMSecs(-5);
    const Organization first = rename(created.id, QStringLiteral("Premier"));
    EXPECT_EQ(first.version, 2);
    EXPECT_EQ(first.syncStatus, QStringLiteral("pending"));
    EXPECT_GE(first.updatedAt, before);
    rename(created.id, QStringLiteral("Second"));
    // The tracked write has succeeded when the exception leaves the body, so it must belong to the
    // caller's transaction and not commit by itself. Versions run 1 (created), 2 (Premier), 3
    // (Second); the 4 of the last rename is undone.
    EXPECT_THROW(m_database->transaction([&] {
        rename(created.id, QStringLiteral("Troisième"));
        throw std::runtime_error("the operation fails after its write");
    }),
                 std::runtime_error);

    const Organization stored = *m_database->organizations().findById(created.id);
    EXPECT_EQ(stored.version, 3);
    EXPECT_EQ(stored.name, QStringLiteral("Second"));
    const auto queued = queue();
    // Creation, Premier and Second; index 2 is thus the last rename that was kept.
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[2].operation, QStringLiteral("update"));
    const auto payload = nlohmann::ordered_json::parse(queued[2].payload.toStdString());
    EXPECT_EQ(payload["name"], "Second");
    EXPECT_EQ(payload["version"], 3);
    EXPECT_EQ(payload["currencyCode"], "XAF");  // the whole row, not only the change
}

TEST_F(TrackedWritesTest, RefusedUpdateLeavesTheVersionWhereItWas)
{
    const Organization created = insertOrganization();
    m_database->transaction([&] {
        // Caught inside the transaction, which then commits: a version raised before the refusal
        // would be stored and seen below.
        EXPECT_THROW(rename(created.id, QString()), InvalidDataError);
    });
    EXPECT_EQ(m_database->organizations().findById(created.id)->version, 1);
    EXPECT_EQ(queue().size(), 1u);
}

TEST_F(TrackedWritesTest, UpdateRefusedByTheDatabaseLeavesNoTrace)
{
    const Organization created = insertOrganization();
    // A temporary trigger lives only in this connection. RAISE(ABORT) undoes the failing statement
    // but leaves the surrounding transaction open, so the second rename can still run in it.
    m_database->customStatement(QStringLiteral("CREATE TEMP TRIGGER refuse_name BEFORE UPDATE OF name ON organizations "
                                               "WHEN NEW.name = 'Refusé' BEGIN SELECT RAISE(ABORT, 'refusé'); END"));
    // Caught inside the caller's transaction, which then commits what else it wrote.
    m_database->transaction([&] {
        EXPECT_THROW(rename(created.id, QStringLiteral("Refusé")), DatabaseError);
        rename(created.id, QStringLiteral("Accepté"));
    });
    const Organization stored = *m_database->organizations().findById(created.id);
    // The refused attempt used up no number: the accepted rename goes from 1 to 2, not to 3.
    EXPECT_EQ(stored.version, 2);
    EXPECT_EQ(stored.name, QStringLiteral("Accepté"));
    const auto queued = queue();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(nlohmann::ordered_json::parse(queued[1].payload.toStdString())["version"], 2);
}

TEST_F(TrackedWritesTest, UpdatedAtGivenByTheCallerIsTheOneStored)
{
    const Organization created = insertOrganization();
    // An instant in UTC whose 02:30 does not exist as local time in Central Europe, where clocks
    // jump from 02:00 to 03:00 that night. Losing the zone while storing would change the instant.
    const QDateTime given = QDateTime::fromString(QStringLiteral("2025-03-30T02:30:00Z"), Qt::ISODate);
    const Organization changed = m_tracked->update(m_database->organizations(), created.id,
                                                   OrganizationsCompanion { .updatedAt = given, .name = QStringLiteral("Daté") },
                                                   deviceId, QStringLiteral("organization"));
    EXPECT_EQ(changed.updatedAt, given);
    EXPECT_EQ(changed.version, 2);
    EXPECT_EQ(m_database->organizations().findById(created.id)->updatedAt, given);
}

TEST_F(TrackedWritesTest, UnknownIdFailsAndQueuesNothing)
{
    insertOrganization();
    try {
        // A try block instead of EXPECT_THROW, because the text of the error, with table name and
        // id, is compared as well.
        rename(QStringLiteral("nope"), QStringLiteral("X"));
        ADD_FAILURE() << "an unknown id must fail";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "organizations nope introuvable");
    }
    EXPECT_EQ(queue().size(), 1u);
}

TEST_F(TrackedWritesTest, SoftDeleteQueuedAsDeleteCarriesTheDeletedRow)
{
    const Organization created = insertOrganization();
    const QDateTime now = QDateTime::currentDateTime();
    // A soft delete is an ordinary update that sets deletedAt; SyncOperation::remove decides the
    // operation written in the queue.
    const Organization removed = m_tracked->update(m_database->organizations(), created.id,
                                                   OrganizationsCompanion { .deletedAt = now }, deviceId,
                                                   QStringLiteral("organization"), SyncOperation::remove);
    ASSERT_TRUE(removed.deletedAt);
    // A removed row is still updated like any other.
    EXPECT_EQ(rename(created.id, QStringLiteral("Encore")).version, 3);
    const auto queued = queue();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[1].operation, QStringLiteral("delete"));
    // The payload is the row after the change; taken before it, deletedAt would not be a string.
    EXPECT_TRUE(nlohmann::ordered_json::parse(queued[1].payload.toStdString())["deletedAt"].is_string());
}

} // namespace
