#include "core/errors/failures.h"
#include "core/platform/raw_spooler.h"
#include "core/printing/escpos.h"
#include "core/printing/printer_transport.h"
#include "support/loopback/loopback_cups_scheduler.h"
#include "support/temp_folder_test.h"
#include "support/refusals.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

namespace {

// Mixes accented text, styles, a barcode, the drawer pulse and the cut. The drawer command holds a
// zero byte and the accents lie above 7F, so a transport that treated the data as text would be
// caught.
QByteArray sampleReceipt()
{
    EscPosBuilder builder(EscPosCharset::pc858, 32);
    builder.text(QStringLiteral("Boutique Élégance"), { .align = EscPosAlign::center, .bold = true, .doubleHeight = true });
    builder.divider();
    builder.row(QStringLiteral("Savon × 2"), QStringLiteral("3 000\u202FFCFA"));
    builder.row(QStringLiteral("Total"), QStringLiteral("3 000\u202FFCFA"), { .bold = true });
    builder.barcode128(QStringLiteral("VTE-2026-A1-000042"), 48, 384);
    builder.openDrawer(2);
    builder.feed();
    builder.cut();
    return builder.build();
}

// A socket listening on 127.0.0.1 at a free port, written to `port`.
int listenOnLoopback(int* port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-filled, so the port is 0 and the system picks a free one at bind; getsockname then
    // reads back which. The socket already listens on return, so a client may connect before
    // accept is called.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return listener;
}

// A raw-printer stand-in on 127.0.0.1: accepts one connection on its own thread and keeps every
// byte until the client closes.
class ReadingPrinter final
{
public:
    // The socket must listen before the thread starts, because the thread uses m_listener at once.
    ReadingPrinter()
    {
        m_listener = listenOnLoopback(&m_port);
        m_thread = std::thread([this] {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            char buffer[4096];
            // Reading ends at 0, when the client closes, or at a negative result on error.
            for (ssize_t n; (n = ::read(connection, buffer, sizeof buffer)) > 0;)
                m_received.append(buffer, n);
            ::close(connection);
        });
    }
    ~ReadingPrinter()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        // Shutting the listener down releases an accept still waiting when no client ever came.
        // The thread is no longer joinable if received() was called, and joining it twice would
        // throw.
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }
    // Waits for the client to close, then gives what it sent.
    QByteArray received()
    {
        // Joining both waits for the end of the data and makes the thread's writes to m_received
        // visible here. Call it once, after the sender has closed its connection; until then it
        // blocks.
        m_thread.join();
        return m_received;
    }

private:
    int m_listener = -1;
    int m_port = 0;
    // Started in the constructor's body, when the other members, m_received included, already
    // exist.
    std::thread m_thread;
    QByteArray m_received;
};

// Takes a free port from the system and releases it when `probe` is destroyed on return, so a
// connection to it is refused.
int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TEST(NetworkPrinterTransportTest, delivers_the_exact_bytes_and_closes)
{
    ReadingPrinter printer;
    const QByteArray receipt = sampleReceipt();
    // The spaces around the address are trimmed for connecting. The transport is a temporary, gone
    // at the end of the statement, so received() can then see the connection's end.
    NetworkPrinterTransport(QStringLiteral(" 127.0.0.1 "), printer.port()).send(receipt, QStringLiteral("OStrel essai"));
    EXPECT_EQ(printer.received(), receipt);
}

TEST(NetworkPrinterTransportTest, refusals_and_unreachable_printers)
{
    // A host of blanks counts as a missing setting, hence a ValidationException asking for the
    // address; the refused connection below is a BusinessException.
    try {
        NetworkPrinterTransport(QStringLiteral("  "), 9100).send("x", QString());
        FAIL() << "a blank host is refused";
    } catch (const ValidationException& refusal) {
        EXPECT_EQ(refusal.message(), QStringLiteral("Indiquez l'adresse IP de l'imprimante des tickets."));
    }

    const int port = closedPort();
    try {
        NetworkPrinterTransport(QStringLiteral(" 127.0.0.1"), port).send("x", QString());
        FAIL() << "nobody listens";
    } catch (const BusinessException& failure) {
        // The host as stored, spaces included; then the reason in French, never the system's words.
        EXPECT_EQ(failure.message(), QStringLiteral("Imprimante injoignable ( 127.0.0.1:%1) : connexion refusée ; vérifiez "
                                                    "l'adresse et le port")
                                         .arg(port));
    }
}

TEST(NetworkPrinterTransportTest, a_printer_that_never_reads_times_out_instead_of_hanging)
{
    // Listening without ever accepting or reading: the system completes the connection, then its
    // buffers fill up.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // 64 MiB is far more than the socket buffers take, so the write has to stall. A normal receipt
    // would fit in them and never reach the timeout.
    const QByteArray flood(64 * 1024 * 1024, 'x');
    try {
        // A timeout of 300 ms keeps the test short; the other tests leave this argument out and
        // use the default.
        NetworkPrinterTransport(QStringLiteral("127.0.0.1"), silent.serverPort(), std::chrono::milliseconds(300))
            .send(flood, QString());
        FAIL() << "the write must time out";
    } catch (const BusinessException& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("Imprimante injoignable (127.0.0.1:%1) : pas de réponse dans le délai ; "
                                                    "vérifiez qu'elle est allumée et sur le réseau")
                                         .arg(silent.serverPort()));
    }
}

// A printer stand-in on 127.0.0.1 that fails in one of the ways a shop meets, once.
enum class FaultyPrinter { closesAtOnce, resetsAfterTheBytes };

class FaultyListener final
{
public:
    explicit FaultyListener(FaultyPrinter fault)
    {
        m_listener = listenOnLoopback(&m_port);
        m_thread = std::thread([this, fault] {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            // Accept fails when the destructor shuts the listener down before a client has
            // connected; there is then nothing to close.
            if (connection < 0)
                return;
            // In the reset case some bytes are read first, so the failure strikes after sending
            // has begun; in the other the connection ends with nothing read.
            if (fault == FaultyPrinter::resetsAfterTheBytes) {
                char buffer[4096];
                (void)::read(connection, buffer, sizeof buffer);
                const linger reset { 1, 0 };  // closing then sends a reset, not an orderly end
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            }
            ::close(connection);
        });
    }
    ~FaultyListener()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        // No joinable check is needed, as nothing else joins this thread.
        m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

TEST(NetworkPrinterTransportTest, a_printer_that_closes_or_resets_is_a_failure_told_within_the_timeout)
{
    // A small receipt fits in the system's send buffer, so a write that succeeds does not prove
    // the printer took it. The cut connection must still be told as a failure.
    for (const FaultyPrinter fault : { FaultyPrinter::closesAtOnce, FaultyPrinter::resetsAfterTheBytes }) {
        SCOPED_TRACE(int(fault));
        FaultyListener printer(fault);
        QElapsedTimer elapsed;
        elapsed.start();
        try {
            NetworkPrinterTransport(QStringLiteral("127.0.0.1"), printer.port()).send(sampleReceipt(), QString());
            ADD_FAILURE() << "the receipt is not printed";
        } catch (const BusinessException& failure) {
            EXPECT_EQ(failure.message(),
                      QStringLiteral("Imprimante injoignable (127.0.0.1:%1) : la connexion a été coupée pendant l'envoi")
                          .arg(printer.port()));
        }
        // The default timeout applies here; the bound shows that the failure is told in a few
        // seconds and does not hang.
        EXPECT_LE(elapsed.elapsed(), 6000);
    }
}

class SpoolerTransportTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        // Goes first because the permissions and the scheduler below need the folder it prepares.
        TempFolderTest::SetUp();
        // The scheduler's helpers may run as another user: they must reach the test's folder.
        QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                   | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // On a machine where the scheduler cannot start, skipping inside SetUp also keeps the test
        // body from running, so the tests may use m_scheduler without a null check.
        try {
            m_scheduler = std::make_unique<LoopbackCupsScheduler>(pathOf(QStringLiteral("cups")));
        } catch (const std::exception& failure) {
            GTEST_SKIP() << "the private CUPS scheduler cannot start here: " << failure.what();
        }
        // libcups keeps the server it read first: set it for this process's later calls too.
        qputenv("CUPS_SERVER", m_scheduler->server().toUtf8());
        cupsSetServer(m_scheduler->server().toUtf8().constData());
    }

    // Belongs to the derived class, so it is destroyed before the base class removes the folder
    // the scheduler works in.
    std::unique_ptr<LoopbackCupsScheduler> m_scheduler;
};

TEST_F(SpoolerTransportTest, a_receipt_reaches_the_queue_byte_for_byte)
{
    const QString output = pathOf(QStringLiteral("receipt.prn"));
    m_scheduler->addFileQueue(QStringLiteral("POS-80"), output);
    const QByteArray receipt = sampleReceipt();

    SpoolerPrinterTransport(QStringLiteral("POS-80")).send(receipt, QStringLiteral("OStrel essai"));

    QByteArray printed;
    // The queue writes its file on its own time after the job is handed over, so the file may be
    // absent or partial at first and is read afresh on each try. Waiting for at least the
    // receipt's size also ends the wait when extra bytes arrive, and the comparison below then
    // fails.
    EXPECT_TRUE(waitUntil([&] {
        QFile file(output);
        printed = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return printed.size() >= receipt.size();
    }));
    EXPECT_EQ(printed.toHex(' '), receipt.toHex(' '));
}

TEST_F(SpoolerTransportTest, unknown_and_blank_printer_names_are_refused)
{
    // A blank name means that no printer was chosen and points to the settings; a name the
    // scheduler does not know is reported as a printer not found.
    try {
        SpoolerPrinterTransport(QStringLiteral("   ")).send("x", QString());
        FAIL() << "a blank name is refused";
    } catch (const ValidationException& refusal) {
        EXPECT_EQ(refusal.message(), QStringLiteral("Choisissez l'imprimante des tickets dans les paramètres."));
    }
    try {
        SpoolerPrinterTransport(QStringLiteral("Absente")).send("x", QStringLiteral("OStrel essai"));
        FAIL() << "an unknown printer is refused";
    } catch (const BusinessException& failure) {
        EXPECT_EQ(failure.message(),
                  QStringLiteral("Imprimante « Absente » introuvable : vérifiez qu'elle est installée et allumée."));
    }
}

TEST_F(SpoolerTransportTest, the_printer_list_comes_sorted_capitals_first)
{
    EXPECT_EQ(installedPrinters(), QStringList());
    // Added in neither alphabetical nor expected order, so the result must come from sorting.
    // Comparison is by character code: "Z" (5A) comes before "a" (61), which puts "Zebra" ahead of
    // "atelier".
    for (const char* name : { "atelier", "Zebra", "Caisse" })
        m_scheduler->addFileQueue(QString::fromLatin1(name), pathOf(QString::fromLatin1(name) + QStringLiteral(".prn")));
    EXPECT_EQ(installedPrinters(), (QStringList { QStringLiteral("Caisse"), QStringLiteral("Zebra"), QStringLiteral("atelier") }));
}

} // namespace

namespace {

// How long a spooler failure took to reach the caller, and its message.
struct SpoolerFailure {
    QString message;
    qint64 milliseconds = 0;
};

// The clock covers the whole send, from connecting to the moment the failure reaches the caller.
SpoolerFailure failureOf(const QString& printer)
{
    QElapsedTimer elapsed;
    elapsed.start();
    SpoolerFailure failure;
    failure.message = businessRefusalOf([&] { SpoolerPrinterTransport(printer).send("x", QStringLiteral("OStrel essai")); });
    failure.milliseconds = elapsed.elapsed();
    return failure;
}

TEST_F(SpoolerTransportTest, a_stopped_or_rejecting_queue_is_told_at_once)
{
    // A stopped queue still takes the job, so the message says the ticket is waiting. A rejecting
    // queue takes none, and its message says the job was refused.
    m_scheduler->addFileQueue(QStringLiteral("Caisse"), pathOf(QStringLiteral("caisse.prn")));
    m_scheduler->stopQueue(QStringLiteral("Caisse"));
    const SpoolerFailure stopped = failureOf(QStringLiteral("Caisse"));
    EXPECT_EQ(stopped.message, QStringLiteral("L'imprimante « Caisse » est en pause : le ticket attend dans sa file."));
    EXPECT_LE(stopped.milliseconds, 6000);

    m_scheduler->addFileQueue(QStringLiteral("Bar"), pathOf(QStringLiteral("bar.prn")));
    m_scheduler->rejectJobs(QStringLiteral("Bar"));
    const SpoolerFailure rejecting = failureOf(QStringLiteral("Bar"));
    EXPECT_EQ(rejecting.message, QStringLiteral("L'imprimante « Bar » refuse le travail d'impression."));
    EXPECT_LE(rejecting.milliseconds, 6000);
}

TEST_F(SpoolerTransportTest, a_held_job_or_one_the_scheduler_stops_is_told_at_once)
{
    struct Case {
        QString queue;
        // A pointer to member lets each row name the scheduler call that prepares its queue.
        void (LoopbackCupsScheduler::*arrange)(const QString&);
        QString message;
    };
    const Case cases[] = {
        { QStringLiteral("Caisse"), &LoopbackCupsScheduler::holdNewJobs,
          QStringLiteral("L'imprimante « Caisse » est en pause : le ticket attend dans sa file.") },
        // The queue stays idle and accepting: only the job's own state tells.
        { QStringLiteral("Cuisine"), &LoopbackCupsScheduler::stopNewJobs,
          QStringLiteral("L'imprimante « Cuisine » est en pause : le ticket attend dans sa file.") },
    };
    // Each case has a queue of its own, so what was done to the first cannot affect the second.
    for (const Case& c : cases) {
        m_scheduler->addFileQueue(c.queue, pathOf(c.queue + QStringLiteral(".prn")));
        (m_scheduler.get()->*c.arrange)(c.queue);
        const SpoolerFailure told = failureOf(c.queue);
        EXPECT_EQ(told.message, c.message);
        EXPECT_LE(told.milliseconds, 6000) << c.queue.toStdString();
    }
}

TEST(SpoolerSilenceTest, a_scheduler_that_never_answers_or_is_gone_fails_within_the_timeout)
{
    // Listening without ever accepting: the system completes the connection, nobody answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Points libcups at the silent socket in place of a real scheduler.
    cupsSetServer(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()).toUtf8().constData());
    // No answer is told as an unreachable address with its port, in the same words as for a silent
    // network printer.
    const SpoolerFailure mute = failureOf(QStringLiteral("Caisse"));
    EXPECT_EQ(mute.message, QStringLiteral("Imprimante injoignable (127.0.0.1:%1) : pas de réponse dans le délai ; vérifiez "
                                           "qu'elle est allumée et sur le réseau")
                                .arg(silent.serverPort()));
    EXPECT_LE(mute.milliseconds, 6000);

    const int port = closedPort();
    // A refused connection, unlike silence, is reported as a printer not found, the same message
    // as for an unknown queue name.
    cupsSetServer(QStringLiteral("127.0.0.1:%1").arg(port).toUtf8().constData());
    const SpoolerFailure gone = failureOf(QStringLiteral("Caisse"));
    EXPECT_EQ(gone.message, QStringLiteral("Imprimante « Caisse » introuvable : vérifiez qu'elle est installée et allumée."));
    EXPECT_LE(gone.milliseconds, 6000);
    // A null server makes libcups go back to its default, so later calls in this process do not
    // keep using the closed port.
    cupsSetServer(nullptr);
}

} // namespace
