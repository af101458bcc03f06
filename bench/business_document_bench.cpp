// A 50-line A4 business document rendered to PDF bytes in memory (target: at most 50 ms), with
// the assets loaded once, and with the assets read again as each document does.

#include "shared/documents/business_document_pdf.h"
#include "shared/documents/pdf_assets.h"

#include <benchmark/benchmark.h>

namespace {

// Times businessDocumentPdf() on a fixed French quote of fifty lines. One benchmark loads the
// assets once before its loop and the other loads them inside it, so the gap between the two times
// is the cost of loadPdfAssets(). The document is built by fiftyLines() before either loop and is
// never part of the measured time.
BusinessDocument fiftyLines()
{
    BusinessDocument document;
    document.title = QStringLiteral("DEVIS");
    document.number = QStringLiteral("DEV-2026-P01-000123");
    document.infoLines = { QStringLiteral("Valable jusqu'au 31/12/2026") };
    document.blocks = { { QStringLiteral("Client"), { QStringLiteral("Hôtel du Wouri"), QStringLiteral("Bonanjo, Douala") } },
                        { QStringLiteral("Objet"), { QStringLiteral("Rénovation des chambres") } } };
    document.showPrices = true;
    // Quantities are in thousandths: index 3 gives 3000 for three units, and 3 x 12500 = 37500 as
    // the line's total.
    for (int index = 1; index <= 50; ++index)
        document.lines.append({ QStringLiteral("Prestation numéro %1 avec une désignation assez longue").arg(index),
                                QStringLiteral("Détail %1").arg(index), 1000 * index, 12500, index % 3 == 0 ? 500 : 0, 12500 * index });
    // The totals are ready-made text, not computed from the lines. The first agrees with them:
    // 12500 x (1 + 2 + ... + 50) = 12500 x 1275 = 15,937,500.
    document.totals = { { QStringLiteral("Total HT"), QStringLiteral("15 937 500 FCFA"), false },
                        { QStringLiteral("TOTAL TTC"), QStringLiteral("19 006 969 FCFA"), true } };
    document.signatures = { QStringLiteral("Pour l'entreprise"), QStringLiteral("Bon pour accord — date et signature du client") };
    return document;
}

Organization organization()
{
    Organization row;
    row.name = QStringLiteral("Boutique Awa");
    row.currencyCode = QStringLiteral("XAF");
    row.phone = QStringLiteral("+237 600 00 00 00");
    return row;
}

Establishment establishment()
{
    Establishment row;
    row.name = QStringLiteral("Awa Akwa");
    row.city = QStringLiteral("Douala");
    return row;
}

void BM_BusinessDocumentPdf50Lines(benchmark::State& state)
{
    const BusinessDocument document = fiftyLines();
    const PdfFonts assets = loadPdfAssets(std::nullopt, QStringLiteral("Boutique Awa"));
    for (auto _ : state) {
        const QByteArray pdf = businessDocumentPdf(document, assets, establishment(), organization());
        // Without a use of the bytes the compiler could drop the rendering as dead work.
        benchmark::DoNotOptimize(pdf.data());
    }
}
BENCHMARK(BM_BusinessDocumentPdf50Lines)->Unit(benchmark::kMillisecond);

void BM_BusinessDocumentPdf50LinesWithAssets(benchmark::State& state)
{
    const BusinessDocument document = fiftyLines();
    for (auto _ : state) {
        // Inside the loop on purpose: moved above it, this benchmark would measure the same thing
        // as the previous one.
        const PdfFonts assets = loadPdfAssets(std::nullopt, QStringLiteral("Boutique Awa"));
        const QByteArray pdf = businessDocumentPdf(document, assets, establishment(), organization());
        benchmark::DoNotOptimize(pdf.data());
    }
}
BENCHMARK(BM_BusinessDocumentPdf50LinesWithAssets)->Unit(benchmark::kMillisecond);

} // namespace
