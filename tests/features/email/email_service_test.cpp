// Sending through EmailService with a stand-in transport: the checks made before anything is
// sent, the words given to each failure of the exchange, and the audit entry of a sent e-mail.

#include "support/fixtures/email_test.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/email/smtp_failure.h"

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// A transport that records what it was given and then does what the test says.
struct RecordingTransport {
    // Each entry is a copy, in call order, so a test can look at the settings and the e-mail after
    // send() has returned or thrown.
    std::vector<std::pair<EmailSettings, OutgoingEmail>> calls;
    // Does nothing by default, which counts as a successful exchange. A test makes the exchange
    // fail by assigning a function that throws.
    std::function<void()> outcome = [] {};

    EmailTransport transport()
    {
        // The returned function keeps a pointer to this struct, so the struct must not move or die
        // while a service still holds the function. Because it reads outcome at call time, a test
        // may change outcome long after SetUp has built the service.
        return [this](const EmailSettings& settings, const OutgoingEmail& email) {
            // Recorded before outcome runs, so an exchange that fails is still counted. The test
            // of the failure messages relies on this when it compares the number of calls with the
            // number of cases.
            calls.emplace_back(settings, email);
            outcome();
        };
    }
};

class EmailServiceTest : public EmailTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the next line dereferences m_database.
        EmailTest::SetUp();
        m_service.emplace(*m_database, m_transport.transport());
    }

    // Goes through the real save, so it needs the settings.update right in m_session and leaves an
    // audit row of its own. Tests that count audit rows must allow for that row or use sentRows().
    void configure(const EmailSettings& settings) { m_service->save(m_session, settings); }

    // Sends with the unrestricted m_session and without an entity id. The last argument is the
    // right that send() demands of the session, not part of the message.
    void sendReport(const OutgoingEmail& email)
    {
        m_service->send(m_session, email, QStringLiteral("report"), std::nullopt, QStringLiteral("reports.export"));
    }

    // Two recipients and two attachments, so that the audit test can see both lists written in
    // full and in order. The subject holds an apostrophe, an accent and a long dash, which must
    // reach the audit JSON unescaped.
    static OutgoingEmail report()
    {
        return OutgoingEmail { .to = { QStringLiteral("direction@boutique.test"), QStringLiteral("awa@boutique.test") },
                               .subject = QStringLiteral("Rapport d'activité — mars"),
                               .body = QStringLiteral("Bonjour,\nle rapport est joint."),
                               .attachments = { { .fileName = QStringLiteral("rapport-mars.pdf"),
                                                  .bytes = QByteArray("%PDF-1.4 rapport"),
                                                  .mimeType = QStringLiteral("application/pdf") },
                                                { .fileName = QStringLiteral("ventes-mars.csv"),
                                                  .bytes = QByteArray("date;montant\n"),
                                                  .mimeType = QStringLiteral("text/csv") } } };
    }

    // Keeps the "email_sent" rows in the order auditRows() gives them. The filter is needed
    // because saving the settings is audited too, under the action "email_settings".
    std::vector<AuditLog> sentRows() const
    {
        std::vector<AuditLog> rows;
        for (const AuditLog& row : auditRows()) {
            if (row.action == QStringLiteral("email_sent"))
                rows.push_back(row);
        }
        return rows;
    }

    // Declared before m_service so that it is destroyed after it: members go in reverse order, and
    // the service holds a function pointing into this object.
    RecordingTransport m_transport;
    // Optional because the service can only be built in SetUp, once the base fixture has run.
    std::optional<EmailService> m_service;
};

TEST_F(EmailServiceTest, ChecksComeBeforeAnyConnection)
{
    EmailSettings noSender = configured();
    noSender.host = QStringLiteral("smtp.exemple.test");
    // Each row lacks one thing send() asks for. The blank host passes save, which does not check
    // settings without a host, but then counts as not configured, so it gives the same message as
    // having no stored settings at all.
    const struct {
        const char* label;
        std::optional<EmailSettings> settings;
        QStringList permissions;
        QStringList to;
        QString message;
    } cases[] = {
        { "right missing", configured(), { QStringLiteral("settings.update") }, { QStringLiteral("a@exemple.test") },
          QStringLiteral("Action non autorisée (reports.export).") },
        { "nothing stored", std::nullopt, { QStringLiteral("reports.export") }, { QStringLiteral("a@exemple.test") },
          QStringLiteral("Messagerie non configurée : renseignez le serveur d'envoi dans Paramètres → Messagerie.") },
        { "host switched off", [] { EmailSettings s = configured(); s.host = QStringLiteral(" "); return s; }(),
          { QStringLiteral("reports.export") }, { QStringLiteral("a@exemple.test") },
          QStringLiteral("Messagerie non configurée : renseignez le serveur d'envoi dans Paramètres → Messagerie.") },
        { "no recipient", configured(), { QStringLiteral("reports.export") }, {},
          QStringLiteral("Indiquez au moins un destinataire.") },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        // The condition matches every row, so the settings saved by one case cannot serve the
        // next. Without it "nothing stored" would find those of "right missing".
        m_database->appSettings().deleteWhere(QStringLiteral("1 = 1"), {});
        if (testCase.settings)
            configure(*testCase.settings);
        // Only this copy gets the reduced rights. configure() above uses m_session, which must
        // keep settings.update: with just reports.export the save itself would be refused.
        AppSession session = m_session;
        session.permissions = QSet<QString>(testCase.permissions.begin(), testCase.permissions.end());
        OutgoingEmail email = report();
        email.to = testCase.to;

        EXPECT_EQ(businessRefusalOf([&] {
                      m_service->send(session, email, QStringLiteral("report"), std::nullopt,
                                      QStringLiteral("reports.export"));
                  }),
                  testCase.message);
        // calls is not cleared between cases, so an empty list here also vouches for the cases
        // already run.
        EXPECT_TRUE(m_transport.calls.empty());
        EXPECT_TRUE(sentRows().empty());
    }
}

TEST_F(EmailServiceTest, EveryFailureOfTheExchangeHasItsMessageAndNothingIsAudited)
{
    // The port and the host both show up in the "unreachable" message below, so they are set to
    // recognisable values.
    EmailSettings settings = configured(2525, SmtpSecurity::starttls);
    settings.host = QStringLiteral("smtp.exemple.test");
    configure(settings);
    // Only refused passes on the server's own words, and only unreachable names host and port. The
    // other kinds have a fixed sentence.
    const struct {
        SmtpFailure::Kind kind;
        QString message;
    } cases[] = {
        { SmtpFailure::Kind::authenticationRefused,
          QStringLiteral("Le serveur d'envoi a refusé l'identifiant ou le mot de passe.") },
        { SmtpFailure::Kind::notSecure,
          QStringLiteral("Le serveur n'accepte pas de connexion sécurisée : vérifiez le mode de sécurité.") },
        { SmtpFailure::Kind::refused, QStringLiteral("Envoi refusé par le serveur : 554 5.7.1 Message refusé") },
        { SmtpFailure::Kind::unreachable,
          QStringLiteral("Serveur d'envoi injoignable (smtp.exemple.test:2525) : vérifiez la connexion Internet.") },
        { SmtpFailure::Kind::timedOut, QStringLiteral("Le serveur d'envoi ne répond pas.") },
        { SmtpFailure::Kind::tlsFailed,
          QStringLiteral("Connexion sécurisée impossible : vérifiez le mode de sécurité et le port.") },
    };
    for (const auto& testCase : cases) {
        // Every kind is thrown with the same detail text. As messages are compared whole, a kind
        // that let the detail through by mistake would fail. The capture by reference holds
        // because the function is replaced on each pass and called only within it.
        m_transport.outcome = [&] { throw SmtpFailure(testCase.kind, QStringLiteral("554 5.7.1 Message refusé")); };
        EXPECT_EQ(businessRefusalOf([&] { sendReport(report()); }), testCase.message);
    }
    // Six cases give six calls over the whole loop: a failed exchange is not tried a second time.
    EXPECT_EQ(m_transport.calls.size(), std::size(cases));
    EXPECT_TRUE(sentRows().empty());
}

// The service neither trims the host when saving nor when it builds the message, so the blanks
// stay visible in the parentheses. Trimming typed text is done by the settings card.
TEST_F(EmailServiceTest, UnreachableNamesTheHostAsStored)
{
    EmailSettings settings = configured(2525);
    settings.host = QStringLiteral(" smtp.exemple.test ");
    configure(settings);
    m_transport.outcome = [] { throw SmtpFailure(SmtpFailure::Kind::unreachable, QStringLiteral("Connection refused")); };

    EXPECT_EQ(businessRefusalOf([&] { sendReport(report()); }),
              QStringLiteral("Serveur d'envoi injoignable ( smtp.exemple.test :2525) : vérifiez la connexion Internet."));
}

TEST_F(EmailServiceTest, OtherFailuresReachTheCallerUnchanged)
{
    configure(configured());
    m_transport.outcome = [] { throw std::runtime_error("out of memory"); };

    // The handler for refusals stands first, so a converted failure is reported as such whatever
    // its base classes are. Reaching FAIL in the try block means that nothing was thrown at all.
    try {
        sendReport(report());
        FAIL() << "the failure was swallowed";
    } catch (const BusinessException&) {
        FAIL() << "the failure was turned into a refusal";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "out of memory");
    }
    EXPECT_TRUE(sentRows().empty());
}

TEST_F(EmailServiceTest, ASentEmailIsAuditedByFileNamesOnly)
{
    configure(configured());
    const OutgoingEmail email = report();

    sendReport(email);

    // An assertion rather than an expectation, because the lines below index the first call.
    ASSERT_EQ(m_transport.calls.size(), 1u);
    EXPECT_EQ(m_transport.calls[0].first, configured());
    EXPECT_EQ(m_transport.calls[0].second.to, email.to);
    EXPECT_EQ(m_transport.calls[0].second.attachments.size(), 2u);

    const std::vector<AuditLog> rows = sentRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entityType, QStringLiteral("report"));
    // No entity id is stored as the empty text, not NULL.
    EXPECT_EQ(rows[0].entityId, QStringLiteral(""));
    // Qt treats a null and an empty QString as equal, so the column's type is asked of SQLite
    // itself: typeof gives "null" for NULL and "text" for an empty string.
    EXPECT_EQ(m_database->connection().selectValue(
                  QStringLiteral("SELECT typeof(entity_id) FROM audit_logs WHERE action = 'email_sent'")),
              QStringLiteral("text"));
    EXPECT_EQ(rows[0].userId, m_session.user.id);
    // The exact text fixes both the keys and their order, and shows what is left out: the body and
    // the content of the attachments.
    EXPECT_EQ(rows[0].newValues,
              QStringLiteral(R"({"to":["direction@boutique.test","awa@boutique.test"],)"
                             R"("subject":"Rapport d'activité — mars","attachments":["rapport-mars.pdf","ventes-mars.csv"]})"));

    // The same e-mail tied to an entity: type and id now come from the arguments. The new row is
    // at index 1, after the one checked above.
    m_service->send(m_session, email, QStringLiteral("sale"), QStringLiteral("vente-42"), QStringLiteral("reports.export"));
    EXPECT_EQ(sentRows().at(1).entityType, QStringLiteral("sale"));
    EXPECT_EQ(sentRows().at(1).entityId, QStringLiteral("vente-42"));
}

TEST_F(EmailServiceTest, NoAuditRowEverHoldsThePassword)
{
    configure(configured());
    sendReport(report());
    // One send has succeeded; this one fails at sign-in, the step where the password is used.
    m_transport.outcome = [] { throw SmtpFailure(SmtpFailure::Kind::authenticationRefused, QStringLiteral("535")); };
    EXPECT_NE(businessRefusalOf([&] { sendReport(report()); }), QString());

    const QString password = configured().password;
    // One row for the saved settings and one for the first send. The refused send adds none.
    ASSERT_EQ(auditRows().size(), 2u);
    for (const AuditLog& row : auditRows()) {
        EXPECT_FALSE(row.newValues.value_or(QString()).contains(password)) << row.action.toStdString();
        // The key is left out altogether rather than kept with a masked value.
        EXPECT_FALSE(row.newValues.value_or(QString()).contains(QStringLiteral("password"))) << row.action.toStdString();
        EXPECT_EQ(row.oldValues, std::nullopt);
    }
}

} // namespace
