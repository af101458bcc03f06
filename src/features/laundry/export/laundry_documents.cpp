/*
 * Turns one laundry deposit, already loaded as a LaundryOrderView, into paper: a PDF receipt and a
 * set of tag labels. Two functions only build content from the view; the two print functions call
 * them and hand the result to the shared PDF export or label printing. None of them loads the
 * deposit itself, so what is printed is as fresh as the view the caller passes.
 */
#include "features/laundry/export/laundry_documents.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "shared/documents/export_pdf.h"
#include "shared/printing/print_labels.h"

#include <QLocale>

namespace {

const QString separator = QStringLiteral(" · ");

} // namespace

BusinessDocument laundryReceiptDocument(const LaundryOrderView& view, const Currency& currency, bool english)
{
    const LaundryOrder& order = view.order;
    const QLocale locale(english ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
    const bool delivery = order.deliveryMode == DeliveryMode::delivery;
    BusinessDocument document;
    document.title = QStringLiteral("REÇU DE DÉPÔT");
    document.number = order.reference;
    document.infoLines = { QStringLiteral("Déposé le ") + locale.toString(order.receivedAt, QStringLiteral("dd/MM/yyyy HH:mm")),
                           QStringLiteral("Retrait prévu le ") + CalendarDay::display(order.promisedDay) };
    document.blocks.append({ .title = QStringLiteral("Client"),
                             .lines = { view.customer.fullName, view.customer.phone, view.customer.address } });
    // This block depends on the delivery mode: a delivery prints its address, any other mode the
    // line about collecting in the shop. Its title and the shop line go through ::tr while the
    // document is built, so they follow the language in force at that moment.
    DocBlock pickup { .title = delivery ? ::tr(QStringLiteral("Livraison")) : ::tr(QStringLiteral("Retrait")) };
    if (delivery)
        pickup.lines.append(order.deliveryAddress);
    else
        pickup.lines.append(::tr(QStringLiteral("En boutique, sur présentation de ce reçu")));
    pickup.lines.append(QString::number(view.items.size()) + QStringLiteral(" pièce(s)"));
    document.blocks.append(pickup);
    // One line per piece, with no grouping: three identical shirts at 500 give three lines, each
    // with a unit price and a total of 500.
    for (const LaundryItem& item : view.items) {
        // The tag code comes first; colour and remarks join only when present, so a plain piece
        // shows its bare code and no stray separator.
        QStringList detail { item.tagCode };
        if (item.color)
            detail << *item.color;
        if (item.remarks)
            detail << *item.remarks;
        document.lines.append({ .designation = item.description, .detail = detail.join(separator), .quantity = 1000,
                                .unitPrice = item.unitPrice, .lineTotal = item.unitPrice });
    }
    document.showPrices = true;
    document.totals.append({ .label = QStringLiteral("Total TTC"), .value = currency.format(order.totalAmount), .emphasised = true });
    // Without a sale on the view the receipt stops at the order's total and says nothing about
    // what was paid.
    if (view.sale) {
        document.totals.append({ .label = QStringLiteral("Payé"), .value = currency.format(view.sale->paidAmount) });
        document.totals.append({ .label = QStringLiteral("Reste à payer"), .value = currency.format(view.sale->balanceDue) });
    }
    document.notes = order.notes;
    document.footerText = QStringLiteral("Les articles non retirés dans les 90 jours suivant la date prévue restent sous la "
                                         "responsabilité du client. Merci de vérifier vos articles au retrait.");
    document.signatures = { QStringLiteral("Pour le pressing"), QStringLiteral("Signature du client") };
    return document;
}

std::optional<QString> printLaundryReceipt(QWidget* screen, AppContext& context, const LaundryOrderView& view)
{
    const AppSession session = context.requireSession();
    const BusinessDocument document = laundryReceiptDocument(view, session.currency(), I18n::isEnglish());
    // The callback holds its own copies of the document and the session, so it does not depend on
    // this function's locals.
    return exportPdf(
        screen, context,
        [document, session](const PdfFonts& assets) {
            return businessDocumentPdf(document, assets, session.establishment, session.organization);
        },
        QStringLiteral("Depot ") + view.order.reference, QStringLiteral("Pressing"));
}

QList<TagLabel> laundryTagLabels(const LaundryOrderView& view)
{
    QList<TagLabel> labels;
    const QString promised = QStringLiteral("Retrait le ") + CalendarDay::display(view.order.promisedDay);
    for (const LaundryItem& item : view.items) {
        // A coloured piece reads "Chemise · Bleu", one without a colour just "Chemise". The
        // promised day, built once above, is the second line of each label.
        const QString first = item.color ? item.description + separator + *item.color : item.description;
        labels.append({ .code = item.tagCode, .title = view.customer.fullName, .lines = { first, promised } });
    }
    return labels;
}

void printLaundryLabels(QWidget* screen, AppContext& context, const LaundryOrderView& view)
{
    printTagLabels(context, screen, laundryTagLabels(view), QStringLiteral("Pressing"),
                   ::tr(QStringLiteral("Étiquettes {a}"), { { QStringLiteral("a"), view.order.reference } }));
}
