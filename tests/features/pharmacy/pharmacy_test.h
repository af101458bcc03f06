/*
 * Builds a working pharmacy in the test database and offers short helpers to fill it and read it
 * back. SetUp writes the rows that later ones refer to, opens the cash session and creates the
 * service under test last. Helpers come in two sorts: some go through the services and obey their
 * rules, others write straight into the tables to reach states the services would refuse.
 * Quantities are in thousandths of a unit throughout. The ids kept as members are what the helpers
 * use by default, so a test names only what matters to it.
 */
#pragma once

// A pharmacy ready to dispense over the real encrypted database: a session holding the pharmacy,
// selling, stock, purchasing and cash rights, a default warehouse, a register with an open cash
// session, the cash and card methods, a supplier, and the clock held on 10 March 2026.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/cash/data/cash_service.h"
#include "features/inventory/data/inventory_service.h"
#include "features/pharmacy/data/pharmacy_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/pharmacy_tables.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <memory>

class PharmacyTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Comes first because the session supplies the establishment id that the warehouse,
        // register, payment methods and supplier all carry.
        m_session = seedSession(*m_database, QStringLiteral("Pharmacien"), allRights());
        m_shop = m_session.establishment.id;
        WarehousesCompanion warehouse =
            WarehousesCompanion::insert(newId(), m_shop, QStringLiteral("Officine"), QStringLiteral("OFF"));
        // Stock movements written by addFreeStock name this warehouse explicitly; the flag serves
        // code that has to find one by itself.
        warehouse.isDefault = true;
        m_warehouse = m_database->warehouses().insertReturning(warehouse).id;
        m_database->cashRegisters().insertReturning(
            CashRegistersCompanion::insert(newId(), m_shop, QStringLiteral("Caisse"), QStringLiteral("CAISSE01")));
        PaymentMethodsCompanion cash = PaymentMethodsCompanion::insert(newId(), m_shop, QStringLiteral("Espèces"),
                                                                       QStringLiteral("cash"));
        // The card method below leaves this flag unset, which gives tests one method of each kind.
        cash.affectsCash = true;
        m_cashMethod = m_database->paymentMethods().insertReturning(cash).id;
        m_cardMethod = m_database->paymentMethods()
                           .insertReturning(PaymentMethodsCompanion::insert(newId(), m_shop, QStringLiteral("Carte"),
                                                                            QStringLiteral("card")))
                           .id;
        m_supplier = m_database->suppliers()
                         .insertReturning(SuppliersCompanion::insert(newId(), m_shop, QStringLiteral("Laborex")))
                         .id;
        // Opened with an amount of 0, after the register has been written, so that cash sales have
        // a session to go into.
        CashService(*m_database).open(m_session, 0);
        m_service = std::make_unique<PharmacyService>(*m_database);
    }

    // The full set held by the default session. A refusal test copies the session and removes one
    // right from the copy, leaving m_session usable for the checks that follow.
    static QSet<QString> allRights()
    {
        return { QStringLiteral("pharmacy.view"),      QStringLiteral("pharmacy.create"),
                 QStringLiteral("pharmacy.update"),    QStringLiteral("pharmacy.delete"),
                 QStringLiteral("sales.create"),       QStringLiteral("inventory.create"),
                 QStringLiteral("purchases.create"),   QStringLiteral("purchases.validate"),
                 QStringLiteral("cash.create"),       QStringLiteral("retail.validate") };
    }

    // Only the name has to be given. The defaults describe a stocked product that sells for 1000
    // and costs 400.
    struct ProductSpec {
        QString name;
        qint64 salePrice = 1000;
        qint64 purchasePrice = 400;
        bool stockable = true;
        std::optional<QString> barcode;
        std::optional<QString> sku;
    };

    // An empty `shop` means the fixture's own establishment. Passing another id plants a product
    // that belongs elsewhere; that establishment must already exist.
    QString addProduct(const ProductSpec& spec, const QString& shop = {})
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), shop.isEmpty() ? m_shop : shop, spec.name);
        values.salePrice = spec.salePrice;
        values.purchasePrice = spec.purchasePrice;
        values.isStockable = spec.stockable;
        // The type follows the stockable flag, so a product without stock is written as a service
        // and the two columns never disagree.
        values.productType = spec.stockable ? QStringLiteral("physical") : QStringLiteral("service");
        values.barcode = spec.barcode;
        values.sku = spec.sku;
        return m_database->products().insertReturning(values).id;
    }

    // The defaults give a batch-tracked medicine that is sold freely.
    struct RecordSpec {
        QString dci;
        QString dosage;
        bool prescription = false;
        bool narcotic = false;
        bool batchTracked = true;
    };

    // Writes the record as the medicines screen would (narcotic forces the prescription flag);
    // `raw` writes it as given, past the service's rules.
    void addRecord(const QString& productId, const RecordSpec& spec, bool raw = false)
    {
        if (!raw) {
            // The last three arguments are plain booleans in the order batch tracked, narcotic,
            // prescription, which is not the order of RecordSpec. Swapping two would still compile
            // and would classify the medicine wrongly.
            m_service->saveMedicine(m_session, productId, spec.dci, spec.dosage, std::nullopt, spec.batchTracked,
                                    spec.narcotic, spec.prescription);
            return;
        }
        // Reached only for `raw`. It allows combinations such as a narcotic without the
        // prescription flag, and it always inserts, so the product should have no record yet.
        PharmacyProductsCompanion values = PharmacyProductsCompanion::insert(newId(), productId);
        // Empty texts are stored as NULL, not as empty strings.
        values.dci = spec.dci.isEmpty() ? std::nullopt : std::optional<QString>(spec.dci);
        values.dosage = spec.dosage.isEmpty() ? std::nullopt : std::optional<QString>(spec.dosage);
        values.requiresPrescription = spec.prescription;
        values.isNarcotic = spec.narcotic;
        values.isBatchTracked = spec.batchTracked;
        m_database->pharmacyProducts().insertReturning(values);
    }

    // Stock outside any batch, as an initial entry.
    void addFreeStock(const QString& productId, qint64 quantity)
    {
        InventoryService inventory(*m_database);
        // The movement is applied within a transaction, so its writes are kept or dropped
        // together.
        m_database->transaction([&] {
            inventory.applyMovement(m_session, { .warehouseId = m_warehouse, .productId = productId,
                                                 .movementType = QStringLiteral("initial"),
                                                 .referenceType = QStringLiteral("manual"), .quantityIn = quantity });
        });
    }

    // The normal way in, with the service's checks applied. It is dated by the clock, so a test
    // that needs an earlier receipt moves m_clock before calling it.
    PharmacyBatch receive(const QString& productId, const QString& number, const QString& expiry, qint64 quantity)
    {
        return m_service->receiveBatch(m_session, { .productId = productId, .batchNumber = number,
                                                    .expiryDate = expiry, .quantity = quantity });
    }

    // A batch written straight into the table (an expired one cannot be received by hand in a
    // purchase); its stock enters with it.
    PharmacyBatch plantBatch(const QString& productId, const QString& number, const QString& expiry, qint64 quantity,
                             const QString& status = QStringLiteral("active"))
    {
        // The stock goes in first as an ordinary initial movement. Without it the batch would
        // announce a quantity that the warehouse balance does not have.
        addFreeStock(productId, quantity);
        // The same quantity fills both quantity columns, so the batch starts with nothing taken
        // from it.
        PharmacyBatchesCompanion values =
            PharmacyBatchesCompanion::insert(newId(), m_shop, productId, number, expiry, quantity, quantity);
        values.status = status;
        return m_database->pharmacyBatches().insertReturning(values);
    }

    // Reads the product when called, so a price changed afterwards does not reach a line already
    // made. The product must exist, since the result is dereferenced unchecked. For example, a
    // quantity of 3000 at a price of 1000 is paid with cash(3000).
    CartLine line(const QString& productId, qint64 quantity) const
    {
        const Product product = *m_database->products().findById(productId);
        return { .productId = productId, .name = product.name, .sku = product.sku, .quantity = quantity,
                 .unitPrice = product.salePrice, .taxRateBp = product.taxRateBp, .isStockable = product.isStockable,
                 .unitCost = product.purchasePrice };
    }

    PaymentInput cash(qint64 amount) const { return { .paymentMethodId = m_cashMethod, .amount = amount, .affectsCash = true }; }

    // Reads the row afresh, which shows what a service call changed; a PharmacyBatch returned
    // earlier keeps its old values. The id must exist.
    PharmacyBatch batchRow(const QString& id) const { return *m_database->pharmacyBatches().findById(id); }
    // Covers the default warehouse only, and counts stock in batches and outside them alike.
    qint64 stock(const QString& productId) { return InventoryService(*m_database).balanceOf(m_warehouse, productId); }

    // The table name and condition become part of the SQL text, while values for its placeholders
    // go through `params`. The default condition "1" is true for each row and counts the whole
    // table.
    int count(const QString& table, const QString& where = QStringLiteral("1"), const SqlParams& params = {}) const
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where), params)
            .toInt();
    }

    // Taken before and after a refused operation, two snapshots can show that nothing was written.
    DatabaseSnapshot snapshot() const { return databaseSnapshot(*m_database); }

    // Must stay declared before m_clock: members are initialised in declaration order, and the
    // clock is built from this value. Both exist before SetUp runs, so the rows written there
    // already carry the fixed time.
    const QDateTime m_now { QDate(2026, 3, 10), QTime(10, 30) };
    FixedClock m_clock { m_now };
    AppSession m_session;
    QString m_shop;
    QString m_warehouse;
    QString m_cashMethod;
    QString m_cardMethod;
    QString m_supplier;
    std::unique_ptr<PharmacyService> m_service;
};
