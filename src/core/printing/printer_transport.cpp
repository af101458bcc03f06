#include "core/printing/printer_transport.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/platform/raw_spooler.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

namespace {

// The failure of a network send, read from the socket before it is closed.
[[noreturn]] void failUnreachable(QTcpSocket& socket, const QString& host, int port)
{
    const QString reason = socket.error() == QAbstractSocket::UnknownSocketError
        ? QStringLiteral("Network operation timed out")
        : socket.errorString();
    // The port first: its digits hold no placeholder, and the host, filled after, is never
    // searched again.
    const BusinessException failure(tr(QStringLiteral("Imprimante injoignable ({a}:{b}) : {c}"),
                                       { { QStringLiteral("c"), reason },
                                         { QStringLiteral("b"), port },
                                         { QStringLiteral("a"), host } }));
    socket.abort();
    throw failure;
}

} // namespace

SpoolerPrinterTransport::SpoolerPrinterTransport(QString printerName)
    : m_printerName(std::move(printerName))
{
}

void SpoolerPrinterTransport::send(const QByteArray& bytes, const QString& jobName)
{
    if (m_printerName.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Choisissez l'imprimante des tickets dans les paramètres.")));
    spoolRawJob(m_printerName, jobName, bytes);
}

NetworkPrinterTransport::NetworkPrinterTransport(QString host, int port, std::chrono::milliseconds timeout)
    : m_host(std::move(host))
    , m_port(port)
    , m_timeout(timeout)
{
}

void NetworkPrinterTransport::send(const QByteArray& bytes, const QString& /*jobName*/)
{
    if (m_host.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Indiquez l'adresse IP de l'imprimante des tickets.")));

    QTcpSocket socket;
    socket.connectToHost(m_host.trimmed(), quint16(m_port));
    if (!socket.waitForConnected(int(m_timeout.count())))
        failUnreachable(socket, m_host, m_port);

    // Every byte must leave within the time-out: a printer that accepts the connection and never
    // reads would otherwise hold the till for ever once the system's buffers are full.
    const QDeadlineTimer deadline(m_timeout);
    if (socket.write(bytes) != bytes.size())
        failUnreachable(socket, m_host, m_port);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
            failUnreachable(socket, m_host, m_port);
    }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(int(m_timeout.count()));
}
