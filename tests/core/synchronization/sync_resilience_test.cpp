// Two computers through the stand-in account server when things go wrong: a row one computer
// cannot write, answers lost or left without verdicts, hostile values and pages. Each run goes on
// past what it cannot write, never invents conflicts and never doubles a change.

#include "two_computers_fixture.h"

#include "features/catalog/data/catalog_service.h"
#include "features/inventory/data/batch_ledger.h"
#include "features/inventory/data/inventory_service.h"
#include "features/pharmacy/data/pharmacy_service.h"
#include "features/restaurant/data/restaurant_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/pharmacy_tables.h"
#include "core/database/generated/restaurant_tables.h"
#include "core/database/row_json.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A run that may record conflicts; its result.
SyncResult run(SyncService& engine) { return engine.syncNow(); }

// Oldest first. The rowid settles the order of conflicts recorded in the same instant, which the
// tests need: they match the list by index with the order of the injected page.
std::vector<SyncConflict> openConflicts(AppDatabase& database)
{
    return database.syncConflicts().select(QStringLiteral("resolution_status = 'open'"), {}, QStringLiteral("created_at, rowid"));
}

// The run keeps its reason for refusing a row under the "_error" key of the conflict's local
// payload. A payload without that key gives an empty string, so a comparison with an expected
// sentence fails instead of throwing.
QString reasonOf(const SyncConflict& conflict)
{
    const auto local = nlohmann::json::parse(conflict.localPayload.toStdString());
    return QString::fromStdString(local.value("_error", std::string()));
}

// Reads the first value of the query as a whole number. A null value converts to 0, so a sum or a
// max over no rows also reads as 0.
qint64 numberOf(AppDatabase& database, const QString& sql, const SqlParams& params = {})
{
    return database.connection().selectValue(sql, params).toLongLong();
}

// How many times the server's log holds the row.
int logCount(const nlohmann::json& log, const QString& entityId)
{
    int found = 0;
    // An entry without an entity_id falls back to an empty string and counts as no match.
    for (const auto& entry : log)
        found += entry.value("entity_id", std::string()) == entityId.toStdString() ? 1 : 0;
    return found;
}

} // namespace

// Computer A is the fixture's m_database with service(), computer B is m_second with m_secondSync.
// createProduct works on A and needs m_sessionA, so joinBoth, templateProduct or the test itself
// has to open that session first.
class SyncResilienceTest : public TwoComputersTest
{
protected:
    // A linked, B joined; both synchronised.
    void joinBoth()
    {
        // The order counts: A has to put its company on the server before B joins, because a join
        // that receives no establishment is refused.
        m_adminId = setUpComputer();
        connectComputer();
        run(service());
        m_sessionA = sessionFor(m_adminId);
        m_secondSync->joinAccount(QStringLiteral("Caisse 2"), accountEmail, accountPassword, m_server->origin());
        // The login is checked against B's own database, so the administrator must already be
        // there when the join returns.
        m_sessionB = AuthService(*m_second, m_registry, PasswordHasher(4)).login(QStringLiteral("awa.admin"), QStringLiteral("secret123"));
    }

    Product createProduct(const QString& name, qint64 initialStock = 0)
    {
        ProductDraft draft;
        draft.name = name;
        draft.salePrice = 500;
        draft.purchasePrice = 300;
        // Quantities are in thousandths of a unit: 10000 stands for 10 units.
        draft.initialStock = initialStock;
        return CatalogService(*m_database).createProduct(m_sessionA, draft);
    }

    // A's product `id` as the queue sends it, under a new id and reference.
    nlohmann::ordered_json productPayloadLike(const QString& productId, const QString& newProductId)
    {
        const SqlRows rows = m_database->customSelect(QStringLiteral("SELECT * FROM products WHERE id = ?"), { productId });
        // The product has to exist in A's database, since the first row is taken without a check.
        // Building the payload from the stored row gives the injected copies the field names and
        // value forms that a real change carries.
        nlohmann::ordered_json payload = rowPayload(m_database->products(), rows.front());
        payload["id"] = newProductId.toStdString();
        // The reference is made from the end of the new id, so copies of one template do not share
        // it: an id ending in 1234567890ab gives H-1234567890ab. The barcode is emptied below so
        // that no copy repeats the template's.
        payload["sku"] = ("H-" + newProductId.right(12)).toStdString();
        payload["barcode"] = nullptr;
        payload["version"] = 1;
        return payload;
    }

    // A product of A's, synchronised, whose payload the hostile changes copy.
    QString templateProduct()
    {
        // Takes the user from the database because the tests calling this do not keep the id from
        // the setup. It also leaves m_sessionA open as a side effect. The run below sends the
        // template, so that the next run's counts are about the injected changes.
        m_sessionA = sessionFor(m_database->connection().selectValue(QStringLiteral("SELECT id FROM users LIMIT 1")).toString());
        const QString id = createProduct(QStringLiteral("Modèle")).id;
        run(service());
        return id;
    }

    static nlohmann::json change(const QString& entityType, const QString& id, const nlohmann::ordered_json& payload)
    {
        // The envelope the server hands out in a pull, always version 1 and not deleted, in step
        // with the version productPayloadLike writes. The payload goes through text because
        // ordered_json and json are different types.
        return { { "entity_type", entityType.toStdString() }, { "entity_id", id.toStdString() }, { "version", 1 },
                 { "deleted", false }, { "payload", nlohmann::json::parse(payload.dump()) } };
    }

    // Only joinBoth fills this id and m_sessionB; the tests with one computer use m_sessionA
    // alone.
    QString m_adminId;
    AppSession m_sessionA;
    AppSession m_sessionB;
};

// The two lots share medicine, number and expiry date but have different ids, so the computers
// must agree on one survivor without asking the user and without losing or repeating a receipt.
TEST_F(SyncResilienceTest, TheSameLotReceivedOnBothComputersMergesAndTheRunsGoOn)
{
    joinBoth();
    const Product medicine = createProduct(QStringLiteral("Paracétamol 500 mg"));
    // A first lot, received before the two computers part, makes the medicine's record common.
    PharmacyService(*m_database)
        .receiveBatch(m_sessionA, { .productId = medicine.id, .batchNumber = QStringLiteral("L-01"),
                                    .expiryDate = QStringLiteral("2029-06-30"), .quantity = 1000 });
    // A goes first to put the medicine and its first lot on the server, then B fetches them. B's
    // receipt below names the medicine by its id and needs it locally.
    run(service());
    run(*m_secondSync);

    // Apart, each computer receives lot L-77 of the same medicine.
    const BatchDraft lot { .productId = medicine.id, .batchNumber = QStringLiteral("L-77"), .expiryDate = QStringLiteral("2030-01-31") };
    BatchDraft onA = lot;
    // The two quantities differ so that the total tells what happened: 1,000,000 or 500,000 would
    // mean a lost receipt, 2,000,000 or more one counted twice, and only 1,500,000 is right.
    onA.quantity = 1'000'000;
    BatchDraft onB = lot;
    onB.quantity = 500'000;
    const PharmacyBatch batchA = PharmacyService(*m_database).receiveBatch(m_sessionA, onA);
    const PharmacyBatch batchB = PharmacyService(*m_second).receiveBatch(m_sessionB, onB);
    // The lot with the lower id is the one expected to survive, and the checks below name batchA
    // as that lot. Were the ids the other way round they would test the wrong row, so the test
    // stops here.
    ASSERT_LT(batchA.id, batchB.id);

    // Three runs are needed: A sends its lot, B meets it and sends its own, and A's second run
    // brings B's part back. Each one must settle the pair by itself, hence no conflict at any
    // step.
    EXPECT_EQ(run(service()).conflicts, 0);
    EXPECT_EQ(run(*m_secondSync).conflicts, 0);
    EXPECT_EQ(run(service()).conflicts, 0);

    // On each computer: one lot, the first received, holding both receipts; the product's stock
    // moved on both: 1 + 1,000 + 500 units, none of them outside a lot.
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_TRUE(openConflicts(*database).empty());
        EXPECT_EQ(database->pharmacyBatches().findById(batchA.id)->quantity, 1'500'000);
        EXPECT_EQ(database->pharmacyBatches().findById(batchA.id)->initialQuantity, 1'500'000);
        // The losing lot is not deleted. Its row stays on both computers and points to the
        // survivor.
        EXPECT_EQ(database->pharmacyBatches().findById(batchB.id)->mergedInto, std::optional<QString>(batchA.id));
        // The movements must follow the lot: 1,000,000 from A's receipt plus 500,000 from B's,
        // both now under batchA. Had B's movement stayed under batchB, this sum would stop at
        // 1,000,000 while the lot's own quantity said otherwise.
        EXPECT_EQ(numberOf(*database,
                           QStringLiteral("SELECT sum(quantity_in - quantity_out) FROM pharmacy_batch_movements WHERE batch_id = ?"),
                           { batchA.id }),
                  1'500'000);
        EXPECT_EQ(InventoryService(*database).balanceOf(warehouseOf(*database), medicine.id), 1'501'000);
        EXPECT_EQ(BatchLedger(*database).unbatched(medicine.id), 0);
    }
    // Later changes still arrive, and no conflict comes back.
    CatalogService(*m_database).updateProduct(m_sessionA, medicine.id, draftOf(*m_database->products().findById(medicine.id), 750));
    EXPECT_EQ(run(service()).conflicts, 0);
    EXPECT_EQ(run(*m_secondSync).conflicts, 0);
    EXPECT_EQ(m_second->products().findById(medicine.id)->salePrice, 750);
    // A runs once more after B, so anything B sent in reply to the merge or the new price has come
    // back before the tables are compared.
    EXPECT_EQ(run(service()).conflicts, 0);
    expectAlike(QStringLiteral("pharmacy_batches"));
    expectAlike(QStringLiteral("pharmacy_batch_movements"));
}

// Page entries are judged one by one: an entry that cannot be read becomes a conflict of its own
// and does not hold back its neighbours.
TEST_F(SyncResilienceTest, AnUnreadableChangeInThePageIsAConflictAndTheRestArrives)
{
    setUpComputer();
    connectComputer();
    run(service());
    const QString first = newId();
    const QString second = newId();
    const QString template_ = templateProduct();
    // The two bad entries, one without a type and one that is not even an object, stand between
    // two good ones. A run that gave up at the first bad entry would store the first product but
    // miss the second.
    m_server->inject(accountEmail, nlohmann::json::array({
                                       change(QStringLiteral("product"), first, productPayloadLike(template_, first)),
                                       { { "entity_id", "no-type" }, { "payload", { { "name", "?" } } } },
                                       nlohmann::json("not a change"),
                                       change(QStringLiteral("product"), second, productPayloadLike(template_, second)),
                                   }));

    const SyncResult result = run(service());
    EXPECT_EQ(result.conflicts, 2);
    EXPECT_TRUE(m_database->products().findById(first));
    EXPECT_TRUE(m_database->products().findById(second));
    const std::vector<SyncConflict> open = openConflicts(*m_database);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(reasonOf(open[0]), QStringLiteral("Modification illisible."));
    EXPECT_EQ(reasonOf(open[1]), QStringLiteral("Modification illisible."));
    // The cursor moves past the unreadable entries too: with 12 entries in the log it reads 12. If
    // it stopped before them, every later run would fetch them again and record the same
    // conflicts.
    EXPECT_EQ(setting(SyncSettingKeys::cursor), QString::number(m_server->log(accountEmail).size()));
    // Nothing is asked again.
    EXPECT_EQ(run(service()).conflicts, 0);
}

TEST_F(SyncResilienceTest, PulledValuesPastTheBoundsAreConflictsAndNothingIsStored)
{
    setUpComputer();
    connectComputer();
    run(service());
    const QString template_ = templateProduct();
    // One field of an otherwise valid product, the value put in its place and the sentence the
    // conflict must carry.
    struct Hostile {
        const char* field;
        nlohmann::json value;
        QString reason;
    };
    const QString price = QStringLiteral("Valeur hors limites : Prix de vente.");
    // The values fail in different ways. 1e300 and the largest unsigned number do not fit a signed
    // 64-bit integer. 10^18 does fit, so only the field's own limit can stop it, and -5 is refused
    // for its sign alone. Numbers written as text are held to the same limits: "-1" gets the
    // bounds sentence.
    const std::vector<Hostile> cases {
        { "salePrice", 1e300, price },
        { "salePrice", std::numeric_limits<std::uint64_t>::max(), price },
        { "salePrice", 1'000'000'000'000'000'000LL, price },
        { "salePrice", "99999999999999999999999", price },
        { "salePrice", -1e16, price },
        { "salePrice", -5, price },
        { "purchasePrice", "-1", QStringLiteral("Valeur hors limites : Prix d'achat.") },
        { "minStock", std::numeric_limits<qint64>::max(), QStringLiteral("Valeur hors limites : Seuil d'alerte.") },
        { "createdAt", 1e300, QStringLiteral("Valeur hors limites : Créé le.") },
    };
    nlohmann::json changes = nlohmann::json::array();
    std::vector<QString> ids;
    for (const Hostile& hostile : cases) {
        const QString id = newId();
        nlohmann::ordered_json payload = productPayloadLike(template_, id);
        // Every case has its own product, valid but for this field, so each conflict can have only
        // one cause. Passing through text turns json into ordered_json and keeps large numbers as
        // they are.
        payload[hostile.field] = nlohmann::ordered_json::parse(hostile.value.dump());
        changes.push_back(change(QStringLiteral("product"), id, payload));
        ids.push_back(id);
    }
    // A stock movement of 2^63 − 1 thousandths into a known product.
    const QString movement = newId();
    // The movement points to a warehouse, an establishment, a product and a user that A really
    // has, so its quantity is the only thing left to refuse.
    const QString warehouse = warehouseOf(*m_database);
    const QString shop = m_database->connection().selectValue(QStringLiteral("SELECT id FROM establishments")).toString();
    changes.push_back(change(QStringLiteral("stock_movement"), movement,
                             { { "id", movement.toStdString() }, { "establishmentId", shop.toStdString() },
                               { "warehouseId", warehouse.toStdString() }, { "productId", template_.toStdString() },
                               { "movementType", "purchase" }, { "referenceType", "purchase" },
                               { "quantityIn", std::numeric_limits<qint64>::max() }, { "quantityOut", 0 },
                               { "unitCost", 0 }, { "movementDate", "2026-03-10T10:00:00Z" },
                               { "userId", m_database->connection().selectValue(QStringLiteral("SELECT id FROM users LIMIT 1")).toString().toStdString() },
                               { "version", 1 } }));
    m_server->inject(accountEmail, changes);
    const qint64 balanceBefore = InventoryService(*m_database).balanceOf(warehouse, template_);

    const SyncResult result = run(service());
    // Nine products and one movement make ten conflicts. The run returns normally although it
    // could store none of them.
    EXPECT_EQ(result.conflicts, int(cases.size()) + 1);
    const std::vector<SyncConflict> open = openConflicts(*m_database);
    ASSERT_EQ(open.size(), cases.size() + 1);
    // Conflicts come back in page order, so entry i belongs to case i. The size is asserted first
    // because the loop reads by index.
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(open[i].entityId, ids[i]);
        EXPECT_EQ(reasonOf(open[i]), cases[i].reason) << cases[i].field << " " << cases[i].value.dump();
        // One bad field refuses the whole product; it is not stored with the value cut down or
        // left out.
        EXPECT_FALSE(m_database->products().findById(ids[i]));
    }
    EXPECT_EQ(reasonOf(open.back()), QStringLiteral("Valeur hors limites : Quantité entrée."));
    EXPECT_EQ(numberOf(*m_database, QStringLiteral("SELECT count(*) FROM stock_movements WHERE id = ?"), { movement }), 0);
    EXPECT_EQ(InventoryService(*m_database).balanceOf(warehouse, template_), balanceBefore);
    // SQLite turns an integer addition that overflows into a floating-point number. A balance
    // whose type is no longer integer would show that the huge quantity had been added.
    EXPECT_EQ(numberOf(*m_database, QStringLiteral("SELECT count(*) FROM stock_balances WHERE typeof(quantity) <> 'integer'")), 0);
}

// When the answer is lost, the computer cannot know that the server already has its rows. They
// must stay in the queue and be sent again, and the server must recognise them.
TEST_F(SyncResilienceTest, APushWhoseAnswerIsCutIsNeitherAConflictNorDoubled)
{
    setUpComputer();
    connectComputer();
    run(service());
    m_sessionA = sessionFor(m_database->connection().selectValue(QStringLiteral("SELECT id FROM users LIMIT 1")).toString());
    std::vector<QString> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(createProduct(QStringLiteral("Article %1").arg(i)).id);

    // The server applies the batch; its answer never arrives whole.
    m_server->planAnswer(QStringLiteral("push"), { .cutAfter = 0 });
    // A cut answer ends the run with an exception, yet the reason is also stored, so it can still
    // be read afterwards.
    EXPECT_THROW(service().syncNow(), BusinessException);
    EXPECT_EQ(setting(SyncSettingKeys::lastError), QStringLiteral("La réponse du serveur OStrel a été coupée en route. Réessayez."));
    const SyncResult again = run(service());
    EXPECT_EQ(again.conflicts, 0);
    EXPECT_EQ(again.errors, QStringList());
    EXPECT_TRUE(openConflicts(*m_database).empty());
    EXPECT_EQ(service().pendingCount(), 0);
    const nlohmann::json log = m_server->log(accountEmail);
    // The server has seen each product twice, once in the cut push and once in the second run, but
    // its log holds one entry for each.
    for (const QString& id : ids)
        EXPECT_EQ(logCount(log, id), 1) << id.toStdString();
    // A run that ends well clears the error the earlier one left.
    EXPECT_FALSE(setting(SyncSettingKeys::lastError));
}

TEST_F(SyncResilienceTest, RowsLeftWithoutVerdictGoAgainInTheNextRunOnly)
{
    setUpComputer();
    connectComputer();
    run(service());
    m_sessionA = sessionFor(m_database->connection().selectValue(QStringLiteral("SELECT id FROM users LIMIT 1")).toString());
    for (int i = 0; i < 3; ++i)
        createProduct(QStringLiteral("Article %1").arg(i));
    // Counted before the run and not assumed to be three, since it is queue rows that matter here
    // and not products. With an empty queue the comparisons below would prove little.
    const int waiting = service().pendingCount();
    ASSERT_GT(waiting, 0);
    // Counts pushes over the server's whole life, so the test compares the figure before and after
    // a run.
    const auto pushes = [&] {
        int found = 0;
        for (const AccountServerRequest& request : m_server->requests())
            found += request.path.endsWith(QLatin1String("sync/push")) ? 1 : 0;
        return found;
    };
    const int pushesBefore = pushes();

    m_server->planAnswer(QStringLiteral("push"), { .dropAll = true });
    const SyncResult unanswered = run(service());
    // An answer without verdicts does not throw: the run ends and counts every waiting row as
    // failed. Sending them again at once could loop for as long as the server stays silent.
    EXPECT_EQ(unanswered.failed, waiting);
    EXPECT_EQ(pushes() - pushesBefore, 1) << "each row is sent once a run";
    EXPECT_EQ(numberOf(*m_database, QStringLiteral("SELECT max(retry_count) FROM sync_queue")), 1);

    const SyncResult normal = run(service());
    EXPECT_EQ(normal.sent, waiting);
    EXPECT_EQ(normal.conflicts, 0);
    EXPECT_EQ(service().pendingCount(), 0);
    EXPECT_TRUE(openConflicts(*m_database).empty());
    // Success adds no further try, and sent rows stay in the queue table: the maximum is still 1
    // although nothing is pending. Over an emptied table it would read 0.
    EXPECT_EQ(numberOf(*m_database, QStringLiteral("SELECT max(retry_count) FROM sync_queue")), 1);
}

TEST_F(SyncResilienceTest, AHugePageIsWrittenInSlicesAndAnEndlessHasMoreStops)
{
    setUpComputer();
    connectComputer();
    run(service());
    const QString template_ = templateProduct();
    nlohmann::json changes = nlohmann::json::array();
    for (int i = 0; i < 5000; ++i) {
        const QString id = newId();
        changes.push_back(change(QStringLiteral("product"), id, productPayloadLike(template_, id)));
    }
    m_server->inject(accountEmail, changes);
    const qint64 before = numberOf(*m_database, QStringLiteral("SELECT count(*) FROM products"));

    // Lets the server put all 5,000 products into a single page.
    m_server->planAnswer(QStringLiteral("pull"), { .limit = 5000 });
    const SyncResult big = run(service());
    EXPECT_EQ(big.received, 5000);
    EXPECT_EQ(numberOf(*m_database, QStringLiteral("SELECT count(*) FROM products")), before + 5000);
    // The position reached after the large page. The planned answers below repeat it, so the
    // server seems to have more while the cursor stands still.
    const QString cursor = *setting(SyncSettingKeys::cursor);

    // A server that always has more from the same cursor is asked once, and the run says so.
    const auto pulls = [&] {
        int found = 0;
        for (const AccountServerRequest& request : m_server->requests())
            found += request.path.endsWith(QLatin1String("sync/pull")) ? 1 : 0;
        return found;
    };
    const int pullsBefore = pulls();
    m_server->planAnswer(QStringLiteral("pull"),
                         { .status = 200,
                           .body = QString::fromStdString(nlohmann::json({ { "changes", nlohmann::json::array() },
                                                                           { "cursor", cursor.toLongLong() },
                                                                           { "has_more", true } })
                                                              .dump()),
                           .times = 1000 });
    const SyncResult endless = run(service());
    // An unchanged cursor has to end the run even though has_more is true. Without that rule the
    // run would go on through the thousand planned answers.
    EXPECT_EQ(pulls() - pullsBefore, 1);
    ASSERT_EQ(endless.errors.size(), 1);
    EXPECT_TRUE(endless.errors.front().startsWith(QStringLiteral("Réception arrêtée"))) << endless.errors.front().toStdString();
    // Stopping is not an exception: the run returns its result, and the same sentence is kept as
    // the last error.
    EXPECT_EQ(setting(SyncSettingKeys::lastError), endless.errors.front());
}

TEST_F(SyncResilienceTest, TheSameTableOpenedOnBothComputersMergesIntoTheFirstOrderWithoutAConflict)
{
    joinBoth();
    // Ten units in stock, enough for the one dish each computer takes.
    const Product dish = createProduct(QStringLiteral("Poulet DG"), 10000);
    const RestaurantTable table = RestaurantService(*m_database).createTable(m_sessionA, QStringLiteral("5"), 4, std::nullopt);
    // The dish and the table must reach B before the computers part, because B opens its order on
    // the same table id.
    run(service());
    run(*m_secondSync);

    // Apart, each computer opens table 5 and takes a dish.
    RestaurantService onA(*m_database);
    const RestaurantOrder orderA = onA.openOrder(m_sessionA, 2, table.id);
    onA.addItem(m_sessionA, orderA.id, dish.id);
    RestaurantService onB(*m_second);
    const RestaurantOrder orderB = onB.openOrder(m_sessionB, 3, table.id);
    onB.addItem(m_sessionB, orderB.id, dish.id);

    // The first order opened stays on both computers, with both dishes; nothing to settle.
    const QString survivor = std::min(orderA.id, orderB.id);
    // After the first round A still lacks what B sent last. The further rounds bring it over and
    // check that the merge, once made, does not come back as a conflict.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(run(service()).conflicts, 0);
        EXPECT_EQ(run(*m_secondSync).conflicts, 0);
    }
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_TRUE(openConflicts(*database).empty());
        // group_concat joins the ids of all open orders of the table with commas, so equality with
        // one id proves that exactly one order is open and that it is the right one.
        EXPECT_EQ(database->connection()
                      .selectValue(QStringLiteral("SELECT group_concat(id) FROM restaurant_orders WHERE table_id = ? AND status = 'open'"),
                                   { table.id })
                      .toString(),
                  survivor);
        // The dish from the losing order moves to the survivor as a line of its own; two lines of
        // the same dish are not folded into one.
        EXPECT_EQ(numberOf(*database, QStringLiteral("SELECT count(*) FROM restaurant_order_items WHERE order_id = ?"), { survivor }),
                  2);
    }
}
