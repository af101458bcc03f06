#pragma once

// What the work-order document says, before any painting: the repair order ("ORDRE DE
// RÉPARATION", what was received and what the customer asked, with his signature authorising the
// work) or the quote ("DEVIS", its number, date and validity, asking for his agreement), built
// from one order's detail. Only the active lines appear, in creation order; deposits, tasks and
// the sale do not. Money is written the French way in both interface languages; the texts the
// document translates are the ones passed through `tr` below, everything else stays French.

#include "features/workshop/domain/workshop_models.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One printed line: the n-th active line with the n-th priced line of the totals.
struct PricedLineView {
    QString description;
    QString kindLabel;     // "Pièce" for a stockable line, "Main-d'œuvre" otherwise
    qint64 quantity = 0;   // thousandths
    qint64 unitPrice = 0;  // minor units, tax included
    qint64 discount = 0;   // minor units
    qint64 amount = 0;     // net amount, tax included

    bool operator==(const PricedLineView&) const = default;
};

struct LayoutBlock {
    QString title;       // printed in capitals
    QStringList lines;   // only the lines that are present

    bool operator==(const LayoutBlock&) const = default;
};

struct LayoutTotal {
    QString label;
    QString value;       // formatted
    bool emphasised = false;

    bool operator==(const LayoutTotal&) const = default;
};

struct WorkOrderLayout {
    // Document properties and footer.
    QString documentTitle;       // "Devis DEV-…" or "Ordre de réparation OT-…"
    QString author;              // the organisation's name
    QString footer;              // "{organisation} — {title} — édité le {moment}"

    // Header: the issuer at the left (name bold, then the other lines), the document at the right.
    QString organizationName;
    QStringList issuerLines;     // the shop's name when it differs, address, city, phone, "NIU : …"
    QString title;               // "DEVIS" or "ORDRE DE RÉPARATION"
    QString number;
    QStringList documentLines;   // "Date : …", then for a quote "Valable jusqu'au …", "Ordre de travail …"

    std::vector<LayoutBlock> blocks;  // "Client", "Véhicule" or "Équipement", "Réception"
    QString request;
    std::optional<QString> diagnosis;
    std::vector<PricedLineView> lines;
    std::vector<LayoutTotal> totals;
    QString conditions;
    QString workshopSignature;
    QString customerSignature;
};

// The layout of `detail`'s quote (`quote` true) or repair order, built at `builtAt`.
WorkOrderLayout workOrderLayout(const WorkOrderDetail& detail, bool quote, const QDateTime& builtAt);

// The printed lines of `detail`, one per active line.
std::vector<PricedLineView> pricedLines(const WorkOrderDetail& detail);
