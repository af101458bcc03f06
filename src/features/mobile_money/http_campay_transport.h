#pragma once

// CamPayTransport over libcurl: HTTPS with the system's certificate store and full peer and host
// verification; plain HTTP is refused except to this computer (a loopback stand-in). Stateless:
// every call makes its own client and closes it, abandoning anything still open, so calls never
// share a connection and may run on any thread at once.

#include "features/mobile_money/campay_transport.h"

#include <chrono>

struct CamPayTimeouts {
    // Until the connection stands (the secure handshake included).
    std::chrono::milliseconds connect = std::chrono::seconds(15);
    // From the start of the call until the status line and headers have arrived; reading the
    // body has no limit of its own.
    std::chrono::milliseconds response = std::chrono::seconds(30);
};

class HttpCamPayTransport final : public CamPayTransport
{
public:
    explicit HttpCamPayTransport(CamPayTimeouts timeouts = {});

    nlohmann::ordered_json send(const QString& method, const QUrl& url, const QString& token,
                                const std::optional<nlohmann::ordered_json>& body) override;

private:
    CamPayTimeouts m_timeouts;
};
