// Quantities a document's lines hold, counted from its stock movements: a purchase received,
// returned and paid in parts on two computers at once ends, on both, with what every part
// brought in, sent back and paid, its amounts and status following its lines; a work order's
// part holds what left stock for it, whichever copy of its line is kept.

#include "two_computers_fixture.h"

#include "features/customers/data/customer_service.h"
#include "features/purchases/data/purchase_service.h"
#include "features/suppliers/data/supplier_service.h"
#include "features/workshop/data/workshop_service.h"

#include "core/database/generated/purchase_tables.h"
#include "core/database/generated/workshop_tables.h"
#include "core/utils/money.h"

#include <functional>

namespace {

// What each computer does to the purchase at once, after it was ordered (and maybe received) on A.
struct PartsCase {
    const char* name;
    bool receivedFirst;  // the whole order received on A before the two computers act
    std::function<void(PurchaseService&, const AppSession&, const QString& purchase, const QString& line,
                       const QString& method)>
        onA, onB;
    qint64 received;  // thousandths of the line
    qint64 returned;
    qint64 paid;
    const char* status;
    qint64 beyondOrdered = 0;  // in stock beyond what the line says received
};

} // namespace

class DocumentLineTotalsTest : public LinkedComputersTest
{
protected:
    void SetUp() override
    {
        LinkedComputersTest::SetUp();
        m_product = productOnA(QStringLiteral("Riz parfumé 25 kg"), 20000, 15000).id;
        m_supplier = SupplierService(*m_database).create(m_a, { .name = QStringLiteral("Grossiste du Port") }).id;
        converge();
    }

    QString m_product;
    QString m_supplier;
};

TEST_F(DocumentLineTotalsTest, APurchaseHandledInPartsOnTwoComputersCountsEveryPart)
{
    const auto receive = [](qint64 quantity) {
        return [quantity](PurchaseService& service, const AppSession& session, const QString& purchase,
                          const QString& line, const QString&) { service.receive(session, purchase, { { line, quantity } }); };
    };
    const auto giveBack = [](qint64 quantity) {
        return [quantity](PurchaseService& service, const AppSession& session, const QString& purchase,
                          const QString& line, const QString&) {
            service.returnItems(session, purchase, { { line, quantity } }, QStringLiteral("Sacs percés"));
        };
    };
    const auto pay = [](qint64 amount) {
        return [amount](PurchaseService& service, const AppSession& session, const QString& purchase, const QString&,
                        const QString& method) { service.pay(session, purchase, amount, method, QString()); };
    };
    const PartsCase cases[] = {
        { "received in parts", false, receive(3000), receive(4000), 7000, 0, 0, "partially_received" },
        { "received in full between them", false, receive(6000), receive(4000), 10000, 0, 0, "received" },
        { "returned in parts", true, giveBack(1000), giveBack(2000), 10000, 3000, 0, "received" },
        { "received on one, returned on the other", false, receive(5000), [](PurchaseService& service,
              const AppSession& session, const QString& purchase, const QString& line, const QString&) {
              service.receive(session, purchase, { { line, 2000 } });
              service.returnItems(session, purchase, { { line, 1000 } }, QStringLiteral("Sacs percés"));
          }, 7000, 1000, 0, "partially_received" },
        { "paid in parts", true, pay(40000), pay(50000), 10000, 0, 90000, "received" },
        // The rest received on both at once: in stock twice, the line received in full on both.
        { "the rest received on both", false, receive(10000), receive(4000), 10000, 0, 0, "received", 4000 },
    };
    for (const PartsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Purchase ordered = PurchaseService(*m_database)
                                     .createOrder(m_a, { { m_product, 10000, 15000 } }, QString(), m_supplier,
                                                  { .receiveNow = c.receivedFirst });
        const QString line =
            m_database->purchaseItems().selectOne(QStringLiteral("purchase_id = ?"), { ordered.id })->id;
        converge();
        const qint64 stockBefore = InventoryService(*m_database).balanceOf(warehouseOf(*m_database), m_product);

        PurchaseService onA(*m_database);
        PurchaseService onB(*m_second);
        c.onA(onA, m_a, ordered.id, line, methodOf(*m_database, "mobile_money"));
        c.onB(onB, m_b, ordered.id, line, methodOf(*m_second, "mobile_money"));
        converge();

        for (AppDatabase* database : { m_database.get(), m_second.get() }) {
            const PurchaseItem item = *database->purchaseItems().findById(line);
            EXPECT_EQ(item.quantityReceived, c.received);
            EXPECT_EQ(item.quantityReturned, c.returned);
            const Purchase purchase = *database->purchases().findById(ordered.id);
            EXPECT_EQ(purchase.receivedAmount, lineValue(c.received, 15000));
            EXPECT_EQ(purchase.returnedAmount, lineValue(c.returned, 15000));
            EXPECT_EQ(purchase.paidAmount, c.paid);
            EXPECT_EQ(purchase.status, QString::fromLatin1(c.status));
            // The stock moved by every part, exactly once.
            EXPECT_EQ(InventoryService(*database).balanceOf(warehouseOf(*database), m_product) - stockBefore,
                      (c.receivedFirst ? 0 : c.received + c.beyondOrdered) - c.returned);
            EXPECT_EQ(openConflictCount(*database),
                      0)
                << "two partial counts are no conflict";
        }
        for (const char* table : { "purchases", "purchase_items", "purchase_payments", "stock_movements" })
            expectAlike(QString::fromLatin1(table));
    }
}

// A part taken out of stock for a work order on one computer while the other changes the same
// line: whichever copy of the line is kept, it holds what its movements took out.
TEST_F(DocumentLineTotalsTest, AWorkOrderLineHoldsThePartsItsMovementsIssuedWhicheverCopyIsKept)
{
    ProductDraft filter;
    filter.name = QStringLiteral("Filtre à huile");
    filter.salePrice = 6000;
    filter.purchasePrice = 3500;
    filter.initialStock = 10000;
    const QString part = CatalogService(*m_database).createProduct(m_a, filter).id;
    const QString customer = CustomerService(*m_database).create(m_a, { .fullName = QStringLiteral("M. Fotso") }).id;

    struct KeptCopy {
        const char* name;
        bool keepLocal;  // on the computer that meets the conflict, its own copy is kept
    };
    for (const KeptCopy& c : { KeptCopy { "the other computer's copy", false }, KeptCopy { "the own copy", true } }) {
        SCOPED_TRACE(c.name);
        WorkshopService workshop(*m_database);
        const WorkOrder order = workshop.createOrder(
            m_a, { .customerId = customer, .description = QStringLiteral("Vidange") });
        const WorkOrderItem line = workshop.addItem(m_a, order.id, part, 2000, std::nullopt);
        converge();
        const qint64 stockBefore = InventoryService(*m_database).balanceOf(warehouseOf(*m_database), part);

        workshop.start(m_a, order.id);
        WorkshopService(*m_second).updateItem(m_b, line.id, 2000, 5500, 0);
        for (int round = 0; round < 3; ++round) {
            service().syncNow();
            m_secondSync->syncNow();
        }
        for (AppDatabase* database : { m_database.get(), m_second.get() }) {
            const AppSession& session = database == m_database.get() ? m_a : m_b;
            for (const SyncConflict& conflict : database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"))) {
                ConflictResolver resolver(*database);
                QSet<QString> keep;
                if (c.keepLocal)
                    for (const FieldDiff& diff : resolver.diff(conflict))
                        keep.insert(diff.column);
                resolver.resolve(session, conflict, keep);
            }
        }
        converge();

        for (AppDatabase* database : { m_database.get(), m_second.get() }) {
            EXPECT_EQ(database->workOrderItems().findById(line.id)->issuedQuantity, 2000);
            EXPECT_EQ(InventoryService(*database).balanceOf(warehouseOf(*database), part), stockBefore - 2000);
            EXPECT_EQ(openConflictCount(*database), 0);
        }
        for (const char* table : { "work_orders", "work_order_items", "stock_movements" })
            expectAlike(QString::fromLatin1(table));
    }
}
