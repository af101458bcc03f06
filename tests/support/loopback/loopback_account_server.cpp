/*
 * Each method turns typed arguments into a JSON command for the child script, and the query
 * methods convert its reply back into Qt types or raw JSON. Everything sent passes through
 * command(), which waits for the reply and throws when it carries an error. The addresses are
 * built locally from the script's port and the scheme fixed at construction.
 */
#include "support/loopback/loopback_account_server.h"

#include <stdexcept>

namespace {

QStringList argumentsFor(const std::optional<AccountServerTls>& tls)
{
    if (!tls)
        return {};
    return { QStringLiteral("--cert"), tls->certificateFile, QStringLiteral("--key"), tls->keyFile };
}

} // namespace

// The script member is built first and its constructor returns once the port is known, so origin()
// is usable as soon as this object exists.
LoopbackAccountServer::LoopbackAccountServer(const std::optional<AccountServerTls>& tls)
    : m_script(QStringLiteral("account server"), QStringLiteral(OSTREL_ACCOUNT_SERVER_SCRIPT), argumentsFor(tls))
    , m_https(tls.has_value())
{
}

QString LoopbackAccountServer::origin(const QString& prefix) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_script.port())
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
    // Every field is sent, defaults included: an untouched PlannedAnswer travels with status 0,
    // times 1 and cut_after -1.
    command({ { "cmd", "answer" },
              { "route", route.toStdString() },
              { "status", answer.status },
              { "body", answer.body.toStdString() },
              { "content_type", answer.contentType.toStdString() },
              { "delay_ms", answer.delayMs },
              { "drop", answer.drop },
              { "drop_all", answer.dropAll },
              { "limit", answer.limit },
              { "reverse", answer.reverse },
              { "extra", answer.extra },
              { "times", answer.times },
              { "cut_after", answer.cutAfter } });
}

void LoopbackAccountServer::inject(const QString& email, const nlohmann::json& changes)
{
    command({ { "cmd", "inject" }, { "email", email.toStdString() }, { "changes", changes } });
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

void LoopbackAccountServer::serveInstaller(const QString& name, const ServedInstaller& installer)
{
    nlohmann::json command { { "cmd", "installer" },
                             { "name", name.toStdString() },
                             { "file", installer.file.toStdString() },
                             { "status", installer.status },
                             { "length", installer.announceLength },
                             { "chunk", installer.chunkBytes },
                             { "delay_ms", installer.delayMs } };
    // An absent limit travels as JSON null, which keeps it distinct from 0, a cut before the first
    // byte. Both branches are wrapped because the conditional needs one common type.
    command["cut_after"] = installer.cutAfter ? nlohmann::json(*installer.cutAfter) : nlohmann::json();
    // The local variable hides the method of the same name, hence the explicit this.
    this->command(command);
}

QString LoopbackAccountServer::installerUrl(const QString& name) const
{
    return origin(QStringLiteral("/downloads/") + name);
}

nlohmann::json LoopbackAccountServer::row(const QString& email, const QString& entityType, const QString& entityId)
{
    // at() refers into the temporary reply; returning by value copies the row out before that
    // reply is destroyed.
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
    // The reply needs a name: looping directly over command(...).at("requests") could leave the
    // loop reading a destroyed temporary.
    const nlohmann::json reply = command({ { "cmd", "requests" } });
    // The values fill AccountServerRequest by position, so their order must follow its fields.
    for (const nlohmann::json& request : reply.at("requests"))
        requests.push_back({ QString::fromStdString(request.at("method").get<std::string>()),
                             QString::fromStdString(request.at("path").get<std::string>()), request.at("query"),
                             request.at("headers"), QString::fromStdString(request.at("body").get<std::string>()) });
    return requests;
}

nlohmann::json LoopbackAccountServer::command(const nlohmann::json& command)
{
    nlohmann::json answer = m_script.command(command);
    // The error is dumped as JSON rather than read as a string, so a structured one can be
    // reported too.
    if (answer.contains("error"))
        throw std::runtime_error("the loopback account server refused a command: " + answer.at("error").dump());
    return answer;
}
