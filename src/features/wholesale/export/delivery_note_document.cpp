/*
 * Lays a loaded delivery note out as a business document and exports it as a PDF. The layout step
 * works on the view alone, without context or database, so its content can be examined without
 * writing a file. The print step adds the session's establishment and organization and hands a
 * page builder to the shared export.
 */
#include "features/wholesale/export/delivery_note_document.h"

#include "features/wholesale/domain/wholesale_pricing.h"

#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "shared/documents/export_pdf.h"

BusinessDocument deliveryNoteDocument(const DeliveryNoteView& view)
{
    const DeliveryNote& note = view.note;
    BusinessDocument document;
    document.title = QStringLiteral("BON DE LIVRAISON");
    document.number = note.reference;
    document.infoLines = { QStringLiteral("Livraison le ") + CalendarDay::display(note.deliveryDay),
                           QStringLiteral("Vente ") + view.sale.invoiceNumber };

    // An address written on the note takes precedence over the customer's own, since one delivery
    // may go elsewhere.
    DocBlock customer { QStringLiteral("Client"),
                        { view.customer.fullName, view.customer.phone, note.address ? note.address : view.customer.address } };
    DocBlock transport { QStringLiteral("Transport"), {} };
    if (note.carrier)
        transport.lines << QStringLiteral("Livreur : ") + *note.carrier;
    if (note.vehicle)
        transport.lines << QStringLiteral("Véhicule : ") + *note.vehicle;
    // The line count is written whether or not a carrier or vehicle is known, so the transport
    // block is never empty.
    transport.lines << QString::number(view.lines.size()) + QStringLiteral(" ligne(s)");
    document.blocks = { customer, transport };

    for (const DeliveryNoteItem& line : view.lines) {
        DocLine docLine;
        docLine.designation = line.description;
        // A product without a preferred packaging has no entry in the map; its line then keeps the
        // plain quantity and no pack detail.
        const auto packaging = view.packagings.constFind(line.productId);
        if (packaging != view.packagings.constEnd())
            docLine.detail = WholesalePricing::inPacks(line.quantity, *packaging);
        docLine.quantity = line.quantity;
        document.lines << docLine;
    }
    // The driver carries this paper, so the amounts stay off it.
    document.showPrices = false;
    document.notes = note.notes;
    document.footerText = QStringLiteral("Marchandise reçue en bon état et conforme, sauf réserves écrites ci-dessus.");
    document.signatures = { QStringLiteral("Le livreur"), QStringLiteral("Le client (nom, date, signature)") };
    return document;
}

std::optional<QString> printDeliveryNote(QWidget* screen, AppContext& context, const DeliveryNoteView& view)
{
    // The builder below captures the session and the document by value, so it does not depend on
    // the locals of this function.
    const AppSession session = context.requireSession();
    const BusinessDocument document = deliveryNoteDocument(view);
    return exportPdf(
        screen, context,
        [document, session](const PdfFonts& assets) {
            return businessDocumentPdf(document, assets, session.establishment, session.organization);
        },
        QStringLiteral("BL ") + view.note.reference, QStringLiteral("Livraisons"));
}
