#include "support/loopback/loopback_account_server.h"

#include <stdexcept>

LoopbackAccountServer::LoopbackAccountServer(const std::optional<AccountServerTls>& tls)
    : m_https(tls.has_value())
{
    QStringList arguments { QStringLiteral(OSTREL_ACCOUNT_SERVER_SCRIPT) };
    if (tls)
        arguments << QStringLiteral("--cert") << tls->certificateFile << QStringLiteral("--key") << tls->keyFile;
    m_process.start(QStringLiteral(OSTREL_TEST_PYTHON), arguments);
    QByteArray output;
    // A generous guard, never an assertion on time: the interpreter starts slowly on a busy machine.
    while (!output.contains('\n') && m_process.waitForReadyRead(30000))
        output += m_process.readAllStandardOutput();
    const QByteArray line = output.trimmed();
    if (!line.startsWith("PORT ")) {
        m_process.kill();
        m_process.waitForFinished();
        throw std::runtime_error("the loopback account server did not start: " + output.toStdString()
                                 + m_process.readAllStandardError().toStdString());
    }
    m_port = line.mid(5).toInt();
}

LoopbackAccountServer::~LoopbackAccountServer()
{
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString LoopbackAccountServer::origin(const QString& prefix) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port)
        .arg(prefix);
}

void LoopbackAccountServer::addAccount(const QString& email, const QString& password, const QString& company)
{
    command({ { "cmd", "account" },
              { "email", email.toStdString() },
              { "password", password.toStdString() },
              { "company", company.toStdString() } });
}

void LoopbackAccountServer::planAnswer(const QString& route, const PlannedAnswer& answer)
{
    command({ { "cmd", "answer" },
              { "route", route.toStdString() },
              { "status", answer.status },
              { "body", answer.body.toStdString() },
              { "content_type", answer.contentType.toStdString() },
              { "delay_ms", answer.delayMs },
              { "drop", answer.drop },
              { "reverse", answer.reverse },
              { "extra", answer.extra },
              { "times", answer.times } });
}

void LoopbackAccountServer::revokeDevice(const QString& deviceId)
{
    command({ { "cmd", "revoke" }, { "device_id", deviceId.toStdString() } });
}

void LoopbackAccountServer::setQuota(const QString& email, qint64 bytes)
{
    command({ { "cmd", "quota" }, { "email", email.toStdString() }, { "value", bytes } });
}

void LoopbackAccountServer::setLatest(const nlohmann::json& latest)
{
    command({ { "cmd", "latest" }, { "value", latest } });
}

nlohmann::json LoopbackAccountServer::row(const QString& email, const QString& entityType, const QString& entityId)
{
    return command({ { "cmd", "row" },
                     { "email", email.toStdString() },
                     { "entity_type", entityType.toStdString() },
                     { "entity_id", entityId.toStdString() } })
        .at("row");
}

nlohmann::json LoopbackAccountServer::log(const QString& email)
{
    return command({ { "cmd", "log" }, { "email", email.toStdString() } }).at("log");
}

std::vector<AccountServerRequest> LoopbackAccountServer::requests()
{
    std::vector<AccountServerRequest> requests;
    const nlohmann::json reply = command({ { "cmd", "requests" } });
    for (const nlohmann::json& request : reply.at("requests"))
        requests.push_back({ QString::fromStdString(request.at("method").get<std::string>()),
                             QString::fromStdString(request.at("path").get<std::string>()), request.at("query"),
                             request.at("headers"), QString::fromStdString(request.at("body").get<std::string>()) });
    return requests;
}

nlohmann::json LoopbackAccountServer::command(const nlohmann::json& command)
{
    m_process.write(QByteArray::fromStdString(command.dump()) + '\n');
    m_process.waitForBytesWritten(5000);
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(30000))
            throw std::runtime_error("the loopback account server did not answer");
        reply += m_process.readLine();
    }
    nlohmann::json answer = nlohmann::json::parse(reply.toStdString());
    if (answer.contains("error"))
        throw std::runtime_error("the loopback account server refused a command: " + answer.at("error").dump());
    return answer;
}
