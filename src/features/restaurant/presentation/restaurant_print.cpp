/*
 * Sends an order's kitchen ticket to the printer of each station concerned, or saves it as a PDF
 * when that station has no printer attached. printKitchenTickets() first settles the list of
 * stations, then handles them one by one: resolve the printer, load the station's items, and print
 * or save. The saved file's name comes from kitchenTicketFileName().
 */
#include "features/restaurant/presentation/restaurant_print.h"

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/export/kitchen_ticket_escpos.h"
#include "features/restaurant/export/kitchen_ticket_pdf.h"

#include "features/printing/data/print_settings_service.h"
#include "features/printing/data/receipt_printer_service.h"
#include "features/settings/data/branding_service.h"

#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/documents/document_files.h"
#include "shared/documents/pdf_assets.h"
#include "shared/widgets/run_guarded.h"

#include <vector>

namespace {

const QString restaurantFolder = QStringLiteral("Restaurant");

// Every station other than the bar, including the combined one, goes to the kitchen printer.
PrinterRole roleOf(KitchenStation station) { return station == KitchenStation::bar ? PrinterRole::bar : PrinterRole::kitchen; }

} // namespace

// The station is part of the name, so the tickets of two stations do not share a file. Order "A12"
// with ticket 3 gives "A12-bon3.pdf" for the combined station; otherwise the lower-case label
// follows the number after a hyphen.
QString kitchenTicketFileName(const QString& orderNumber, qint64 ticketNumber, KitchenStation station)
{
    const QString suffix =
        station == KitchenStation::all ? QString() : QStringLiteral("-") + kitchenStationLabel(station).toLower();
    return orderNumber + QStringLiteral("-bon") + QString::number(ticketNumber) + suffix + QStringLiteral(".pdf");
}

void printKitchenTickets(QWidget* place, AppContext& context, const QString& ticketId, bool automatic,
                         std::optional<KitchenStation> only)
{
    // One guard spans the whole loop, so an exception at one station ends the run for those after
    // it.
    runGuarded(place, [&] {
        const AppSession session = context.requireSession();
        RestaurantService& restaurant = context.service<RestaurantService>();
        ReceiptPrinterService& printers = context.service<ReceiptPrinterService>();
        std::vector<KitchenStation> stations;
        // A station asked for by the caller wins; otherwise one combined ticket is made when no
        // category belongs to the bar, and two separate ones when some do.
        if (only)
            stations = { *only };
        else if (restaurant.barCategories(session.establishment.id).isEmpty())
            stations = { KitchenStation::all };
        else
            stations = { KitchenStation::kitchen, KitchenStation::bar };
        const PrintSettings settings = context.service<PrintSettingsService>().load(session.establishment.id);
        std::optional<PdfFonts> assets;
        for (const KitchenStation station : stations) {
            const PrinterConfig config = printers.resolve(session.establishment.id, session.deviceId, roleOf(station));
            // An automatic run needs an attached printer set to print by itself, so it never saves
            // a PDF. A run by hand ignores that setting.
            if (automatic && !(config.isAttached() && config.autoPrint))
                continue;
            const KitchenTicketView view = restaurant.kitchenTicket(ticketId, station);
            // An order with nothing for a station gives no blank ticket there.
            if (view.items.empty())
                continue;
            if (config.isAttached()) {
                const QByteArray bytes = kitchenTicketEscPos(view, config.charset, config.columnsFor(settings.receiptWidth),
                                                             config.cut, session.organization.name, station);
                printers.send(config, bytes,
                              QStringLiteral("Bon ") + QString::number(view.ticket.ticketNumber) + QLatin1Char(' ')
                                  + kitchenStationLabel(station));
                continue;
            }
            // Loaded at the first PDF and kept for the next; a run that only prints never loads
            // them.
            if (!assets)
                assets = loadPdfAssets(context.service<BrandingService>().logo(), session.organization.name);
            saveDocument(restaurantFolder, kitchenTicketFileName(view.order.orderNumber, view.ticket.ticketNumber, station),
                         kitchenTicketPdf(view, *assets, station));
        }
    });
}
