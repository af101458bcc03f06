// Two or three computers of one shop through the stand-in account server, driven by a seeded
// random day: cash, mobile-money and credit sales, payments of what is due, returns, lots
// dispensed at every counter, dishes taken at one dining table, prices changed on several computers, computers offline and back,
// push answers cut after the server applied them, pulls cut during their page. After the
// conflicts are settled (some through the resolver, some dismissed with « Vu »), every
// synchronised table is the same on every computer row for row, every stored figure is its
// ledger's sum, nothing waits, and the computers are quiet within three runs.

#include "two_computers_fixture.h"

#include "features/customers/data/customer_service.h"
#include "features/pharmacy/data/pharmacy_service.h"
#include "features/restaurant/data/restaurant_service.h"
#include "features/retail/data/return_service.h"
#include "features/sync/data/sync_lists.h"

#include "core/database/generated/pharmacy_tables.h"
#include "core/database/generated/restaurant_tables.h"
#include "core/synchronization/ledger_totals.h"
#include "core/synchronization/sync_api_exception.h"

#include <QCryptographicHash>

#include <random>

namespace {

struct Computer {
    AppDatabase* database = nullptr;
    SyncService* engine = nullptr;
    AppSession session;
    bool online = true;
};

struct Shape {
    int computers;
    unsigned seed;
};

// Every synchronised table, row by row in id order: its number of rows and a digest of their
// values (date-times as instants).
std::map<QString, std::pair<qint64, QByteArray>> digestOf(AppDatabase& database)
{
    SyncApplier applier(database);
    std::map<QString, std::pair<qint64, QByteArray>> digests;
    for (Table* table : database.allTables()) {
        if (applier.tableFor(table->actualTableName()) != table)
            continue;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const SqlRows rows =
            database.customSelect(QStringLiteral("SELECT * FROM \"%1\" ORDER BY id").arg(table->actualTableName()));
        for (const SqlRow& row : rows) {
            for (const TableColumn& column : table->columns()) {
                // The sign-in on this computer, stamped without being sent.
                if (column.name == u"last_login_at")
                    continue;
                QVariant value = row.value(column.name);
                QString text = value.isNull() ? QStringLiteral("∅") : value.toString();
                if (column.type == ColumnType::DateTime && !value.isNull())
                    text = QString::number(DateTimeCodec::fromSql(value.toString()).toMSecsSinceEpoch());
                hash.addData(text.toUtf8());
                hash.addData(QByteArrayView("\x1f"));
            }
            hash.addData(QByteArrayView("\x1e"));
        }
        digests[table->actualTableName()] = { qint64(rows.size()), hash.result().toHex() };
    }
    return digests;
}

qint64 integer(AppDatabase& database, const QString& sql, const SqlParams& params = {})
{
    return database.connection().selectValue(sql, params).toLongLong();
}

} // namespace

class ShopConvergenceTest : public TwoComputersTest, public ::testing::WithParamInterface<Shape>
{
protected:
    void SetUp() override
    {
        TwoComputersTest::SetUp();
        const Sessions sessions = linkBoth();
        m_computers.push_back({ m_database.get(), &service(), sessions.a });
        m_computers.push_back({ m_second.get(), m_secondSync.get(), sessions.b });
        for (int extra = 2; extra < GetParam().computers; ++extra)
            addComputer();

        // The shop's day starts from what A set up: a product, a medicine with its lot, a
        // customer, the cash session.
        const AppSession& a = m_computers.front().session;
        ProductDraft soap;
        soap.name = QStringLiteral("Savon de Marseille");
        soap.salePrice = 500;
        soap.purchasePrice = 100;
        soap.initialStock = 1'000'000;
        m_product = CatalogService(*m_database).createProduct(a, soap).id;
        ProductDraft medicine;
        medicine.name = QStringLiteral("Paracétamol 500 mg");
        medicine.salePrice = 1000;
        medicine.purchasePrice = 400;
        m_medicine = CatalogService(*m_database).createProduct(a, medicine).id;
        PharmacyService(*m_database).saveMedicine(a, m_medicine, QStringLiteral("Paracétamol"), QStringLiteral("500 mg"),
                                                  std::nullopt, true, false, false);
        m_lot = PharmacyService(*m_database)
                    .receiveBatch(a, { .productId = m_medicine, .batchNumber = QStringLiteral("L-77"),
                                       .expiryDate = QStringLiteral("2031-12-31"), .quantity = 500'000 })
                    .id;
        m_customer = CustomerService(*m_database).create(a, { .fullName = QStringLiteral("Mme Ngo") }).id;
        m_table = RestaurantService(*m_database).createTable(a, QStringLiteral("5"), 4, std::nullopt).id;
        CashService(*m_database).open(a, 10'000);
        settleAndConverge();
    }

    void addComputer()
    {
        auto folder = std::make_unique<QTemporaryDir>();
        const AppDirectories directories(folder->path());
        directories.ensureCreated();
        auto database = std::make_unique<AppDatabase>(openDatabaseConnection(directories, QString::fromLatin1(two_computers::secondKey)));
        ReferenceDataSeeder(*database, m_registry).run();
        auto engine = std::make_unique<SyncService>(*database);
        engine->joinAccount(QStringLiteral("Caisse %1").arg(m_computers.size() + 1), accountEmail, accountPassword,
                            m_server->origin());
        const AppSession session =
            AuthService(*database, m_registry, PasswordHasher(4)).login(QStringLiteral("awa.admin"), QStringLiteral("secret123"));
        m_computers.push_back({ database.get(), engine.get(), session });
        m_extraFolders.push_back(std::move(folder));
        m_extraDatabases.push_back(std::move(database));
        m_extraEngines.push_back(std::move(engine));
    }

    // A run that may fail (a cut answer): what it did is kept, what it did not is done later.
    static void run(Computer& computer)
    {
        if (!computer.online)
            return;
        try {
            computer.engine->syncNow();
        } catch (const SyncApiException&) {
        }
    }

    // One thing a person does on one computer; refusals (a sale already paid meanwhile) are
    // part of the day.
    void act(std::mt19937& random, Computer& computer)
    {
        AppDatabase& database = *computer.database;
        const AppSession& session = computer.session;
        const auto pick = [&](int below) { return int(random() % unsigned(below)); };
        const auto line = [&](const QString& productId, qint64 price) {
            return CartLine { .productId = productId, .name = QStringLiteral("Article"), .quantity = 1000,
                              .unitPrice = price, .isStockable = true, .unitCost = 100 };
        };
        const auto method = [&](const char* code) { return methodOf(database, code); };
        try {
            switch (pick(11)) {
            case 0:
            case 1: {
                const qint64 price = 100 * (1 + pick(20));
                SalesService(database).checkout(
                    session, { .lines = { line(m_product, price) },
                               .payments = { { .paymentMethodId = method("cash"), .amount = price, .affectsCash = true } } });
                break;
            }
            case 2: {
                const qint64 price = 100 * (1 + pick(20));
                SalesService(database).checkout(session, { .lines = { line(m_product, price) },
                                                           .payments = { { .paymentMethodId = method("mobile_money"), .amount = price } } });
                break;
            }
            case 3:
                SalesService(database).checkout(session, { .lines = { line(m_product, 1000 * (1 + pick(3))) },
                                                           .customerId = m_customer });
                break;
            case 4: {
                const SqlRows due = database.customSelect(
                    QStringLiteral("SELECT id, balance_due FROM sales WHERE balance_due > 0 AND status IN "
                                   "('validated', 'partially_paid') ORDER BY id"));
                if (due.empty())
                    break;
                const SqlRow& sale = due[size_t(pick(int(due.size())))];
                const qint64 amount = std::min<qint64>(sale.at(1).toLongLong(), 100 * (1 + pick(10)));
                SalesService(database).paySale(session, sale.at(0).toString(),
                                               { { .paymentMethodId = method("mobile_money"), .amount = amount } });
                break;
            }
            case 5: {
                // A unit handed back here, whichever computer sold it, among the first lines sold (so
                // that another computer often takes the same unit back before they meet): only one
                // of the two returns stands.
                const SqlRows sold = database.customSelect(
                    QStringLiteral("SELECT i.id, i.sale_id FROM sale_items i JOIN sales s ON s.id = i.sale_id "
                                   "WHERE s.status IN ('validated', 'partially_paid', 'paid') AND i.product_id = ? "
                                   "AND i.quantity > (SELECT COALESCE(SUM(ri.quantity), 0) FROM sale_return_items ri "
                                   "JOIN sale_returns r ON r.id = ri.return_id WHERE ri.sale_item_id = i.id "
                                   "AND r.deleted_at IS NULL) ORDER BY s.sale_date, i.id LIMIT 2"),
                    { m_product });
                if (sold.empty())
                    break;
                const size_t chosen = size_t(pick(int(sold.size())));
                const SqlRow& item = sold[chosen];
                ReturnService(database).createReturn(session, { { .saleItemId = item.at(0).toString(), .quantity = 1000 } },
                                                     QStringLiteral("Défaut"), method("mobile_money"),
                                                     item.at(1).toString());
                // The first line sold is also handed back at another counter, before the two
                // computers meet (refused there when that computer already knows of the return).
                // Decided without a draw, so that the day's draws stay those of its seed.
                if (chosen == 0) {
                    Computer& other = m_computers[(size_t(&computer - m_computers.data()) + 1) % m_computers.size()];
                    if (!other.database->saleItems().findById(item.at(0).toString()))
                        break;
                    ReturnService(*other.database)
                        .createReturn(other.session, { { .saleItemId = item.at(0).toString(), .quantity = 1000 } },
                                      QStringLiteral("Défaut"), methodOf(*other.database, "mobile_money"), item.at(1).toString());
                }
                break;
            }
            case 6:
                PharmacyService(database).dispense(
                    session, { line(m_medicine, 1000) },
                    { { .paymentMethodId = method("mobile_money"), .amount = 1000 } }, std::nullopt);
                break;
            case 7: {
                const Product product = *database.products().findById(m_product);
                CatalogService(database).updateProduct(session, m_product, draftOf(product, 100 * (1 + pick(30))));
                break;
            }
            case 8:
                computer.online = !computer.online;
                break;
            case 9: {
                // A dish for table 5: its open order here, or a new one.
                RestaurantService restaurant(database);
                const SqlRows open = database.customSelect(
                    QStringLiteral("SELECT id FROM restaurant_orders WHERE table_id = ? AND status = 'open'"), { m_table });
                const QString order = open.empty() ? restaurant.openOrder(session, 2, m_table).id : open.front().at(0).toString();
                restaurant.addItem(session, order, m_product);
                if (pick(2) == 0)
                    restaurant.sendToKitchen(session, order);
                // An order of three dishes is billed here, and at another counter that knows it too,
                // before the two computers meet: only one of the two bills stands. Decided without
                // a draw, so that the day's draws stay those of its seed.
                const auto billOn = [&](AppDatabase& on, const AppSession& as) {
                    const qint64 due = integer(on, QStringLiteral("SELECT COALESCE(SUM(quantity * unit_price / 1000), 0) FROM "
                                                                  "restaurant_order_items WHERE order_id = ? AND sale_id IS NULL "
                                                                  "AND hotel_charge_id IS NULL AND preparation_status <> 'cancelled'"),
                                               { order });
                    if (due > 0)
                        RestaurantService(on).bill(as, order, std::nullopt,
                                                   { { .paymentMethodId = methodOf(on, "mobile_money"), .amount = due } });
                };
                if (integer(database, QStringLiteral("SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = ? "
                                                     "AND preparation_status <> 'cancelled'"),
                            { order })
                    >= 3) {
                    billOn(database, session);
                    Computer& other = m_computers[(size_t(&computer - m_computers.data()) + 1) % m_computers.size()];
                    const std::optional<RestaurantOrder> known = other.database->restaurantOrders().findById(order);
                    if (known && known->status == QStringLiteral("open"))
                        billOn(*other.database, other.session);
                }
                break;
            }
            default:
                // The answer cut is the one this run asks for: a push when something waits, else
                // the first pull page.
                if (computer.online && pick(3) == 0) {
                    if (computer.engine->pendingCount() > 0)
                        m_server->planAnswer(QStringLiteral("push"), { .cutAfter = 8 });
                    else
                        m_server->planAnswer(QStringLiteral("pull"), { .cutAfter = 40 });
                }
                run(computer);
                break;
            }
        } catch (const BusinessException&) {
        }
    }

    // Every open conflict settled as a person would: through the resolver, keeping either side,
    // or dismissed with « Vu » (also when the resolver refuses, saying why).
    void settle(std::mt19937& random)
    {
        for (Computer& computer : m_computers) {
            const std::vector<SyncConflict> open =
                computer.database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"), {}, QStringLiteral("rowid"));
            for (const SyncConflict& conflict : open) {
                // Settling one conflict may settle those that needed it.
                if (computer.database->syncConflicts().findById(conflict.id)->resolutionStatus != u"open")
                    continue;
                EXPECT_FALSE(conflict.localPayload.contains(QStringLiteral("constraint failed"))) << conflict.localPayload.toStdString();
                const int choice = int(random() % 3);
                if (choice < 2) {
                    try {
                        ConflictResolver resolver(*computer.database);
                        QSet<QString> keep;
                        if (choice == 1) {
                            for (const FieldDiff& diff : resolver.diff(conflict))
                                keep.insert(diff.column);
                        }
                        resolver.resolve(computer.session, conflict, keep);
                        continue;
                    } catch (const BusinessException&) {
                    }
                }
                SyncLists::markSeen(*computer.database, conflict.id, computer.session.user.id, QDateTime::currentDateTime());
            }
        }
    }

    qint64 openConflicts() const
    {
        qint64 open = 0;
        for (const Computer& computer : m_computers)
            open += integer(*computer.database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE resolution_status = 'open'"));
        return open;
    }

    // Everyone back online; runs round after round, settling what arises, until no conflict is left.
    void settleAndConverge(std::mt19937* random = nullptr)
    {
        for (Computer& computer : m_computers)
            computer.online = true;
        for (int round = 0; round < 6; ++round) {
            for (int pass = 0; pass < 2; ++pass)
                for (Computer& computer : m_computers)
                    run(computer);
            if (openConflicts() == 0) {
                // A last run, in which a rule applied on one computer may still tell a person
                // on another (a bill taken back), to be settled in turn.
                for (Computer& computer : m_computers)
                    run(computer);
                if (openConflicts() == 0)
                    return;
            }
            std::mt19937 fallback(round);
            settle(random ? *random : fallback);
        }
        for (Computer& computer : m_computers)
            run(computer);
    }

    // The columns of the table that differ between the first computer and `other`, row by row.
    QString differences(const QString& table, AppDatabase& other)
    {
        QStringList found;
        AppDatabase& first = *m_computers.front().database;
        for (const SqlRow& row : first.customSelect(QStringLiteral("SELECT id FROM \"%1\"").arg(table))) {
            const QString id = row.at(0).toString();
            if (other.customSelect(QStringLiteral("SELECT id FROM \"%1\" WHERE id = ?").arg(table), { id }).empty()) {
                found.append(id + QStringLiteral(" missing"));
                continue;
            }
            const auto mine = rowOf(first, table, id);
            const auto theirs = rowOf(other, table, id);
            for (const auto& [column, value] : mine)
                if (theirs.at(column) != value && column != u"last_login_at")
                    found.append(id.left(8) + u'.' + column + u' ' + value.toString() + QStringLiteral(" ≠ ")
                                 + theirs.at(column).toString());
        }
        return found.join(QStringLiteral("; "));
    }

    std::vector<Computer> m_computers;
    std::vector<std::unique_ptr<QTemporaryDir>> m_extraFolders;
    std::vector<std::unique_ptr<AppDatabase>> m_extraDatabases;
    std::vector<std::unique_ptr<SyncService>> m_extraEngines;
    QString m_product;
    QString m_medicine;
    QString m_lot;
    QString m_customer;
    QString m_table;
};

TEST_P(ShopConvergenceTest, EveryComputerEndsTheDayWithTheSameBooks)
{
    std::mt19937 random(GetParam().seed);
    for (int step = 0; step < 40; ++step)
        act(random, m_computers[random() % m_computers.size()]);
    settleAndConverge(&random);
    EXPECT_EQ(openConflicts(), 0);

    // Quiet within three runs: the last round neither sends nor receives anything.
    SyncResult last;
    for (int round = 0; round < 3; ++round) {
        last = {};
        for (Computer& computer : m_computers) {
            const SyncResult result = computer.engine->syncNow();
            EXPECT_EQ(result.errors, QStringList());
            last.sent += result.sent;
            last.received += result.received;
        }
    }
    EXPECT_EQ(last.sent + last.received, 0) << "still moving after three runs";

    const auto reference = digestOf(*m_computers.front().database);
    for (size_t i = 0; i < m_computers.size(); ++i) {
        AppDatabase& database = *m_computers[i].database;
        SCOPED_TRACE(QStringLiteral("computer %1").arg(i + 1).toStdString());
        if (i > 0) {
            const auto digests = digestOf(database);
            for (const auto& [table, digest] : reference) {
                if (digests.at(table) == digest)
                    continue;
                ADD_FAILURE() << table.toStdString() << " differs: " << differences(table, database).toStdString();
            }
        }
        EXPECT_EQ(m_computers[i].engine->pendingCount(), 0);
        // Stock balances are their movements; the lot is its ledger, and holds what was dispensed.
        EXPECT_EQ(integer(database, QStringLiteral(
                                        "SELECT COUNT(*) FROM stock_balances b WHERE b.quantity <> (SELECT COALESCE(SUM("
                                        "m.quantity_in - m.quantity_out), 0) FROM stock_movements m WHERE m.warehouse_id = "
                                        "b.warehouse_id AND m.product_id = b.product_id AND COALESCE(m.variant_id, '') = "
                                        "COALESCE(b.variant_id, ''))")),
                  0);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT quantity FROM pharmacy_batches WHERE id = ?"), { m_lot }),
                  integer(database, QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM pharmacy_batch_movements "
                                                   "WHERE batch_id = ?"),
                          { m_lot }));
        // Every stored total is its ledger's count: recounting them all changes nothing.
        const auto before = digestOf(database);
        database.transaction([&] {
            LedgerTotalsToRecount all;
            for (const LedgerTotal& total : ledgerTotals())
                for (const SqlRow& row : database.customSelect(QStringLiteral("SELECT id FROM \"%1\"").arg(total.table)))
                    all.note(total.table, row.at(0).toString(), ColumnValues {});
            all.recount(database);
        });
        EXPECT_EQ(digestOf(database), before) << "a stored total differs from its ledger";
        // A sale's balance is its total less what was paid and credited; no number twice.
        EXPECT_EQ(integer(database, QStringLiteral(
                                        "SELECT COUNT(*) FROM sales s WHERE s.status IN ('validated', 'partially_paid', 'paid') "
                                        "AND s.balance_due <> s.total_amount - (SELECT COALESCE(SUM(amount), 0) FROM "
                                        "sale_payments p WHERE p.sale_id = s.id AND p.amount > 0) - (SELECT COALESCE(SUM("
                                        "credited_amount), 0) FROM sale_returns r WHERE r.sale_id = s.id AND r.deleted_at IS NULL)")),
                  0);
        // A unit is handed back once: the returns that stand never pass what was sold, and a return
        // taken back leaves no refund in its sale.
        EXPECT_EQ(integer(database, QStringLiteral(
                                        "SELECT COUNT(*) FROM sale_items i WHERE i.quantity < (SELECT COALESCE(SUM("
                                        "ri.quantity), 0) FROM sale_return_items ri JOIN sale_returns r ON r.id = ri.return_id "
                                        "WHERE ri.sale_item_id = i.id AND r.deleted_at IS NULL)")),
                  0);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sale_returns r JOIN sale_payments p ON p.payment_id = "
                                                   "r.refund_payment_id WHERE r.deleted_at IS NOT NULL AND p.deleted_at IS NULL")),
                  0);
        // An order line is billed once: by a sale that stands, and one sale of its order at most.
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM restaurant_order_items l JOIN sales s ON s.id = l.sale_id "
                                                   "WHERE s.deleted_at IS NOT NULL")),
                  0);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM (SELECT l.order_id FROM restaurant_order_items l "
                                                   "JOIN sales s ON s.id = l.sale_id GROUP BY l.order_id "
                                                   "HAVING COUNT(DISTINCT s.id) > 1)")),
                  0);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sales s WHERE s.deleted_at IS NULL AND s.notes LIKE "
                                                   "'Table %' AND NOT EXISTS (SELECT 1 FROM restaurant_order_items l "
                                                   "WHERE l.sale_id = s.id)")),
                  0)
            << "a bill that stands holds its lines";
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM (SELECT invoice_number FROM sales GROUP BY "
                                                   "invoice_number HAVING COUNT(*) > 1)")),
                  0);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM (SELECT return_number FROM sale_returns GROUP BY "
                                                   "return_number HAVING COUNT(*) > 1)")),
                  0);
    }
    // Table 5 holds one open order at most, the same on every computer.
    for (const Computer& computer : m_computers)
        EXPECT_LE(integer(*computer.database, QStringLiteral("SELECT COUNT(*) FROM restaurant_orders WHERE table_id = ? "
                                                             "AND status = 'open'"),
                          { m_table }),
                  1);
    // The cash session expects its float and every cash movement of every till.
    EXPECT_EQ(integer(*m_database, QStringLiteral("SELECT expected_balance FROM cash_sessions")),
              10'000 + integer(*m_database, QStringLiteral("SELECT COALESCE(SUM(CASE WHEN transaction_type = 'in' THEN amount "
                                                           "ELSE -amount END), 0) FROM cash_transactions")));
}

namespace {

std::vector<Shape> shapes()
{
    std::vector<Shape> all;
    for (unsigned seed = 1; seed <= 30; ++seed)
        all.push_back({ 2, seed });
    for (unsigned seed = 101; seed <= 110; ++seed)
        all.push_back({ 3, seed });
    return all;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Days, ShopConvergenceTest, ::testing::ValuesIn(shapes()), [](const auto& info) {
    return std::to_string(info.param.computers) + "Computers_Seed" + std::to_string(info.param.seed);
});
