/*
 * Turns a stored sale into its printed ticket, PDF, e-mail or customer message, and pulses the
 * cash drawer. Printing and checkout meet in two paths: an attached printer gets ESC/POS bytes
 * built on the interface thread and sent from a worker, while an invoice, or a receipt without a
 * printer, becomes a PDF that is saved and opened. A failed receipt goes round a loop of sending,
 * asking and retrying until the cashier stops or the screen is gone. No state is kept between
 * calls; the sale id, the change and the drawer flag travel as arguments. Since dialogs and
 * workers outlast a step, the calling widget is held in a QPointer and tested again before it is
 * used.
 */
#include "features/sales/presentation/widgets/sale_print.h"

#include "features/messaging/send_dialog.h"
#include "features/sales/export/sale_documents.h"
#include "features/sales/export/sale_receipt_escpos.h"
#include "features/settings/data/branding_service.h"
#include "features/printing/data/print_settings_service.h"
#include "features/email/presentation/send_email_dialog.h"

#include "core/i18n/translation.h"
#include "core/printing/escpos.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/documents/document_files.h"
#include "shared/documents/pdf_assets.h"
#include "shared/printing/logo_bitmap.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/standard_dialog.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace {

const QString salesFolder = QStringLiteral("Ventes");

// The QPointer turns null when the widget is destroyed, and isVisible is false when the widget or
// one of its parents is hidden, so one test covers both a deleted and a closed screen.
bool stillShown(const QPointer<QWidget>& place) { return place && place->isVisible(); }

// Takes the service and the document rather than the AppContext, so that the e-mail builder can
// call it from its worker as writePdf does from the interface thread.
PdfFonts assetsFor(BrandingService& branding, const SaleDocument& document)
{
    return loadPdfAssets(branding.logo(), document.organization.name);
}

// Builds the receipt or invoice PDF, writes it in Ventes and opens it; the file's path when no
// program would open it, so that the caller can say where it was saved.
// The document written to the documents folder and handed to the desktop's viewer; its path.
QString writePdf(AppContext& context, const AppSession& session, const QString& saleId, SalePrintKind kind,
                 qint64 change)
{
    const PrintSettings settings = context.service<PrintSettingsService>().load(session.establishment.id);
    const SaleDocument document = loadSaleDocument(context.database(), session, saleId, change);
    const PdfFonts assets = assetsFor(context.service<BrandingService>(), document);
    const QByteArray bytes = kind == SalePrintKind::invoice ? saleInvoicePdf(document, assets, settings)
                                                            : saleReceiptPdf(document, assets, settings);
    // The kind is part of the file name, so the ticket and the invoice of one sale do not
    // overwrite each other in the folder.
    const QString path = writeToDocuments(salesFolder, salePdfFileName(document.detail.sale.invoiceNumber, kind), bytes);
    openWithSystem(path);
    return path;
}

// writePdf inside runGuarded on `place`; the document's path is told every time: the desktop
// may accept the file and still have no viewer to show it.
void savePdf(QWidget* place, AppContext& context, const AppSession& session, const QString& saleId, SalePrintKind kind,
             qint64 change)
{
    const QPointer<QWidget> guard(place);
    // When writePdf throws, runGuarded reports it and leaves `written` empty, so the notice below
    // never announces a file that was not saved.
    const std::optional<QString> written = runGuarded(place, [&] { return writePdf(context, session, saleId, kind, change); });
    if (guard && written)
        showNotice(guard, tr(QStringLiteral("Enregistré : {a}"), { { QStringLiteral("a"), QDir::toNativeSeparators(*written) } }),
                   { .kind = NoticeKind::info, .duration = std::chrono::seconds(6) });
}

// The values double as the dialog's result codes. `close` must stay first: it is 0, the same as
// QDialog::Rejected, so a dialog dismissed with Escape reads as `close`.
enum class FailedReceiptChoice { close, retry, savePdf };

// Blocks in a modal dialog until the cashier chooses. The event loop keeps running meanwhile, so
// `place` may be closed or destroyed before this returns, and the caller must test it again.
FailedReceiptChoice askAfterFailedReceipt(QWidget* place, const QString& reason)
{
    StandardDialog dialog(tr(QStringLiteral("Le ticket n'a pas pu être imprimé")), place);
    dialog.setObjectName(QStringLiteral("receiptFailureDialog"));
    auto* why = new QLabel(reason, &dialog);
    why->setObjectName(QStringLiteral("failureReason"));
    why->setWordWrap(true);
    dialog.body()->addWidget(why);
    auto* next = new QLabel(
        tr(QStringLiteral("La vente est bien enregistrée : vous pouvez réessayer ou enregistrer le ticket en PDF.")), &dialog);
    next->setWordWrap(true);
    dialog.body()->addWidget(next);
    QPushButton* close = dialog.addButton(tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton"));
    QPushButton* pdf = dialog.addButton(tr(QStringLiteral("Enregistrer en PDF")), "", QStringLiteral("savePdfButton"));
    QPushButton* retry = dialog.addButton(tr(QStringLiteral("Réessayer")), "filled", QStringLiteral("retryButton"));
    // Enter retries, the usual answer once paper or power is back.
    retry->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(int(FailedReceiptChoice::close)); });
    QObject::connect(pdf, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(int(FailedReceiptChoice::savePdf)); });
    QObject::connect(retry, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(int(FailedReceiptChoice::retry)); });
    return FailedReceiptChoice(dialog.exec());
}

// The receipt's bytes for `config` and the job's name.
struct ReceiptJob {
    QByteArray bytes;
    QString name;
};

// Does all the reading on the calling thread and returns plain bytes, so a worker needs neither
// the database nor the session. Session, settings and sale are read anew, so a retry follows
// settings changed in between, while `config` stays the one passed in. Failures are thrown:
// printReceiptOrOffer turns them into its dialog, sendReceipt lets them through.
ReceiptJob buildReceipt(AppContext& context, const QString& saleId, const PrinterConfig& config, qint64 change,
                        bool openDrawer)
{
    const AppSession session = context.requireSession();
    const PrintSettings settings = context.service<PrintSettingsService>().load(session.establishment.id);
    const SaleDocument document = loadSaleDocument(context.database(), session, saleId, change);
    const bool narrow = settings.receiptWidth == ReceiptWidth::mm58;
    // The logo needs three things: the printer's printLogo, the settings' showLogoOnReceipt and a
    // stored logo. If one is missing, `logo` stays empty and the receipt is built without it. A 58
    // mm roll asks logoBitmap for a width of 256, any other roll for 384.
    std::optional<MonoBitmap> logo;
    if (config.printLogo && settings.showLogoOnReceipt)
        if (const std::optional<QByteArray> bytes = context.service<BrandingService>().logo())
            logo = logoBitmap(*bytes, narrow ? 256 : 384);
    return { saleReceiptEscPos(document, settings, config.charset, config.columnsFor(settings.receiptWidth), config.cut,
                               config.drawerPin, logo, openDrawer),
             QStringLiteral("Ticket ") + document.detail.sale.invoiceNumber };
}

// Declared ahead because the two functions call each other: a failed send leads to the offer, and
// a retry leads back to the send.
void offerAfterFailedReceipt(const QPointer<QWidget>& place, AppContext& context, const QString& saleId,
                             const PrinterConfig& config, qint64 change, bool openDrawer, const QString& reason);

// Sends the receipt from a worker thread, so that a printer that is slow to answer never holds the
// till (the transports give up within their time-out); when the printer fails, tells why and
// offers to try again or to save the receipt as a PDF, as long as the cashier asks. The sale is
// stored before: nothing here touches it.
void printReceiptOrOffer(const QPointer<QWidget>& place, AppContext& context, const QString& saleId,
                         const PrinterConfig& config, qint64 change, bool openDrawer)
{
    // The widget may have gone since the pointer was taken; without it there is nothing to attach
    // the worker or the dialog to.
    if (!place)
        return;
    ReceiptJob job;
    try {
        job = buildReceipt(context, saleId, config, change, openDrawer);
    } catch (...) {
        // A receipt that cannot be built gets the same offer as one the printer refuses. The text
        // is taken inside the handler, where current_exception still refers to the failure.
        offerAfterFailedReceipt(place, context, saleId, config, change, openDrawer,
                                guardedFailureText(std::current_exception()));
        // `job` is still empty here; going on would send an empty job to the printer.
        return;
    }
    ReceiptPrinterService& printers = context.service<ReceiptPrinterService>();
    // This function returns before the worker is done, so `config`, `job`, the sale id and the
    // QPointer are captured by copy: the references received here may point to a caller's locals.
    // The services and the context are captured by reference and must outlive the job. Success
    // needs no further step, hence the empty callback.
    runInBackground(
        place.data(), [&printers, config, job] { printers.send(config, job.bytes, job.name); }, [] {},
        [place, &context, saleId, config, change, openDrawer](const QString& reason) {
            offerAfterFailedReceipt(place, context, saleId, config, change, openDrawer, reason);
        });
}

void offerAfterFailedReceipt(const QPointer<QWidget>& place, AppContext& context, const QString& saleId,
                             const PrinterConfig& config, qint64 change, bool openDrawer, const QString& reason)
{
    // The failure may arrive well after the print was asked for. If the cashier has left the
    // screen by then, no dialog appears over another one.
    if (!stillShown(place))
        return;
    const FailedReceiptChoice choice = askAfterFailedReceipt(place, reason);
    // Tested a second time because the screen can close while the question is open.
    if (!stillShown(place))
        return;
    if (choice == FailedReceiptChoice::savePdf) {
        const AppSession session = context.requireSession();
        savePdf(place, context, session, saleId, SalePrintKind::receipt, change);
    }
    // The retry is a fresh job with the same change and drawer flag: if the first job carried the
    // drawer pulse, so does this one. Each failure comes back here with its own reason.
    if (choice == FailedReceiptChoice::retry)
        printReceiptOrOffer(place, context, saleId, config, change, openDrawer);
}

} // namespace

QString salePdfFileName(const QString& invoiceNumber, SalePrintKind kind)
{
    return invoiceNumber + (kind == SalePrintKind::invoice ? QStringLiteral("-facture.pdf") : QStringLiteral("-ticket.pdf"));
}

// Unlike printReceiptOrOffer, this builds and sends on the calling thread, so the caller waits for
// the transport, and it shows no dialog or notice.
void sendReceipt(AppContext& context, const QString& saleId, const PrinterConfig& config, qint64 change, bool openDrawer)
{
    const ReceiptJob job = buildReceipt(context, saleId, config, change, openDrawer);
    context.service<ReceiptPrinterService>().send(config, job.bytes, job.name);
}

void printSale(QWidget* place, AppContext& context, const QString& saleId, SalePrintKind kind, qint64 change)
{
    const QPointer<QWidget> guard(place);
    const std::optional<AppSession> session = runGuarded(place, [&] { return context.requireSession(); });
    if (!session)
        return;
    if (kind == SalePrintKind::receipt) {
        const std::optional<PrinterConfig> config =
            runGuarded(place, [&] { return context.service<ReceiptPrinterService>().current(*session); });
        // An empty `config` means that reading it failed and was reported, which differs from a
        // computer without a printer: the first stops here, the second goes on to the PDF.
        if (!config)
            return;
        if (config->isAttached()) {
            // The drawer flag is false: printing a receipt from here leaves the drawer shut.
            // Opening it with a receipt belongs to afterCheckoutPrint.
            printReceiptOrOffer(guard, context, saleId, *config, change, false);
            return;
        }
    }
    // Reached for every invoice, and for a receipt when no printer is attached.
    savePdf(place, context, *session, saleId, kind, change);
}

void afterCheckoutPrint(QWidget* place, AppContext& context, const QString& saleId, qint64 change)
{
    const QPointer<QWidget> guard(place);
    // These reads are deliberately outside runGuarded: an exception leaves before anything is
    // printed or the drawer is pulsed.
    const AppSession session = context.requireSession();
    const PrintSettings settings = context.service<PrintSettingsService>().load(session.establishment.id);
    ReceiptPrinterService& printers = context.service<ReceiptPrinterService>();
    const PrinterConfig config = printers.current(session);
    const SaleDetail detail = context.service<SalesService>().detail(session, saleId);

    // One incoming payment by a method that affects cash is enough. With 3000 by a method that
    // does not and 2000 by one that does, the second payment sets the flag and it stays set; a
    // cash payment with direction "out" does not set it.
    bool paidInCash = false;
    for (const auto& [payment, method] : detail.payments)
        paidInCash = paidInCash || (method.affectsCash && payment.direction != QLatin1String("out"));
    // Opening takes all three: cash received, a printer attached to carry the pulse, and the
    // printer's drawerOnCash setting.
    const bool openDrawer = paidInCash && config.isAttached() && config.drawerOnCash;
    if (!stillShown(guard))
        return;

    if (settings.autoPrint == AutoPrint::receipt && config.isAttached()) {
        // One job: the drawer pulse first, then the receipt.
        printReceiptOrOffer(guard, context, saleId, config, change, openDrawer);
        // Returning here keeps the drawer from being pulsed a second time below and the receipt
        // from being printed twice.
        return;
    }
    // The pulse goes alone when no receipt job carries it, for instance a cash sale with automatic
    // invoices, or with no automatic printing.
    if (openDrawer) {
        // From a worker like the receipt; a failure shows as a notice on `place`.
        EscPosBuilder pulse(config.charset, 32);
        pulse.openDrawer(config.drawerPin);
        const QByteArray bytes = pulse.build();
        runInBackground(place, [&printers, config, bytes] { printers.send(config, bytes, QStringLiteral("OStrel tiroir")); },
                        [] {});
    }
    if (!stillShown(guard))
        return;
    // A receipt gets this far only when `config` has no attached printer, as the attached case
    // returned above. printSale reads the configuration itself and then saves the PDF instead.
    if (settings.autoPrint == AutoPrint::invoice)
        printSale(place, context, saleId, SalePrintKind::invoice, change);
    else if (settings.autoPrint == AutoPrint::receipt)
        printSale(place, context, saleId, SalePrintKind::receipt, change);
}

void openCashDrawer(QWidget* place, AppContext& context)
{
    const QPointer<QWidget> guard(place);
    const std::optional<QString> reason = promptText(place, QStringLiteral("Ouvrir le tiroir-caisse"),
                                                     QStringLiteral("Motif (monnaie, dépôt, contrôle…)"),
                                                     { .ok = QStringLiteral("Ouvrir") });
    // No reason means the prompt was cancelled, and the drawer stays shut. The visibility test
    // follows because the prompt ran its own event loop.
    if (!reason || !stillShown(guard))
        return;
    const std::optional<AppSession> session = runGuarded(place, [&] { return context.requireSession(); });
    if (!session)
        return;
    // The pulse goes from a worker: a printer slow to answer does not hold the till.
    ReceiptPrinterService& printers = context.service<ReceiptPrinterService>();
    // Session and reason are copied into the job, as both locals are gone by the time the worker
    // runs.
    runInBackground(place, [&printers, session = *session, reason = *reason] { printers.openDrawer(session, reason); },
                    [] {});
}

void emailInvoice(QWidget* place, AppContext& context, const SaleDetail& detail)
{
    const std::optional<AppSession> session = runGuarded(place, [&] { return context.requireSession(); });
    if (!session)
        return;
    const QString number = detail.sale.invoiceNumber;
    const QString organization = session->organization.name;
    // The greeting reads "Bonjour," without a customer, and "Bonjour" followed by the full name
    // with one.
    QString message = QStringLiteral("Bonjour");
    if (detail.customer)
        message += QLatin1Char(' ') + detail.customer->fullName;
    message += QStringLiteral(",\n\nVeuillez trouver ci-joint votre facture ") + number
        + QStringLiteral(".\n\nMerci de votre confiance.\n") + organization;
    // Without a customer or an e-mail address this is empty, and the dialog opens with no
    // recipient filled in.
    const QString recipients = detail.customer && detail.customer->email ? *detail.customer->email : QString();

    // Run by the dialog's worker when the user sends: values by copy, services by reference.
    AppDatabase& database = context.database();
    PrintSettingsService& printSettings = context.service<PrintSettingsService>();
    BrandingService& branding = context.service<BrandingService>();
    const QString saleId = detail.sale.id;
    // The requested export format is ignored: the attachment is a PDF in every case. Sale and
    // settings are read when the builder runs, so the PDF shows the sale as it is then, whereas
    // the subject and text were fixed when the dialog opened. `detail` belongs to the caller and
    // is not captured; only its id and number are copied.
    EmailAttachmentBuilder build = [&database, &printSettings, &branding, session = *session, saleId, number](ExportFormat) {
        const PrintSettings settings = printSettings.load(session.establishment.id);
        const SaleDocument document = loadSaleDocument(database, session, saleId);
        const QByteArray bytes = saleInvoicePdf(document, assetsFor(branding, document), settings);
        return std::vector<EmailAttachment> { { number + QStringLiteral(".pdf"), bytes, QStringLiteral("application/pdf") } };
    };
    showSendEmailDialog(place, context,
                        { .title = tr(QStringLiteral("Envoyer la facture {a}"), { { QStringLiteral("a"), number } }),
                          .subject = QStringLiteral("Facture ") + number + QStringLiteral(" — ") + organization,
                          .message = message,
                          .permission = QStringLiteral("sales.print"),
                          .build = std::move(build),
                          .initialRecipients = recipients,
                          .entityType = QStringLiteral("sale"),
                          .entityId = saleId });
}

void sendInvoiceMessage(QWidget* place, AppContext& context, const SaleDetail& detail)
{
    const Sale& sale = detail.sale;
    // Amounts are formatted in the sale's own currency. The balance text brings its leading space
    // and full stop, so a template can place it straight after a sentence: a balance of 0 gives an
    // empty text, one of 500 gives " Reste à payer : ", the formatted 500 and a full stop. Without
    // a customer, both the name and the phone are passed as absent.
    const Currency currency = Currency::of(sale.currencyCode);
    // Customer messages are written in the customers' language, French, whatever the interface.
    const MessageVariables variables {
        { QStringLiteral("client"), detail.customer ? std::optional<QString>(detail.customer->fullName) : std::nullopt },
        { QStringLiteral("numero"), sale.invoiceNumber },
        { QStringLiteral("montant"), currency.format(sale.totalAmount) },
        { QStringLiteral("date"), sale.saleDate.toString(QStringLiteral("dd/MM/yyyy")) },
        { QStringLiteral("reste_txt"),
          sale.balanceDue < 1 ? QString() : QStringLiteral(" Reste à payer : ") + currency.format(sale.balanceDue) + QLatin1Char('.') },
    };
    runGuarded(place, [&] {
        showSendMessage(context, place, MessageKind::invoice, detail.customer ? detail.customer->phone : std::nullopt, variables);
    });
}

void runSaleDocumentAction(QWidget* place, AppContext& context, const QString& saleId, SaleDocumentAction action,
                           qint64 change)
{
    // `change` matters to the two printing cases alone. Those read the sale for themselves and
    // return; e-mail and message need a SaleDetail, so they leave the switch and share the read
    // below.
    switch (action) {
    case SaleDocumentAction::receipt:
        printSale(place, context, saleId, SalePrintKind::receipt, change);
        return;
    case SaleDocumentAction::invoice:
        printSale(place, context, saleId, SalePrintKind::invoice, change);
        return;
    case SaleDocumentAction::email:
    case SaleDocumentAction::message:
        break;
    }
    const QPointer<QWidget> guard(place);
    // requireSession runs inside the guarded call too, so a missing session is reported in the
    // same way as a sale that cannot be read.
    const std::optional<SaleDetail> detail =
        runGuarded(place, [&] { return context.service<SalesService>().detail(context.requireSession(), saleId); });
    if (!detail || !stillShown(guard))
        return;
    if (action == SaleDocumentAction::email)
        emailInvoice(place, context, *detail);
    else
        sendInvoiceMessage(place, context, *detail);
}
