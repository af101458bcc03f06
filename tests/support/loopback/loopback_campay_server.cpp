#include "support/loopback/loopback_campay_server.h"

#include <stdexcept>

LoopbackCamPayServer::LoopbackCamPayServer(const QString& token)
{
    m_process.start(QStringLiteral(OSTREL_TEST_PYTHON), { QStringLiteral(OSTREL_CAMPAY_SERVER_SCRIPT) });
    QByteArray output;
    // A generous guard, never an assertion on time: the interpreter starts slowly on a busy machine.
    while (!output.contains('\n') && m_process.waitForReadyRead(30000))
        output += m_process.readAllStandardOutput();
    const QByteArray line = output.trimmed();
    if (!line.startsWith("PORT ")) {
        m_process.kill();
        m_process.waitForFinished();
        throw std::runtime_error("the loopback CamPay server did not start: " + output.toStdString()
                                 + m_process.readAllStandardError().toStdString());
    }
    m_port = line.mid(5).toInt();
    command({ { "cmd", "token" }, { "value", token.toStdString() } });
}

LoopbackCamPayServer::~LoopbackCamPayServer()
{
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString LoopbackCamPayServer::origin(const QString& prefix) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(prefix);
}

void LoopbackCamPayServer::answerStatuses(const std::vector<QString>& statuses)
{
    nlohmann::json list = nlohmann::json::array();
    for (const QString& status : statuses)
        list.push_back(status.toStdString());
    command({ { "cmd", "statuses" }, { "value", list } });
}

void LoopbackCamPayServer::answerBalance(const std::optional<nlohmann::json>& balance)
{
    command({ { "cmd", "balance" }, { "value", balance.value_or(nullptr) } });
}

void LoopbackCamPayServer::fault(const QString& route, int status, const QString& body, const QString& contentType,
                                 int delayMs)
{
    command({ { "cmd", "fault" },
              { "route", route.toStdString() },
              { "status", status },
              { "body", body.toStdString() },
              { "content_type", contentType.toStdString() },
              { "delay_ms", delayMs } });
}

std::vector<CamPayCall> LoopbackCamPayServer::calls()
{
    std::vector<CamPayCall> calls;
    const nlohmann::json reply = command({ { "cmd", "requests" } });
    for (const nlohmann::json& call : reply.at("requests"))
        calls.push_back({ QString::fromStdString(call.at("method").get<std::string>()),
                          QString::fromStdString(call.at("path").get<std::string>()), call.at("headers"),
                          QString::fromStdString(call.at("body").get<std::string>()) });
    return calls;
}

nlohmann::json LoopbackCamPayServer::command(const nlohmann::json& command)
{
    m_process.write(QByteArray::fromStdString(command.dump()) + '\n');
    m_process.waitForBytesWritten(5000);
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(30000))
            throw std::runtime_error("the loopback CamPay server did not answer");
        reply += m_process.readLine();
    }
    return nlohmann::json::parse(reply.toStdString());
}
