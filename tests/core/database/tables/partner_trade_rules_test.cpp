// Database rules of the partner and trade tables: customers and suppliers, purchases with their
// lines and supplier payments, price lists and packagings, delivery notes, bills of materials
// and production orders. Everything runs against the real encrypted database.

#include "support/database_test.h"
#include "support/declared_rows.h"

#include "core/database/database_error.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/purchase_tables.h"
#include "core/database/generated/trade_tables.h"
#include "core/database/schema.h"
#include "core/database/schema_migration.h"
#include "core/utils/ids.h"

#include <QFile>
#include <QVariantMap>

#include <string>
#include <vector>

// Rows compared whole print as their text form.
static void PrintTo(const PurchaseItem& row, std::ostream* out) { *out << row.toString().toStdString(); }
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads stand at global scope
// beside the row types instead of in the anonymous namespace below. They cover the row types that
// the tests compare whole with EXPECT_EQ before and after a refused update.
static void PrintTo(const DeliveryNote& row, std::ostream* out) { *out << row.toString().toStdString(); }
static void PrintTo(const ProductionOrder& row, std::ostream* out) { *out << row.toString().toStdString(); }

namespace {

// Inserts rows into any declared table, giving every required column a value: the given one,
// else the seeded organisation or establishment, else a new parent row for a reference, else a
// plain value of the column's type. Tables of other domains are filled from their declarations
// only, so these tests depend on no more of them than their required columns.
class RowSeeder
{
public:
    // The seeder borrows the connection, so it must be dropped before the connection closes. The
    // version goes along with each insert, so that a file built at an old schema version is filled
    // for that version and not for the current one.
    RowSeeder(DatabaseConnection& connection, int version)
        : m_connection(connection)
        , m_version(version)
    {
    }

    // While these two are empty, a required organisation or establishment column falls through to
    // the reference branch, which creates a new parent. Setting them makes later rows share one
    // organisation and one establishment.
    QString organizationId;
    QString establishmentId;

    // Returns the id of the inserted row. A required reference calls this method again for the
    // parent table, and the parent exists before the child because the child's insert needs its
    // id. One call can therefore leave several rows in the database. A chain of required
    // references that led back to its own table would recurse without end.
    QString row(const std::string& tableName, const QVariantMap& given = {})
    {
        // An undeclared table is reported as a non-fatal failure and gives a null id, so the test
        // carries on and may fail again further down.
        if (!Schema::current().table(tableName)) {
            ADD_FAILURE() << tableName << " is not declared";
            return {};
        }
        // The id is fixed before the insert, so a caller that passes one can look for the row even
        // after the insert was refused, and a test can choose ids whose order it knows.
        const QString id = given.contains(QStringLiteral("id")) ? given.value(QStringLiteral("id")).toString() : newId();
        insertDeclaredRow(m_connection, tableName, m_version, [&](const ColumnDeclaration& column) -> std::optional<QVariant> {
            const QString name = QString::fromStdString(column.name);
            // This check comes first, so a given value wins over the generated id, the shared
            // organisation or establishment and the reference handling. It is also the one way to
            // fill an optional column.
            if (given.contains(name))
                return given.value(name);
            if (name == QStringLiteral("id"))
                return id;
            // Returning no value leaves the column out of the seeder's hands. A rule on an
            // optional column is therefore exercised only when the test gives that column itself.
            if (!column.required())
                return std::nullopt;
            // The shared ids are tried before the reference branch. In the other order, each
            // seeded row would bring its own organisation and establishment, and rules that hold
            // within one establishment could not be tested.
            if (name == QStringLiteral("organization_id") && !organizationId.isEmpty())
                return organizationId;
            if (name == QStringLiteral("establishment_id") && !establishmentId.isEmpty())
                return establishmentId;
            // A fresh parent is made on each call and none is reused. Two bills seeded without a
            // product thus stand on two products, while rows that must share a parent need its id
            // given explicitly.
            if (!column.references.empty())
                return row(column.references);
            return plainValue(column.type);
        });
        return id;
    }

private:
    // These values only fill required columns. A status or another text with a fixed vocabulary
    // receives a random id here, so a test that depends on such a column has to give it.
    static QVariant plainValue(ColumnType type)
    {
        switch (type) {
        case ColumnType::Text:
            // A new id for each text keeps columns with a unique index, such as a number or a
            // code, from colliding between seeded rows.
            return newId();
        case ColumnType::Integer:
            // One is positive, so it also passes insert rules that refuse zero or negative
            // quantities.
            return 1;
        case ColumnType::Boolean:
            return 0;
        case ColumnType::DateTime:
            return QStringLiteral("2024-03-05T10:00:00.000Z");
        case ColumnType::Blob:
            return QByteArray("x");
        }
        // Reached only for a value outside the listed enumerators. Without a default case in the
        // switch, the compiler can warn when a new column type is not handled.
        return {};
    }

    // A reference and not an owner: the fixture resets its seeder before it replaces the database
    // this belongs to.
    DatabaseConnection& m_connection;
    int m_version;
};

// Shared ground of the tests here: one open database, one establishment in it and a seeder bound
// to both. Tests go through the generated tables to check defaults and typed access, and through
// raw SQL to reach the rules kept by the database itself.
class PartnerTradeRulesTest : public DatabaseTest
{
protected:
    // The order matters: the base class comes first because the rest uses m_database, and the
    // establishment exists before the seeder is told about it. The organisation is read back from
    // that establishment so that seeded rows agree on both ids.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_establishmentId = seedEstablishment();
        m_seeder = std::make_unique<RowSeeder>(m_database->connection(), Schema::currentVersion);
        m_seeder->establishmentId = m_establishmentId;
        m_seeder->organizationId = m_database->establishments().findById(m_establishmentId)->organizationId;
    }

    // Throws DatabaseError when a rule refuses the row, unlike refusalOf, which turns the error
    // into text. It needs m_seeder, which reopenUpgradedFrom leaves empty.
    QString seed(const std::string& table, const QVariantMap& given = {}) { return m_seeder->row(table, given); }

    // The engine's message when `sql` is refused, "" when it runs.
    QString refusalOf(const QString& sql, const SqlParams& params = {})
    {
        // Only DatabaseError becomes a result. Any other exception leaves the helper and fails the
        // test, so it cannot pass for a refusal by the engine. Callers compare with QString()
        // because Qt treats a null and an empty string as equal.
        try {
            m_database->customStatement(sql, params);
        } catch (const DatabaseError& error) {
            return error.message();
        }
        return {};
    }

    // The whole message has to match, so a statement that fails for another reason, such as a
    // foreign key, does not count as the expected refusal.
    void expectRefused(const QString& sql, const SqlParams& params, const QString& message)
    {
        EXPECT_EQ(refusalOf(sql, params), message) << sql.toStdString();
    }

    // Reads a single value and converts it to an integer, so the query should be a count.
    int countOf(const QString& sql, const SqlParams& params = {})
    {
        return m_database->connection().selectValue(sql, params).toInt();
    }

    // SQLite appends the columns to a unique failure, hence the search for a part of the text. Its
    // foreign key message does not say which reference failed, so a test relying on it must make
    // sure that just one reference in the statement is wrong.
    static bool isUniqueFailure(const QString& message) { return message.contains(QStringLiteral("UNIQUE constraint failed")); }
    static bool isForeignKeyFailure(const QString& message) { return message.contains(QStringLiteral("FOREIGN KEY constraint failed")); }

    // Rebuilds the test's file as it was at `version`; `fill` writes rows into it before the
    // application's connection opens it again and upgrades it.
    template <typename Fill>
    void reopenUpgradedFrom(int version, Fill&& fill)
    {
        // The seeder goes first because it refers to the database's connection, then the database,
        // so that the file is closed when it is removed. Removing an open file can fail on some
        // platforms and would leave the new schema to be built over the old one.
        m_seeder.reset();
        m_database.reset();
        QFile::remove(databasePath());
        {
            // The inner block ends the old connection before openDatabase runs below, so that the
            // upgrade meets a closed file. It uses the fixture's path and key, since the same file
            // is opened again.
            DatabaseConnection old([this] { return databasePath(); }, QString::fromLatin1(key));
            SchemaMigration::createAsOf(old, version);
            RowSeeder seeder(old, version);
            // The organisation must be seeded and stored in the seeder before the establishment.
            // Otherwise the establishment's required reference would create a second organisation,
            // and the two shared ids would not belong together.
            seeder.organizationId = seeder.row("organizations");
            seeder.establishmentId = seeder.row("establishments");
            // The file is new, so the id from SetUp no longer exists in it. Tests that insert rows
            // after the upgrade use this replacement.
            m_establishmentId = seeder.establishmentId;
            fill(old, seeder);
        }
        // Opening the file is what upgrades it. The seeder is not rebuilt, so after this call a
        // test inserts through the generated tables or raw SQL and must not call seed().
        m_database = openDatabase();
    }

    QString m_establishmentId;
    std::unique_ptr<RowSeeder> m_seeder;
};

// ---------------------------------------------------------------------------------------------
// Structure: indexes, synchronisation names

TEST_F(PartnerTradeRulesTest, IndexesCoverTheirColumnsInOrder)
{
    struct Case {
        const char* name;
        const char* table;
        QStringList columns;
        bool unique;
    };
    // Column order counts as much as the set of columns, because SQLite can use an index only from
    // its leftmost columns on. An index on establishment, status and day serves a query by
    // establishment and status, but not one by day alone. The conditions of the unique indexes are
    // not looked at here; the tests on live tiers, barcodes and active bills show them by
    // behaviour.
    const Case cases[] = {
        { "idx_customers_est_name", "customers", { "establishment_id", "full_name" }, false },
        { "idx_purchases_est_date", "purchases", { "establishment_id", "purchase_date" }, false },
        { "idx_purchases_supplier", "purchases", { "supplier_id" }, false },
        { "idx_purchase_items_purchase", "purchase_items", { "purchase_id" }, false },
        { "idx_price_list_items_list", "price_list_items", { "price_list_id", "product_id" }, false },
        { "idx_price_list_items_tier", "price_list_items", { "price_list_id", "product_id", "min_quantity" }, true },
        { "idx_packagings_product", "product_packagings", { "product_id" }, false },
        { "idx_packagings_barcode", "product_packagings", { "barcode" }, true },
        { "idx_delivery_notes_est", "delivery_notes", { "establishment_id", "status", "delivery_day" }, false },
        { "idx_delivery_notes_sale", "delivery_notes", { "sale_id" }, false },
        { "idx_delivery_note_items_note", "delivery_note_items", { "note_id" }, false },
        { "idx_delivery_note_items_sale_item", "delivery_note_items", { "sale_item_id" }, false },
        { "idx_production_boms_product", "production_boms", { "product_id" }, true },
        { "idx_production_bom_items_bom", "production_bom_items", { "bom_id" }, false },
        { "idx_production_orders_est", "production_orders", { "establishment_id", "status", "planned_day" }, false },
        { "idx_production_order_items_order", "production_order_items", { "order_id" }, false },
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const SqlRows master = m_database->customSelect(
            QStringLiteral("SELECT tbl_name, sql FROM sqlite_master WHERE type = 'index' AND name = ?"), { name });
        // Fatal, because the lines below read the first row, which would not exist if the index
        // were missing.
        ASSERT_EQ(master.size(), 1u) << c.name;
        EXPECT_EQ(master[0].value(QStringLiteral("tbl_name")).toString(), QString::fromLatin1(c.table)) << c.name;
        // Uniqueness is read from the stored statement in both directions, so an index that became
        // unique by mistake fails as well as one that lost its uniqueness.
        EXPECT_EQ(master[0].value(QStringLiteral("sql")).toString().startsWith(QStringLiteral("CREATE UNIQUE INDEX")), c.unique)
            << c.name;
        QStringList columns;
        for (const SqlRow& row : m_database->customSelect(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), { name }))
            columns << row.value(QStringLiteral("name")).toString();
        EXPECT_EQ(columns, c.columns) << c.name;
    }
}

TEST_F(PartnerTradeRulesTest, TablesSynchroniseUnderTheirEntityNames)
{
    struct Case {
        const char* table;
        const char* entity;
        int createdIn;
    };
    // The last figure is the schema version that first has the table. It agrees with the upgrade
    // tests below: a file at version 1 has no purchase_payments, and one at version 10 has no
    // price_lists.
    const Case cases[] = {
        { "customers", "customer", 1 },
        { "suppliers", "supplier", 1 },
        { "purchases", "purchase", 1 },
        { "purchase_items", "purchase_item", 1 },
        { "purchase_payments", "purchase_payment", 2 },
        { "price_lists", "price_list", 11 },
        { "price_list_items", "price_list_item", 11 },
        { "product_packagings", "product_packaging", 11 },
        { "delivery_notes", "delivery_note", 11 },
        { "delivery_note_items", "delivery_note_item", 11 },
        { "production_boms", "production_bom", 11 },
        { "production_bom_items", "production_bom_item", 11 },
        { "production_orders", "production_order", 11 },
        { "production_order_items", "production_order_item", 11 },
    };
    for (const Case& c : cases) {
        const TableDeclaration* table = Schema::current().table(c.table);
        // Fatal, because the checks that follow read through the pointer.
        ASSERT_NE(table, nullptr) << c.table;
        EXPECT_EQ(table->entityName, c.entity) << c.table;
        EXPECT_EQ(table->createdIn, c.createdIn) << c.table;
        EXPECT_TRUE(table->hasSyncColumns()) << c.table;
    }
    // The names are also constants of the generated classes. Two of them are compared as
    // std::string, so that the text is compared and not the address of a character array.
    EXPECT_EQ(std::string(CustomersTable::entityName), "customer");
    EXPECT_EQ(std::string(ProductionOrderItemsTable::entityName), "production_order_item");
}

// ---------------------------------------------------------------------------------------------
// Customers and suppliers

TEST_F(PartnerTradeRulesTest, NewCustomersAndSuppliersReadBackTheirDefaults)
{
    // The companion's insert function takes just the values without a default, and insertReturning
    // gives back the row as stored. What is read here is therefore what the database filled in,
    // not what the caller sent.
    const Customer customer = m_database->customers().insertReturning(
        CustomersCompanion::insert(newId(), m_establishmentId, QStringLiteral("Awa Ndiaye")));
    EXPECT_EQ(customer.creditLimit, 0);
    EXPECT_TRUE(customer.isActive);
    // Each optional is tested for being present and not for its content, so an empty string stored
    // in place of NULL would fail too.
    EXPECT_FALSE(customer.customerCode || customer.phone || customer.email || customer.address || customer.notes
                 || customer.priceListId);
    EXPECT_EQ(customer.version, 1);
    EXPECT_EQ(customer.syncStatus, QStringLiteral("pending"));
    // A database integer could easily reach the JSON form as 0 or 1. These two lines make sure
    // that a flag stays a boolean there and an amount stays an integer.
    EXPECT_TRUE(customer.toJson()["isActive"].is_boolean());
    EXPECT_TRUE(customer.toJson()["creditLimit"].is_number_integer());

    const Supplier supplier = m_database->suppliers().insertReturning(
        SuppliersCompanion::insert(newId(), m_establishmentId, QStringLiteral("Sodeco")));
    EXPECT_TRUE(supplier.isActive);
    EXPECT_FALSE(supplier.supplierCode || supplier.contactName || supplier.phone || supplier.email || supplier.address
                 || supplier.taxNumber);
}

TEST_F(PartnerTradeRulesTest, PartnerNamesAreCheckedForLengthBeforeTheWrite)
{
    struct Case {
        int length;
        bool accepted;
    };
    // The accepted lengths run from 1 to 200, and the table takes the last value on each side of
    // both bounds.
    const Case cases[] = { { 0, false }, { 1, true }, { 200, true }, { 201, false } };
    // Counts the expected successes, here 2. Both tables must hold exactly that many rows at the
    // end, which shows that a refused name wrote nothing.
    size_t accepted = 0;
    for (const Case& c : cases) {
        const QString name(c.length, u'n');
        bool customerAccepted = true;
        // Only InvalidDataError counts as a refusal. An error from the engine would be a
        // DatabaseError that is not expected here, so the catch also tells the two kinds of check
        // apart.
        try {
            m_database->customers().insert(CustomersCompanion::insert(newId(), m_establishmentId, name));
        } catch (const InvalidDataError&) {
            customerAccepted = false;
        }
        bool supplierAccepted = true;
        try {
            m_database->suppliers().insert(SuppliersCompanion::insert(newId(), m_establishmentId, name));
        } catch (const InvalidDataError&) {
            supplierAccepted = false;
        }
        EXPECT_EQ(customerAccepted, c.accepted) << "customer name of " << c.length;
        EXPECT_EQ(supplierAccepted, c.accepted) << "supplier name of " << c.length;
        accepted += c.accepted ? 1 : 0;
    }
    EXPECT_EQ(m_database->customers().select().size(), accepted);
    EXPECT_EQ(m_database->suppliers().select().size(), accepted);

    // An edit is held to the same bounds.
    EXPECT_THROW(m_database->customers().update(CustomersCompanion { .fullName = QString(201, u'n') }, QStringLiteral("1 = 1")),
                 InvalidDataError);
    // A null string assigned to the field counts as a name of length 0, not as a field left out of
    // the update. The condition matches every supplier, and two are stored by now.
    EXPECT_THROW(m_database->suppliers().update(SuppliersCompanion { .name = QString() }, QStringLiteral("1 = 1")),
                 InvalidDataError);
}

TEST_F(PartnerTradeRulesTest, CustomerReferencesAreEnforced)
{
    const QString customerId = newId();
    // This customer stays without a price list, so the refused update below can be seen to have
    // left the column empty.
    m_database->customers().insert(CustomersCompanion::insert(customerId, m_establishmentId, QStringLiteral("Awa")));

    // An establishment or a price list that does not exist is refused.
    EXPECT_TRUE(isForeignKeyFailure(refusalOf(
        QStringLiteral("INSERT INTO customers (id, establishment_id, full_name) VALUES (?, ?, 'Sans boutique')"),
        { newId(), newId() })));
    EXPECT_TRUE(isForeignKeyFailure(
        refusalOf(QStringLiteral("UPDATE customers SET price_list_id = ? WHERE id = ?"), { newId(), customerId })));
    EXPECT_FALSE(m_database->customers().findById(customerId)->priceListId);

    // Assigning a list writes that column alone; taking the customer off is an ordinary update.
    const QString listId = seed("price_lists");
    // The credit limit is set in an update of its own, so that the next update, which names only
    // the price list, can be shown not to reset it.
    m_database->customers().update(CustomersCompanion { .creditLimit = 50000 }, QStringLiteral("id = ?"), { customerId });
    m_database->customers().update(CustomersCompanion { .priceListId = std::optional<QString>(listId) }, QStringLiteral("id = ?"),
                                   { customerId });
    const Customer stored = *m_database->customers().findById(customerId);
    EXPECT_EQ(stored.priceListId, listId);
    EXPECT_EQ(stored.fullName, QStringLiteral("Awa"));
    EXPECT_EQ(stored.creditLimit, 50000);
    // An empty optional assigned to the field writes NULL, whereas a field not mentioned in the
    // companion is left as it is. Confusing the two would make it impossible to take a customer
    // off a list.
    m_database->customers().update(CustomersCompanion { .priceListId = std::optional<QString>() }, QStringLiteral("id = ?"),
                                   { customerId });
    EXPECT_FALSE(m_database->customers().findById(customerId)->priceListId);
}

TEST_F(PartnerTradeRulesTest, SuppliersMayShareACodeAndPartnersHaveNoTriggers)
{
    // A unique index on the code would make the second seed throw, so reaching the count already
    // proves most of the rule.
    seed("suppliers", { { "supplier_code", "FRN0001" } });
    seed("suppliers", { { "supplier_code", "FRN0001" } });
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM suppliers WHERE supplier_code = 'FRN0001'")), 2);
    // Two customers may bear the same name, and the database leaves the credit limit to the service.
    seed("customers", { { "full_name", "Awa" }, { "credit_limit", -1 } });
    // The same name twice in the same establishment is accepted, as idx_customers_est_name is not
    // unique.
    seed("customers", { { "full_name", "Awa" } });
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM customers WHERE full_name = 'Awa'")), 2);
    // Only the customers' search index is kept by triggers.
    EXPECT_EQ(countOf(QStringLiteral(
                  "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name IN ('customers', 'suppliers') "
                  "AND name NOT LIKE 'trg\\_customers\\_search\\_%' ESCAPE '\\'")),
              0);
}

// ---------------------------------------------------------------------------------------------
// Purchases

TEST_F(PartnerTradeRulesTest, NewPurchasesAndLinesReadBackTheirDefaults)
{
    const QString purchaseId = newId();
    // The supplier and the user are seeded while the arguments are evaluated, so both exist before
    // the purchase refers to them.
    const Purchase purchase = m_database->purchases().insertReturning(PurchasesCompanion::insert(
        purchaseId, m_establishmentId, seed("suppliers"), seed("users"), QStringLiteral("ACH-2024-P01-000001"),
        QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC), 10000, 10000, QStringLiteral("ordered")));
    EXPECT_EQ(purchase.taxAmount, 0);
    EXPECT_EQ(purchase.paidAmount, 0);
    EXPECT_EQ(purchase.receivedAmount, 0);
    EXPECT_EQ(purchase.returnedAmount, 0);
    EXPECT_FALSE(purchase.warehouseId || purchase.supplierInvoiceRef || purchase.notes || purchase.dueDate);

    // Quantities are integers in thousandths of a unit while the unit price is per whole unit:
    // 3000 is 3 units, and 3 x 1999 gives the line total of 5997.
    const PurchaseItem line = m_database->purchaseItems().insertReturning(PurchaseItemsCompanion::insert(
        newId(), purchaseId, seed("products"), QStringLiteral("Riz 25 kg"), 3000, 1999, 5997));
    EXPECT_EQ(line.quantityReceived, 0);
    EXPECT_EQ(line.quantityReturned, 0);
    EXPECT_EQ(line.taxAmount, 0);

    // A refund from the supplier is linked with a negative amount.
    const PurchasePayment link = m_database->purchasePayments().insertReturning(
        PurchasePaymentsCompanion::insert(newId(), purchaseId, seed("payments"), -5000));
    EXPECT_EQ(link.amount, -5000);
    // The warehouse is a plain id, without a reference.
    EXPECT_EQ(refusalOf(QStringLiteral("UPDATE purchases SET warehouse_id = ? WHERE id = ?"), { newId(), purchaseId }), QString());
}

TEST_F(PartnerTradeRulesTest, PurchaseNumbersAreUniqueWithinAnEstablishment)
{
    // No establishment is given, so the purchase lands in m_establishmentId, the same one that the
    // raw insert below names. The supplier and the user of that insert are valid, which leaves the
    // number as the only conflict.
    seed("purchases", { { "purchase_number", "ACH-2024-P01-000001" } });
    EXPECT_TRUE(isUniqueFailure(refusalOf(
        QStringLiteral("INSERT INTO purchases (id, establishment_id, supplier_id, user_id, purchase_number, purchase_date, "
                       "subtotal, total_amount, status) VALUES (?, ?, ?, ?, 'ACH-2024-P01-000001', '2024-03-05', 0, 0, 'ordered')"),
        { newId(), m_establishmentId, seed("suppliers"), seed("users") })));

    // Another establishment may bear the same number.
    const QString otherShop = seed("establishments", { { "code", "EST02" } });
    // The given establishment takes precedence over the seeder's shared one. Without it, this seed
    // would repeat the number in the first establishment and throw.
    seed("purchases", { { "establishment_id", otherShop }, { "purchase_number", "ACH-2024-P01-000001" } });
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM purchases WHERE purchase_number = 'ACH-2024-P01-000001'")), 2);
}

TEST_F(PartnerTradeRulesTest, PurchasesAndSupplierPaymentsAreNeverDeleted)
{
    // A cancelled purchase is the one most likely to be thought removable, so the refusal is
    // tested on it: the rule does not look at the status.
    const QString purchaseId = seed("purchases", { { "status", "cancelled" } });
    const QString linkId = seed("purchase_payments", { { "purchase_id", purchaseId } });
    expectRefused(QStringLiteral("DELETE FROM purchases WHERE id = ?"), { purchaseId },
                  QStringLiteral("Un achat ne peut pas être supprimé."));
    expectRefused(QStringLiteral("DELETE FROM purchase_payments WHERE id = ?"), { linkId },
                  QStringLiteral("Un paiement fournisseur ne peut pas être supprimé."));
    // The message alone would not prove that the row survived, so both rows are read again.
    EXPECT_TRUE(m_database->purchases().findById(purchaseId));
    EXPECT_TRUE(m_database->purchasePayments().findById(linkId));

    // A line has no such rule.
    const QString lineId = seed("purchase_items", { { "purchase_id", purchaseId } });
    // The line goes although its purchase cannot, so code that edits the lines of a purchase may
    // delete them directly.
    EXPECT_EQ(refusalOf(QStringLiteral("DELETE FROM purchase_items WHERE id = ?"), { lineId }), QString());
    EXPECT_FALSE(m_database->purchaseItems().findById(lineId));
}

TEST_F(PartnerTradeRulesTest, ReceivedAndReturnedQuantitiesStayInOrder)
{
    const QString refused = QStringLiteral("Quantités reçues ou retournées incohérentes.");
    struct Case {
        const char* label;
        int ordered, received, returned;  // the line as inserted (inserts are not checked)
        const char* assignments;          // the SET clause of the update
        bool accepted;
    };
    // The rule is 0 <= returned <= received <= ordered, judged on the values the update would
    // leave. SQLite fires an UPDATE OF trigger when a column is named in the SET clause, even if
    // its value does not change. Setting quantity_received to itself on a line with 1000 ordered
    // and 3000 received is therefore refused, while writing sync_status on the same line passes.
    const Case cases[] = {
        { "receive all that was ordered", 3000, 1000, 0, "quantity_received = 3000", true },
        { "receive one thousandth more", 3000, 1000, 0, "quantity_received = 3001", false },
        { "receive below zero", 3000, 0, 0, "quantity_received = -1", false },
        { "return all that was received", 3000, 3000, 0, "quantity_returned = 3000", true },
        { "return more than received", 3000, 3000, 0, "quantity_returned = 3001", false },
        { "return below zero", 3000, 3000, 0, "quantity_returned = -1", false },
        { "lower the received below the returned", 5000, 5000, 2000, "quantity_received = 1000", false },
        { "lower the received to the returned", 5000, 5000, 2000, "quantity_received = 2000", true },
        { "receive and return together", 5000, 0, 0, "quantity_received = 4000, quantity_returned = 4000", true },
        // The bound is the ordered quantity as the update leaves it.
        { "raise the ordered quantity with the receipt", 3000, 0, 0, "quantity_ordered = 4000, quantity_received = 4000", true },
        { "lower the ordered quantity with the receipt", 3000, 0, 0, "quantity_ordered = 1000, quantity_received = 2000", false },
        // Only the two moving quantities fire the rule, even on a line already out of order.
        { "lower the ordered quantity alone", 3000, 3000, 0, "quantity_ordered = 1000", true },
        { "bookkeeping on a line out of order", 1000, 3000, 0, "sync_status = 'synced', version = version + 1", true },
        { "the same received quantity on a line out of order", 1000, 3000, 0, "quantity_received = quantity_received", false },
        { "the same returned quantity on a line out of order", 3000, 1000, 2000, "quantity_returned = 2000", false },
    };
    for (const Case& c : cases) {
        // Each case works on a line of its own, so an accepted update does not change the starting
        // point of the next case.
        const QString lineId = seed("purchase_items", { { "quantity_ordered", c.ordered },
                                                        { "quantity_received", c.received },
                                                        { "quantity_returned", c.returned } });
        // The snapshot is compared whole after a refusal. In the case that sets ordered to 1000
        // and received to 2000, this shows that the ordered quantity was not lowered either.
        const PurchaseItem before = *m_database->purchaseItems().findById(lineId);
        // The SET clause is put into the text because SQL parameters can stand only for values,
        // not for assignments. Only the row id is bound.
        const QString failure = refusalOf(
            QStringLiteral("UPDATE purchase_items SET %1 WHERE id = ?").arg(QString::fromLatin1(c.assignments)), { lineId });
        EXPECT_EQ(failure, c.accepted ? QString() : refused) << c.label;
        if (!c.accepted) {
            EXPECT_EQ(*m_database->purchaseItems().findById(lineId), before) << c.label;
        }
    }
}

TEST_F(PartnerTradeRulesTest, UpgradeFromTheFirstVersionAddsThePurchaseColumnsAndRules)
{
    QString purchaseId;
    QString lineId;
    reopenUpgradedFrom(1, [&](DatabaseConnection& old, RowSeeder& seeder) {
        // These two checks confirm the starting point. If the old file already had the column or
        // the table, the test would pass without showing that the upgrade adds them.
        EXPECT_EQ(old.selectValue(QStringLiteral("SELECT count(*) FROM pragma_table_info('purchases') WHERE name = 'received_amount'"))
                      .toInt(),
                  0);
        EXPECT_EQ(old.selectValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'purchase_payments'")).toInt(), 0);
        // The amount paid is a figure that version 1 already knew. It has to come through the
        // upgrade unchanged, next to the columns that are added.
        purchaseId = seeder.row("purchases", { { "paid_amount", 4000 }, { "status", "received" } });
        lineId = seeder.row("purchase_items", { { "purchase_id", purchaseId },
                                                { "quantity_ordered", 3000 },
                                                { "quantity_received", 3000 } });
    });

    const Purchase purchase = *m_database->purchases().findById(purchaseId);
    // The new amount starts at 0 even though the old purchase has the status received: the upgrade
    // adds the column but does not work the figure out from the status or the lines.
    EXPECT_EQ(purchase.receivedAmount, 0);
    EXPECT_EQ(purchase.returnedAmount, 0);
    EXPECT_EQ(purchase.paidAmount, 4000);
    EXPECT_FALSE(purchase.notes || purchase.dueDate);
    EXPECT_EQ(m_database->purchaseItems().findById(lineId)->quantityReturned, 0);
    EXPECT_TRUE(m_database->purchasePayments().select().empty());

    // The step's rules now hold for the rows that were already there.
    expectRefused(QStringLiteral("UPDATE purchase_items SET quantity_returned = 3001 WHERE id = ?"), { lineId },
                  QStringLiteral("Quantités reçues ou retournées incohérentes."));
    expectRefused(QStringLiteral("DELETE FROM purchases WHERE id = ?"), { purchaseId },
                  QStringLiteral("Un achat ne peut pas être supprimé."));
    // With 3000 received, returning 3001 was refused and returning 3000 passes. The upgraded file
    // thus compares the quantities and does not simply block the column.
    EXPECT_EQ(refusalOf(QStringLiteral("UPDATE purchase_items SET quantity_returned = 3000 WHERE id = ?"), { lineId }), QString());
}

TEST_F(PartnerTradeRulesTest, UpgradeToVersionElevenGivesExistingCustomersNoPriceList)
{
    QString customerId;
    // Version 10 is the last one without the price lists, so the upgrade has to create the table
    // and also add the customers' column that refers to it.
    reopenUpgradedFrom(10, [&](DatabaseConnection& old, RowSeeder& seeder) {
        EXPECT_EQ(old.selectValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'price_lists'")).toInt(), 0);
        customerId = seeder.row("customers", { { "full_name", "Awa" }, { "credit_limit", 20000 } });
    });

    const Customer customer = *m_database->customers().findById(customerId);
    EXPECT_FALSE(customer.priceListId);
    EXPECT_EQ(customer.fullName, QStringLiteral("Awa"));
    EXPECT_EQ(customer.creditLimit, 20000);

    // The added column keeps its reference to the price lists.
    EXPECT_TRUE(isForeignKeyFailure(
        refusalOf(QStringLiteral("UPDATE customers SET price_list_id = ? WHERE id = ?"), { newId(), customerId })));
    // The list is inserted through the generated table because no seeder is left after the
    // upgrade. Its establishment is the one created in the old file.
    const QString listId = newId();
    m_database->priceLists().insert(PriceListsCompanion::insert(listId, m_establishmentId, QStringLiteral("Grossistes")));
    EXPECT_EQ(refusalOf(QStringLiteral("UPDATE customers SET price_list_id = ? WHERE id = ?"), { listId, customerId }), QString());
    // The step's rules are installed on the upgraded file.
    expectRefused(QStringLiteral("INSERT INTO price_lists (id, establishment_id, name, discount_bp) VALUES (?, ?, 'X', 10001)"),
                  { newId(), m_establishmentId }, QStringLiteral("Remise de grille invalide."));
}

// ---------------------------------------------------------------------------------------------
// Price lists, tiers and packagings

TEST_F(PartnerTradeRulesTest, InsertedPriceListsTiersAndPackagingsMustHaveSoundValues)
{
    const char* discount = "Remise de grille invalide.";
    const char* tier = "Prix de grille invalide.";
    const char* packaging = "Conditionnement invalide.";
    struct Case {
        const char* label;
        const char* table;
        QVariantMap values;
        const char* message;  // nullptr: accepted
    };
    // The discount is in basis points, so 10000 is 100 % and both ends of 0 to 10000 are accepted.
    // A price or a minimum quantity may be 0, but a packaging must hold at least one thousandth of
    // a unit. The case with a negative minimum quantity gives a good price, so that the quantity
    // alone can cause the refusal.
    const Case cases[] = {
        { "discount below zero", "price_lists", { { "discount_bp", -1 } }, discount },
        { "no discount", "price_lists", { { "discount_bp", 0 } }, nullptr },
        { "a full discount", "price_lists", { { "discount_bp", 10000 } }, nullptr },
        { "discount above 100 %", "price_lists", { { "discount_bp", 10001 } }, discount },
        { "free tier from any quantity", "price_list_items", { { "price", 0 }, { "min_quantity", 0 } }, nullptr },
        { "negative price", "price_list_items", { { "price", -1 } }, tier },
        { "negative minimum quantity", "price_list_items", { { "price", 900 }, { "min_quantity", -1 } }, tier },
        { "empty packaging", "product_packagings", { { "quantity", 0 } }, packaging },
        { "negative packaging", "product_packagings", { { "quantity", -1000 } }, packaging },
        { "a thousandth per pack", "product_packagings", { { "quantity", 1 } }, nullptr },
        { "half a unit per pack", "product_packagings", { { "quantity", 500 } }, nullptr },
    };
    for (const Case& c : cases) {
        // The id is chosen here so that the row can be looked for after a refusal. A count of the
        // whole table would also include the rows of earlier cases.
        const QString id = newId();
        QVariantMap values = c.values;
        values.insert(QStringLiteral("id"), id);
        QString failure;
        // seed() lets the error through, so it is caught here. The seeder serves all three tables
        // and fills their other required columns, which a single raw statement could not do.
        try {
            seed(c.table, values);
        } catch (const DatabaseError& error) {
            failure = error.message();
        }
        EXPECT_EQ(failure, c.message ? QString::fromUtf8(c.message) : QString()) << c.label;
        // The table name is placed in the text because an identifier cannot be bound. It comes
        // from the fixed cases above.
        EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE id = ?").arg(QString::fromLatin1(c.table)), { id }),
                  c.message ? 0 : 1)
            << c.label;
    }
}

TEST_F(PartnerTradeRulesTest, ValueRulesOfPriceListsAndPackagingsLeaveUpdatesAlone)
{
    const QString listId = seed("price_lists");
    const QString tierId = seed("price_list_items", { { "price_list_id", listId }, { "price", 900 } });
    const QString packagingId = seed("product_packagings", { { "quantity", 24000 } });
    // Each of these updates writes a value that the insert rule refuses, such as 12000 where 10000
    // is the highest. Code that edits these rows has to check the values itself, because the
    // database accepts them.
    EXPECT_EQ(refusalOf(QStringLiteral("UPDATE price_lists SET discount_bp = 12000 WHERE id = ?"), { listId }), QString());
    EXPECT_EQ(refusalOf(QStringLiteral("UPDATE price_list_items SET price = -1, min_quantity = -1 WHERE id = ?"), { tierId }),
              QString());
    EXPECT_EQ(refusalOf(QStringLiteral("UPDATE product_packagings SET quantity = 0 WHERE id = ?"), { packagingId }), QString());
    // Reading the values back shows that they were stored as written, neither refused in silence
    // nor brought back into range.
    EXPECT_EQ(m_database->priceLists().findById(listId)->discountBp, 12000);
    EXPECT_EQ(m_database->productPackagings().findById(packagingId)->quantity, 0);
}

TEST_F(PartnerTradeRulesTest, NewPriceListsTiersAndPackagingsReadBackTheirDefaults)
{
    const QString listId = newId();
    const PriceList list = m_database->priceLists().insertReturning(
        PriceListsCompanion::insert(listId, m_establishmentId, QStringLiteral("Grossistes")));
    EXPECT_EQ(list.discountBp, 0);
    EXPECT_TRUE(list.isActive);
    EXPECT_FALSE(list.notes);

    const QString productId = seed("products");
    const PriceListItem tier = m_database->priceListItems().insertReturning(
        PriceListItemsCompanion::insert(newId(), listId, productId, 900));
    // With a default minimum of 0, a tier given only a price applies from any quantity on.
    EXPECT_EQ(tier.minQuantity, 0);
    EXPECT_FALSE(tier.deletedAt);

    // A quantity of 24000 thousandths is a carton of 24 units.
    const ProductPackaging packaging = m_database->productPackagings().insertReturning(
        ProductPackagingsCompanion::insert(newId(), productId, QStringLiteral("Carton"), 24000));
    EXPECT_FALSE(packaging.isDefault);
    EXPECT_FALSE(packaging.barcode);
}

TEST_F(PartnerTradeRulesTest, ALiveTierIsUniquePerListProductAndMinimumQuantity)
{
    const QString listId = seed("price_lists");
    const QString productId = seed("products");
    // The statement names only columns that matter to the index, with one fixed price. Two tiers
    // can therefore differ in list, product and minimum quantity but not in price, and a conflict
    // shows that the price plays no part in it.
    const QString insertTier = QStringLiteral(
        "INSERT INTO price_list_items (id, price_list_id, product_id, min_quantity, price) VALUES (?, ?, ?, ?, 900)");
    const QString firstId = newId();
    // Fatal, because the rest of the test depends on this first tier being in place.
    ASSERT_EQ(refusalOf(insertTier, { firstId, listId, productId, 10000 }), QString());

    EXPECT_TRUE(isUniqueFailure(refusalOf(insertTier, { newId(), listId, productId, 10000 })));
    // Another minimum quantity, another product or another list is a tier of its own.
    EXPECT_EQ(refusalOf(insertTier, { newId(), listId, productId, 0 }), QString());
    EXPECT_EQ(refusalOf(insertTier, { newId(), listId, seed("products"), 10000 }), QString());
    EXPECT_EQ(refusalOf(insertTier, { newId(), seed("price_lists"), productId, 10000 }), QString());

    // A replaced tier no longer counts: the new set may reuse its minimum quantity.
    m_database->customStatement(QStringLiteral("UPDATE price_list_items SET deleted_at = CURRENT_TIMESTAMP WHERE id = ?"),
                                { firstId });
    // The same three values were refused earlier. They pass now since the first tier carries a
    // deletion mark, so the unique index covers only rows without one.
    EXPECT_EQ(refusalOf(insertTier, { newId(), listId, productId, 10000 }), QString());
    // The count of 2 is the marked tier plus its replacement. Rows are kept when a tier is
    // replaced, so a query for the tiers in force has to leave out those with deleted_at set.
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM price_list_items WHERE price_list_id = ? AND product_id = ? "
                                     "AND min_quantity = 10000"),
                      { listId, productId }),
              2);
}

TEST_F(PartnerTradeRulesTest, ABarcodeNamesAtMostOneLivePackaging)
{
    const QString productId = seed("products");
    const QString insertPackaging = QStringLiteral(
        "INSERT INTO product_packagings (id, product_id, name, quantity, barcode, deleted_at) VALUES (?, ?, 'Carton', 24000, ?, ?)");
    // A null QVariant is bound as NULL, which in deleted_at means that the packaging is still in
    // use.
    const QVariant live;
    const QVariant removed = QStringLiteral("2024-03-05T10:00:00.000Z");
    const QString barcode = QStringLiteral("6001234000017");

    // Packagings without a barcode are not limited.
    EXPECT_EQ(refusalOf(insertPackaging, { newId(), productId, QVariant(), live }), QString());
    // SQLite treats NULLs in a unique index as distinct from one another, so a second packaging
    // without a barcode does not conflict with the first.
    EXPECT_EQ(refusalOf(insertPackaging, { newId(), productId, QVariant(), live }), QString());
    // A removed packaging and a live one may share a barcode; two live ones may not, whatever their product.
    EXPECT_EQ(refusalOf(insertPackaging, { newId(), productId, barcode, removed }), QString());
    const QString liveId = newId();
    EXPECT_EQ(refusalOf(insertPackaging, { liveId, productId, barcode, live }), QString());
    // The product is a new one on purpose: the barcode alone is unique, so a scan leads to one
    // packaging whatever product it belongs to.
    EXPECT_TRUE(isUniqueFailure(refusalOf(insertPackaging, { newId(), seed("products"), barcode, live })));

    // Once removed, its barcode may go to another packaging.
    m_database->customStatement(QStringLiteral("UPDATE product_packagings SET deleted_at = CURRENT_TIMESTAMP WHERE id = ?"),
                                { liveId });
    EXPECT_EQ(refusalOf(insertPackaging, { newId(), productId, barcode, live }), QString());
    // The five rows are two without a barcode, one removed from the start, the one marked removed
    // above and its successor. The refused insert added none.
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM product_packagings")), 5);
}

// ---------------------------------------------------------------------------------------------
// Delivery notes

class DeliveryNoteRulesTest : public PartnerTradeRulesTest
{
protected:
    // The base class must run first because seed() needs its seeder. The sale, the customer and
    // the product are shared by the helpers, so the notes of one test all belong to the same sale.
    void SetUp() override
    {
        PartnerTradeRulesTest::SetUp();
        m_saleId = seed("sales", { { "status", "validated" } });
        m_customerId = seed("customers");
        m_productId = seed("products");
    }

    // Each call adds a new line to the shared sale, with the quantity in thousandths. That
    // quantity is the ceiling for the deliveries of this line.
    QString saleLine(qint64 quantity) { return seed("sale_items", { { "sale_id", m_saleId }, { "quantity", quantity } }); }

    QString note(const char* status)
    {
        // The note is inserted directly in the requested status, without passing through a change
        // of status. That is how tests obtain a closed note to start from.
        return seed("delivery_notes", { { "sale_id", m_saleId }, { "customer_id", m_customerId }, { "status", status } });
    }

    // The message of the insert of a line of `quantity` of `saleItemId` on `noteId`, "" when accepted.
    QString deliver(const QString& noteId, const QString& saleItemId, qint64 quantity, const QVariant& deletedAt = {})
    {
        // This is an insert in raw SQL, so it meets the database's own rules. The optional
        // deletion mark lets a test store a line that is already marked as deleted.
        return refusalOf(QStringLiteral("INSERT INTO delivery_note_items (id, note_id, sale_item_id, product_id, description, "
                                        "quantity, deleted_at) VALUES (?, ?, ?, ?, 'Riz 25 kg', ?, ?)"),
                         { newId(), noteId, saleItemId, m_productId, quantity, deletedAt });
    }

    // The text starts with a fixed key before the French message, and the tests compare all of it.
    // The same message also answers a quantity of zero or less.
    const QString overDelivery = QStringLiteral("delivery_exceeds_sale: quantité livrée supérieure à la quantité vendue.");
    QString m_saleId;
    QString m_customerId;
    QString m_productId;
};

TEST_F(DeliveryNoteRulesTest, ANewNoteIsPrepared)
{
    const DeliveryNote row = m_database->deliveryNotes().insertReturning(DeliveryNotesCompanion::insert(
        newId(), m_establishmentId, QStringLiteral("BL-2024-P01-000001"), m_saleId, m_customerId, QStringLiteral("2024-03-05"),
        seed("users")));
    // The status was not among the values passed in, so prepared is the column's default.
    EXPECT_EQ(row.status, QStringLiteral("prepared"));
    EXPECT_FALSE(row.deliveredAt || row.receivedBy || row.cancelReason || row.address || row.carrier || row.vehicle || row.notes);
}

TEST_F(DeliveryNoteRulesTest, NotesAndLinesAreNeverDeleted)
{
    // As with purchases, the closed state is chosen to show that cancelling a note does not make
    // it deletable.
    const QString noteId = note("cancelled");
    ASSERT_EQ(deliver(noteId, saleLine(10000), 1000), QString());
    // The helper does not return the id of the line. The query needs no condition because this
    // test stores just one line.
    const QString lineId = m_database->connection().selectValue(QStringLiteral("SELECT id FROM delivery_note_items")).toString();
    expectRefused(QStringLiteral("DELETE FROM delivery_notes WHERE id = ?"), { noteId },
                  QStringLiteral("Un bon de livraison ne peut pas être supprimé : annulez-le."));
    expectRefused(QStringLiteral("DELETE FROM delivery_note_items WHERE id = ?"), { lineId },
                  QStringLiteral("Une ligne de bon de livraison ne peut pas être supprimée."));
    EXPECT_TRUE(m_database->deliveryNotes().findById(noteId));
    EXPECT_TRUE(m_database->deliveryNoteItems().findById(lineId));
}

TEST_F(DeliveryNoteRulesTest, DeliveredAndCancelledNotesKeepTheirStatus)
{
    const QString closed = QStringLiteral("Ce bon de livraison est clôturé.");
    struct Case {
        const char* from;
        const char* assignments;
        bool accepted;
    };
    // A prepared note can go to delivered or to cancelled, and from there the status can no longer
    // change. The rule compares the old and the new status and does not close the whole row, which
    // is why notes and synchronisation columns can still be written.
    const Case cases[] = {
        { "prepared", "status = 'delivered', delivered_at = '2024-03-05T10:00:00.000Z', received_by = 'M. Diallo'", true },
        { "prepared", "status = 'cancelled', cancel_reason = 'Client absent'", true },
        { "delivered", "status = 'cancelled'", false },
        { "delivered", "status = 'prepared'", false },
        { "cancelled", "status = 'prepared'", false },
        { "cancelled", "status = 'delivered'", false },
        // The same status written again, or other columns of a closed note, pass.
        { "delivered", "status = 'delivered'", true },
        { "cancelled", "status = 'cancelled'", true },
        { "delivered", "received_by = 'Mme Sow', notes = 'Reçu au dépôt'", true },
        { "cancelled", "sync_status = 'synced', version = version + 1", true },
    };
    for (const Case& c : cases) {
        const QString noteId = note(c.from);
        const DeliveryNote before = *m_database->deliveryNotes().findById(noteId);
        // The assignments contain accented letters, so they are read as UTF-8. Reading them as
        // Latin-1, as other tests do with plain ASCII, would store garbled text.
        const QString failure = refusalOf(
            QStringLiteral("UPDATE delivery_notes SET %1 WHERE id = ?").arg(QString::fromUtf8(c.assignments)), { noteId });
        EXPECT_EQ(failure, c.accepted ? QString() : closed) << c.from << ": " << c.assignments;
        // Only refused updates are compared with the snapshot, since an accepted one is meant to
        // change the row.
        if (!c.accepted) {
            EXPECT_EQ(*m_database->deliveryNotes().findById(noteId), before) << c.from << ": " << c.assignments;
        }
    }
}

TEST_F(DeliveryNoteRulesTest, NotesThatAreNotCancelledDeliverNoMoreThanWasSold)
{
    // In thousandths, 10000 were sold. The prepared note takes 6000 and the delivered one 4000,
    // which uses up the line exactly, so that a single thousandth more must fail.
    const QString saleItemId = saleLine(10000);
    const QString prepared = note("prepared");
    ASSERT_EQ(deliver(prepared, saleItemId, 6000), QString());
    ASSERT_EQ(deliver(note("delivered"), saleItemId, 4000), QString());

    // Prepared and delivered notes both count, whatever the state of the note of the new line.
    EXPECT_EQ(deliver(note("prepared"), saleItemId, 1), overDelivery);
    // A cancelled note's lines do not use up the sold quantity, yet a new line on such a note is
    // still checked: 10000 already count, and 1 more exceeds the sale.
    EXPECT_EQ(deliver(note("cancelled"), saleItemId, 1), overDelivery);

    // A cancelled note gives its quantities back; exactly what remains may be delivered again.
    m_database->customStatement(QStringLiteral("UPDATE delivery_notes SET status = 'cancelled' WHERE id = ?"), { prepared });
    const QString again = note("prepared");
    // With the first note cancelled, only the 4000 of the delivered note count. A line of 6001
    // would make 10001 and is refused, while 6000 makes exactly 10000.
    EXPECT_EQ(deliver(again, saleItemId, 6001), overDelivery);
    EXPECT_EQ(deliver(again, saleItemId, 6000), QString());
    // The three lines are the 6000 of the cancelled note, the 4000 delivered and the new 6000.
    // Cancelling frees the quantity without removing the line, so a plain sum over this table
    // would give 16000.
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM delivery_note_items WHERE sale_item_id = ?"), { saleItemId }), 3);

    // Another line of the same sale is counted on its own.
    EXPECT_EQ(deliver(again, saleLine(2000), 2000), QString());
}

TEST_F(DeliveryNoteRulesTest, EveryLineOfASaleLineCountsAndAnEmptyLineIsRefused)
{
    struct Case {
        const char* label;
        qint64 sold;
        std::vector<qint64> earlier;  // lines already on the same note
        bool earlierDeleted;          // their own deletion mark set
        qint64 quantity;
        bool accepted;
    };
    // The second half of the table sets 6000 aside first: 4000 more makes 10000 and passes, 4001
    // makes 10001 and fails. The last case has the same figures with the earlier line marked as
    // deleted and is refused all the same, so the mark on a line frees nothing; cancelling the
    // note does.
    const Case cases[] = {
        { "the whole quantity sold", 10000, {}, false, 10000, true },
        { "one thousandth more than sold", 10000, {}, false, 10001, false },
        { "no quantity", 10000, {}, false, 0, false },
        { "a negative quantity", 10000, {}, false, -1000, false },
        { "a second line within what remains", 10000, { 6000 }, false, 4000, true },
        { "a second line beyond what remains", 10000, { 6000 }, false, 4001, false },
        { "a line marked deleted still counts", 10000, { 6000 }, true, 4001, false },
    };
    for (const Case& c : cases) {
        // A sale line and a note for each case keep the sums of the cases apart, even though they
        // share one sale.
        const QString saleItemId = saleLine(c.sold);
        const QString noteId = note("prepared");
        const QVariant deletedAt = c.earlierDeleted ? QVariant(QStringLiteral("2024-03-05T10:00:00.000Z")) : QVariant();
        // Fatal, because a missing earlier line would make the case test another sum than its
        // label says.
        for (qint64 quantity : c.earlier)
            ASSERT_EQ(deliver(noteId, saleItemId, quantity, deletedAt), QString()) << c.label;
        EXPECT_EQ(deliver(noteId, saleItemId, c.quantity), c.accepted ? QString() : overDelivery) << c.label;
        // The lines on the note must be the earlier ones plus the tested one if it was accepted. A
        // refusal therefore leaves the earlier lines in place.
        EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM delivery_note_items WHERE note_id = ?"), { noteId }),
                  int(c.earlier.size()) + (c.accepted ? 1 : 0))
            << c.label;
    }
}

TEST_F(DeliveryNoteRulesTest, ALineOfAMissingSaleLineIsLeftToTheForeignKey)
{
    // The quantity is positive, so the refusal of empty lines cannot answer first, and the
    // delivery rule must not report an unknown sale line as delivered in excess. What the caller
    // sees is the foreign key failure.
    const QString failure = deliver(note("prepared"), newId(), 1000);
    EXPECT_TRUE(isForeignKeyFailure(failure)) << failure.toStdString();
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM delivery_note_items")), 0);
}

TEST_F(DeliveryNoteRulesTest, UpdatingADeliveredQuantityIsNotChecked)
{
    // The line is sold and delivered in full, so the update to 5000 goes to five times the
    // quantity sold. The ceiling holds for inserts only, and code that changes a delivered
    // quantity must check it on its own.
    const QString saleItemId = saleLine(1000);
    ASSERT_EQ(deliver(note("prepared"), saleItemId, 1000), QString());
    EXPECT_EQ(refusalOf(QStringLiteral("UPDATE delivery_note_items SET quantity = 5000 WHERE sale_item_id = ?"), { saleItemId }),
              QString());
}

// ---------------------------------------------------------------------------------------------
// Bills of materials

TEST_F(PartnerTradeRulesTest, InsertedBillsOfMaterialsMustBeSound)
{
    const QString invalidBill = QStringLiteral("Nomenclature invalide.");
    struct Case {
        const char* label;
        qint64 output, labor, overhead;
        bool accepted;
    };
    // The output must be at least one thousandth, and neither cost may be negative. Each refused
    // case has just one bad value, so that none of the three tests can hide behind another.
    const Case cases[] = {
        { "a single thousandth without costs", 1, 0, 0, true },
        { "no output", 0, 0, 0, false },
        { "a negative output", -1000, 0, 0, false },
        { "a negative labour cost", 10000, -1, 0, false },
        { "a negative overhead cost", 10000, 0, -1, false },
        { "positive costs", 10000, 5000, 2000, true },
    };
    for (const Case& c : cases) {
        const QString id = newId();
        QString failure;
        try {
            // Each on a product of its own, so that the live-bill index stays out of the way.
            seed("production_boms", { { "id", id }, { "output_quantity", c.output }, { "labor_cost", c.labor },
                                      { "overhead_cost", c.overhead } });
        } catch (const DatabaseError& error) {
            failure = error.message();
        }
        EXPECT_EQ(failure, c.accepted ? QString() : invalidBill) << c.label;
        // Counting by id shows that a refused bill left no row, whatever the other cases have
        // stored.
        EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM production_boms WHERE id = ?"), { id }), c.accepted ? 1 : 0) << c.label;
    }

    // The rule runs on insert only.
    const QString billId = seed("production_boms", { { "output_quantity", 10000 } });
    // Both assignments would be refused in an insert. They pass together here, so a later edit of
    // a bill is not covered by this rule.
    EXPECT_EQ(refusalOf(QStringLiteral("UPDATE production_boms SET output_quantity = 0, labor_cost = -1 WHERE id = ?"), { billId }),
              QString());
}

TEST_F(PartnerTradeRulesTest, NewBillsOfMaterialsReadBackTheirDefaults)
{
    // The output of 10000 thousandths means that the bill describes the making of 10 units.
    const ProductionBom bill = m_database->productionBoms().insertReturning(
        ProductionBomsCompanion::insert(newId(), m_establishmentId, seed("products"), 10000));
    EXPECT_EQ(bill.laborCost, 0);
    EXPECT_EQ(bill.overheadCost, 0);
    EXPECT_TRUE(bill.isActive);
    EXPECT_FALSE(bill.notes || bill.deletedAt);
}

TEST_F(PartnerTradeRulesTest, AProductHasAtMostOneLiveActiveBill)
{
    const QString productId = seed("products");
    // The active flag and the deletion mark are both parameters, so the test can vary each one
    // separately for the same product.
    const QString insertBill = QStringLiteral(
        "INSERT INTO production_boms (id, establishment_id, product_id, output_quantity, is_active, deleted_at) "
        "VALUES (?, ?, ?, 1000, ?, ?)");
    const QString retiredAt = QStringLiteral("2024-03-05T10:00:00.000Z");
    ASSERT_EQ(refusalOf(insertBill, { newId(), m_establishmentId, productId, 1, QVariant() }), QString());

    EXPECT_TRUE(isUniqueFailure(refusalOf(insertBill, { newId(), m_establishmentId, productId, 1, QVariant() })));
    // An inactive bill, a soft-deleted one, or the bill of another product is accepted.
    EXPECT_EQ(refusalOf(insertBill, { newId(), m_establishmentId, productId, 0, QVariant() }), QString());
    // This bill is still flagged active but carries a deletion mark, and it is accepted next to
    // the current one. The mark alone is enough to take a bill out of the unique index.
    EXPECT_EQ(refusalOf(insertBill, { newId(), m_establishmentId, productId, 1, retiredAt }), QString());
    EXPECT_EQ(refusalOf(insertBill, { newId(), m_establishmentId, seed("products"), 1, QVariant() }), QString());

    // Retiring the current bill makes room for a new one, whichever way it is retired.
    const char* retirements[] = { "deleted_at = CURRENT_TIMESTAMP, is_active = 0", "is_active = 0", "deleted_at = CURRENT_TIMESTAMP" };
    // Each round retires the current bill in one way and then inserts a new active one, which
    // becomes the current bill of the next round. The insert would fail if that way of retiring
    // left the old bill in the index.
    for (const char* retirement : retirements) {
        // The query can expect a single row because the unique index allows no more than one live
        // active bill for the product.
        const QString current = m_database->connection()
                                    .selectValue(QStringLiteral("SELECT id FROM production_boms WHERE product_id = ? "
                                                                "AND deleted_at IS NULL AND is_active = 1"),
                                                 { productId })
                                    .toString();
        m_database->customStatement(
            QStringLiteral("UPDATE production_boms SET %1 WHERE id = ?").arg(QString::fromLatin1(retirement)), { current });
        EXPECT_EQ(refusalOf(insertBill, { newId(), m_establishmentId, productId, 1, QVariant() }), QString()) << retirement;
    }
    // After three rounds, only the bill inserted last is live and active. The retired ones are
    // still stored.
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM production_boms WHERE product_id = ? AND deleted_at IS NULL "
                                     "AND is_active = 1"),
                      { productId }),
              1);
}

TEST_F(PartnerTradeRulesTest, ABillNeverConsumesItsOwnProduct)
{
    const QString invalidComponent = QStringLiteral("Composant de nomenclature invalide.");
    const QString productId = seed("products");
    // The product of the bill is given, so that the test holds the id that must not appear among
    // the components.
    const QString billId = seed("production_boms", { { "product_id", productId }, { "output_quantity", 10000 } });
    const QString insertLine = QStringLiteral("INSERT INTO production_bom_items (id, bom_id, component_id, quantity) VALUES (?, ?, ?, ?)");
    struct Case {
        const char* label;
        bool ownProduct;
        qint64 quantity;
        bool accepted;
    };
    const Case cases[] = {
        { "a material", false, 2500, true },
        { "a single thousandth", false, 1, true },
        { "no quantity", false, 0, false },
        { "a negative quantity", false, -1, false },
        { "the bill's own product", true, 2500, false },
    };
    for (const Case& c : cases) {
        // The material is a new product in each case, so the only line with the bill's own product
        // is the one that asks for it, and its quantity of 2500 is valid by itself.
        const QString componentId = c.ownProduct ? productId : seed("products");
        EXPECT_EQ(refusalOf(insertLine, { newId(), billId, componentId, c.quantity }), c.accepted ? QString() : invalidComponent)
            << c.label;
    }
    // The two lines are the two accepted cases, so the refused ones wrote nothing.
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM production_bom_items")), 2);

    // Without the bill, only the quantity test and the foreign key remain.
    const QString failure = refusalOf(insertLine, { newId(), newId(), productId, 2500 });
    EXPECT_TRUE(isForeignKeyFailure(failure)) << failure.toStdString();
    // The same missing bill with a quantity of 0 gives the rule's message and not the foreign
    // key's, so the rule speaks first when both would refuse the line.
    EXPECT_EQ(refusalOf(insertLine, { newId(), newId(), productId, 0 }), invalidComponent);
}

// ---------------------------------------------------------------------------------------------
// Production orders

class ProductionOrderRulesTest : public PartnerTradeRulesTest
{
protected:
    // An order inserted as it stands at `status` (inserts are not checked), with costs; a done
    // order also has its material and unit costs.
    QString order(const std::string& status, qint64 produced = 0)
    {
        // The figures of a done order are consistent: material 1000 plus labour 500 is 1500, and
        // over 3 units, that is 3000 thousandths, this gives the unit cost of 500. The caller has
        // to pass the 3000 as produced, since the default is 0.
        const bool done = status == "done";
        return seed("production_orders", { { "status", QString::fromStdString(status) },
                                           { "planned_quantity", 3000 },
                                           { "produced_quantity", produced },
                                           { "material_cost", done ? 1000 : 0 },
                                           { "labor_cost", 500 },
                                           { "unit_cost", done ? 500 : 0 } });
    }

    // Three separate messages tell which rule refused an update. The cases of the lifecycle test
    // point at these members, and a null pointer there stands for acceptance.
    const QString closedMessage = QStringLiteral("Cet ordre de fabrication est clôturé.");
    const QString producedMessage = QStringLiteral("Quantité produite invalide.");
    const QString frozenMessage = QStringLiteral("Les coûts d'un ordre terminé sont figés.");
};

TEST_F(ProductionOrderRulesTest, ANewOrderIsPlannedWithNoCosts)
{
    // The order is created without a bill of materials, which is optional. The quantity of 3000
    // means 3 units planned.
    const ProductionOrder row = m_database->productionOrders().insertReturning(ProductionOrdersCompanion::insert(
        newId(), m_establishmentId, QStringLiteral("OF-2024-P01-000001"), seed("products"), seed("warehouses"), 3000,
        QStringLiteral("2024-03-05"), seed("users")));
    EXPECT_EQ(row.status, QStringLiteral("planned"));
    EXPECT_EQ(row.producedQuantity, 0);
    EXPECT_EQ(row.materialCost, 0);
    EXPECT_EQ(row.laborCost, 0);
    EXPECT_EQ(row.overheadCost, 0);
    EXPECT_EQ(row.unitCost, 0);
    EXPECT_FALSE(row.bomId || row.startedAt || row.completedAt || row.notes || row.cancelReason);

    // The planned quantity of 750 is three quarters of a unit. Consumption and unit cost start at
    // 0, separately from what was planned.
    const ProductionOrderItem line = m_database->productionOrderItems().insertReturning(
        ProductionOrderItemsCompanion::insert(newId(), row.id, seed("products"), 750));
    EXPECT_EQ(line.consumedQuantity, 0);
    EXPECT_EQ(line.unitCost, 0);
}

TEST_F(ProductionOrderRulesTest, OrdersAndTheirLinesAreNeverDeleted)
{
    // The refusal tells the user to cancel the order instead; here it is already cancelled and
    // still cannot be deleted.
    const QString orderId = order("cancelled");
    const QString lineId = seed("production_order_items", { { "order_id", orderId } });
    expectRefused(QStringLiteral("DELETE FROM production_orders WHERE id = ?"), { orderId },
                  QStringLiteral("Un ordre de fabrication ne peut pas être supprimé : annulez-le."));
    expectRefused(QStringLiteral("DELETE FROM production_order_items WHERE id = ?"), { lineId },
                  QStringLiteral("Une ligne d'ordre de fabrication ne peut pas être supprimée."));
    EXPECT_TRUE(m_database->productionOrders().findById(orderId));
    EXPECT_TRUE(m_database->productionOrderItems().findById(lineId));

    // Bills of materials and their lines have no such rule.
    const QString billId = seed("production_boms", { { "output_quantity", 1000 } });
    const QString billLineId = seed("production_bom_items", { { "bom_id", billId }, { "quantity", 1000 } });
    // The line is deleted before the bill because it refers to it.
    EXPECT_EQ(refusalOf(QStringLiteral("DELETE FROM production_bom_items WHERE id = ?"), { billLineId }), QString());
    EXPECT_EQ(refusalOf(QStringLiteral("DELETE FROM production_boms WHERE id = ?"), { billId }), QString());
}

TEST_F(ProductionOrderRulesTest, StatusChangesFollowTheLifecycle)
{
    struct Case {
        const char* from;
        qint64 produced;
        const char* assignments;
        const QString* message;  // nullptr: accepted
    };
    // An order may go from planned straight to done. The completing update is judged by the values
    // it leaves, so a produced quantity of 1 in the same statement is enough, and one of 3000
    // stored earlier is enough as well. Costs can be written in that statement because the order
    // was not yet done before it. Writing done over done passes, as the status does not change and
    // no cost is named.
    const Case cases[] = {
        { "planned", 0, "status = 'in_progress', started_at = '2024-03-05T08:00:00.000Z'", nullptr },
        { "planned", 0, "status = 'cancelled', cancel_reason = 'Panne du four'", nullptr },
        { "in_progress", 0, "status = 'cancelled', cancel_reason = 'Panne du four'", nullptr },
        // Completion needs a positive produced quantity as the update leaves it, and may set the costs.
        { "planned", 0, "status = 'done'", &producedMessage },
        { "in_progress", 0, "status = 'done', produced_quantity = 0", &producedMessage },
        { "in_progress", 0, "status = 'done', produced_quantity = -1000", &producedMessage },
        { "planned", 0,
          "status = 'done', produced_quantity = 1, material_cost = 1000, labor_cost = 500, overhead_cost = 0, "
          "unit_cost = 500, completed_at = '2024-03-05T18:00:00.000Z'",
          nullptr },
        { "in_progress", 3000, "status = 'done'", nullptr },
        // Done and cancelled orders are closed; writing the same status again passes.
        { "done", 3000, "status = 'cancelled'", &closedMessage },
        { "done", 3000, "status = 'planned'", &closedMessage },
        { "done", 3000, "status = 'in_progress'", &closedMessage },
        { "cancelled", 0, "status = 'planned'", &closedMessage },
        { "cancelled", 0, "status = 'in_progress'", &closedMessage },
        { "done", 3000, "status = 'done'", nullptr },
        { "cancelled", 0, "status = 'cancelled'", nullptr },
    };
    for (const Case& c : cases) {
        // The produced quantity is part of each case, since completion depends on what is stored
        // as well as on what the update sets.
        const QString orderId = order(c.from, c.produced);
        const ProductionOrder before = *m_database->productionOrders().findById(orderId);
        const QString failure = refusalOf(
            QStringLiteral("UPDATE production_orders SET %1 WHERE id = ?").arg(QString::fromLatin1(c.assignments)), { orderId });
        EXPECT_EQ(failure, c.message ? *c.message : QString()) << c.from << ": " << c.assignments;
        if (c.message) {
            EXPECT_EQ(*m_database->productionOrders().findById(orderId), before) << c.from << ": " << c.assignments;
        }
    }
}

TEST_F(ProductionOrderRulesTest, TheCostsOfADoneOrderAreFrozen)
{
    struct Case {
        const char* from;
        const char* assignments;
        bool accepted;
    };
    // The freeze goes by the columns named in the SET clause and by the status before the update.
    // Setting unit_cost to itself is therefore refused, as is repeating the stored 3000 for the
    // produced quantity. Code that saves a whole row after a small change, such as a note, has to
    // leave these columns out.
    const Case cases[] = {
        // Any write of a cost or of the produced quantity, even of the stored value.
        { "done", "unit_cost = unit_cost", false },
        { "done", "unit_cost = 600", false },
        { "done", "material_cost = material_cost", false },
        { "done", "labor_cost = 0", false },
        { "done", "overhead_cost = overhead_cost", false },
        { "done", "produced_quantity = produced_quantity", false },
        { "done", "status = 'done', produced_quantity = 3000", false },
        // The other columns of a done order, and the costs of an order that is not done, stay writable.
        { "done", "notes = 'Lot 12'", true },
        { "done", "sync_status = 'synced', version = version + 1, updated_at = CURRENT_TIMESTAMP", true },
        { "cancelled", "unit_cost = 500, material_cost = 1000", true },
        { "in_progress", "labor_cost = 800, produced_quantity = 1000", true },
    };
    for (const Case& c : cases) {
        // The text is copied into a std::string so that the comparison below looks at the
        // characters. Comparing two character pointers would compare addresses.
        const std::string from = c.from;
        const QString orderId = order(from, from == "done" ? 3000 : 0);
        const ProductionOrder before = *m_database->productionOrders().findById(orderId);
        const QString failure = refusalOf(
            QStringLiteral("UPDATE production_orders SET %1 WHERE id = ?").arg(QString::fromLatin1(c.assignments)), { orderId });
        EXPECT_EQ(failure, c.accepted ? QString() : frozenMessage) << c.from << ": " << c.assignments;
        if (!c.accepted) {
            EXPECT_EQ(*m_database->productionOrders().findById(orderId), before) << c.from << ": " << c.assignments;
        }
    }

    // Completed on two computers apart, the order holds two outputs: its figures may then become
    // those of the first output (the smaller id), and no others.
    const QString twice = order("done", 3000);
    // Stores a stock movement that records an output of this order. The caller chooses the id
    // because the rule takes the output with the smaller id as the first, and random ids would
    // leave that to chance.
    const auto output = [&](const char* id, qint64 quantity, qint64 unitCost) {
        seed("stock_movements", { { "id", QString::fromLatin1(id) }, { "movement_type", QStringLiteral("production_in") },
                                  { "reference_type", QStringLiteral("production_order") }, { "reference_id", twice },
                                  { "quantity_in", quantity }, { "quantity_out", 0 }, { "unit_cost", unitCost } });
    };
    // The update sets the produced quantity to 2000 and the unit cost to 700, the figures of the
    // first output, and adds a labour cost to see whether it may change along with them.
    const QString first = QStringLiteral("UPDATE production_orders SET produced_quantity = 2000, unit_cost = 700, "
                                         "labor_cost = 100 WHERE id = ?");
    output("01a2c000-0000-7000-8000-000000000001", 2000, 700);
    // The figures already match the only output, but the exception needs two of them, so the costs
    // stay frozen.
    EXPECT_EQ(refusalOf(first, { twice }), frozenMessage) << "one output: nothing to take";
    output("01a2c000-0000-7000-8000-000000000002", 3000, 500);
    EXPECT_EQ(refusalOf(QStringLiteral("UPDATE production_orders SET produced_quantity = 3000, unit_cost = 500, labor_cost = 0 "
                                       "WHERE id = ?"),
                        { twice }),
              frozenMessage)
        << "the second output's figures";
    // The unit cost is not named, so it would stay at 500 where the first output has 700. Quantity
    // and unit cost have to match together.
    EXPECT_EQ(refusalOf(QStringLiteral("UPDATE production_orders SET produced_quantity = 2000 WHERE id = ?"), { twice }), frozenMessage)
        << "the first output's quantity at another unit cost";
    EXPECT_EQ(refusalOf(first, { twice }), QString());
    // The labour cost went through together with the matching figures, although stock movements
    // carry no such amount.
    EXPECT_EQ(m_database->productionOrders().findById(twice)->laborCost, 100);

    // A file made before that rule, at the current version, receives it at its next opening.
    m_seeder.reset();
    // The trigger is replaced by a stricter one of the same name that refuses any such update on a
    // done order. The file thus looks like one at the current version that holds an older
    // definition, a case that no version step would pick up.
    m_database->customStatement(QStringLiteral("DROP TRIGGER trg_production_orders_costs_frozen"));
    m_database->customStatement(QStringLiteral(
        "CREATE TRIGGER trg_production_orders_costs_frozen BEFORE UPDATE OF material_cost, labor_cost, overhead_cost, "
        "unit_cost, produced_quantity ON production_orders WHEN OLD.status = 'done' "
        "BEGIN SELECT RAISE(ABORT, 'Les coûts d''un ordre terminé sont figés.'); END"));
    // The update that passed a moment ago is refused again, which proves that the replacement is
    // in force.
    EXPECT_EQ(refusalOf(first, { twice }), frozenMessage);
    // The stored definition is found to differ from the expected one, and no other name is
    // reported.
    EXPECT_EQ(SchemaMigration::changedEnsuredDefinitions(m_database->connection(), Schema::currentVersion),
              std::vector<std::string> { "trg_production_orders_costs_frozen" });
    // Opening the file again restores the expected trigger with no change of version. The seeder
    // had to go first because it refers to the connection of the database that is replaced here.
    m_database = openDatabase();
    EXPECT_TRUE(SchemaMigration::changedEnsuredDefinitions(m_database->connection(), Schema::currentVersion).empty());
    EXPECT_EQ(refusalOf(first, { twice }), QString());
    // The seeder is bound to the new connection. The establishment is still there, because this is
    // the same file and not a rebuilt one.
    m_seeder = std::make_unique<RowSeeder>(m_database->connection(), Schema::currentVersion);
    m_seeder->establishmentId = m_establishmentId;
    m_seeder->organizationId = m_database->establishments().findById(m_establishmentId)->organizationId;

    // Through the generated layer: the update that completes the order writes its costs, and
    // rewriting one afterwards, unchanged, is refused.
    const QString orderId = order("in_progress");
    // Only the fields assigned here are written. All of them go out in one update: if the status
    // were written first, the costs would already be frozen when their turn came.
    ProductionOrdersCompanion completion;
    completion.status = QStringLiteral("done");
    completion.producedQuantity = 3000;
    completion.materialCost = 1000;
    completion.laborCost = 500;
    completion.overheadCost = 0;
    completion.unitCost = 500;
    const std::vector<ProductionOrder> done =
        m_database->productionOrders().updateReturning(completion, QStringLiteral("id = ?"), { orderId });
    // Fatal, because the first element is read next. One row also shows that the condition matched
    // just this order.
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].unitCost, 500);
    EXPECT_EQ(done[0].status, QStringLiteral("done"));
    ProductionOrdersCompanion sameCost;
    sameCost.unitCost = 500;
    // A try block is used so that the message can be checked. ADD_FAILURE is reached only if the
    // update passes, and without it a missing refusal would go unnoticed.
    try {
        m_database->productionOrders().update(sameCost, QStringLiteral("id = ?"), { orderId });
        ADD_FAILURE() << "rewriting the unit cost of a done order must be refused";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.message(), frozenMessage);
    }
}

} // namespace
