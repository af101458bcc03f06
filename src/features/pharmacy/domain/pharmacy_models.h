#pragma once

// The values of the pharmacy: a medicine as its lists show it, the entry of a batch and of a
// prescription, a batch with its names, a line of a purchase received in batches and an
// equivalent medicine. Plain immutable-by-convention data: quantities in thousandths (1000 = one
// unit), money in minor units, calendar days as "YYYY-MM-DD" text.

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/pharmacy_tables.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// One row of the medicine list (the medicines screen and the dispensing counter).
struct MedicineRow {
    Product product;
    // The product's live record (deleted_at empty), absent for a product the pharmacy never kept.
    std::optional<PharmacyProduct> record;
    // The product's stock over every warehouse, thousandths.
    qint64 stock = 0;
    // What the counter can deliver of it: the stock less its recalled, blocked and expired lots
    // (BatchLedger::deliverable), thousandths.
    qint64 deliverable = 0;
    // What the product's live batches hold, whatever their status and expiry, thousandths.
    qint64 batched = 0;
    // The earliest expiry, today or later, of the product's active live batches holding stock.
    std::optional<QString> nextExpiry;

    // The record's DCI, dosage and form that are present, joined by " · "; empty without them.
    QString subtitle() const;
    // The stock held in no batch (may be negative).
    qint64 unbatched() const { return stock - batched; }

    bool operator==(const MedicineRow&) const = default;
};

// The prescription typed at the counter; the dispensing checks it again.
struct PrescriptionDraft {
    QString patient;     // trimmed
    QString prescriber;  // trimmed
    QString date;        // calendar day written on the prescription
    QString idNumber;    // as typed, may be empty (required for a narcotic)
    QString address;     // as typed, may be empty (required for a narcotic)
    QString notes;       // as typed, may be empty

    bool operator==(const PrescriptionDraft&) const = default;
};

// The entry of one batch: received by hand, assigned from stock held in no batch, or received
// with a purchase.
struct BatchDraft {
    QString productId;
    QString batchNumber;                       // as typed; stored trimmed and in upper case
    QString expiryDate;                        // calendar day
    std::optional<QString> manufacturingDate;  // calendar day, not after the expiry
    qint64 quantity = 0;                       // thousandths, at least 1
    std::optional<QString> supplierId;
    std::optional<QString> purchaseId;         // set only by the receipt of a purchase
    std::optional<qint64> unitCost;            // minor units; absent: the product's purchase price

    bool operator==(const BatchDraft&) const = default;
};

// A batch as its lists show it.
struct BatchView {
    PharmacyBatch batch;
    Product product;
    // Absent when the batch has no supplier or the supplier row is missing.
    std::optional<QString> supplierName;

    bool operator==(const BatchView&) const = default;
};

// One batch of a purchase line received in batches.
struct ReceiptBatchLine {
    QString purchaseItemId;
    qint64 quantity = 0;  // thousandths, above 0
    QString batchNumber;  // as typed
    QString expiry;       // calendar day

    bool operator==(const ReceiptBatchLine&) const = default;
};

// A medicine of the same DCI and dosage, offered in place of another.
struct Equivalent {
    Product product;
    PharmacyProduct record;
    qint64 stock = 0;  // what the counter can deliver (BatchLedger::deliverable), thousandths

    bool operator==(const Equivalent&) const = default;
};
