// The A4 invoice of a 20-line sale rendered to PDF bytes in memory (target: at most 50 ms), on a
// sale document built here, with the fonts loaded once.

#include "features/sales/export/sale_documents.h"

#include <benchmark/benchmark.h>

namespace {

// Quantities are in thousandths and line totals include tax. The lines add up to a subtotal of
// 2500 * 210 = 525000, less five discounts of 250, for a total of 523750. The fixed date and texts
// give every run the same document to lay out.
SaleDocument twentyLineSale()
{
    SaleDocument document;
    document.organization.name = QStringLiteral("Boutique Awa");
    document.organization.legalName = QStringLiteral("Awa Commerce SARL");
    document.organization.phone = QStringLiteral("+237 600 00 00 00");
    document.organization.taxId = QStringLiteral("M0123456789");
    document.establishment.name = QStringLiteral("Awa Akwa");
    document.establishment.address = QStringLiteral("12 rue Joss");
    document.establishment.city = QStringLiteral("Douala");
    Sale& sale = document.detail.sale;
    sale.invoiceNumber = QStringLiteral("FAC-2026-P01-000042");
    sale.saleDate = QDateTime(QDate(2026, 3, 10), QTime(10, 30));
    sale.currencyCode = QStringLiteral("XAF");
    sale.status = QStringLiteral("paid");
    for (int index = 1; index <= 20; ++index) {
        SaleItem item;
        item.productNameSnapshot = QStringLiteral("Article numéro %1 avec une désignation assez longue").arg(index);
        item.skuSnapshot = QStringLiteral("REF-%1").arg(index);
        item.quantity = 1000 * index;
        item.unitPrice = 2500;
        item.discountAmount = index % 4 == 0 ? 250 : 0;
        item.taxRateBp = index % 2 == 0 ? 1925 : 0;
        item.lineTotal = item.quantity / 1000 * item.unitPrice - item.discountAmount;
        item.taxAmount = item.taxRateBp == 0 ? 0 : item.lineTotal * 1925 / 11925;
        sale.subtotal += item.quantity / 1000 * item.unitPrice;
        sale.discountAmount += item.discountAmount;
        sale.taxAmount += item.taxAmount;
        sale.totalAmount += item.lineTotal;
        document.detail.items.push_back(item);
    }
    // The single payment below covers the same total, in keeping with the "paid" status; change
    // them together.
    sale.paidAmount = sale.totalAmount;
    Payment payment;
    payment.amount = sale.totalAmount;
    payment.direction = QStringLiteral("in");
    payment.paymentDate = sale.saleDate;
    PaymentMethod method;
    method.name = QStringLiteral("Espèces");
    method.affectsCash = true;
    document.detail.payments.emplace_back(payment, method);
    Customer customer;
    customer.fullName = QStringLiteral("Jean Mbarga");
    customer.phone = QStringLiteral("+237 677 11 22 33");
    document.detail.customer = customer;
    document.cashierName = QStringLiteral("Awa Ndiaye");
    return document;
}

void BM_SaleInvoicePdf20Lines(benchmark::State& state)
{
    const SaleDocument document = twentyLineSale();
    // Loaded before the loop, like the document, so the measure holds only the rendering.
    const PdfFonts assets = loadPdfAssets(std::nullopt, QStringLiteral("Boutique Awa"));
    PrintSettings settings;
    settings.invoiceFooter = QStringLiteral("Marchandises vendues ni reprises ni échangées.");
    for (auto _ : state) {
        const QByteArray pdf = saleInvoicePdf(document, assets, settings);
        // Makes the bytes count as used, so the compiler cannot drop the rendering.
        benchmark::DoNotOptimize(pdf.data());
    }
}
BENCHMARK(BM_SaleInvoicePdf20Lines)->Unit(benchmark::kMillisecond);

} // namespace
