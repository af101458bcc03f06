// The rules that need no network: phone numbers, the token check, CamPay's status words and
// refusal messages, and how the settings are read and stored.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "core/database/app_settings.h"
#include "core/database/generated/organization_tables.h"
#include "core/errors/failures.h"
#include "core/security/app_session.h"
#include "features/mobile_money/mobile_money_service.h"

namespace {

using Json = nlohmann::ordered_json;

// Answers every call with an empty object and counts them: refusals must come before any call.
struct CountingTransport final : CamPayTransport {
    int calls = 0;
    // The empty object is a valid answer in which no field is set, so an accepted connection check
    // ends normally with a balance of zero.
    Json send(const QString&, const QUrl&, const QString&, const std::optional<Json>&) override
    {
        ++calls;
        return Json::object();
    }
};

const QString notConfigured = QStringLiteral("Mobile Money vérifié non configuré : Paramètres → Mobile Money.");
const QString tokenExpected
    = QStringLiteral("Jeton CamPay attendu : copiez le jeton permanent de la rubrique APP KEYS de votre application.");
// A token made of three parts joined by dots gets this text instead of the general one, because
// the user did copy a real token, only the wrong kind.
const QString temporaryToken = QStringLiteral(
    "Ce jeton est temporaire (il expire après une heure) : copiez le jeton permanent de la rubrique APP KEYS.");
const QString invalidPhone = QStringLiteral("Numéro Mobile Money invalide (ex. 6 90 12 34 56).");

// The digits are kept, the country code is taken off with or without 00, and what remains must be
// nine digits starting with 6. "00237 690 123 456" thus leaves 690123456, while 2376901234567
// leaves ten digits and is refused. Unlike the WhatsApp rule, foreign numbers are not accepted,
// and the result carries a plus sign.
TEST(NormalizePhone, AcceptsCameroonianMobilesInEveryUsualSpellingOnly)
{
    const struct {
        const char* typed;
        std::optional<QString> expected;
    } cases[] = {
        { "690123456", QStringLiteral("+237690123456") },
        { "6 90 12 34 56", QStringLiteral("+237690123456") },
        { "6.90.12.34.56", QStringLiteral("+237690123456") },
        { "6-90-12-34-56", QStringLiteral("+237690123456") },
        { "+237 6 90 12 34 56", QStringLiteral("+237690123456") },
        { "237690123456", QStringLiteral("+237690123456") },
        { "00237 690 123 456", QStringLiteral("+237690123456") },
        { "tel: 6 90 12 34 56", QStringLiteral("+237690123456") },
        { "290123456", std::nullopt },      // nine digits, not a mobile
        { "69012345", std::nullopt },       // eight digits
        { "0690123456", std::nullopt },     // a leading 0: ten digits
        { "+33 6 12 34 56 78", std::nullopt },
        { "2376901234567", std::nullopt },  // one digit too many
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MobileMoneyService::normalizePhone(QString::fromUtf8(c.typed)), c.expected) << c.typed;
}

// Case is ignored, and a word that is not known counts as pending. EXPIRED is therefore not final
// here: the follow-up goes on asking until its own deadline.
TEST(CamPayStatus, OnlyTheTwoFinalWordsEndAFollowUp)
{
    const struct {
        const char* word;
        MomoStatus expected;
    } cases[] = {
        { "SUCCESSFUL", MomoStatus::complete }, { "successful", MomoStatus::complete },
        { "FAILED", MomoStatus::failed },       { "Failed", MomoStatus::failed },
        { "PENDING", MomoStatus::pending },     { "EXPIRED", MomoStatus::pending },
        { "", MomoStatus::pending },
    };
    for (const auto& c : cases)
        EXPECT_EQ(momoStatusOf(QString::fromUtf8(c.word)), c.expected) << c.word;
}

// The first usable source wins: a known error code, then a message, then a detail, then the HTTP
// status. ER101 hides its message "x", while the unknown ER999 lets "Solde insuffisant" through.
// An empty or null text counts as missing, so the search goes on to the next source.
TEST(CamPayRefusal, NamesTheOperatorsCodesElseQuotesCamPay)
{
    const struct {
        Json answer;
        int status;
        const char* expected;
    } cases[] = {
        { { { "error_code", "ER101" }, { "message", "x" } }, 400,
          "Numéro invalide : saisissez un numéro MTN ou Orange du Cameroun." },
        { { { "error_code", "ER102" } }, 400, "Seuls les numéros MTN et Orange sont acceptés pour le Mobile Money." },
        { { { "error_code", "ER201" } }, 400, "Montant refusé par CamPay (nombre entier attendu)." },
        { { { "error_code", "ER999" }, { "message", "Solde insuffisant" } }, 400, "CamPay : Solde insuffisant" },
        { { { "detail", "Not allowed" } }, 405, "CamPay : Not allowed" },
        { { { "message", "" }, { "detail", "Too many" } }, 429, "CamPay : Too many" },
        { Json::object(), 500, "CamPay : refus (500)" },
        { { { "message", nullptr } }, 502, "CamPay : refus (502)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MobileMoneyService::errorMessage(c.answer, c.status), QString::fromUtf8(c.expected))
            << c.answer.dump();
}

// Joins the service to a test database and to the counting transport, so a test can check the
// stored row and whether a call was attempted.
class MobileMoneySettingsTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Administrateur"), { QStringLiteral("settings.update") });
        // The service is built after the base has opened the database; the transport already
        // exists as a member.
        m_service.emplace(*m_database, m_transport);
    }

    // Skips the token check and the trimming of save, to plant damaged rows or settings that save
    // would refuse.
    void storeRaw(const QString& value)
    {
        AppSettings(*m_database).write(QString::fromLatin1(MobileMoneyService::settingsKey), value);
    }

    std::optional<QString> stored() const
    {
        return AppSettings(*m_database).read(QString::fromLatin1(MobileMoneyService::settingsKey));
    }

    AppSession m_session;
    // Shared with the service, which lets a test read the counter while the service uses the same
    // object.
    std::shared_ptr<CountingTransport> m_transport = std::make_shared<CountingTransport>();
    std::optional<MobileMoneyService> m_service;
};

// Reading must not throw, whatever the row holds. Each field is judged alone: "enabled":"yes" is
// not a boolean and reads as false, yet the token beside it is kept.
TEST_F(MobileMoneySettingsTest, ReadsAbsentDamagedOrPartialValuesAsDefaults)
{
    // Nothing has been stored yet, so this is the case of a missing row.
    EXPECT_EQ(m_service->load(), MobileMoneySettings {});
    const struct {
        const char* stored;
        MobileMoneySettings expected;
    } cases[] = {
        { "", {} },
        { "{}", {} },
        { "not json", {} },
        { "[1,2]", {} },
        { R"({"enabled":true})", { .enabled = true } },
        { R"({"token":null,"enabled":null,"test":true})", { .test = true } },
        { R"({"token":"abc","enabled":"yes"})", { .token = QStringLiteral("abc") } },
    };
    for (const auto& c : cases) {
        storeRaw(QString::fromUtf8(c.stored));
        EXPECT_EQ(m_service->load(), c.expected) << c.stored;
    }
    storeRaw(QStringLiteral(R"({"enabled":true})"));
    // Being enabled is not enough: without a token the feature does not count as configured.
    EXPECT_FALSE(m_service->load().isConfigured());
}

TEST_F(MobileMoneySettingsTest, TheTokenCheckAcceptsOnlyPermanentTokens)
{
    // Exactly the shortest accepted length; the case with left(19) shows that one character less
    // is refused.
    const QString twenty = QStringLiteral("abcdefghij0123456789");
    // A blank token passes only while the feature is off, so it can be switched off and emptied. A
    // token that is present is checked even then, as "short" shows. Spaces around it are ignored,
    // but one inside is refused although that text has 24 characters.
    const struct {
        bool enabled;
        QString token;
        QString refusal;
    } cases[] = {
        { false, QString(), QString() },
        { false, QStringLiteral("   "), QString() },
        { false, QStringLiteral("short"), tokenExpected },
        { true, QString(), tokenExpected },
        { true, QStringLiteral("  \t "), tokenExpected },
        { true, twenty.left(19), tokenExpected },
        { true, twenty, QString() },
        { true, QStringLiteral("  ") + twenty + QStringLiteral("  "), QString() },
        { true, QStringLiteral("abcdefghij 0123456789xyz"), tokenExpected },
        { true, QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.sig"), temporaryToken },
    };
    for (const auto& c : cases) {
        const MobileMoneySettings settings { .token = c.token, .enabled = c.enabled };
        // The counter runs on through all the cases, so each one is measured from its own starting
        // value.
        const int callsBefore = m_transport->calls;
        // An empty text means that nothing was refused, which lets accepted and refused tokens
        // share one comparison.
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->save(m_session, settings); }), c.refusal)
            << c.token.toStdString();
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->checkConnection(settings); }), c.refusal)
            << c.token.toStdString();
        // Both operations ran, yet one call at most is expected: saving stays local, and a
        // connection check reaches CamPay only after the token has passed.
        EXPECT_EQ(m_transport->calls - callsBefore, c.refusal.isEmpty() ? 1 : 0) << c.token.toStdString();
    }
}

TEST_F(MobileMoneySettingsTest, SavesTrimmedInOneRowThatIsNeitherAuditedNorQueued)
{
    const QString token = QStringLiteral("secret-permanent-token-42");
    // Taken after SetUp, so the rows of the seeded session are in both snapshots and do not count
    // as changes.
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    m_service->save(m_session, { .token = QStringLiteral("  ") + token + QStringLiteral(" "), .enabled = true });

    // The exact text fixes the order of the fields and shows that the test flag is written even
    // when it is false.
    EXPECT_EQ(stored(), QStringLiteral(R"({"token":"secret-permanent-token-42","enabled":true,"test":false})"));
    EXPECT_EQ(m_service->load(), (MobileMoneySettings { .token = token, .enabled = true }));
    // The token is written in the settings row and nowhere else.
    const DatabaseSnapshot after = databaseSnapshot(*m_database);
    // Goes through every table of the snapshot, so an audit entry, a queued change or a table
    // added later would be noticed without naming it here.
    for (const auto& [table, rows] : after) {
        if (table == QLatin1String("app_settings"))
            continue;
        // Equal rows already rule out additions; the search below also states the rule directly,
        // for each value.
        EXPECT_EQ(rows, before.at(table)) << table.toStdString();
        for (const QVariantList& row : rows)
            for (const QVariant& value : row)
                EXPECT_FALSE(value.toString().contains(token)) << table.toStdString();
    }
}

TEST_F(MobileMoneySettingsTest, RefusedSavesStoreNothing)
{
    // Starts from an existing row, so a refused save that erased or replaced it would show.
    storeRaw(QStringLiteral(R"({"token":"","enabled":false,"test":true})"));
    const DatabaseSnapshot before = databaseSnapshot(*m_database);

    const AppSession cashier = seedSession(*m_database, QStringLiteral("Caissier"), { QStringLiteral("sales.create") });
    // The token itself would be accepted, so the refusal can only come from the missing
    // permission.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] {
                  m_service->save(cashier, { .token = QStringLiteral("abcdefghij0123456789"), .enabled = true });
              }),
              QStringLiteral("Action non autorisée (settings.update)."));
    EXPECT_EQ(businessRefusalOf([&] { m_service->save(m_session, { .enabled = true }); }), tokenExpected);
    // Only the settings table is compared, because creating the cashier after the snapshot changed
    // other tables.
    EXPECT_EQ(databaseSnapshot(*m_database).at(QStringLiteral("app_settings")),
              before.at(QStringLiteral("app_settings")));
}

// Several inputs break more than one rule at a time; the message that comes back tells which check
// runs first.
TEST_F(MobileMoneySettingsTest, RequestChecksConfigurationCurrencyPhoneThenAmountBeforeAnyCall)
{
    const auto refusal = [&](qint64 amount, const QString& phone, const QString& currency = QStringLiteral("XAF")) {
        return businessRefusalOf([&] { m_service->request(amount, phone, currency); });
    };
    // The amount and the number are both invalid, yet the missing configuration is reported: it
    // comes before them.
    EXPECT_EQ(refusal(0, QStringLiteral("12")), notConfigured);
    // A token of spaces is written directly, since save would refuse it; it must count as no
    // token.
    storeRaw(QStringLiteral(R"({"token":"   ","enabled":true,"test":false})"));
    EXPECT_EQ(refusal(0, QStringLiteral("12")), notConfigured);

    // Replaces the planted row with a valid one, so the checks after the configuration can be
    // reached.
    m_service->save(m_session, { .token = QStringLiteral("abcdefghij0123456789"), .enabled = true });
    // Any other currency would send its minor units as francs CFA.
    for (const char* currency : { "EUR", "XOF", "" })
        EXPECT_EQ(refusal(500, QStringLiteral("690123456"), QString::fromLatin1(currency)),
                  QStringLiteral("Le Mobile Money vérifié n'encaisse que des francs CFA (XAF) : saisissez la référence "
                                 "de la transaction."))
            << currency;
    // With the number and the amount both invalid, the number is named first; the next line
    // corrects it and reaches the amount.
    EXPECT_EQ(refusal(0, QStringLiteral("12")), invalidPhone);
    EXPECT_EQ(refusal(0, QStringLiteral("690123456")), QStringLiteral("Montant invalide."));
    EXPECT_EQ(refusal(-5, QStringLiteral("690123456")), QStringLiteral("Montant invalide."));
    // Covers the whole test: neither the save nor a refused request reached the transport.
    EXPECT_EQ(m_transport->calls, 0);
}

} // namespace
