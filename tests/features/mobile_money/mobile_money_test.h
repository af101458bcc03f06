#pragma once

// The common ground of the mobile-money tests: the real encrypted database with a session that
// may change the settings, the CamPay stand-in on loopback, and a service whose real transport
// talks to it (production origin ".../live", demonstration origin ".../demo"), paced fast.

#include "support/database_test.h"
#include "support/loopback/loopback_campay_server.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "core/errors/failures.h"
#include "core/security/app_session.h"
#include "features/mobile_money/http_campay_transport.h"
#include "features/mobile_money/mobile_money_service.h"

#include <memory>
#include <optional>

inline constexpr char camPayToken[] = "campay-permanent-token-0123456789";

class MobileMoneyTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Administrateur"), { QStringLiteral("settings.update") });
        m_server.emplace(QString::fromLatin1(camPayToken));
        m_service = makeService();
    }

    std::unique_ptr<MobileMoneyService> makeService(CamPayTimeouts timeouts = {},
                                                    MomoPacing pacing = { std::chrono::milliseconds(30),
                                                                          std::chrono::seconds(180) })
    {
        return std::make_unique<MobileMoneyService>(
            *m_database, std::make_shared<HttpCamPayTransport>(timeouts),
            CamPayEndpoints { m_server->origin(QStringLiteral("/live")), m_server->origin(QStringLiteral("/demo")) },
            pacing);
    }

    void configure(bool test = false, const QString& token = QString::fromLatin1(camPayToken))
    {
        m_service->save(m_session, { .token = token, .enabled = true, .test = test });
    }

    QString collect(const QString& phone = QStringLiteral("6 90 12 34 56"), qint64 amount = 2500)
    {
        return m_service->request(amount, phone, QStringLiteral("XAF"));
    }

    AppSession m_session;
    std::optional<LoopbackCamPayServer> m_server;
    std::unique_ptr<MobileMoneyService> m_service;
};
