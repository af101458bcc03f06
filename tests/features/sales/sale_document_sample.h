/*
 * Builds one fixed, fully populated sale document without a database, so that rendering tests can
 * compare printed text with known amounts. The document builder fills the sale header by hand and
 * gets its lines and payments from two small helpers, which copy their arguments and compute
 * nothing. The header totals therefore have to be kept in step with the lines manually. The result
 * is returned by value, so a test can change its own copy freely.
 */
#pragma once

// One sale as its documents see it, held in memory: two lines (one discounted and taxed at
// 19,25 %, one untaxed with a fractional quantity), paid in cash and by card with change given,
// sold to a customer by a named cashier, in an establishment without phone of its own.

#include "features/sales/export/sale_documents.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

// Quantities are in thousandths and rates in hundredths of a percent: 2000 is two units and 1925
// is 19,25 %. The id comes from the name, so items with equal names share an id.
inline SaleItem sampleItem(const QString& name, std::optional<QString> sku, qint64 quantity, qint64 unitPrice, qint64 discount,
                           qint64 rateBp, qint64 tax, qint64 lineTotal)
{
    SaleItem item;
    item.id = QStringLiteral("item-") + name;
    item.productNameSnapshot = name;
    item.skuSnapshot = std::move(sku);
    item.quantity = quantity;
    item.unitPrice = unitPrice;
    item.discountAmount = discount;
    item.taxRateBp = rateBp;
    item.taxAmount = tax;
    item.lineTotal = lineTotal;
    return item;
}

// The amount stays positive for a refund too; the direction "out" is what makes it one.
inline std::pair<Payment, PaymentMethod> samplePayment(const QString& method, qint64 amount, bool affectsCash,
                                                       const QString& direction = QStringLiteral("in"),
                                                       std::optional<QString> reference = std::nullopt)
{
    Payment payment;
    payment.amount = amount;
    payment.direction = direction;
    payment.paymentDate = QDateTime(QDate(2026, 3, 10), QTime(10, 30));
    payment.transactionReference = std::move(reference);
    PaymentMethod row;
    row.name = method;
    row.affectsCash = affectsCash;
    return { payment, row };
}

// Prices include tax. The first line is 2 × 7500 − 500 = 14500, of which 14500 × 1925 / 11925 ≈
// 2341 is tax; the second is 1,5 × 2000 = 3000. Hence subtotal 18000, total 17500, and payments of
// 10000 + 7500.
inline SaleDocument sampleSaleDocument()
{
    SaleDocument document;
    document.organization.name = QStringLiteral("Boutique Awa");
    document.organization.legalName = QStringLiteral("Awa Commerce SARL");
    document.organization.currencyCode = QStringLiteral("EUR"); // the sale's own currency wins
    document.organization.phone = QStringLiteral("+237 600 00 00 00");
    document.organization.email = QStringLiteral("contact@awa.cm");
    document.organization.taxId = QStringLiteral("M0123456789");
    document.establishment.name = QStringLiteral("Awa Akwa");
    document.establishment.address = QStringLiteral("12 rue Joss");
    document.establishment.city = QStringLiteral("Douala");
    Sale& sale = document.detail.sale;
    sale.id = QStringLiteral("sale-1");
    sale.invoiceNumber = QStringLiteral("FAC-2026-P01-000042");
    sale.saleDate = QDateTime(QDate(2026, 3, 10), QTime(10, 30));
    sale.currencyCode = QStringLiteral("XAF");
    sale.subtotal = 18000;
    sale.discountAmount = 500;
    sale.taxAmount = 2341;
    sale.totalAmount = 17500;
    sale.paidAmount = 17500;
    sale.balanceDue = 0;
    sale.status = QStringLiteral("paid");
    document.detail.items = { sampleItem(QStringLiteral("Riz parfumé 5 kg"), QStringLiteral("RIZ-5"), 2000, 7500, 500, 1925, 2341, 14500),
                              sampleItem(QStringLiteral("Savon de Marseille"), std::nullopt, 1500, 2000, 0, 0, 0, 3000) };
    document.detail.payments = { samplePayment(QStringLiteral("Espèces"), 10000, true),
                                 samplePayment(QStringLiteral("Carte"), 7500, false, QStringLiteral("in"), QStringLiteral("TX-981")) };
    Customer customer;
    customer.fullName = QStringLiteral("Jean Mbarga");
    customer.phone = QStringLiteral("+237 677 11 22 33");
    customer.email = QStringLiteral("jean@example.test");
    document.detail.customer = customer;
    document.cashierName = QStringLiteral("Awa Ndiaye");
    // Kept apart from the payments: the cash payment of 10000 is already net of it.
    document.change = 2000;
    return document;
}
