// The e-mail settings: their JSON form, how a stored value loads (damaged ones included), and
// what saving checks, stores and audits.

#include "support/fixtures/email_test.h"

#include "core/database/database_error.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"

namespace {

using Json = nlohmann::ordered_json;

class EmailSettingsTest : public EmailTest
{
protected:
    void SetUp() override
    {
        EmailTest::SetUp();
        // The transport does nothing, as these tests only load and save and never send.
        m_service.emplace(*m_database, [](const EmailSettings&, const OutgoingEmail&) {});
    }

    std::optional<EmailService> m_service;
};

// Pins the order as well as the values. Two of the labels spell out their port as text, so a
// changed default port must be changed in the label too; the label of none names no port although
// its default is 25.
TEST(SmtpSecurityTest, MembersNamesLabelsAndPorts)
{
    ASSERT_EQ(smtpSecurities.size(), 3u);
    EXPECT_EQ(smtpSecurities[0], SmtpSecurity::starttls);
    EXPECT_EQ(smtpSecurities[1], SmtpSecurity::ssl);
    EXPECT_EQ(smtpSecurities[2], SmtpSecurity::none);
    EXPECT_EQ(smtpSecurityLabel(SmtpSecurity::starttls), QStringLiteral("STARTTLS (port 587)"));
    EXPECT_EQ(smtpSecurityLabel(SmtpSecurity::ssl), QStringLiteral("SSL/TLS (port 465)"));
    EXPECT_EQ(smtpSecurityLabel(SmtpSecurity::none), QStringLiteral("Aucune (réseau local)"));
    EXPECT_EQ(smtpSecurityDefaultPort(SmtpSecurity::starttls), 587);
    EXPECT_EQ(smtpSecurityDefaultPort(SmtpSecurity::ssl), 465);
    EXPECT_EQ(smtpSecurityDefaultPort(SmtpSecurity::none), 25);
}

// There is no trimming and no change of case: " none" and "SSL" are both unknown. Whatever is
// unknown or absent becomes starttls, so a damaged value never turns encryption off.
TEST(SmtpSecurityTest, ParseTakesExactNamesOnly)
{
    const struct {
        std::optional<QString> text;
        SmtpSecurity expected;
    } cases[] = {
        { QStringLiteral("starttls"), SmtpSecurity::starttls },
        { QStringLiteral("ssl"), SmtpSecurity::ssl },
        { QStringLiteral("none"), SmtpSecurity::none },
        { QStringLiteral("SSL"), SmtpSecurity::starttls },
        { QStringLiteral(" none"), SmtpSecurity::starttls },
        { QStringLiteral("tls"), SmtpSecurity::starttls },
        { QStringLiteral(""), SmtpSecurity::starttls },
        { std::nullopt, SmtpSecurity::starttls },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(parseSmtpSecurity(testCase.text), testCase.expected) << testCase.text.value_or(QStringLiteral("(none)")).toStdString();
}

TEST(EmailSettingsJsonTest, EightKeysInOrderAndBack)
{
    EmailSettings settings;
    settings.host = QStringLiteral("smtp.exemple.test");
    settings.port = 465;
    settings.security = SmtpSecurity::ssl;
    settings.username = QStringLiteral("awa");
    // The quotes check that the text is escaped in the JSON and comes back unchanged.
    settings.password = QStringLiteral("mot \"de\" passe");
    settings.fromAddress = QStringLiteral("awa@exemple.test");
    settings.fromName = QStringLiteral("Boutique Éléonore");
    settings.reportRecipients = QStringLiteral("a@exemple.test; b@exemple.test");

    // Comparing the whole text fixes the order of the keys. They are not in alphabetical order,
    // which is what a plain nlohmann::json would produce, so the order-keeping type matters here.
    EXPECT_EQ(settings.toJson().dump(),
              R"({"host":"smtp.exemple.test","port":465,"security":"ssl","username":"awa",)"
              R"("password":"mot \"de\" passe","fromAddress":"awa@exemple.test","fromName":"Boutique Éléonore",)"
              R"("reportRecipients":"a@exemple.test; b@exemple.test"})");
    // The port stays at 465 for all three modes: reading settings back does not adjust the port to
    // the mode.
    for (const SmtpSecurity security : smtpSecurities) {
        settings.security = security;
        EXPECT_EQ(EmailSettings::fromJson(settings.toJson()), settings);
    }
    // Defaults are written in full, with empty strings for missing texts rather than null or
    // left-out keys.
    EXPECT_EQ(EmailSettings().toJson().dump(),
              R"({"host":"","port":587,"security":"starttls","username":"","password":"","fromAddress":"",)"
              R"("fromName":"","reportRecipients":""})");
}

TEST(EmailSettingsJsonTest, ConfiguredNeedsHostAndSenderBeyondBlanks)
{
    EmailSettings settings;
    EXPECT_FALSE(settings.isConfigured());
    settings.host = QStringLiteral("smtp.exemple.test");
    EXPECT_FALSE(settings.isConfigured());
    // A tab counts as blank, just like a space.
    settings.fromAddress = QStringLiteral(" \t");
    EXPECT_FALSE(settings.isConfigured());
    settings.fromAddress = QStringLiteral("awa@exemple.test");
    EXPECT_TRUE(settings.isConfigured());
    // A blank host is enough to undo a complete configuration. This is how e-mail gets switched
    // off.
    settings.host = QStringLiteral("   ");
    EXPECT_FALSE(settings.isConfigured());
}

TEST_F(EmailSettingsTest, WithoutRowTheDefaultsLoad)
{
    // A missing row is an ordinary state, not an error. The defaults have neither host nor sender,
    // so they count as not configured and sending is refused.
    const EmailSettings loaded = m_service->load();
    EXPECT_EQ(loaded, EmailSettings());
    EXPECT_EQ(loaded.host, QString());
    EXPECT_EQ(loaded.port, 587);
    EXPECT_EQ(loaded.security, SmtpSecurity::starttls);
    EXPECT_FALSE(loaded.isConfigured());
}

TEST_F(EmailSettingsTest, StoredValuesLoadKeyByKeyAndDamageGivesDefaults)
{
    // Each of these differs from the defaults in a single field, which shows that one readable key
    // is kept while the rest fall back.
    EmailSettings hostOnly;
    hostOnly.host = QStringLiteral("smtp.exemple.test");
    EmailSettings portOnly;
    portOnly.port = 2525;
    EmailSettings noneMode;
    noneMode.security = SmtpSecurity::none;

    // Three groups: text that is no complete JSON, JSON that is not an object, and objects with
    // missing, null or unusable values. The first two give the defaults as a whole; the third is
    // judged key by key. A port given as the text "2525" is not converted, and 70000 and 2525.5
    // are no usable ports, so all three load as 587.
    const struct {
        const char* stored;
        EmailSettings expected;
    } cases[] = {
        { "", EmailSettings() },
        { "pas du JSON", EmailSettings() },
        { R"({"host": "smtp.exemple.test")", EmailSettings() },
        { "[]", EmailSettings() },
        { "42", EmailSettings() },
        { "null", EmailSettings() },
        { "{}", EmailSettings() },
        { R"({"host":"smtp.exemple.test"})", hostOnly },
        { R"({"host":"smtp.exemple.test","port":null,"security":null,"username":null})", hostOnly },
        { R"({"port":2525,"security":"STARTTLS"})", portOnly },
        { R"({"security":"tls"})", EmailSettings() },
        { R"({"security":"none"})", noneMode },
        // A value of the wrong type reads as that key's default, the others still load.
        { R"({"host":"smtp.exemple.test","port":"2525","security":1,"username":["a"]})", hostOnly },
        { R"({"port":70000})", EmailSettings() },
        { R"({"port":2525.5})", EmailSettings() },
    };
    for (const auto& testCase : cases) {
        // Put in as plain text because save takes an EmailSettings and could not produce these
        // values.
        storeRaw(QString::fromUtf8(testCase.stored));
        EXPECT_EQ(m_service->load(), testCase.expected) << testCase.stored;
    }
}

TEST_F(EmailSettingsTest, SaveStoresTheJsonAndAuditsItWithoutThePassword)
{
    const EmailSettings settings = configured();
    // The limit lies a millisecond before the save, so the row's time passes only if it was set by
    // this save or later.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);

    m_service->save(m_session, settings);

    const std::vector<AppSetting> rows = settingsRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].key, QStringLiteral("email_settings"));
    // The row is tied to no establishment. The audit entry below likewise names the organization
    // as its subject.
    EXPECT_EQ(rows[0].establishmentId, QStringLiteral(""));
    // The stored value is the complete JSON with its eight keys, because load must give every
    // field back. The audit entry further down holds the same keys except the password.
    EXPECT_EQ(rows[0].value, QString::fromStdString(settings.toJson().dump()));
    EXPECT_GE(rows[0].updatedAt, before);
    EXPECT_EQ(m_service->load(), settings);

    const std::vector<AuditLog> audit = auditRows();
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].action, QStringLiteral("email_settings"));
    EXPECT_EQ(audit[0].entityType, QStringLiteral("organization"));
    EXPECT_EQ(audit[0].entityId, m_session.organization.id);
    EXPECT_EQ(audit[0].oldValues, std::nullopt);
    EXPECT_EQ(audit[0].newValues,
              QStringLiteral(R"({"host":"127.0.0.1","port":2525,"security":"none","username":"compta@boutique.test",)"
                             R"("fromAddress":"compta@boutique.test","fromName":"Boutique Éléonore",)"
                             R"("reportRecipients":"direction@boutique.test"})"));
    EXPECT_FALSE(audit[0].newValues->contains(settings.password));

    // Saving again replaces the one row.
    EmailSettings changed = settings;
    changed.port = 587;
    changed.security = SmtpSecurity::starttls;
    m_service->save(m_session, changed);
    // The two tables behave differently on a second save: the settings row is replaced, while the
    // audit log grows by one entry.
    ASSERT_EQ(settingsRows().size(), 1u);
    EXPECT_EQ(m_service->load(), changed);
    EXPECT_EQ(auditRows().size(), 2u);
}

TEST_F(EmailSettingsTest, RefusedSettingsWriteNothing)
{
    // A valid save comes first, so that there is a known value which a refused save might
    // overwrite, and a known number of audit rows, one.
    m_service->save(m_session, configured());
    const QString stored = settingsRows().at(0).value;

    // Starts from valid settings each time and applies one change, so the message can only come
    // from that change.
    const auto with = [](const std::function<void(EmailSettings&)>& change) {
        EmailSettings settings = configured();
        change(settings);
        return settings;
    };
    const struct {
        const char* label;
        EmailSettings settings;
        QString message;
    } cases[] = {
        { "no sender", with([](EmailSettings& s) { s.fromAddress.clear(); }), QStringLiteral("Adresse d'expédition invalide.") },
        { "sender without dot", with([](EmailSettings& s) { s.fromAddress = QStringLiteral("compta@boutique"); }),
          QStringLiteral("Adresse d'expédition invalide.") },
        // The sender is checked before the port.
        { "bad sender and port 0", with([](EmailSettings& s) { s.fromAddress = QStringLiteral("compta"); s.port = 0; }),
          QStringLiteral("Adresse d'expédition invalide.") },
        { "port 0", with([](EmailSettings& s) { s.port = 0; }), QStringLiteral("Port invalide.") },
        { "port 65536", with([](EmailSettings& s) { s.port = 65536; }), QStringLiteral("Port invalide.") },
        { "negative port", with([](EmailSettings& s) { s.port = -25; }), QStringLiteral("Port invalide.") },
        { "report recipients", with([](EmailSettings& s) { s.reportRecipients = QStringLiteral("a@b.test, direction"); }),
          QStringLiteral("Adresse e-mail invalide : direction.") },
        { "report recipients of separators only", with([](EmailSettings& s) { s.reportRecipients = QStringLiteral(" ,; "); }),
          QStringLiteral("Indiquez au moins un destinataire.") },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->save(m_session, testCase.settings); }), testCase.message);
        // Checked in every pass, so the case that let a write through is named by the trace.
        EXPECT_EQ(settingsRows().at(0).value, stored);
    }
    EXPECT_EQ(auditRows().size(), 1u);

    // Blank report recipients are not checked: there are simply none.
    m_service->save(m_session, with([](EmailSettings& s) { s.reportRecipients = QStringLiteral("  \t"); }));
    // Kept exactly as typed: blank recipients are neither trimmed nor turned into an empty text.
    EXPECT_EQ(m_service->load().reportRecipients, QStringLiteral("  \t"));
}

// Both ends of the range are valid; their neighbours 0 and 65536 are refused in the test above.
TEST_F(EmailSettingsTest, PortLimitsPass)
{
    for (const int port : { 1, 65535 }) {
        EmailSettings settings = configured(port);
        m_service->save(m_session, settings);
        EXPECT_EQ(m_service->load().port, port);
    }
}

TEST_F(EmailSettingsTest, BlankHostSavesUncheckedAndSwitchesEmailOff)
{
    m_service->save(m_session, configured());
    // With a host, the sender, the port and the recipients given here would each be refused. A
    // blank host skips all those checks, so unfinished fields do not stop anyone from switching
    // e-mail off.
    EmailSettings off;
    off.host = QStringLiteral("  ");
    off.fromAddress = QStringLiteral("pas-une-adresse");
    off.port = 0;
    off.reportRecipients = QStringLiteral("direction");

    m_service->save(m_session, off);

    // Everything comes back as saved, port 0 included, whereas a stored port of 70000 loads as the
    // default.
    EXPECT_EQ(m_service->load(), off);
    EXPECT_FALSE(m_service->load().isConfigured());
}

TEST_F(EmailSettingsTest, SaveNeedsTheSettingsRight)
{
    // Seeing the settings and exporting reports are separate rights: neither allows saving. The
    // refusal names the missing one.
    m_session.permissions = { QStringLiteral("settings.view"), QStringLiteral("reports.export") };

    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_service->save(m_session, configured()); }),
              QStringLiteral("Action non autorisée (settings.update)."));
    EXPECT_TRUE(settingsRows().empty());
    EXPECT_TRUE(auditRows().empty());
}

TEST_F(EmailSettingsTest, AFailedAuditUndoesTheSave)
{
    m_service->save(m_session, configured());
    const QString stored = settingsRows().at(0).value;
    // Makes each insertion into the audit log fail. RAISE(ABORT) undoes only the failing
    // statement, so an earlier write of the settings would remain unless save runs both in one
    // transaction and rolls it back. A TEMP trigger belongs to this connection and leaves the
    // schema of the main database alone.
    m_database->customStatement(QStringLiteral("CREATE TEMP TRIGGER refuse_audit BEFORE INSERT ON main.audit_logs "
                                               "BEGIN SELECT RAISE(ABORT, 'journal indisponible'); END"));

    // The database's own error reaches the caller; it is not turned into a refusal for the user.
    EXPECT_THROW(m_service->save(m_session, configured(2525, SmtpSecurity::ssl)), DatabaseError);

    EXPECT_EQ(settingsRows().at(0).value, stored);
    // none is the mode of the first save, so the ssl of the failed one has left no trace in what
    // load returns.
    EXPECT_EQ(m_service->load().security, SmtpSecurity::none);
}

} // namespace
