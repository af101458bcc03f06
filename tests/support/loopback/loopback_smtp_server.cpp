/*
 * Runs a mail server in a child process and turns what it accepted into structures that tests can
 * compare. The constructor passes the chosen options on the command line and blocks until the
 * child reports its port. The two sides share the inbox folder: the server's JSON files there are
 * read afresh by each call of messages(), with nothing cached, and messageOf() converts them one
 * by one.
 */
#include "support/loopback/loopback_smtp_server.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

using Json = nlohmann::json;

QString text(const Json& value)
{
    // A JSON null, as for a header the mail lacks, becomes a null QString instead of raising a
    // type error.
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

QByteArray base64(const Json& value)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(value.get<std::string>()));
}

// Fields are read with at(), so a record that lacks one throws instead of giving a half-filled
// message.
ReceivedMessage messageOf(const Json& json)
{
    ReceivedMessage message;
    message.mailFrom = text(json.at("mail_from"));
    for (const Json& recipient : json.at("rcpt_tos"))
        message.recipients << text(recipient);
    // Left unset when the value is null, which keeps "no login" apart from a login with an empty
    // name.
    if (json.at("authenticated_as").is_string())
        message.authenticatedAs = text(json.at("authenticated_as"));
    message.tls = json.at("tls").get<bool>();
    message.raw = base64(json.at("raw"));
    for (const Json& name : json.at("header_names"))
        message.headerNames << text(name);
    message.date = QDateTime::fromString(text(json.at("date")), Qt::ISODate);
    message.subject = text(json.at("subject"));
    message.from = text(json.at("from"));
    message.to = text(json.at("to"));
    message.body = text(json.at("body")).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const Json& attachment : json.at("attachments"))
        message.attachments.push_back({ .fileName = text(attachment.at("filename")),
                                        .contentType = text(attachment.at("content_type")),
                                        .bytes = base64(attachment.at("data")) });
    for (const Json& defect : json.at("defects"))
        message.defects << text(defect);
    return message;
}

} // namespace

LoopbackSmtpServer::LoopbackSmtpServer(const QString& inboxFolder, const Options& options)
    : m_inbox(inboxFolder)
{
    QDir().mkpath(m_inbox);
    QStringList arguments { QStringLiteral(OSTREL_SMTP_SERVER_SCRIPT), QStringLiteral("--inbox"), m_inbox };
    if (options.user)
        arguments << QStringLiteral("--user") << *options.user << QStringLiteral("--password") << options.password;
    if (options.tls == Tls::starttls)
        arguments << QStringLiteral("--starttls") << options.certificateFile << options.keyFile;
    if (options.tls == Tls::implicit)
        arguments << QStringLiteral("--implicit-tls") << options.certificateFile << options.keyFile;

    m_process.start(QStringLiteral(OSTREL_TEST_PYTHON), arguments);
    // Generous guards, never assertions on time: the interpreter and aiosmtpd load slowly on a
    // busy machine.
    QByteArray output;
    // The line may come in pieces, such as "PORT 40" then "123\n", so output is gathered up to the
    // line break. The wait also ends when the child exits, which leaves its last words in `output`
    // for the error below.
    while (m_process.waitForReadyRead(30000)) {
        output += m_process.readAllStandardOutput();
        if (output.contains('\n'))
            break;
    }
    const QByteArray line = output.trimmed();
    if (!line.startsWith("PORT ")) {
        // The destructor does not run when a constructor throws, so the child is ended here; once
        // it has finished, its error output is complete.
        m_process.kill();
        m_process.waitForFinished();
        throw std::runtime_error("the loopback SMTP server did not start: " + output.toStdString()
                                 + m_process.readAllStandardError().toStdString());
    }
    // Skips the five characters of "PORT ": "PORT 40123" gives 40123.
    m_port = line.mid(5).toInt();
}

LoopbackSmtpServer::~LoopbackSmtpServer()
{
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

std::vector<ReceivedMessage> LoopbackSmtpServer::messages() const
{
    std::vector<ReceivedMessage> messages;
    const QDir inbox(m_inbox);
    // File names are sorted as text, so the order of arrival rests on names that sort that way:
    // "message-10" would come before "message-2".
    for (const QString& name : inbox.entryList({ QStringLiteral("message-*.json") }, QDir::Files, QDir::Name)) {
        QFile file(inbox.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("unreadable message file " + name.toStdString());
        messages.push_back(messageOf(Json::parse(file.readAll().toStdString())));
    }
    return messages;
}
