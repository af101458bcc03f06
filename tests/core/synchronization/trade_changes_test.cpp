// The one-time changes of the trade modules made on each of two computers while apart — goods of
// a shop transfer received, a work order delivered and invoiced, a hotel guest checked out, a
// service contract's periods invoiced, a held ticket taken up — and two work orders opened apart
// for one vehicle, a work order started and a laundry deposit handed back on each. Whichever
// computer synchronises first, both end with the change's rows once (one stock in or out, one
// sale, one ledger effect), every synchronised table alike row for row, and no conflict left that
// « Comparer » cannot settle; the cash each till moved stays in its own drawer, and the till that
// sent second is told of what it took in or paid out twice.

#include "two_computers_fixture.h"

#include "features/customers/data/customer_service.h"
#include "features/establishments/establishment_service.h"
#include "features/establishments/shop_transfer_service.h"
#include "features/hotel/data/hotel_service.h"
#include "features/laundry/data/laundry_service.h"
#include "features/retail/data/retail_service.h"
#include "features/sales/data/sales_service.h"
#include "features/services/data/services_service.h"
#include "features/sync/data/sync_lists.h"
#include "features/workshop/data/workshop_service.h"

#include "core/database/app_settings.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/hotel_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/retail_tables.h"
#include "core/database/generated/services_tables.h"
#include "core/database/generated/workshop_tables.h"
#include "core/utils/calendar_day.h"
#include "core/utils/money.h"

#include <QRegularExpression>

// The parameter: B synchronises first.
class TradeChangesTest : public LinkedComputersTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        LinkedComputersTest::SetUp();
        m_product = productOnA(QStringLiteral("Filtre à huile"), 1000, 400, 50000);
        m_customer = CustomerService(*m_database).create(m_a, { .fullName = QStringLiteral("Garage du Wouri") });
        // Each till its own drawer, 10 000 in each.
        m_session = CashService(*m_database).open(m_a, 10000);
        m_sessionOnB = CashService(*m_second).open(m_b, 10000);
        converge();
    }

    bool bFirst() const { return GetParam(); }

    struct Computer {
        AppDatabase* database;
        AppSession* session;
        const char* name;
    };
    std::vector<Computer> both() { return { { m_database.get(), &m_a, "on A" }, { m_second.get(), &m_b, "on B" } }; }

    // What `database` expects in A's drawer and in B's.
    std::pair<qint64, qint64> drawers(AppDatabase& database) const
    {
        return { database.cashSessions().findById(m_session.id)->expectedBalance,
                 database.cashSessions().findById(m_sessionOnB.id)->expectedBalance };
    }

    // The computer that sends second: its one-time rows yield to the other's.
    AppDatabase& yielding() { return bFirst() ? *m_database : *m_second; }
    AppDatabase& standing() { return bFirst() ? *m_second : *m_database; }

    // Three rounds in the test's order, every open conflict settled with « Comparer » on the
    // computer that holds it (the other computer's version kept), a notice closed with « Vu »,
    // three rounds more: the tables end alike and nothing stays open.
    void settle()
    {
        converge(3, bFirst());
        for (const Computer& computer : both()) {
            for (const SyncConflict& conflict : computer.database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"))) {
                if (conflict.localPayload.contains(QStringLiteral("\"_error\""))) {
                    SyncLists::markSeen(*computer.database, conflict.id, computer.session->user.id, QDateTime::currentDateTimeUtc());
                    continue;
                }
                EXPECT_NO_THROW(ConflictResolver(*computer.database).resolve(*computer.session, conflict, {}))
                    << computer.name << " " << conflict.entityType.toStdString() << " " << conflict.localPayload.toStdString();
            }
        }
        converge(3, bFirst());
        for (const Computer& computer : both())
            EXPECT_EQ(openConflictCount(*computer.database), 0) << computer.name;
        expectEveryTableAlike();
    }

    qint64 stockOf(AppDatabase& database, const QString& productId)
    {
        return integer(database, QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM stock_balances WHERE product_id = ?"),
                       { productId });
    }
    qint64 ledgerOf(AppDatabase& database, const QString& productId)
    {
        return integer(database,
                       QStringLiteral("SELECT COALESCE(SUM(quantity_in - quantity_out), 0) FROM stock_movements WHERE product_id = ?"),
                       { productId });
    }

    static QString today() { return CalendarDay::of(QDateTime::currentDateTime()); }

    Product m_product;
    Customer m_customer;
    CashSession m_session;
    CashSession m_sessionOnB;
};

INSTANTIATE_TEST_SUITE_P(BothOrders, TradeChangesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BFirst" : "AFirst"; });

// Goods sent to another shop and received there on each computer: one product the shop already
// sells under the same name, one it has to copy from the sender's catalogue. The goods come in
// once, the copy is one product, the transfer is received once.
TEST_P(TradeChangesTest, AShopTransferReceivedOnEachComputerComesInOnce)
{
    const Product soap = productOnA(QStringLiteral("Savon de Marseille"), 500, 100, 20000);
    const Establishment north = EstablishmentService(*m_database).create(m_a, QStringLiteral("Boutique Nord"), QString(), QString(), false);
    AppSession northOnA = m_a;
    northOnA.establishment = north;
    ProductDraft draft;
    draft.name = m_product.name;
    draft.salePrice = 1100;
    const Product northFilter = CatalogService(*m_database).createProduct(northOnA, draft);
    const QString transfer = ShopTransferService(*m_database).send(m_a, { { m_product.id, 3000 }, { soap.id, 2000 } }, north.id);
    converge();

    AppSession northOnB = m_b;
    northOnB.establishment = *m_second->establishments().findById(north.id);
    for (const auto& [database, session] : { std::pair { m_database.get(), &northOnA }, std::pair { m_second.get(), &northOnB } })
        ShopTransferService(*database).receive(*session, transfer);
    settle();

    for (const Computer& computer : both()) {
        AppDatabase& database = *computer.database;
        EXPECT_EQ(database.stockTransfers().findById(transfer)->status, QStringLiteral("received")) << computer.name;
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE reference_id = ? "
                                                   "AND movement_type = 'transfer_in'"),
                          { transfer }),
                  2)
            << computer.name << ": one movement in per line";
        EXPECT_EQ(stockOf(database, northFilter.id), 3000) << computer.name;
        EXPECT_EQ(ledgerOf(database, northFilter.id), 3000) << computer.name;
        const SqlRows copies = database.customSelect(
            QStringLiteral("SELECT id FROM products WHERE establishment_id = ? AND name = ?"), { north.id, soap.name });
        ASSERT_EQ(copies.size(), 1u) << computer.name << ": the sender's soap copied once";
        EXPECT_EQ(stockOf(database, copies.front().at(0).toString()), 2000) << computer.name;
        EXPECT_EQ(stockOf(database, m_product.id), 47000) << computer.name << ": out of the sending shop once";
    }
}

// The receiving shop holds the sent product on B alone (B received an earlier transfer of it, not
// yet synchronised), so the second transfer, received on each computer, copies the product on A
// and finds it on B: a reference, a barcode, or only a name. The copy is the one product B holds,
// each line comes in once, and the shop's stock is both transfers.
TEST_P(TradeChangesTest, ATransferReceivedWhereOneComputerAloneHoldsTheProductComesInOnce)
{
    struct Case {
        const char* name;
        std::optional<QString> sku;
        std::optional<QString> barcode;
    };
    const Case cases[] = { { "Savon de Marseille", QStringLiteral("SAV-01"), std::nullopt },
                           { "Lait en poudre", std::nullopt, QStringLiteral("6001234500018") },
                           { "Bougie blanche", std::nullopt, std::nullopt } };
    TransferQuantities first;
    TransferQuantities second;
    std::vector<Product> sent;
    for (const Case& c : cases) {
        ProductDraft draft;
        draft.name = QString::fromUtf8(c.name);
        draft.sku = c.sku;
        draft.barcode = c.barcode;
        draft.salePrice = 500;
        draft.purchasePrice = 100;
        draft.initialStock = 20000;
        sent.push_back(CatalogService(*m_database).createProduct(m_a, draft));
        first[sent.back().id] = 2000;
        second[sent.back().id] = 3000;
    }
    const Establishment north = EstablishmentService(*m_database).create(m_a, QStringLiteral("Boutique Nord"), QString(), QString(), false);
    const QString earlier = ShopTransferService(*m_database).send(m_a, first, north.id);
    const QString later = ShopTransferService(*m_database).send(m_a, second, north.id);
    converge();

    AppSession northOnA = m_a;
    northOnA.establishment = north;
    AppSession northOnB = m_b;
    northOnB.establishment = *m_second->establishments().findById(north.id);
    ShopTransferService(*m_second).receive(northOnB, earlier);
    ShopTransferService(*m_second).receive(northOnB, later);
    ShopTransferService(*m_database).receive(northOnA, later);
    settle();

    for (const Computer& computer : both()) {
        AppDatabase& database = *computer.database;
        for (const QString& transfer : { earlier, later }) {
            EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE reference_id = ? "
                                                       "AND movement_type = 'transfer_in'"),
                              { transfer }),
                      3)
                << computer.name << ": one movement in per line";
        }
        for (const Product& product : sent) {
            const SqlRows copies = database.customSelect(
                QStringLiteral("SELECT id FROM products WHERE establishment_id = ? AND name = ?"), { north.id, product.name });
            ASSERT_EQ(copies.size(), 1u) << computer.name << " " << product.name.toStdString() << ": copied once";
            EXPECT_EQ(stockOf(database, copies.front().at(0).toString()), 5000) << computer.name << " " << product.name.toStdString();
            EXPECT_EQ(ledgerOf(database, copies.front().at(0).toString()), 5000) << computer.name;
            EXPECT_EQ(stockOf(database, product.id), 15000) << computer.name << ": out of the sending shop once";
        }
    }
}

// The receiving shop's own product of the sent reference, made on B alone (by hand, under a name
// of its own), and the transfer received on each computer: A copies the sender's product, B
// books the goods into its own. The goods come in once, into the product the account's copy of
// the movement names, on both; the other product of the reference stays, empty.
TEST_P(TradeChangesTest, ATransferReceivedWhereOneComputerMadeItsOwnProductComesInOnce)
{
    ProductDraft sent;
    sent.name = QStringLiteral("Savon de Marseille");
    sent.sku = QStringLiteral("SAV-01");
    sent.salePrice = 500;
    sent.purchasePrice = 100;
    sent.initialStock = 20000;
    const Product soap = CatalogService(*m_database).createProduct(m_a, sent);
    const Establishment north = EstablishmentService(*m_database).create(m_a, QStringLiteral("Boutique Nord"), QString(), QString(), false);
    const QString transfer = ShopTransferService(*m_database).send(m_a, { { soap.id, 3000 } }, north.id);
    converge();

    AppSession northOnA = m_a;
    northOnA.establishment = north;
    AppSession northOnB = m_b;
    northOnB.establishment = *m_second->establishments().findById(north.id);
    ProductDraft own;
    own.name = QStringLiteral("Savon Marseille 72 %");
    own.sku = QStringLiteral("SAV-01");
    own.salePrice = 600;
    CatalogService(*m_second).createProduct(northOnB, own);
    ShopTransferService(*m_second).receive(northOnB, transfer);
    ShopTransferService(*m_database).receive(northOnA, transfer);
    settle();

    for (const Computer& computer : both()) {
        AppDatabase& database = *computer.database;
        const SqlRows in = database.customSelect(
            QStringLiteral("SELECT product_id FROM stock_movements WHERE reference_id = ? AND movement_type = 'transfer_in'"),
            { transfer });
        ASSERT_EQ(in.size(), 1u) << computer.name << ": one movement in";
        EXPECT_EQ(stockOf(database, in.front().at(0).toString()), 3000) << computer.name;
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COALESCE(SUM(b.quantity), 0) FROM stock_balances b JOIN products p "
                                                   "ON p.id = b.product_id WHERE p.establishment_id = ?"),
                          { north.id }),
                  3000)
            << computer.name << ": the shop holds the goods once";
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM products WHERE establishment_id = ? AND sku LIKE 'SAV-01%'"),
                          { north.id }),
                  2)
            << computer.name;
        EXPECT_EQ(stockOf(database, soap.id), 17000) << computer.name << ": out of the sending shop once";
    }
}

// A completed work order delivered on each computer: paid in cash at delivery, and covered by a
// deposit above its total (the surplus paid back). One sale per order, its parts out of stock
// once, the deposit applied once and its surplus paid back once.
TEST_P(TradeChangesTest, AWorkOrderDeliveredOnEachComputerIsInvoicedOnce)
{
    struct Case {
        const char* vehicle;
        qint64 deposit;  // 0: none
        qint64 paidInCash;
    };
    const Case cases[] = { { "LT 101 AA", 0, 1500 }, { "LT 202 BB", 4000, 0 } };
    ProductDraft service;
    service.name = QStringLiteral("Main-d'œuvre");
    service.productType = QStringLiteral("service");
    service.salePrice = 500;
    const Product labour = CatalogService(*m_database).createProduct(m_a, service);
    WorkshopService workshop(*m_database);
    std::vector<WorkOrder> orders;
    for (const Case& c : cases) {
        const WorkshopAsset car = workshop.createAsset(
            m_a, { .customerId = m_customer.id, .label = QStringLiteral("Toyota Corolla"), .identifier = QString::fromLatin1(c.vehicle) });
        WorkOrder order = workshop.createOrder(
            m_a, { .customerId = m_customer.id, .assetId = car.id, .description = QStringLiteral("Vidange") });
        workshop.addItem(m_a, order.id, m_product.id, 1000, std::nullopt);
        workshop.addItem(m_a, order.id, labour.id, 1000, std::nullopt);
        if (c.deposit > 0)
            workshop.addDeposit(m_a, order.id, c.deposit, methodOf(*m_database, "cash"), QString());
        workshop.start(m_a, order.id);
        orders.push_back(workshop.complete(m_a, order.id));
    }
    converge();

    for (const Computer& computer : both()) {
        for (size_t i = 0; i < orders.size(); ++i) {
            std::vector<PaymentInput> payments;
            if (cases[i].paidInCash > 0)
                payments.push_back({ .paymentMethodId = methodOf(*computer.database, "cash"), .amount = cases[i].paidInCash,
                                     .affectsCash = true });
            WorkshopService(*computer.database).deliver(*computer.session, orders[i].id, payments);
        }
    }
    settle();

    for (const Computer& computer : both()) {
        AppDatabase& database = *computer.database;
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sales WHERE customer_id = ?"), { m_customer.id }), 2)
            << computer.name << ": one sale per order";
        for (size_t i = 0; i < orders.size(); ++i) {
            const WorkOrder order = *database.workOrders().findById(orders[i].id);
            EXPECT_EQ(order.status, QStringLiteral("delivered")) << computer.name;
            ASSERT_TRUE(order.saleId) << computer.name;
            const Sale sale = *database.sales().findById(*order.saleId);
            EXPECT_EQ(sale.totalAmount, 1500) << computer.name;
            EXPECT_EQ(sale.paidAmount, 1500) << computer.name;
            EXPECT_EQ(sale.balanceDue, 0) << computer.name;
            EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sale_items WHERE sale_id = ?"), { sale.id }), 2)
                << computer.name;
            EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE reference_id = ?"), { order.id }), 1)
                << computer.name << ": the part out once";
            EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE reference_id = ?"), { sale.id }), 0)
                << computer.name << ": the delivery sale moves no stock";
        }
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM work_order_deposits WHERE status = 'applied'")), 1)
            << computer.name;
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM payments WHERE direction = 'out'")), 1)
            << computer.name << ": the surplus paid back once";
        EXPECT_EQ(stockOf(database, m_product.id), 48000) << computer.name;
        EXPECT_EQ(ledgerOf(database, m_product.id), 48000) << computer.name;
        EXPECT_EQ(drawers(database), (std::pair<qint64, qint64>(10000 + 4000 + 1500 - 2500, 10000 + 1500 - 2500)))
            << computer.name << ": the deposit into A's drawer; the cash at delivery in and the surplus out at each till";
    }
    EXPECT_EQ(toldTwice(yielding()), std::vector<qint64>({ 1500, 2500 })) << "paid twice and paid back twice: told";
    EXPECT_EQ(toldTwice(standing()), std::vector<qint64>());
}

// A work order started on each computer while apart: its parts leave stock once, the line issued
// once, whichever computer synchronises first.
TEST_P(TradeChangesTest, AWorkOrderStartedOnEachComputerIssuesItsPartsOnce)
{
    WorkshopService workshop(*m_database);
    const WorkshopAsset car = workshop.createAsset(
        m_a, { .customerId = m_customer.id, .label = QStringLiteral("Toyota Corolla"), .identifier = QStringLiteral("LT 303 CC") });
    const WorkOrder order =
        workshop.createOrder(m_a, { .customerId = m_customer.id, .assetId = car.id, .description = QStringLiteral("Vidange") });
    workshop.addItem(m_a, order.id, m_product.id, 2000, std::nullopt);
    converge();

    for (const Computer& computer : both())
        WorkshopService(*computer.database).start(*computer.session, order.id);
    settle();

    for (const Computer& computer : both()) {
        AppDatabase& database = *computer.database;
        EXPECT_EQ(database.workOrders().findById(order.id)->status, QStringLiteral("in_progress")) << computer.name;
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE reference_id = ?"), { order.id }), 1)
            << computer.name << ": the parts out once";
        EXPECT_EQ(integer(database, QStringLiteral("SELECT issued_quantity FROM work_order_items WHERE work_order_id = ?"), { order.id }),
                  2000)
            << computer.name;
        EXPECT_EQ(stockOf(database, m_product.id), 48000) << computer.name;
        EXPECT_EQ(ledgerOf(database, m_product.id), 48000) << computer.name;
    }
}

// A laundry deposit left unpaid, handed back on each computer while apart and paid at each, in
// cash, then by card: the sale is paid once, and the counter that sent second is told to give
// the money back — in cash it keeps the cash in its drawer, its line marked; by card it is told
// of the payment taken twice, naming the amount and the method.
TEST_P(TradeChangesTest, ALaundryDepositHandedBackAndPaidOnEachComputerIsPaidOnceAndTheSecondPaymentTold)
{
    ProductDraft washing;
    washing.name = QStringLiteral("Chemise");
    washing.productType = QStringLiteral("service");
    washing.salePrice = 1500;
    const Product shirt = CatalogService(*m_database).createProduct(m_a, washing);
    LaundryService laundry(*m_database);
    const auto handedBackOnBoth = [&](const char* method, bool affectsCash) -> QString {
        const LaundryOrder deposit = laundry.createOrder(
            m_a, { .customerId = m_customer.id, .promisedDay = today(), .items = { { .productId = shirt.id, .quantity = 2 } } });
        laundry.setAllItems(m_a, deposit.id);
        converge();
        for (const Computer& computer : both())
            LaundryService(*computer.database)
                .deliver(*computer.session, deposit.id, false, QString(),
                         { { .paymentMethodId = methodOf(*computer.database, method), .amount = 3000, .affectsCash = affectsCash } });
        settle();
        for (const Computer& computer : both()) {
            AppDatabase& database = *computer.database;
            EXPECT_EQ(database.laundryOrders().findById(deposit.id)->status, QStringLiteral("delivered")) << computer.name;
            const std::optional<Sale> held = database.sales().findById(deposit.saleId.value_or(QString()));
            if (!held) {
                ADD_FAILURE() << computer.name << ": the deposit's sale";
                continue;
            }
            const Sale& sale = *held;
            EXPECT_EQ(sale.paidAmount, 3000) << computer.name << ": paid once";
            EXPECT_EQ(sale.balanceDue, 0) << computer.name;
            EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sale_payments WHERE sale_id = ?"), { sale.id }), 1)
                << computer.name;
        }
        return deposit.saleId.value_or(QString());
    };
    // The payments told as taken twice on `database`: their amounts.
    const auto paymentsTold = [](AppDatabase& database) {
        std::vector<qint64> amounts;
        for (const SqlRow& row : database.customSelect(
                 QStringLiteral("SELECT p.amount FROM sync_conflicts c JOIN payments p ON p.id = c.entity_id "
                                "WHERE c.entity_type = 'payment' AND json_extract(c.local_payload, '$._error') "
                                "LIKE '%deux fois%'")))
            amounts.push_back(row.at(0).toLongLong());
        return amounts;
    };

    {
        SCOPED_TRACE("in cash");
        handedBackOnBoth("cash", true);
        for (const Computer& computer : both())
            EXPECT_EQ(drawers(*computer.database), (std::pair<qint64, qint64>(13000, 13000)))
                << computer.name << ": each till took the cash in";
        EXPECT_EQ(toldTwice(yielding()), std::vector<qint64>({ 3000 })) << "the customer paid twice: told";
        EXPECT_EQ(paymentsTold(yielding()), std::vector<qint64>()) << "the drawer's line tells it, once";
    }
    {
        SCOPED_TRACE("by card");
        const QString sale = handedBackOnBoth("card", false);
        for (const Computer& computer : both())
            EXPECT_EQ(drawers(*computer.database), (std::pair<qint64, qint64>(13000, 13000))) << computer.name << ": no cash moved";
        EXPECT_EQ(paymentsTold(yielding()), std::vector<qint64>({ 3000 })) << "the customer paid twice: told";
        EXPECT_EQ(paymentsTold(standing()), std::vector<qint64>());
        EXPECT_EQ(integer(yielding(), QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE entity_type = 'payment' AND "
                                                     "json_extract(local_payload, '$._error') LIKE ?"),
                          { QStringLiteral("%") + m_second->sales().findById(sale)->invoiceNumber + QStringLiteral("%")
                            + Currency::of(m_second->sales().findById(sale)->currencyCode).format(3000) + QStringLiteral("%« ")
                            + yielding().paymentMethods().findById(methodOf(yielding(), "card"))->name + QStringLiteral(" »%") }),
                  1)
            << "the sale, the amount and the method named";
        EXPECT_EQ(toldTwice(yielding()), std::vector<qint64>({ 3000 })) << "no drawer's line more";
    }
}

// A guest checked out on each computer, a minibar charge and a cash deposit on the folio: one
// check-out sale, the charge's stock out once, the deposit applied once. Then a room type whose
// night product one computer made alone at an earlier check-out: a second guest of that type
// checked out on both still makes one sale and one night product.
TEST_P(TradeChangesTest, AHotelGuestCheckedOutOnEachComputerIsBilledOnce)
{
    HotelService hotel(*m_database);
    const QString tomorrow = CalendarDay::add(today(), 1);
    const HotelRoom room101 = hotel.createRoom(m_a, 2, QStringLiteral("1"), QStringLiteral("101"), 20000, QStringLiteral("Double"));
    const HotelRoom room201 = hotel.createRoom(m_a, 3, QStringLiteral("2"), QStringLiteral("201"), 50000, QStringLiteral("Suite"));
    const HotelRoom room202 = hotel.createRoom(m_a, 3, QStringLiteral("2"), QStringLiteral("202"), 50000, QStringLiteral("Suite"));
    const auto checkedIn = [&](const HotelRoom& room) {
        const HotelReservation reservation = hotel.createReservation(
            m_a, { .customerId = m_customer.id, .roomId = room.id, .checkIn = today(), .checkOut = tomorrow });
        hotel.checkIn(m_a, reservation.id);
        return reservation.id;
    };
    const QString guest = checkedIn(room101);
    hotel.addCharge(m_a, guest, m_product.id, 2000, 1000);
    hotel.addDeposit(m_a, guest, 5000, methodOf(*m_database, "cash"), QString());
    const QString earlier = checkedIn(room201);
    const QString later = checkedIn(room202);
    converge();

    // The suite's first check-out on A alone makes its night product there.
    const auto cash = [&](AppDatabase& database, const QString& reservation) {
        const qint64 balance = HotelService(database).folio(reservation)->balance();
        return std::vector<PaymentInput> { { .paymentMethodId = methodOf(database, "cash"), .amount = balance, .affectsCash = true } };
    };
    hotel.checkOut(m_a, earlier, cash(*m_database, earlier));
    for (const Computer& computer : both()) {
        HotelService desk(*computer.database);
        for (const QString& reservation : { guest, later })
            desk.checkOut(*computer.session, reservation, cash(*computer.database, reservation));
    }
    // B's desk closes on what its drawer holds before the two meet.
    ASSERT_EQ(CashService(*m_second).close(m_b, 10000 + 17000 + 50000).difference.value_or(-1), 0);
    settle();

    for (const Computer& computer : both()) {
        AppDatabase& database = *computer.database;
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sales WHERE customer_id = ?"), { m_customer.id }), 3)
            << computer.name << ": one sale per stay";
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM products WHERE sku LIKE 'NUIT-%'")), 2)
            << computer.name << ": one night product per room type";
        for (const QString& reservation : { guest, earlier, later }) {
            const HotelReservation stay = *database.hotelReservations().findById(reservation);
            EXPECT_EQ(stay.status, QStringLiteral("checked_out")) << computer.name;
            ASSERT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sales WHERE id IN (SELECT sale_id FROM "
                                                       "hotel_stays WHERE reservation_id = ?)"),
                              { reservation }),
                      1)
                << computer.name;
        }
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE product_id = ? "
                                                   "AND movement_type = 'sale'"),
                          { m_product.id }),
                  1)
            << computer.name << ": the minibar out once";
        EXPECT_EQ(stockOf(database, m_product.id), 48000) << computer.name;
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM hotel_deposits WHERE status = 'applied'")), 1) << computer.name;
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COALESCE(SUM(balance_due), 0) FROM sales")), 0) << computer.name;
        EXPECT_EQ(drawers(database), (std::pair<qint64, qint64>(10000 + 5000 + (22000 - 5000) + 50000 + 50000, 10000 + 17000 + 50000)))
            << computer.name << ": each desk's cash in its own drawer";
        const CashSession closed = *database.cashSessions().findById(m_sessionOnB.id);
        EXPECT_EQ(closed.status, QStringLiteral("closed")) << computer.name;
        EXPECT_EQ(closed.difference.value_or(-1), 0) << computer.name << ": the close stands";
        // Each bill one document: its invoice row under its number, its lines' taxes its own.
        for (const SqlRow& bill : database.customSelect(
                 QStringLiteral("SELECT s.invoice_number, s.tax_amount, (SELECT GROUP_CONCAT(i.invoice_number) FROM invoices i "
                                "WHERE i.sale_id = s.id), (SELECT SUM(l.tax_amount) FROM sale_items l WHERE l.sale_id = s.id) "
                                "FROM sales s WHERE s.customer_id = ?"),
                 { m_customer.id })) {
            EXPECT_EQ(bill.at(2).toString(), bill.at(0).toString()) << computer.name << ": one number";
            EXPECT_EQ(bill.at(3).toLongLong(), bill.at(1).toLongLong()) << computer.name << " " << bill.at(0).toString().toStdString();
        }
    }
    EXPECT_EQ(toldTwice(yielding()), std::vector<qint64>({ 17000, 50000 })) << "each guest paid twice: told";
    EXPECT_EQ(toldTwice(standing()), std::vector<qint64>());
}

// One guest checked out in cash at two desks while the night's rate was corrected in the catalogue
// on one of them, before they met: the stay is billed once, by one whole document — the standing
// computer's bill, its lines, its invoice row and number — on both; each desk's cash stays in its
// drawer, and the desk that sent second is told.
TEST_P(TradeChangesTest, AStayCheckedOutAtTwoDesksBilledAtTwoTaxesEndsAsOneWholeBill)
{
    HotelService hotel(*m_database);
    const HotelRoom room = hotel.createRoom(m_a, 2, QStringLiteral("1"), QStringLiteral("102"), 15000, QStringLiteral("Simple"));
    // An earlier guest's stay makes the room type's night product, known on both.
    const Customer earlier = CustomerService(*m_database).create(m_a, { .fullName = QStringLiteral("Paul Ebanda") });
    const HotelReservation first = hotel.createReservation(
        m_a, { .customerId = earlier.id, .roomId = room.id, .checkIn = today(), .checkOut = CalendarDay::add(today(), 1) });
    hotel.checkIn(m_a, first.id);
    hotel.checkOut(m_a, first.id,
                   { { .paymentMethodId = methodOf(*m_database, "cash"), .amount = hotel.folio(first.id)->balance(),
                       .affectsCash = true } });
    const HotelReservation reservation = hotel.createReservation(
        m_a, { .customerId = m_customer.id, .roomId = room.id, .checkIn = today(), .checkOut = CalendarDay::add(today(), 1) });
    hotel.checkIn(m_a, reservation.id);
    converge();
    // Apart, B's desk corrects the night's rate before checking the guest out.
    const Product night = m_second->products().select(QStringLiteral("sku = ?"), { QStringLiteral("NUIT-SIMPLE") }).front();
    ProductDraft rated = draftOf(night, night.salePrice);
    rated.taxRateBp = 1925;
    CatalogService(*m_second).updateProduct(m_b, night.id, rated);

    for (const Computer& computer : both()) {
        HotelService desk(*computer.database);
        const qint64 balance = desk.folio(reservation.id)->balance();
        ASSERT_EQ(balance, 15000) << computer.name;
        desk.checkOut(*computer.session, reservation.id,
                      { { .paymentMethodId = methodOf(*computer.database, "cash"), .amount = balance, .affectsCash = true } });
    }
    settle();

    for (const Computer& computer : both()) {
        AppDatabase& database = *computer.database;
        const SqlRows bills = database.customSelect(
            QStringLiteral("SELECT s.id, s.invoice_number, s.tax_amount, s.total_amount, (SELECT GROUP_CONCAT(i.invoice_number) "
                           "FROM invoices i WHERE i.sale_id = s.id), (SELECT SUM(l.tax_amount) FROM sale_items l WHERE "
                           "l.sale_id = s.id), (SELECT SUM(l.line_total) FROM sale_items l WHERE l.sale_id = s.id) "
                           "FROM sales s WHERE s.customer_id = ?"),
            { m_customer.id });
        ASSERT_EQ(bills.size(), 1u) << computer.name << ": one bill";
        const SqlRow& bill = bills.front();
        EXPECT_EQ(bill.at(4).toString(), bill.at(1).toString()) << computer.name << ": one document, one number";
        EXPECT_EQ(bill.at(5).toLongLong(), bill.at(2).toLongLong()) << computer.name << ": its lines' taxes are its own";
        EXPECT_EQ(bill.at(6).toLongLong(), bill.at(3).toLongLong()) << computer.name;
        EXPECT_EQ(bill.at(3).toLongLong(), 15000) << computer.name;
        EXPECT_EQ(integer(database, QStringLiteral("SELECT balance_due FROM sales WHERE id = ?"), { bill.at(0) }), 0) << computer.name;
        EXPECT_EQ(drawers(database), (std::pair<qint64, qint64>(40000, 25000))) << computer.name << ": each desk took the cash in";
    }
    EXPECT_EQ(toldTwice(yielding()), std::vector<qint64>({ 15000 })) << "the guest paid twice: told";
    // The desk whose bill yielded is told once what its own bill said: its header's tax and its
    // line's rate alike.
    for (const Computer& computer : both())
        EXPECT_EQ(integer(*computer.database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE entity_type = 'sale' "
                                                             "AND json_extract(local_payload, '$._error') LIKE 'Facture %'")),
                  computer.database == &yielding() ? 1 : 0)
            << computer.name;
    const QString told = yielding()
                             .connection()
                             .selectValue(QStringLiteral("SELECT json_extract(local_payload, '$._error') FROM sync_conflicts "
                                                         "WHERE entity_type = 'sale' AND json_extract(local_payload, '$._error') "
                                                         "LIKE 'Facture %'"))
                             .toString();
    EXPECT_TRUE(told.contains(QRegularExpression(QStringLiteral("(poste : |; )Montant de la taxe : ")))) << told.toStdString();
    EXPECT_TRUE(told.contains(QRegularExpression(QStringLiteral("; Ligne « [^»]+ », Taux de taxe : ")))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("Client : "))) << "the one guest, on both bills: " << told.toStdString();
}

// The computer set up at 19,25 % and the one that joined (its settings never came over) each check
// out a guest of a room type whose night product neither holds yet: both make the same row, at the
// column defaults, and no conflict arises. The rate set afterwards in the catalogue reaches both.
TEST_P(TradeChangesTest, ANightProductMadeApartOnEachComputerIsOneRowWithoutConflict)
{
    AppSettings(*m_database).write(QStringLiteral("default_tax_rate_bp"), QStringLiteral("1925"), m_a.establishment.id);
    HotelService hotel(*m_database);
    const QString tomorrow = CalendarDay::add(today(), 1);
    std::vector<QString> guests;
    for (const char* number : { "301", "302" }) {
        const HotelRoom room = hotel.createRoom(m_a, 4, QStringLiteral("3"), QString::fromLatin1(number), 30000,
                                                QStringLiteral("Familiale"));
        const HotelReservation reservation = hotel.createReservation(
            m_a, { .customerId = m_customer.id, .roomId = room.id, .checkIn = today(), .checkOut = tomorrow });
        hotel.checkIn(m_a, reservation.id);
        guests.push_back(reservation.id);
    }
    converge();

    const std::vector<Computer> computers = both();
    for (std::size_t i = 0; i < guests.size(); ++i) {
        const Computer& computer = computers[i];
        HotelService desk(*computer.database);
        const qint64 balance = desk.folio(guests[i])->balance();
        desk.checkOut(*computer.session, guests[i],
                      { { .paymentMethodId = methodOf(*computer.database, "cash"), .amount = balance, .affectsCash = true } });
    }
    converge(3, bFirst());

    const QString sku = QStringLiteral("NUIT-FAMILIALE");
    for (const Computer& computer : both()) {
        AppDatabase& database = *computer.database;
        EXPECT_EQ(openConflictCount(database), 0) << computer.name;
        const std::vector<Product> nights = database.products().select(QStringLiteral("sku = ?"), { sku });
        ASSERT_EQ(nights.size(), 1u) << computer.name;
        EXPECT_EQ(nights.front().taxRateBp, 0) << computer.name;
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sale_items WHERE product_id = ?"), { nights.front().id }), 2)
            << computer.name << ": both stays billed on the one product";
    }
    expectEveryTableAlike();

    // The business sets the nights' rate in the catalogue, on the computer that joined.
    const Product night = m_second->products().select(QStringLiteral("sku = ?"), { sku }).front();
    ProductDraft rated = draftOf(night, night.salePrice);
    rated.taxRateBp = 1925;
    CatalogService(*m_second).updateProduct(m_b, night.id, rated);
    converge(3, bFirst());
    for (const Computer& computer : both()) {
        EXPECT_EQ(computer.database->products().findById(night.id)->taxRateBp, 1925) << computer.name;
        EXPECT_EQ(openConflictCount(*computer.database), 0) << computer.name;
    }
}

// A monthly contract whose first periods (three or more) are due, invoiced on each computer: one sale and
// one invoice row per period, the next period the same on both.
TEST_P(TradeChangesTest, AContractsDuePeriodsInvoicedOnEachComputerAreInvoicedOnce)
{
    const QString start = CalendarDay::of(QDateTime::currentDateTime().addMonths(-2));
    const ServiceContract contract = ServicesService(*m_database).createContract(
        m_a, { .customerId = m_customer.id,
               .title = QStringLiteral("Entretien mensuel"),
               .startDay = start,
               .lines = { { .productId = m_product.id, .quantity = 1000, .unitPrice = 7000 } } });
    converge();

    std::vector<size_t> billed;
    for (const Computer& computer : both())
        billed.push_back(ServicesService(*computer.database).invoiceDue(*computer.session).size());
    ASSERT_GE(billed.front(), 3u) << "a start two months back leaves three periods due";
    ASSERT_EQ(billed.front(), billed.back());
    const qint64 periods = qint64(billed.front());
    settle();

    const QString next = m_database->serviceContracts().findById(contract.id)->nextInvoiceDay;
    for (const Computer& computer : both()) {
        AppDatabase& database = *computer.database;
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM service_contract_invoices WHERE contract_id = ?"),
                          { contract.id }),
                  periods)
            << computer.name;
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sales WHERE customer_id = ?"), { m_customer.id }), periods)
            << computer.name << ": one sale per period";
        EXPECT_EQ(integer(database, QStringLiteral("SELECT SUM(balance_due) FROM sales WHERE customer_id = ?"), { m_customer.id }),
                  7000 * periods)
            << computer.name;
        EXPECT_EQ(database.serviceContracts().findById(contract.id)->nextInvoiceDay, next) << computer.name;
        EXPECT_GT(next, today()) << computer.name;
    }
}

// A held ticket taken up on each computer (taken up on both, or taken up here and discarded
// there): the ticket leaves the list once, and what the two computers did differently is one
// difference « Comparer » settles.
TEST_P(TradeChangesTest, AHeldTicketTakenUpOnEachComputerLeavesTheListOnce)
{
    struct Case {
        const char* onA;
        const char* onB;
    };
    const Case cases[] = { { "resumed", "resumed" }, { "resumed", "discarded" }, { "discarded", "discarded" } };
    const std::vector<CartLine> cart { { .productId = m_product.id, .name = m_product.name, .quantity = 1000, .unitPrice = 1000,
                                         .isStockable = true } };
    std::vector<QString> tickets;
    for (size_t i = 0; i < std::size(cases); ++i)
        tickets.push_back(RetailService(*m_database).hold(m_a, m_customer.id, 0, QStringLiteral("Ticket"), cart, 1000).id);
    converge();

    for (size_t i = 0; i < std::size(cases); ++i) {
        for (const auto& [computer, status] : { std::pair { both()[0], cases[i].onA }, std::pair { both()[1], cases[i].onB } }) {
            RetailService till(*computer.database);
            if (QLatin1String(status) == u"resumed")
                till.resume(*computer.session, tickets[i]);
            else
                till.discard(*computer.session, tickets[i]);
        }
    }
    settle();

    for (const Computer& computer : both()) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const QString status = computer.database->heldTickets().findById(tickets[i])->status;
            EXPECT_TRUE(status == QLatin1String(cases[i].onA) || status == QLatin1String(cases[i].onB))
                << computer.name << " " << status.toStdString();
        }
        EXPECT_EQ(integer(*computer.database, QStringLiteral("SELECT COUNT(*) FROM held_tickets WHERE status = 'held'")), 0)
            << computer.name;
        EXPECT_EQ(stockOf(*computer.database, m_product.id), 50000) << computer.name << ": a held ticket moves no stock";
    }
}

// One held ticket taken up and finished at both tills apart: the two sales stand (each moved goods
// and took money) and every computer tells the person once, naming both, until one is cancelled.
TEST_P(TradeChangesTest, AHeldTicketFinishedAtTwoTillsIsToldOnBothUntilOneSaleIsCancelled)
{
    const std::vector<CartLine> cart { { .productId = m_product.id, .name = m_product.name, .quantity = 1000, .unitPrice = 1000,
                                         .isStockable = true } };
    const QString ticket = RetailService(*m_database).hold(m_a, m_customer.id, 0, QStringLiteral("Ticket 1 — 10:00"), cart, 1000).id;
    converge();

    QStringList sales;
    for (const Computer& computer : both()) {
        RetailService(*computer.database).resume(*computer.session, ticket);
        sales << SalesService(*computer.database)
                     .checkout(*computer.session,
                               { .lines = cart,
                                 .payments = { { .paymentMethodId = methodOf(*computer.database, "cash"), .amount = 1000,
                                                 .affectsCash = true } },
                                 .heldTicketId = ticket })
                     .sale.invoiceNumber;
    }
    converge(3, bFirst());

    std::optional<QString> noticeId;
    for (const Computer& computer : both()) {
        const SqlRows told = computer.database->customSelect(
            QStringLiteral("SELECT id, json_extract(local_payload, '$._error') FROM sync_conflicts WHERE entity_type = 'sale' "
                           "AND resolution_status = 'open' AND json_extract(local_payload, '$._same_ticket_as') IS NOT NULL"));
        ASSERT_EQ(told.size(), 1u) << computer.name << ": told once";
        const QString reason = told.front().at(1).toString();
        EXPECT_TRUE(reason.contains(sales.at(0)) && reason.contains(sales.at(1)) && reason.contains(QStringLiteral("Ticket 1")))
            << computer.name << " " << reason.toStdString();
        EXPECT_EQ(noticeId.value_or(told.front().at(0).toString()), told.front().at(0).toString()) << "the same notice on both";
        noticeId = told.front().at(0).toString();
        EXPECT_EQ(integer(*computer.database, QStringLiteral("SELECT COUNT(*) FROM sales WHERE held_ticket_id = ? "
                                                             "AND status <> 'cancelled'"),
                          { ticket }),
                  2)
            << computer.name << ": both sales stand";
    }
    expectEveryTableAlike();

    // One of the two cancelled, on B: the notice closes on both.
    const QString second = m_second->sales().select(QStringLiteral("invoice_number = ?"), { sales.at(1) }).front().id;
    SalesService(*m_second).cancel(m_b, second, QStringLiteral("Payé deux fois"));
    converge(3, bFirst());
    for (const Computer& computer : both())
        EXPECT_EQ(integer(*computer.database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE resolution_status = 'open' "
                                                             "AND json_extract(local_payload, '$._same_ticket_as') IS NOT NULL")),
                  0)
            << computer.name;
}

// One vehicle received on each computer while apart, for two vehicles: both orders stay on both
// computers, and each computer tells the person once per vehicle, on the later order (so does a
// computer that joins afterwards). Once one order of a vehicle is cancelled (the later on A for
// the first vehicle, the earlier on B for the second), the notices close themselves everywhere
// and each vehicle has one open order, its parts out of stock once.
TEST_P(TradeChangesTest, TwoWorkOrdersOpenedApartForOneVehicleStayWithANoticeUntilOneIsClosed)
{
    WorkshopService workshop(*m_database);
    std::vector<QString> cars;
    for (const char* plate : { "LT 101 AA", "LT 202 BB" })
        cars.push_back(workshop
                           .createAsset(m_a, { .customerId = m_customer.id, .label = QStringLiteral("Peugeot 406"),
                                               .identifier = QString::fromLatin1(plate) })
                           .id);
    converge();

    for (const QString& car : cars) {
        workshop.createOrder(m_a, { .customerId = m_customer.id, .assetId = car, .description = QStringLiteral("Vidange") });
        WorkshopService onB(*m_second);
        const WorkOrder started =
            onB.createOrder(m_b, { .customerId = m_customer.id, .assetId = car, .description = QStringLiteral("Freins") });
        onB.addItem(m_b, started.id, m_product.id, 2000, std::nullopt);
        onB.start(m_b, started.id);
    }
    const auto openOrders = [](AppDatabase& database, const QString& car) {
        QStringList ids;
        for (const SqlRow& row : database.customSelect(
                 QStringLiteral("SELECT id FROM work_orders WHERE asset_id = ? AND status IN ('open', 'quoted', 'in_progress', "
                                "'completed') ORDER BY id"),
                 { car }))
            ids << row.at(0).toString();
        return ids;
    };
    const auto notices = [](AppDatabase& database) {
        QStringList ids;
        for (const SqlRow& row : database.customSelect(QStringLiteral(
                 "SELECT entity_id FROM sync_conflicts WHERE resolution_status = 'open' AND entity_type = 'work_order' ORDER BY entity_id")))
            ids << row.at(0).toString();
        return ids;
    };
    converge(3, bFirst());
    converge(2, !bFirst());

    QStringList later;
    for (const QString& car : cars)
        later << openOrders(*m_database, car).value(1);
    later.sort();
    for (const Computer& computer : both()) {
        for (const QString& car : cars)
            EXPECT_EQ(openOrders(*computer.database, car).size(), 2) << computer.name << ": both orders stay";
        EXPECT_EQ(notices(*computer.database), later) << computer.name << ": one notice per vehicle, on its later order";
        EXPECT_EQ(openConflictCount(*computer.database), 2) << computer.name;
    }
    expectEveryTableAlike();
    // A computer that joins now is told as well.
    JoinedComputer third = joinComputer(QStringLiteral("Caisse 3"));
    cleanRun(*third.engine);
    EXPECT_EQ(notices(*third.database), later) << "on a computer joined afterwards";

    // The person closes the duplicate: the later order of the first car on A, the earlier of the second on B.
    WorkshopService(*m_database).cancelOrder(m_a, openOrders(*m_database, cars[0]).value(1), QStringLiteral("Saisi deux fois"));
    WorkshopService(*m_second).cancelOrder(m_b, openOrders(*m_second, cars[1]).value(0), QStringLiteral("Saisi deux fois"));
    converge(3, bFirst());

    for (const Computer& computer : both()) {
        for (const QString& car : cars)
            EXPECT_EQ(openOrders(*computer.database, car).size(), 1) << computer.name;
        EXPECT_EQ(openConflictCount(*computer.database), 0) << computer.name << ": the notices closed themselves";
        const qint64 issued = integer(*computer.database,
                                      QStringLiteral("SELECT COALESCE(SUM(i.issued_quantity), 0) FROM work_order_items i JOIN "
                                                     "work_orders o ON o.id = i.work_order_id WHERE o.status = 'in_progress'"));
        EXPECT_EQ(stockOf(*computer.database, m_product.id), 50000 - issued) << computer.name;
        EXPECT_EQ(ledgerOf(*computer.database, m_product.id), 50000 - issued) << computer.name;
    }
    expectEveryTableAlike();
    cleanRun(*third.engine);
    EXPECT_EQ(openConflictCount(*third.database), 0) << "on the computer joined afterwards";
    expectEveryTableAlike(*m_database, *third.database);
}
