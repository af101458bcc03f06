// Database rules of the pharmacy and workshop tables: medicine records, lots and their ledger,
// prescriptions and dispensed lines, workshop assets, work orders and their lines, tasks and
// deposits. Each rule is checked on both sides of its limit, with its exact French sentence and
// the table left as it was; the upgrade of older files is checked at the end.

#include "support/database_test.h"
#include "support/declared_rows.h"

#include "core/database/database_connection.h"
#include "core/database/database_error.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/pharmacy_tables.h"
#include "core/database/generated/workshop_tables.h"
#include "core/database/schema.h"
#include "core/database/schema_migration.h"
#include "core/utils/ids.h"

#include <QDateTime>
#include <QFile>

#include <functional>
#include <map>
#include <stdexcept>

namespace {

const QString batchQuantitiesMessage = QStringLiteral("Quantité ou dates de lot invalides.");
const QString batchQuantityMessage = QStringLiteral("Quantité de lot invalide.");
const QString batchIdentityMessage = QStringLiteral("Le numéro, le produit et la péremption d'un lot ne se modifient pas.");
const QString batchNoDeleteMessage = QStringLiteral("Un lot ne peut pas être supprimé.");
const QString movementKindMessage = QStringLiteral("Un mouvement de lot est soit une entrée, soit une sortie.");
const QString movementImmutableMessage = QStringLiteral("Un mouvement de lot est immuable.");
const QString movementNoDeleteMessage = QStringLiteral("Un mouvement de lot ne peut pas être supprimé.");
const QString prescriptionNoDeleteMessage = QStringLiteral("Une ordonnance ne peut pas être supprimée.");
const QString dispensingNoDeleteMessage = QStringLiteral("Une délivrance ne peut pas être supprimée.");
const QString dispensingImmutableMessage = QStringLiteral("Une délivrance est immuable.");
const QString assetNoDeleteMessage = QStringLiteral("Un véhicule ou équipement ne peut pas être supprimé : désactivez-le.");
const QString workOrderNoDeleteMessage = QStringLiteral("Un ordre de travail ne peut pas être supprimé.");
const QString workOrderClosedMessage = QStringLiteral("Cet ordre de travail est clôturé.");
const QString lineNoDeleteMessage = QStringLiteral("Une ligne d'ordre de travail ne peut pas être supprimée : annulez-la.");
const QString lineValuesMessage = QStringLiteral("Quantité ou prix invalide.");
const QString lineIssuedMessage = QStringLiteral("Cette pièce est sortie du stock : annulez la ligne pour la modifier.");
const QString lineInvoicedMessage = QStringLiteral("Cette ligne est facturée.");
const QString lineCancelledMessage = QStringLiteral("Une ligne annulée ne peut pas être rétablie.");
const QString taskNoDeleteMessage = QStringLiteral("Une tâche ne peut pas être supprimée : annulez-la.");
const QString taskTimeMessage = QStringLiteral("Temps passé invalide.");
const QString depositNoDeleteMessage = QStringLiteral("Un acompte ne peut pas être supprimé.");
const QString depositAmountMessage = QStringLiteral("Montant d'acompte invalide.");
const QString depositFinalMessage = QStringLiteral("Cet acompte est déjà imputé ou remboursé.");

const QDateTime someTime = QDateTime::fromString(QStringLiteral("2025-03-14T09:30:00.000Z"), Qt::ISODateWithMs);

// The stored column names of `table`, in their order in the file.
template <typename Connection>
QStringList storedColumns(Connection& connection, const QString& table)
{
    QStringList names;
    for (const SqlRow& row : connection.select(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

// A placeholder that suits a column of `type`.
QVariant placeholder(ColumnType type)
{
    switch (type) {
    case ColumnType::Text:
        return QStringLiteral("seed-") + newId();
    case ColumnType::Integer:
        return qint64 { 1000 };
    case ColumnType::Boolean:
        return qint64 { 0 };
    case ColumnType::DateTime:
        return QStringLiteral("2025-03-01T08:00:00.000Z");
    case ColumnType::Blob:
        return QByteArray("seed");
    }
    return {};
}

class PharmacyWorkshopRulesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_establishmentId = seedEstablishment();
        m_shared["establishments"] = m_establishmentId;
        m_shared["organizations"] = m_database->establishments().findById(m_establishmentId)->organizationId;
    }

    // Inserts a row of another domain's table with every required column filled: a reference
    // points at the shared row of the referenced table, any other column takes a placeholder of
    // its type; `values` (by SQL name) override both. Returns the row's id.
    QString seedRow(const std::string& table, const std::map<QString, QVariant>& values = {})
    {
        const QString id = newId();
        insertDeclaredRow(m_database->connection(), table, Schema::currentVersion,
                          [&](const ColumnDeclaration& column) -> std::optional<QVariant> {
                              const QString name = QString::fromStdString(column.name);
                              if (const auto given = values.find(name); given != values.end())
                                  return given->second;
                              if (column.name == "id")
                                  return id;
                              if (!column.required())
                                  return std::nullopt;
                              if (!column.references.empty())
                                  return sharedRow(column.references);
                              return placeholder(column.type);
                          });
        return values.count(QStringLiteral("id")) ? values.at(QStringLiteral("id")).toString() : id;
    }

    // The one row of `table` that required references point at, made on first use.
    QString sharedRow(const std::string& table)
    {
        if (const auto it = m_shared.find(table); it != m_shared.end())
            return it->second;
        const QString id = seedRow(table);
        m_shared[table] = id;
        return id;
    }

    QString product() { return sharedRow("products"); }
    QString user() { return sharedRow("users"); }
    QString customer() { return sharedRow("customers"); }
    QString saleWithStatus(const QString& status) { return seedRow("sales", { { QStringLiteral("status"), status } }); }

    QString otherEstablishment()
    {
        const QString id = newId();
        m_database->establishments().insert(EstablishmentsCompanion::insert(
            id, m_shared["organizations"], QStringLiteral("Annexe"), QStringLiteral("EST-") + id.right(12)));
        return id;
    }

    // Runs `action`, which a rule must refuse with `message`, and checks that `table` is unchanged.
    template <typename TableType>
    void expectRefused(const TableType& table, const std::function<void()>& action, const QString& message)
    {
        const auto before = table.select({}, {}, QStringLiteral("rowid"));
        try {
            action();
            ADD_FAILURE() << "accepted; expected the refusal \"" << message.toStdString() << '"';
        } catch (const DatabaseError& refusal) {
            EXPECT_EQ(refusal.message(), message);
        }
        EXPECT_EQ(table.select({}, {}, QStringLiteral("rowid")), before);
    }

    template <typename TableType>
    void expectRefused(const TableType& table, const QString& sql, const SqlParams& params, const QString& message)
    {
        expectRefused(table, [&] { m_database->customStatement(sql, params); }, message);
    }

    // Runs `action`, which the engine's own constraint must refuse (`engineText` begins its
    // message), and checks that `table` is unchanged.
    template <typename TableType>
    void expectConstraintFailure(const TableType& table, const std::function<void()>& action, const QString& engineText)
    {
        const auto before = table.select({}, {}, QStringLiteral("rowid"));
        try {
            action();
            ADD_FAILURE() << "accepted; expected the engine's " << engineText.toStdString();
        } catch (const DatabaseError& refusal) {
            EXPECT_TRUE(refusal.isConstraint()) << refusal.message().toStdString();
            EXPECT_TRUE(refusal.message().startsWith(engineText)) << refusal.message().toStdString();
        }
        EXPECT_EQ(table.select({}, {}, QStringLiteral("rowid")), before);
    }

    // --- pharmacy rows -------------------------------------------------------------------------

    PharmacyBatch insertBatch(qint64 quantity, qint64 initialQuantity, std::optional<QString> manufacturingDate = {},
                              const QString& expiryDate = QStringLiteral("2027-06-30"))
    {
        PharmacyBatchesCompanion batch = PharmacyBatchesCompanion::insert(
            newId(), m_establishmentId, product(), QStringLiteral("LOT-") + newId().right(12), expiryDate,
            initialQuantity, quantity);
        batch.manufacturingDate = manufacturingDate;
        return m_database->pharmacyBatches().insertReturning(batch);
    }

    PharmacyBatchMovementsCompanion movement(const QString& batchId, qint64 quantityIn, qint64 quantityOut)
    {
        PharmacyBatchMovementsCompanion row = PharmacyBatchMovementsCompanion::insert(
            newId(), batchId, QStringLiteral("receive"), QStringLiteral("pharmacy_batch"), user(), someTime);
        row.quantityIn = quantityIn;
        row.quantityOut = quantityOut;
        row.referenceId = std::optional<QString>(batchId);
        return row;
    }

    PharmacyPrescription insertPrescription(const QString& number = QStringLiteral("ORD-2025-P01-000001"))
    {
        return m_database->pharmacyPrescriptions().insertReturning(PharmacyPrescriptionsCompanion::insert(
            newId(), m_establishmentId, number, QStringLiteral("Awa Ndiaye"), QStringLiteral("Dr Mbarga, hôpital Laquintinie"),
            QStringLiteral("2025-03-12"), user()));
    }

    // --- workshop rows -------------------------------------------------------------------------

    // A work order in `status`, delivered into `saleId` when one is given.
    WorkOrder insertWorkOrder(const QString& status = QStringLiteral("open"), std::optional<QString> saleId = {})
    {
        WorkOrdersCompanion order = WorkOrdersCompanion::insert(
            newId(), m_establishmentId, QStringLiteral("OT-2025-P01-") + newId().right(12), customer(),
            QStringLiteral("Bruit au freinage"), someTime, user());
        order.status = status;
        order.saleId = saleId;
        return m_database->workOrders().insertReturning(order);
    }

    struct Line {
        qint64 quantity = 2000;
        qint64 unitPrice = 5000;
        qint64 issuedQuantity = 0;
        QString status = QStringLiteral("active");
        std::optional<QString> saleItemId = {};
    };

    WorkOrderItem insertLine(const QString& workOrderId, const Line& line)
    {
        WorkOrderItemsCompanion row = WorkOrderItemsCompanion::insert(
            newId(), workOrderId, product(), QStringLiteral("Plaquettes de frein"), line.quantity, line.unitPrice);
        row.issuedQuantity = line.issuedQuantity;
        row.status = line.status;
        row.saleItemId = line.saleItemId;
        return m_database->workOrderItems().insertReturning(row);
    }

    WorkOrderItem insertLine(const Line& line) { return insertLine(insertWorkOrder().id, line); }

    WorkOrderDeposit insertDeposit(const QString& status = QStringLiteral("held"), qint64 amount = 25000)
    {
        WorkOrderDepositsCompanion row = WorkOrderDepositsCompanion::insert(
            newId(), insertWorkOrder().id, sharedRow("payments"), amount, user());
        row.status = status;
        return m_database->workOrderDeposits().insertReturning(row);
    }

    QString m_establishmentId;
    std::map<std::string, QString> m_shared;
};

// ---------------------------------------------------------------------------------------------
// Layout of the tables, their required columns and their indexes

TEST_F(PharmacyWorkshopRulesTest, TablesHoldTheirColumnsInOrderBehindTheSynchronisedRowColumns)
{
    const struct {
        const char* table;
        QStringList columns;
    } cases[] = {
        { "pharmacy_products",
          { "product_id", "dci", "dosage", "galenic_form", "requires_prescription", "is_batch_tracked", "is_narcotic" } },
        { "pharmacy_batches",
          { "establishment_id", "product_id", "batch_number", "manufacturing_date", "expiry_date", "initial_quantity",
            "quantity", "unit_cost", "supplier_id", "purchase_id", "status", "block_reason", "merged_into" } },
        { "pharmacy_batch_movements",
          { "batch_id", "stock_movement_id", "movement_type", "quantity_in", "quantity_out", "reference_type",
            "reference_id", "user_id", "movement_date", "notes" } },
        { "pharmacy_prescriptions",
          { "establishment_id", "prescription_number", "customer_id", "patient_name", "prescriber", "prescription_date",
            "document_path", "patient_id_number", "patient_address", "sale_id", "user_id", "notes" } },
        { "pharmacy_dispensing_items", { "prescription_id", "product_id", "quantity", "sale_item_id" } },
        { "workshop_assets",
          { "establishment_id", "customer_id", "kind", "label", "identifier", "serial_number", "year", "notes",
            "is_active" } },
        { "work_orders",
          { "establishment_id", "reference", "customer_id", "asset_id", "description", "diagnosis", "status", "mileage",
            "received_at", "start_date", "expected_end_date", "completed_at", "delivered_at", "quote_number",
            "quoted_at", "quote_valid_until", "approved_at", "total_amount", "sale_id", "user_id", "notes",
            "cancel_reason", "cancelled_at" } },
        { "work_order_items",
          { "work_order_id", "product_id", "description", "quantity", "unit_price", "discount", "tax_rate_bp",
            "unit_cost", "is_stockable", "issued_quantity", "status", "cancel_reason", "sale_item_id" } },
        { "work_order_tasks",
          { "work_order_id", "description", "assigned_user_id", "status", "started_at", "completed_at", "sort_order",
            "time_spent_minutes" } },
        { "work_order_deposits",
          { "work_order_id", "payment_id", "amount", "status", "sale_id", "refund_payment_id", "user_id" } },
    };
    const QStringList syncColumns { "id", "created_at", "updated_at", "deleted_at", "version", "sync_status" };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        QStringList stored;
        for (const SqlRow& row : m_database->customSelect(QStringLiteral("PRAGMA table_info(\"%1\")").arg(QString::fromLatin1(c.table))))
            stored << row.value(QStringLiteral("name")).toString();
        EXPECT_EQ(stored, syncColumns + c.columns);
    }
}

TEST_F(PharmacyWorkshopRulesTest, InsertRequiresExactlyTheColumnsWithoutNullOrDefault)
{
    const struct {
        const char* table;
        QStringList required;  // SQL names besides id
    } cases[] = {
        { "pharmacy_products", { "product_id" } },
        { "pharmacy_batches",
          { "establishment_id", "product_id", "batch_number", "expiry_date", "initial_quantity", "quantity" } },
        { "pharmacy_batch_movements", { "batch_id", "movement_type", "reference_type", "user_id", "movement_date" } },
        { "pharmacy_prescriptions",
          { "establishment_id", "prescription_number", "patient_name", "prescriber", "prescription_date", "user_id" } },
        { "pharmacy_dispensing_items", { "prescription_id", "product_id", "quantity" } },
        { "workshop_assets", { "establishment_id", "customer_id", "label" } },
        { "work_orders", { "establishment_id", "reference", "customer_id", "description", "received_at", "user_id" } },
        { "work_order_items", { "work_order_id", "product_id", "description", "quantity", "unit_price" } },
        { "work_order_tasks", { "work_order_id", "description" } },
        { "work_order_deposits", { "work_order_id", "payment_id", "amount", "user_id" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const Table* table = nullptr;
        for (const Table* candidate : m_database->allTables()) {
            if (candidate->actualTableName() == QLatin1String(c.table))
                table = candidate;
        }
        ASSERT_NE(table, nullptr);
        const QStringList required = QStringList { "id" } + c.required;
        ColumnValues all;
        for (const QString& name : required)
            all.emplace_back(name, QStringLiteral("x"));
        EXPECT_TRUE(table->validateIntegrity(all, true).isEmpty()) << "a column outside the list is required too";
        for (const QString& missing : required) {
            ColumnValues values;
            for (const auto& value : all) {
                if (value.first != missing)
                    values.push_back(value);
            }
            const QMap<QString, QString> failures = table->validateIntegrity(values, true);
            EXPECT_EQ(failures.keys(), QStringList { table->columnBySqlName(missing)->fieldName }) << missing.toStdString();
        }
    }
}

TEST_F(PharmacyWorkshopRulesTest, IndexesCoverTheirColumnsInOrderWithoutCondition)
{
    const struct {
        const char* index;
        const char* table;
        QStringList columns;
        bool unique;
        bool partial = false;  // over the rows its condition names only
    } cases[] = {
        { "idx_pharma_batches_product", "pharmacy_batches", { "product_id", "status", "expiry_date" }, false },
        { "idx_pharma_batches_est_expiry", "pharmacy_batches", { "establishment_id", "expiry_date" }, false },
        { "idx_pharma_batch_mov_batch", "pharmacy_batch_movements", { "batch_id" }, false },
        { "idx_pharma_batch_mov_ref", "pharmacy_batch_movements", { "reference_type", "reference_id" }, false },
        { "idx_pharma_presc_est_date", "pharmacy_prescriptions", { "establishment_id", "prescription_date" }, false },
        { "idx_pharma_disp_presc", "pharmacy_dispensing_items", { "prescription_id" }, false },
        { "uq_pharma_batch_live_number", "pharmacy_batches", { "establishment_id", "product_id", "batch_number" }, true, true },
        { "idx_workshop_assets_customer", "workshop_assets", { "customer_id" }, false },
        { "idx_work_orders_est_status", "work_orders", { "establishment_id", "status" }, false },
        { "idx_work_orders_asset", "work_orders", { "asset_id" }, false },
        { "idx_work_orders_customer", "work_orders", { "customer_id" }, false },
        { "idx_work_order_items_order", "work_order_items", { "work_order_id" }, false },
        { "idx_work_order_tasks_order", "work_order_tasks", { "work_order_id" }, false },
        { "idx_work_order_tasks_user", "work_order_tasks", { "assigned_user_id", "status" }, false },
        { "uq_work_orders_reference", "work_orders", { "establishment_id", "reference" }, true },
        { "idx_work_order_deposits_order", "work_order_deposits", { "work_order_id" }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        bool found = false;
        for (const SqlRow& row : m_database->customSelect(QStringLiteral("PRAGMA index_list(\"%1\")").arg(QString::fromLatin1(c.table)))) {
            if (row.value(QStringLiteral("name")).toString() != QLatin1String(c.index))
                continue;
            found = true;
            EXPECT_EQ(row.value(QStringLiteral("unique")).toInt() == 1, c.unique);
            EXPECT_EQ(row.value(QStringLiteral("partial")).toInt() == 1, c.partial);
        }
        ASSERT_TRUE(found) << "not an index of " << c.table;
        QStringList columns;
        for (const SqlRow& row : m_database->customSelect(QStringLiteral("PRAGMA index_info(\"%1\")").arg(QString::fromLatin1(c.index))))
            columns << row.value(QStringLiteral("name")).toString();
        EXPECT_EQ(columns, c.columns);
    }
}

// ---------------------------------------------------------------------------------------------
// Medicine records

TEST_F(PharmacyWorkshopRulesTest, MedicineRecordReadsAsLotTrackedOnlyWithItsProduct)
{
    const PharmacyProduct record =
        m_database->pharmacyProducts().insertReturning(PharmacyProductsCompanion::insert(newId(), product()));

    EXPECT_TRUE(record.isBatchTracked);
    EXPECT_FALSE(record.requiresPrescription);
    EXPECT_FALSE(record.isNarcotic);
    EXPECT_EQ(record.dci, std::nullopt);
    EXPECT_EQ(record.dosage, std::nullopt);
    EXPECT_EQ(record.galenicForm, std::nullopt);
    EXPECT_EQ(record.version, 1);
    EXPECT_EQ(record.syncStatus, QStringLiteral("pending"));
    EXPECT_EQ(record.deletedAt, std::nullopt);
}

TEST_F(PharmacyWorkshopRulesTest, MedicineRecordIsOnePerProductAndOtherwiseUnguarded)
{
    const PharmacyProductsTable& records = m_database->pharmacyProducts();
    const QString id = newId();
    records.insert(PharmacyProductsCompanion::insert(id, product()));

    // The column's own unique constraint, with the engine's text, also against a soft-deleted record.
    expectConstraintFailure(
        records, [&] { records.insert(PharmacyProductsCompanion::insert(newId(), product())); },
        QStringLiteral("UNIQUE constraint failed"));
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_products SET deleted_at = ? WHERE id = ?"),
                                { someTime, id });
    expectConstraintFailure(
        records, [&] { records.insert(PharmacyProductsCompanion::insert(newId(), product())); },
        QStringLiteral("UNIQUE constraint failed"));

    // No rule of its own: every column may change, and the record may even be deleted.
    m_database->customStatement(
        QStringLiteral("UPDATE pharmacy_products SET dci = 'Paracétamol', dosage = '500 mg', galenic_form = 'Comprimé', "
                       "requires_prescription = 1, is_batch_tracked = 0, is_narcotic = 1, deleted_at = NULL WHERE id = ?"),
        { id });
    const PharmacyProduct changed = *records.findById(id);
    EXPECT_EQ(changed.dci, QStringLiteral("Paracétamol"));
    EXPECT_TRUE(changed.requiresPrescription);
    EXPECT_FALSE(changed.isBatchTracked);
    EXPECT_TRUE(changed.isNarcotic);
    EXPECT_EQ(records.deleteWhere(QStringLiteral("id = ?"), { id }), 1);
    records.insert(PharmacyProductsCompanion::insert(newId(), product()));
    EXPECT_EQ(records.select().size(), 1u);
}

TEST_F(PharmacyWorkshopRulesTest, MedicineRecordFlagsAcceptOnlyZeroOrOne)
{
    const PharmacyProductsTable& records = m_database->pharmacyProducts();
    for (const char* flag : { "requires_prescription", "is_batch_tracked", "is_narcotic" }) {
        SCOPED_TRACE(flag);
        expectConstraintFailure(
            records,
            [&] {
                m_database->customStatement(
                    QStringLiteral("INSERT INTO pharmacy_products (id, product_id, %1) VALUES (?, ?, 2)").arg(flag),
                    { newId(), product() });
            },
            QStringLiteral("CHECK constraint failed"));
    }
}

// ---------------------------------------------------------------------------------------------
// Lots

TEST_F(PharmacyWorkshopRulesTest, LotInsertKeepsQuantityWithinInitialAndManufactureNotAfterExpiry)
{
    const struct {
        const char* what;
        qint64 quantity;
        qint64 initialQuantity;
        std::optional<QString> manufacturingDate;
        bool accepted;
    } cases[] = {
        { "received empty before its first credit", 0, 5000, std::nullopt, true },
        { "quantity equal to the initial quantity", 10000, 10000, std::nullopt, true },
        { "smallest initial quantity", 1, 1, std::nullopt, true },
        { "quantity above the initial quantity", 10001, 10000, std::nullopt, false },
        { "initial quantity 0", 0, 0, std::nullopt, false },
        { "initial quantity below 0", 0, -1000, std::nullopt, false },
        { "quantity below 0", -1, 5000, std::nullopt, false },
        { "manufactured the day it expires", 1000, 1000, QStringLiteral("2027-06-30"), true },
        { "manufactured the day before it expires", 1000, 1000, QStringLiteral("2027-06-29"), true },
        { "manufactured the day after it expires", 1000, 1000, QStringLiteral("2027-07-01"), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.accepted) {
            const PharmacyBatch lot = insertBatch(c.quantity, c.initialQuantity, c.manufacturingDate);
            EXPECT_EQ(lot.quantity, c.quantity);
            EXPECT_EQ(lot.initialQuantity, c.initialQuantity);
            EXPECT_EQ(lot.manufacturingDate, c.manufacturingDate);
        } else {
            expectRefused(
                m_database->pharmacyBatches(), [&] { insertBatch(c.quantity, c.initialQuantity, c.manufacturingDate); },
                batchQuantitiesMessage);
        }
    }
}

TEST_F(PharmacyWorkshopRulesTest, LotReadsBackActiveWithoutCostOrBlockReason)
{
    const PharmacyBatch lot = insertBatch(0, 5000);
    EXPECT_EQ(lot.status, QStringLiteral("active"));
    EXPECT_EQ(lot.unitCost, 0);
    EXPECT_EQ(lot.blockReason, std::nullopt);
    EXPECT_EQ(lot.supplierId, std::nullopt);
    EXPECT_EQ(lot.purchaseId, std::nullopt);
    EXPECT_EQ(lot.expiryDate, QStringLiteral("2027-06-30"));
    EXPECT_EQ(lot.version, 1);
    EXPECT_EQ(lot.syncStatus, QStringLiteral("pending"));
}

TEST_F(PharmacyWorkshopRulesTest, LotUpdateKeepsQuantityBetweenZeroAndInitial)
{
    const struct {
        const char* assignment;
        bool accepted;
    } cases[] = {
        { "quantity = 0", true },
        { "quantity = -1", false },
        { "quantity = 5000", true },
        { "quantity = 5001", false },
        { "initial_quantity = 2000", true },
        { "initial_quantity = 1999", false },
        // A later credit raises both at once.
        { "quantity = 7000, initial_quantity = 8000", true },
        { "quantity = 9000, initial_quantity = 8000", false },
        // The rule fires on the assignment, the stored values then decide.
        { "quantity = quantity", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment);
        const PharmacyBatch lot = insertBatch(2000, 5000);
        const QString sql = QStringLiteral("UPDATE pharmacy_batches SET %1 WHERE id = ?").arg(c.assignment);
        if (c.accepted) {
            EXPECT_EQ(m_database->customStatement(sql, { lot.id }), 1);
        } else {
            expectRefused(m_database->pharmacyBatches(), sql, { lot.id }, batchQuantityMessage);
        }
    }
}

TEST_F(PharmacyWorkshopRulesTest, LotNumberProductAndExpiryNeverChangeEvenToTheSameValue)
{
    const PharmacyBatch lot = insertBatch(1000, 1000);
    const QString otherProduct = seedRow("products");
    const struct {
        QString assignment;
        SqlParams params;
    } cases[] = {
        { QStringLiteral("expiry_date = expiry_date"), {} },
        { QStringLiteral("expiry_date = '2028-01-31'"), {} },
        { QStringLiteral("batch_number = batch_number"), {} },
        { QStringLiteral("batch_number = 'LOT-AUTRE'"), {} },
        { QStringLiteral("product_id = product_id"), {} },
        { QStringLiteral("product_id = ?"), { otherProduct } },
        { QStringLiteral("status = 'blocked', expiry_date = expiry_date"), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment.toStdString());
        expectRefused(m_database->pharmacyBatches(),
                      QStringLiteral("UPDATE pharmacy_batches SET %1 WHERE id = ?").arg(c.assignment),
                      c.params + SqlParams { lot.id }, batchIdentityMessage);
    }
}

TEST_F(PharmacyWorkshopRulesTest, LotKeepsEveryOtherColumnWritable)
{
    const PharmacyBatch lot = insertBatch(1000, 1000, QStringLiteral("2025-01-10"));
    const QString supplier = seedRow("suppliers");
    const QString purchase = seedRow("purchases");
    const QString annexe = otherEstablishment();

    PharmacyBatchesCompanion change;
    change.establishmentId = annexe;
    // No rule compares a later manufacturing day with the expiry day.
    change.manufacturingDate = std::optional<QString>(QStringLiteral("2028-01-01"));
    change.unitCost = qint64 { 450 };
    change.supplierId = std::optional<QString>(supplier);
    change.purchaseId = std::optional<QString>(purchase);
    change.status = QStringLiteral("blocked");
    change.blockReason = std::optional<QString>(QStringLiteral("Rappel du fabricant"));
    change.version = qint64 { 2 };
    change.syncStatus = QStringLiteral("synced");
    change.deletedAt = std::optional<QDateTime>(someTime);
    ASSERT_EQ(m_database->pharmacyBatches().update(change, QStringLiteral("id = ?"), { lot.id }), 1);

    const PharmacyBatch stored = *m_database->pharmacyBatches().findById(lot.id);
    EXPECT_EQ(stored.establishmentId, annexe);
    EXPECT_EQ(stored.manufacturingDate, QStringLiteral("2028-01-01"));
    EXPECT_EQ(stored.unitCost, 450);
    EXPECT_EQ(stored.supplierId, supplier);
    EXPECT_EQ(stored.purchaseId, purchase);
    EXPECT_EQ(stored.status, QStringLiteral("blocked"));
    EXPECT_EQ(stored.blockReason, QStringLiteral("Rappel du fabricant"));
    EXPECT_EQ(stored.version, 2);
    EXPECT_EQ(stored.syncStatus, QStringLiteral("synced"));
    EXPECT_EQ(stored.deletedAt, someTime);
    EXPECT_EQ(stored.batchNumber, lot.batchNumber);
    EXPECT_EQ(stored.expiryDate, lot.expiryDate);
}

TEST_F(PharmacyWorkshopRulesTest, LotNumberIsUniquePerEstablishmentAndProductOverEveryRow)
{
    const PharmacyBatchesTable& lots = m_database->pharmacyBatches();
    const QString otherProduct = seedRow("products");
    const QString annexe = otherEstablishment();
    lots.insert(PharmacyBatchesCompanion::insert(newId(), m_establishmentId, product(), QStringLiteral("A123"),
                                                 QStringLiteral("2027-01-31"), 1000, 1000));
    // The same number is free for another product and for another establishment.
    lots.insert(PharmacyBatchesCompanion::insert(newId(), m_establishmentId, otherProduct, QStringLiteral("A123"),
                                                 QStringLiteral("2027-01-31"), 1000, 1000));
    lots.insert(PharmacyBatchesCompanion::insert(newId(), annexe, product(), QStringLiteral("A123"),
                                                 QStringLiteral("2027-01-31"), 1000, 1000));

    const auto sameLotNumber = [&] {
        lots.insert(PharmacyBatchesCompanion::insert(newId(), m_establishmentId, product(), QStringLiteral("A123"),
                                                     QStringLiteral("2029-12-31"), 1000, 1000));
    };
    expectConstraintFailure(lots, sameLotNumber, QStringLiteral("UNIQUE constraint failed"));
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_batches SET deleted_at = ?"), { someTime });
    expectConstraintFailure(lots, sameLotNumber, QStringLiteral("UNIQUE constraint failed"));
}

TEST_F(PharmacyWorkshopRulesTest, LotsAndTheirMovementsAreNeverDeleted)
{
    const PharmacyBatch lot = insertBatch(1000, 1000);
    const PharmacyBatch emptied = insertBatch(0, 1000);
    m_database->pharmacyBatchMovements().insert(movement(lot.id, 1000, 0));
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_batches SET deleted_at = ? WHERE id = ?"),
                                { someTime, emptied.id });
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_batch_movements SET deleted_at = ?"), { someTime });

    for (const QString& id : { lot.id, emptied.id }) {
        expectRefused(m_database->pharmacyBatches(), QStringLiteral("DELETE FROM pharmacy_batches WHERE id = ?"), { id },
                      batchNoDeleteMessage);
    }
    expectRefused(m_database->pharmacyBatchMovements(), QStringLiteral("DELETE FROM pharmacy_batch_movements"), {},
                  movementNoDeleteMessage);
}

// ---------------------------------------------------------------------------------------------
// Lot movements

TEST_F(PharmacyWorkshopRulesTest, LotMovementIsExactlyOneEntryOrOneExit)
{
    const PharmacyBatch lot = insertBatch(5000, 5000);
    const struct {
        qint64 quantityIn;
        qint64 quantityOut;
        bool accepted;
    } cases[] = {
        { 1000, 0, true },  { 0, 1000, true },    { 1, 0, true },     { 0, 1, true },
        { 0, 0, false },    { 1000, 1000, false }, { -1, 1000, false }, { 1000, -1, false },
        { -1, 0, false },   { 0, -1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "in " << c.quantityIn << ", out " << c.quantityOut);
        if (c.accepted) {
            const PharmacyBatchMovement stored =
                m_database->pharmacyBatchMovements().insertReturning(movement(lot.id, c.quantityIn, c.quantityOut));
            EXPECT_EQ(stored.quantityIn, c.quantityIn);
            EXPECT_EQ(stored.quantityOut, c.quantityOut);
        } else {
            expectRefused(
                m_database->pharmacyBatchMovements(),
                [&] { m_database->pharmacyBatchMovements().insert(movement(lot.id, c.quantityIn, c.quantityOut)); },
                movementKindMessage);
        }
    }

    // Written without either quantity, both read 0: neither an entry nor an exit.
    expectRefused(
        m_database->pharmacyBatchMovements(),
        [&] {
            m_database->pharmacyBatchMovements().insert(PharmacyBatchMovementsCompanion::insert(
                newId(), lot.id, QStringLiteral("assign"), QStringLiteral("pharmacy_batch"), user(), someTime));
        },
        movementKindMessage);
}

TEST_F(PharmacyWorkshopRulesTest, LotMovementFreezesItsLotQuantitiesTypeAndReference)
{
    const PharmacyBatch lot = insertBatch(5000, 5000);
    const PharmacyBatch otherLot = insertBatch(5000, 5000);
    const PharmacyBatchMovement stored = m_database->pharmacyBatchMovements().insertReturning(movement(lot.id, 0, 1000));
    const struct {
        QString assignment;
        SqlParams params;
    } refused[] = {
        { QStringLiteral("batch_id = batch_id"), {} },
        { QStringLiteral("batch_id = ?"), { otherLot.id } },
        { QStringLiteral("quantity_in = quantity_in"), {} },
        { QStringLiteral("quantity_out = 2000"), {} },
        { QStringLiteral("movement_type = 'loss'"), {} },
        { QStringLiteral("reference_id = reference_id"), {} },
        { QStringLiteral("notes = 'ligne', reference_id = 'autre'"), {} },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.assignment.toStdString());
        expectRefused(m_database->pharmacyBatchMovements(),
                      QStringLiteral("UPDATE pharmacy_batch_movements SET %1 WHERE id = ?").arg(c.assignment),
                      c.params + SqlParams { stored.id }, movementImmutableMessage);
    }

    const QString stockMovement = seedRow("stock_movements", { { QStringLiteral("quantity_in"), qint64 { 1000 } },
                                                               { QStringLiteral("quantity_out"), qint64 { 0 } } });
    const QString otherUser = seedRow("users");
    PharmacyBatchMovementsCompanion change;
    change.notes = std::optional<QString>(QStringLiteral("sale-item-1"));
    change.stockMovementId = std::optional<QString>(stockMovement);
    change.referenceType = QStringLiteral("sale");
    change.userId = otherUser;
    change.movementDate = someTime.addDays(1);
    change.version = qint64 { 2 };
    change.syncStatus = QStringLiteral("synced");
    ASSERT_EQ(m_database->pharmacyBatchMovements().update(change, QStringLiteral("id = ?"), { stored.id }), 1);

    const PharmacyBatchMovement changed = *m_database->pharmacyBatchMovements().findById(stored.id);
    EXPECT_EQ(changed.notes, QStringLiteral("sale-item-1"));
    EXPECT_EQ(changed.stockMovementId, stockMovement);
    EXPECT_EQ(changed.referenceType, QStringLiteral("sale"));
    EXPECT_EQ(changed.userId, otherUser);
    EXPECT_EQ(changed.movementDate, someTime.addDays(1));
    EXPECT_EQ(changed.syncStatus, QStringLiteral("synced"));
    EXPECT_EQ(changed.quantityOut, 1000);
}

// A lot merged into another (one number received on two computers): its movements follow it
// into that lot, and only there, changing nothing else.
TEST_F(PharmacyWorkshopRulesTest, LotMovementFollowsItsLotIntoTheLotItWasMergedInto)
{
    const PharmacyBatch kept = insertBatch(5000, 5000);
    const PharmacyBatch merged = insertBatch(5000, 5000);
    const PharmacyBatch third = insertBatch(5000, 5000);
    const PharmacyBatchMovement stored = m_database->pharmacyBatchMovements().insertReturning(movement(merged.id, 0, 1000));
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_batches SET merged_into = ? WHERE id = ?"), { kept.id, merged.id });
    const struct {
        QString assignment;
        SqlParams params;
    } refused[] = {
        { QStringLiteral("batch_id = ?"), { third.id } },
        { QStringLiteral("batch_id = ?, quantity_out = 2000"), { kept.id } },
        { QStringLiteral("batch_id = ?, reference_id = 'autre'"), { kept.id } },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.assignment.toStdString());
        expectRefused(m_database->pharmacyBatchMovements(),
                      QStringLiteral("UPDATE pharmacy_batch_movements SET %1 WHERE id = ?").arg(c.assignment),
                      c.params + SqlParams { stored.id }, movementImmutableMessage);
    }
    EXPECT_EQ(m_database->customStatement(QStringLiteral("UPDATE pharmacy_batch_movements SET batch_id = ? WHERE id = ?"),
                                          { kept.id, stored.id }),
              1);
    EXPECT_EQ(m_database->pharmacyBatchMovements().findById(stored.id)->batchId, kept.id);
    EXPECT_EQ(m_database->pharmacyBatchMovements().findById(stored.id)->quantityOut, 1000);
}

// ---------------------------------------------------------------------------------------------
// Prescriptions and dispensed lines

TEST_F(PharmacyWorkshopRulesTest, PrescriptionReadsBackWithItsOptionalColumnsNull)
{
    const PharmacyPrescription prescription = insertPrescription();
    EXPECT_EQ(prescription.customerId, std::nullopt);
    EXPECT_EQ(prescription.documentPath, std::nullopt);
    EXPECT_EQ(prescription.patientIdNumber, std::nullopt);
    EXPECT_EQ(prescription.patientAddress, std::nullopt);
    EXPECT_EQ(prescription.saleId, std::nullopt);
    EXPECT_EQ(prescription.notes, std::nullopt);
    EXPECT_EQ(prescription.version, 1);
    EXPECT_EQ(prescription.syncStatus, QStringLiteral("pending"));
    EXPECT_EQ(prescription.prescriptionDate, QStringLiteral("2025-03-12"));
    EXPECT_EQ(prescription.toJson().size(), 18u);

    // The number is not a key: a second prescription may carry it.
    const PharmacyPrescription again = insertPrescription(prescription.prescriptionNumber);
    EXPECT_EQ(m_database->pharmacyPrescriptions().select(QStringLiteral("prescription_number = ?"),
                                                         { prescription.prescriptionNumber }).size(),
              2u);
    EXPECT_NE(again.id, prescription.id);
}

TEST_F(PharmacyWorkshopRulesTest, PrescriptionStaysOpenToUpdateOfEveryColumn)
{
    const PharmacyPrescription prescription = insertPrescription();
    PharmacyPrescription wanted = prescription;
    wanted.establishmentId = otherEstablishment();
    wanted.prescriptionNumber = QStringLiteral("ORD-2025-P01-000099");
    wanted.customerId = customer();
    wanted.patientName = QStringLiteral("Moussa Diop");
    wanted.prescriber = QStringLiteral("Dr Essomba");
    wanted.prescriptionDate = QStringLiteral("2025-03-10");
    wanted.documentPath = QStringLiteral("ordonnances/0099.pdf");
    wanted.patientIdNumber = QStringLiteral("CNI 112233445");
    wanted.patientAddress = QStringLiteral("Bonapriso, Douala");
    wanted.saleId = saleWithStatus(QStringLiteral("paid"));
    wanted.userId = seedRow("users");
    wanted.notes = QStringLiteral("Renouvelable une fois");
    wanted.version = 2;
    wanted.syncStatus = QStringLiteral("synced");
    wanted.deletedAt = someTime;

    ASSERT_EQ(m_database->pharmacyPrescriptions().update(wanted.toCompanion(), QStringLiteral("id = ?"), { prescription.id }),
              1);
    EXPECT_EQ(*m_database->pharmacyPrescriptions().findById(prescription.id), wanted);
}

TEST_F(PharmacyWorkshopRulesTest, PrescriptionsAndDispensedLinesAreNeverDeleted)
{
    const PharmacyPrescription withoutLines = insertPrescription();
    const PharmacyPrescription withLine = insertPrescription();
    m_database->pharmacyDispensingItems().insert(
        PharmacyDispensingItemsCompanion::insert(newId(), withLine.id, product(), 2000));
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_prescriptions SET deleted_at = ? WHERE id = ?"),
                                { someTime, withLine.id });
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_dispensing_items SET deleted_at = ?"), { someTime });

    for (const QString& id : { withoutLines.id, withLine.id }) {
        expectRefused(m_database->pharmacyPrescriptions(),
                      QStringLiteral("DELETE FROM pharmacy_prescriptions WHERE id = ?"), { id },
                      prescriptionNoDeleteMessage);
    }
    expectRefused(m_database->pharmacyDispensingItems(), QStringLiteral("DELETE FROM pharmacy_dispensing_items"), {},
                  dispensingNoDeleteMessage);
}

TEST_F(PharmacyWorkshopRulesTest, DispensedLineTakesAnyQuantityAndNeedsAnExistingPrescription)
{
    const PharmacyPrescription prescription = insertPrescription();
    for (const qint64 quantity : { qint64 { 1500 }, qint64 { 0 }, qint64 { -1000 } }) {
        const PharmacyDispensingItem line = m_database->pharmacyDispensingItems().insertReturning(
            PharmacyDispensingItemsCompanion::insert(newId(), prescription.id, product(), quantity));
        EXPECT_EQ(line.quantity, quantity);
        EXPECT_EQ(line.saleItemId, std::nullopt);
        EXPECT_EQ(line.version, 1);
        EXPECT_EQ(line.syncStatus, QStringLiteral("pending"));
        EXPECT_EQ(line.toJson().size(), 10u);
    }

    expectConstraintFailure(
        m_database->pharmacyDispensingItems(),
        [&] {
            m_database->pharmacyDispensingItems().insert(
                PharmacyDispensingItemsCompanion::insert(newId(), newId(), product(), 1000));
        },
        QStringLiteral("FOREIGN KEY constraint failed"));
}

TEST_F(PharmacyWorkshopRulesTest, DispensedLineFreezesWhatWasHandedOutEvenToTheSameValue)
{
    const PharmacyPrescription prescription = insertPrescription();
    const PharmacyPrescription otherPrescription = insertPrescription();
    const PharmacyDispensingItem line = m_database->pharmacyDispensingItems().insertReturning(
        PharmacyDispensingItemsCompanion::insert(newId(), prescription.id, product(), 2000));
    const struct {
        QString assignment;
        SqlParams params;
    } refused[] = {
        { QStringLiteral("quantity = quantity"), {} },
        { QStringLiteral("quantity = 3000"), {} },
        { QStringLiteral("prescription_id = prescription_id"), {} },
        { QStringLiteral("prescription_id = ?"), { otherPrescription.id } },
        { QStringLiteral("product_id = product_id"), {} },
        { QStringLiteral("sale_item_id = sale_item_id"), {} },
        { QStringLiteral("sync_status = 'synced', sale_item_id = NULL"), {} },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.assignment.toStdString());
        expectRefused(m_database->pharmacyDispensingItems(),
                      QStringLiteral("UPDATE pharmacy_dispensing_items SET %1 WHERE id = ?").arg(c.assignment),
                      c.params + SqlParams { line.id }, dispensingImmutableMessage);
    }

    // The bookkeeping of a tracked update, then a pulled deletion mark.
    ASSERT_EQ(m_database->customStatement(
                  QStringLiteral("UPDATE pharmacy_dispensing_items SET version = version + 1, updated_at = ?, "
                                 "sync_status = 'pending' WHERE id = ?"),
                  { someTime, line.id }),
              1);
    ASSERT_EQ(m_database->customStatement(
                  QStringLiteral("UPDATE pharmacy_dispensing_items SET deleted_at = ?, sync_status = 'synced' WHERE id = ?"),
                  { someTime, line.id }),
              1);
    const PharmacyDispensingItem changed = *m_database->pharmacyDispensingItems().findById(line.id);
    EXPECT_EQ(changed.version, 2);
    EXPECT_EQ(changed.updatedAt, someTime);
    EXPECT_EQ(changed.deletedAt, someTime);
    EXPECT_EQ(changed.syncStatus, QStringLiteral("synced"));
    EXPECT_EQ(changed.quantity, 2000);
}

// ---------------------------------------------------------------------------------------------
// Workshop assets and work orders

TEST_F(PharmacyWorkshopRulesTest, AssetReadsBackAsAnActiveVehicleAndLeavesItsValuesToTheService)
{
    const WorkshopAsset asset = m_database->workshopAssets().insertReturning(
        WorkshopAssetsCompanion::insert(newId(), m_establishmentId, customer(), QStringLiteral("Toyota Corolla")));
    EXPECT_EQ(asset.kind, QStringLiteral("vehicle"));
    EXPECT_TRUE(asset.isActive);
    EXPECT_EQ(asset.identifier, std::nullopt);
    EXPECT_EQ(asset.serialNumber, std::nullopt);
    EXPECT_EQ(asset.year, std::nullopt);
    EXPECT_EQ(asset.notes, std::nullopt);
    EXPECT_EQ(asset.version, 1);
    EXPECT_EQ(asset.syncStatus, QStringLiteral("pending"));

    // Neither the plate nor the label nor the kind is checked by the table.
    for (int i = 0; i < 2; ++i) {
        WorkshopAssetsCompanion same = WorkshopAssetsCompanion::insert(newId(), m_establishmentId, customer(), QString());
        same.identifier = std::optional<QString>(QStringLiteral("LT 123 AB"));
        same.kind = QStringLiteral("bateau");
        m_database->workshopAssets().insert(same);
    }
    EXPECT_EQ(m_database->workshopAssets().select(QStringLiteral("identifier = 'LT 123 AB'")).size(), 2u);

    expectConstraintFailure(
        m_database->workshopAssets(),
        [&] {
            m_database->customStatement(QStringLiteral("UPDATE workshop_assets SET is_active = 2 WHERE id = ?"),
                                        { asset.id });
        },
        QStringLiteral("CHECK constraint failed"));
}

TEST_F(PharmacyWorkshopRulesTest, WorkOrderReadsBackOpenWithoutTotalAndItsOtherColumnsNull)
{
    const WorkOrder order = insertWorkOrder();
    EXPECT_EQ(order.status, QStringLiteral("open"));
    EXPECT_EQ(order.totalAmount, 0);
    EXPECT_EQ(order.receivedAt, someTime);
    EXPECT_EQ(order.version, 1);
    EXPECT_EQ(order.syncStatus, QStringLiteral("pending"));
    for (const auto& empty : { order.assetId, order.diagnosis, order.expectedEndDate, order.quoteNumber,
                               order.quoteValidUntil, order.saleId, order.notes, order.cancelReason }) {
        EXPECT_EQ(empty, std::nullopt);
    }
    for (const auto& empty : { order.startDate, order.completedAt, order.deliveredAt, order.quotedAt, order.approvedAt,
                               order.cancelledAt, order.deletedAt }) {
        EXPECT_EQ(empty, std::nullopt);
    }
    EXPECT_EQ(order.mileage, std::nullopt);
    EXPECT_EQ(order.toJson().size(), 29u);

    // Several unfinished orders for one asset, with an empty request, are the service's concern.
    const WorkshopAsset asset = m_database->workshopAssets().insertReturning(
        WorkshopAssetsCompanion::insert(newId(), m_establishmentId, customer(), QStringLiteral("Groupe électrogène")));
    for (int i = 0; i < 2; ++i) {
        WorkOrdersCompanion next = WorkOrdersCompanion::insert(newId(), m_establishmentId, QStringLiteral("OT-%1").arg(i),
                                                               customer(), QString(), someTime, user());
        next.assetId = std::optional<QString>(asset.id);
        m_database->workOrders().insert(next);
    }
    EXPECT_EQ(m_database->workOrders().select(QStringLiteral("asset_id = ?"), { asset.id }).size(), 2u);
}

TEST_F(PharmacyWorkshopRulesTest, WorkOrderReferenceIsUniqueWithinItsEstablishmentOverEveryRow)
{
    const WorkOrdersTable& orders = m_database->workOrders();
    const auto orderIn = [&](const QString& establishmentId) {
        orders.insert(WorkOrdersCompanion::insert(newId(), establishmentId, QStringLiteral("OT-2025-P01-000001"),
                                                  customer(), QStringLiteral("Vidange"), someTime, user()));
    };
    orderIn(m_establishmentId);
    orderIn(otherEstablishment());

    expectConstraintFailure(orders, [&] { orderIn(m_establishmentId); }, QStringLiteral("UNIQUE constraint failed"));
    m_database->customStatement(QStringLiteral("UPDATE work_orders SET deleted_at = ?"), { someTime });
    expectConstraintFailure(orders, [&] { orderIn(m_establishmentId); }, QStringLiteral("UNIQUE constraint failed"));
}

TEST_F(PharmacyWorkshopRulesTest, AssetsAndWorkOrdersAreNeverDeletedWhateverTheirState)
{
    const WorkshopAsset asset = m_database->workshopAssets().insertReturning(
        WorkshopAssetsCompanion::insert(newId(), m_establishmentId, customer(), QStringLiteral("Moto Yamaha")));
    m_database->customStatement(QStringLiteral("UPDATE workshop_assets SET is_active = 0, deleted_at = ? WHERE id = ?"),
                                { someTime, asset.id });
    expectRefused(m_database->workshopAssets(), QStringLiteral("DELETE FROM workshop_assets WHERE id = ?"), { asset.id },
                  assetNoDeleteMessage);

    for (const QString& status : { QStringLiteral("open"), QStringLiteral("cancelled") }) {
        const WorkOrder order = insertWorkOrder(status);
        expectRefused(m_database->workOrders(), QStringLiteral("DELETE FROM work_orders WHERE id = ?"), { order.id },
                      workOrderNoDeleteMessage);
    }
}

TEST_F(PharmacyWorkshopRulesTest, WorkOrderStatusIsFinalOnceCancelledOrDeliveredIntoAStandingSale)
{
    const struct {
        const char* from;
        const char* saleStatus;  // the delivered order's sale; nullptr for none
        const char* to;
        bool accepted;
    } cases[] = {
        { "open", nullptr, "quoted", true },
        { "completed", nullptr, "in_progress", true },
        { "in_progress", nullptr, "open", true },
        { "quoted", nullptr, "cancelled", true },
        { "cancelled", nullptr, "open", false },
        { "cancelled", nullptr, "delivered", false },
        { "cancelled", nullptr, "cancelled", true },
        { "delivered", "validated", "in_progress", false },
        { "delivered", "partially_paid", "cancelled", false },
        { "delivered", "paid", "completed", false },
        { "delivered", "validated", "delivered", true },
        { "delivered", "cancelled", "in_progress", true },
        { "delivered", "refunded", "cancelled", true },
        { "delivered", nullptr, "open", false },
        { "delivered", nullptr, "delivered", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " (sale " << (c.saleStatus ? c.saleStatus : "none") << ") to "
                                        << c.to);
        const std::optional<QString> sale =
            c.saleStatus ? std::optional<QString>(saleWithStatus(QString::fromLatin1(c.saleStatus))) : std::nullopt;
        const WorkOrder order = insertWorkOrder(QString::fromLatin1(c.from), sale);
        const QString sql = QStringLiteral("UPDATE work_orders SET status = ? WHERE id = ?");
        if (c.accepted) {
            EXPECT_EQ(m_database->customStatement(sql, { QString::fromLatin1(c.to), order.id }), 1);
            EXPECT_EQ(m_database->workOrders().findById(order.id)->status, QString::fromLatin1(c.to));
        } else {
            expectRefused(m_database->workOrders(), sql, { QString::fromLatin1(c.to), order.id }, workOrderClosedMessage);
        }
    }
}

TEST_F(PharmacyWorkshopRulesTest, WorkOrderRuleJudgesBySaleHeldBeforeTheUpdateAndOnlyWhenStatusIsAssigned)
{
    const QString standingSale = saleWithStatus(QStringLiteral("validated"));
    const QString cancelledSale = saleWithStatus(QStringLiteral("cancelled"));
    const QString sql = QStringLiteral("UPDATE work_orders SET status = ?, sale_id = ? WHERE id = ?");

    // A new, cancelled sale does not free an order still held by its standing one …
    const WorkOrder held = insertWorkOrder(QStringLiteral("delivered"), standingSale);
    expectRefused(m_database->workOrders(), sql, { QStringLiteral("in_progress"), cancelledSale, held.id },
                  workOrderClosedMessage);
    // … and an order freed by its cancelled sale may change even while naming a standing one.
    const WorkOrder freed = insertWorkOrder(QStringLiteral("delivered"), cancelledSale);
    EXPECT_EQ(m_database->customStatement(sql, { QStringLiteral("cancelled"), standingSale, freed.id }), 1);

    // Delivering again into a new sale keeps the status, whatever the old sale.
    const QString newSale = saleWithStatus(QStringLiteral("paid"));
    WorkOrdersCompanion redeliver;
    redeliver.status = QStringLiteral("delivered");
    redeliver.saleId = std::optional<QString>(newSale);
    redeliver.deliveredAt = std::optional<QDateTime>(someTime.addDays(2));
    redeliver.totalAmount = qint64 { 84000 };
    ASSERT_EQ(m_database->workOrders().update(redeliver, QStringLiteral("id = ?"), { held.id }), 1);
    EXPECT_EQ(m_database->workOrders().findById(held.id)->saleId, newSale);

    // An update that does not name the status is never held.
    const WorkOrder cancelled = insertWorkOrder(QStringLiteral("cancelled"));
    EXPECT_EQ(m_database->customStatement(
                  QStringLiteral("UPDATE work_orders SET notes = 'Rappel client', cancel_reason = 'Pièce introuvable', "
                                 "sync_status = 'synced' WHERE id = ?"),
                  { cancelled.id }),
              1);
    EXPECT_EQ(m_database->workOrders().findById(cancelled.id)->notes, QStringLiteral("Rappel client"));
}

// ---------------------------------------------------------------------------------------------
// Work-order lines

TEST_F(PharmacyWorkshopRulesTest, LineReadsBackActiveAndNotYetIssued)
{
    const WorkOrderItem line = m_database->workOrderItems().insertReturning(WorkOrderItemsCompanion::insert(
        newId(), insertWorkOrder().id, product(), QStringLiteral("Main-d'œuvre"), 1500, 8000));
    EXPECT_EQ(line.status, QStringLiteral("active"));
    EXPECT_EQ(line.discount, 0);
    EXPECT_EQ(line.taxRateBp, 0);
    EXPECT_EQ(line.unitCost, 0);
    EXPECT_FALSE(line.isStockable);
    EXPECT_EQ(line.issuedQuantity, 0);
    EXPECT_EQ(line.cancelReason, std::nullopt);
    EXPECT_EQ(line.saleItemId, std::nullopt);
    EXPECT_EQ(line.version, 1);
    EXPECT_EQ(line.syncStatus, QStringLiteral("pending"));
}

TEST_F(PharmacyWorkshopRulesTest, LineInsertKeepsQuantityPriceAndIssuedQuantityValid)
{
    const struct {
        const char* what;
        Line line;
        bool accepted;
    } cases[] = {
        { "free line", { .quantity = 1000, .unitPrice = 0 }, true },
        { "smallest quantity", { .quantity = 1, .unitPrice = 100 }, true },
        { "fully issued", { .quantity = 2000, .unitPrice = 5000, .issuedQuantity = 2000 }, true },
        { "issued above the quantity", { .quantity = 2000, .unitPrice = 5000, .issuedQuantity = 2001 }, false },
        { "issued below 0", { .quantity = 2000, .unitPrice = 5000, .issuedQuantity = -1 }, false },
        { "quantity 0", { .quantity = 0, .unitPrice = 5000 }, false },
        { "quantity below 0", { .quantity = -1000, .unitPrice = 5000 }, false },
        { "price below 0", { .quantity = 1000, .unitPrice = -1 }, false },
    };
    const QString orderId = insertWorkOrder().id;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.accepted) {
            const WorkOrderItem stored = insertLine(orderId, c.line);
            EXPECT_EQ(stored.quantity, c.line.quantity);
            EXPECT_EQ(stored.issuedQuantity, c.line.issuedQuantity);
        } else {
            expectRefused(m_database->workOrderItems(), [&] { insertLine(orderId, c.line); }, lineValuesMessage);
        }
    }

    // Discounts, rates and costs are not bounded by the table.
    WorkOrderItemsCompanion negative = WorkOrderItemsCompanion::insert(newId(), orderId, product(),
                                                                       QStringLiteral("Geste commercial"), 1000, 0);
    negative.discount = qint64 { -500 };
    negative.taxRateBp = qint64 { -1 };
    negative.unitCost = qint64 { -1 };
    const WorkOrderItem stored = m_database->workOrderItems().insertReturning(negative);
    EXPECT_EQ(stored.discount, -500);
    EXPECT_EQ(stored.taxRateBp, -1);
    EXPECT_EQ(stored.unitCost, -1);
}

TEST_F(PharmacyWorkshopRulesTest, LineUpdateIsHeldToTheSameBounds)
{
    const struct {
        const char* assignment;
        bool accepted;
    } cases[] = {
        { "quantity = 0", false },
        { "quantity = 1", true },
        { "unit_price = -1", false },
        { "unit_price = 0", true },
        { "issued_quantity = 2001", false },
        { "issued_quantity = 2000", true },
        { "issued_quantity = -1", false },
        // Taking stock out and lowering the quantity below it in one statement.
        { "quantity = 1000, issued_quantity = 1500", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment);
        const WorkOrderItem line = insertLine({ .quantity = 2000, .unitPrice = 5000 });
        const QString sql = QStringLiteral("UPDATE work_order_items SET %1 WHERE id = ?").arg(c.assignment);
        if (c.accepted) {
            EXPECT_EQ(m_database->customStatement(sql, { line.id }), 1);
        } else {
            expectRefused(m_database->workOrderItems(), sql, { line.id }, lineValuesMessage);
        }
    }
}

TEST_F(PharmacyWorkshopRulesTest, NoLineIsAddedToADeliveredOrCancelledWorkOrder)
{
    const struct {
        const char* status;
        bool accepted;
    } cases[] = {
        { "open", true },       { "quoted", true },     { "in_progress", true },
        { "completed", true },  { "delivered", false }, { "cancelled", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const WorkOrder order = insertWorkOrder(QString::fromLatin1(c.status));
        if (c.accepted) {
            EXPECT_EQ(insertLine(order.id, {}).workOrderId, order.id);
        } else {
            expectRefused(m_database->workOrderItems(), [&] { insertLine(order.id, {}); }, workOrderClosedMessage);
        }
    }

    // A line already on an order that closes stays open to the other rules' updates.
    const WorkOrder order = insertWorkOrder();
    const WorkOrderItem line = insertLine(order.id, {});
    m_database->customStatement(QStringLiteral("UPDATE work_orders SET status = 'cancelled' WHERE id = ?"), { order.id });
    EXPECT_EQ(m_database->customStatement(QStringLiteral("UPDATE work_order_items SET unit_price = 4500 WHERE id = ?"),
                                          { line.id }),
              1);

    // An unknown work order is left to the reference.
    expectConstraintFailure(
        m_database->workOrderItems(), [&] { insertLine(newId(), {}); }, QStringLiteral("FOREIGN KEY constraint failed"));
}

TEST_F(PharmacyWorkshopRulesTest, IssuedPartKeepsItsProductAndQuantity)
{
    const QString otherProduct = seedRow("products");
    const struct {
        QString assignment;
        SqlParams params;
        bool accepted;
    } cases[] = {
        { QStringLiteral("quantity = 3000"), {}, false },
        { QStringLiteral("product_id = ?"), { otherProduct }, false },
        // The stored issued quantity decides, not the one this statement writes.
        { QStringLiteral("issued_quantity = 0, quantity = 1000"), {}, false },
        { QStringLiteral("quantity = quantity, product_id = product_id"), {}, true },
        { QStringLiteral("unit_price = 4000, discount = 500, tax_rate_bp = 1925"), {}, true },
        // A wrong part is cancelled in one statement as its stock comes back.
        { QStringLiteral("status = 'cancelled', issued_quantity = 0, cancel_reason = 'Mauvaise référence'"), {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment.toStdString());
        const WorkOrderItem line = insertLine({ .quantity = 2000, .unitPrice = 5000, .issuedQuantity = 2000 });
        const QString sql = QStringLiteral("UPDATE work_order_items SET %1 WHERE id = ?").arg(c.assignment);
        if (c.accepted) {
            EXPECT_EQ(m_database->customStatement(sql, c.params + SqlParams { line.id }), 1);
        } else {
            expectRefused(m_database->workOrderItems(), sql, c.params + SqlParams { line.id }, lineIssuedMessage);
        }
    }

    // Before any part leaves stock, the product and quantity are free.
    const WorkOrderItem notIssued = insertLine({ .quantity = 2000, .unitPrice = 5000 });
    EXPECT_EQ(m_database->customStatement(QStringLiteral("UPDATE work_order_items SET quantity = 3000, product_id = ? "
                                                         "WHERE id = ?"),
                                          { otherProduct, notIssued.id }),
              1);
}

TEST_F(PharmacyWorkshopRulesTest, InvoicedLineKeepsWhatTheSaleBilled)
{
    const QString otherProduct = seedRow("products");
    const QString saleItem = sharedRow("sale_items");
    const QString otherSaleItem = seedRow("sale_items");
    const struct {
        QString assignment;
        SqlParams params;
        bool accepted;
    } cases[] = {
        { QStringLiteral("product_id = ?"), { otherProduct }, false },
        { QStringLiteral("quantity = 3000"), {}, false },
        { QStringLiteral("unit_price = 4999"), {}, false },
        { QStringLiteral("discount = 1"), {}, false },
        { QStringLiteral("tax_rate_bp = 1925"), {}, false },
        { QStringLiteral("status = 'cancelled'"), {}, false },
        { QStringLiteral("product_id = product_id, quantity = quantity, unit_price = unit_price, discount = discount, "
                         "tax_rate_bp = tax_rate_bp, status = status"),
          {},
          true },
        { QStringLiteral("issued_quantity = 2000"), {}, true },
        { QStringLiteral("cancel_reason = 'Note'"), {}, true },
        { QStringLiteral("sale_item_id = ?"), { otherSaleItem }, true },
        { QStringLiteral("deleted_at = '2025-03-20T10:00:00.000Z'"), {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment.toStdString());
        const WorkOrderItem line = insertLine({ .quantity = 2000, .unitPrice = 5000, .saleItemId = saleItem });
        const QString sql = QStringLiteral("UPDATE work_order_items SET %1 WHERE id = ?").arg(c.assignment);
        if (c.accepted) {
            EXPECT_EQ(m_database->customStatement(sql, c.params + SqlParams { line.id }), 1);
        } else {
            expectRefused(m_database->workOrderItems(), sql, c.params + SqlParams { line.id }, lineInvoicedMessage);
        }
    }

    // The update that first sets the sale line is not held, whatever else it changes.
    const WorkOrderItem line = insertLine({ .quantity = 2000, .unitPrice = 5000 });
    EXPECT_EQ(m_database->customStatement(
                  QStringLiteral("UPDATE work_order_items SET sale_item_id = ?, unit_price = 4800, discount = 200 WHERE id = ?"),
                  { saleItem, line.id }),
              1);
    EXPECT_EQ(m_database->workOrderItems().findById(line.id)->unitPrice, 4800);
}

TEST_F(PharmacyWorkshopRulesTest, CancelledLineNeverBecomesActiveAgain)
{
    const WorkOrderItem cancelledLater = insertLine({});
    m_database->customStatement(QStringLiteral("UPDATE work_order_items SET status = 'cancelled' WHERE id = ?"),
                                { cancelledLater.id });
    const WorkOrderItem insertedCancelled = insertLine({ .status = QStringLiteral("cancelled") });

    for (const QString& id : { cancelledLater.id, insertedCancelled.id }) {
        expectRefused(m_database->workOrderItems(), QStringLiteral("UPDATE work_order_items SET status = 'active' WHERE id = ?"),
                      { id }, lineCancelledMessage);
        EXPECT_EQ(m_database->customStatement(
                      QStringLiteral("UPDATE work_order_items SET status = 'cancelled', cancel_reason = 'Doublon' WHERE id = ?"),
                      { id }),
                  1);
    }
}

TEST_F(PharmacyWorkshopRulesTest, LinesAndTasksAreNeverDeleted)
{
    const WorkOrder order = insertWorkOrder();
    const WorkOrderItem line = insertLine(order.id, {});
    const WorkOrderTask task = m_database->workOrderTasks().insertReturning(
        WorkOrderTasksCompanion::insert(newId(), order.id, QStringLiteral("Démonter la roue")));
    m_database->customStatement(QStringLiteral("UPDATE work_order_items SET status = 'cancelled', deleted_at = ?"),
                                { someTime });
    m_database->customStatement(QStringLiteral("UPDATE work_order_tasks SET status = 'cancelled', deleted_at = ?"),
                                { someTime });

    expectRefused(m_database->workOrderItems(), QStringLiteral("DELETE FROM work_order_items WHERE id = ?"), { line.id },
                  lineNoDeleteMessage);
    expectRefused(m_database->workOrderTasks(), QStringLiteral("DELETE FROM work_order_tasks WHERE id = ?"), { task.id },
                  taskNoDeleteMessage);
}

// ---------------------------------------------------------------------------------------------
// Tasks

TEST_F(PharmacyWorkshopRulesTest, TaskTimeMayNotBeUpdatedBelowZero)
{
    const QString orderId = insertWorkOrder().id;
    const WorkOrderTask task = m_database->workOrderTasks().insertReturning(
        WorkOrderTasksCompanion::insert(newId(), orderId, QStringLiteral("Diagnostic électronique")));
    EXPECT_EQ(task.status, QStringLiteral("todo"));
    EXPECT_EQ(task.sortOrder, 0);
    EXPECT_EQ(task.timeSpentMinutes, 0);
    EXPECT_EQ(task.assignedUserId, std::nullopt);
    EXPECT_EQ(task.startedAt, std::nullopt);
    EXPECT_EQ(task.completedAt, std::nullopt);
    EXPECT_EQ(task.version, 1);

    const struct {
        qint64 minutes;
        bool accepted;
    } cases[] = { { 90, true }, { 0, true }, { -1, false }, { -90, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        const QString sql = QStringLiteral("UPDATE work_order_tasks SET time_spent_minutes = ? WHERE id = ?");
        if (c.accepted) {
            EXPECT_EQ(m_database->customStatement(sql, { c.minutes, task.id }), 1);
            EXPECT_EQ(m_database->workOrderTasks().findById(task.id)->timeSpentMinutes, c.minutes);
        } else {
            expectRefused(m_database->workOrderTasks(), sql, { c.minutes, task.id }, taskTimeMessage);
        }
    }

    // The insert is not checked, and the status moves freely, also out of "done" or "cancelled".
    WorkOrderTasksCompanion negative = WorkOrderTasksCompanion::insert(newId(), orderId, QStringLiteral("Reprise"));
    negative.timeSpentMinutes = qint64 { -30 };
    EXPECT_EQ(m_database->workOrderTasks().insertReturning(negative).timeSpentMinutes, -30);
    for (const char* status : { "in_progress", "done", "todo", "cancelled", "in_progress" }) {
        EXPECT_EQ(m_database->customStatement(QStringLiteral("UPDATE work_order_tasks SET status = ? WHERE id = ?"),
                                              { QString::fromLatin1(status), task.id }),
                  1);
    }
}

// ---------------------------------------------------------------------------------------------
// Deposits

TEST_F(PharmacyWorkshopRulesTest, DepositIsTakenHeldWithAnAmountAboveZero)
{
    const WorkOrderDeposit deposit = insertDeposit(QStringLiteral("held"), 1);
    EXPECT_EQ(deposit.amount, 1);
    EXPECT_EQ(deposit.status, QStringLiteral("held"));
    EXPECT_EQ(deposit.saleId, std::nullopt);
    EXPECT_EQ(deposit.refundPaymentId, std::nullopt);
    EXPECT_EQ(deposit.version, 1);
    EXPECT_EQ(deposit.syncStatus, QStringLiteral("pending"));

    WorkOrderDepositsCompanion plain = WorkOrderDepositsCompanion::insert(newId(), insertWorkOrder().id,
                                                                          sharedRow("payments"), 15000, user());
    EXPECT_EQ(m_database->workOrderDeposits().insertReturning(plain).status, QStringLiteral("held"));

    for (const qint64 amount : { qint64 { 0 }, qint64 { -1 } }) {
        SCOPED_TRACE(amount);
        expectRefused(m_database->workOrderDeposits(), [&] { insertDeposit(QStringLiteral("held"), amount); },
                      depositAmountMessage);
    }
}

TEST_F(PharmacyWorkshopRulesTest, DepositLeavesHeldOnceAndKeepsItsAmountAndPayment)
{
    const QString otherPayment = seedRow("payments");
    const QString sale = saleWithStatus(QStringLiteral("paid"));
    const struct {
        const char* from;
        QString assignment;
        SqlParams params;
        bool accepted;
    } cases[] = {
        { "held", QStringLiteral("status = 'applied', sale_id = ?, refund_payment_id = ?"), { sale, otherPayment }, true },
        { "held", QStringLiteral("status = 'refunded', refund_payment_id = ?"), { otherPayment }, true },
        { "held", QStringLiteral("status = 'held', amount = amount, payment_id = payment_id"), {}, true },
        { "held", QStringLiteral("amount = 30000"), {}, false },
        { "held", QStringLiteral("payment_id = ?"), { otherPayment }, false },
        { "held", QStringLiteral("status = 'applied', amount = 20000"), {}, false },
        { "applied", QStringLiteral("status = 'applied'"), {}, false },
        { "applied", QStringLiteral("status = 'refunded'"), {}, false },
        { "applied", QStringLiteral("amount = amount"), {}, false },
        { "refunded", QStringLiteral("payment_id = payment_id"), {}, false },
        { "refunded", QStringLiteral("status = 'held'"), {}, false },
        // Written NULL, a final deposit still meets the rule before the column's constraint.
        { "applied", QStringLiteral("amount = NULL"), {}, false },
        { "applied", QStringLiteral("sale_id = ?"), { sale }, true },
        { "applied", QStringLiteral("refund_payment_id = ?"), { otherPayment }, true },
        { "refunded", QStringLiteral("user_id = ?"), { user() }, true },
        { "refunded", QStringLiteral("deleted_at = '2025-03-20T10:00:00.000Z', sync_status = 'synced'"), {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ": " << c.assignment.toStdString());
        const WorkOrderDeposit deposit = insertDeposit(QString::fromLatin1(c.from));
        const QString sql = QStringLiteral("UPDATE work_order_deposits SET %1 WHERE id = ?").arg(c.assignment);
        if (c.accepted) {
            EXPECT_EQ(m_database->customStatement(sql, c.params + SqlParams { deposit.id }), 1);
        } else {
            expectRefused(m_database->workOrderDeposits(), sql, c.params + SqlParams { deposit.id }, depositFinalMessage);
        }
    }

    // On a held deposit a NULL amount escapes the rule and meets the column's own constraint.
    const WorkOrderDeposit held = insertDeposit();
    expectConstraintFailure(
        m_database->workOrderDeposits(),
        [&] {
            m_database->customStatement(QStringLiteral("UPDATE work_order_deposits SET amount = NULL WHERE id = ?"),
                                        { held.id });
        },
        QStringLiteral("NOT NULL constraint failed"));
}

TEST_F(PharmacyWorkshopRulesTest, DepositsAreNeverDeleted)
{
    for (const char* status : { "held", "refunded" }) {
        SCOPED_TRACE(status);
        const WorkOrderDeposit deposit = insertDeposit(QString::fromLatin1(status));
        expectRefused(m_database->workOrderDeposits(), QStringLiteral("DELETE FROM work_order_deposits WHERE id = ?"),
                      { deposit.id }, depositNoDeleteMessage);
    }
}

// ---------------------------------------------------------------------------------------------
// Upgrades of older files

TEST_F(PharmacyWorkshopRulesTest, UpgradeKeepsOlderRowsAndGivesThemTheLaterColumnsDefaults)
{
    for (const int from : { 6, 7 }) {
        SCOPED_TRACE(testing::Message() << "from version " << from);
        m_database.reset();
        QFile::remove(databasePath());
        const QString recordId = newId();
        const QString prescriptionId = newId();
        const QString taskId = newId();
        {
            // Foreign keys are off on this bare connection, so the rows need no parents.
            DatabaseConnection old([this] { return databasePath(); }, QString::fromLatin1(key));
            SchemaMigration::createAsOf(old, from);
            // The file as the older version left it: without the columns that step 8 adds.
            EXPECT_FALSE(storedColumns(old, QStringLiteral("pharmacy_products")).contains(QStringLiteral("is_narcotic")));
            const QStringList oldPrescription = storedColumns(old, QStringLiteral("pharmacy_prescriptions"));
            EXPECT_FALSE(oldPrescription.contains(QStringLiteral("patient_id_number")));
            EXPECT_FALSE(oldPrescription.contains(QStringLiteral("patient_address")));
            EXPECT_EQ(storedColumns(old, QStringLiteral("work_order_tasks")).contains(QStringLiteral("description")), from == 7);
            EXPECT_FALSE(storedColumns(old, QStringLiteral("work_order_tasks")).contains(QStringLiteral("time_spent_minutes")));
            old.execute(QStringLiteral("INSERT INTO pharmacy_products (id, product_id, requires_prescription) "
                                       "VALUES (?, ?, 1)"),
                        { recordId, newId() });
            old.execute(QStringLiteral("INSERT INTO pharmacy_prescriptions (id, establishment_id, prescription_number, "
                                       "patient_name, prescriber, prescription_date, user_id) "
                                       "VALUES (?, ?, 'ORD-1', 'Awa', 'Dr Mbarga', '2025-01-05', ?)"),
                        { prescriptionId, newId(), newId() });
            if (from == 7) {
                old.execute(QStringLiteral("INSERT INTO work_order_tasks (id, work_order_id, description) "
                                           "VALUES (?, ?, 'Vidange')"),
                            { taskId, newId() });
            }
        }

        m_database = openDatabase();
        // The added columns stand last in the upgraded tables; the tasks table, whatever its age,
        // ends with its time.
        EXPECT_EQ(storedColumns(m_database->connection(), QStringLiteral("pharmacy_products")).last(),
                  QStringLiteral("is_narcotic"));
        EXPECT_EQ(storedColumns(m_database->connection(), QStringLiteral("pharmacy_prescriptions")).mid(16),
                  (QStringList { "patient_id_number", "patient_address" }));
        EXPECT_EQ(storedColumns(m_database->connection(), QStringLiteral("work_order_tasks")).last(),
                  QStringLiteral("time_spent_minutes"));
        const PharmacyProduct record = *m_database->pharmacyProducts().findById(recordId);
        EXPECT_FALSE(record.isNarcotic);
        EXPECT_TRUE(record.requiresPrescription);
        const PharmacyPrescription prescription = *m_database->pharmacyPrescriptions().findById(prescriptionId);
        EXPECT_EQ(prescription.patientIdNumber, std::nullopt);
        EXPECT_EQ(prescription.patientAddress, std::nullopt);
        EXPECT_EQ(prescription.patientName, QStringLiteral("Awa"));
        // The flag came with its check.
        EXPECT_THROW(m_database->customStatement(QStringLiteral("UPDATE pharmacy_products SET is_narcotic = 2")),
                     DatabaseError);

        if (from == 7) {
            EXPECT_EQ(m_database->workOrderTasks().findById(taskId)->timeSpentMinutes, 0);
            expectRefused(m_database->workOrderTasks(),
                          QStringLiteral("UPDATE work_order_tasks SET time_spent_minutes = -1 WHERE id = ?"), { taskId },
                          taskTimeMessage);
        }
        // The deposits table and its rules arrive with the upgrade.
        EXPECT_EQ(m_database->customSelect(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND "
                                                          "tbl_name = 'work_order_deposits'"))
                      .size(),
                  3u);
    }
}

} // namespace
