/*
 * Turns a priced quote into the French business document the customer signs, then into a PDF.
 * quoteDocument only fills in the content, from the view and currency it is given; printQuote
 * takes the currency from the session, calls it, and hands exportPdf a callback that renders the
 * document with the fonts it receives.
 */
#include "features/services/export/quote_document.h"

#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "shared/documents/export_pdf.h"

BusinessDocument quoteDocument(const QuoteView& view, const Currency& currency)
{
    const ServiceQuote& quote = view.quote;
    BusinessDocument document;
    document.title = QStringLiteral("DEVIS");
    document.number = quote.quoteNumber;
    // issueDate is first reduced to a day text by CalendarDay::of; validUntil already is one and
    // goes straight to display.
    document.infoLines = { QStringLiteral("Date : ") + CalendarDay::display(CalendarDay::of(quote.issueDate)),
                           QStringLiteral("Valable jusqu'au ") + CalendarDay::display(quote.validUntil) };
    document.blocks.append({ .title = QStringLiteral("Client"),
                             .lines = { view.customer.fullName, view.customer.phone, view.customer.email, view.customer.address } });
    document.blocks.append({ .title = QStringLiteral("Objet"), .lines = { quote.title } });
    for (std::size_t i = 0; i < view.items.size(); ++i) {
        const ServiceQuoteItem& item = view.items[i];
        // Item i is paired with priced line i, so both vectors must keep the same order. lineTotal
        // leaves the global discount out, since that gets its own row below.
        document.lines.append({ .designation = item.description, .quantity = item.quantity, .unitPrice = item.unitPrice,
                                .discount = item.discount, .lineTotal = view.lineAmount(i) });
    }
    document.showPrices = true;
    if (quote.globalDiscount > 0)
        document.totals.append({ .label = QStringLiteral("Remise globale"),
                                 .value = QStringLiteral("− ") + currency.format(quote.globalDiscount) });
    // Net is total less tax rather than a separate sum, so the rows always add up: a total of
    // 12000 with 2000 tax shows 10000, 2000 and 12000.
    document.totals.append({ .label = QStringLiteral("Total HT"), .value = currency.format(view.totals.total - view.totals.tax) });
    document.totals.append({ .label = QStringLiteral("Taxes"), .value = currency.format(view.totals.tax) });
    document.totals.append({ .label = QStringLiteral("TOTAL TTC"), .value = currency.format(view.totals.total), .emphasised = true });
    document.notes = quote.notes;
    document.footerText = QStringLiteral("Devis valable jusqu'à la date indiquée. Les prestations commencent après acceptation "
                                         "signée du client.");
    document.signatures = { QStringLiteral("Pour l'entreprise"), QStringLiteral("Bon pour accord — date et signature du client") };
    return document;
}

std::optional<QString> printQuote(QWidget* screen, AppContext& context, const QuoteView& view)
{
    const AppSession session = context.requireSession();
    const BusinessDocument document = quoteDocument(view, session.currency());
    // The callback holds its own copies of the document and session, so it does not depend on
    // these locals.
    return exportPdf(
        screen, context,
        [document, session](const PdfFonts& assets) {
            return businessDocumentPdf(document, assets, session.establishment, session.organization);
        },
        view.quote.quoteNumber, QStringLiteral("Devis"));
}
