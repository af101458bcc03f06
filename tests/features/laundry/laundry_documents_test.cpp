// What a deposit prints: the receipt read back by poppler, the labels on a network labels printer
// in each of its languages, on the spooler's raw queue, or as the PDF sheet without a printer.

#include "laundry_ui_test.h"

#include "support/loopback/loopback_cups_scheduler.h"

#include "features/laundry/export/laundry_documents.h"
#include "features/printing/data/receipt_printer_service.h"

#include "core/utils/calendar_day.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <cups/cups.h>

namespace {

// A labels printer reached by its address: every connection is one job.
class LoopbackLabelPrinter
{
public:
    // Stores each connection's bytes under its own index in m_jobs, with m_open telling at the
    // same index whether the sender is still connected.
    LoopbackLabelPrinter()
    {
        // No port is given, so the system picks a free one; port() must be read to reach this
        // printer.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so all of them are taken.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // The slots keep this index rather than a reference to the array, since a later
                // append may move the list's elements.
                const qsizetype job = m_jobs.size();
                m_jobs.append(QByteArray());
                m_open.append(true);
                // TCP may split a job anywhere, so each part is added to what has already come.
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, job] { m_jobs[job] += socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::disconnected, [this, socket, job] {
                    // Reads what is left before the job is marked closed, otherwise jobs() could
                    // return it without its end.
                    m_jobs[job] += socket->readAll();
                    m_open[job] = false;
                    // The socket is the sender of the signal being handled, so it is deleted
                    // later, from the event loop.
                    socket->deleteLater();
                });
            }
        });
    }
    int port() const { return m_server.serverPort(); }
    // Waits for at least this many jobs and for every connection to be closed, so no job is
    // returned half received. When the time runs out it returns what there is, so callers check
    // the size before reading.
    QList<QByteArray> jobs(qsizetype count)
    {
        waitUntil([&] { return m_jobs.size() >= count && !m_open.contains(true); },
                  count == 0 ? std::chrono::milliseconds(300) : std::chrono::seconds(10));
        return m_jobs;
    }

private:
    QTcpServer m_server;
    QList<QByteArray> m_jobs;
    QList<bool> m_open;
};

// The texts a label job prints, read back per language: the quoted arguments of TSPL commands,
// the field data of ZPL, the printable runs of ESC/POS.
QStringList printedTexts(const QByteArray& job, LabelLanguage language)
{
    QStringList texts;
    // Latin-1 turns each byte into one character, so the binary bytes of ESC/POS neither fail nor
    // swallow their neighbours.
    const QString text = QString::fromLatin1(job);
    if (language == LabelLanguage::tspl) {
        // Takes every quoted argument, font names included, so callers search the list for a text
        // instead of comparing the whole of it.
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
        for (auto match = quoted.globalMatch(text); match.hasNext();)
            texts << match.next().captured(1);
    } else if (language == LabelLanguage::zpl) {
        // The lazy match stops at the first ^FS; a greedy one would run several fields of a line
        // into one text.
        static const QRegularExpression field(QStringLiteral("\\^FD(.*?)\\^FS"));
        for (auto match = field.globalMatch(text); match.hasNext();)
            texts << match.next().captured(1);
    } else {
        // Runs under four characters are dropped, as command bytes are often printable by chance.
        // Such a byte can still cling to a longer run, another reason for callers to search within
        // the texts.
        static const QRegularExpression printable(QStringLiteral("[\\x20-\\x7e]{4,}"));
        for (auto match = printable.globalMatch(text); match.hasNext();)
            texts << match.next().captured(0).trimmed();
    }
    return texts;
}

// Gives the tests a stored deposit as the documents need it and a way to choose the labels
// printer. The printing itself goes through the same functions as the screens, with the result
// read from the PDF, the socket or the queue's file.
class LaundryDocumentsTest : public LaundryUiTest
{
protected:
    // Reads the deposit back with its customer, pieces and sale. The result is dereferenced
    // unchecked, so the deposit must belong to the session's shop.
    LaundryOrderView view(const LaundryOrder& created)
    {
        return *laundry().orderView(session().establishment.id, created.id);
    }

    // Saves the printer under the labels role, replacing the previous choice. The port matters to
    // a network printer and the name to a spooler queue; the defaults fill whichever a test does
    // not need.
    void useLabelsPrinter(PrinterConnection connection, LabelLanguage language, int port = 9100, const QString& name = {})
    {
        PrinterConfig labels;
        labels.connection = connection;
        labels.host = QStringLiteral("127.0.0.1");
        labels.port = port;
        labels.printerName = name;
        labels.labelLanguage = language;
        context().service<ReceiptPrinterService>().save(session(), labels, PrinterRole::labels);
    }
};

// Two shirts and a suit make 2000 + 5000 = 7000; with 3000 paid, 4000 is left. These are the three
// amounts looked for in the PDF.
TEST_F(LaundryDocumentsTest, ReceiptListsEveryPieceWithTotalsAndConditions)
{
    // The delivery mode is left at its default, a pick-up, and an address is given all the same to
    // show that the receipt leaves it out.
    LaundryDraft draft { .customerId = m_awa.id, .promisedDay = QStringLiteral("2030-01-10"),
                         .items = { { .productId = m_shirt, .quantity = 2, .color = QStringLiteral("Bleu") },
                                    { .productId = m_suit, .quantity = 1, .remarks = QStringLiteral("Tache de vin") } },
                         .deliveryAddress = QStringLiteral("Rue typée mais ignorée"), .notes = QStringLiteral("Amidon léger"),
                         .payments = { { .paymentMethodId = m_cash, .amount = 3000, .affectsCash = true } } };
    const LaundryOrder created = laundry().createOrder(session(), draft);
    const LaundryOrderView shown = view(created);

    // The window is the widget's parent and deletes it, so no test frees it.
    auto* screen = new QWidget(m_window.get());
    m_window->layout()->addWidget(screen);
    const std::optional<QString> written = printLaundryReceipt(screen, context(), shown);
    const QString path = pathOf(QStringLiteral("home/Documents/OStrel/Pressing/Depot ") + created.reference + QStringLiteral(".pdf"));
    ASSERT_EQ(written, std::optional<QString>(path));
    // The file is opened once, right after being written.
    EXPECT_EQ(m_opened, QStringList { path });

    const QString text = pdfText(path);
    const QString ref = created.reference;
    // Built from the stored receipt time, since the hour of the test is not known in advance.
    const QString received = QStringLiteral("Déposé le ") + created.receivedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    // A piece's line is its tag followed by what tells it apart, the colour for the shirts and the
    // remark for the suit.
    for (const QString& expected :
         { ref, received, QStringLiteral("Retrait prévu le 10/01/2030"), QStringLiteral("Awa Ndiaye"), QStringLiteral("+237 690 11 22 33"),
           QStringLiteral("En boutique, sur présentation de ce reçu"), QStringLiteral("3 pièce(s)"),
           ref + QStringLiteral("-01 · Bleu"), ref + QStringLiteral("-02 · Bleu"), ref + QStringLiteral("-03 · Tache de vin"),
           QStringLiteral("Total TTC"), readMoney(7000), QStringLiteral("Payé"), readMoney(3000), QStringLiteral("Reste à payer"), readMoney(4000),
           QStringLiteral("Amidon léger"), QStringLiteral("Les articles non retirés dans les 90 jours"),
           QStringLiteral("Pour le pressing"), QStringLiteral("Signature du client") })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Rue typée"))) << "a pick-up prints no address";
    // Totals come in their order.
    EXPECT_LT(text.indexOf(QStringLiteral("Total TTC")), text.indexOf(QStringLiteral("Payé")));
    // indexOf gives -1 for a missing text, but the loop above has already checked that these are
    // all present.
    EXPECT_LT(text.indexOf(QStringLiteral("Payé")), text.indexOf(QStringLiteral("Reste à payer")));
    // The title and the page count come from the PDF's own information, which the extracted text
    // does not hold.
    const QString info = pdfInfo(path);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Reçu de dépôt ") + QRegularExpression::escape(ref))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();

    // Printed again, the file is replaced.
    ASSERT_TRUE(printLaundryReceipt(screen, context(), shown).has_value());
    // The same path opened twice: the second print writes no copy under another name.
    EXPECT_EQ(m_opened, (QStringList { path, path }));
}

// Checks the document and the labels as data, before any PDF or printer, for a customer who has a
// name only.
TEST_F(LaundryDocumentsTest, ReceiptAndTagsOfADeliveryToACustomerWithoutContacts)
{
    LaundryDraft draft { .customerId = m_paul.id, .promisedDay = QStringLiteral("2030-01-10"),
                         .items = { { .productId = m_duvet, .quantity = 1 }, { .productId = m_shirt, .quantity = 1, .color = QStringLiteral("Noir") } },
                         .deliveryMode = DeliveryMode::delivery, .deliveryAddress = QStringLiteral("Bastos, villa 4") };
    const LaundryOrderView shown = view(laundry().createOrder(session(), draft));
    const BusinessDocument document = laundryReceiptDocument(shown, session().currency(), false);
    // Asserted before the blocks are read by index: the customer comes first, then the delivery.
    ASSERT_EQ(document.blocks.size(), 2);
    QStringList client;
    // Contact lines without a value are empty optionals. Skipping them leaves the name alone.
    for (const std::optional<QString>& line : document.blocks[0].lines)
        if (line)
            client << *line;
    EXPECT_EQ(client, QStringList { QStringLiteral("Paul Eto") });
    EXPECT_EQ(document.blocks[1].title, QStringLiteral("Livraison"));
    EXPECT_EQ(document.blocks[1].lines.first(), std::optional<QString>(QStringLiteral("Bastos, villa 4")));
    EXPECT_EQ(document.lines[0].detail, std::optional<QString>(shown.items[0].tagCode)); // no colour, no remarks

    const QString ref = shown.order.reference;
    // The whole list is compared, so the labels must follow the order of the pieces. The separator
    // appears only when there is a colour, and the stored 2030-01-10 is printed as 10/01/2030.
    EXPECT_EQ(laundryTagLabels(shown),
              (QList<TagLabel> { { ref + QStringLiteral("-01"), QStringLiteral("Paul Eto"),
                                   { QStringLiteral("Couette"), QStringLiteral("Retrait le 10/01/2030") } },
                                 { ref + QStringLiteral("-02"), QStringLiteral("Paul Eto"),
                                   { QStringLiteral("Chemise · Noir"), QStringLiteral("Retrait le 10/01/2030") } } }));
}

// No labels printer is saved in this test, which is what sends the tags to a PDF sheet.
TEST_F(LaundryDocumentsTest, WithoutALabelsPrinterTheTagsBecomeASheet)
{
    const LaundryOrderView shown = view(deposit(m_awa, 3, 0));
    auto* screen = new QWidget(m_window.get());
    m_window->layout()->addWidget(screen);
    printLaundryLabels(screen, context(), shown);
    const QString path = pathOf(QStringLiteral("home/Documents/OStrel/Pressing/Étiquettes ") + shown.order.reference + QStringLiteral(".pdf"));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(m_opened, QStringList { path });
    const QString text = pdfText(path);
    // All three pieces must have their tag on the sheet, not just the first.
    for (const LaundryItem& item : shown.items)
        EXPECT_TRUE(text.contains(item.tagCode)) << item.tagCode.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Retrait le 10/01/2030")));
}

// The same two pieces are printed once per language, and each job is read back with the rules of
// that language.
TEST_F(LaundryDocumentsTest, NetworkLabelsPrinterGetsOneLabelPerPieceInItsLanguage)
{
    const LaundryOrderView shown = view(deposit(m_awa, 2, 0));
    auto* screen = new QWidget(m_window.get());
    m_window->layout()->addWidget(screen);
    for (LabelLanguage language : { LabelLanguage::tspl, LabelLanguage::zpl, LabelLanguage::escpos }) {
        SCOPED_TRACE(static_cast<int>(language));
        // A new printer at each turn starts with no jobs and its own port, so its count concerns
        // this language alone.
        LoopbackLabelPrinter printer;
        useLabelsPrinter(PrinterConnection::network, language, printer.port());
        printLaundryLabels(screen, context(), shown);
        const QList<QByteArray> jobs = printer.jobs(1);
        // Both labels travel in one job, over a single connection.
        ASSERT_EQ(jobs.size(), 1);
        const QStringList texts = printedTexts(jobs.front(), language);
        for (const LaundryItem& item : shown.items)
            EXPECT_TRUE(texts.filter(item.tagCode).size() >= 1) << item.tagCode.toStdString() << " in " << texts.join('|').toStdString();
        // Twice at least, once per label: the customer and the day are repeated on every piece.
        EXPECT_TRUE(texts.filter(QStringLiteral("Awa Ndiaye")).size() >= 2) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.filter(QStringLiteral("Retrait le 10/01/2030")).size() >= 2) << texts.join('|').toStdString();
        EXPECT_TRUE(waitUntil([] { return noticeText() == QStringLiteral("2 étiquette(s) envoyée(s) à l'imprimante."); }))
            << noticeText().toStdString();
        // The next turn expects the very same message; left in place, this one would satisfy its
        // wait before anything was sent.
        clearNotices();
    }
    EXPECT_TRUE(m_opened.isEmpty()) << "no PDF instead";
}

TEST_F(LaundryDocumentsTest, SpoolerLabelsPrinterTakesTheJobUnderTheDepositsName)
{
    // Lets group and others read and enter the test folder: a scheduler process under another
    // account could not otherwise reach the files beneath it.
    QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                               | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // Declared outside the try block so that the scheduler lives until the test ends.
    std::unique_ptr<LoopbackCupsScheduler> scheduler;
    try {
        scheduler = std::make_unique<LoopbackCupsScheduler>(pathOf(QStringLiteral("cups")));
    } catch (const std::exception& failure) {
        // A machine where the scheduler cannot start skips the test instead of failing it.
        GTEST_SKIP() << "the private CUPS scheduler cannot start here: " << failure.what();
    }
    // Set in two ways, before anything is printed: the environment reaches other threads and child
    // processes, while cupsSetServer changes the server for the current thread even if CUPS has
    // already read its settings.
    qputenv("CUPS_SERVER", scheduler->server().toUtf8());
    cupsSetServer(scheduler->server().toUtf8().constData());
    const QString output = pathOf(QStringLiteral("labels.prn"));
    // The queue writes what it receives to a file, where the raw job can be read back.
    scheduler->addFileQueue(QStringLiteral("ETIQ"), output);
    // This connection kind addresses a spooler queue by its name, here the CUPS queue just added.
    useLabelsPrinter(PrinterConnection::windows, LabelLanguage::tspl, 9100, QStringLiteral("ETIQ"));

    const LaundryOrderView shown = view(deposit(m_awa, 2, 0));
    auto* screen = new QWidget(m_window.get());
    m_window->layout()->addWidget(screen);
    printLaundryLabels(screen, context(), shown);
    EXPECT_TRUE(waitUntil([] { return noticeText() == QStringLiteral("2 étiquette(s) envoyée(s) à l'imprimante."); }))
        << noticeText().toStdString();
    QByteArray printed;
    // The notice can come before the scheduler has written its file, so the file is opened afresh
    // at each try and counts as empty while it does not exist. PRINT is the TSPL command that
    // prints a label, so it comes after the label's texts.
    EXPECT_TRUE(waitUntil([&] {
        QFile file(output);
        printed = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return printed.contains("PRINT");
    }));
    const QStringList texts = printedTexts(printed, LabelLanguage::tspl);
    for (const LaundryItem& item : shown.items)
        EXPECT_FALSE(texts.filter(item.tagCode).isEmpty()) << item.tagCode.toStdString();
    // A printer that took the job leaves no reason for the PDF sheet.
    EXPECT_TRUE(m_opened.isEmpty());
}

} // namespace
