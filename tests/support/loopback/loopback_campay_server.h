#pragma once

// A stand-in for CamPay's collection API on 127.0.0.1 (campay_server.py, on the system's
// Python), started as a child process on a port of the system's choice and driven through its
// standard input. See the script for the calls it answers and the commands it takes.

#include "support/loopback/loopback_script.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

struct CamPayCall {
    QString method;
    QString path;
    // Header names in lower case.
    nlohmann::json headers;
    QString body;
};

class LoopbackCamPayServer final
{
public:
    // Starts the server and waits until it listens; `token` is the one it accepts. Throws
    // std::runtime_error with the server's own output when it does not start.
    explicit LoopbackCamPayServer(const QString& token);

    // "http://127.0.0.1:<port>" followed by `prefix` ("/live", "/demo" …).
    QString origin(const QString& prefix) const;

    // The status words the next transactions' queries answer, in turn; the last one repeats.
    void answerStatuses(const std::vector<QString>& statuses);
    // The balance answered; absent leaves "total_balance" out.
    void answerBalance(const std::optional<nlohmann::json>& balance);
    // The next call of `route` ("collect", "transaction", "balance") gets `status` with `body`
    // after `delayMs`; status 0 gives the normal answer after the delay.
    void fault(const QString& route, int status, const QString& body = {},
               const QString& contentType = QStringLiteral("application/json"), int delayMs = 0);
    // Every call received so far, in order.
    std::vector<CamPayCall> calls();

private:
    nlohmann::json command(const nlohmann::json& command);

    LoopbackScript m_script;
};
