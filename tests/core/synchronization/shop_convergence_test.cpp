// Two, three or four computers of one shop through the stand-in account server, driven by a seeded
// random day: cash, mobile-money and credit sales, payments of what is due, returns, lots
// dispensed at every counter, one lot number received and one reference made on several, dishes taken at one dining table
// and changed at the other counters, prices changed on several computers, computers offline and back,
// push answers cut after the server applied them, pulls cut during their page; and what happens
// once whichever computers make it, each made on one computer or on two apart: a sale, an
// expense and a purchase cancelled, goods sent by another shop received, a quote and a work
// order invoiced, a month's pay paid, an employee's day marked; a credit sale cancelled at one
// counter while paid at another, a table's order billed at one while cancelled at another;
// tables and rooms booked; shops added apart, each given the next free code there; a held ticket
// taken up and finished at two tills before they meet, told on every computer. After the
// conflicts are settled (some through the resolver, some dismissed with « Vu »), every
// synchronised table is the same on every computer row for row, every stored figure is its
// ledger's sum, nothing waits, and the computers are quiet within three runs.

#include "two_computers_fixture.h"

#include "features/customers/data/customer_service.h"
#include "features/establishments/establishment_service.h"
#include "features/establishments/shop_transfer_service.h"
#include "features/expenses/data/expense_service.h"
#include "features/hotel/data/hotel_service.h"
#include "features/pharmacy/data/pharmacy_service.h"
#include "features/production/data/production_service.h"
#include "features/purchases/data/purchase_service.h"
#include "features/restaurant/data/restaurant_service.h"
#include "features/retail/data/retail_service.h"
#include "features/retail/data/return_service.h"
#include "features/services/data/services_service.h"
#include "features/staff/data/staff_service.h"
#include "features/suppliers/data/supplier_service.h"
#include "features/sync/data/sync_lists.h"
#include "features/workshop/data/workshop_service.h"

#include "core/database/generated/hotel_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/pharmacy_tables.h"
#include "core/database/generated/restaurant_tables.h"
#include "core/database/generated/retail_tables.h"
#include "core/database/generated/services_tables.h"
#include "core/database/generated/staff_tables.h"
#include "core/database/generated/workshop_tables.h"
#include "core/database/database_error.h"
#include "core/synchronization/rules/ledger_totals.h"
#include "core/synchronization/sync_api_exception.h"

#include "core/utils/calendar_day.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <signal.h>

#include <algorithm>
#include <functional>
#include <random>

namespace {

// Table bookings and room reservations are among the day's operations.
constexpr bool kBookings = true;
// One slot (a table's evening, a room's night) is also booked at the next counter before the two
// computers meet: both bookings are kept, each computer with its notice.
constexpr bool kBookSlotsTwice = true;

// The sale or expense cancelled on two computers may be one a one-time change made (a quote's
// sale, a month's salary), maybe on two computers apart, each numbering it its own way, and
// maybe sent by one of them before the other cancels its own.
constexpr bool kCancelTwiceWhatWasMadeTwice = true;

// A purchase cancelled on one computer is received, paid or returned on another before they
// meet: the goods in and the money out stand, and the purchase ends received (or ordered and
// paid) on every computer, its conflict settled either way.
constexpr bool kReceiveWhatWasCancelledApart = true;

// The second computer killed while it pulls pages of three changes, also on a day when one unit
// was handed back at two counters apart: the yielding return's refund, lines and stock come in
// pages apart from the return, some in the run after the kill, and every computer takes it back
// alike (ReturnInPagesTest shows it in its fewest steps).
constexpr bool kKillWhileAReturnIsTakenBack = true;

// A credit sale paid here is cancelled at the next counter before they meet: the cancellation
// stands everywhere, and what was paid on it apart is money to give back, told.
constexpr bool kCancelWhatIsPaidElsewhere = true;

// A table's order is, on the days of an even seed, billed here while the next counter cancels it
// before they meet: the bill stands everywhere, the cancellation yields with a notice.
constexpr bool kCancelWhatIsBilledElsewhere = true;

// A cart put aside at one till is, later in the day, taken up and finished at two tills before
// they meet: both sales stand, and every computer tells the person, naming both.
constexpr bool kTakeUpAHeldTicketTwice = true;

struct Computer {
    AppDatabase* database = nullptr;
    SyncService* engine = nullptr;
    AppSession session;
    bool online = true;
    // This till's cash session, and the cash its drawer took in (less what it paid out) since.
    QString cashSession;
    qint64 drawer = 0;
    // The bookings this computer made: each takes a slot of its own (its position among the
    // computers and this count), so that none meets another computer's unless booked twice.
    int bookings = 0;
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
        // customer; and from a cash session at every till.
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
        for (Computer& computer : m_computers)
            computer.cashSession = CashService(*computer.database).open(computer.session, 10'000).id;
        m_supplier = SupplierService(*m_database).create(a, { .name = QStringLiteral("Grossiste du Port") }).id;
        // A production order, to be completed on two computers apart during the day.
        ProductDraft flowers;
        flowers.name = QStringLiteral("Fleurs d'hibiscus");
        flowers.purchasePrice = 2000;
        flowers.initialStock = 100'000;
        ProductDraft juice;
        juice.name = QStringLiteral("Jus de bissap 1 l");
        juice.salePrice = 1500;
        const QString juiceId = CatalogService(*m_database).createProduct(a, juice).id;
        ProductionService production(*m_database);
        production.saveBom(a, { .productId = juiceId, .outputQuantity = 1000,
                                .lines = { { CatalogService(*m_database).createProduct(a, flowers).id, 500 } } });
        m_production = production.createOrder(a, QString(), QStringLiteral("2026-03-10"), juiceId, 4000).id;
        // Another shop of the business, with the products of this one, to send goods to; an
        // employee on the payroll since before the months paid; a room to reserve.
        m_shop = a.establishment.id;
        m_otherShop = EstablishmentService(*m_database)
                          .create(a, QStringLiteral("Boutique Nord"), QStringLiteral("Douala"), QString(), true)
                          .id;
        m_employee = StaffService(*m_database)
                         .saveEmployee(a, { .fullName = QStringLiteral("Awa Diop"), .hireDate = QStringLiteral("2025-01-06"),
                                            .baseSalary = 100'000 })
                         .id;
        if (kBookings)
            m_room = HotelService(*m_database)
                         .createRoom(a, 2, std::nullopt, QStringLiteral("101"), 20'000, QStringLiteral("Double"))
                         .id;
        settleAndConverge();
    }

    // This shop's payment method and default warehouse, beside the other shop's.
    QString methodOf(AppDatabase& database, const char* code) const
    {
        return database.connection()
            .selectValue(QStringLiteral("SELECT id FROM payment_methods WHERE code = ? AND establishment_id = ?"),
                         { QString::fromLatin1(code), m_shop })
            .toString();
    }
    QString warehouseOf(AppDatabase& database) const
    {
        return database.connection()
            .selectValue(QStringLiteral("SELECT id FROM warehouses WHERE is_default = 1 AND establishment_id = ?"), { m_shop })
            .toString();
    }

    // The computer after this one, where a change made here is made again before they meet.
    Computer& nextOf(const Computer& computer)
    {
        return m_computers[(size_t(&computer - m_computers.data()) + 1) % m_computers.size()];
    }

    // What happens once whichever computers make it, made here and, by a draw, at the next
    // counter too before the two computers meet; refusals there (it already knows the change, or
    // not the thing changed) are part of the day.
    void oneTimeChanges(std::mt19937& random, Computer& computer)
    {
        AppDatabase& database = *computer.database;
        const AppSession& session = computer.session;
        const auto pick = [&](int below) { return int(random() % unsigned(below)); };
        Computer& next = nextOf(computer);
        const bool twice = pick(2) == 0;
        // Here, then at the next counter when drawn; a refusal on one leaves the other to try.
        const auto onBoth = [&](const std::function<void(Computer&)>& change) {
            for (Computer* on : { &computer, &next }) {
                if (on == &next && (!twice || &next == &computer))
                    break;
                try {
                    change(*on);
                } catch (const BusinessException&) {
                }
            }
        };
        switch (pick(kBookings ? 7 : 5)) {
        case 0: {
            // Goods the other shop was sent are received there, on the computer that works for it
            // at the moment; none on the way: some soap sent.
            const SqlRows sent = database.customSelect(
                QStringLiteral("SELECT id FROM stock_transfers WHERE status = 'in_transit' ORDER BY transfer_date, id LIMIT 1"));
            if (sent.empty()) {
                ShopTransferService(database).send(session, { { m_product, 1000 * (1 + pick(3)) } }, m_otherShop);
                break;
            }
            const QString transfer = sent.front().at(0).toString();
            onBoth([&](Computer& on) {
                AppSession there = on.session;
                there.establishment = on.database->establishments().existingById(m_otherShop);
                if (on.database->stockTransfers().findById(transfer))
                    ShopTransferService(*on.database).receive(there, transfer);
            });
            break;
        }
        case 1: {
            // The oldest quote not invoiced is invoiced (paid in cash or by mobile money); none: one made.
            const SqlRows open = database.customSelect(QStringLiteral(
                "SELECT id, total_amount FROM service_quotes WHERE sale_id IS NULL AND status IN ('draft', 'sent', 'accepted') "
                "AND deleted_at IS NULL ORDER BY created_at, id LIMIT 1"));
            if (open.empty()) {
                ServicesService(database).saveQuote(
                    session, { .customerId = m_customer,
                               .title = QStringLiteral("Entretien"),
                               .validUntil = CalendarDay::add(CalendarDay::of(QDateTime::currentDateTime()), 30),
                               .lines = { { .productId = m_product, .quantity = 1000 * (1 + pick(3)), .unitPrice = 500 } } });
                break;
            }
            const QString quote = open.front().at(0).toString();
            const qint64 total = open.front().at(1).toLongLong();
            const bool cash = pick(2) == 0;
            onBoth([&](Computer& on) {
                if (!on.database->serviceQuotes().findById(quote))
                    return;
                const PaymentInput paid { .paymentMethodId = methodOf(*on.database, cash ? "cash" : "mobile_money"),
                                          .amount = total, .affectsCash = cash };
                const CheckoutResult invoiced = ServicesService(*on.database).invoiceQuote(on.session, quote, { paid });
                if (cash)
                    m_cashOnce.push_back(invoiced.sale.id);
            });
            break;
        }
        case 2: {
            // The oldest work order finished is delivered and invoiced; none: one taken in for a
            // part and finished here.
            const SqlRows done = database.customSelect(QStringLiteral(
                "SELECT id, total_amount FROM work_orders WHERE status = 'completed' ORDER BY received_at, id LIMIT 1"));
            if (done.empty()) {
                WorkshopService workshop(database);
                const WorkOrder order =
                    workshop.createOrder(session, { .customerId = m_customer, .description = QStringLiteral("Montage") });
                workshop.addItem(session, order.id, m_product, 1000 * (1 + pick(2)), 400);
                workshop.start(session, order.id);
                workshop.complete(session, order.id);
                break;
            }
            const QString order = done.front().at(0).toString();
            const qint64 total = done.front().at(1).toLongLong();
            onBoth([&](Computer& on) {
                if (on.database->workOrders().findById(order))
                    WorkshopService(*on.database)
                        .deliver(on.session, order,
                                 { { .paymentMethodId = methodOf(*on.database, "mobile_money"), .amount = total } });
            });
            break;
        }
        case 3: {
            // One of the first months of the year paid to the employee, by transfer.
            const QString period = QStringLiteral("2026-0%1").arg(1 + pick(6));
            onBoth([&](Computer& on) {
                StaffService staff(*on.database);
                staff.pay(on.session, staff.compute(on.session, m_employee, period), methodOf(*on.database, "transfer"));
            });
            break;
        }
        case 4: {
            // One of five days of the employee marked, maybe differently at the next counter.
            const QString day = QStringLiteral("2026-11-0%1").arg(1 + pick(5));
            const QStringList statuses { QStringLiteral("present"), QStringLiteral("absent"), QStringLiteral("half") };
            const QString status = statuses.at(pick(3));
            const QString other = pick(2) == 0 ? status : statuses.at(pick(3));
            onBoth([&](Computer& on) {
                StaffService(*on.database).mark(on.session, m_employee, day, &on == &computer ? status : other,
                                                { .checkIn = pick(2) == 0 });
            });
            break;
        }
        case 5: {
            // Table 5 booked for an evening of this computer's own (maybe the same one at the next
            // counter), or the oldest booking still booked cancelled here and maybe there.
            const SqlRows booked = database.customSelect(QStringLiteral(
                "SELECT id FROM restaurant_reservations WHERE status = 'booked' AND deleted_at IS NULL "
                "ORDER BY reserved_at, id LIMIT 1"));
            if (!booked.empty() && pick(3) == 0) {
                const QString booking = booked.front().at(0).toString();
                onBoth([&](Computer& on) {
                    if (on.database->restaurantReservations().findById(booking))
                        RestaurantService(*on.database).closeBooking(on.session, booking, QStringLiteral("Empêchement"),
                                                                     QStringLiteral("cancelled"));
                });
                break;
            }
            const QDateTime evening(ownDay(computer), QTime(19, 30));
            bookSlot(computer, twice, [&](Computer& on) {
                return RestaurantService(*on.database)
                    .createBooking(on.session, { .customerName = QStringLiteral("M. Eto'o"), .phone = QStringLiteral("699112233"),
                                                 .covers = 2, .reservedAt = evening, .tableId = m_table })
                    .id;
            });
            break;
        }
        default: {
            // Room 101 reserved for a night of this computer's own (maybe the same one there).
            const QDate night = ownDay(computer);
            bookSlot(computer, twice, [&](Computer& on) {
                return HotelService(*on.database)
                    .createReservation(on.session, { .customerId = m_customer, .roomId = m_room,
                                                     .checkIn = night.toString(Qt::ISODate),
                                                     .checkOut = night.addDays(1).toString(Qt::ISODate) })
                    .id;
            });
            break;
        }
        }
    }

    // A day for the next booking this computer makes, no other computer's: each computer counts
    // its bookings in a range of days of its own, from the day after tomorrow.
    QDate ownDay(Computer& computer)
    {
        const qint64 position = &computer - m_computers.data();
        return QDate::currentDate().addDays(2 + 100 * position + computer.bookings++);
    }

    // A slot booked here, and at the next counter too when `twice` and the slots may be booked
    // twice apart; every booking made is kept.
    void bookSlot(Computer& computer, bool twice, const std::function<QString(Computer&)>& book)
    {
        Computer& next = nextOf(computer);
        m_booked.push_back(book(computer));
        if (!kBookSlotsTwice || !twice || &next == &computer)
            return;
        try {
            m_booked.push_back(book(next));
        } catch (const BusinessException&) {
        }
    }

    // The production order completed here and at the next counter, each with its own figures,
    // wherever it is still open and its output not come in yet.
    void completeOnTwo(Computer& computer)
    {
        Computer& other = m_computers[(size_t(&computer - m_computers.data()) + 1) % m_computers.size()];
        for (Computer* on : { &computer, &other }) {
            try {
                ProductionService(*on->database)
                    .complete(on->session, m_production, {}, 100 * (on == &computer ? 1 : 2), 0, on == &computer ? 4000 : 3500);
            } catch (const BusinessException&) {
            }
        }
    }

    // The oldest sale paid in full and the oldest expense that this computer and the next both
    // hold are cancelled on both, before they meet: each is undone once. Refusals (a sale with a
    // return, no open session) are part of the day.
    void cancelOnTwo(Computer& computer)
    {
        Computer& other = m_computers[(size_t(&computer - m_computers.data()) + 1) % m_computers.size()];
        // The first row of `table` by `order` that matches `where` on both computers.
        const auto oldest = [&](const char* table, const char* where, const char* order) {
            const QString sql = QStringLiteral("SELECT id FROM %1 WHERE %2").arg(QLatin1String(table), QLatin1String(where));
            for (const SqlRow& row : computer.database->customSelect(sql + QStringLiteral(" ORDER BY ") + QLatin1String(order))) {
                const QString id = row.at(0).toString();
                if (!other.database->customSelect(sql + QStringLiteral(" AND id = ?"), { id }).empty())
                    return id;
            }
            return QString();
        };
        const QString sale = oldest("sales", kCancelTwiceWhatWasMadeTwice ? "status = 'paid'" : "status = 'paid' AND "
                                    "substr(id, 15, 1) <> '5'", "sale_date, id");
        const QString expense = oldest("expenses", kCancelTwiceWhatWasMadeTwice ? "status <> 'cancelled'" : "status <> "
                                       "'cancelled' AND substr(id, 15, 1) <> '5'", "expense_date, id");
        for (const QString& id : { sale, expense }) {
            if (!id.isEmpty())
                m_cancelledOnTwo.push_back(id);
        }
        for (Computer* on : { &computer, &other }) {
            try {
                if (!sale.isEmpty())
                    SalesService(*on->database).cancel(on->session, sale, QStringLiteral("Erreur de saisie"));
            } catch (const BusinessException&) {
            }
            try {
                if (!expense.isEmpty())
                    ExpenseService(*on->database).cancel(on->session, expense, QStringLiteral("Erreur de saisie"));
            } catch (const BusinessException&) {
            }
        }
    }

    void addComputer()
    {
        JoinedComputer joined = joinComputer(QStringLiteral("Caisse %1").arg(m_computers.size() + 1));
        m_computers.push_back({ joined.database.get(), joined.engine.get(), joined.session });
        m_extraFolders.push_back(std::move(joined.folder));
        m_extraDatabases.push_back(std::move(joined.database));
        m_extraEngines.push_back(std::move(joined.engine));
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
            if (pick(4) == 0) {
                stockAndPurchases(random, computer);
                return;
            }
            if (pick(8) == 0) {
                cashAndExpenses(random, computer);
                return;
            }
            if (pick(3) == 0) {
                oneTimeChanges(random, computer);
                return;
            }
            switch (pick(13)) {
            case 0:
            case 1: {
                const qint64 price = 100 * (1 + pick(20));
                SalesService(database).checkout(
                    session, { .lines = { line(m_product, price) },
                               .payments = { { .paymentMethodId = method("cash"), .amount = price, .affectsCash = true } } });
                computer.drawer += price;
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
                const size_t chosen = size_t(pick(int(due.size())));
                const SqlRow& sale = due[chosen];
                const qint64 amount = std::min<qint64>(sale.at(1).toLongLong(), 100 * (1 + pick(10)));
                SalesService(database).paySale(session, sale.at(0).toString(),
                                               { { .paymentMethodId = method("mobile_money"), .amount = amount } });
                // The first sale due is cancelled at the next counter meanwhile (refused there when
                // it cannot be). Decided without a draw, so that the day's draws stay those of its seed.
                Computer& other = nextOf(computer);
                if (kCancelWhatIsPaidElsewhere && chosen == 0 && &other != &computer
                    && other.database->sales().findById(sale.at(0).toString())) {
                    try {
                        SalesService(*other.database).cancel(other.session, sale.at(0).toString(), QStringLiteral("Erreur"));
                        m_cancelledWhilePaid.push_back(sale.at(0).toString());
                    } catch (const BusinessException&) {
                    }
                }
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
                    m_returnedTwice = true;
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
                const bool sent = pick(2) == 0;
                if (sent)
                    restaurant.sendToKitchen(session, order);
                changeLinesElsewhere(computer, sent);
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
                } else if (kCancelWhatIsBilledElsewhere && GetParam().seed % 2 == 0) {
                    // On the days of an even seed, the order is billed here while the next counter
                    // that knows it open cancels it, before they meet.
                    Computer& other = nextOf(computer);
                    const std::optional<RestaurantOrder> known = other.database->restaurantOrders().findById(order);
                    if (&other != &computer && known && known->status == QStringLiteral("open")) {
                        billOn(database, session);
                        RestaurantService(*other.database).cancelOrder(other.session, order, QStringLiteral("Client parti"));
                    }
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
                changeLinesElsewhere(computer);
                break;
            case 11:
                actOnKey(random, computer, /*lot=*/true);
                break;
            case 12:
                actOnKey(random, computer, /*lot=*/false);
                break;
            }
        } catch (const BusinessException&) {
        }
    }

    // Every other counter changes the portions of a waiting line of the table's open order it
    // holds, maybe one that yields to another whose owner moves it meanwhile; when `kitchen` (this
    // computer has just sent the order's waiting lines to the kitchen), it sends them there too,
    // maybe lines the two computers both hold waiting. Decided without a draw, so that the day's
    // draws stay those of its seed.
    void changeLinesElsewhere(const Computer& computer, bool kitchen = false)
    {
        for (Computer& other : m_computers) {
            if (&other == &computer)
                continue;
            try {
                const SqlRows waiting = other.database->customSelect(
                    QStringLiteral("SELECT l.id, l.quantity, l.order_id FROM restaurant_order_items l JOIN restaurant_orders o "
                                   "ON o.id = l.order_id WHERE o.table_id = ? AND o.status = 'open' AND "
                                   "l.preparation_status = 'pending' AND l.sale_id IS NULL ORDER BY l.id LIMIT 1"),
                    { m_table });
                if (waiting.empty())
                    continue;
                const qint64 portions = waiting.front().at(1).toLongLong();
                RestaurantService there(*other.database);
                there.setPendingQuantity(other.session, waiting.front().at(0).toString(), portions < 3000 ? portions + 1000 : 1000);
                if (kitchen)
                    there.sendToKitchen(other.session, waiting.front().at(2).toString());
            } catch (const BusinessException&) {
            }
        }
    }

    // What several computers of the shop may each do once apart: lot L-88 received (a new lot,
    // or more of the one this computer knows), or oil of reference REF-77 made unless this
    // computer knows one, and one sold.
    void actOnKey(std::mt19937& random, Computer& computer, bool lot)
    {
        AppDatabase& database = *computer.database;
        const AppSession& session = computer.session;
        const auto pick = [&](int below) { return int(random() % unsigned(below)); };
        try {
            if (lot) {
                PharmacyService(database).receiveBatch(session, { .productId = m_medicine, .batchNumber = QStringLiteral("L-88"),
                                                                  .expiryDate = QStringLiteral("2032-06-30"),
                                                                  .quantity = 1000 * (1 + pick(5)) });
                return;
            }
            ProductDraft oil;
            oil.name = QStringLiteral("Huile 1 L");
            oil.sku = QStringLiteral("REF-77");
            oil.barcode = QStringLiteral("3017620422003");
            oil.salePrice = 1500;
            oil.initialStock = 100'000;
            try {
                CatalogService(database).createProduct(session, oil);
            } catch (const BusinessException&) {
            }
            const SqlRows oils = database.customSelect(
                QStringLiteral("SELECT id FROM products WHERE sku LIKE 'REF-77%' AND deleted_at IS NULL ORDER BY id"));
            if (oils.empty())
                return;
            const CartLine line { .productId = oils[size_t(pick(int(oils.size())))].at(0).toString(), .name = QStringLiteral("Huile"),
                                  .quantity = 1000, .unitPrice = 1500, .isStockable = true, .unitCost = 100 };
            SalesService(database).checkout(
                session, { .lines = { line }, .payments = { { .paymentMethodId = methodOf(database, "mobile_money"), .amount = 1500 } } });
        } catch (const BusinessException&) {
        }
    }

    // The goods side of the day: purchases ordered, received and returned in parts and paid in
    // parts on every computer at once, losses and stock counts.
    void stockAndPurchases(std::mt19937& random, Computer& computer)
    {
        AppDatabase& database = *computer.database;
        const AppSession& session = computer.session;
        const auto pick = [&](int below) { return int(random() % unsigned(below)); };
        PurchaseService purchases(database);
        const SqlRows listed = database.customSelect(
            QStringLiteral("SELECT p.id, i.id, i.quantity_ordered - i.quantity_received, i.quantity_received - "
                           "i.quantity_returned, p.total_amount - p.paid_amount FROM purchases p JOIN purchase_items i "
                           "ON i.purchase_id = p.id WHERE p.status <> 'cancelled' ORDER BY p.id"));
        // While a purchase cancelled on one computer may not be received or paid on another, the
        // purchases cancelled today are left alone.
        SqlRows open;
        for (const SqlRow& row : listed) {
            if (kReceiveWhatWasCancelledApart || !m_cancelledPurchases.contains(row.at(0).toString()))
                open.push_back(row);
        }
        const SqlRow* purchase = open.empty() ? nullptr : &open[size_t(pick(int(open.size())))];
        switch (open.empty() ? 0 : pick(9)) {
        case 0:
            purchases.createOrder(session, { { m_product, 1000 * (2 + pick(8)), 100 } }, QString(), m_supplier);
            break;
        case 1:
        case 6:
            if (purchase && purchase->at(2).toLongLong() > 0)
                purchases.receive(session, purchase->at(0).toString(),
                                  { { purchase->at(1).toString(), std::min<qint64>(purchase->at(2).toLongLong(), 1000 * (1 + pick(3))) } });
            break;
        case 2:
            if (purchase && purchase->at(3).toLongLong() > 0)
                purchases.returnItems(session, purchase->at(0).toString(), { { purchase->at(1).toString(), 1000 } },
                                      QStringLiteral("Abîmé"));
            break;
        case 3:
        case 7:
            if (purchase && purchase->at(4).toLongLong() > 0)
                purchases.pay(session, purchase->at(0).toString(), std::min<qint64>(purchase->at(4).toLongLong(), 100 * (1 + pick(5))),
                              methodOf(database, "mobile_money"), QString());
            break;
        case 4:
            InventoryService(database).recordLoss(session, m_product, 1000 * (1 + pick(3)), QStringLiteral("Casse"));
            break;
        case 8: {
            // A purchase ordered by mistake: the latest one still only ordered that the next
            // counter holds too (one ordered here and sent there first, when there is none) is
            // cancelled here and, before they meet, cancelled there too, or received there.
            Computer& next = nextOf(computer);
            if (&next == &computer)
                break;
            const auto latest = [&] {
                for (const SqlRow& row : database.customSelect(
                         QStringLiteral("SELECT id FROM purchases WHERE status = 'ordered' AND received_amount = 0 AND "
                                        "paid_amount = 0 ORDER BY created_at DESC, id DESC"))) {
                    if (next.database->purchases().findById(row.at(0).toString()))
                        return row.at(0).toString();
                }
                return QString();
            };
            QString id = latest();
            if (id.isEmpty()) {
                purchases.createOrder(session, { { m_product, 1000 * (1 + pick(3)), 100 } }, QString(), m_supplier);
                run(computer);
                run(next);
                id = latest();
            }
            if (id.isEmpty())
                break;
            purchases.cancel(session, id, QStringLiteral("Commande en double"));
            m_cancelledPurchases.insert(id);
            try {
                switch (pick(3)) {
                case 0:
                    PurchaseService(*next.database).cancel(next.session, id, QStringLiteral("Commande en double"));
                    break;
                case 1: {
                    if (!kReceiveWhatWasCancelledApart)
                        break;
                    const SqlRows lines = next.database->customSelect(
                        QStringLiteral("SELECT id, quantity_ordered FROM purchase_items WHERE purchase_id = ?"), { id });
                    PurchaseService(*next.database)
                        .receive(next.session, id, { { lines.front().at(0).toString(), lines.front().at(1).toLongLong() } });
                    break;
                }
                default:
                    break;
                }
            } catch (const BusinessException&) {
            }
            break;
        }
        default: {
            const qint64 off = 1000 * (pick(5) - 2);
            InventoryService(database).adjustToCount(
                session, InventoryService(database).balanceOf(warehouseOf(database), m_product) + off, m_product,
                QStringLiteral("Inventaire"));
            // A count that finds the medicine's shelf empty, emptying its lots while other
            // counters dispense from them. Decided without a draw, so that the day's draws stay
            // those of its seed.
            if (off == -2000)
                InventoryService(database).adjustToCount(session, 0, m_medicine, QStringLiteral("Inventaire"));
            break;
        }
        }
    }

    // Money that leaves or enters this till's cash session outside sales, on every till at once.
    void cashAndExpenses(std::mt19937& random, Computer& computer)
    {
        AppDatabase& database = *computer.database;
        const auto pick = [&](int below) { return int(random() % unsigned(below)); };
        const qint64 amount = 100 * (1 + pick(10));
        switch (pick(3)) {
        case 0:
            ExpenseService(database).create(computer.session, { .amount = amount, .description = QStringLiteral("Transport"),
                                                                .paymentMethodId = methodOf(database, "cash") });
            computer.drawer -= amount;
            break;
        case 1:
            ExpenseService(database).create(computer.session, { .amount = amount, .description = QStringLiteral("Crédit téléphone"),
                                                                .paymentMethodId = methodOf(database, "mobile_money") });
            break;
        default: {
            const bool cashIn = pick(2) == 0;
            CashService(database).manualMovement(computer.session, amount, QStringLiteral("Fond de caisse"), cashIn);
            computer.drawer += cashIn ? amount : -amount;
            break;
        }
        }
    }

    // The second computer's run done by a program of its own, killed while it pulls its pages
    // (a page of a few changes at a time, so that some are written and one is cut in the middle);
    // the computer then opens its database again and goes on. What the kill cut is pulled again.
    void killDuringARun(std::mt19937& random)
    {
        Computer& computer = m_computers[1];
        if (!computer.online)
            return;
        m_secondSync.reset();
        m_second.reset();
        // Pages of three changes, each a little late; what the kill leaves of them serves later runs.
        m_server->planAnswer(QStringLiteral("pull"), { .delayMs = 20, .times = 4, .limit = 3 });
        const size_t pullsBefore = pulls();
        QProcess child;
        child.start(QStringLiteral(SYNC_RUN_CHILD), { m_secondFolder.path(), QString::fromLatin1(two_computers::secondKey) });
        EXPECT_TRUE(child.waitForStarted());
        // Killed after one to three pages were asked for (at the latest after three seconds),
        // unless the run ends by itself first.
        const size_t pages = 1 + random() % 3;
        QElapsedTimer waited;
        waited.start();
        while (pulls() < pullsBefore + pages && child.state() == QProcess::Running && waited.elapsed() < 3000)
            QThread::msleep(2);
        QThread::msleep(random() % 25);
        if (child.state() == QProcess::Running)
            ::kill(pid_t(child.processId()), SIGKILL);
        EXPECT_TRUE(child.waitForFinished(30000));

        const AppDirectories directories(m_secondFolder.path());
        m_second = std::make_unique<AppDatabase>(openDatabaseConnection(directories, QString::fromLatin1(two_computers::secondKey)));
        EXPECT_EQ(m_second->customSelect(QStringLiteral("PRAGMA integrity_check")).front().at(0).toString(), QStringLiteral("ok"));
        m_secondSync = std::make_unique<SyncService>(*m_second);
        computer.database = m_second.get();
        computer.engine = m_secondSync.get();
    }

    size_t pulls()
    {
        size_t count = 0;
        for (const AccountServerRequest& request : m_server->requests())
            count += request.path.contains(QStringLiteral("sync/pull")) ? 1 : 0;
        return count;
    }

    // The rules every computer's books keep at the end of the day, beside the stored totals.
    static void expectTheBooksHold(AppDatabase& database)
    {
        // A sale's total is its lines less its discount; what it was paid is what its payments say.
        EXPECT_EQ(integer(database, QStringLiteral(
                                        "SELECT COUNT(*) FROM sales s WHERE s.subtotal <> (SELECT COALESCE(SUM(line_total), 0) "
                                        "FROM sale_items i WHERE i.sale_id = s.id) OR s.total_amount <> s.subtotal - "
                                        "s.discount_amount OR s.paid_amount <> (SELECT COALESCE(SUM(amount), 0) FROM "
                                        "sale_payments p WHERE p.sale_id = s.id AND p.amount > 0)")),
                  0);
        // No document number twice in the organisation.
        const char* numbers[][2] = { { "sales", "invoice_number" },         { "invoices", "invoice_number" },
                                     { "sale_returns", "return_number" },   { "purchases", "purchase_number" },
                                     { "expenses", "expense_number" },      { "restaurant_orders", "order_number" } };
        for (const auto& [table, column] : numbers)
            EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM (SELECT \"%2\" FROM \"%1\" WHERE \"%2\" IS NOT NULL "
                                                       "GROUP BY \"%2\" HAVING COUNT(*) > 1)")
                                            .arg(QString::fromLatin1(table), QString::fromLatin1(column))),
                      0)
                << table << "." << column;
        // A purchase line never returns more than it received, nor receives more than it ordered.
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM purchase_items WHERE quantity_returned > "
                                                   "quantity_received OR quantity_received > quantity_ordered")),
                  0);
        // No conflict left open; nothing waits to be sent.
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE resolution_status = 'open'")), 0);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sync_queue WHERE status NOT IN ('synced', 'conflict')")),
                  0);
    }

    // What happens once, once on this computer whichever computers made it.
    void expectOnceChangesHeld(AppDatabase& database) const
    {
        const auto none = [&](const char* sql, const char* what) {
            EXPECT_EQ(integer(database, QString::fromUtf8(sql)), 0) << what;
        };
        // One payslip per employee and month, each with its one salary expense of its net.
        none("SELECT COUNT(*) FROM (SELECT 1 FROM payslips WHERE deleted_at IS NULL GROUP BY employee_id, period "
             "HAVING COUNT(*) > 1)",
             "a month paid twice");
        none("SELECT COUNT(*) FROM payslips p WHERE p.deleted_at IS NULL AND p.net_pay > 0 AND NOT EXISTS (SELECT 1 FROM "
             "expenses e WHERE e.id = p.expense_id AND e.amount = p.net_pay AND e.deleted_at IS NULL)",
             "a payslip without its expense");
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM expenses WHERE description LIKE 'Salaire %' "
                                                   "AND deleted_at IS NULL")),
                  integer(database, QStringLiteral("SELECT COUNT(*) FROM payslips WHERE net_pay > 0 AND deleted_at IS NULL")))
            << "one salary expense per month paid";
        EXPECT_LE(integer(database, QStringLiteral("SELECT COUNT(*) FROM expense_categories WHERE name = 'Salaires et avances' "
                                                   "AND establishment_id = ?"),
                          { m_shop }),
                  1);
        // One attendance row per employee and day.
        none("SELECT COUNT(*) FROM (SELECT 1 FROM staff_attendance WHERE deleted_at IS NULL GROUP BY employee_id, day "
             "HAVING COUNT(*) > 1)",
             "a day marked in two rows");
        // An invoiced quote, or a delivered work order, holds one sale, which stands; no other
        // sale names it.
        none("SELECT COUNT(*) FROM service_quotes q WHERE q.deleted_at IS NULL AND (q.status = 'invoiced') <> (q.sale_id IS "
             "NOT NULL) OR (q.sale_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM sales s WHERE s.id = q.sale_id AND "
             "s.deleted_at IS NULL))",
             "an invoiced quote without its sale");
        none("SELECT COUNT(*) FROM sales s WHERE s.deleted_at IS NULL AND s.notes LIKE 'Devis %' AND NOT EXISTS (SELECT 1 "
             "FROM service_quotes q WHERE q.sale_id = s.id)",
             "a second sale of a quote");
        none("SELECT COUNT(*) FROM work_orders o WHERE (o.status = 'delivered') <> (o.sale_id IS NOT NULL) OR (o.sale_id IS "
             "NOT NULL AND NOT EXISTS (SELECT 1 FROM sales s WHERE s.id = o.sale_id AND s.deleted_at IS NULL))",
             "a delivered work order without its sale");
        none("SELECT COUNT(*) FROM sales s WHERE s.deleted_at IS NULL AND s.notes LIKE 'Ordre de travail %' AND NOT EXISTS "
             "(SELECT 1 FROM work_orders o WHERE o.sale_id = s.id)",
             "a second sale of a work order");
        // An invoiced quote's sale holds each of its lines once, and its total; a work order's
        // parts leave stock once, through the order, whichever computer delivered it.
        none("SELECT COUNT(*) FROM service_quotes q JOIN sales s ON s.id = q.sale_id WHERE s.total_amount <> q.total_amount "
             "OR (SELECT COUNT(*) FROM sale_items i WHERE i.sale_id = s.id) <> (SELECT COUNT(*) FROM service_quote_items l "
             "WHERE l.quote_id = q.id AND l.deleted_at IS NULL)",
             "a quote's sale other than its lines once");
        none("SELECT COUNT(*) FROM work_order_items i JOIN work_orders o ON o.id = i.work_order_id WHERE o.status = "
             "'delivered' AND i.is_stockable = 1 AND i.issued_quantity <> CASE WHEN i.status = 'cancelled' THEN 0 "
             "ELSE i.quantity END",
             "a delivered part out of stock other than once");
        // Goods sent leave once, and come in once when received, none before.
        none("SELECT COUNT(*) FROM stock_transfers t WHERE (SELECT COALESCE(SUM(quantity), 0) FROM stock_transfer_items i "
             "WHERE i.transfer_id = t.id AND i.deleted_at IS NULL) <> (SELECT COALESCE(SUM(m.quantity_out), 0) FROM "
             "stock_movements m WHERE m.reference_id = t.id AND m.movement_type = 'transfer_out') OR (SELECT "
             "COALESCE(SUM(quantity), 0) FROM stock_transfer_items i WHERE i.transfer_id = t.id AND i.deleted_at IS NULL) "
             "* (t.status = 'received') <> (SELECT COALESCE(SUM(m.quantity_in), 0) FROM stock_movements m WHERE "
             "m.reference_id = t.id AND m.movement_type = 'transfer_in')",
             "goods sent or received other than once");
        // A cancelled purchase holds nothing received and nothing paid: one received or paid on
        // another computer while cancelled on this one is not cancelled.
        none("SELECT COUNT(*) FROM purchases p WHERE status = 'cancelled' AND (received_amount <> 0 OR paid_amount <> 0 "
             "OR EXISTS (SELECT 1 FROM purchase_items i WHERE i.purchase_id = p.id AND i.quantity_received > 0))",
             "a cancelled purchase received or paid");
        // Every booking made is kept; without bookings of one slot twice, none meets another.
        for (const QString& booking : m_booked)
            EXPECT_EQ(integer(database, QStringLiteral("SELECT (SELECT COUNT(*) FROM restaurant_reservations WHERE id = ?1 AND "
                                                       "deleted_at IS NULL) + (SELECT COUNT(*) FROM hotel_reservations WHERE "
                                                       "id = ?1 AND deleted_at IS NULL)"),
                              { booking }),
                      1)
                << "booking " << booking.toStdString() << " dropped";
        if (!kBookSlotsTwice) {
            none("SELECT COUNT(*) FROM restaurant_reservations a JOIN restaurant_reservations b ON a.table_id = b.table_id AND "
                 "a.id < b.id AND a.reserved_at = b.reserved_at WHERE a.status = 'booked' AND b.status = 'booked'",
                 "two bookings of one evening");
            none("SELECT COUNT(*) FROM hotel_reservations a JOIN hotel_reservations b ON a.room_id = b.room_id AND a.id < b.id "
                 "AND a.check_in < b.check_out AND b.check_in < a.check_out WHERE a.status = 'confirmed' AND b.status = "
                 "'confirmed'",
                 "two reservations of one night");
        }
    }

    // Every open conflict settled as a person would: through the resolver, keeping either side,
    // or dismissed with « Vu » where it is offered (also when the resolver refuses, saying why).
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
                // Open with a reason: a French refusal, or fields the person can choose between.
                EXPECT_TRUE(conflict.localPayload.contains(QStringLiteral("\"_error\""))
                            || !ConflictResolver(*computer.database).diff(conflict).empty())
                    << conflict.entityType.toStdString() << " " << conflict.localPayload.toStdString();
                const int choice = int(random() % 3);
                ConflictResolver resolver(*computer.database);
                // « Vu » only where it is offered: where it leaves both computers alike.
                const bool seen = resolver.seenKeepsAlike(conflict);
                if (choice == 2 && seen) {
                    SyncLists::markSeen(*computer.database, conflict.id, computer.session.user.id, QDateTime::currentDateTime());
                    continue;
                }
                // A refused choice is followed by what the refusal says: the other side, or « Vu »
                // where it is offered; else it stays for the next round (what it needs may come).
                bool settled = false;
                for (int attempt = 0; attempt < 2 && !settled; ++attempt) {
                    const bool keepMine = (choice == 1) != (attempt == 1);
                    try {
                        QSet<QString> keep;
                        if (keepMine) {
                            for (const FieldDiff& diff : resolver.diff(conflict))
                                keep.insert(diff.column);
                        }
                        resolver.resolve(computer.session, conflict, keep);
                        settled = true;
                    } catch (const BusinessException&) {
                    }
                }
                if (!settled && seen)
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

    // Shops added apart before the computers meet, each given the next free code where it is
    // added: on this computer and the next, and on each other computer by a draw of a generator of
    // their own (so that the day's draws stay those of its seed).
    void addShopsApart(const Computer& computer)
    {
        std::mt19937 draw(GetParam().seed * 7919u + 17u);
        const size_t here = size_t(&computer - m_computers.data());
        for (size_t i = 0; i < m_computers.size(); ++i) {
            const bool drawn = draw() % 2 == 0;
            if (i != here && i != (here + 1) % m_computers.size() && !drawn)
                continue;
            Computer& adding = m_computers[i];
            m_shopsAdded.push_back(EstablishmentService(*adding.database)
                                       .create(adding.session, QStringLiteral("Boutique %1").arg(i + 3), QString(), QString(), false)
                                       .id);
        }
    }

    // A cart of soap put aside on this computer, to be taken up later in the day.
    void holdATicket(Computer& computer)
    {
        try {
            m_heldTicket = RetailService(*computer.database)
                               .hold(computer.session, m_customer, 0, QStringLiteral("Ticket de Mme Ngo"), { heldCart() }, 500)
                               .id;
        } catch (const BusinessException&) {
        }
    }
    CartLine heldCart() const
    {
        return { .productId = m_product, .name = QStringLiteral("Savon de Marseille"), .quantity = 1000, .unitPrice = 500,
                 .isStockable = true, .unitCost = 100 };
    }

    // The held ticket taken up and finished in cash at the first till from this one that holds
    // it still held and, before they meet, at the next till after it that does too: both sales
    // stand, each till's cash in its drawer.
    void takeUpTheTicketOnTwo(const Computer& computer)
    {
        if (m_heldTicket.isEmpty())
            return;
        const size_t here = size_t(&computer - m_computers.data());
        int taken = 0;
        for (size_t i = 0; i < m_computers.size() && taken < 2; ++i) {
            Computer& on = m_computers[(here + i) % m_computers.size()];
            const std::optional<HeldTicket> ticket = on.database->heldTickets().findById(m_heldTicket);
            if (!ticket || ticket->status != u"held")
                continue;
            try {
                RetailService(*on.database).resume(on.session, m_heldTicket);
                SalesService(*on.database)
                    .checkout(on.session, { .lines = { heldCart() }, .customerId = m_customer,
                                            .payments = { { .paymentMethodId = methodOf(*on.database, "cash"), .amount = 500,
                                                            .affectsCash = true } },
                                            .heldTicketId = m_heldTicket });
                on.drawer += 500;
                ++taken;
            } catch (const BusinessException&) {
            }
        }
    }

    // The table opened on the first two computers apart: the order that stays (the smaller id), the
    // one that yields, and the computer that opened each.
    struct TableOpenedTwice {
        Computer* first;
        Computer* owner;
        QString stays;
        QString yields;
    };
    TableOpenedTwice openTableOnAAndB()
    {
        Computer& a = m_computers[0];
        Computer& b = m_computers[1];
        TableOpenedTwice opened { &a, &b, RestaurantService(*a.database).openOrder(a.session, 2, m_table).id,
                                  RestaurantService(*b.database).openOrder(b.session, 2, m_table).id };
        if (opened.yields < opened.stays) {
            std::swap(opened.first, opened.owner);
            std::swap(opened.stays, opened.yields);
        }
        return opened;
    }

    std::vector<Computer> m_computers;
    std::vector<QString> m_cancelledOnTwo;  // sales and expenses cancelled on two tills
    std::vector<std::unique_ptr<QTemporaryDir>> m_extraFolders;
    std::vector<std::unique_ptr<AppDatabase>> m_extraDatabases;
    std::vector<std::unique_ptr<SyncService>> m_extraEngines;
    QString m_product;
    QString m_medicine;
    QString m_lot;
    QString m_customer;
    QString m_table;
    QString m_supplier;
    QString m_production;
    QString m_shop;
    QString m_otherShop;
    QString m_employee;
    QString m_room;
    std::vector<QString> m_cashOnce;  // sales of invoiced quotes, paid in cash, maybe on two tills
    QSet<QString> m_cancelledPurchases;  // purchases cancelled today, on one computer or two
    bool m_returnedTwice = false;         // one unit handed back at two counters apart
    std::vector<QString> m_cancelledWhilePaid;  // credit sales paid on one computer, cancelled on the next
    std::vector<QString> m_booked;    // every table booking and room reservation made
    std::vector<QString> m_shopsAdded;  // shops added apart on several computers
    QString m_heldTicket;               // the cart put aside, taken up at two tills
};

TEST_P(ShopConvergenceTest, EveryComputerEndsTheDayWithTheSameBooks)
{
    std::mt19937 random(GetParam().seed);
    // Some day, once, the second computer is killed during a run.
    const int killedAt = int(random() % 40);
    for (int step = 0; step < 40; ++step) {
        if (step == killedAt && GetParam().seed % 3 == 0) {
            if (kKillWhileAReturnIsTakenBack || !m_returnedTwice) {
                killDuringARun(random);
            } else {
                // The kill's own draws, so that the rest of the day stays that of its seed.
                random();
                random();
            }
        }
        Computer& computer = m_computers[random() % m_computers.size()];
        act(random, computer);
        // Decided without a draw, so that the day's draws stay those of its seed.
        if (step == 15)
            completeOnTwo(computer);
        if (step == 30)
            cancelOnTwo(computer);
        if (step == 20)
            addShopsApart(computer);
        if (kTakeUpAHeldTicketTwice && step == 10)
            holdATicket(computer);
        if (kTakeUpAHeldTicketTwice && step == 25)
            takeUpTheTicketOnTwo(computer);
    }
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
        // Stock balances are their movements; the lot is its ledger (0 while its ledger is below),
        // and holds what was dispensed. A lot whose ledger is below 0 is told on this computer.
        EXPECT_EQ(integer(database, QStringLiteral(
                                        "SELECT COUNT(*) FROM stock_balances b WHERE b.quantity <> (SELECT COALESCE(SUM("
                                        "m.quantity_in - m.quantity_out), 0) FROM stock_movements m WHERE m.warehouse_id = "
                                        "b.warehouse_id AND m.product_id = b.product_id AND COALESCE(m.variant_id, '') = "
                                        "COALESCE(b.variant_id, ''))")),
                  0);
        const qint64 lotLedger = integer(
            database, QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM pharmacy_batch_movements WHERE batch_id = ?"),
            { m_lot });
        EXPECT_EQ(integer(database, QStringLiteral("SELECT quantity FROM pharmacy_batches WHERE id = ?"), { m_lot }),
                  std::max<qint64>(lotLedger, 0));
        if (lotLedger < 0) {
            EXPECT_GE(integer(database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE entity_type = 'pharmacy_batch' "
                                                       "AND entity_id = ?"),
                              { m_lot }),
                      1)
                << "the lot below 0 is told";
        }
        // Lot L-88 received on several computers is one lot holding every receipt; the others
        // merged into it hold nothing. One live product keeps reference REF-77.
        EXPECT_EQ(integer(database, QStringLiteral(
                                        "SELECT COUNT(*) FROM pharmacy_batches b WHERE b.quantity <> MAX(0, (SELECT COALESCE(SUM("
                                        "m.quantity_in - m.quantity_out), 0) FROM pharmacy_batch_movements m WHERE m.batch_id = b.id))")),
                  0);
        EXPECT_LE(integer(database, QStringLiteral("SELECT COUNT(*) FROM pharmacy_batches WHERE batch_number = 'L-88' "
                                                   "AND merged_into IS NULL")),
                  1);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM pharmacy_batches WHERE merged_into IS NOT NULL "
                                                   "AND (deleted_at IS NULL OR quantity <> 0)")),
                  0);
        EXPECT_LE(integer(database, QStringLiteral("SELECT COUNT(*) FROM products WHERE sku = 'REF-77' AND deleted_at IS NULL")), 1);
        // Every shop added apart holds a shop code of its own, its first warehouse and register the
        // same digits, and its modules.
        for (const QString& shop : m_shopsAdded) {
            const QString code =
                database.connection().selectValue(QStringLiteral("SELECT code FROM establishments WHERE id = ?"), { shop }).toString();
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^EST[0-9]+$")).match(code).hasMatch()) << code.toStdString();
            EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM warehouses WHERE establishment_id = ? AND code = ?"),
                              { shop, QStringLiteral("MAG") + code.mid(3) }),
                      1);
            EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM cash_registers WHERE establishment_id = ? AND code = ?"),
                              { shop, QStringLiteral("CAISSE") + code.mid(3) }),
                      1);
            EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM establishment_modules WHERE establishment_id = ?"),
                              { shop }),
                      integer(database, QStringLiteral("SELECT COUNT(*) FROM establishment_modules WHERE establishment_id = ?"),
                              { m_shop }));
        }
        // Every declared stored total is its ledger's count: recounting each changes nothing.
        for (const LedgerTotal& total : ledgerTotals()) {
            const auto before = digestOf(database);
            // Run here without the recount's tolerance of a refused figure: a ledger that breaks a
            // bound of the schema is a fault of the day too.
            for (const SqlRow& row :
                 database.customSelect(QStringLiteral("SELECT DISTINCT \"%1\" FROM \"%2\"").arg(total.key, total.table))) {
                try {
                    database.transaction([&] {
                        for (const QString& statement : total.recount)
                            database.customStatement(statement, { row.at(0) });
                    });
                } catch (const DatabaseError& refused) {
                    ADD_FAILURE() << total.table.toStdString() << " " << row.at(0).toString().toStdString()
                                  << ": its ledger's figure is refused: " << refused.what();
                }
            }
            const auto after = digestOf(database);
            for (const auto& [table, digest] : before)
                EXPECT_EQ(after.at(table), digest) << table.toStdString() << " differs from its ledger "
                                                   << total.table.toStdString() << "." << total.columns.join(u',').toStdString();
        }
        // A sale's balance is its total less what was paid and credited, never below 0: what its
        // ledger holds beyond its total (a debt paid at two tills, a payment at one and the whole
        // handed back at the other) is money to give back, of which this computer told its person.
        const QString beyond = QStringLiteral(
            "(SELECT COALESCE(SUM(amount), 0) FROM sale_payments p WHERE p.sale_id = s.id AND p.amount > 0) + (SELECT "
            "COALESCE(SUM(credited_amount), 0) FROM sale_returns r WHERE r.sale_id = s.id AND r.deleted_at IS NULL) "
            "- s.total_amount");
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sales s WHERE s.status IN ('validated', "
                                                   "'partially_paid', 'paid') AND s.balance_due <> MAX(-(%1), 0)")
                                        .arg(beyond)),
                  0);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sales s WHERE s.status IN ('validated', "
                                                   "'partially_paid', 'paid') AND %1 > 0 AND (s.status <> 'paid' OR NOT "
                                                   "EXISTS (SELECT 1 FROM sync_conflicts n WHERE n.entity_type = 'sale' "
                                                   "AND n.entity_id = s.id AND n.local_payload LIKE '%payée en trop%'))")
                                        .arg(beyond)),
                  0)
            << "money to give back, told";
        // A cancelled sale holds no money silently: what was taken on it apart is told.
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sales s WHERE s.status = 'cancelled' AND s.deleted_at "
                                                   "IS NULL AND (SELECT COALESCE(SUM(amount), 0) FROM sale_payments p WHERE "
                                                   "p.sale_id = s.id) > 0 AND NOT EXISTS (SELECT 1 FROM sync_conflicts n WHERE "
                                                   "n.entity_type = 'sale' AND n.entity_id = s.id AND n.local_payload LIKE "
                                                   "'%annulée sur un poste%à rendre%')")),
                  0)
            << "money on a cancelled sale, told";
        // A held ticket finished at two tills leaves both sales standing, each told (also when a
        // person has seen it since) naming the other, until one is cancelled.
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sales s JOIN sales o ON o.held_ticket_id = "
                                                   "s.held_ticket_id AND o.id < s.id WHERE s.deleted_at IS NULL AND "
                                                   "o.deleted_at IS NULL AND s.status <> 'cancelled' AND o.status <> "
                                                   "'cancelled' AND NOT EXISTS (SELECT 1 FROM sync_conflicts n WHERE "
                                                   "n.entity_type = 'sale' AND n.entity_id = s.id AND "
                                                   "json_extract(n.local_payload, '$._same_ticket_as') = o.id)")),
                  0)
            << "a held ticket finished twice, told";
        // No number twice.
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
        // One production completion stands: the order holds its output, once in stock.
        EXPECT_EQ(integer(database, QStringLiteral(
                                        "SELECT COUNT(*) FROM production_orders o WHERE o.status = 'done' AND (o.produced_quantity <> "
                                        "(SELECT SUM(CASE WHEN m.movement_type = 'production_in' THEN m.quantity_in ELSE -m.quantity_out "
                                        "END) FROM stock_movements m WHERE m.reference_type = 'production_order' AND m.reference_id = o.id "
                                        "AND m.product_id = o.product_id) OR o.produced_quantity <> (SELECT m.quantity_in FROM "
                                        "stock_movements m WHERE m.reference_type = 'production_order' AND m.reference_id = o.id "
                                        "AND m.movement_type = 'production_in' ORDER BY m.id LIMIT 1))")),
                  0);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE reference_id = ? "
                                                   "AND movement_type = 'production_in'"),
                          { m_production }),
                  2)
            << "both completions are held, one taken back";
        expectTheBooksHold(database);
        expectOnceChangesHeld(database);
        // A line (or ticket) moved by the merge of two open orders while another computer changed
        // it is never offered as a conflict between its two orders.
        for (const SyncConflict& conflict : database.syncConflicts().select(
                 QStringLiteral("entity_type IN ('restaurant_order_item', 'restaurant_kitchen_ticket')"), {}, QStringLiteral("rowid"))) {
            for (const FieldDiff& field : ConflictResolver(database).diff(conflict))
                EXPECT_NE(field.column, QStringLiteral("order_id")) << conflict.localPayload.toStdString();
        }
    }
    // Table 5 holds one open order at most, the same on every computer.
    for (const Computer& computer : m_computers)
        EXPECT_LE(integer(*computer.database, QStringLiteral("SELECT COUNT(*) FROM restaurant_orders WHERE table_id = ? "
                                                             "AND status = 'open'"),
                          { m_table }),
                  1);
    // An order merged into another keeps none of its lines or kitchen tickets.
    for (const Computer& computer : m_computers)
        EXPECT_EQ(integer(*computer.database, QStringLiteral("SELECT (SELECT COUNT(*) FROM restaurant_order_items i JOIN "
                                                             "restaurant_orders o ON o.id = i.order_id WHERE o.status = "
                                                             "'cancelled' AND o.merged_into IS NOT NULL) + (SELECT COUNT(*) "
                                                             "FROM restaurant_kitchen_tickets t JOIN restaurant_orders o ON "
                                                             "o.id = t.order_id WHERE o.status = 'cancelled' AND o.merged_into "
                                                             "IS NOT NULL)")),
                  0);
    // A sale cancelled at one counter while paid at another stays cancelled, its goods back once;
    // an order billed at one counter while cancelled at another is billed, none of its lines both.
    for (const Computer& computer : m_computers) {
        for (const QString& id : m_cancelledWhilePaid) {
            EXPECT_EQ(computer.database->sales().findById(id)->status, QStringLiteral("cancelled")) << id.toStdString();
            EXPECT_EQ(integer(*computer.database, QStringLiteral("SELECT COALESCE(SUM(quantity_in), 0) FROM stock_movements "
                                                                 "WHERE reference_id = ? AND movement_type = 'sale_cancel'"),
                              { id }),
                      integer(*computer.database, QStringLiteral("SELECT COALESCE(SUM(quantity_out), 0) FROM stock_movements "
                                                                 "WHERE reference_id = ? AND movement_type = 'sale'"),
                              { id }))
                << id.toStdString() << ": back on the shelf once";
        }
        EXPECT_EQ(integer(*computer.database, QStringLiteral("SELECT COUNT(*) FROM restaurant_order_items l JOIN "
                                                             "restaurant_orders o ON o.id = l.order_id WHERE o.status = "
                                                             "'cancelled' AND l.sale_id IS NOT NULL")),
                  0)
            << "a cancelled order holds no billed line";
    }
    // Each till's session is that till's, and expects its float and what its own drawer took
    // and paid out, on every computer. A document cancelled on two tills is undone once, but
    // each till's cash paid back or taken back in stays in that till's drawer.
    for (const Computer& till : m_computers) {
        const std::optional<CashSession> own = CashService(*till.database).openSession(till.session);
        EXPECT_EQ(own ? own->id : QString(), till.cashSession);
        qint64 cancelled = 0;
        for (const QString& id : m_cancelledOnTwo)
            cancelled += integer(*m_computers.front().database,
                                 QStringLiteral("SELECT COALESCE(SUM(CASE WHEN transaction_type = 'in' THEN amount ELSE -amount END), 0) "
                                                "FROM cash_transactions WHERE cash_session_id = ? AND reference_id = ? "
                                                "AND reference_type IN ('sale_refund', 'expense_cancel')"),
                                 { till.cashSession, id });
        // A sale cancelled while paid elsewhere pays back, from the canceller's drawer, the cash
        // it knew of.
        for (const QString& id : m_cancelledWhilePaid)
            cancelled += integer(*m_computers.front().database,
                                 QStringLiteral("SELECT COALESCE(SUM(CASE WHEN transaction_type = 'in' THEN amount ELSE -amount END), 0) "
                                                "FROM cash_transactions WHERE cash_session_id = ? AND reference_id = ? "
                                                "AND reference_type = 'sale_refund'"),
                                 { till.cashSession, id });
        // A quote invoiced in cash on two tills is paid once, each till's cash in its own drawer.
        for (const QString& id : QSet<QString>(m_cashOnce.begin(), m_cashOnce.end()))
            cancelled += integer(*m_computers.front().database,
                                 QStringLiteral("SELECT COALESCE(SUM(CASE WHEN transaction_type = 'in' THEN amount ELSE -amount END), 0) "
                                                "FROM cash_transactions WHERE cash_session_id = ? AND reference_id = ? "
                                                "AND reference_type = 'sale'"),
                                 { till.cashSession, id });
        for (const Computer& computer : m_computers)
            EXPECT_EQ(integer(*computer.database, QStringLiteral("SELECT expected_balance FROM cash_sessions WHERE id = ?"),
                              { till.cashSession }),
                      10'000 + till.drawer + cancelled);
    }
    for (const QString& sale : QSet<QString>(m_cashOnce.begin(), m_cashOnce.end()))
        EXPECT_EQ(integer(*m_computers.front().database,
                          QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM cash_transactions WHERE reference_id = ? "
                                         "AND reference_type = 'sale'"),
                          { sale }),
                  integer(*m_computers.front().database,
                          QStringLiteral("SELECT COALESCE(SUM(p.amount), 0) FROM sale_payments p JOIN payments y ON y.id = "
                                         "p.payment_id JOIN payment_methods m ON m.id = y.payment_method_id WHERE p.sale_id = ? "
                                         "AND p.amount > 0 AND m.code = 'cash'"),
                          { sale })
                      * qint64(std::count(m_cashOnce.begin(), m_cashOnce.end(), sale)))
            << "the quote paid once, its cash in the drawer of each till that took it";
}

namespace {

// Days of two and three computers, and days drawn once from the clock when the day's one-time
// changes were added, on two, three and four computers: none was chosen for what it does. Beside
// them, five days of two computers that 300 more seeds found ending with a sale paid beyond its
// total (92, 102, 122, 130, 144). And days found among extra seeds, not drawn blind: four
// computers of seed 772, a month's pay made and cancelled on one before another sent its own.
// The last two of each count but the last were drawn once from the clock when a sale cancelled
// while paid elsewhere and an order cancelled while billed elsewhere joined the day; the last two
// when a held ticket taken up at two tills did.
std::vector<Shape> shapes()
{
    std::vector<Shape> all;
    for (unsigned seed = 1; seed <= 30; ++seed)
        all.push_back({ 2, seed });
    for (unsigned seed = 101; seed <= 110; ++seed)
        all.push_back({ 3, seed });
    const std::pair<int, std::vector<unsigned>> drawn[] = {
        { 2, { 160741441, 1333795677, 582650318, 602313552, 92, 102, 122, 130, 144, 735783051, 629328437, 2129501413,
               1203779011 } },
        { 3, { 1173642468, 911642252, 1823203869, 1202182775, 1721799602, 1588793694, 1117998349, 658261644 } },
        { 4, { 1228760111, 1313899577, 233968178, 2065208506, 772, 877285829, 1765548309, 545594318, 167348694 } },
    };
    for (const auto& [computers, seeds] : drawn)
        for (const unsigned seed : seeds)
            all.push_back({ computers, seed });
    return all;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Days, ShopConvergenceTest, ::testing::ValuesIn(shapes()), [](const auto& info) {
    return std::to_string(info.param.computers) + "Computers_Seed" + std::to_string(info.param.seed);
});

// One employee, synchronised, then one month's pay of hers paid on each computer apart, in the
// order given: the salary expense one change makes on two computers under one id.
class MonthPaidOnBothTest : public LinkedComputersTest
{
protected:
    using Till = std::pair<AppDatabase*, const AppSession*>;

    Employee payOneMonthOnEach(const Till (&order)[2])
    {
        const Employee awa = StaffService(*m_database).saveEmployee(
            m_a, { .fullName = QStringLiteral("Awa Diop"), .hireDate = QStringLiteral("2025-01-06"), .baseSalary = 100000 });
        converge();
        for (const auto& [database, session] : order) {
            StaffService staff(*database);
            staff.pay(*session, staff.compute(*session, awa.id, QStringLiteral("2026-03")), methodOf(*database, "transfer"));
        }
        return awa;
    }

    // Every conflict left open on each computer settled: with « Comparer », the other
    // computer's version kept, or with « Vu ».
    static void settleOpenConflicts(const Till (&tills)[2], bool compared = true)
    {
        for (const auto& [database, session] : tills) {
            for (const SyncConflict& conflict : database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"))) {
                if (compared)
                    EXPECT_NO_THROW(ConflictResolver(*database).resolve(*session, conflict, {})) << conflict.entityType.toStdString();
                else
                    SyncLists::markSeen(*database, conflict.id, session->user.id, QDateTime::currentDateTime());
            }
        }
    }

    // The expense cancelled once, alike on every computer, its money back once, nothing to settle.
    void expectCancelledOnceAlike(const Till (&tills)[2], const QString& expense)
    {
        for (const auto& [database, session] : tills) {
            EXPECT_EQ(openConflictCount(*database), 0);
            EXPECT_EQ(database->expenses().findById(expense)->status, QStringLiteral("cancelled"));
            EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM payments WHERE party_id = ? AND direction = 'in'"), { expense }), 1);
        }
        expectEveryTableAlike();
    }
};

// What the day does with kCancelTwiceWhatWasMadeTwice, in its fewest steps: one month's pay paid on
// two computers apart, the first synchronised, then its salary expense cancelled on both before
// the second learnt the first's expense number. Each difference settled with « Comparer », the
// other computer's version kept: the expense is cancelled once, alike on both, its money back once.
class MadeTwiceCancelledTwiceTest : public MonthPaidOnBothTest
{
};

TEST_F(MadeTwiceCancelledTwiceTest, TheSalaryExpenseIsCancelledOnceAlikeOnBoth)
{
    const Till both[] = { { m_database.get(), &m_a }, { m_second.get(), &m_b } };
    const Employee awa = payOneMonthOnEach(both);
    cleanRun(service());
    const QString expense = m_database->payslips().selectOne(QStringLiteral("employee_id = ?"), { awa.id })->expenseId.value_or(QString());
    for (const auto& [database, session] : both)
        ExpenseService(*database).cancel(*session, expense, QStringLiteral("Erreur de saisie"));
    converge();
    settleOpenConflicts(both);
    converge();
    expectCancelledOnceAlike(both, expense);
}

// One month's pay paid on two computers apart, the second computer's sent first; then, before
// the first learns of it, its salary expense cancelled on the first (and maybe on the second
// too). The first computer's creation meets the second's on the account and takes its copy, its
// own cancellation kept on top of it: the expense is cancelled once, alike on both, under the
// second computer's number and date, with nothing left to settle. When the second's cancellation
// reached the account first, the first's row is that copy but for circumstances: it takes the
// copy whole, its own changes dropped, and sends nothing more. The pay went out twice all the
// same, and the first is told.
struct CancelledCase {
    const char* name;
    bool cancelledOnBoth;
    bool secondsCancellationSentFirst;
};

void PrintTo(const CancelledCase& shape, std::ostream* out) { *out << shape.name; }

class MadeTwiceThenCancelledTest : public MonthPaidOnBothTest, public ::testing::WithParamInterface<CancelledCase>
{
};

TEST_P(MadeTwiceThenCancelledTest, TheCancellationStandsOnTheAccountsCopy)
{
    const bool cancelledOnBoth = GetParam().cancelledOnBoth;
    const Till both[] = { { m_second.get(), &m_b }, { m_database.get(), &m_a } };
    const Employee awa = payOneMonthOnEach(both);
    cleanRun(*m_secondSync);
    const QString expense = m_database->payslips().selectOne(QStringLiteral("employee_id = ?"), { awa.id })->expenseId.value_or(QString());
    const std::optional<Expense> sent = m_second->expenses().findById(expense);
    ASSERT_TRUE(sent);
    ExpenseService(*m_database).cancel(m_a, expense, QStringLiteral("Erreur de saisie"));
    if (cancelledOnBoth)
        ExpenseService(*m_second).cancel(m_b, expense, QStringLiteral("Erreur de saisie"));
    if (GetParam().secondsCancellationSentFirst) {
        cleanRun(*m_secondSync);
        const nlohmann::json copy = m_server->row(accountEmail, QStringLiteral("expense"), expense);
        cleanRun(service());
        EXPECT_EQ(service().pendingCount(), 0) << "the copy taken whole goes out no more";
        EXPECT_EQ(m_server->row(accountEmail, QStringLiteral("expense"), expense).at("version"), copy.at("version"));
        const std::optional<Expense> taken = m_database->expenses().findById(expense);
        EXPECT_EQ(taken->updatedAt, m_second->expenses().findById(expense)->updatedAt) << "the second's circumstances, whole";
        EXPECT_EQ(taken->syncStatus, QStringLiteral("synced"));
    }
    converge();
    for (const auto& [database, session] : both)
        EXPECT_EQ(database->expenses().findById(expense)->expenseNumber, sent->expenseNumber);
    // The pay went out twice by transfer: the first, whose payment yields, is told so. What each
    // computer is told of a payment made twice is closed with « Vu »; nothing else is left.
    EXPECT_EQ(integer(*m_database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE entity_type = 'payment' AND "
                                                  "json_extract(local_payload, '$._error') LIKE '%versés ici%deux fois%'")),
              1);
    for (const auto& [database, session] : both)
        for (const SyncConflict& notice : database->syncConflicts().select(
                 QStringLiteral("resolution_status = 'open' AND entity_type = 'payment' AND local_payload LIKE '%deux fois%'")))
            SyncLists::markSeen(*database, notice.id, session->user.id, QDateTime::currentDateTime());
    expectCancelledOnceAlike(both, expense);
}

INSTANTIATE_TEST_SUITE_P(Cancelled, MadeTwiceThenCancelledTest,
                         ::testing::Values(CancelledCase { "OnTheFirstOnly", false, false }, CancelledCase { "OnBoth", true, false },
                                           CancelledCase { "OnBothTheSecondsSentFirst", true, true }),
                         [](const auto& info) { return std::string(info.param.name); });

// One month's pay paid on two computers apart; the second sends it, cancels its salary expense
// and sends that too before the first sends its own. The account's copy the first meets is the
// month's pay already cancelled, made at another time under another number: the first holds it
// as the account does, its validated expense replaced, and after « Comparer » (the other
// computer's version kept) or « Vu » every table is alike and the money came back once.
class CancelledBeforeTheOtherSentTest : public MonthPaidOnBothTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(CancelledBeforeTheOtherSentTest, TheFirstHoldsTheCancelledCopy)
{
    const bool compared = GetParam();
    const Till both[] = { { m_second.get(), &m_b }, { m_database.get(), &m_a } };
    const Employee awa = payOneMonthOnEach(both);
    cleanRun(*m_secondSync);
    const QString expense = m_second->payslips().selectOne(QStringLiteral("employee_id = ?"), { awa.id })->expenseId.value_or(QString());
    ExpenseService(*m_second).cancel(m_b, expense, QStringLiteral("Erreur de saisie"));
    cleanRun(*m_secondSync);
    converge();
    settleOpenConflicts(both, compared);
    converge();
    expectCancelledOnceAlike(both, expense);
}

INSTANTIATE_TEST_SUITE_P(Settled, CancelledBeforeTheOtherSentTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Compared" : "Seen"; });

// One table opened on two computers apart while a third holds the order that will yield and adds
// a line to it: only the computer that opened that order moves its lines (then edits one of
// them), also the third's line that it receives after the merge, so every line ends in the order
// that stays and no conflict ever arises.
class ThreeTillsOneTableTest : public ShopConvergenceTest
{
};

TEST_P(ThreeTillsOneTableTest, EveryLineEndsInTheOrderThatStaysWithNoConflict)
{
    Computer& a = m_computers[0];
    Computer& c = m_computers[2];
    auto [first, owner, stays, yields] = openTableOnAAndB();
    RestaurantService(*first->database).addItem(first->session, stays, m_product);
    RestaurantService(*owner->database).addItem(owner->session, yields, m_product);
    RestaurantService(*owner->database).sendToKitchen(owner->session, yields);
    const QString pending = RestaurantService(*owner->database).addItem(owner->session, yields, m_product, QStringLiteral("sans sel")).id;
    run(*owner);
    // The third holds the yielding order open and adds a line to it, offline.
    run(c);
    RestaurantService(*c.database).addItem(c.session, yields, m_product);
    run(*first);
    run(*owner);
    RestaurantService(*owner->database).setPendingQuantity(owner->session, pending, 2000);
    run(*owner);
    run(c);
    settleAndConverge();

    const auto reference = digestOf(*a.database);
    for (const Computer& computer : m_computers) {
        AppDatabase& database = *computer.database;
        EXPECT_EQ(digestOf(database), reference);
        EXPECT_EQ(computer.engine->pendingCount(), 0);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts")), 0);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM restaurant_orders WHERE table_id = ? AND status = 'open'"),
                          { m_table }),
                  1);
        EXPECT_EQ(database.connection().selectValue(QStringLiteral("SELECT status FROM restaurant_orders WHERE id = ?"), { stays }),
                  QStringLiteral("open"));
        EXPECT_EQ(integer(database, QStringLiteral("SELECT SUM(quantity) FROM restaurant_order_items WHERE order_id = ?"), { stays }),
                  5000);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM restaurant_kitchen_tickets WHERE order_id = ?"), { stays }),
                  1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ThreeTillsOneTableTest, ::testing::Values(Shape { 3, 0 }));

// A line of the order that yields, changed on a third computer while the computer that opened
// that order moves it into the order that stays: the change and the move meet on one version of
// the line, whichever reaches the account first. Both hold (the line in the order that stays,
// carrying the change), alike on every computer, with no conflict to settle.
namespace {

using LineEdit = std::function<void(RestaurantService&, const AppSession&, const QString& order, const QString& line)>;

struct MovedLineEdit {
    std::string name;
    bool sentFirst;  // the line went to the kitchen on its owner before the third computer changed it
    bool editFirst;  // the change reaches the account before the move
    LineEdit edit;   // made on the third computer, on the line of the order that yields
    QString holds;   // of the line (:line) and the order that stays (:stays), on every computer at the end
};

std::vector<MovedLineEdit> movedLineEdits()
{
    struct Kind {
        const char* name;
        bool sentFirst;
        LineEdit edit;
        const char* holds;
    };
    const Kind kinds[] = {
        { "Quantity", false, [](RestaurantService& s, const AppSession& as, const QString&, const QString& line) {
              s.setPendingQuantity(as, line, 3000);
          },
          "quantity = 3000 AND preparation_status = 'pending'" },
        { "Cancelled", false, [](RestaurantService& s, const AppSession& as, const QString&, const QString& line) {
              s.cancelItem(as, line, QStringLiteral("Client parti"));
          },
          "preparation_status = 'cancelled'" },
        { "SentToTheKitchen", false, [](RestaurantService& s, const AppSession& as, const QString& order, const QString&) {
              s.sendToKitchen(as, order);
          },
          "preparation_status = 'sent' AND ticket_id IN (SELECT id FROM restaurant_kitchen_tickets WHERE order_id = :stays)" },
        { "Ready", true, [](RestaurantService& s, const AppSession& as, const QString&, const QString& line) {
              s.markReady(as, { line });
          },
          "preparation_status = 'ready' AND ready_at IS NOT NULL" },
        { "CancelledAfterTheKitchen", true, [](RestaurantService& s, const AppSession& as, const QString&, const QString& line) {
              s.cancelItem(as, line, QStringLiteral("Client parti"));
          },
          "preparation_status = 'cancelled' AND cancel_reason = 'Client parti'" },
        // The same dish taken again adds a portion to its pending line.
        { "SameDishAgain", false, [](RestaurantService& s, const AppSession& as, const QString& order, const QString& line) {
              s.addItem(as, order, s.orderDetail(order)->items.front().productId);
              Q_UNUSED(line);
          },
          "quantity = 2000" },
        { "AnotherDish", false, [](RestaurantService& s, const AppSession& as, const QString& order, const QString&) {
              s.addItem(as, order, s.orderDetail(order)->items.front().productId, QStringLiteral("bien cuit"));
          },
          "(SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = :stays) = 2" },
    };
    std::vector<MovedLineEdit> all;
    for (const Kind& kind : kinds) {
        for (const bool editFirst : { false, true })
            all.push_back({ std::string(kind.name) + (editFirst ? "_ChangeFirst" : "_MoveFirst"), kind.sentFirst, editFirst,
                            kind.edit, QString::fromLatin1(kind.holds) });
    }
    return all;
}

} // namespace

// The case is the shape's seed: an index into movedLineEdits().
class MovedLineEditTest : public ShopConvergenceTest
{
protected:
    const MovedLineEdit& edit() const
    {
        static const std::vector<MovedLineEdit> cases = movedLineEdits();
        return cases.at(GetParam().seed);
    }
};

TEST_P(MovedLineEditTest, TheLineMovesAndKeepsTheOtherComputersChange)
{
    Computer& a = m_computers[0];
    Computer& c = m_computers[2];
    auto [first, owner, stays, yields] = openTableOnAAndB();
    const QString line = RestaurantService(*owner->database).addItem(owner->session, yields, m_product).id;
    if (edit().sentFirst)
        RestaurantService(*owner->database).sendToKitchen(owner->session, yields);
    run(*owner);
    // The third computer knows the order that yields, open, before it learns of the other.
    run(c);
    run(*first);
    RestaurantService cashier(*c.database);
    edit().edit(cashier, c.session, yields, line);
    if (edit().editFirst)
        run(c);
    // The owner learns of the order that stays and moves its lines, then sends the moves.
    run(*owner);
    run(*owner);
    for (int round = 0; round < 3; ++round)
        for (Computer& computer : m_computers)
            run(computer);

    EXPECT_EQ(openConflicts(), 0);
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

    const auto reference = digestOf(*a.database);
    QString holds = QStringLiteral("SELECT COUNT(*) FROM restaurant_order_items WHERE id = :line AND order_id = :stays AND ")
        + edit().holds;
    holds.replace(QStringLiteral(":line"), u'\'' + line + u'\'').replace(QStringLiteral(":stays"), u'\'' + stays + u'\'');
    for (size_t i = 0; i < m_computers.size(); ++i) {
        AppDatabase& database = *m_computers[i].database;
        SCOPED_TRACE(QStringLiteral("computer %1").arg(i + 1).toStdString());
        for (const auto& [table, digest] : digestOf(database))
            EXPECT_EQ(digest, reference.at(table)) << table.toStdString() << " differs: " << differences(table, database).toStdString();
        EXPECT_EQ(m_computers[i].engine->pendingCount(), 0);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts")), 0);
        EXPECT_EQ(integer(database, holds), 1) << holds.toStdString();
        // Nothing is left in the order that yields.
        EXPECT_EQ(integer(database, QStringLiteral("SELECT (SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = ?) + "
                                                   "(SELECT COUNT(*) FROM restaurant_kitchen_tickets WHERE order_id = ?)"),
                          { yields, yields }),
                  0);
        EXPECT_EQ(database.connection().selectValue(QStringLiteral("SELECT status FROM restaurant_orders WHERE id = ?"), { stays }),
                  QStringLiteral("open"));
    }
}

namespace {

std::vector<Shape> movedLineShapes()
{
    std::vector<Shape> all;
    for (unsigned index = 0; index < movedLineEdits().size(); ++index)
        all.push_back({ 3, index });
    return all;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Lines, MovedLineEditTest, ::testing::ValuesIn(movedLineShapes()),
                         [](const auto& info) { return movedLineEdits().at(info.param.seed).name; });

