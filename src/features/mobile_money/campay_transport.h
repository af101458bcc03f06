#pragma once

// The one road from the till to CamPay: a JSON call over HTTPS. The service builds the URL, the
// transport carries it and turns the answer into a JSON object or a refusal.

#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

// The two HTTPS origins of CamPay's collection API; the API root is an origin followed by
// "/api". Tests point both at a loopback stand-in.
struct CamPayEndpoints {
    QString production;
    QString demo;

    // CamPay's own addresses: the only place they are written.
    static CamPayEndpoints camPay()
    {
        return { QStringLiteral("https://www.campay.net"), QStringLiteral("https://demo.campay.net") };
    }
};

class CamPayTransport
{
public:
    virtual ~CamPayTransport() = default;

    // Sends one call ("GET" or "POST") to `url` with the headers "accept: application/json" and
    // "authorization: Token <token>", and `body` (when given) as UTF-8 JSON. Returns the decoded
    // answer: a JSON object, or an empty object for an empty body or a JSON value that is not an
    // object.
    //
    // Refuses with a BusinessException:
    //   no connection (unknown host, refused, none within the connection time-out)
    //                          "Pas de connexion Internet : impossible de joindre CamPay."
    //   no answer in time      "CamPay ne répond pas (délai dépassé)."
    //   body not UTF-8 / JSON  "Réponse inattendue de CamPay."   (looked at before the status)
    //   HTTP 401 or 403        "CamPay a refusé le jeton : vérifiez-le dans Paramètres → Mobile Money."
    //   other HTTP ≥ 400       MobileMoneyService::errorMessage of the answer and the status.
    // Any other failure (a failed secure handshake, a connection cut mid-answer) is a
    // std::runtime_error with the library's own text. No message ever carries the token.
    virtual nlohmann::ordered_json send(const QString& method, const QUrl& url, const QString& token,
                                        const std::optional<nlohmann::ordered_json>& body) = 0;
};
