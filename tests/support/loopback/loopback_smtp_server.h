#pragma once

// A real SMTP server on 127.0.0.1 for the tests: smtp_server.py on Debian's aiosmtpd, started
// as a child process on a port of the system's choice. Every message it accepts is read back
// as the server's own MIME parser understood it (see smtp_server.py).

#include <QByteArray>
#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct ReceivedAttachment {
    QString fileName;
    QString contentType;
    QByteArray bytes;
};

struct ReceivedMessage {
    QString mailFrom;
    QStringList recipients;
    std::optional<QString> authenticatedAs;
    bool tls = false;
    QByteArray raw;
    QStringList headerNames;
    // The Date header as read, with its offset from UTC.
    QDateTime date;
    QString subject;
    QString from;
    QString to;
    // Line breaks as LF.
    QString body;
    std::vector<ReceivedAttachment> attachments;
    QStringList defects;
};

class LoopbackSmtpServer final
{
public:
    enum class Tls { none, starttls, implicit };

    struct Options {
        // AUTH is required when a user is given, with exactly these credentials.
        std::optional<QString> user;
        QString password;
        Tls tls = Tls::none;
        QString certificateFile;
        QString keyFile;
    };

    // Starts the server, its inbox in `inboxFolder` (created when missing), and waits until it
    // listens. Throws std::runtime_error with the server's own output when it does not start.
    LoopbackSmtpServer(const QString& inboxFolder, const Options& options);
    // Closes the server's standard input, on which it exits.
    ~LoopbackSmtpServer();

    int port() const { return m_port; }
    // The messages accepted so far, in their order of arrival.
    std::vector<ReceivedMessage> messages() const;

private:
    QString m_inbox;
    QProcess m_process;
    int m_port = 0;
};
