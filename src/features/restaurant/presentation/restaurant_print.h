#pragma once

// Printing one kitchen ticket for the people who prepare it. The stations are the one asked
// (`only`), else "all" when the establishment has no bar category, else the kitchen then the
// bar. Each station prints on its printer role (bar for the bar, kitchen otherwise; a role on
// inherit borrows the kitchen printer for the bar and the receipt printer for the kitchen, with
// its own automatic-printing flag): ESC/POS on 48 or 32 columns (the configured count first)
// sent as the job "Bon <number> <station>", or, without a printer, a PDF saved in
// Documents/OStrel/Restaurant as "<order number>-bon<number>[-cuisine|-bar].pdf" and opened.
//
//   - `automatic` (right after sending to the kitchen) prints only on printers whose automatic
//     printing is on and never saves a PDF;
//   - a station whose view has no line is skipped without a word;
//   - the whole call runs under runGuarded on `place`: the first failure ends it (the later
//     stations are not printed) and shows as an error notice.
//
// Runs on the interface thread; the printer's answer is awaited (at most the transport's
// time-out).

#include "features/restaurant/domain/restaurant_models.h"

#include <QString>

#include <optional>

class AppContext;
class QWidget;

void printKitchenTickets(QWidget* place, AppContext& context, const QString& ticketId, bool automatic = false,
                         std::optional<KitchenStation> only = std::nullopt);

// "<order number>-bon<ticket number>" and "-cuisine" or "-bar" for one station, ".pdf".
QString kitchenTicketFileName(const QString& orderNumber, qint64 ticketNumber, KitchenStation station);
