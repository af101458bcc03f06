#include "core/printing/printer_transport.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/platform/raw_spooler.h"
#include "core/platform/raw_spooler_failures.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <algorithm>
#include <optional>

#ifndef Q_OS_WIN
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#if defined(Q_OS_LINUX)
#include <linux/sockios.h>
#endif

#include <cerrno>
#endif

namespace {

// What the socket's error says, in French.
NetworkFailure failureOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return NetworkFailure::refused;
    case QAbstractSocket::RemoteHostClosedError:
        return NetworkFailure::closed;
    case QAbstractSocket::HostNotFoundError:
        return NetworkFailure::hostNotFound;
    case QAbstractSocket::NetworkError:
        return NetworkFailure::unreachable;
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::UnknownSocketError:
        return NetworkFailure::noAnswer;
    default:
        return NetworkFailure::other;
    }
}

// The failure of a network send, read from the socket before it is closed, or `reason` when the
// caller found it itself.
[[noreturn]] void failUnreachable(QTcpSocket& socket, const QString& host, int port,
                                  const std::optional<QString>& reason = std::nullopt)
{
    const QString shown = reason ? *reason : networkReason(failureOf(socket.error()));
    // The port first: its digits hold no placeholder, and the host, filled after, is never
    // searched again.
    const BusinessException failure(tr(QStringLiteral("Imprimante injoignable ({a}:{b}) : {c}"),
                                       { { QStringLiteral("c"), shown },
                                         { QStringLiteral("b"), port },
                                         { QStringLiteral("a"), host } }));
    socket.abort();
    throw failure;
}

#ifndef Q_OS_WIN
QString systemReason(int error)
{
    return networkReason(networkFailureOfErrno(error));
}

// The error the system recorded on the connection (a reset), cleared by reading it; 0 for none.
int pendingError(int descriptor)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

// Once every byte is handed to the system: waits, within `deadline`, until the printer's side has
// acknowledged them all (the send queue is empty), then half-closes and watches a moment for a
// reset. The reason of the failure, or nothing when the bytes were taken. A printer that takes
// the bytes into its buffer and then stays silent cannot be told from one that printed.
std::optional<QString> deliveryFailure(int descriptor, const QDeadlineTimer& deadline)
{
#if defined(SIOCOUTQ)
    for (int unsent = 0; ::ioctl(descriptor, SIOCOUTQ, &unsent) == 0 && unsent > 0;) {
        if (const int error = pendingError(descriptor))
            return systemReason(error);
        if (deadline.hasExpired())
            return networkReason(NetworkFailure::noAnswer);
        ::poll(nullptr, 0, 2);
    }
#endif
    if (const int error = pendingError(descriptor))
        return systemReason(error);
    ::shutdown(descriptor, SHUT_WR);
    // A printer that resets the connection behind the bytes does so at once; one that keeps the
    // connection open after them is taken as printed once the moment has passed.
    const QDeadlineTimer moment(std::clamp<qint64>(deadline.remainingTime(), 0, 300));
    while (!moment.hasExpired()) {
        pollfd watched { descriptor, POLLIN, 0 };
        const int ready = ::poll(&watched, 1, int(std::max<qint64>(1, moment.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char status[256];
        const ssize_t read = ::recv(descriptor, status, sizeof status, 0);
        if (read < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return systemReason(errno);
        }
        if (read == 0)
            break;  // the printer closed its side; a reset just behind shows below
        // Status bytes some printers send: read past them.
    }
    if (const int error = pendingError(descriptor))
        return systemReason(error);
    return std::nullopt;
}
#endif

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
#ifndef Q_OS_WIN
    // Handed to the system is not delivered: a reset, or bytes the printer never takes within the
    // time-out, is a failure too.
    if (const std::optional<QString> failure = deliveryFailure(int(socket.socketDescriptor()), deadline))
        failUnreachable(socket, m_host, m_port, failure);
    socket.abort();
    return;
#endif
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(int(m_timeout.count()));
}
