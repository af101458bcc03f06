// Printing and sending a recorded sale from the counter: the receipt through a private CUPS
// queue (bytes compared, drawer pulse first after a cash sale), the receipt and invoice PDFs
// saved in Documents/OStrel/Ventes when the computer has no receipt printer, a printer that
// fails (the cashier is told why and may retry or save the PDF; the sale stays recorded), and
// the invoice e-mailed to a loopback SMTP server with its PDF attached.

#include "support/fixtures/accounts_ui_test.h"
#include "support/loopback/loopback_cups_scheduler.h"
#include "support/loopback/loopback_smtp_server.h"

#include "features/cash/data/cash_service.h"
#include "features/email/data/email_service.h"
#include "features/email/presentation/send_email_dialog.h"
#include "features/messaging/send_dialog.h"
#include "features/printing/data/print_settings_service.h"
#include "features/printing/data/receipt_printer_service.h"
#include "features/sales/data/sales_service.h"
#include "features/sales/export/sale_documents.h"
#include "features/sales/export/sale_receipt_escpos.h"
#include "features/sales/presentation/widgets/sale_print.h"
#include "features/settings/data/branding_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/platform/desktop_launcher.h"
#include "core/utils/ids.h"
#include "shared/printing/logo_bitmap.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cups/cups.h>

namespace {

// Runs the real services on a test database and replaces what lies outside: the home folder, the
// program that opens files and, depending on the test, the printer or mail server. A test usually
// saves a printer and print settings, makes a sale with sell, triggers the print action, then
// looks at the bytes received or at the paths in m_opened.
class SalePrintTest : public AccountsUiTest
{
protected:
    // The base set-up and the sign-in come first: the paths, the database and the session used
    // below depend on them.
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        m_savedHome = qgetenv("HOME");
        // Moves the user's home into the test folder, so saved documents land where ventes looks
        // for them and not in the real home.
        qputenv("HOME", QFile::encodeName(pathOf(QStringLiteral("home"))));
        // Records each file the application asks the desktop to open and answers that it worked,
        // so no viewer starts. Tests that need another answer install their own hook over this
        // one.
        DesktopLauncher::recordInstead([this](const QUrl& target) {
            m_opened << target.toLocalFile();
            return true;
        });
        const QString shop = session().establishment.id;
        // The set-up of the shop may already hold a warehouse, a register and the usual methods.
        if (db().warehouses().select(QStringLiteral("establishment_id = ? AND is_default = 1"), { shop }).empty()) {
            WarehousesCompanion warehouse = WarehousesCompanion::insert(newId(), shop, QStringLiteral("Magasin"), QStringLiteral("MAG"));
            warehouse.isDefault = true;
            db().warehouses().insertReturning(warehouse);
        }
        if (db().cashRegisters().select(QStringLiteral("establishment_id = ?"), { shop }).empty())
            db().cashRegisters().insertReturning(
                CashRegistersCompanion::insert(newId(), shop, QStringLiteral("Caisse principale"), QStringLiteral("CAISSE01")));
        m_cash = method(QStringLiteral("cash"), QStringLiteral("Espèces"), true);
        m_card = method(QStringLiteral("card"), QStringLiteral("Carte"), false);
        m_product = db().products().insertReturning(ProductsCompanion::insert(newId(), shop, QStringLiteral("Riz parfumé 5 kg"))).id;
        CustomersCompanion customer = CustomersCompanion::insert(newId(), shop, QStringLiteral("Jean Mbarga"));
        customer.email = QStringLiteral("jean@client.test");
        customer.phone = QStringLiteral("677 11 22 33");
        m_customer = db().customers().insertReturning(customer).id;
        // Done before any sale, since the default sale of these tests is partly paid in cash.
        CashService(db()).open(session(), 0);
    }
    // Returns the id of the shop's payment method with this code, creating it if absent. An
    // existing row is not changed, but its cash flag is checked: the drawer and change cases
    // depend on it.
    QString method(const QString& code, const QString& name, bool affectsCash)
    {
        const QString shop = session().establishment.id;
        if (const auto row = db().paymentMethods().selectOne(QStringLiteral("establishment_id = ? AND code = ?"), { shop, code })) {
            EXPECT_EQ(row->affectsCash, affectsCash) << code.toStdString();
            return row->id;
        }
        PaymentMethodsCompanion values = PaymentMethodsCompanion::insert(newId(), shop, name, code);
        values.affectsCash = affectsCash;
        return db().paymentMethods().insertReturning(values).id;
    }

    void TearDown() override
    {
        // The hook captures this fixture, so it has to be removed before the fixture goes away.
        DesktopLauncher::recordInstead({});
        qputenv("HOME", m_savedHome);
        AccountsUiTest::TearDown();
    }

    // A sale of 17 500 FCFA (one discounted, taxed line) paid 13 000 in cash and 5 000 by card,
    // 500 given back; or by card alone.
    Sale sell(const QString& number = {}, bool cardOnly = false)
    {
        // 2 units at 9000 make 18000, less 500 gives 17500; the tax at 19,25 % is already
        // included.
        CartLine line { .productId = m_product, .name = QStringLiteral("Riz parfumé 5 kg"), .quantity = 2000, .unitPrice = 9000,
                        .discount = 500, .taxRateBp = 1925 };
        CheckoutRequest request { .lines = { line },
                                  .customerId = m_customer,
                                  .payments = { { .paymentMethodId = m_cash, .amount = 13000, .affectsCash = true },
                                                { .paymentMethodId = m_card, .amount = 5000 } } };
        // Card alone is charged the exact total, so there is no change and nothing that touches
        // the drawer.
        if (cardOnly)
            request.payments = { { .paymentMethodId = m_card, .amount = 17500 } };
        // The invoice number is assigned by the checkout, so a chosen one is written afterwards.
        // The updated row is returned, which lets callers build the expected file names from its
        // number.
        Sale sale = context().service<SalesService>().checkout(session(), request).sale;
        if (!number.isEmpty()) {
            SalesCompanion renamed;
            renamed.invoiceNumber = number;
            sale = db().sales().updateReturning(renamed, QStringLiteral("id = ?"), { sale.id }).front();
        }
        return sale;
    }

    void usePrinter(const PrinterConfig& config)
    {
        context().service<ReceiptPrinterService>().save(session(), config, PrinterRole::receipt);
    }
    // Starts from default settings each time, so whatever a previous call stored is replaced, not
    // merged.
    void useSettings(AutoPrint autoPrint)
    {
        PrintSettings settings;
        settings.autoPrint = autoPrint;
        context().service<PrintSettingsService>().save(session(), settings);
    }

    // Mirrors the folder the application writes to under the home set in SetUp.
    QString ventes(const QString& name) const { return pathOf(QStringLiteral("home/Documents/OStrel/Ventes/") + name); }

    // A queue of the private CUPS scheduler, used as this computer's receipt printer; empty
    // when the scheduler cannot run here (the caller skips).
    QString cupsQueue()
    {
        // Lets group and others enter the folder, so that printing processes running under another
        // account can reach the queue's files.
        QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                   | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // A failed start is turned into a reason and an empty result. A GoogleTest skip issued
        // here would leave just this helper, not the test, so the caller has to do it.
        try {
            m_scheduler = std::make_unique<LoopbackCupsScheduler>(pathOf(QStringLiteral("cups")));
        } catch (const std::exception& failure) {
            m_skipReason = failure.what();
            return {};
        }
        // Both are set because libcups keeps its server per thread: cupsSetServer covers the
        // calling thread, and the environment variable serves threads that have not chosen a
        // server yet, such as a printing worker.
        qputenv("CUPS_SERVER", m_scheduler->server().toUtf8());
        cupsSetServer(m_scheduler->server().toUtf8().constData());
        const QString output = pathOf(QStringLiteral("receipt.prn"));
        m_scheduler->addFileQueue(QStringLiteral("POS-80"), output);
        PrinterConfig config;
        // Despite its name, this value here selects a system print queue by name, which on this
        // platform is a CUPS queue.
        config.connection = PrinterConnection::windows;
        config.printerName = QStringLiteral("POS-80");
        usePrinter(config);
        return output;
    }

    // Reads the whole file again at each try until it holds at least the expected number of bytes.
    // If that never comes, the last content is returned, so the caller's comparison shows what is
    // missing; extra bytes show up as well.
    static QByteArray printed(const QString& output, qsizetype size)
    {
        QByteArray bytes;
        waitUntil([&] {
            QFile file(output);
            bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return bytes.size() >= size;
        });
        return bytes;
    }

    // Builds the reference with the application's own receipt generator. Comparing against it
    // proves that the right options were chosen and the bytes arrived unchanged, not that the
    // layout itself is right. It reads the stored print settings, so they must be saved before
    // this is called. The fixed arguments have to agree with the printer configuration made in
    // cupsQueue.
    QByteArray expectedReceipt(const Sale& sale, qint64 change, bool drawer, const std::optional<MonoBitmap>& logo = std::nullopt)
    {
        const SaleDocument document = loadSaleDocument(db(), session(), sale.id, change);
        return saleReceiptEscPos(document, context().service<PrintSettingsService>().load(session().establishment.id),
                                 EscPosCharset::pc858, 48, true, 2, logo, drawer);
    }

    // A black PNG of 600 × 100 pixels stored as the organisation's logo.
    QByteArray storeLogo()
    {
        QImage image(600, 100, QImage::Format_RGB32);
        image.fill(Qt::black);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        context().service<BrandingService>().setLogo(session(), png);
        return png;
    }

    QByteArray m_savedHome;
    // Local paths in the order they were handed to the desktop. Tests clear it between actions to
    // see just the latest ones.
    QStringList m_opened;
    QString m_cash;
    QString m_card;
    QString m_product;
    QString m_customer;
    // Held by the fixture, because the scheduler must go on running after cupsQueue returns for
    // the jobs to be delivered.
    std::unique_ptr<LoopbackCupsScheduler> m_scheduler;
    // Filled when cupsQueue returns an empty path.
    std::string m_skipReason;
};

} // namespace

// Receipt and drawer pulse must travel in one job: the comparison covers the whole output, from
// the reset to the last byte.
TEST_F(SalePrintTest, after_a_cash_sale_one_cups_job_opens_the_drawer_then_prints_the_receipt)
{
    const QString output = cupsQueue();
    if (output.isEmpty())
        GTEST_SKIP() << "the private CUPS scheduler cannot start here: " << m_skipReason;
    useSettings(AutoPrint::receipt);
    const QByteArray png = storeLogo();
    const Sale sale = sell();

    // The 500 is the change from sell: 13000 + 5000 − 17500. It is handed over by the caller and
    // ends up on the receipt.
    afterCheckoutPrint(m_window.get(), context(), sale.id, 500);

    // On 80 mm paper the logo is brought down to 384 dots (48 bytes a row) by 64 rows.
    const std::optional<MonoBitmap> logo = logoBitmap(png, 384);
    ASSERT_TRUE(logo);
    const QByteArray expected = expectedReceipt(sale, 500, true, logo);
    const QByteArray bytes = printed(output, expected.size());
    // In ESC/POS, 1b 40 resets the printer, 1b 74 selects the code page and 1b 70 pulses the
    // drawer. The pulse stands before any text, so the drawer opens without waiting for the
    // printing.
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("1b401b74131b700019fa"))) << "reset, code page, then the drawer pulse";
    EXPECT_TRUE(bytes.contains("Monnaie rendue")) << "the change of the checkout is printed";
    // Compared as spaced hexadecimal, so a difference can be read in the failure message.
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
    // The raster command carries its size with the low byte first: 30 00 is 48 bytes a row, or 384
    // dots, and 40 00 is 64 rows.
    EXPECT_TRUE(bytes.contains(QByteArray::fromHex("1d76300030004000"))) << "the logo raster";
    EXPECT_TRUE(m_opened.isEmpty()) << "no PDF besides the printer";

    // Reprinting on a printer set not to print the logo: the same receipt without it.
    PrinterConfig config = context().service<ReceiptPrinterService>().current(session());
    config.printLogo = false;
    usePrinter(config);
    // Without this the old receipt would still be there. It is longer than the one expected next,
    // so the wait would end at once on stale bytes.
    QFile::remove(output);
    printSale(m_window.get(), context(), sale.id, SalePrintKind::receipt, 500);
    // No drawer pulse is expected although the sale was paid in cash: a reprint must not open the
    // drawer.
    const QByteArray plain = expectedReceipt(sale, 500, false);
    EXPECT_EQ(printed(output, plain.size()).toHex(' '), plain.toHex(' '));
}

namespace {

// A raw network printer on loopback: each connection is one job, its bytes kept in order.
class LoopbackPrinter final
{
public:
    LoopbackPrinter()
    {
        // With no port given the system picks a free one, which port then reports for the printer
        // configuration.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // The handlers keep the index of the job, not a reference: the list may move its
                // elements when a later connection is appended.
                const qsizetype job = m_jobs.size();
                m_jobs.append(QByteArray());
                m_open.append(true);
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, job] { m_jobs[job] += socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::disconnected, [this, socket, job] {
                    // Takes what is still buffered when the connection ends, before the job is
                    // marked as finished.
                    m_jobs[job] += socket->readAll();
                    m_open[job] = false;
                    // Deferred, because the socket is still emitting the signal being handled.
                    socket->deleteLater();
                });
            }
        });
    }
    int port() const { return m_server.serverPort(); }
    // The finished jobs once `count` have ended (waiting a little when none is expected).
    QList<QByteArray> jobs(qsizetype count)
    {
        // A job still being received does not count as finished, so partial bytes are not
        // compared. More jobs than asked for are returned as they are, and the caller's size check
        // exposes them.
        const auto done = [&] { return m_jobs.size() >= count && !m_open.contains(true); };
        waitUntil(done, count == 0 ? std::chrono::milliseconds(300) : std::chrono::seconds(10));
        return m_jobs;
    }

private:
    QTcpServer m_server;
    // Runs parallel to m_open: the same index describes the same connection in both.
    QList<QByteArray> m_jobs;
    QList<bool> m_open;
};

} // namespace

// Three conditions meet here: what the settings print automatically, whether a printer is
// configured, and whether cash came in with the drawer option on. The drawer needs both cash and
// the option, and it opens even when no receipt follows.
TEST_F(SalePrintTest, after_checkout_the_print_settings_decide_the_drawer_and_the_documents)
{
    // The reset and code page open every job listed here, so a pulse sent alone still begins with
    // them.
    const QByteArray start = QByteArray::fromHex("1b401b7413");
    const QByteArray pulse = start + QByteArray::fromHex("1b700019fa");
    // Both lists state the full outcome, so an empty one means that nothing may be printed or
    // opened.
    struct Case {
        const char* name;
        AutoPrint autoPrint;
        bool printer;
        bool cardOnly;
        bool drawerOnCash;
        QList<QByteArray> jobStarts; // each job's first bytes; a pulse alone is compared whole
        QStringList opened;          // the suffixes of the PDFs opened
    };
    // For the receipt without drawer, the expected start goes on directly with 1b 61 01, the
    // centring command. A pulse would sit between the two and break the match.
    const QList<Case> cases {
        { "nothing to print, cash sale: the drawer alone", AutoPrint::none, true, false, true, { pulse }, {} },
        { "card sale: no drawer", AutoPrint::none, true, true, true, {}, {} },
        { "drawer not on cash", AutoPrint::none, true, false, false, {}, {} },
        { "invoice after a cash sale: drawer, then the invoice PDF", AutoPrint::invoice, true, false, true, { pulse },
          { QStringLiteral("-facture.pdf") } },
        { "receipt, drawer not on cash: the receipt alone", AutoPrint::receipt, true, false, false, { start + "\x1b\x61\x01" }, {} },
        { "receipt without printer: its PDF", AutoPrint::receipt, false, false, true, {}, { QStringLiteral("-ticket.pdf") } },
        { "invoice without printer: its PDF", AutoPrint::invoice, false, false, true, {}, { QStringLiteral("-facture.pdf") } },
    };
    for (const Case& test : cases) {
        // A new printer for each case, so the jobs counted below cannot come from an earlier one.
        LoopbackPrinter printer;
        PrinterConfig config;
        // When this is skipped the configuration keeps its default connection, which leaves the
        // shop without a receipt printer and leads to the PDF instead.
        if (test.printer) {
            config.connection = PrinterConnection::network;
            config.host = QStringLiteral("127.0.0.1");
            config.port = printer.port();
        }
        config.drawerOnCash = test.drawerOnCash;
        usePrinter(config);
        useSettings(test.autoPrint);
        const Sale sale = sell({}, test.cardOnly);
        // Empties what the previous case opened, since the fixture lives through the whole loop.
        m_opened.clear();

        afterCheckoutPrint(m_window.get(), context(), sale.id, 0);

        const QList<QByteArray> jobs = printer.jobs(test.jobStarts.size());
        ASSERT_EQ(jobs.size(), test.jobStarts.size()) << test.name;
        for (qsizetype index = 0; index < jobs.size(); ++index) {
            // A pulse is compared in full so that a receipt following it in the same job would
            // fail; for a receipt, the beginning is enough to tell whether the drawer command is
            // there.
            if (test.jobStarts[index] == pulse) {
                EXPECT_EQ(jobs[index].toHex(' '), pulse.toHex(' ')) << test.name;
            } else {
                EXPECT_TRUE(jobs[index].startsWith(test.jobStarts[index])) << test.name << ": " << jobs[index].toHex(' ').toStdString();
            }
        }
        QStringList expected;
        for (const QString& suffix : test.opened)
            expected << ventes(sale.invoiceNumber + suffix);
        EXPECT_EQ(m_opened, expected) << test.name;
    }
}

TEST_F(SalePrintTest, without_receipt_printer_the_documents_are_saved_in_ventes_and_opened)
{
    useSettings(AutoPrint::none);
    // This number holds characters that file names cannot carry everywhere. Slash, colon and
    // asterisk each become an underscore: "FAC/2026:P01*42" is saved as "FAC_2026_P01_42".
    const Sale sale = sell(QStringLiteral("FAC/2026:P01*42"));

    afterCheckoutPrint(m_window.get(), context(), sale.id, 500);
    EXPECT_TRUE(m_opened.isEmpty()) << "nothing automatic with autoPrint none";

    // Asked for explicitly, so the documents are produced even though automatic printing is off.
    runSaleDocumentAction(m_window.get(), context(), sale.id, SaleDocumentAction::receipt, 500);
    runSaleDocumentAction(m_window.get(), context(), sale.id, SaleDocumentAction::invoice);
    const QStringList expected { ventes(QStringLiteral("FAC_2026_P01_42-ticket.pdf")), ventes(QStringLiteral("FAC_2026_P01_42-facture.pdf")) };
    EXPECT_EQ(m_opened, expected);
    for (const QString& path : expected) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    }

    m_opened.clear();
    useSettings(AutoPrint::invoice);
    afterCheckoutPrint(m_window.get(), context(), sale.id, 0);
    // The same path as before: saving the invoice a second time reuses its name and adds no number
    // to it.
    EXPECT_EQ(m_opened, QStringList { expected[1] });
}

TEST_F(SalePrintTest, a_document_that_no_program_opens_says_where_it_was_saved)
{
    // given a computer without a PDF viewer
    useSettings(AutoPrint::none);
    const Sale sale = sell(QStringLiteral("FAC-77"));
    // Takes the place of the hook from SetUp: it still records the path, but reports that nothing
    // could open the file.
    DesktopLauncher::recordInstead([this](const QUrl& target) {
        m_opened << target.toLocalFile();
        return false;
    });

    // when the A4 invoice is asked for
    clearNotices();
    runSaleDocumentAction(m_window.get(), context(), sale.id, SaleDocumentAction::invoice);

    // then the file is written and the cashier is told where
    const QString path = ventes(QStringLiteral("FAC-77-facture.pdf"));
    EXPECT_EQ(m_opened, QStringList { path });
    EXPECT_TRUE(QFile::exists(path));
    // Stops the test here if there is no notice, as the next check dereferences it.
    ASSERT_NE(Notices::current(), nullptr);
    EXPECT_EQ(Notices::current()->message(), QStringLiteral("Enregistré : ") + QDir::toNativeSeparators(path));
}

TEST_F(SalePrintTest, a_document_handed_to_the_desktop_still_says_where_it_was_saved)
{
    // given a desktop that takes the file, whether or not a viewer then shows it
    useSettings(AutoPrint::none);
    const Sale sale = sell(QStringLiteral("FAC-78"));
    // A successful hand-over tells that the desktop accepted the file, not that the user sees it,
    // so the notice must be the same as in the failing case.
    DesktopLauncher::recordInstead([this](const QUrl& target) {
        m_opened << target.toLocalFile();
        return true;
    });

    // when the A4 invoice is asked for
    clearNotices();
    runSaleDocumentAction(m_window.get(), context(), sale.id, SaleDocumentAction::invoice);

    // then the cashier is told where the file is all the same
    const QString path = ventes(QStringLiteral("FAC-78-facture.pdf"));
    EXPECT_EQ(m_opened, QStringList { path });
    ASSERT_NE(Notices::current(), nullptr);
    EXPECT_EQ(Notices::current()->message(), QStringLiteral("Enregistré : ") + QDir::toNativeSeparators(path));
}

TEST_F(SalePrintTest, a_failing_printer_says_why_and_offers_retry_then_pdf_and_the_sale_stays)
{
    // Obtains a free port and releases it at once, so the configured address has nothing listening
    // and the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    PrinterConfig config;
    config.connection = PrinterConnection::network;
    config.host = QStringLiteral("127.0.0.1");
    config.port = port;
    usePrinter(config);
    const Sale sale = sell();

    QStringList reasons;
    // The handlers are nested because the retry brings up a second dialog: its answer must be
    // registered before the retry button is clicked.
    answerNextDialog([&](QWidget* first) {
        reasons << first->findChild<QLabel*>(QStringLiteral("failureReason"))->text();
        answerNextDialog([&](QWidget* second) {
            reasons << second->findChild<QLabel*>(QStringLiteral("failureReason"))->text();
            second->findChild<QPushButton*>(QStringLiteral("savePdfButton"))->click();
        });
        first->findChild<QPushButton*>(QStringLiteral("retryButton"))->click();
    });
    printSale(m_window.get(), context(), sale.id, SalePrintKind::receipt, 500);

    // The receipt goes from a worker: the offers come when the printer has failed.
    EXPECT_TRUE(waitUntil([&] { return reasons.size() == 2 && !m_opened.isEmpty(); }));
    ASSERT_EQ(reasons.size(), 2) << "tried twice";
    EXPECT_TRUE(reasons[0].startsWith(QStringLiteral("Imprimante injoignable (127.0.0.1:%1)").arg(port))) << reasons[0].toStdString();
    EXPECT_EQ(m_opened, QStringList { ventes(sale.invoiceNumber + QStringLiteral("-ticket.pdf")) });
    // A failed print must leave the recorded sale untouched, payment status included.
    EXPECT_EQ(db().sales().findById(sale.id)->status, QStringLiteral("paid"));

    // Closing the offer leaves it at that.
    m_opened.clear();
    bool closed = false;
    // Answers a single dialog and refuses both offers; the flag tells the wait below that the
    // dialog really came up.
    answerNextDialog([&closed](QWidget* dialog) {
        closed = true;
        dialog->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    });
    printSale(m_window.get(), context(), sale.id, SalePrintKind::receipt);
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_TRUE(m_opened.isEmpty());
}

// Goes through the real dialog and a real SMTP exchange on loopback, so addressing, message text
// and attachment are checked as the server received them.
TEST_F(SalePrintTest, the_invoice_reaches_the_smtp_server_with_its_pdf_attached)
{
    std::unique_ptr<LoopbackSmtpServer> server;
    try {
        server = std::make_unique<LoopbackSmtpServer>(pathOf(QStringLiteral("inbox")), LoopbackSmtpServer::Options {});
    } catch (const std::exception& failure) {
        GTEST_SKIP() << "the loopback SMTP server cannot start here: " << failure.what();
    }
    EmailSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = server->port();
    settings.security = SmtpSecurity::none;
    settings.fromAddress = QStringLiteral("ventes@boutique.test");
    settings.fromName = QStringLiteral("Boutique");
    context().service<EmailService>().save(session(), settings);
    const Sale sale = sell();
    const SaleDetail detail = context().service<SalesService>().detail(session(), sale.id);

    QString recipients;
    QString message;
    // The ASSERT inside leaves just this handler, not the test; the values copied out are checked
    // after the call.
    answerNextDialog([&](QWidget* widget) {
        auto* dialog = qobject_cast<SendEmailDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        // The dialog gets its settings after it opens, so sending has to wait for them.
        EXPECT_TRUE(waitUntil([&] { return dialog->hasSettings(); }));
        // Read before sending, while the dialog and its fields surely exist.
        recipients = dialog->recipientsField()->text();
        message = dialog->messageField()->toPlainText();
        dialog->send();
    });
    emailInvoice(m_window.get(), context(), detail);

    EXPECT_EQ(recipients, QStringLiteral("jean@client.test"));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Bonjour Jean Mbarga,\n\nVeuillez trouver ci-joint votre facture ") + sale.invoiceNumber))
        << message.toStdString();
    std::vector<ReceivedMessage> received;
    // Delivery goes on after the dialog's call, so the server is polled until a message is there.
    EXPECT_TRUE(waitUntil([&] {
        received = server->messages();
        return !received.empty();
    }));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].subject, QStringLiteral("Facture ") + sale.invoiceNumber + QStringLiteral(" — ") + session().organization.name);
    ASSERT_EQ(received[0].attachments.size(), 1u);
    // The attachment carries the bare invoice number, unlike the saved file, whose name ends in
    // "-facture".
    EXPECT_EQ(received[0].attachments[0].fileName, sale.invoiceNumber + QStringLiteral(".pdf"));
    EXPECT_EQ(received[0].attachments[0].contentType, QStringLiteral("application/pdf"));
    EXPECT_TRUE(received[0].attachments[0].bytes.startsWith("%PDF"));
}

// Reads the prefilled dialog and closes it, so the test covers the template and the phone number
// without sending anything.
TEST_F(SalePrintTest, the_invoice_message_is_filled_for_whatsapp_or_sms)
{
    const Sale sale = sell();
    QString phone;
    QString text;
    answerNextDialog([&](QWidget* widget) {
        auto* dialog = qobject_cast<SendDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        phone = dialog->phoneField()->text();
        text = dialog->messageField()->toPlainText();
        dialog->closeButton()->click();
    });
    runSaleDocumentAction(m_window.get(), context(), sale.id, SaleDocumentAction::message);

    // The number is shown as the customer record holds it, spaces included and without a country
    // code.
    EXPECT_EQ(phone, QStringLiteral("677 11 22 33"));
    // The template's tidying may turn the amount's typographic spaces into plain ones.
    text.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
    // The name, shop, number, date and amount all come from the recorded sale; 17 500 is its
    // total, not one of its two payments.
    EXPECT_EQ(text, QStringLiteral("Bonjour Jean Mbarga, merci pour votre achat chez ") + session().organization.name
                        + QStringLiteral(". Facture ") + sale.invoiceNumber + QStringLiteral(" du ")
                        + sale.saleDate.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" : 17 500 FCFA. À bientôt !"));
}

// Covers both answers to the question about the reason: giving up must leave the drawer shut, and
// a reason must both open it and be recorded.
TEST_F(SalePrintTest, the_drawer_opened_by_hand_asks_a_reason_and_is_audited)
{
    LoopbackPrinter printer;
    PrinterConfig config;
    config.connection = PrinterConnection::network;
    config.host = QStringLiteral("127.0.0.1");
    config.port = printer.port();
    config.drawerOnCash = false; // opening by hand does not depend on it
    usePrinter(config);

    // Registered before the call, because the question comes up during it.
    answerNextDialog([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click(); });
    openCashDrawer(m_window.get(), context());
    EXPECT_TRUE(printer.jobs(0).isEmpty()) << "cancelled: nothing sent";

    answerNextDialog([](QWidget* dialog) {
        // The text is padded with blanks; the audit check below looks for the word inside the
        // stored values.
        dialog->findChild<QLineEdit*>(QStringLiteral("promptField"))->setText(QStringLiteral("  monnaie  "));
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    openCashDrawer(m_window.get(), context());
    const QList<QByteArray> jobs = printer.jobs(1);
    ASSERT_EQ(jobs.size(), 1);
    // The whole job is compared: reset, code page and pulse, with no text that would feed paper.
    EXPECT_EQ(jobs[0].toHex(' '), QByteArray::fromHex("1b401b74131b700019fa").toHex(' '));
    // Sent from a worker, which records the opening once the printer has the pulse.
    EXPECT_TRUE(waitUntil([&] {
        return count(QStringLiteral("audit_logs"), QStringLiteral("action = 'cash_drawer_opened' AND new_values LIKE '%monnaie%'"))
            == 1;
    }));
}
