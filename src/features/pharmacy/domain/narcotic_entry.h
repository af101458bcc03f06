#pragma once

// One line of the narcotics register: a stock movement of a product classed as narcotic, the
// product's balance after it and, for a sale, the batches it drew from and its prescription.

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/pharmacy_tables.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

struct NarcoticEntry {
    QDateTime date;                  // the stock movement's date
    Product product;
    QString movementType;            // "sale", "purchase", "loss", ...
    qint64 quantityIn = 0;           // thousandths, 0 for an exit
    qint64 quantityOut = 0;          // thousandths, 0 for an entry
    qint64 balance = 0;              // the product's balance after the movement, thousandths
    QString batchNumbers;            // a sale's batches, each once, joined by ", "; else empty
    std::optional<PharmacyPrescription> prescription;  // a sale's prescription

    bool operator==(const NarcoticEntry&) const = default;
};

// The prescription of an entry as the register shows it: empty without one; else "Ord. " and the
// number, the patient, the identity document and the address when recorded, and the prescriber,
// joined by " — ".
QString narcoticWho(const NarcoticEntry& entry);
