#pragma once

// The documents of one recorded sale, all drawn from one in-memory value, SaleDocument, so that
// the ESC/POS receipt, the receipt-sized PDF and the A4 invoice always show the same figures:
// the sale with its lines, payments and customer, where it was made, who owns the shop, who
// recorded it and the change handed back at the till.
//
// Contract
//   - Nothing here writes to the database. Reads select by id alone: a soft-deleted shop,
//     organisation or user is still printed.
//   - Money is written in the sale's own currency, French style, whatever the interface language
//     or the organisation's currency today; rates and dates follow the interface language.
//   - Figures are taken as stored: no total is recomputed, so each document matches the sale.

#include "features/sales/data/sales_service.h"
#include "features/printing/data/print_settings_service.h"

#include "core/database/generated/organization_tables.h"
#include "core/utils/money.h"
#include "shared/documents/pdf_assets.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

class AppDatabase;
struct AppSession;

// One rate of the sale's lines: base excluding tax and tax, in minor units.
struct SaleTaxLine {
    qint64 rateBp = 0;
    qint64 base = 0;
    qint64 tax = 0;

    bool operator==(const SaleTaxLine&) const = default;
};

struct SaleDocument {
    SaleDetail detail;
    Organization organization;
    Establishment establishment;
    // The recording user's full name; absent when no such user row exists.
    std::optional<QString> cashierName;
    // Handed back at checkout, minor units; 0 when not given.
    qint64 change = 0;

    // The currency of the sale as it was recorded.
    Currency currency() const;
    // One entry per rate found among the lines, ascending by rate; a line whose rate and tax are
    // both 0 is left out. For each rate base + tax is the sum of its line totals.
    std::vector<SaleTaxLine> taxBreakdown() const;
    // "cancelled" or "refunded".
    bool isCancelled() const;
    // What was received, a refund counting negative.
    qint64 netPaid() const;
};

// Reads the sale (refused as SalesService::detail refuses it), its establishment, that
// establishment's organisation (a missing row of either is a std::runtime_error) and the
// recording user's name. Outside any transaction.
SaleDocument loadSaleDocument(AppDatabase& database, const AppSession& session, const QString& saleId, qint64 change = 0);

// The rate of `rateBp` basis points with up to two decimals and " %", in the interface
// language's number style: 1800 is "18 %", 1925 "19,25 %" in French, "19.25 %" in English.
QString saleRateText(qint64 rateBp);

// The page of a receipt PDF: the paper's width, as long as its content (a roll), and equal
// margins on the four sides (2.5 mm on 58 mm paper, 4 mm on 80 mm), all in points.
struct ReceiptPageFormat {
    qreal width = 0;
    qreal margin = 0;
};
ReceiptPageFormat receiptPageFormat(ReceiptWidth width);

// A one-page PDF the width of a till receipt, with the content of the ESC/POS receipt; reads
// the settings' width, logo choice and receipt footer.
QByteArray saleReceiptPdf(const SaleDocument& document, const PdfFonts& assets, const PrintSettings& settings);

// The A4 invoice: seller, number and date, customer, lines (continued over as many pages as
// needed), tax summary, payments, totals, total in words and note, and a footer on every page
// with the settings' invoice footer and "Page n / N".
QByteArray saleInvoicePdf(const SaleDocument& document, const PdfFonts& assets, const PrintSettings& settings);
