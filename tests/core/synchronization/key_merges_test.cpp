// Two computers apart that each write a row of one key (a lot number, a medicine's record, a
// product's reference or barcode, a shop's code and the other keys of the set-up): after the runs
// both hold the same rows, the row with the smaller id keeps the key, nothing written on either is
// lost, and no conflict is offered or comes back. Two sessions of one cashier opened apart as one
// computer (a copy of its database at work on another) both stay, with their money, until the
// person closes one, on either computer.

#include "two_computers_fixture.h"

#include "features/establishments/establishment_service.h"
#include "features/pharmacy/data/pharmacy_service.h"
#include "features/users/data/user_service.h"

#include "core/database/generated/finance_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/pharmacy_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/generated/trade_tables.h"
#include "core/database/tracked_writes.h"
#include "core/utils/ids.h"

#include <algorithm>
#include <functional>

class KeyMergesTest : public LinkedComputersTest
{
protected:
    void SetUp() override
    {
        LinkedComputersTest::SetUp();
        m_medicine = productOnA(QStringLiteral("Paracétamol 500 mg"), 1000, 400);
        converge();
    }

    // Three more rounds of runs on both: still quiet, and nothing comes back.
    void expectQuiet()
    {
        converge();
        EXPECT_EQ(openConflictCount(*m_database), 0);
        EXPECT_EQ(openConflictCount(*m_second), 0);
    }

    void dispenseOne(AppDatabase& database, const AppSession& session)
    {
        const CartLine line { .productId = m_medicine.id, .name = m_medicine.name, .quantity = 1000, .unitPrice = 1000,
                              .isStockable = true, .unitCost = 400 };
        PharmacyService(database).dispense(
            session, { line }, { { .paymentMethodId = methodOf(database, "mobile_money"), .amount = 1000 } }, std::nullopt);
    }

    Product m_medicine;
};

TEST_F(KeyMergesTest, OneLotReceivedOnTwoComputersBecomesTheFirstLotHoldingBothLedgers)
{
    PharmacyService(*m_database).saveMedicine(m_a, m_medicine.id, QStringLiteral("Paracétamol"), QStringLiteral("500 mg"),
                                              std::nullopt, true, false, false);
    converge();
    const BatchDraft lot { .productId = m_medicine.id, .batchNumber = QStringLiteral("L-77"),
                           .expiryDate = QStringLiteral("2031-12-31") };
    BatchDraft onA = lot;
    onA.quantity = 10'000;
    BatchDraft onB = lot;
    onB.quantity = 5'000;
    const PharmacyBatch first = PharmacyService(*m_database).receiveBatch(m_a, onA);
    const PharmacyBatch second = PharmacyService(*m_second).receiveBatch(m_b, onB);
    ASSERT_LT(first.id, second.id);
    dispenseOne(*m_second, m_b);
    converge();

    const auto expectLot = [&](qint64 held, qint64 received) {
        for (AppDatabase* database : { m_database.get(), m_second.get() }) {
            const PharmacyBatch kept = *database->pharmacyBatches().findById(first.id);
            EXPECT_EQ(kept.quantity, held);
            EXPECT_EQ(kept.initialQuantity, received);
            EXPECT_FALSE(kept.deletedAt);
            EXPECT_EQ(integer(*database, QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM pharmacy_batch_movements "
                                                        "WHERE batch_id = ?"),
                              { first.id }),
                      held);
            const PharmacyBatch merged = *database->pharmacyBatches().findById(second.id);
            EXPECT_EQ(merged.mergedInto, std::optional<QString>(first.id));
            EXPECT_EQ(merged.quantity, 0);
            EXPECT_EQ(merged.initialQuantity, 1) << "one figure everywhere, whichever version of it each computer saw";
            EXPECT_TRUE(merged.deletedAt);
            EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM pharmacy_batch_movements WHERE batch_id = ?"),
                              { second.id }),
                      0);
            EXPECT_EQ(InventoryService(*database).balanceOf(warehouseOf(*database), m_medicine.id), held);
            EXPECT_EQ(openConflictCount(*database), 0);
        }
        expectAlike(QStringLiteral("pharmacy_batches"));
        expectAlike(QStringLiteral("pharmacy_batch_movements"));
    };
    expectLot(14'000, 15'000);

    // Afterwards both counters dispense from the one lot, and a receipt of the number adds to it.
    dispenseOne(*m_database, m_a);
    dispenseOne(*m_second, m_b);
    BatchDraft again = lot;
    again.quantity = 1'000;
    EXPECT_EQ(PharmacyService(*m_second).receiveBatch(m_b, again).id, first.id);
    converge();
    expectLot(14'000 - 2'000 + 1'000, 16'000);
    expectQuiet();
}

TEST_F(KeyMergesTest, TwoRecordsOfOneMedicineKeepTheFirstOnBothComputers)
{
    const PharmacyProduct onA = PharmacyService(*m_database).saveMedicine(
        m_a, m_medicine.id, QStringLiteral("Paracétamol"), QStringLiteral("500 mg"), std::nullopt, true, false, false);
    const PharmacyProduct onB = PharmacyService(*m_second).saveMedicine(
        m_b, m_medicine.id, QStringLiteral("Acétaminophène"), QStringLiteral("500 mg"), std::nullopt, true, false, true);
    ASSERT_LT(onA.id, onB.id);
    converge();

    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        const std::vector<PharmacyProduct> records =
            database->pharmacyProducts().select(QStringLiteral("product_id = ?"), { m_medicine.id });
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records.front().id, onA.id);
        EXPECT_EQ(records.front().dci, std::optional<QString>(QStringLiteral("Paracétamol")));
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    expectAlike(QStringLiteral("pharmacy_products"));

    // The record that stays is the one both computers edit afterwards.
    PharmacyService(*m_second).saveMedicine(m_b, m_medicine.id, QStringLiteral("Paracétamol"), QStringLiteral("1 g"),
                                            std::nullopt, true, false, false);
    converge();
    EXPECT_EQ(m_database->pharmacyProducts().findById(onA.id)->dosage, std::optional<QString>(QStringLiteral("1 g")));
    expectAlike(QStringLiteral("pharmacy_products"));
    expectQuiet();
}

// Two products made apart with one reference and one barcode, each sold on its own computer:
// both stay with their sales and their stock; the first made keeps the reference and the
// barcode, the other takes them followed by the end of its id, alike on both computers.
TEST_F(KeyMergesTest, TwoProductsOfOneReferenceAndBarcodeKeepTheirSalesAndTheFirstKeepsTheKeys)
{
    ProductDraft draft;
    draft.name = QStringLiteral("Huile 1 L");
    draft.sku = QStringLiteral("REF-77");
    draft.barcode = QStringLiteral("3017620422003");
    draft.salePrice = 1500;
    draft.purchasePrice = 900;
    draft.initialStock = 10'000;
    const Product onA = CatalogService(*m_database).createProduct(m_a, draft);
    draft.name = QStringLiteral("Huile de palme 1 L");
    draft.initialStock = 4'000;
    const Product onB = CatalogService(*m_second).createProduct(m_b, draft);
    ASSERT_LT(onA.id, onB.id);
    const auto sellOne = [&](AppDatabase& database, const AppSession& session, const Product& product) {
        SalesService(database).checkout(
            session, { .lines = { { .productId = product.id, .name = product.name, .quantity = 1000, .unitPrice = 1500,
                                    .isStockable = true, .unitCost = 900 } },
                       .payments = { { .paymentMethodId = methodOf(database, "mobile_money"), .amount = 1500 } } });
    };
    sellOne(*m_database, m_a, onA);
    sellOne(*m_second, m_b, onB);
    converge();

    const QString tail = onB.id.right(4).toUpper();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        const Product first = *database->products().findById(onA.id);
        const Product second = *database->products().findById(onB.id);
        EXPECT_EQ(first.sku, std::optional<QString>(QStringLiteral("REF-77")));
        EXPECT_EQ(first.barcode, std::optional<QString>(QStringLiteral("3017620422003")));
        EXPECT_EQ(second.sku, std::optional<QString>(QStringLiteral("REF-77-") + tail));
        EXPECT_EQ(second.barcode, std::optional<QString>(QStringLiteral("3017620422003-") + tail));
        EXPECT_FALSE(second.deletedAt);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM products WHERE sku = 'REF-77' AND deleted_at IS NULL")), 1);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sale_items WHERE product_id IN (?, ?)"),
                          { onA.id, onB.id }),
                  2);
        EXPECT_EQ(InventoryService(*database).balanceOf(warehouseOf(*database), onA.id), 9'000);
        EXPECT_EQ(InventoryService(*database).balanceOf(warehouseOf(*database), onB.id), 3'000);
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    expectAlike(QStringLiteral("products"));
    expectAlike(QStringLiteral("sale_items"));

    // An edit of the second product on its own computer keeps the key it took.
    CatalogService(*m_second).updateProduct(m_b, onB.id, draftOf(*m_second->products().findById(onB.id), 1600));
    converge();
    EXPECT_EQ(m_database->products().findById(onB.id)->salePrice, 1600);
    EXPECT_EQ(m_database->products().findById(onB.id)->sku, std::optional<QString>(QStringLiteral("REF-77-") + tail));
    expectAlike(QStringLiteral("products"));
    expectQuiet();
}

TEST_F(KeyMergesTest, TwoSessionsOfOneCashierStayWithTheirCashUntilOneIsClosedOnEitherComputer)
{
    // B at work as A, so that both sessions are one computer's drawer of one register.
    AppSession asA = m_b;
    asA.deviceId = m_a.deviceId;
    const CashSession onA = CashService(*m_database).open(m_a, 0);
    const CashSession onB = CashService(*m_second).open(asA, 5'000);
    const auto sellCash = [&](AppDatabase& database, const AppSession& session, qint64 amount) {
        SalesService(database).checkout(
            session, { .lines = { { .productId = m_medicine.id, .name = m_medicine.name, .quantity = 1000, .unitPrice = amount,
                                    .isStockable = false, .unitCost = 0 } },
                       .payments = { { .paymentMethodId = methodOf(database, "cash"), .amount = amount, .affectsCash = true } } });
    };
    sellCash(*m_database, m_a, 500);
    sellCash(*m_second, asA, 1000);
    for (int round = 0; round < 3; ++round) {
        service().syncNow();
        m_secondSync->syncNow();
    }

    // Both sessions on both computers, each with its cash, and one conflict that says what to do.
    const QString reason = QStringLiteral("Une autre session de ce caissier est déjà ouverte sur la caisse « %1 » : "
                                          "clôturez l'une des deux.")
                               .arg(m_database->connection().selectValue(QStringLiteral("SELECT name FROM cash_registers")).toString());
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(database->cashSessions().findById(onA.id)->expectedBalance, 500);
        EXPECT_EQ(database->cashSessions().findById(onB.id)->expectedBalance, 6'000);
        const std::vector<SyncConflict> open = database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"));
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(QString::fromStdString(nlohmann::json::parse(open.front().localPayload.toStdString()).value("_error", "")),
                  reason);
        // « Comparer » says what is kept and how it settles, and leaves the conflict open.
        try {
            ConflictResolver(*database).resolve(database == m_database.get() ? m_a : m_b, open.front(), {});
            ADD_FAILURE() << "a kept session settled through the resolver";
        } catch (const BusinessException& refusal) {
            EXPECT_TRUE(refusal.message().startsWith(QStringLiteral("Les deux fiches « Session de caisse » sont gardées")))
                << refusal.message().toStdString();
            EXPECT_TRUE(refusal.message().contains(reason)) << refusal.message().toStdString();
        }
        EXPECT_EQ(openConflictCount(*database), 1);
    }
    expectAlike(QStringLiteral("cash_sessions"));
    expectAlike(QStringLiteral("cash_transactions"));

    // The cashier counts one drawer on B and closes its session: settled on both.
    const CashSession closed = CashService(*m_second).close(asA, CashService(*m_second).openSession(asA)->expectedBalance);
    converge();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(openConflictCount(*database), 0);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM cash_sessions WHERE status = 'open'")), 1);
        EXPECT_EQ(database->cashSessions().findById(closed.id)->difference, std::optional<qint64>(0));
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT SUM(amount) FROM cash_transactions WHERE transaction_type = 'in'")),
                  1'500);
    }
    expectAlike(QStringLiteral("cash_sessions"));
    expectAlike(QStringLiteral("cash_transactions"));
    expectQuiet();
}

// Two shops added apart, one on each computer, each given the next free code (EST02) there: after
// the runs, whichever computer runs first, both computers hold both shops under two codes, the
// shop with the smaller id keeping EST02 and the other EST03, with their warehouses, registers,
// modules, trades, methods and user links, and nothing refused.
class ShopsAddedApartTest : public LinkedComputersTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ShopsAddedApartTest, EndAsTwoShopsUnderTwoCodesOnBothWithWhatTheyHold)
{
    const Establishment north = EstablishmentService(*m_database).create(m_a, QStringLiteral("Boutique Nord"), {}, {}, false);
    const Establishment south = EstablishmentService(*m_second).create(m_b, QStringLiteral("Boutique Sud"), {}, {}, false);
    ASSERT_EQ(north.code, QStringLiteral("EST02"));
    ASSERT_EQ(south.code, QStringLiteral("EST02"));
    converge(5, GetParam());

    const QString first = std::min(north.id, south.id);
    const QString second = std::max(north.id, south.id);
    const QString source = m_a.establishment.id;
    const auto count = [](AppDatabase& database, const char* table, const QString& shop) {
        return integer(database, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE establishment_id = ? AND deleted_at IS NULL")
                                     .arg(QLatin1String(table)),
                       { shop });
    };
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(database->establishments().findById(first)->code, QStringLiteral("EST02"));
        EXPECT_EQ(database->establishments().findById(second)->code, QStringLiteral("EST03"));
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(DISTINCT code) FROM establishments WHERE deleted_at IS NULL")), 3);
        for (const auto& [shop, digits] : { std::pair { first, QStringLiteral("02") }, std::pair { second, QStringLiteral("03") } }) {
            EXPECT_EQ(database->connection()
                          .selectValue(QStringLiteral("SELECT code FROM warehouses WHERE establishment_id = ?"), { shop })
                          .toString(),
                      QStringLiteral("MAG") + digits);
            EXPECT_EQ(database->connection()
                          .selectValue(QStringLiteral("SELECT code FROM cash_registers WHERE establishment_id = ?"), { shop })
                          .toString(),
                      QStringLiteral("CAISSE") + digits);
            for (const char* table : { "establishment_modules", "establishment_activities", "payment_methods", "expense_categories" })
                EXPECT_EQ(count(*database, table, shop), count(*database, table, source)) << table;
            EXPECT_EQ(count(*database, "user_establishments", shop), 1);
        }
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    expectEveryTableAlike();

    // A shop added afterwards on either computer takes the next code on both.
    EXPECT_EQ(EstablishmentService(*m_second).create(m_b, QStringLiteral("Boutique Est"), {}, {}, false).code,
              QStringLiteral("EST04"));
    converge();
    EXPECT_EQ(openConflictCount(*m_database), 0);
    EXPECT_EQ(openConflictCount(*m_second), 0);
    expectAlike(QStringLiteral("establishments"));
}

INSTANTIATE_TEST_SUITE_P(Runs, ShopsAddedApartTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SecondRunsFirst" : "FirstRunsFirst"; });

namespace {

// One key of the set-up that two computers give two rows apart.
struct ApartKey {
    const char* name;
    const char* table;
    const char* column;  // the key's column a person reads
    QString key;         // the value both rows are given
    bool merged;         // one fact: only the row with the smaller id stays; else both, the other renamed
    // The key the row `id` that yields takes (for a row that stays under a key of its own).
    std::function<QString(const QString& id)> renamed;
};

QString followedByItsEnd(const QString& key, const QString& id, bool small)
{
    return key + u'-' + (small ? id.right(4).toLower() : id.right(4).toUpper());
}

const std::vector<ApartKey>& apartKeys()
{
    static const std::vector<ApartKey> keys {
        { "ShopCode", "establishments", "code", QStringLiteral("EST02"), false,
          [](const QString&) { return QStringLiteral("EST03"); } },
        { "MethodCode", "payment_methods", "code", QStringLiteral("wave"), false,
          [](const QString& id) { return followedByItsEnd(QStringLiteral("wave"), id, true); } },
        { "RoleCode", "roles", "code", QStringLiteral("magasinier"), false,
          [](const QString& id) { return followedByItsEnd(QStringLiteral("magasinier"), id, true); } },
        { "UserName", "users", "username", QStringLiteral("moussa"), false,
          [](const QString& id) { return followedByItsEnd(QStringLiteral("moussa"), id, true); } },
        { "PackagingBarcode", "product_packagings", "barcode", QStringLiteral("3017620422010"), false,
          [](const QString& id) { return followedByItsEnd(QStringLiteral("3017620422010"), id, false); } },
        { "RolePermission", "role_permissions", "permission_id", {}, true, {} },
        { "UserShopLink", "user_establishments", "user_id", {}, true, {} },
        { "ShopActivity", "establishment_activities", "activity_type_id", {}, true, {} },
    };
    return keys;
}

} // namespace

// Each key of the set-up given two rows apart, one on each computer, whichever computer runs
// first: after five rounds one row holds the key on both, the other holds a key of its own or is
// merged into it, both computers alike, and no conflict is left. A row left under a made-up key
// is told on both until a person gives it a key of its own.
class SetUpKeysApartTest : public LinkedComputersTest, public ::testing::WithParamInterface<std::tuple<size_t, bool>>
{
protected:
    const ApartKey& apart() const { return apartKeys().at(std::get<0>(GetParam())); }

    // What both rows need, made on A and synchronised: a product to pack, a user to link, and the
    // role and right, or the trade, the shop lacks.
    void prepare()
    {
        m_product = productOnA(QStringLiteral("Eau minérale 1,5 L"), 400, 250).id;
        UsersCompanion user = UsersCompanion::insert(newId(), m_a.organization.id, QStringLiteral("Fatou Ndiaye"),
                                                     QStringLiteral("fatou"), QStringLiteral("$2b$04$none"));
        m_user = TrackedWrites(*m_database).insert(m_database->users(), user, m_a.deviceId, QStringLiteral("user")).id;
        converge();
        m_role = m_database->connection().selectValue(QStringLiteral("SELECT id FROM roles WHERE code = 'cashier'")).toString();
        m_permission = m_database->connection()
                           .selectValue(QStringLiteral("SELECT id FROM permissions WHERE id NOT IN (SELECT permission_id FROM "
                                                       "role_permissions WHERE role_id = ?) ORDER BY id LIMIT 1"),
                                        { m_role })
                           .toString();
        m_activity = m_database->connection()
                         .selectValue(QStringLiteral("SELECT id FROM activity_types WHERE id NOT IN (SELECT activity_type_id "
                                                     "FROM establishment_activities WHERE establishment_id = ?) ORDER BY id LIMIT 1"),
                                      { m_a.establishment.id })
                         .toString();
        ASSERT_FALSE(m_role.isEmpty());
        ASSERT_FALSE(m_permission.isEmpty());
        ASSERT_FALSE(m_activity.isEmpty());
    }

    // The row of the key made on `database`, as a person there makes it (`n`: 1 on A, 2 on B).
    QString make(AppDatabase& database, const AppSession& session, int n)
    {
        TrackedWrites writes(database);
        const QString table = QLatin1String(apart().table);
        const QString device = session.deviceId;
        if (table == u"establishments")
            return EstablishmentService(database).create(session, QStringLiteral("Boutique %1").arg(n), {}, {}, false).id;
        if (table == u"users") {
            const NewUser user { .fullName = QStringLiteral("Moussa %1").arg(n), .password = QStringLiteral("secret123"),
                                 .roleId = m_role, .username = apart().key };
            return UserService(database, PasswordHasher(4)).create(session, user).id;
        }
        if (table == u"payment_methods")
            return writes
                .insert(database.paymentMethods(),
                        PaymentMethodsCompanion::insert(newId(), session.establishment.id, QStringLiteral("Wave %1").arg(n), apart().key),
                        device, QStringLiteral("payment_method"))
                .id;
        if (table == u"roles")
            return writes
                .insert(database.roles(),
                        RolesCompanion::insert(newId(), session.organization.id, apart().key, QStringLiteral("Magasinier %1").arg(n)),
                        device, QStringLiteral("role"))
                .id;
        if (table == u"product_packagings") {
            ProductPackagingsCompanion packaging =
                ProductPackagingsCompanion::insert(newId(), m_product, QStringLiteral("Pack de %1").arg(6 * n), 6'000 * n);
            packaging.barcode = std::optional<QString>(apart().key);
            return writes.insert(database.productPackagings(), packaging, device, QStringLiteral("product_packaging")).id;
        }
        if (table == u"role_permissions")
            return writes
                .insert(database.rolePermissions(), RolePermissionsCompanion::insert(newId(), m_role, m_permission), device,
                        QStringLiteral("role_permission"))
                .id;
        if (table == u"user_establishments")
            return writes
                .insert(database.userEstablishments(),
                        UserEstablishmentsCompanion::insert(newId(), m_user, session.establishment.id, m_role), device,
                        QStringLiteral("user_establishment"))
                .id;
        return writes
            .insert(database.establishmentActivities(),
                    EstablishmentActivitiesCompanion::insert(newId(), session.establishment.id, m_activity), device,
                    QStringLiteral("establishment_activity"))
            .id;
    }

    // Whether the row that yields is left under a made-up key (a shop takes the next code instead).
    bool madeUp() const { return !apart().merged && QLatin1String(apart().table) != u"establishments"; }

    // The open notices of rows left under a made-up key: id, row, reason.
    static SqlRows notices(AppDatabase& database)
    {
        return database.customSelect(
            QStringLiteral("SELECT id, entity_id, json_extract(local_payload, '$._error') FROM sync_conflicts WHERE "
                           "resolution_status = 'open' AND json_type(local_payload, '$._made_up_key') = 'text'"));
    }
    // The open conflicts beside those notices: a notice is no difference to settle.
    static qint64 conflictsBesideNotices(AppDatabase& database)
    {
        return openConflictCount(database) - qint64(notices(database).size());
    }

    // The key a person gives the row that yields.
    QString ownKey() const
    {
        return QLatin1String(apart().table) == u"product_packagings" ? QStringLiteral("3017620422027") : apart().key + u'2';
    }
    void rename(AppDatabase& database, const AppSession& session, const QString& id)
    {
        TrackedWrites writes(database);
        const QString table = QLatin1String(apart().table);
        const QString device = session.deviceId;
        if (table == u"users") {
            UsersCompanion change;
            change.username = ownKey();
            writes.update(database.users(), id, change, device, QStringLiteral("user"));
        } else if (table == u"payment_methods") {
            PaymentMethodsCompanion change;
            change.code = ownKey();
            writes.update(database.paymentMethods(), id, change, device, QStringLiteral("payment_method"));
        } else if (table == u"roles") {
            RolesCompanion change;
            change.code = ownKey();
            writes.update(database.roles(), id, change, device, QStringLiteral("role"));
        } else {
            ProductPackagingsCompanion change;
            change.barcode = std::optional<QString>(ownKey());
            writes.update(database.productPackagings(), id, change, device, QStringLiteral("product_packaging"));
        }
    }

    QString m_product;
    QString m_user;
    QString m_role;
    QString m_permission;
    QString m_activity;
};

TEST_P(SetUpKeysApartTest, OneRowHoldsTheKeyOnBothAndNoConflictIsLeft)
{
    prepare();
    const QString onA = make(*m_database, m_a, 1);
    const QString onB = make(*m_second, m_b, 2);
    converge(5, std::get<1>(GetParam()));

    const QString first = std::min(onA, onB);
    const QString second = std::max(onA, onB);
    const QString table = QLatin1String(apart().table);
    const QString column = QLatin1String(apart().column);
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        const auto held = [&](const QString& id) {
            return database->connection()
                .selectValue(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE id = ?").arg(column, table), { id });
        };
        ASSERT_TRUE(held(first).isValid()) << "the row with the smaller id stays";
        if (!apart().key.isEmpty()) {
            EXPECT_EQ(held(first).toString(), apart().key);
        }
        if (apart().merged) {
            EXPECT_FALSE(held(second).isValid()) << "one fact, kept once";
        } else {
            EXPECT_EQ(held(second).toString(), apart().renamed(second)) << "the other under a key of its own";
            EXPECT_FALSE(integer(*database, QStringLiteral("SELECT deleted_at IS NOT NULL FROM \"%1\" WHERE id = ?").arg(table),
                                 { second }));
        }
        EXPECT_EQ(conflictsBesideNotices(*database), 0);
        // A row left under a made-up key is told, once, on both: which row, which key.
        const SqlRows told = notices(*database);
        if (!madeUp()) {
            EXPECT_TRUE(told.empty());
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told.front().at(1).toString(), second);
        const QString reason = told.front().at(2).toString();
        EXPECT_TRUE(reason.contains(QStringLiteral("« %1 »").arg(apart().key))
                    && reason.contains(QStringLiteral("« %1 »").arg(apart().renamed(second))))
            << reason.toStdString();
    }
    expectEveryTableAlike();
    // Quiet afterwards: nothing comes back.
    converge();
    EXPECT_EQ(conflictsBesideNotices(*m_database), 0);
    EXPECT_EQ(conflictsBesideNotices(*m_second), 0);
    if (!madeUp())
        return;
    EXPECT_EQ(notices(*m_database).size(), 1u);
    EXPECT_EQ(notices(*m_second).size(), 1u);

    // The person gives it a key of its own on A: the notice closes on both, and nothing is left.
    rename(*m_database, m_a, second);
    converge();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(openConflictCount(*database), 0);
        EXPECT_EQ(database->connection()
                      .selectValue(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE id = ?").arg(column, table), { second })
                      .toString(),
                  ownKey());
    }
    expectEveryTableAlike();
}

INSTANTIATE_TEST_SUITE_P(Keys, SetUpKeysApartTest, ::testing::Combine(::testing::Range<size_t>(0, 8), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(apartKeys().at(std::get<0>(info.param)).name)
                                 + (std::get<1>(info.param) ? "_SecondRunsFirst" : "_FirstRunsFirst");
                         });
