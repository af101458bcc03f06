// The send-e-mail dialog on screen (offscreen platform), over the real encrypted database: what
// it proposes, what it refuses before anything is built, how it behaves while a sending runs on
// its worker thread, and e-mails delivered for real to an SMTP server on this computer.

#include "support/fixtures/email_test.h"
#include "support/loopback/loopback_smtp_server.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "core/database/generated/security_tables.h"
#include "core/security/app_session.h"
#include "features/email/presentation/send_email_dialog.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/segmented_control.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

// Generous guards so that a broken test ends; never assertions on time.
constexpr std::chrono::milliseconds settle = std::chrono::seconds(30);
// It serves twice: the test thread waits this long for a sending to end, and the transports that
// hold an e-mail give up after the same time, so a worker is never blocked for good. As an int of
// milliseconds it is 120000.
constexpr std::chrono::milliseconds sending = std::chrono::minutes(2);

// startServer() demands this pair, so it has to agree with the login that configured() saves;
// otherwise the deliveries to the loopback server fail at authentication.
const QString user = QStringLiteral("compta@boutique.test");
const QString password = QStringLiteral("S3cret-du-serveur!");
const QString notConfiguredText = QStringLiteral(
    "La messagerie n'est pas configurée : un administrateur doit renseigner le serveur d'envoi dans Paramètres → Messagerie.");

// What a transport that talks to no server was handed, from the worker thread.
struct SentLog {
    // Guards emails, which the worker thread fills while the test thread may be counting. A test
    // reads emails directly only after the sending has ended.
    std::mutex lock;
    std::vector<OutgoingEmail> emails;

    // The returned function keeps a pointer to this log, so the log must outlive the service that
    // holds it. The tests declare the log before the service, and locals are destroyed in reverse
    // order.
    EmailTransport transport()
    {
        return [this](const EmailSettings&, const OutgoingEmail& email) {
            const std::lock_guard<std::mutex> guard(lock);
            emails.push_back(email);
        };
    }
    size_t count()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return emails.size();
    }
};

// How the attachments were asked for.
struct BuildLog {
    // Written on the worker thread without a lock. Read it once sendingFinished has been seen, or
    // when no sending has started.
    int calls = 0;
    std::optional<ExportFormat> format;
    // Only compared with the current thread and never dereferenced, so it does not matter whether
    // that thread still exists.
    QThread* thread = nullptr;
};

// Gives 4 + 2048 = 2052 bytes that are the same at each call, so a test can call it again to get
// the expected value.
QByteArray workbookBytes()
{
    QByteArray bytes("PK\x03\x04", 4);
    // 2048 values modulo 256 run through each byte value eight times, zero bytes, line ends and
    // bytes above 127 included. A transfer that treats the attachment as text would alter some of
    // them.
    for (int value = 0; value < 2048; ++value)
        bytes.append(char(value % 256));
    return bytes;
}

// The builder keeps a reference to the log, so the log must live longer than the request and the
// dialog that carry the builder.
EmailAttachmentBuilder recordingBuilder(BuildLog& log)
{
    return [&log](ExportFormat format) {
        ++log.calls;
        log.format = format;
        log.thread = QThread::currentThread();
        // The extension comes without its dot, which the literal supplies: for csv the name
        // becomes "Rapport mars 2025.csv".
        return std::vector<EmailAttachment> { { .fileName = QStringLiteral("Rapport mars 2025.") + exportFormatExtension(format),
                                                .bytes = workbookBytes(),
                                                .mimeType = exportFormatMimeType(format) } };
    };
}

// A report offered in the three formats, without proposed recipients.
SendEmailRequest reportRequest(EmailAttachmentBuilder build)
{
    // initialRecipients stays unset, which is different from an empty string: unset lets the
    // dialog propose the report recipients of the settings. The order of the formats matters too,
    // as the first is preselected and the tests click segment 1 to get Excel.
    return SendEmailRequest { .title = QStringLiteral("Envoyer le rapport"),
                              .subject = QStringLiteral("Rapport d'activité — mars 2025"),
                              .message = QStringLiteral("Bonjour,\n\nVeuillez trouver ci-joint le rapport."),
                              .permission = QStringLiteral("reports.export"),
                              .build = std::move(build),
                              .formats = { ExportFormat::pdf, ExportFormat::xlsx, ExportFormat::csv },
                              .entityType = QStringLiteral("report") };
}

// Gives an empty string when no notice is up, so comparing with an expected text also fails if
// nothing was shown.
QString noticeMessage()
{
    NoticeView* notice = Notices::current();
    return notice ? notice->message() : QString();
}

// Tells which widget a notice covers: the dialog while it stays open, the window behind once it
// has closed.
QWidget* noticeOverlay()
{
    NoticeView* notice = Notices::current();
    return notice ? notice->parentWidget() : nullptr;
}

// Adds a visible window to the e-mail fixture, as parent of the dialogs and as the screen behind
// them. Dialogs are locals of the tests, so they are gone before TearDown() destroys the window.
class SendEmailDialogTest : public EmailTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the tests rely on its database and session; the theme is
        // applied before the window is created and shown.
        EmailTest::SetUp();
        useApplicationTheme();
        m_window = std::make_unique<QWidget>();
        m_window->resize(960, 640);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void TearDown() override
    {
        // A notice may be a child of the window, so it is cleared while the window still exists.
        clearNotices();
        m_window.reset();
    }

    QWidget* window() const { return m_window.get(); }
    // The function returns a copy of m_session as it is at the moment of the call, so a permission
    // added later is seen by the next call.
    SendEmailDialog::SessionSource session() const
    {
        return [this] { return m_session; };
    }

    // A server that demands the login of the configured settings.
    std::unique_ptr<LoopbackSmtpServer> startServer()
    {
        // The caller must keep the returned server alive during the sending and pass its port() to
        // configured(), since that is how the settings reach this server.
        LoopbackSmtpServer::Options options;
        options.user = user;
        options.password = password;
        return std::make_unique<LoopbackSmtpServer>(pathOf(QStringLiteral("inbox")), options);
    }

    // The dialog shown over the window, once its settings have arrived.
    std::unique_ptr<SendEmailDialog> openDialog(EmailService& service, SendEmailRequest request)
    {
        // The dialog has two owners, the unique_ptr and its parent window. This works because the
        // unique_ptr goes first and Qt then removes the dialog from its parent; the other way
        // round it would be deleted twice.
        auto dialog = std::make_unique<SendEmailDialog>(service, session(), std::move(request), window());
        // Connected before show(), so that the signal cannot be missed however early the settings
        // arrive.
        QSignalSpy arrived(dialog.get(), &SendEmailDialog::settingsArrived);
        dialog->show();
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
        // in a function that returns a dialog.
        EXPECT_TRUE(waitUntil([&] { return arrived.count() == 1; }, settle)) << "the settings never arrived";
        return dialog;
    }

    // Clicks "Envoyer" and waits for the sending to end; true when the dialog closed as sent.
    static bool clickSend(SendEmailDialog& dialog)
    {
        // The spy is in place before the click, since a refusal may end the attempt during the
        // click itself. A refused attempt must emit sendingFinished too, with false, or the wait
        // below would run to its limit.
        QSignalSpy finished(&dialog, &SendEmailDialog::sendingFinished);
        QTest::mouseClick(dialog.sendButton(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }, sending)) << "the sending never ended";
        // After a wait that timed out the spy is empty and first() would be invalid, hence the
        // test on isEmpty(). The inner first() is the signal's argument: true when the e-mail was
        // sent.
        return !finished.isEmpty() && finished.first().first().toBool();
    }

    size_t sentAuditRows() const
    {
        // Rows are filtered on their action, so other audited actions in the same database do not
        // disturb the count.
        size_t count = 0;
        for (const AuditLog& row : auditRows())
            count += row.action == QStringLiteral("email_sent") ? 1 : 0;
        return count;
    }

    std::unique_ptr<QWidget> m_window;
};

TEST_F(SendEmailDialogTest, DeliversTheChosenFormatToEveryRecipientAndReportsItOnTheScreenBehind)
{
    // Given a configured server and a report offered as PDF, Excel and CSV.
    const auto server = startServer();
    // Built without a transport of its own, so this service really talks SMTP to the loopback
    // server.
    EmailService service(*m_database);
    service.save(m_session, configured(server->port()));
    BuildLog built;
    const QString message = QStringLiteral("Bonjour,\n\n   voici le rapport de mars.  \n\nCordialement,\nAwa");

    // When the user keeps the proposed report recipients, adds one, picks Excel and sends.
    QString proposed;
    // Must be registered before showSendEmailDialog(), which returns only once the dialog has
    // closed. The function given here plays the user in the meantime.
    answerNextDialog([&](QWidget* shown) {
        auto* dialog = qobject_cast<SendEmailDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        // The proposed recipients come from the settings, so the field is read only after these
        // have arrived.
        ASSERT_TRUE(waitUntil([&] { return dialog->hasSettings(); }, settle));
        proposed = dialog->recipientsField()->text();
        dialog->recipientsField()->setText(proposed + QStringLiteral("; associe@boutique.test"));
        // The blanks around the subject must be gone on arrival, while the indentation and
        // trailing spaces inside the message must survive.
        dialog->subjectField()->setText(QStringLiteral("  Rapport de mars \t"));
        dialog->messageField()->setPlainText(message);
        ASSERT_NE(dialog->formatChoice(), nullptr);
        // Segment 1 is the second of pdf, xlsx and csv, so Excel.
        QTest::mouseClick(dialog->formatChoice()->segments().at(1), Qt::LeftButton);
        if (!clickSend(*dialog)) {
            ADD_FAILURE() << "not sent: " << noticeMessage().toStdString();
            // Closes the dialog after a failed sending; otherwise showSendEmailDialog() would not
            // return and the test would hang instead of failing.
            dialog->reject();
        }
    });
    const bool sent = showSendEmailDialog(window(), service, session(), reportRequest(recordingBuilder(built)));

    // Then the e-mail arrived whole, the dialog said so on the screen behind it and returned true.
    EXPECT_TRUE(sent);
    // The request gave no recipients, so this address can only come from the saved settings.
    EXPECT_EQ(proposed, QStringLiteral("direction@boutique.test"));
    EXPECT_EQ(built.calls, 1);
    EXPECT_EQ(built.format, ExportFormat::xlsx);
    EXPECT_NE(built.thread, QThread::currentThread()) << "the attachments were built on the UI thread";

    const std::vector<ReceivedMessage> received = server->messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].recipients, QStringList({ QStringLiteral("direction@boutique.test"), QStringLiteral("associe@boutique.test") }));
    EXPECT_EQ(received[0].authenticatedAs, user);
    EXPECT_EQ(received[0].subject, QStringLiteral("Rapport de mars"));
    EXPECT_EQ(received[0].body, message);
    ASSERT_EQ(received[0].attachments.size(), 1u);
    EXPECT_EQ(received[0].attachments[0].fileName, QStringLiteral("Rapport mars 2025.xlsx"));
    EXPECT_EQ(received[0].attachments[0].contentType,
              QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both arrays of 2052 bytes on a
    // mismatch.
    EXPECT_TRUE(received[0].attachments[0].bytes == workbookBytes()) << "the workbook changed on the way";

    const std::vector<AuditLog> rows = auditRows();
    ASSERT_FALSE(rows.empty());
    // The sending must be the latest audited action, with the entity type taken from the request.
    EXPECT_EQ(rows.back().action, QStringLiteral("email_sent"));
    EXPECT_EQ(rows.back().entityType, QStringLiteral("report"));
    EXPECT_EQ(noticeMessage(), QStringLiteral("E-mail envoyé."));
    // The dialog has closed by now, so the notice must sit on the window; on the dialog it would
    // have vanished with it.
    EXPECT_EQ(noticeOverlay(), window());
}

TEST_F(SendEmailDialogTest, RefusesMissingOrMalformedRecipientsBeforeBuildingOrSendingAnything)
{
    // The server is running and the settings are valid, so an empty inbox at the end is due to the
    // refusals and not to a broken connection.
    const auto server = startServer();
    EmailService service(*m_database);
    service.save(m_session, configured(server->port()));

    struct Case {
        const char* name;
        QString typed;
        QString message;
    };
    const std::vector<Case> cases = {
        { "empty", QString(), QStringLiteral("Indiquez au moins un destinataire.") },
        { "separators only", QStringLiteral("  ,; \t;"), QStringLiteral("Indiquez au moins un destinataire.") },
        { "no dot after the at sign", QStringLiteral("direction@boutique.test; compta@boutique"),
          QStringLiteral("Adresse e-mail invalide : compta@boutique.") },
        { "two bad ones", QStringLiteral("compta@boutique, direction@boutique.test, awa.boutique.test"),
          QStringLiteral("Adresse e-mail invalide : compta@boutique, awa.boutique.test.") },
    };
    for (const Case& c : cases) {
        // A fresh log for each case, declared before the dialog whose builder refers to it.
        BuildLog built;
        SendEmailRequest request = reportRequest(recordingBuilder(built));
        // An invoice to a customer without an address: nothing is proposed.
        request.initialRecipients = QString();
        const auto dialog = openDialog(service, request);
        EXPECT_EQ(dialog->recipientsField()->text(), QString()) << c.name;
        dialog->recipientsField()->setText(c.typed);

        EXPECT_FALSE(clickSend(*dialog)) << c.name;

        EXPECT_EQ(noticeMessage(), c.message) << c.name;
        // The dialog stays open after a refusal, so the notice covers the dialog and not the
        // window.
        EXPECT_EQ(noticeOverlay(), dialog.get()) << c.name;
        EXPECT_TRUE(dialog->isVisible()) << c.name;
        EXPECT_TRUE(dialog->sendButton()->isEnabled()) << c.name;
        // The text must stay exactly as typed, separators included, so that the user can correct
        // it.
        EXPECT_EQ(dialog->recipientsField()->text(), c.typed) << c.name;
        EXPECT_EQ(built.calls, 0) << c.name;
        // The first two cases expect the same message: without this, the second could pass on the
        // notice left by the first.
        clearNotices();
    }
    EXPECT_TRUE(server->messages().empty());
    EXPECT_EQ(sentAuditRows(), 0u);
}

TEST_F(SendEmailDialogTest, ShowsTheServerRefusalAndLetsTheUserCorrectAndSendAgain)
{
    const auto server = startServer();
    EmailService service(*m_database);
    service.save(m_session, configured(server->port()));
    BuildLog built;
    const auto dialog = openDialog(service, reportRequest(recordingBuilder(built)));

    // Well formed, so it passes the dialog's own check and is refused only by the server.
    dialog->recipientsField()->setText(QStringLiteral("inconnu@boutique.test"));
    dialog->subjectField()->setText(QStringLiteral("Rapport"));
    EXPECT_FALSE(clickSend(*dialog));

    // The server's reply, code included, follows the fixed French prefix unchanged.
    EXPECT_EQ(noticeMessage(), QStringLiteral("Envoi refusé par le serveur : 550 5.1.1 Destinataire inconnu"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->sendButton()->isEnabled());
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());
    EXPECT_TRUE(dialog->recipientsField()->isEnabled());
    EXPECT_EQ(dialog->recipientsField()->text(), QStringLiteral("inconnu@boutique.test"));
    EXPECT_EQ(dialog->subjectField()->text(), QStringLiteral("Rapport"));
    EXPECT_TRUE(server->messages().empty());
    EXPECT_EQ(sentAuditRows(), 0u);

    // Removes the refusal before the second attempt, made in the same dialog with its fields as
    // they were left.
    clearNotices();
    dialog->recipientsField()->setText(QStringLiteral("direction@boutique.test"));
    EXPECT_TRUE(clickSend(*dialog));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(server->messages().size(), 1u);
    // Two attempts and one row: the refused one must leave no email_sent behind.
    EXPECT_EQ(sentAuditRows(), 1u);
}

TEST_F(SendEmailDialogTest, ProposesTheReportRecipientsOnlyWhenTheCallerGaveNone)
{
    SentLog sent;
    EmailService service(*m_database, sent.transport());
    // No port is needed here, because the replaced transport connects to nothing.
    service.save(m_session, configured());

    struct Case {
        const char* name;
        // Three states count: unset takes the recipients of the settings, an empty string leaves
        // the field empty, and any other text is shown as it is.
        std::optional<QString> initial;
        QString shown;
    };
    const std::vector<Case> cases = {
        { "a report: none given", std::nullopt, QStringLiteral("direction@boutique.test") },
        { "an invoice to a customer without e-mail", QString(), QString() },
        { "an invoice to a customer with one", QStringLiteral("client@exemple.test"), QStringLiteral("client@exemple.test") },
    };
    for (const Case& c : cases) {
        BuildLog built;
        SendEmailRequest request = reportRequest(recordingBuilder(built));
        request.initialRecipients = c.initial;
        const auto dialog = openDialog(service, request);
        EXPECT_EQ(dialog->recipientsField()->text(), c.shown) << c.name;
        EXPECT_EQ(dialog->subjectField()->text(), QStringLiteral("Rapport d'activité — mars 2025")) << c.name;
        EXPECT_EQ(dialog->messageField()->toPlainText(), QStringLiteral("Bonjour,\n\nVeuillez trouver ci-joint le rapport."))
            << c.name;
        // The preselected format is the first one of the request.
        EXPECT_EQ(dialog->chosenFormat(), ExportFormat::pdf) << c.name;
        EXPECT_TRUE(dialog->notConfiguredNotice()->isHidden()) << c.name;
        EXPECT_TRUE(dialog->sendButton()->isEnabled()) << c.name;
    }
}

TEST_F(SendEmailDialogTest, TheMessageFieldGrowsFromThreeToSixLinesThenScrolls)
{
    SentLog sent;
    EmailService service(*m_database, sent.transport());
    service.save(m_session, configured());
    BuildLog built;
    const auto dialog = openDialog(service, reportRequest(recordingBuilder(built)));
    QPlainTextEdit* field = dialog->messageField();

    struct Shape {
        int height;
        int scrollRange;
    };
    // Fills the field with short lines, "Ligne 1" to "Ligne n", and measures it once the layout
    // has settled. A scroll range of 0 means that the whole text is visible.
    const auto shapeWith = [&](int lines) {
        QStringList text;
        for (int line = 1; line <= lines; ++line)
            text << QStringLiteral("Ligne %1").arg(line);
        field->setPlainText(text.join(u'\n'));
        // Layout changes travel up one parent per pass of the event loop.
        QTest::qWait(100);
        return Shape { field->height(), field->verticalScrollBar()->maximum() };
    };
    const Shape one = shapeWith(1);
    const Shape three = shapeWith(3);
    const Shape four = shapeWith(4);
    const Shape six = shapeWith(6);
    const Shape nine = shapeWith(9);

    // One line takes the room of three, the minimum height.
    EXPECT_EQ(one.height, three.height);
    EXPECT_GT(four.height, three.height);
    EXPECT_GT(six.height, four.height);
    // Beyond six lines the height stops and only the scroll range grows.
    EXPECT_EQ(nine.height, six.height);
    EXPECT_EQ(three.scrollRange, 0);
    EXPECT_EQ(six.scrollRange, 0) << "six lines must show whole";
    EXPECT_GT(nine.scrollRange, 0);
    // The dialog follows the field.
    EXPECT_GE(dialog->height(), dialog->sizeHint().height());
}

TEST_F(SendEmailDialogTest, WithoutConfiguredSettingsSaysSoAndCannotSend)
{
    SentLog sent;
    // Nothing is saved through this service, so the dialog finds no configured settings.
    EmailService service(*m_database, sent.transport());
    BuildLog built;
    SendEmailRequest request = reportRequest(recordingBuilder(built));
    // A valid recipient is given, so that the missing settings are the only reason left for not
    // sending.
    request.initialRecipients = QStringLiteral("direction@boutique.test");

    // openDialog() is not used because it returns after the settings have arrived, and the button
    // must be checked before that.
    auto dialog = std::make_unique<SendEmailDialog>(service, session(), request, window());
    // Before the settings arrive nothing can be sent either.
    EXPECT_FALSE(dialog->sendButton()->isEnabled());
    QSignalSpy arrived(dialog.get(), &SendEmailDialog::settingsArrived);
    dialog->show();
    ASSERT_TRUE(waitUntil([&] { return arrived.count() == 1; }, settle));

    EXPECT_FALSE(dialog->isConfigured());
    EXPECT_TRUE(dialog->notConfiguredNotice()->isVisible());
    EXPECT_EQ(dialog->notConfiguredNotice()->text(), notConfiguredText);
    EXPECT_FALSE(dialog->sendButton()->isEnabled());
    // Called directly, since a disabled button swallows clicks: send() has to refuse by itself.
    // The events are then processed so that a sending wrongly queued would have a chance to show.
    dialog->send();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->isSending());
    EXPECT_EQ(built.calls, 0);
    EXPECT_EQ(sent.count(), 0u);
}

TEST_F(SendEmailDialogTest, WithOneFormatShowsNoChoiceAndBuildsInThatFormat)
{
    SentLog sent;
    EmailService service(*m_database, sent.transport());
    service.save(m_session, configured());
    BuildLog built;
    SendEmailRequest request = reportRequest(recordingBuilder(built));
    // With a single format there is nothing to choose: formatChoice() is null, and the builder
    // must still receive csv.
    request.formats = { ExportFormat::csv };
    request.entityType = QStringLiteral("sale");
    request.entityId = QStringLiteral("0190a1b2-0000-7000-8000-000000000042");
    request.permission = QStringLiteral("reports.export");
    const auto dialog = openDialog(service, request);

    EXPECT_EQ(dialog->formatChoice(), nullptr);
    // findChild() searches the whole tree of children, so a control created but not returned by
    // formatChoice() would be found as well.
    EXPECT_EQ(dialog->findChild<SegmentedControl*>(), nullptr);
    EXPECT_TRUE(clickSend(*dialog));

    EXPECT_EQ(built.format, ExportFormat::csv);
    ASSERT_EQ(sent.count(), 1u);
    // Read without the lock, which is fine here: the sending has ended and the transport is not
    // called again.
    ASSERT_EQ(sent.emails[0].attachments.size(), 1u);
    EXPECT_EQ(sent.emails[0].attachments[0].fileName, QStringLiteral("Rapport mars 2025.csv"));
    EXPECT_EQ(sent.emails[0].attachments[0].mimeType, QStringLiteral("text/csv"));
    const std::vector<AuditLog> rows = auditRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().entityType, QStringLiteral("sale"));
    EXPECT_EQ(rows.back().entityId, QStringLiteral("0190a1b2-0000-7000-8000-000000000042"));
}

TEST_F(SendEmailDialogTest, AFailingBuilderShowsItsFailureAndNothingIsSent)
{
    SentLog sent;
    EmailService service(*m_database, sent.transport());
    service.save(m_session, configured());

    struct Case {
        const char* name;
        std::function<void()> fail;
        QString message;
    };
    // A BusinessException is meant for the user and its text is shown as it stands. Other
    // exceptions get the prefix "Erreur inattendue : " before their what() text.
    const std::vector<Case> cases = {
        { "a refusal", [] { throw BusinessException(QStringLiteral("Aucune vente sur la période.")); },
          QStringLiteral("Aucune vente sur la période.") },
        { "anything else", [] { throw std::runtime_error("disque plein"); },
          QStringLiteral("Erreur inattendue : disque plein") },
    };
    for (const Case& c : cases) {
        // The failure is copied into the builder. The return type has to be written out because it
        // cannot be deduced from an empty pair of braces.
        SendEmailRequest request = reportRequest([fail = c.fail](ExportFormat) -> std::vector<EmailAttachment> {
            fail();
            return {};
        });
        const auto dialog = openDialog(service, request);
        EXPECT_FALSE(clickSend(*dialog)) << c.name;
        EXPECT_EQ(noticeMessage(), c.message) << c.name;
        EXPECT_TRUE(dialog->isVisible()) << c.name;
        EXPECT_TRUE(dialog->sendButton()->isEnabled()) << c.name;
        clearNotices();
    }
    // The transport was ready in both cases, so a count of zero shows that a failing builder stops
    // the sending before it.
    EXPECT_EQ(sent.count(), 0u);
    EXPECT_EQ(sentAuditRows(), 0u);
}

TEST_F(SendEmailDialogTest, WhileSendingEverythingIsLockedAndTheDialogCannotBeDismissed)
{
    // A server that holds the message until the test lets it go.
    QSemaphore reached;
    // The two semaphores work in opposite directions: the worker releases reached once inside the
    // transport, the test releases letGo to free it. Both are declared before the service and the
    // dialog, whose transport refers to them.
    QSemaphore letGo;
    EmailService service(*m_database, [&](const EmailSettings&, const OutgoingEmail&) {
        reached.release();
        // The wait is limited so that a test that stops early does not leave the worker blocked.
        // The exception then turns the timeout into a failed sending.
        if (!letGo.tryAcquire(1, int(sending.count())))
            throw std::runtime_error("the test never let the e-mail go");
    });
    service.save(m_session, configured());
    BuildLog built;
    const auto dialog = openDialog(service, reportRequest(recordingBuilder(built)));
    QSignalSpy finished(dialog.get(), &SendEmailDialog::sendingFinished);

    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    // The count is polled and not acquired, since a blocking acquire() would stop the event loop
    // of the UI thread.
    ASSERT_TRUE(waitUntil([&] { return reached.available() == 1; }, sending));

    EXPECT_TRUE(dialog->isSending());
    // The list names its type because the controls are pointers to different classes, from which
    // no common type could be deduced.
    for (QWidget* control : std::initializer_list<QWidget*> { dialog->recipientsField(), dialog->subjectField(),
                                                              dialog->messageField(), dialog->formatChoice(),
                                                              dialog->cancelButton(), dialog->sendButton() })
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(dialog->sendButton()->iconSize(), QSize(16, 16));
    // Escape and close() reach a dialog by two different routes, reject() and the close event, and
    // both must be ignored while a sending runs.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    // A second click cannot start a second sending.
    dialog->send();

    letGo.release();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, sending));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    // send() was called again during the sending, so one build and one audit row show that the
    // second call did nothing.
    EXPECT_EQ(built.calls, 1);
    EXPECT_EQ(sentAuditRows(), 1u);
}

// Pictures of the dialog as users see it, for review, under the build tree's artefacts folder.
class SendEmailDialogPictures : public SendEmailDialogTest
{
protected:
    static void save(QWidget* widget, const QString& name)
    {
        // Layout changes travel up one parent per pass of the event loop: let them settle.
        QTest::qWait(200);
        saveScreenshot(widget, name);
    }
};

TEST_F(SendEmailDialogPictures, ReadyNotConfiguredAndRefused)
{
    SentLog sent;
    EmailService service(*m_database, sent.transport());
    BuildLog built;

    // Names its own recipient and lists no formats, unlike the report. It is opened twice, first
    // without settings and later with a held transport.
    SendEmailRequest invoice { .title = QStringLiteral("Envoyer la facture FAC-2025-P01-000042"),
                               .subject = QStringLiteral("Facture FAC-2025-P01-000042"),
                               .message = QStringLiteral("Bonjour,\n\nVeuillez trouver ci-joint votre facture.\n\nMerci de votre confiance."),
                               .permission = QStringLiteral("sales.print"),
                               .build = recordingBuilder(built),
                               .initialRecipients = QStringLiteral("client@exemple.test"),
                               .entityType = QStringLiteral("sale") };
    {
        // Opened before any settings are saved, so the picture shows the notice about the missing
        // configuration. Each block destroys its dialog before the next picture.
        const auto dialog = openDialog(service, invoice);
        save(dialog.get(), QStringLiteral("send_email_not_configured.png"));
    }

    service.save(m_session, configured());
    {
        const auto dialog = openDialog(service, reportRequest(recordingBuilder(built)));
        QTest::mouseClick(dialog->formatChoice()->segments().at(1), Qt::LeftButton);
        save(dialog.get(), QStringLiteral("send_email_report.png"));

        // A long message: the field grows to six lines, then scrolls.
        dialog->messageField()->setPlainText(QStringLiteral(
            "Bonjour,\n\nVeuillez trouver ci-joint le rapport d'activité du mois de mars, avec les ventes par "
            "établissement, les dépenses et la marge.\n\nLes chiffres sont consolidés et TVA comprise.\n\n"
            "Cordialement,\nAwa"));
        save(dialog.get(), QStringLiteral("send_email_long_message.png"));

        // The second address has no dot after its at sign, so the dialog refuses before anything
        // is built.
        dialog->recipientsField()->setText(QStringLiteral("direction@boutique.test, compta@boutique"));
        EXPECT_FALSE(clickSend(*dialog));
        // The notice fades in: let it show before taking the picture.
        QTest::qWait(600);
        save(dialog.get(), QStringLiteral("send_email_refused.png"));
        clearNotices();
    }

    // A seller may e-mail the invoices it prints.
    m_session.permissions.insert(QStringLiteral("sales.print"));
    QSemaphore reached;
    QSemaphore letGo;
    // A second service on the same database: it finds the settings saved through the first, but
    // holds its e-mails so that the sending state can be pictured.
    EmailService held(*m_database, [&](const EmailSettings&, const OutgoingEmail&) {
        reached.release();
        letGo.tryAcquire(1, int(sending.count()));
    });
    {
        const auto dialog = openDialog(held, invoice);
        QSignalSpy finished(dialog.get(), &SendEmailDialog::sendingFinished);
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return reached.available() == 1; }, sending));
        save(dialog.get(), QStringLiteral("send_email_sending.png"));
        letGo.release();
        // The picture that follows needs the notice of success, and the dialog must not be
        // destroyed while its worker is still in the transport.
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, sending));
    }
    QTest::qWait(600);
    // The dialog has closed, so the window is what carries the notice.
    save(window(), QStringLiteral("send_email_sent.png"));
}

} // namespace
