// The till's mobile-money dialog in both modes and all its states, and the settings card, over
// the real transport and the loopback stand-in of CamPay.

#include "support/fixtures/accounts_ui_test.h"
#include "support/loopback/loopback_campay_server.h"

#include "core/database/app_settings.h"
#include "core/i18n/app_language.h"
#include "features/mobile_money/http_campay_transport.h"
#include "features/mobile_money/mobile_money_service.h"
#include "features/mobile_money/mobile_money_settings_card.h"
#include "features/mobile_money/momo_dialog.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>

#include <atomic>

namespace {

// Drives the till dialog and the settings card through their own widgets, over a service whose
// transport either speaks to a loopback server or is a stub that breaks down or stalls. The
// fixture signs in an administrator, starts the server and provides the service with the server's
// two origins. A test then saves its settings and opens the dialog, which reads them while it
// loads, so configure() has to come before openDialog(). Answers come back later than the click
// that asked for them, so the tests wait for a state, an error text or a call count before they
// check the outcome.
constexpr char token[] = "campay-permanent-token-0123456789";

// Gives an empty text when no notice is showing, so a missing notice fails the comparison instead
// of dereferencing null.
QString noticeText()
{
    return Notices::current() ? Notices::current()->message() : QString();
}

// Answers a reference to the payment request, then breaks down on every status query.
struct BreakingTransport final : CamPayTransport {
    nlohmann::ordered_json send(const QString& method, const QUrl&, const QString&,
                                const std::optional<nlohmann::ordered_json>&) override
    {
        // The collection is the POST and has to succeed, for the failure must fall in the
        // follow-up and not in the request itself.
        if (method == QLatin1String("POST"))
            return { { "reference", "R-1" } };
        // The dialog repeats this text after "Erreur inattendue : ", which is how the test knows
        // that the exception reached the screen.
        throw std::runtime_error("Connection reset by peer");
    }
};

// Holds the payment request until the test lets it go (or 10 s pass, so that a broken test ends).
struct HeldTransport final : CamPayTransport {
    // Starts without a permit, so send() blocks from its first call until the test releases one.
    QSemaphore release;
    // True when the permit came from the test, false when the ten seconds ran out. Atomic, like
    // the next flag, because send() runs beside the test that reads it.
    std::atomic<bool> released { false };
    std::atomic<bool> returned { false };

    nlohmann::ordered_json send(const QString&, const QUrl&, const QString&,
                                const std::optional<nlohmann::ordered_json>&) override
    {
        // Written before the other flag, so a test that has seen the call return also reads the
        // final value here.
        released = release.tryAcquire(1, 10000);
        returned = true;
        return { { "reference", "R-2" } };
    }
};

class MobileMoneyScreensTest : public AccountsUiTest
{
protected:
    // The server has to exist before useTransport(), which reads both origins from it. A test that
    // wants a stub calls useTransport() again, before it saves any settings.
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        m_server.emplace(QString::fromLatin1(token));
        useTransport(std::make_shared<HttpCamPayTransport>());
    }

    // The language is global to the process, so French is put back even when a test stopped
    // halfway through its English round. The server goes last, after the base has taken down its
    // own part.
    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
        m_server.reset();
    }

    void useTransport(std::shared_ptr<CamPayTransport> transport)
    {
        // The origins are worked out here and copied into the factory below with the shared
        // transport, so the factory refers to no local of this method when the context calls it
        // later.
        const CamPayEndpoints endpoints { m_server->origin(QStringLiteral("/live")),
                                          m_server->origin(QStringLiteral("/demo")) };
        context().provide<MobileMoneyService>([transport, endpoints](AppContext& c) {
            return std::make_unique<MobileMoneyService>(c.database(), transport, endpoints,
                                                        MomoPacing { std::chrono::milliseconds(40), std::chrono::seconds(180) });
        });
    }

    MobileMoneyService& service() { return context().service<MobileMoneyService>(); }

    // Saves an enabled service with the token the server expects. The flag chooses the origin:
    // true leads to calls under /demo, false to the other one. A test that skips this call gets
    // the manual dialog.
    void configure(bool test = false)
    {
        service().save(session(), { .token = QString::fromLatin1(token), .enabled = true, .test = test });
    }

    // The dialog, shown without blocking, once its settings have arrived.
    MomoDialog* openDialog()
    {
        auto* dialog = new MomoDialog(context(), 2500, QStringLiteral("2 500 FCFA"), m_window.get());
        // The tests read result() and isVisible() after the dialog has closed, so closing must not
        // destroy it; each test deletes it by hand.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(dialog->state(), MomoDialog::State::loading);
        // The dialog is not shown yet, so isVisible() would be false for every button.
        // isVisibleTo() tells whether a button would appear once the dialog does.
        EXPECT_FALSE(dialog->sendButton()->isVisibleTo(dialog));
        EXPECT_FALSE(dialog->validateButton()->isVisibleTo(dialog));
        EXPECT_TRUE(dialog->cancelButton()->isVisibleTo(dialog));
        dialog->show();
        // An expectation and not an assertion, because a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return dialog->state() != MomoDialog::State::loading; }));
        return dialog;
    }

    // Returns as soon as the click is handled, before any answer has come; the caller has to wait
    // for the state or the error it expects.
    void send(MomoDialog* dialog, const QString& phone)
    {
        dialog->phoneField()->setText(phone);
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    }

    std::optional<LoopbackCamPayServer> m_server;
};

// Nothing is configured here, and that alone puts the dialog in manual mode, where the reference
// is typed and no request can be sent.
TEST_F(MobileMoneyScreensTest, WithoutVerificationTheCashierTypesTheReference)
{
    for (const AppLanguage language : AppLanguages::all) {
        I18n::setCurrent(language);
        MomoDialog* dialog = openDialog();
        EXPECT_EQ(dialog->state(), MomoDialog::State::manual);
        EXPECT_FALSE(dialog->sendButton()->isVisible());
        EXPECT_FALSE(dialog->validateButton()->isEnabled());
        // Blanks alone do not count as a reference, so the button stays disabled.
        QTest::keyClicks(dialog->referenceField(), QStringLiteral("   "));
        EXPECT_FALSE(dialog->validateButton()->isEnabled());
        // Typed after the three blanks, so the field holds blanks on both sides of the reference.
        // The result checked below has neither, which shows that it is trimmed.
        QTest::keyClicks(dialog->referenceField(), QStringLiteral("MP240518.1234.A56789 "));
        EXPECT_TRUE(dialog->validateButton()->isEnabled());
        saveScreenshot(dialog, QStringLiteral("momo_manual_%1.png").arg(AppLanguages::code(language)));
        QTest::mouseClick(dialog->validateButton(), Qt::LeftButton);
        EXPECT_EQ(dialog->result(), QStringLiteral("Mobile Money · MP240518.1234.A56789"));
        EXPECT_FALSE(dialog->isVisible());
        delete dialog;
    }
}

TEST_F(MobileMoneyScreensTest, AnotherCurrencyThanXafGetsTheManualModeWithItsReason)
{
    configure();
    // The service is configured and enabled, so the currency is the one thing left that can force
    // the manual mode.
    db().customStatement(QStringLiteral("UPDATE organizations SET currency_code = 'EUR'"));
    // The session from SetUp() was opened while the old currency was stored; signing in again
    // opens one that knows the new currency.
    signInAdmin();
    MomoDialog* dialog = openDialog();
    EXPECT_EQ(dialog->state(), MomoDialog::State::manual);
    bool reasonShown = false;
    // The reason has no accessor of its own, so the labels are searched for its opening words, and
    // one that exists but is hidden does not count.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        reasonShown |= label->isVisible() && label->text().startsWith(QStringLiteral("Le Mobile Money vérifié n'encaisse"));
    EXPECT_TRUE(reasonShown);
    delete dialog;
    EXPECT_TRUE(m_server->calls().empty());
}

TEST_F(MobileMoneyScreensTest, AVerifiedCollectionWaitsForTheOperatorThenCloses)
{
    configure(/*test=*/true);
    for (const AppLanguage language : AppLanguages::all) {
        I18n::setCurrent(language);
        const QString code = AppLanguages::code(language);
        // Queued again for each language: two pending answers keep the dialog waiting long enough
        // to be seen, and the third one settles the payment.
        m_server->answerStatuses({ QStringLiteral("PENDING"), QStringLiteral("PENDING"), QStringLiteral("SUCCESSFUL") });
        // The server's log runs on through both languages, so the calls of this round are counted
        // from here.
        const size_t callsBefore = m_server->calls().size();
        MomoDialog* dialog = openDialog();
        EXPECT_EQ(dialog->state(), MomoDialog::State::idle);
        EXPECT_EQ(dialog->focusWidget(), dialog->phoneField());
        EXPECT_EQ(dialog->sendButton()->text(), language == AppLanguage::fr ? QStringLiteral("Envoyer la demande")
                                                                              : QStringLiteral("Send the request"));
        saveScreenshot(dialog, QStringLiteral("momo_idle_test_mode_%1.png").arg(code));

        // The prefix 00237 and the spaces are typed on purpose: the result below carries the same
        // number as +237690123456.
        send(dialog, QStringLiteral("00237 690 12 34 56"));
        // Checked without waiting, since the state has to change during the click itself;
        // otherwise a second click could send a second request.
        EXPECT_EQ(dialog->state(), MomoDialog::State::sending);
        EXPECT_FALSE(dialog->sendButton()->isEnabled());
        // Enter while the request is on its way sends nothing more.
        QTest::keyClick(dialog->phoneField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return dialog->state() == MomoDialog::State::waiting; }));
        EXPECT_FALSE(dialog->phoneField()->isEnabled());
        saveScreenshot(dialog, QStringLiteral("momo_waiting_%1.png").arg(code));
        ASSERT_TRUE(waitUntil([&] { return dialog->state() == MomoDialog::State::confirmed; }));
        // The confirmation stays on screen for a moment before the dialog closes by itself, hence
        // two separate waits.
        EXPECT_TRUE(dialog->isVisible());
        saveScreenshot(dialog, QStringLiteral("momo_confirmed_%1.png").arg(code));
        ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));

        const std::vector<CamPayCall> calls = m_server->calls();
        // One collection and three status queries make four. A second request from the Enter key
        // above would make at least five.
        ASSERT_EQ(calls.size() - callsBefore, 4u);
        EXPECT_EQ(calls[callsBefore].path, QStringLiteral("/demo/api/collect/"));
        // The path starts with a slash, so section 0 is empty, 1 is "demo", 2 is "api", 3 the
        // resource and 4 the reference.
        const QString reference = calls[callsBefore + 1].path.section(QLatin1Char('/'), 4, 4);
        EXPECT_EQ(dialog->result(), QStringLiteral("Mobile Money +237690123456 · ") + reference);
        delete dialog;
    }
}

TEST_F(MobileMoneyScreensTest, ARefusalOffersToSendAgain)
{
    configure();
    // Set once for both rounds, which relies on the server answering FAILED again in the second
    // one.
    m_server->answerStatuses({ QStringLiteral("FAILED") });
    for (const AppLanguage language : AppLanguages::all) {
        I18n::setCurrent(language);
        MomoDialog* dialog = openDialog();
        send(dialog, QStringLiteral("690123456"));
        ASSERT_TRUE(waitUntil([&] { return dialog->state() == MomoDialog::State::refused; }));
        EXPECT_TRUE(dialog->sendButton()->isEnabled());
        EXPECT_TRUE(dialog->phoneField()->isEnabled());
        EXPECT_EQ(dialog->sendButton()->text(), language == AppLanguage::fr ? QStringLiteral("Renvoyer la demande")
                                                                              : QStringLiteral("Send the request again"));
        saveScreenshot(dialog, QStringLiteral("momo_refused_%1.png").arg(AppLanguages::code(language)));
        delete dialog;
    }
}

TEST_F(MobileMoneyScreensTest, ARefusedRequestLeavesTheDialogIdleWithItsMessage)
{
    configure();
    for (const AppLanguage language : AppLanguages::all) {
        I18n::setCurrent(language);
        MomoDialog* dialog = openDialog();
        // Five digits where the example in the message has nine. This refusal leaves the state
        // idle, while "refused" is kept for a payment that was sent and then failed.
        send(dialog, QStringLiteral("6 90 12"));
        // The state is idle before the click as well as after the refusal, so only the error text
        // tells that the attempt is over.
        ASSERT_TRUE(waitUntil([&] { return !dialog->errorText().isEmpty(); }));
        EXPECT_EQ(dialog->state(), MomoDialog::State::idle);
        EXPECT_EQ(dialog->errorText(), language == AppLanguage::fr
                                           ? QStringLiteral("Numéro Mobile Money invalide (ex. 6 90 12 34 56).")
                                           : QStringLiteral("Invalid Mobile Money number (e.g. 6 90 12 34 56)."));
        EXPECT_TRUE(dialog->sendButton()->isEnabled());
        saveScreenshot(dialog, QStringLiteral("momo_error_%1.png").arg(AppLanguages::code(language)));
        delete dialog;
    }
    // The rest of the test compares French messages.
    I18n::setCurrent(AppLanguage::fr);

    // A 401 on the collection gets its own message, which sends the user to the settings, and not
    // the general one for unexpected errors.
    m_server->fault(QStringLiteral("collect"), 401, QStringLiteral(R"({"detail":"Invalid token"})"));
    MomoDialog* dialog = openDialog();
    send(dialog, QStringLiteral("690123456"));
    ASSERT_TRUE(waitUntil([&] { return !dialog->errorText().isEmpty(); }));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("CamPay a refusé le jeton : vérifiez-le dans Paramètres → Mobile Money."));
    delete dialog;
}

TEST_F(MobileMoneyScreensTest, AFollowUpThatBreaksDownGivesTheSendButtonBack)
{
    // Replaces the HTTP transport before configure() uses the service, so the settings are saved
    // through the service that holds the stub.
    useTransport(std::make_shared<BreakingTransport>());
    configure();
    MomoDialog* dialog = openDialog();
    send(dialog, QStringLiteral("690123456"));
    ASSERT_TRUE(waitUntil([&] { return !dialog->errorText().isEmpty(); }));
    // The payment request had passed with R-1, yet the dialog returns to idle with both controls
    // enabled; left in the waiting state, the cashier would be stuck.
    EXPECT_EQ(dialog->state(), MomoDialog::State::idle);
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Erreur inattendue : Connection reset by peer"));
    EXPECT_TRUE(dialog->sendButton()->isEnabled());
    EXPECT_TRUE(dialog->phoneField()->isEnabled());
    delete dialog;
}

TEST_F(MobileMoneyScreensTest, ClosingWhileTheRequestTravelsDoesNotWaitForCamPay)
{
    // Shared with the test, so the flags can still be read after the dialog is gone.
    auto held = std::make_shared<HeldTransport>();
    useTransport(held);
    configure();
    MomoDialog* dialog = openDialog();
    send(dialog, QStringLiteral("690123456"));
    // Cancelling proves something only while the request is still under way.
    ASSERT_EQ(dialog->state(), MomoDialog::State::sending);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    delete dialog;
    // Had closing waited for the request, the transport would have given up by itself.
    EXPECT_FALSE(held->returned);
    held->release.release();
    ASSERT_TRUE(waitUntil([&] { return held->returned.load(); }));
    EXPECT_TRUE(held->released);
    // Runs the event loop a little longer, so that whatever the finished request still delivers
    // arrives now, with the dialog already deleted.
    QTest::qWait(50);
}

TEST_F(MobileMoneyScreensTest, CancellingWhileWaitingReturnsNothingAndStopsTheQueries)
{
    configure();
    m_server->answerStatuses({ QStringLiteral("PENDING") });
    MomoDialog* dialog = openDialog();
    send(dialog, QStringLiteral("690123456"));
    // The first call is the collection, so two calls mean that the status queries have begun.
    ASSERT_TRUE(waitUntil([&] { return m_server->calls().size() >= 2; }));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->result());
    // The first pause lets a query already on its way reach the log before the count is taken. The
    // second is long against the 40 ms pace, so a follow-up still running would raise the count.
    QTest::qWait(200);
    const size_t calls = m_server->calls().size();
    QTest::qWait(200);
    EXPECT_EQ(m_server->calls().size(), calls);
    delete dialog;
}

TEST_F(MobileMoneyScreensTest, TheSettingsCardTestsAndSavesTheTypedValues)
{
    // The two switches are stored with opposite values, and the test switch is on, so a card that
    // ignored the stored settings or mixed them up would be noticed.
    AppSettings(db()).write(QString::fromLatin1(MobileMoneyService::settingsKey),
                            QStringLiteral(R"({"token":"","enabled":false,"test":true})"));
    auto* card = new MobileMoneySettingsCard(context(), m_window.get());
    m_window->layout()->addWidget(card);
    // Until the stored settings arrive the card stays locked, so that nothing typed is overwritten
    // by them and no default is saved over them.
    EXPECT_FALSE(card->saveButton()->isEnabled());
    EXPECT_FALSE(card->tokenField()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return card->isLoaded(); }));
    EXPECT_TRUE(card->testSwitch()->isChecked());
    EXPECT_FALSE(card->enabledSwitch()->isChecked());
    // There is nothing to check while the token is empty.
    EXPECT_FALSE(card->checkButton()->isEnabled());
    EXPECT_EQ(card->tokenField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(card->revealAction()->toolTip(), QStringLiteral("Afficher"));
    card->revealAction()->trigger();
    EXPECT_EQ(card->tokenField()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(card->revealAction()->toolTip(), QStringLiteral("Masquer"));

    card->tokenField()->setText(QStringLiteral("short"));
    QTest::mouseClick(card->checkButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !card->isChecking(); }));
    EXPECT_EQ(noticeText(),
              QStringLiteral("Jeton CamPay attendu : copiez le jeton permanent de la rubrique APP KEYS de votre application."));
    // A refused check leaves the typed token in place to be corrected.
    EXPECT_EQ(card->tokenField()->text(), QStringLiteral("short"));

    // The unsaved test switch decides the endpoint.
    card->tokenField()->setText(QString::fromLatin1(token));
    m_server->answerBalance(nlohmann::json(1250000));
    QTest::mouseClick(card->checkButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !card->isChecking(); }));
    // 1250000 is grouped by threes with the narrow no-break space U+202F, so ordinary spaces in
    // the expected text would not match.
    EXPECT_EQ(noticeText(), QStringLiteral("Connexion à CamPay réussie. Solde de l'application : 1\u202f250\u202f000 FCFA."));
    EXPECT_EQ(m_server->calls().back().path, QStringLiteral("/demo/api/balance/"));
    // The refusals before and after use the same text, so an old notice left on screen could pass
    // for a new one.
    clearNotices();

    card->tokenField()->clear();
    card->enabledSwitch()->setChecked(true);
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    EXPECT_EQ(noticeText(),
              QStringLiteral("Jeton CamPay attendu : copiez le jeton permanent de la rubrique APP KEYS de votre application."));
    // Read back from the service: the refused save must not have stored the switch that was just
    // turned on.
    EXPECT_FALSE(service().load().enabled);
    clearNotices();

    // The leading blank must be gone from the stored token, as the comparison of the whole
    // settings shows.
    card->tokenField()->setText(QStringLiteral(" ") + token);
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    EXPECT_EQ(noticeText(), QStringLiteral("Réglages Mobile Money enregistrés."));
    EXPECT_EQ(service().load(), (MobileMoneySettings { .token = QString::fromLatin1(token), .enabled = true, .test = true }));
    clearNotices();
    // The token has been readable since the first trigger; this one masks it again before the
    // picture is taken.
    card->revealAction()->trigger();
    saveScreenshot(card, QStringLiteral("momo_settings_card_fr.png"));
    delete card;

    // The language is changed before the second card is built, so the card takes its texts in
    // English from the start.
    I18n::setCurrent(AppLanguage::en);
    card = new MobileMoneySettingsCard(context(), m_window.get());
    m_window->layout()->addWidget(card);
    ASSERT_TRUE(waitUntil([&] { return card->isLoaded(); }));
    EXPECT_EQ(card->revealAction()->toolTip(), QStringLiteral("Show"));
    saveScreenshot(card, QStringLiteral("momo_settings_card_en.png"));
    delete card;
}

} // namespace
