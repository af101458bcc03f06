// The engine's settings, its count of waiting changes, the address check and a run's summary.

#include "sync_engine_test.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/tracked_writes.h"
#include "core/synchronization/server_address.h"
#include "core/utils/ids.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using SyncSettingsTest = SyncEngineTest;

// Nothing is written to the settings here, so each value checked is the fallback config() supplies
// for a missing key.
TEST_F(SyncSettingsTest, WithoutSettingsTheProductServerAndNoLink)
{
    const SyncConfig config = service().config();
    EXPECT_EQ(config.serverUrl, defaultAccountServerAddress());
    EXPECT_TRUE(config.serverUrl.startsWith(QLatin1String("https://")));
    EXPECT_FALSE(config.connected());
    EXPECT_EQ(config.cursor, 0);
    EXPECT_FALSE(config.lastAt);
    EXPECT_FALSE(config.email);
}

// Two passes over the same keys. The second overwrites the values of the first and calls config()
// again, since the SyncConfig already held is a value filled by the earlier read.
TEST_F(SyncSettingsTest, ReadsEachKeyAndToleratesUnreadableValues)
{
    AppSettings settings(*m_database);
    settings.write(SyncSettingKeys::serverUrl, QStringLiteral("https://compte.example/ostrel"));
    settings.write(SyncSettingKeys::token, QString());
    settings.write(SyncSettingKeys::account, QStringLiteral(R"({"email":"a@b.cm","company":null})"));
    // Neither word parses as a number or a date: the cursor falls back to 0 and lastAt stays
    // empty, with no exception out of config().
    settings.write(SyncSettingKeys::cursor, QStringLiteral("douze"));
    settings.write(SyncSettingKeys::lastAt, QStringLiteral("hier"));
    settings.write(SyncSettingKeys::lastError, QStringLiteral("Sans réponse du serveur."));

    SyncConfig config = service().config();
    EXPECT_EQ(config.serverUrl, QStringLiteral("https://compte.example/ostrel"));
    EXPECT_FALSE(config.connected()) << "an empty token is no link";
    EXPECT_EQ(config.email, QStringLiteral("a@b.cm"));
    EXPECT_FALSE(config.company);
    EXPECT_EQ(config.cursor, 0);
    EXPECT_FALSE(config.lastAt);
    EXPECT_EQ(config.lastError, QStringLiteral("Sans réponse du serveur."));

    settings.write(SyncSettingKeys::token, QStringLiteral("t"));
    settings.write(SyncSettingKeys::cursor, QStringLiteral("1234"));
    settings.write(SyncSettingKeys::lastAt, QStringLiteral("2026-03-10T10:30:00.000+01:00"));
    // The first pass stored a readable account under this key, so the empty email below shows that
    // broken JSON leaves no trace of the earlier address.
    settings.write(SyncSettingKeys::account, QStringLiteral("pas du JSON"));
    config = service().config();
    EXPECT_TRUE(config.connected());
    EXPECT_EQ(config.cursor, 1234);
    // ASSERT rather than EXPECT: the next check dereferences the optional.
    ASSERT_TRUE(config.lastAt);
    // 10:30 at +01:00 is 09:30 UTC. Comparing in UTC keeps the result independent of the machine's
    // time zone.
    EXPECT_EQ(config.lastAt->toUTC(), QDateTime(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC));
    EXPECT_FALSE(config.email);
}

TEST_F(SyncSettingsTest, PendingCountsWaitingRowsWhateverTheirRetries)
{
    EXPECT_EQ(service().pendingCount(), 0);
    const QString shop = seedEstablishment();
    TrackedWrites writes(*m_database);
    for (int i = 0; i < 6; ++i)
        writes.insert(m_database->products(), ProductsCompanion::insert(newId(), shop, QStringLiteral("P%1").arg(i)),
                      newId(), QStringLiteral("product"));
    // Rowid order pairs each queued row with a status below. The queue must hold just the six
    // product inserts, as a seventh row would index past the end of statuses.
    const SqlRows rows = m_database->customSelect(QStringLiteral("SELECT id FROM sync_queue ORDER BY rowid"));
    const char* statuses[] = { "pending", "failed", "processing", "synced", "conflict", "failed" };
    // Only the last row gets 20 retries. Pending, processing and the two failed rows make 4; a
    // count that dropped rows after many retries would give 3.
    for (size_t i = 0; i < rows.size(); ++i)
        m_database->customStatement(QStringLiteral("UPDATE sync_queue SET status = ?, retry_count = ? WHERE id = ?"),
                                    { QString::fromLatin1(statuses[i]), i == 5 ? 20 : 0, rows[i].at(0) });
    EXPECT_EQ(service().pendingCount(), 4) << "synced and conflict rows never count; 20 failures still do";
}

TEST(SyncServiceAddress, NormalizesOrRefuses)
{
    struct Case {
        const char* typed;
        const char* expected;  // the cleaned address, or the refusal
    };
    const Case cases[] = {
        { "  compte.example/ ", "https://compte.example" },
        { "https://compte.example/ostrel///", "https://compte.example/ostrel" },
        { "http://127.0.0.1:8080/", "http://127.0.0.1:8080" },
        { "http://127.12.0.3", "http://127.12.0.3" },
        { "http://localhost:9000", "http://localhost:9000" },
        { "http://[::1]:9000/", "http://[::1]:9000" },
        { "   ", "Indiquez l'adresse du serveur OStrel." },
        { "https://", "Adresse du serveur invalide." },
        { "https:// /x", "Adresse du serveur invalide." },
        { "http://compte.example", "Connexion non chiffrée refusée : l'adresse du serveur doit commencer par https://." },
        { "http://128.0.0.1", "Connexion non chiffrée refusée : l'adresse du serveur doit commencer par https://." },
        { "http://localhost.example.com",
          "Connexion non chiffrée refusée : l'adresse du serveur doit commencer par https://." },
    };
    for (const Case& c : cases) {
        QString outcome;
        // The cleaned address and the refusal's message land in the same string, so an address
        // wrongly accepted fails the comparison too. Any other exception type escapes and fails
        // the test.
        try {
            outcome = SyncService::normalizeUrl(QString::fromUtf8(c.typed));
        } catch (const ValidationException& refusal) {
            outcome = refusal.message();
        }
        EXPECT_EQ(outcome, QString::fromUtf8(c.expected)) << c.typed;
    }
}

TEST(SyncResultSummary, CountsInTheirOwnWords)
{
    struct Case {
        SyncResult result;
        const char* expected;
    };
    // Sent and received appear even at zero, conflicts and failures only when above it. French
    // keeps the singular for 0 and 1, so the plural starts at 2.
    const Case cases[] = {
        { {}, "0 envoyée · 0 reçue" },
        { { .sent = 1 }, "1 envoyée · 0 reçue" },
        { { .sent = 3, .conflicts = 1, .failed = 4, .received = 2 }, "3 envoyées · 2 reçues · 1 conflit · 4 en échec" },
        { { .sent = 2, .conflicts = 2, .received = 1 }, "2 envoyées · 1 reçue · 2 conflits" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result.summary(), QString::fromUtf8(c.expected));
}
