/*
 * Sets up the payment script's answers and reads back the calls it received, each as one JSON
 * command with one reply. The accepted token is sent during construction, so it is in place before
 * a test can ask for an address.
 */
#include "support/loopback/loopback_campay_server.h"

LoopbackCamPayServer::LoopbackCamPayServer(const QString& token)
    : m_script(QStringLiteral("CamPay server"), QStringLiteral(OSTREL_CAMPAY_SERVER_SCRIPT))
{
    command({ { "cmd", "token" }, { "value", token.toStdString() } });
}

QString LoopbackCamPayServer::origin(const QString& prefix) const
{
    // The prefix is filled in after the port, so a percent sequence in it stays as written.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_script.port()).arg(prefix);
}

void LoopbackCamPayServer::answerStatuses(const std::vector<QString>& statuses)
{
    // Starting from an explicit array makes an empty list travel as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    for (const QString& status : statuses)
        list.push_back(status.toStdString());
    command({ { "cmd", "statuses" }, { "value", list } });
}

void LoopbackCamPayServer::answerBalance(const std::optional<nlohmann::json>& balance)
{
    // An absent balance is sent as JSON null.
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
    // The named reply stays alive while the loop walks its array; the fields below follow
    // CamPayCall's order.
    const nlohmann::json reply = command({ { "cmd", "requests" } });
    for (const nlohmann::json& call : reply.at("requests"))
        calls.push_back({ QString::fromStdString(call.at("method").get<std::string>()),
                          QString::fromStdString(call.at("path").get<std::string>()), call.at("headers"),
                          QString::fromStdString(call.at("body").get<std::string>()) });
    return calls;
}

nlohmann::json LoopbackCamPayServer::command(const nlohmann::json& command)
{
    return m_script.command(command);
}
