#pragma once

// What happens to a sale's documents at the counter: the receipt printed on this computer's
// ESC/POS printer (or saved as a PDF when it has none), the A4 invoice saved as a PDF, the
// automatic printing and drawer opening right after checkout, the drawer opened by hand, and
// the invoice sent by e-mail or offered as a WhatsApp / SMS message.
//
// Contract
//   - Settings, printer configuration and sale are read afresh at every call: a change of the
//     settings applies to the next print. Nothing is kept between calls.
//   - Failures show as notices on `place` (runGuarded); nothing is returned to the caller.
//   - A receipt that fails on the printer says why and offers to try again or to save it as a
//     PDF; the sale itself is already recorded and stays so whatever the printer does.
//   - After every dialog or device step the caller's widget must still be shown, otherwise the
//     remaining steps are skipped.
//   - A receipt is built on the interface thread and sent, like every drawer pulse, from a worker
//     thread (runInBackground on `place`): printSale, afterCheckoutPrint and openCashDrawer return
//     before the printer has answered, and the offer or notice after a failure comes when it does. The building of an e-mailed invoice runs on
//     the e-mail dialog's worker; everything else runs on the interface thread.

#include "features/sales/data/sales_service.h"
#include "features/printing/data/receipt_printer_service.h"

#include <QString>
#include <QtGlobal>

class AppContext;
class QWidget;

enum class SalePrintKind { receipt, invoice };

// "Ventes" file name of a sale's PDF: "<number>-ticket.pdf" or "<number>-facture.pdf".
QString salePdfFileName(const QString& invoiceNumber, SalePrintKind kind);

// The receipt on the receipt printer when this computer has one, else the receipt or invoice
// PDF saved in Documents/OStrel/Ventes and opened. `change` is the change handed back at
// checkout, printed as "Monnaie rendue".
void printSale(QWidget* place, AppContext& context, const QString& saleId, SalePrintKind kind, qint64 change = 0);

// Builds the ESC/POS receipt for `config` (logo, columns, cut, drawer pin) and sends it as the
// job "Ticket <number>"; `openDrawer` puts the drawer pulse first. Throws what the reading or
// the printer transport throws.
void sendReceipt(AppContext& context, const QString& saleId, const PrinterConfig& config, qint64 change,
                 bool openDrawer = false);

// Called once right after a sale was recorded (by the screen that shows it): applies the print
// settings' automatic printing and opens the drawer for a cash sale when the printer is set to.
// The reads come first and their failure reaches the caller; then every step is guarded.
void afterCheckoutPrint(QWidget* place, AppContext& context, const QString& saleId, qint64 change);

// Asks for a reason, then pulses the drawer through the receipt printer (permission
// "cash.create", audited "cash_drawer_opened").
void openCashDrawer(QWidget* place, AppContext& context);

// The send-e-mail dialog with the A4 invoice attached as "<number>.pdf", addressed to the
// customer's e-mail. Sending needs "sales.print".
void emailInvoice(QWidget* place, AppContext& context, const SaleDetail& detail);

// The customer message of the invoice (WhatsApp or SMS) filled with the sale's number, date,
// total and balance due, opened on the customer's phone.
void sendInvoiceMessage(QWidget* place, AppContext& context, const SaleDetail& detail);

// The buttons of a sale's detail dialog, in one entry: reprint the receipt, the A4 invoice,
// e-mail the invoice, or send it as a message.
enum class SaleDocumentAction { receipt, invoice, email, message };
void runSaleDocumentAction(QWidget* place, AppContext& context, const QString& saleId, SaleDocumentAction action,
                           qint64 change = 0);
