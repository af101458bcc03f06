#pragma once

// Raw printers on loopback for the restaurant's tests: a TCP listener that keeps every
// connection's bytes, and a readable transcript of an ESC/POS stream.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

// The stream as readable text: each command a {token}, bytes above 0x7F as \xNN.
inline QString transcript(const QByteArray& bytes)
{
    QString out;
    for (int i = 0; i < bytes.size(); ++i) {
        const auto at = [&](int offset) { return i + offset < bytes.size() ? quint8(bytes[i + offset]) : 0; };
        const quint8 byte = at(0);
        if (byte == 0x1B && at(1) == 0x40) {
            out += QStringLiteral("{init}");
            i += 1;
        } else if (byte == 0x1B && (at(1) == 0x74 || at(1) == 0x61 || at(1) == 0x45 || at(1) == 0x64)) {
            const QString name = at(1) == 0x74 ? QStringLiteral("page") : at(1) == 0x61 ? QStringLiteral("align")
                                 : at(1) == 0x45 ? QStringLiteral("bold") : QStringLiteral("feed");
            out += QStringLiteral("{%1 %2}").arg(name).arg(at(2));
            i += 2;
        } else if (byte == 0x1D && at(1) == 0x21) {
            out += QStringLiteral("{size %1}").arg(at(2), 2, 16, QLatin1Char('0'));
            i += 2;
        } else if (byte == 0x1D && at(1) == 0x56) {
            out += QStringLiteral("{cut}");
            i += 3;
        } else if (byte >= 0x80) {
            out += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper().replace(QStringLiteral("\\X"), QStringLiteral("\\x"));
        } else {
            out += QChar(byte);
        }
    }
    return out;
}

// Raw printers on loopback: every connection's bytes, in order.
class PrinterListener
{
public:
    PrinterListener() { m_server.listen(QHostAddress::LocalHost, 0); }
    int port() const { return m_server.serverPort(); }

    std::vector<QByteArray> jobs()
    {
        std::vector<QByteArray> received;
        while (m_server.hasPendingConnections() || m_server.waitForNewConnection(100)) {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QByteArray bytes;
            while (socket->state() == QAbstractSocket::ConnectedState && socket->waitForReadyRead(500))
                bytes += socket->readAll();
            bytes += socket->readAll();
            received.push_back(bytes);
            delete socket;
        }
        return received;
    }

private:
    QTcpServer m_server;
};

