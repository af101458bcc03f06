// Kitchen and bar tickets for the people who prepare them: the ESC/POS layout at 48 and 32
// columns, the routing of a ticket to its stations and printers (received by a loopback TCP
// listener standing for the printers), the PDFs saved when no printer is set (read back with
// poppler), and a failing first station stopping the next.

#include "printer_listener.h"
#include "restaurant_ui_test.h"

#include "features/restaurant/export/kitchen_ticket_escpos.h"
#include "features/restaurant/presentation/restaurant_print.h"

#include "features/printing/data/print_settings_service.h"
#include "features/printing/data/receipt_printer_service.h"

#include "shared/documents/document_readers.h"
#include "support/loopback/loopback_cups_scheduler.h"
#include "support/wait.h"

#include <QRegularExpression>
#include <QTcpServer>

#include <cups/cups.h>

#include <memory>

namespace {

// Follows a kitchen ticket from the order to what a printer or a PDF holds. The layout tests hand
// a KitchenTicketView straight to kitchenTicketEscPos() and compare a readable transcript of the
// bytes. The others store printers by role, send an order and call printKitchenTickets(), then
// look at what the listeners received, the documents listed in m_opened and the notice shown. Bar
// categories and printers have to be stored before that call, since they decide where each part of
// the ticket goes.
class KitchenPrintTest : public RestaurantUiTest
{
protected:
    // Points at a listener on this machine; a test passes autoPrint false to see a printer left
    // out of automatic printing.
    PrinterConfig network(int port, bool autoPrint = true) const
    {
        PrinterConfig config;
        config.connection = PrinterConnection::network;
        config.host = QStringLiteral("127.0.0.1");
        config.port = port;
        config.autoPrint = autoPrint;
        return config;
    }

    void usePrinter(PrinterRole role, const PrinterConfig& config)
    {
        context().service<ReceiptPrinterService>().save(session(), config, role);
    }

    // T1, 4 covers: steak "sans oignons", two sodas (and bread when asked), sent as ticket 1.
    KitchenTicketView sendT1(bool withBread = false)
    {
        const RestaurantOrder order = service().openOrder(session(), 4, m_t1);
        // The notes carry spaces on purpose. " sans oignons " is printed trimmed, and the blank
        // note of the first soda counts as none, so both sodas merge into "2 x Soda" and the
        // ticket has 2 lines, not 3.
        service().addItem(session(), order.id, m_steak, QStringLiteral(" sans oignons "));
        service().addItem(session(), order.id, m_soda, QStringLiteral("   "));
        service().addItem(session(), order.id, m_soda);
        if (withBread)
            service().addItem(session(), order.id, m_bread);
        const RestaurantKitchenTicket ticket = *service().sendToKitchen(session(), order.id);
        m_orderNumber = order.orderNumber;
        // The view holds the lines of all stations; a test that wants one station's part leaves
        // the split to printKitchenTickets().
        return service().kitchenTicket(ticket.id, KitchenStation::all);
    }

    void TearDown() override
    {
        // Set only by the spooler test. The variable is removed so that later tests do not look
        // for a scheduler that has gone, and the scheduler is stopped before the base class clears
        // up.
        if (m_scheduler) {
            qunsetenv("CUPS_SERVER");
            m_scheduler.reset();
        }
        RestaurantUiTest::TearDown();
    }

    QString m_orderNumber;
    std::unique_ptr<LoopbackCupsScheduler> m_scheduler;
};

TEST_F(KitchenPrintTest, TheTicketLayoutOn48Columns)
{
    const KitchenTicketView view = sendT1();
    // The rows fill 48 columns exactly: 40 for the order plus 8 for " 4 couv.", and 37 for the
    // date plus 11 for " Awa Diallo". With pc858 the degree sign is a single byte, which the
    // transcript writes as \xF8.
    const QString expected =
        QStringLiteral("{init}{page 19}{align 1}Boutique Awa\n"
                       "{bold 1}BON DE CUISINE n\\xF8 1\n{bold 0}"
                       "{bold 1}{size 11}Table T1\n{size 00}{bold 0}"
                       "{align 0}")
        + QStringLiteral("Cde CMD-2026-P01-000001").leftJustified(40) + QStringLiteral(" 4 couv.\n")
        + QStringLiteral("19/06 20:15").leftJustified(37) + QStringLiteral(" Awa Diallo\n") + QString(48, QLatin1Char('='))
        + QStringLiteral("\n{bold 1}{size 01}1 x Steak frites\n{size 00}{bold 0}"
                         "   >> sans oignons\n"
                         "{bold 1}{size 01}2 x Soda\n{size 00}{bold 0}")
        + QString(48, QLatin1Char('=')) + QStringLiteral("\n{align 1}2 ligne(s)\n{feed 1}{cut}");
    EXPECT_EQ(transcript(kitchenTicketEscPos(view, EscPosCharset::pc858, 48, true, QStringLiteral("Boutique Awa"),
                                             KitchenStation::all)),
              expected);
}

TEST_F(KitchenPrintTest, TheTicketLayoutOn32ColumnsWrapsTheLabelAt16)
{
    // Renamed before the ticket is sent, so the view carries the long label. At double width 32
    // columns hold 16 characters: "Table Terrasse" takes 14, and " nord" would make 19, so the
    // rest moves to the next line.
    service().updateTable(session(), m_t1, QStringLiteral("Terrasse nord 12"), 4, std::nullopt);
    KitchenTicketView view = sendT1();
    // Emptied by hand to reach two edge cases: a ticket without lines prints a sentence and "0
    // ligne(s)", and without a sender the date stands alone, with no padding after it.
    view.items.clear();
    view.sentBy.reset();
    const QString expected =
        QStringLiteral("{init}{align 1}Grill\n"
                       "{bold 1}BON DE BAR no 1\n{bold 0}"
                       "{bold 1}{size 11}Table Terrasse\nnord 12\n{size 00}{bold 0}"
                       "{align 0}")
        + QStringLiteral("Cde CMD-2026-P01-000001").leftJustified(24) + QStringLiteral(" 4 couv.\n")
        + QStringLiteral("19/06 20:15\n") + QString(32, QLatin1Char('='))
        + QStringLiteral("\nAucune ligne pour ce poste.\n") + QString(32, QLatin1Char('='))
        + QStringLiteral("\n{align 1}0 ligne(s)\n{feed 1}");
    // The ascii charset writes "no 1" for the number sign and sends no code page command, and the
    // false argument leaves out the cut at the end.
    EXPECT_EQ(transcript(kitchenTicketEscPos(view, EscPosCharset::ascii, 32, false, QStringLiteral("Grill"), KitchenStation::bar)),
              expected);
}

// Where one ticket goes, by bar categories, printer roles and automatic printing.
TEST_F(KitchenPrintTest, TicketsGoToTheirStationsPrinters)
{
    // One row of the routing table: the settings and the content of an order, then the jobs
    // expected at each printer and the endings of the PDFs expected, in opening order.
    struct Case {
        const char* name;
        bool bar;              // drinks are a bar category
        bool withBread;        // the ticket also holds bread
        bool kitchenOnly;      // the ticket holds the steak alone
        std::optional<PrinterConfig> kitchen, barPrinter, receipt;  // absent: left as stored by default
        bool automatic;
        int kitchenJobs, barJobs, receiptJobs;
        QStringList pdfs;
    };
    // The listeners come before the table because their ports go into its configurations. They
    // live through all the cases, while the expected counts are those of one case.
    PrinterListener kitchenListener;
    PrinterListener barListener;
    PrinterListener receiptListener;
    const PrinterConfig none;  // connection none
    PrinterConfig inherit;
    inherit.connection = PrinterConnection::inherit;
    // Two rules show only when cases are compared. A kitchen ticket that inherits the receipt
    // printer is printed automatically even though that printer has autoPrint off, while autoPrint
    // off on the kitchen printer itself holds it back. Without any printer, a manual print saves
    // PDFs but an automatic one does nothing.
    const std::vector<Case> cases {
        { "no bar category: one ticket on the kitchen printer", false, false, false, network(kitchenListener.port()),
          std::nullopt, std::nullopt, false, 1, 0, 0, {} },
        { "kitchen-only ticket: the bar is skipped", true, false, true, network(kitchenListener.port()),
          network(barListener.port()), std::nullopt, false, 1, 0, 0, {} },
        { "both stations on their own printers", true, true, false, network(kitchenListener.port()),
          network(barListener.port()), std::nullopt, true, 1, 1, 0, {} },
        { "kitchen on inherit prints on the receipt printer", false, false, false, inherit, std::nullopt,
          network(receiptListener.port(), false), true, 0, 0, 1, {} },
        { "automatic without a printer: nothing at all", true, true, false, inherit, inherit, none, true, 0, 0, 0, {} },
        { "automatic off on the kitchen printer", false, false, false, network(kitchenListener.port(), false),
          std::nullopt, std::nullopt, true, 0, 0, 0, {} },
        { "no printer, no bar: one PDF", false, false, false, inherit, inherit, none, false, 0, 0, 0,
          { QStringLiteral("-bon1.pdf") } },
        { "no printer, bar: a PDF per station", true, true, false, inherit, inherit, none, false, 0, 0, 0,
          { QStringLiteral("-bon1-cuisine.pdf"), QStringLiteral("-bon1-bar.pdf") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service().setBarCategories(session(), c.bar ? QStringList { m_drinks } : QStringList {});
        // All three roles are stored in every case, so no printer is carried over from the case
        // before. An absent kitchen or bar printer becomes inherit, an absent receipt printer
        // none.
        usePrinter(PrinterRole::kitchen, c.kitchen.value_or(inherit));
        usePrinter(PrinterRole::bar, c.barPrinter.value_or(inherit));
        usePrinter(PrinterRole::receipt, c.receipt.value_or(none));
        // A new order per case makes its ticket number 1 again, which is why the expected names
        // say "-bon1".
        const RestaurantOrder order = service().openOrder(session(), 2, std::nullopt);
        service().addItem(session(), order.id, m_steak);
        if (!c.kitchenOnly)
            service().addItem(session(), order.id, m_soda);
        if (c.withBread)
            service().addItem(session(), order.id, m_bread);
        const RestaurantKitchenTicket ticket = *service().sendToKitchen(session(), order.id);
        // Forgets the PDFs opened by the previous case.
        m_opened.clear();
        printKitchenTickets(m_window.get(), context(), ticket.id, c.automatic);
        // No case may raise a notice, not even those in which nothing is printed.
        EXPECT_EQ(noticeText(), QString());
        // Kept in locals because the content checks below read the same jobs as the count.
        const std::vector<QByteArray> kitchenJobs = kitchenListener.jobs();
        const std::vector<QByteArray> barJobs = barListener.jobs();
        EXPECT_EQ(int(kitchenJobs.size()), c.kitchenJobs);
        EXPECT_EQ(int(barJobs.size()), c.barJobs);
        EXPECT_EQ(int(receiptListener.jobs().size()), c.receiptJobs);
        if (!kitchenJobs.empty()) {
            EXPECT_TRUE(transcript(kitchenJobs[0]).contains(QStringLiteral("BON DE CUISINE")));
            EXPECT_TRUE(transcript(kitchenJobs[0]).contains(QStringLiteral("1 x Steak frites")));
            // The soda is on the kitchen ticket only if it was ordered and drinks are not a bar
            // category: true in the first case, false when both stations print.
            EXPECT_EQ(transcript(kitchenJobs[0]).contains(QStringLiteral("Soda")), !c.bar && !c.kitchenOnly);
        }
        if (!barJobs.empty()) {
            EXPECT_TRUE(transcript(barJobs[0]).contains(QStringLiteral("BON DE BAR")));
            EXPECT_FALSE(transcript(barJobs[0]).contains(QStringLiteral("Steak")));
        }
        QStringList expected;
        // The order number is known only now, so the full paths are put together here from the
        // endings.
        for (const QString& suffix : c.pdfs)
            expected << documents(order.orderNumber + suffix);
        EXPECT_EQ(m_opened, expected);
    }
}

TEST_F(KitchenPrintTest, SavedTicketsAre80MillimetresWide)
{
    SKIP_WITHOUT_READER("pdftotext");
    SKIP_WITHOUT_READER("pdfinfo");
    service().setBarCategories(session(), { m_drinks });
    // With bread the kitchen has 2 lines, steak and bread, which is the "2 ligne(s)" looked for
    // below; the sodas go to the bar.
    const KitchenTicketView view = sendT1(true);
    printKitchenTickets(m_window.get(), context(), view.ticket.id);
    // One PDF per station, the kitchen first and the bar second; the indexes below depend on that
    // order.
    ASSERT_EQ(m_opened.size(), 2);
    const auto info = DocumentReaders::run(QStringLiteral("pdfinfo"), { m_opened[1] });
    // 80 mm is 226.77 pt.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x")).match(info.out);
    // The pattern captures the number before the "x", which is the width; the height depends on
    // the content and is not checked.
    ASSERT_TRUE(size.hasMatch()) << info.out.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), 226.77, 0.1) << info.out.toStdString();
    // The dash makes pdftotext write to its standard output, where the text is read from, instead
    // of to a file.
    const QString kitchen = DocumentReaders::run(QStringLiteral("pdftotext"), { m_opened[0], QStringLiteral("-") }).out;
    const QString bar = DocumentReaders::run(QStringLiteral("pdftotext"), { m_opened[1], QStringLiteral("-") }).out;
    for (const QString& text : { QStringLiteral("BON DE CUISINE n° 1"), QStringLiteral("Table T1"), QStringLiteral("Steak frites"),
                                 QStringLiteral("» sans oignons"), QStringLiteral("Pain"), QStringLiteral("2 ligne(s)"),
                                 QStringLiteral("Commande ") + m_orderNumber + QStringLiteral(" · 4 couvert(s)"),
                                 QStringLiteral("Envoyé le 19/06/2026 20:15 · Awa Diallo") })
        EXPECT_TRUE(kitchen.contains(text)) << text.toStdString() << "\n" << kitchen.toStdString();
    EXPECT_TRUE(bar.contains(QStringLiteral("BON DE BAR n° 1")));
    EXPECT_TRUE(bar.contains(QStringLiteral("Soda")));
    EXPECT_FALSE(bar.contains(QStringLiteral("Steak")));
}

// The kitchen printer installed in the system: a raw queue of the private CUPS scheduler that
// prints to a file. On 58 mm paper without configured columns the ticket has 32.
TEST_F(KitchenPrintTest, TheSpoolerReceivesTheTicketOn32Columns)
{
    // Lets other users read and enter the folder while only the owner can write, as the
    // scheduler's programs may run under another account.
    QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                               | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    try {
        m_scheduler = std::make_unique<LoopbackCupsScheduler>(pathOf(QStringLiteral("cups")));
    } catch (const std::exception& failure) {
        // A machine where the scheduler cannot start skips the test instead of failing it;
        // m_scheduler is then still empty and TearDown leaves CUPS alone.
        GTEST_SKIP() << "the private CUPS scheduler cannot start here: " << failure.what();
    }
    qputenv("CUPS_SERVER", m_scheduler->server().toUtf8());
    // cupsSetServer() applies to the calling thread only, so the environment variable is set as
    // well for CUPS calls made from another thread.
    cupsSetServer(m_scheduler->server().toUtf8().constData());
    const QString output = pathOf(QStringLiteral("kitchen.prn"));
    m_scheduler->addFileQueue(QStringLiteral("KITCHEN-80"), output);
    PrinterConfig config;
    config.connection = PrinterConnection::windows;
    config.printerName = QStringLiteral("KITCHEN-80");
    usePrinter(PrinterRole::kitchen, config);
    // Loads the stored settings and changes just the paper width, so that saving keeps the other
    // values.
    PrintSettings settings = context().service<PrintSettingsService>().load(m_shop);
    settings.receiptWidth = ReceiptWidth::mm58;
    context().service<PrintSettingsService>().save(session(), settings);

    const KitchenTicketView view = sendT1();
    printKitchenTickets(m_window.get(), context(), view.ticket.id, true);
    EXPECT_EQ(noticeText(), QString());
    // Built with the same layout function as the ticket itself, so this comparison checks the
    // width chosen and the way through the spooler; the wording is covered by the layout tests.
    const QByteArray expected =
        kitchenTicketEscPos(view, EscPosCharset::pc858, 32, true, session().organization.name, KitchenStation::all);
    QByteArray bytes;
    // The queue writes the file in its own time: it may be missing or still partial, so it is read
    // again until it has the expected length. The result is not checked here because the
    // comparison below fails with the bytes that did arrive.
    waitUntil([&] {
        QFile file(output);
        bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return bytes.size() >= expected.size();
    });
    // Compared as spaced hexadecimal so that a difference can be read in the failure message.
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
    EXPECT_TRUE(transcript(bytes).contains(QString(32, QLatin1Char('=')) + QStringLiteral("\n")));
}

TEST_F(KitchenPrintTest, AFailedFirstStationStopsTheNext)
{
    int closedPort = 0;
    {
        QTcpServer probe;
        // Port 0 lets the system choose a free port. The probe closes at the end of the block,
        // which leaves a port number on which nobody listens, so the connection is refused.
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    PrinterListener barListener;
    service().setBarCategories(session(), { m_drinks });
    usePrinter(PrinterRole::kitchen, network(closedPort));
    usePrinter(PrinterRole::bar, network(barListener.port()));
    // The ticket has a steak and sodas, so the bar would have its own part to print; an empty bar
    // listener therefore means that printing stopped.
    const KitchenTicketView view = sendT1();
    printKitchenTickets(m_window.get(), context(), view.ticket.id);
    // Only the beginning is compared, as further text may follow the address.
    EXPECT_TRUE(noticeText().startsWith(QStringLiteral("Imprimante injoignable (127.0.0.1:%1)").arg(closedPort)))
        << noticeText().toStdString();
    EXPECT_TRUE(barListener.jobs().empty());
}

} // namespace
