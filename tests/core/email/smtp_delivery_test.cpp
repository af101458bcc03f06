// E-mails sent for real: EmailService over the libcurl transport to an SMTP server on this
// computer (aiosmtpd), which parses what it receives with Python's own MIME package. Covers what
// arrives (envelope, headers, text, attachment bytes), login, STARTTLS and implicit TLS against
// a certificate made for the test, and the words of each failure the exchange can meet.

#include "support/fixtures/email_test.h"

#include "support/loopback/loopback_smtp_server.h"
#include "support/loopback/test_certificate.h"

#include "core/database/generated/security_tables.h"

#include <QTcpServer>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;
using Tls = LoopbackSmtpServer::Tls;

// Sends through EmailService to a server on the loopback interface, then compares what that server
// parsed with what was asked. A test starts the server first, since its port is needed for the
// settings, then builds the service, saves the settings with configure() and calls send() or
// failureOf(). With TLS, both ends share one certificate: the server presents it, and the client
// trusts it only when service() is told to. Refusals are compared by their exact wording, and the
// server's messages or the audit rows show that nothing was delivered or recorded.
const QString user = QStringLiteral("compta@boutique.test");
// Used by the server and, by default, by configure(); a test that passes another secret makes the
// login differ from what the server expects.
const QString password = QStringLiteral("S3cret-du-serveur!");

// Bytes that a careless encoder would damage: every byte value, CR and LF on their own, a line
// made of a single dot, and the PDF signature in front.
QByteArray pdfBytes()
{
    // This constructor stops at the first zero byte, so the literal holds none; zeros are added
    // one by one in the loop.
    QByteArray bytes("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // Each round adds 256 + 9 = 265 bytes, so 400 rounds give 106,000; with the 15 bytes in front
    // and the 6 at the end the file has 106,021.
    for (int round = 0; round < 400; ++round) {
        for (int value = 0; value < 256; ++value)
            bytes.append(char(value));
        // CR LF, dot, CR LF is the sequence that ends the DATA phase of SMTP: sent unencoded, it
        // would cut the message short.
        bytes.append("\r\n.\r\n\n.\r\r");
    }
    return bytes.append("%%EOF\n");
}

// GoogleTest builds a new fixture for each test, so the certificate is shared within a test but
// not between tests. Servers started in the same test share the "inbox" folder.
class SmtpDeliveryTest : public EmailTest
{
protected:
    // A server with AUTH for `user`/`password`, plain unless told otherwise.
    std::unique_ptr<LoopbackSmtpServer> startServer(Tls tls = Tls::none, bool withAuth = true)
    {
        LoopbackSmtpServer::Options options;
        if (withAuth) {
            options.user = user;
            options.password = password;
        }
        options.tls = tls;
        // Plain servers skip this, so tests without TLS never generate a key.
        if (tls != Tls::none) {
            options.certificateFile = certificate().certificateFile;
            options.keyFile = certificate().keyFile;
        }
        return std::make_unique<LoopbackSmtpServer>(pathOf(QStringLiteral("inbox")), options);
    }

    const TestCertificate& certificate()
    {
        // Made on first use and then kept. Writing a new one at each call could leave the client
        // trusting a certificate other than the one the running server has loaded. The returned
        // reference is valid as long as the fixture.
        if (!m_certificate)
            m_certificate = writeSelfSignedCertificate(m_folder.path());
        return *m_certificate;
    }

    // The service over the real transport; trusting the test's certificate when asked.
    EmailService service(bool trustTestCertificate = false, std::chrono::seconds responseTimeout = 60s)
    {
        SmtpClientOptions options;
        // When not asked, the option keeps its default and the system's trusted certificates
        // apply.
        if (trustTestCertificate)
            options.caCertificatesFile = certificate().certificateFile;
        options.responseTimeout = responseTimeout;
        return EmailService(*m_database, smtpTransportWith(options));
    }

    void configure(EmailService& service, int port, SmtpSecurity security, const QString& secret = password)
    {
        // Only the password is replaced here. The login name comes from configured() and has to
        // match the server's `user`, as the checks on authenticatedAs show.
        EmailSettings settings = configured(port, security);
        settings.password = secret;
        service.save(m_session, settings);
    }

    static OutgoingEmail simpleEmail(const QStringList& to = { QStringLiteral("direction@boutique.test") })
    {
        return OutgoingEmail { .to = to, .subject = QStringLiteral("Essai"), .body = QStringLiteral("Bonjour.") };
    }

    void send(EmailService& service, const OutgoingEmail& email)
    {
        service.send(m_session, email, QStringLiteral("report"), std::nullopt, QStringLiteral("reports.export"));
    }

    QString failureOf(EmailService& service, const OutgoingEmail& email)
    {
        return businessRefusalOf([&] { send(service, email); });
    }

    size_t sentAuditRows() const
    {
        size_t count = 0;
        // Filtered by action, so audit rows written for anything other than a sent e-mail do not
        // count.
        for (const AuditLog& row : auditRows())
            count += row.action == QStringLiteral("email_sent") ? 1 : 0;
        return count;
    }

    // A loopback port on which nothing listens.
    static quint16 closedPort()
    {
        // listen() without a port lets the system choose a free one; once the probe is closed,
        // connecting to it is refused at once instead of timing out.
        QTcpServer probe;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

    std::optional<TestCertificate> m_certificate;
};

TEST_F(SmtpDeliveryTest, AReportWithItsPdfArrivesWholeAtEveryRecipient)
{
    const auto server = startServer();
    EmailService mail = service();
    configure(mail, server->port(), SmtpSecurity::none);
    // Too long for a single encoded word, which is limited to 75 characters, so the header has to
    // be split and folded. The check mark and long dash also lie outside Latin-1.
    const QString subject = QStringLiteral("Rapport d'activité du 1er au 31 mars — Boutique Éléonore, "
                                           "établissement de Douala (chiffres consolidés, TVA comprise) ✓");
    // Gathers what transfer encodings must preserve: a line with a single dot, spaces before a
    // line break, equals signs, and text that looks like an encoded header word but must stay as
    // typed.
    const QString body = QStringLiteral("Bonjour,\n\nVeuillez trouver ci-joint le rapport de mars.\n.\n"
                                        "Une ligne assez longue pour être coupée par l'encodage : "
                                        "ventes 1 250 000 FCFA, dépenses 310 000 FCFA = marge 940 000 FCFA.   \n"
                                        "=?UTF-8?B?pas un mot codé?=\nCordialement,\nAwa");
    // The first address is given twice and expected twice, in the envelope and in the To header:
    // the list is passed on as it is. The last attachment is empty and its type is not of the form
    // type/subtype.
    const OutgoingEmail email {
        .to = { QStringLiteral("direction@boutique.test"), QStringLiteral("comptable@cabinet.test"),
                QStringLiteral("direction@boutique.test") },
        .subject = subject,
        .body = body,
        .attachments = { { .fileName = QStringLiteral("Rapport mars 2025.pdf"),
                           .bytes = pdfBytes(),
                           .mimeType = QStringLiteral("application/pdf") },
                         { .fileName = QStringLiteral("Ventes détaillées – Éléonore (mars).csv"),
                           .bytes = QByteArray("date;montant\n2025-03-01;12500\n"),
                           .mimeType = QStringLiteral("text/csv") },
                         { .fileName = QStringLiteral("vide.bin"), .bytes = QByteArray(), .mimeType = QStringLiteral("n'importe quoi") } },
    };

    // The Date header has whole seconds.
    const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    send(mail, email);
    const QDateTime after = QDateTime::currentDateTime();

    const std::vector<ReceivedMessage> received = server->messages();
    ASSERT_EQ(received.size(), 1u);
    const ReceivedMessage& message = received[0];
    // For a message sent at 10:00:00.700 the header says 10:00:00; a start time kept as
    // 10:00:00.650 would seem later than the message.
    EXPECT_GE(message.date, before);
    EXPECT_LE(message.date, after);
    // Comparing two QDateTime values compares instants, so a header written in another time zone
    // would pass the two checks above; the offset needs its own.
    EXPECT_EQ(message.date.offsetFromUtc(), before.offsetFromUtc());
    EXPECT_EQ(message.defects, QStringList());
    // The envelope sender is the bare address; the display name appears only in the From header.
    EXPECT_EQ(message.mailFrom, QStringLiteral("compta@boutique.test"));
    EXPECT_EQ(message.recipients, email.to);
    EXPECT_EQ(message.authenticatedAs, user);
    EXPECT_FALSE(message.tls);
    EXPECT_EQ(message.from, QStringLiteral("Boutique Éléonore <compta@boutique.test>"));
    EXPECT_EQ(message.to, email.to.join(QStringLiteral(", ")));
    EXPECT_EQ(message.subject, subject);
    EXPECT_EQ(message.body, body);
    for (const QString& header : { QStringLiteral("Date"), QStringLiteral("Message-ID"), QStringLiteral("MIME-Version") })
        EXPECT_TRUE(message.headerNames.contains(header)) << header.toStdString();

    ASSERT_EQ(message.attachments.size(), 3u);
    EXPECT_EQ(message.attachments[0].fileName, QStringLiteral("Rapport mars 2025.pdf"));
    EXPECT_EQ(message.attachments[0].contentType, QStringLiteral("application/pdf"));
    // Compared inside EXPECT_TRUE so that a failure does not print over 100,000 bytes twice.
    EXPECT_TRUE(message.attachments[0].bytes == email.attachments[0].bytes) << "the PDF bytes changed on the way";
    EXPECT_EQ(message.attachments[1].fileName, QStringLiteral("Ventes détaillées – Éléonore (mars).csv"));
    EXPECT_EQ(message.attachments[1].contentType, QStringLiteral("text/csv"));
    EXPECT_EQ(message.attachments[1].bytes, email.attachments[1].bytes);
    // A type that cannot be written in a header is replaced by the generic binary one, and the
    // file is still sent.
    EXPECT_EQ(message.attachments[2].contentType, QStringLiteral("application/octet-stream"));
    // An empty file stays an attachment of its own and is not dropped.
    EXPECT_EQ(message.attachments[2].bytes, QByteArray());

    // Seven-bit lines within the limits of the mail format.
    for (const QByteArray& line : message.raw.split('\n')) {
        // 78 characters, the recommended limit for a mail line, plus the CR that splitting on LF
        // leaves at the end.
        EXPECT_LE(line.size(), 79) << line.toStdString();
        // Where char is signed, bytes from 0x80 up are negative and would pass the comparison
        // without the cast.
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            << line.toStdString();
    }
    // One row for the whole send, not one per recipient.
    EXPECT_EQ(sentAuditRows(), 1u);
}

TEST_F(SmtpDeliveryTest, AMessageWithoutFilesIsOnePlainTextPart)
{
    const auto server = startServer();
    EmailService mail = service();
    configure(mail, server->port(), SmtpSecurity::none);

    send(mail, OutgoingEmail { .to = { QStringLiteral("compta@boutique.test") },
                               .subject = QStringLiteral("OStrel — e-mail de test"),
                               .body = QStringLiteral("Ce message confirme que OStrel peut envoyer des e-mails depuis Boutique Test.") });

    const std::vector<ReceivedMessage> received = server->messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].defects, QStringList());
    EXPECT_EQ(received[0].subject, QStringLiteral("OStrel — e-mail de test"));
    // The body gains a final line break because the text is the whole message here and its last
    // line has to end. In a multipart message that break belongs to the boundary, so bodies sent
    // with attachments come back without it.
    EXPECT_EQ(received[0].body,
              QStringLiteral("Ce message confirme que OStrel peut envoyer des e-mails depuis Boutique Test.\n"));
    EXPECT_TRUE(received[0].attachments.empty());
    // The charset is declared even though this body is pure ASCII.
    EXPECT_TRUE(received[0].raw.contains("Content-Type: text/plain; charset=UTF-8"));
}

TEST_F(SmtpDeliveryTest, TypedLineBreaksCannotAddHeadersOrRecipients)
{
    const auto server = startServer();
    EmailService mail = service();
    EmailSettings settings = configured(server->port());
    // save() accepts this name, so the sending has to keep it from becoming a header line.
    settings.fromName = QStringLiteral("Boutique\r\nBcc: espion@exemple.test");
    mail.save(m_session, settings);

    OutgoingEmail email = simpleEmail();
    // The empty line matters as much as the Bcc: in a message it ends the headers, and what
    // follows would be read as the body.
    email.subject = QStringLiteral("Rapport\r\nBcc: espion@exemple.test\r\n\r\nfaux corps");
    // The quote would close the quoted file name, and the line break after it would start a header
    // of the attachment.
    email.attachments = { { .fileName = QStringLiteral("a.pdf\"\r\nContent-Type: text/html"),
                            .bytes = QByteArray("%PDF-1.4"),
                            .mimeType = QStringLiteral("application/pdf\r\nX-Injecte: oui") } };
    send(mail, email);

    const std::vector<ReceivedMessage> received = server->messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].defects, QStringList());
    // These are the envelope recipients, which decide who gets the message, whatever its headers
    // say.
    EXPECT_EQ(received[0].recipients, QStringList { QStringLiteral("direction@boutique.test") });
    EXPECT_FALSE(received[0].headerNames.contains(QStringLiteral("Bcc")));
    EXPECT_FALSE(received[0].raw.contains("X-Injecte"));
    // Each CR and each LF becomes one space: two after "Rapport", four before "faux corps". The
    // Bcc text remains, but as part of the subject.
    EXPECT_EQ(received[0].subject, QStringLiteral("Rapport  Bcc: espion@exemple.test    faux corps"));
    EXPECT_EQ(received[0].body, QStringLiteral("Bonjour."));
    ASSERT_EQ(received[0].attachments.size(), 1u);
    // The type is replaced as a whole, not trimmed to its valid beginning, which is why X-Injecte
    // is nowhere in the raw message.
    EXPECT_EQ(received[0].attachments[0].contentType, QStringLiteral("application/octet-stream"));
    // In a file name CR and LF each become an underscore, while the quote is kept and arrives as
    // part of the name.
    EXPECT_EQ(received[0].attachments[0].fileName, QStringLiteral("a.pdf\"__Content-Type: text/html"));

    // An address with a line break is refused before any connection.
    EXPECT_EQ(failureOf(mail, simpleEmail({ QStringLiteral("a@b.test>\r\nRCPT TO:<espion@exemple.test") })),
              QStringLiteral("Envoi refusé par le serveur : adresse invalide « a@b.test>??RCPT TO:<espion@exemple.test »"));
    // Still only the message of the first send. The wording above shows CR and LF as two question
    // marks, so the error text itself stays on one line.
    EXPECT_EQ(server->messages().size(), 1u);
}

TEST_F(SmtpDeliveryTest, RefusalsOfTheServerAreWordedAndNothingIsAudited)
{
    const auto server = startServer();
    // The server's own reply is quoted after the prefix, except for a failed login or a TLS
    // problem, which have fixed sentences. Without a password no login is refused: the server
    // answers 530 to a later command. In the unknown recipient case one of the two addresses is
    // valid, yet the whole send is refused.
    const struct {
        const char* label;
        QString secret;
        SmtpSecurity security;
        QStringList to;
        QString message;
    } cases[] = {
        { "wrong password", QStringLiteral("mauvais"), SmtpSecurity::none, { QStringLiteral("direction@boutique.test") },
          QStringLiteral("Le serveur d'envoi a refusé l'identifiant ou le mot de passe.") },
        { "no password where one is required", QString(), SmtpSecurity::none, { QStringLiteral("direction@boutique.test") },
          QStringLiteral("Envoi refusé par le serveur : 530 5.7.0 Authentication required") },
        { "unknown recipient", password, SmtpSecurity::none,
          { QStringLiteral("direction@boutique.test"), QStringLiteral("inconnu@boutique.test") },
          QStringLiteral("Envoi refusé par le serveur : 550 5.1.1 Destinataire inconnu") },
        { "STARTTLS not offered", password, SmtpSecurity::starttls, { QStringLiteral("direction@boutique.test") },
          QStringLiteral("Le serveur n'accepte pas de connexion sécurisée : vérifiez le mode de sécurité.") },
        { "TLS spoken to a plain server", password, SmtpSecurity::ssl, { QStringLiteral("direction@boutique.test") },
          QStringLiteral("Connexion sécurisée impossible : vérifiez le mode de sécurité et le port.") },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        // A new service for each case, while the server stays the same; configure() replaces the
        // settings saved by the case before.
        EmailService mail = service();
        configure(mail, server->port(), testCase.security, testCase.secret);
        EXPECT_EQ(failureOf(mail, simpleEmail(testCase.to)), testCase.message);
    }
    // Checked once after the loop, as the server keeps the messages of all cases: even the valid
    // recipient of the mixed case got nothing.
    EXPECT_TRUE(server->messages().empty());
    EXPECT_EQ(sentAuditRows(), 0u);
}

TEST_F(SmtpDeliveryTest, AClosedPortOrAnImpossibleHostIsUnreachable)
{
    EmailService mail = service();
    const quint16 port = closedPort();
    configure(mail, port, SmtpSecurity::none);
    EXPECT_EQ(failureOf(mail, simpleEmail()),
              QStringLiteral("Serveur d'envoi injoignable (127.0.0.1:%1) : vérifiez la connexion Internet.").arg(port));

    // A typed host never becomes part of another address: it is refused before any connection.
    for (const QString& host : { QStringLiteral("smtp exemple.test"), QStringLiteral("127.0.0.1/chemin"),
                                 QStringLiteral("espion@127.0.0.1") }) {
        // In a URL, a slash would start a path and an @ would end a user name, so both of the last
        // two hosts could lead to 127.0.0.1. The message must repeat the host exactly as typed.
        EmailSettings settings = configured(port);
        settings.host = host;
        mail.save(m_session, settings);
        EXPECT_EQ(failureOf(mail, simpleEmail()),
                  QStringLiteral("Serveur d'envoi injoignable (%1:%2) : vérifiez la connexion Internet.").arg(host).arg(port));
    }
    EXPECT_EQ(sentAuditRows(), 0u);
}

TEST_F(SmtpDeliveryTest, AServerThatNeverGreetsTimesOut)
{
    // Listening is enough: the system accepts the connection, and nobody ever answers it.
    QTcpServer silent;
    // accept() is never needed: the system completes the TCP handshake for a listening socket, so
    // the client connects and then waits for a greeting.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // One second instead of the default 60, which the test would otherwise have to wait out.
    EmailService mail = service(false, 1s);
    configure(mail, silent.serverPort(), SmtpSecurity::none);

    // Worded differently from an unreachable server, because here the connection itself succeeded.
    EXPECT_EQ(failureOf(mail, simpleEmail()), QStringLiteral("Le serveur d'envoi ne répond pas."));
}

TEST_F(SmtpDeliveryTest, StartTlsAndImplicitTlsWithATrustedCertificate)
{
    // Server mode and client setting have to agree: with STARTTLS the exchange begins in plain
    // text and is then upgraded, with implicit TLS the handshake comes before the greeting.
    for (const auto& [tls, security] : { std::pair { Tls::starttls, SmtpSecurity::starttls },
                                         std::pair { Tls::implicit, SmtpSecurity::ssl } }) {
        SCOPED_TRACE(smtpSecurityName(security).toStdString());
        // Both passes use the same inbox folder; a message left from the first could be counted in
        // the second, where exactly one is expected.
        QDir(pathOf(QStringLiteral("inbox"))).removeRecursively();
        const auto server = startServer(tls);
        // The certificate is self-signed, so the file the server presents also serves as the
        // client's authority. startServer() has already made it, and the same one is reused.
        EmailService mail = service(true);
        configure(mail, server->port(), security);
        OutgoingEmail email = simpleEmail();
        email.attachments = { { .fileName = QStringLiteral("facture.pdf"), .bytes = pdfBytes(), .mimeType = QStringLiteral("application/pdf") } };

        send(mail, email);

        const std::vector<ReceivedMessage> received = server->messages();
        ASSERT_EQ(received.size(), 1u);
        // Seen from the server's side, so a client that silently went on in plain text would be
        // noticed.
        EXPECT_TRUE(received[0].tls);
        EXPECT_EQ(received[0].authenticatedAs, user);
        ASSERT_EQ(received[0].attachments.size(), 1u);
        EXPECT_TRUE(received[0].attachments[0].bytes == email.attachments[0].bytes);
    }
}

TEST_F(SmtpDeliveryTest, AnUntrustedCertificateIsNeverAccepted)
{
    // The same two pairs as in the trusted case, so the missing trust is the only difference that
    // can explain the failure.
    for (const auto& [tls, security] : { std::pair { Tls::starttls, SmtpSecurity::starttls },
                                         std::pair { Tls::implicit, SmtpSecurity::ssl } }) {
        SCOPED_TRACE(smtpSecurityName(security).toStdString());
        const auto server = startServer(tls);
        // The system's trusted certificates, which do not include the test's own.
        EmailService mail = service(false);
        configure(mail, server->port(), security);

        EXPECT_EQ(failureOf(mail, simpleEmail()),
                  QStringLiteral("Connexion sécurisée impossible : vérifiez le mode de sécurité et le port."));
        // Checked in each pass because each has its own server: neither mode may deliver after the
        // handshake is refused.
        EXPECT_TRUE(server->messages().empty());
    }
}

} // namespace
