#pragma once

// Delivering a finished byte stream (ESC/POS, ZPL or TSPL) to one printer, untranslated: through
// the system's print spooler as a raw job, or over TCP to a network printer (raw port 9100).
//
// Contract
//   - A transport is built for one configuration and one send, and holds nothing else.
//   - `send` returns once the bytes are delivered (the spooler job handed over and finished,
//     the TCP connection flushed and closed) and throws otherwise; nothing is retried or logged.
//   - Sending runs on the calling thread and blocks it: at most the time-out twice (connecting,
//     then delivering) for a network printer, the time-out for the spooler; screens send from a
//     worker thread.

#include <QByteArray>
#include <QString>

#include <chrono>

class PrinterTransport
{
public:
    virtual ~PrinterTransport() = default;
    virtual void send(const QByteArray& bytes, const QString& jobName) = 0;
};

// A printer installed in the system (typically USB), reached through its spooler.
class SpoolerPrinterTransport final : public PrinterTransport
{
public:
    // The name is used as stored, not trimmed.
    explicit SpoolerPrinterTransport(QString printerName);

    const QString& printerName() const { return m_printerName; }

    // Refuses a blank name with ValidationException "Choisissez l'imprimante des tickets dans
    // les paramètres." before touching the spooler; otherwise one raw job (spoolRawJob) with its
    // failures unchanged.
    void send(const QByteArray& bytes, const QString& jobName) override;

private:
    QString m_printerName;
};

// A raw TCP printer. The job name is not used.
class NetworkPrinterTransport final : public PrinterTransport
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout { 5000 };

    NetworkPrinterTransport(QString host, int port, std::chrono::milliseconds timeout = defaultTimeout);

    const QString& host() const { return m_host; }
    int port() const { return m_port; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // Refuses a blank host with ValidationException "Indiquez l'adresse IP de l'imprimante des
    // tickets." before any connection. Connects to the trimmed host, writes every byte and closes.
    // Connecting, and delivering until the printer's side has acknowledged every byte, may each
    // take at most the time-out; a printer that is off, refuses, accepts and never reads, closes
    // at once or resets the connection behind the bytes fails with BusinessException "Imprimante
    // injoignable ({a}:{b}) : {c}" (host as stored, port, the system's reason), the connection
    // being closed first. A printer that takes the bytes into its buffer and then stays silent
    // cannot be told from one that printed.
    void send(const QByteArray& bytes, const QString& jobName) override;

private:
    QString m_host;
    int m_port;
    std::chrono::milliseconds m_timeout;
};
