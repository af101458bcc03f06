// The push half of a run against the stand-in account server: verdicts by id, refused batches,
// changes made while a batch is on its way, and failures that leave the queue as it was.

#include "sync_engine_test.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/generated/trade_tables.h"
#include "core/synchronization/conflict_resolver.h"
#include "core/database/tracked_writes.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

namespace {

struct QueueRow {
    QString status;
    int retries = 0;
    QString lastError;

    bool operator==(const QueueRow&) const = default;
};

void PrintTo(const QueueRow& row, std::ostream* out)
{
    *out << row.status.toStdString() << " x" << row.retries << " " << row.lastError.toStdString();
}

} // namespace

class SyncPushTest : public SyncEngineTest
{
protected:
    void SetUp() override
    {
        SyncEngineTest::SetUp();
        m_shop = setUpLinkedComputer();
        m_device = m_database->connection().selectValue(QStringLiteral("SELECT id FROM devices")).toString();
    }

    // New products, each queued as a creation; returns their ids in order.
    QStringList addProducts(int count)
    {
        QStringList ids;
        TrackedWrites writes(*m_database);
        m_database->transaction([&] {
            for (int i = 0; i < count; ++i)
                ids << writes
                           .insert(m_database->products(),
                                   ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Article %1").arg(i)),
                                   m_device, QStringLiteral("product"))
                           .id;
        });
        return ids;
    }

    void renameProduct(const QString& id, const QString& name)
    {
        ProductsCompanion change;
        change.name = name;
        TrackedWrites(*m_database).update(m_database->products(), id, change, m_device, QStringLiteral("product"));
    }

    // The queue rows of one entity, oldest first.
    std::vector<QueueRow> queueOf(const QString& entityId) const
    {
        std::vector<QueueRow> rows;
        for (const SqlRow& row : m_database->customSelect(
                 QStringLiteral("SELECT status, retry_count, last_error FROM sync_queue WHERE entity_id = ? ORDER BY rowid"),
                 { entityId }))
            rows.push_back({ row.at(0).toString(), row.at(1).toInt(), row.at(2).toString() });
        return rows;
    }

    QString productSyncStatus(const QString& id) const
    {
        return m_database->products().findById(id)->syncStatus;
    }

    QString m_shop;
    QString m_device;
};

TEST_F(SyncPushTest, AFirstRunSendsTheWholeSetUpAndMarksEveryRowSynced)
{
    // The fixture's run: every row the set-up queued went, and none is left "pending".
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM sync_queue")).toInt(),
              int(m_server->log(accountEmail).size()));
    for (const char* table : { "organizations", "establishments", "users", "roles", "role_permissions", "warehouses" })
        EXPECT_EQ(m_database->connection()
                      .selectValue(QStringLiteral("SELECT count(*) FROM %1 WHERE sync_status <> 'synced'").arg(QLatin1String(table)))
                      .toInt(),
                  0)
            << table;
    EXPECT_FALSE(setting(SyncSettingKeys::lastError));
    EXPECT_TRUE(service().config().lastAt);
    EXPECT_EQ(service().config().cursor, qint64(m_server->log(accountEmail).size()));

    // Nothing waits: the next run sends nothing and receives only nothing new.
    EXPECT_EQ(service().syncNow(), SyncResult {});
}

TEST_F(SyncPushTest, VerdictsAreMatchedByIdNotByPosition)
{
    const QStringList ids = addProducts(3);
    // Results in reverse order, the second operation's left out, one for an id never sent. The
    // row left without a verdict waits for the next run.
    m_server->planAnswer(QStringLiteral("push"),
                         { .drop = { 1 }, .reverse = true, .extra = { { { "id", "inconnu" }, { "status", "applied" } } } });

    const SyncResult result = service().syncNow();
    EXPECT_EQ(result.sent, 2);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(queueOf(ids[0]), (std::vector<QueueRow> { { QStringLiteral("synced"), 0, {} } }));
    EXPECT_EQ(queueOf(ids[1]), (std::vector<QueueRow> { { QStringLiteral("failed"), 1, QStringLiteral("Sans réponse du serveur.") } }));
    EXPECT_EQ(queueOf(ids[2]), (std::vector<QueueRow> { { QStringLiteral("synced"), 0, {} } }));
    EXPECT_EQ(productSyncStatus(ids[0]), QStringLiteral("synced"));
    EXPECT_EQ(productSyncStatus(ids[1]), QStringLiteral("pending"));
    EXPECT_EQ(productSyncStatus(ids[2]), QStringLiteral("synced"));
}

TEST_F(SyncPushTest, AnAnswerWithoutResultsFailsTheWholeBatch)
{
    const QStringList ids = addProducts(2);
    m_server->planAnswer(QStringLiteral("push"), { .status = 200, .body = QStringLiteral("{}") });
    m_server->planAnswer(QStringLiteral("push"), { .status = 500 });
    businessRefusalOf([&] { service().syncNow(); });
    for (const QString& id : ids)
        EXPECT_EQ(queueOf(id), (std::vector<QueueRow> { { QStringLiteral("failed"), 1, QStringLiteral("Sans réponse du serveur.") } }));
}

TEST_F(SyncPushTest, ABatchRefusedWith422IsTriedOnceARunForTwentyRuns)
{
    const QStringList ids = addProducts(10);
    m_server->planAnswer(QStringLiteral("push"),
                         { .status = 422,
                           .body = QStringLiteral(R"({"message":"Lot invalide.","errors":{"payload":["Prix négatif."]}})"),
                           .times = SyncService::maxRetries });

    // Each run sends the refused batch once.
    const SyncResult result = service().syncNow();
    EXPECT_EQ(result.failed, 10);
    EXPECT_EQ(result.errors, QStringList(QStringLiteral("Prix négatif.")));
    EXPECT_EQ(queueOf(ids.first()), (std::vector<QueueRow> { { QStringLiteral("failed"), 1, QStringLiteral("Prix négatif.") } }));
    for (int run = 1; run < SyncService::maxRetries; ++run)
        EXPECT_EQ(service().syncNow().failed, 10);
    EXPECT_EQ(queueOf(ids.first()), (std::vector<QueueRow> { { QStringLiteral("conflict"), 20, QStringLiteral("Prix négatif.") } }));
    EXPECT_EQ(queueOf(ids.last()).front().status, QStringLiteral("conflict"));
    EXPECT_EQ(setting(SyncSettingKeys::lastError), QStringLiteral("Prix négatif."));

    // Rows that failed 20 times are given up: never sent again, nothing waiting, and each is a
    // conflict the person sees with the refusal, which « Comparer » offers nothing to choose in.
    EXPECT_EQ(service().syncNow().failed, 0);
    EXPECT_EQ(service().pendingCount(), 0);
    const std::vector<SyncConflict> given = m_database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"));
    ASSERT_EQ(given.size(), 10u);
    EXPECT_TRUE(given.front().localPayload.contains(QStringLiteral("Envoi refusé 20 fois par le compte : Prix négatif.")))
        << given.front().localPayload.toStdString();
    EXPECT_TRUE(ConflictResolver(*m_database).diff(given.front()).empty());
    for (const QString& id : ids)
        EXPECT_TRUE(m_database->products().findById(id).has_value()) << "the row stays here";
}

TEST_F(SyncPushTest, AChangeMadeWhileTheBatchTravelsStaysPending)
{
    const QString id = addProducts(1).front();
    bool changed = false;
    // After the server has answered the first batch, before its verdicts are written.
    m_afterPush = [&] {
        if (!std::exchange(changed, true))
            renameProduct(id, QStringLiteral("Nom changé pendant l'envoi"));
    };
    m_server->planAnswer(QStringLiteral("push"), {});
    m_server->planAnswer(QStringLiteral("push"), { .status = 500 });
    businessRefusalOf([&] { service().syncNow(); });

    EXPECT_EQ(queueOf(id), (std::vector<QueueRow> { { QStringLiteral("synced"), 0, {} }, { QStringLiteral("pending"), 0, {} } }));
    const Product product = *m_database->products().findById(id);
    EXPECT_EQ(product.syncStatus, QStringLiteral("pending"));
    EXPECT_EQ(product.version, 2);

    // The next run sends the newer version, and only then is the row synced.
    m_afterPush = {};
    service().syncNow();
    EXPECT_EQ(productSyncStatus(id), QStringLiteral("synced"));
    EXPECT_EQ(m_server->row(accountEmail, QStringLiteral("product"), id).at("version"), 2);
}

TEST_F(SyncPushTest, A401OrA500LeavesTheBatchAsItWas)
{
    struct Case {
        int status;
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        { 401, "", "Ce poste n'est plus autorisé sur le compte. Reconnectez-le." },
        { 500, "<h1>panne</h1>", "Le serveur OStrel a rencontré une erreur (500). Réessayez plus tard." },
    };
    addProducts(2);
    const std::optional<QString> lastAt = setting(SyncSettingKeys::lastAt);
    for (const Case& c : cases) {
        const DatabaseSnapshot before = snapshot();
        m_server->planAnswer(QStringLiteral("push"), { .status = c.status, .body = QString::fromLatin1(c.body) });
        EXPECT_EQ(businessRefusalOf([&] { service().syncNow(); }), QString::fromUtf8(c.message));
        DatabaseSnapshot after = snapshot();
        EXPECT_EQ(after.at(QStringLiteral("sync_queue")), before.at(QStringLiteral("sync_queue"))) << c.status;
        EXPECT_EQ(after.at(QStringLiteral("products")), before.at(QStringLiteral("products"))) << c.status;
        EXPECT_EQ(setting(SyncSettingKeys::lastError), QString::fromUtf8(c.message));
        EXPECT_EQ(setting(SyncSettingKeys::lastAt), lastAt);
        EXPECT_TRUE(service().config().connected()) << "only \"device_revoked\" unlinks the computer";
    }
}

TEST_F(SyncPushTest, ARefusedChangeBecomesAConflictAndTheServerRowWins)
{
    const QString id = addProducts(1).front();
    service().syncNow();
    // This computer writes over the row without raising its version, as if the change had been
    // made from the same version as another computer's.
    m_database->customStatement(QStringLiteral("UPDATE products SET name = 'Nom local', sync_status = 'pending' WHERE id = ?"),
                                { id });
    const Product local = *m_database->products().findById(id);
    SyncQueueWriter(*m_database).enqueueRow(m_device, QStringLiteral("product"), local, id, SyncOperation::update);

    const SyncResult result = service().syncNow();
    EXPECT_EQ(result.conflicts, 1);
    EXPECT_EQ(result.sent, 0);
    EXPECT_EQ(queueOf(id).back(), (QueueRow { QStringLiteral("conflict"), 0, QStringLiteral("Modifié en parallèle sur un autre poste.") }));

    const Product kept = *m_database->products().findById(id);
    EXPECT_EQ(kept.name, QStringLiteral("Article 0"));
    EXPECT_EQ(kept.syncStatus, QStringLiteral("synced"));

    const SqlRows conflicts = m_database->customSelect(
        QStringLiteral("SELECT entity_type, entity_id, local_payload, remote_payload, resolution_status FROM sync_conflicts"));
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].at(0).toString(), QStringLiteral("product"));
    EXPECT_EQ(conflicts[0].at(1).toString(), id);
    EXPECT_EQ(nlohmann::json::parse(conflicts[0].at(2).toString().toStdString()).at("name"), "Nom local");
    const auto remote = nlohmann::json::parse(conflicts[0].at(3).toString().toStdString());
    EXPECT_EQ(remote.at("version"), 1);
    EXPECT_EQ(remote.at("payload").at("name"), "Article 0");
    EXPECT_EQ(conflicts[0].at(4).toString(), QStringLiteral("open"));
}

// A row made on two computers under one derived id takes the account's copy whole, in place of
// this computer's own. A copy that meets another row here on a unique key (a live packaging's
// barcode, here where this computer's copy of the row was removed) removes nothing: it is written
// as any pulled row, and the key settles as two packs of one barcode do, the one with the smaller
// id keeping it and the other taking it followed by the end of its id. The removal here, which
// the account's live copy does not hold, is a choice of its own.
TEST_F(SyncPushTest, ARemovalRefusedForTheAccountsLiveCopyKeepsTheRowThatHoldsItsKeyHere)
{
    const QString product = addProducts(1).front();
    const QString barcode = QStringLiteral("3017620422003");
    const QString made = stableId(QStringLiteral("product_packaging"), product);
    const auto packaging = [&](const QString& id) {
        ProductPackagingsCompanion row = ProductPackagingsCompanion::insert(id, product, QStringLiteral("Carton"), 6000);
        row.barcode = std::optional<QString>(barcode);
        TrackedWrites(*m_database).insert(m_database->productPackagings(), row, m_device, QStringLiteral("product_packaging"));
    };
    packaging(made);
    service().syncNow();
    // Removed here from the version the account holds live, and the barcode given to another pack.
    m_database->customStatement(QStringLiteral("UPDATE product_packagings SET deleted_at = updated_at, sync_status = 'pending' "
                                               "WHERE id = ?"),
                                { made });
    SyncQueueWriter(*m_database)
        .enqueueRow(m_device, QStringLiteral("product_packaging"), *m_database->productPackagings().findById(made), made,
                    SyncOperation::update);
    const QString holder = newId();
    packaging(holder);

    service().syncNow();
    const SqlRows held = m_database->customSelect(
        QStringLiteral("SELECT deleted_at FROM product_packagings WHERE id = ?"), { holder });
    ASSERT_EQ(held.size(), 1u) << "the pack that holds the barcode here is still there";
    EXPECT_TRUE(held.front().at(0).isNull());
    const auto barcodeOf = [&](const QString& id) {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT barcode FROM product_packagings WHERE id = ?"), { id })
            .toString();
    };
    const QString yields = std::max(made, holder);
    EXPECT_EQ(barcodeOf(std::min(made, holder)), barcode);
    EXPECT_EQ(barcodeOf(yields), barcode + u'-' + yields.right(4).toUpper());
    // The pack left under a made-up barcode is told, beside the removal.
    EXPECT_EQ(m_database->customSelect(QStringLiteral("SELECT 1 FROM sync_conflicts WHERE entity_id = ? AND resolution_status = "
                                                      "'open' AND json_extract(local_payload, '$._made_up_key') = ?"),
                                       { yields, barcodeOf(yields) })
                  .size(),
              1u);
    const SqlRows conflicts = m_database->customSelect(
        QStringLiteral("SELECT local_payload FROM sync_conflicts WHERE entity_id = ? AND resolution_status = 'open' "
                       "AND json_type(local_payload, '$._made_up_key') IS NULL ORDER BY rowid"),
        { made });
    ASSERT_EQ(conflicts.size(), 1u) << "the removal alone";
    const auto removal = nlohmann::json::parse(conflicts.front().at(0).toString().toStdString());
    EXPECT_FALSE(removal.contains("_error"));
    EXPECT_FALSE(removal.at("deletedAt").is_null()) << "the removal here, offered against the live copy";
}

TEST_F(SyncPushTest, TheAccountsCopyOfARowMadeTwiceRemovesNoRowThatHoldsItsKey)
{
    const QString user = m_database->connection().selectValue(QStringLiteral("SELECT id FROM users LIMIT 1")).toString();
    const QString number = QStringLiteral("FAC-2026-P01-000001");
    const QString made = stableId(QStringLiteral("sale"), QStringLiteral("made twice"));
    const auto sale = [&](const QString& id) {
        TrackedWrites(*m_database)
            .insert(m_database->sales(),
                    SalesCompanion::insert(id, m_shop, user, number, QDateTime::currentDateTimeUtc(), QStringLiteral("XAF"),
                                           5000, 5000, QStringLiteral("validated")),
                    m_device, QStringLiteral("sale"));
    };
    sale(made);
    service().syncNow();
    // Both live: the row here written under another number than the account's copy of its
    // version (a circumstance), and the account's number held here by another sale.
    m_database->customStatement(QStringLiteral("UPDATE sales SET invoice_number = ?, sync_status = 'pending' WHERE id = ?"),
                                { QStringLiteral("FAC-2026-P02-000001"), made });
    SyncQueueWriter(*m_database)
        .enqueueRow(m_device, QStringLiteral("sale"), *m_database->sales().findById(made), made, SyncOperation::update);
    const QString holder = newId();
    sale(holder);

    service().syncNow();
    const SqlRows held = m_database->customSelect(
        QStringLiteral("SELECT invoice_number, deleted_at FROM sales WHERE id = ?"), { holder });
    ASSERT_EQ(held.size(), 1u) << "the sale that holds the number here is still there";
    EXPECT_EQ(held.front().at(0).toString(), number);
    EXPECT_TRUE(held.front().at(1).isNull());
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT invoice_number FROM sales WHERE id = ?"), { made }).toString(),
              QStringLiteral("FAC-2026-P02-000001"));
    const SqlRows conflicts = m_database->customSelect(
        QStringLiteral("SELECT local_payload FROM sync_conflicts WHERE entity_id = ? AND resolution_status = 'open'"), { made });
    ASSERT_EQ(conflicts.size(), 1u);
    const auto local = nlohmann::json::parse(conflicts.front().at(0).toString().toStdString());
    EXPECT_EQ(local.value("_holder_id", ""), holder.toStdString());
}

TEST_F(SyncPushTest, TwoChangesOfOneRowGoTogetherAndOnlyTheLastMarksItSynced)
{
    const QString id = addProducts(1).front();
    renameProduct(id, QStringLiteral("Article renommé"));
    const std::vector<QueueRow> queued = queueOf(id);
    ASSERT_EQ(queued.size(), 2u);

    EXPECT_EQ(service().syncNow().sent, 2);
    EXPECT_EQ(queueOf(id), (std::vector<QueueRow> { { QStringLiteral("synced"), 0, {} }, { QStringLiteral("synced"), 0, {} } }));
    EXPECT_EQ(productSyncStatus(id), QStringLiteral("synced"));
    const nlohmann::json server = m_server->row(accountEmail, QStringLiteral("product"), id);
    EXPECT_EQ(server.at("version"), 2);
    EXPECT_EQ(server.at("payload").at("name"), "Article renommé");
    const nlohmann::json sent = nlohmann::json::parse(m_server->requests().at(m_server->requests().size() - 2).body.toStdString());
    ASSERT_EQ(sent.at("operations").size(), 2u);
    EXPECT_EQ(sent.at("operations")[0].at("operation"), "create");
    EXPECT_EQ(sent.at("operations")[1].at("operation"), "update");
    EXPECT_TRUE(sent.at("operations")[1].at("payload").is_object()) << "the payload travels as an object, not as text";
}

TEST_F(SyncPushTest, AConflictWithoutTheServerRowLeavesTheLocalRowAlone)
{
    const QString id = addProducts(1).front();
    const QString queueId =
        m_database->connection().selectValue(QStringLiteral("SELECT id FROM sync_queue WHERE entity_id = ?"), { id }).toString();
    const Product before = *m_database->products().findById(id);
    m_server->planAnswer(QStringLiteral("push"),
                         { .status = 200,
                           .body = QString::fromStdString(
                               nlohmann::json { { "results",
                                                  { { { "id", queueId.toStdString() },
                                                      { "status", "stale" },
                                                      { "server", { { "version", 7 }, { "payload", nlohmann::json::object() } } } } } } }
                                   .dump()) });

    const SyncResult result = service().syncNow();
    EXPECT_EQ(result.conflicts, 1);
    EXPECT_EQ(*m_database->products().findById(id), before);
    EXPECT_EQ(queueOf(id).front().status, QStringLiteral("conflict"));
    EXPECT_EQ(nlohmann::json::parse(m_database->connection()
                                        .selectValue(QStringLiteral("SELECT remote_payload FROM sync_conflicts"))
                                        .toString()
                                        .toStdString()),
              (nlohmann::json { { "version", 7 }, { "payload", nlohmann::json::object() } }));
}

TEST_F(SyncPushTest, AConflictWhoseServerRowIsWhatWasPushedCountsAsApplied)
{
    const QStringList ids = addProducts(2);
    // The server answers "conflict" for the first row with exactly what was pushed (a push it had
    // applied before its answer was lost), and with another version for the second.
    nlohmann::json extra = nlohmann::json::array();
    for (int i = 0; i < 2; ++i) {
        const SqlRows rows = m_database->customSelect(QStringLiteral("SELECT id, payload FROM sync_queue WHERE entity_id = ?"), { ids[i] });
        nlohmann::json payload = nlohmann::json::parse(rows.front().at(1).toString().toStdString());
        if (i == 1)
            payload["name"] = "Nom d'un autre poste";
        extra.push_back({ { "id", rows.front().at(0).toString().toStdString() },
                          { "status", "conflict" },
                          { "server", { { "version", payload["version"] }, { "deleted", false }, { "payload", payload } } } });
    }
    m_server->planAnswer(QStringLiteral("push"), { .dropAll = true, .extra = extra });

    const SyncResult result = service().syncNow();
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(result.conflicts, 1);
    EXPECT_EQ(queueOf(ids[0]), (std::vector<QueueRow> { { QStringLiteral("synced"), 0, {} } }));
    EXPECT_EQ(queueOf(ids[1]).front().status, QStringLiteral("conflict"));
    EXPECT_EQ(m_database->syncConflicts().select().size(), 1u);
}
