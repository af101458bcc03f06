#pragma once

// The prescriptions register: a row of its list, the detail of one prescription with the
// medicines given and the batches they came from, and the pure rules of their cells.

#include "core/database/generated/partner_tables.h"
#include "core/database/generated/pharmacy_tables.h"
#include "core/database/generated/sales_tables.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

// One row of the register: the prescription and its sale when found.
struct PrescriptionView {
    PharmacyPrescription prescription;
    std::optional<Sale> sale;

    bool operator==(const PrescriptionView&) const = default;
};

// One medicine given: the sale item and each batch it was taken from with the quantity
// (thousandths) taken from it.
struct DispensedLine {
    SaleItem item;
    std::vector<std::pair<PharmacyBatch, qint64>> batches;

    bool operator==(const DispensedLine&) const = default;
};

struct PrescriptionDetail {
    PharmacyPrescription prescription;
    std::optional<Sale> sale;
    std::vector<DispensedLine> lines;  // one per sale item, in stored order; none without a sale
    std::optional<Customer> customer;

    bool operator==(const PrescriptionDetail&) const = default;
};

// "Lot AB12 (exp. 02/2027) × 2 · Lot CD3 (exp. 05/2027) × 1", or "Sans lot" (French; the caller
// translates the fixed texts).
QString batchesText(const DispensedLine& line);
// "× 3": the quantity given.
QString givenText(const DispensedLine& line);
