#pragma once

// A computer and the stand-in account server: a fresh encrypted database with the reference
// rows (set up by the wizard when a test asks), an account on the server, and the engine over
// the database with clients for the stand-in.

#include "support/fixtures/onboarding_test.h"
#include "support/loopback/loopback_account_server.h"
#include "support/refusals.h"

#include "core/database/app_settings.h"
#include "core/synchronization/http_sync_api.h"
#include "core/synchronization/sync_service.h"

#include <functional>
#include <memory>

inline const QString accountEmail = QStringLiteral("awa@boutique-awa.cm");
inline const QString accountPassword = QStringLiteral("Compte-en-ligne-42");
inline const QString accountCompany = QStringLiteral("Boutique Awa SARL");

// A client that hands every call to the real one, with a hook run around the push: how a test
// writes between the sending of a batch and its verdict, or starts a second run meanwhile.
class HookedSyncApi final : public SyncApi
{
public:
    using Hook = std::function<void()>;

    HookedSyncApi(std::unique_ptr<SyncApi> inner, Hook beforePush, Hook afterPush)
        : m_inner(std::move(inner))
        , m_beforePush(std::move(beforePush))
        , m_afterPush(std::move(afterPush))
    {
    }

    nlohmann::ordered_json get(const QString& path, const SyncQuery& query,
                               const std::optional<QString>& token) override
    {
        return m_inner->get(path, query, token);
    }
    nlohmann::ordered_json post(const QString& path, const nlohmann::ordered_json& body,
                                const std::optional<QString>& token) override
    {
        const bool push = path == QLatin1String("sync/push");
        if (push && m_beforePush)
            m_beforePush();
        nlohmann::ordered_json answer = m_inner->post(path, body, token);
        if (push && m_afterPush)
            m_afterPush();
        return answer;
    }
    nlohmann::ordered_json remove(const QString& path, const std::optional<QString>& token) override
    {
        return m_inner->remove(path, token);
    }
    nlohmann::ordered_json upload(const QString& path, const QByteArray& bytes, const SyncQuery& query,
                                  const std::optional<QString>& token) override
    {
        return m_inner->upload(path, bytes, query, token);
    }
    using SyncApi::download;
    void download(const QString& path, const SyncByteSink& sink, const std::optional<QString>& token) override
    {
        m_inner->download(path, sink, token);
    }

private:
    std::unique_ptr<SyncApi> m_inner;
    Hook m_beforePush;
    Hook m_afterPush;
};

class SyncEngineTest : public OnboardingTest
{
protected:
    void SetUp() override
    {
        OnboardingTest::SetUp();
        m_server = std::make_unique<LoopbackAccountServer>();
        m_server->addAccount(accountEmail, accountPassword, accountCompany);
    }

    // The wizard's installation on this computer; returns the administrator's id.
    QString setUpComputer() { return setupService().setup(wizardRequest()); }

    // The engine, built on first use; its clients go through the hooks when a test set them.
    SyncService& service()
    {
        if (!m_service)
            m_service = std::make_unique<SyncService>(
                *m_database,
                [this](const QString& url) -> std::unique_ptr<SyncApi> {
                    auto client = std::make_unique<HttpSyncApi>(url);
                    if (!m_beforePush && !m_afterPush)
                        return client;
                    return std::make_unique<HookedSyncApi>(std::move(client), m_beforePush, m_afterPush);
                });
        return *m_service;
    }

    void connectComputer() { service().connect(accountEmail, accountPassword, m_server->origin()); }

    // A computer set up, linked and synchronised once, its queue empty; returns its shop's id.
    QString setUpLinkedComputer()
    {
        setUpComputer();
        connectComputer();
        service().syncNow();
        EXPECT_EQ(service().pendingCount(), 0);
        return m_database->connection().selectValue(QStringLiteral("SELECT id FROM establishments")).toString();
    }

    std::optional<QString> setting(const QString& key) const { return AppSettings(*m_database).read(key); }

    QString queueStatus(const QString& where, const SqlParams& params = {}) const
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT group_concat(DISTINCT status) FROM sync_queue WHERE ") + where, params)
            .toString();
    }

    std::unique_ptr<LoopbackAccountServer> m_server;
    std::unique_ptr<SyncService> m_service;
    HookedSyncApi::Hook m_beforePush;
    HookedSyncApi::Hook m_afterPush;
};
