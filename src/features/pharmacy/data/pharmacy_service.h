#pragma once

// The pharmacy: medicine records, batches with their expiry, and dispensing through the sale
// engine with a prescription where the rules ask for one.
//
// Contract
//   - Every writing operation checks its permissions first, then runs one transaction (joining
//     the caller's as a savepoint), writes through its own TrackedWrites and logs one audit
//     entry; a refusal anywhere leaves every table, every document counter and the
//     synchronisation queue as they were (the record that ensureTracked made included).
//   - Stock moves only through InventoryService::applyMovement, whose BatchLedger takes sold and
//     lost quantities out of batches; a batch gains quantity only through `credit`.
//   - A product of another establishment is read as missing (a state error, no business
//     message), as is a batch of another establishment.
//   - A product with a live record that requires a prescription, or marks a narcotic, is sold
//     only by `dispense` against a recorded prescription.
//   - Texts searched are trimmed, lower-cased and wrapped in "%" for LIKE; a blank search
//     filters nothing.
//
// The service keeps no state beyond its collaborators; it is built once for the run.

#include "features/pharmacy/domain/batch_rules.h"
#include "features/pharmacy/domain/narcotic_entry.h"
#include "features/pharmacy/domain/pharmacy_models.h"
#include "features/pharmacy/domain/prescription_models.h"

#include "features/inventory/data/batch_ledger.h"
#include "features/inventory/data/inventory_service.h"
#include "features/sales/data/sales_service.h"

#include "core/database/app_database.h"
#include "core/database/document_numbering.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/purchase_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

// What a dispensing wrote: the sale, and the prescription when one was entered.
struct DispenseResult {
    CheckoutResult checkout;
    std::optional<PharmacyPrescription> prescription;
};

class PharmacyService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit PharmacyService(AppDatabase& database, SystemClock clock = {});

    // The clock's local calendar day.
    QString today() const;

    // ---- Medicine records ----

    // The product's live record, or nothing.
    std::optional<PharmacyProduct> info(const QString& productId);

    // The product of that id in the session's establishment; std::runtime_error when none.
    Product product(const AppSession& session, const QString& productId);
    // Inside the caller's transaction: refuses a product not managed in stock (ValidationException
    // "« {a} » n'est pas géré en stock."), then creates its record (every column at its default:
    // batch-tracked, no prescription, no narcotic) or turns batch tracking on. No audit entry.
    void ensureTracked(const AppSession& session, const Product& product);

    // "pharmacy.update". Creates or updates the product's record; a narcotic always requires a
    // prescription, blank texts are stored as none. Refuses:
    //   - batch tracking for a product not managed in stock: ValidationException "« {a} » n'est
    //     pas géré en stock : il ne peut pas être suivi par lots.";
    //   - tracking turned off while any batch of the product holds stock (blocked or expired
    //     ones included): BusinessException "Des lots de ce produit sont encore en stock : le
    //     suivi par lots ne peut pas être arrêté.".
    // Audit "create" or "update" on "pharmacy_product" with the former record as old values.
    PharmacyProduct saveMedicine(const AppSession& session, const QString& productId, const QString& dci,
                                 const QString& dosage, const std::optional<QString>& galenicForm, bool batchTracked,
                                 bool narcotic, bool prescription);

    // The establishment's active products (the hotel's "NUIT-" night products left out), records
    // first, then by name, at most 300, narrowed by a search on the name or DCI (contains) or the
    // barcode or code (equal to the trimmed text); with `counter`, only products with a record
    // and a sale price above 0. Re-runs when products, records, batches or balances change.
    WatchedQuery* watchMedicines(const QString& establishmentId, bool counter, const QString& search, QObject* parent);
    // The rows of one result, completed by two reads by lists of ids.
    std::vector<MedicineRow> medicineRowsOf(const WatchedQuery& query);
    // The same list read once, for `search` exactly.
    std::vector<MedicineRow> medicines(const QString& establishmentId, bool counter, const QString& search);

    // ---- Prescription rules and dispensing ----

    // The given ids whose live record requires a prescription (no query for none).
    QSet<QString> prescriptionOnly(const QStringList& productIds);
    // The given ids whose live record marks a narcotic (no query for none).
    QSet<QString> narcotics(const QStringList& productIds);
    // Refuses, in this order (ValidationException): "Le nom du patient est obligatoire.", "Le
    // prescripteur est obligatoire.", "Date d'ordonnance invalide.", "La date de l'ordonnance est
    // dans le futur." (today passes).
    void validatePrescription(const PrescriptionDraft& entry) const;

    // "pharmacy.create", then the sale engine's "sales.create". Refuses, in this order:
    // "Aucun produit à délivrer."; BusinessException "Ordonnance obligatoire pour : {a}." (the
    // names of the prescription-only lines) without an entry; the entry's own refusals (also when
    // nothing needed one); for a narcotic, BusinessException "Ordonnance obligatoire pour un
    // stupéfiant." without an entry, or ValidationException "Stupéfiant : la pièce d'identité et
    // l'adresse du patient sont obligatoires."; then every refusal of the checkout. With an entry
    // it draws an "ORD" number, notes the sale "Ordonnance <n> — <prescriber> — patient <name>",
    // records the prescription, one dispensed line per cart line linked to the sale line of the
    // same position, and the audit "dispense".
    DispenseResult dispense(const AppSession& session, const std::vector<CartLine>& lines,
                            const std::vector<PaymentInput>& payments, const std::optional<PrescriptionDraft>& entry);

    // The live, active products of the establishment whose record has the same DCI (trimmed,
    // any case) and, when the source has a dosage, the same dosage (blanks dropped, any case),
    // the product itself left out; those in stock first, then by sale price.
    std::vector<Equivalent> equivalents(const QString& establishmentId, const QString& productId);

    // ---- Batches ----

    // "pharmacy.create", then "inventory.create". Creates or tops up the batch, enters the
    // quantity as a "purchase" movement in the default warehouse and credits the batch
    // ("receive"). Refuses: the draft's checks (validateBatch); "« {a} » n'est pas géré en
    // stock."; "Le lot {a} existe déjà avec une péremption au {b}."; "Aucun entrepôt actif.".
    PharmacyBatch receiveBatch(const AppSession& session, const BatchDraft& draft);
    // "pharmacy.create". Attaches stock held in no batch to a batch ("assign"), without a stock
    // movement. Refuses as a receipt does, and BusinessException "Seulement {a} de « {b} » ne
    // sont rattachés à aucun lot." when the quantity passes the unbatched stock.
    PharmacyBatch assignBatch(const AppSession& session, const BatchDraft& draft);
    // "pharmacy.update". Blocking needs a reason ("Le motif est obligatoire.").
    void setBatchBlocked(const AppSession& session, const QString& batchId, bool blocked,
                         const std::optional<QString>& reason);
    // "pharmacy.delete". The whole remaining quantity leaves as a "loss" taken from that batch.
    // Refuses: "Le motif est obligatoire."; BusinessException "Ce lot est déjà épuisé.".
    void destroyBatch(const AppSession& session, const QString& batchId, const QString& reason);

    // The product's stock held in no batch (may be negative).
    qint64 unbatched(const QString& productId);
    // The establishment's suppliers not deleted, active or not, by name.
    std::vector<Supplier> suppliers(const QString& establishmentId);
    // The establishment's active, stockable products not deleted, by name.
    std::vector<Product> stockableProducts(const QString& establishmentId);

    // "purchases.validate", then "pharmacy.create". Receives the lines' totals through
    // PurchaseService::receive, then fills one batch per entry ("assign", reference "purchase"),
    // all in one transaction. Refuses: "Aucune quantité à réceptionner."; "Ligne d'achat
    // inconnue."; the draft checks; "Le lot {a} est déjà périmé." for an expiry today or
    // earlier; the purchase service's refusals; "« {a} » n'est pas géré en stock."; "Le lot {a}
    // existe déjà avec une péremption au {b}.".
    Purchase receivePurchase(const AppSession& session, const QString& purchaseId,
                             const std::vector<ReceiptBatchLine>& lines);

    // ---- Batches as the batches screen shows them ----

    // The establishment's live batches with their product and supplier name, by expiry day then
    // product name, for a filter key ("expiring": stock left, expiring from today to today + 90
    // days; "expired": stock left, expired; "blocked": blocked, even empty; "all"; any other key:
    // stock left) and a search on the product name or the batch number (contains, any case).
    // The days are those of the moment it is built; it re-runs when batches, products or
    // suppliers change. With `rows`, only the first rows of that list (a screen's window).
    WatchedQuery* watchBatches(const QString& establishmentId, const QString& filter, const QString& search,
                               QObject* parent, std::optional<int> rows = std::nullopt);
    static std::vector<BatchView> batchViewsOf(const WatchedQuery& query);
    // The four batch counts of the figures; re-runs when batches or stock balances change.
    WatchedQuery* watchSummary(const QString& establishmentId, QObject* parent);
    // The figures of one result of watchSummary, with the unbatched products counted now.
    ExpirySummary summaryOf(const WatchedQuery& query, const QString& establishmentId);
    // The batch's movements by date, each with the invoice, customer and prescription of its sale.
    std::vector<BatchTraceLine> batchTrace(const QString& batchId);

    // ---- The prescriptions register ----

    // The establishment's prescriptions with their sale, latest sale first (those whose sale is
    // missing last), at most 300, narrowed by a search on the patient, the prescriber or the
    // number (contains, any case); re-runs when prescriptions or sales change.
    WatchedQuery* watchPrescriptions(const QString& establishmentId, const QString& search, QObject* parent);
    static std::vector<PrescriptionView> prescriptionViewsOf(const WatchedQuery& query);
    // The prescription with its sale, customer and the lines given with their batches (a
    // cancelled sale keeps them). Only a prescription of the session's establishment is found;
    // any other id is a state error.
    PrescriptionDetail prescriptionDetail(const AppSession& session, const QString& prescriptionId);

    // ---- The narcotics register ----

    // "pharmacy.view". The stock movements in [start, end) of the establishment's products whose
    // live record marks a narcotic now, by product name then date, each with the product's
    // balance after it (counted from its first movement ever) and, for a sale, its batches and
    // prescription. The bounds compare instants.
    std::vector<NarcoticEntry> narcoticsRegister(const AppSession& session, const QDateTime& start, const QDateTime& end);

    // Refuses, in this order (ValidationException): "Le numéro de lot est obligatoire.", "Date de
    // péremption invalide.", "Date de fabrication invalide.", "La quantité doit être positive.",
    // "Coût invalide.".
    static void validateBatch(const BatchDraft& draft);

private:
    struct UpsertedBatch {
        PharmacyBatch batch;
        bool created = false;
    };
    UpsertedBatch upsertBatch(const AppSession& session, const Product& product, const BatchDraft& draft);
    PharmacyBatch credit(const AppSession& session, const UpsertedBatch& target, qint64 quantity,
                         const QString& movementType, const std::optional<QString>& referenceType = std::nullopt,
                         const std::optional<QString>& stockMovementId = std::nullopt);
    PharmacyBatch batch(const AppSession& session, const QString& batchId);
    QSet<QString> flagged(const QStringList& productIds, const QString& column);
    QString medicinesSql(bool counter) const;
    SqlParams medicinesParams(const QString& establishmentId, bool counter, const QString& search) const;
    std::vector<MedicineRow> medicineRows(const SqlRows& rows);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
    DocumentNumbering m_numbering;
    InventoryService m_inventory;
    BatchLedger m_ledger;
    SalesService m_sales;
};
