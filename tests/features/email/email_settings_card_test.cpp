// The e-mail settings card: loading the stored settings, the port that follows the security mode,
// saving, a test message delivered to an SMTP server on this computer, and a reader's view.

#include "support/fixtures/accounts_ui_test.h"
#include "support/loopback/loopback_smtp_server.h"

#include "features/email/data/email_service.h"
#include "features/email/presentation/pages/email_settings_card.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/password_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// An upper limit only: the wait ends as soon as its condition holds.
constexpr std::chrono::milliseconds sending = std::chrono::minutes(2);

// Gives an empty string when no notice is on screen, so a comparison with an expected text fails
// instead of dereferencing null.
QString noticeText()
{
    return Notices::current() ? Notices::current()->message() : QString();
}

class EmailSettingsCardTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
    }

    EmailSettingsCard* openCard()
    {
        auto* card = showPage(new EmailSettingsCard(context()));
        // The card receives its settings some time after it is shown, and a test that read or
        // typed into the fields earlier could work on unloaded ones. This is an expectation
        // because gtest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(waitUntil([card] { return card->hasSettings(); }));
        return card;
    }

    static void chooseSecurity(EmailSettingsCard* card, SmtpSecurity security)
    {
        // Uses the enum's numeric value as the row number, so the list must show the modes in the
        // order of the enum. Reordering either one makes the tests choose another mode.
        card->securityField()->setCurrentIndex(static_cast<int>(security));
    }
};

TEST_F(EmailSettingsCardTest, ThePortFollowsTheModeOnlyWhileItIsADefaultAndABlankPortSavesTheDefault)
{
    EmailSettingsCard* card = openCard();
    EXPECT_EQ(card->portField()->text(), QStringLiteral("587"));
    // 587 is the default of the mode being left, so it gives way to 465, the default of the new
    // one. 2525 below is nobody's default and therefore survives the change to none.
    chooseSecurity(card, SmtpSecurity::ssl);
    EXPECT_EQ(card->portField()->text(), QStringLiteral("465"));
    card->portField()->setText(QStringLiteral("2525"));
    chooseSecurity(card, SmtpSecurity::none);
    EXPECT_EQ(card->portField()->text(), QStringLiteral("2525"));

    card->hostField()->setText(QStringLiteral("  smtp.boutique.test "));
    card->fromAddressField()->setText(QStringLiteral("factures@boutique.test"));
    // With the mode at none, a blank port is saved as 25. The blanks around the host typed above
    // are dropped on the way too.
    card->portField()->setText(QString());
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    EXPECT_EQ(noticeText(), QStringLiteral("Messagerie enregistrée."));
    const EmailSettings stored = context().service<EmailService>().load();
    EXPECT_EQ(stored.host, QStringLiteral("smtp.boutique.test"));
    EXPECT_EQ(stored.port, 25);
    EXPECT_EQ(stored.security, SmtpSecurity::none);
    // Without this the next check could read the notice of the successful save.
    clearNotices();

    // A refusal keeps what was typed and stores nothing new.
    card->portField()->setText(QStringLiteral("70000"));
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    EXPECT_EQ(noticeText(), QStringLiteral("Port invalide."));
    EXPECT_EQ(card->portField()->text(), QStringLiteral("70000"));
    // Still the port of the first save: the refused 70000 stays in the field but does not reach
    // the database.
    EXPECT_EQ(context().service<EmailService>().load().port, 25);
}

TEST_F(EmailSettingsCardTest, SaveAndTestDeliversATestMessageToTheSender)
{
    LoopbackSmtpServer server(m_folder.filePath(QStringLiteral("inbox")), {});
    EmailSettingsCard* card = openCard();
    card->hostField()->setText(QStringLiteral("127.0.0.1"));
    chooseSecurity(card, SmtpSecurity::none);
    // The port is known only once the server exists. It is typed after the mode is chosen, since
    // that choice puts 25 in the field.
    card->portField()->setText(QString::number(server.port()));
    card->fromAddressField()->setText(QStringLiteral("factures@boutique.test"));
    card->fromNameField()->setText(QStringLiteral("Boutique Awa"));

    // Attached before the click so that no signal is missed.
    QSignalSpy finished(card, &EmailSettingsCard::saveFinished);
    QTest::mouseClick(card->saveAndTestButton(), Qt::LeftButton);
    // The click returns while the message is still being sent. Until the end is signalled the card
    // counts as busy and its save button is off, which these two lines can only see before the
    // wait.
    EXPECT_TRUE(card->isBusy());
    EXPECT_FALSE(card->saveButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, sending));
    // The signal's first argument tells whether the whole operation, saving and sending,
    // succeeded.
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(noticeText(), QStringLiteral("Réglages enregistrés, e-mail de test envoyé à factures@boutique.test."));
    EXPECT_TRUE(card->saveButton()->isEnabled());

    const std::vector<ReceivedMessage> received = server.messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received.front().recipients, QStringList {QStringLiteral("factures@boutique.test")});
    EXPECT_EQ(received.front().subject, QStringLiteral("OStrel — e-mail de test"));
    // The sender's name typed above ends the sentence. Trimming removes line ends around the body,
    // which are not what is tested here.
    EXPECT_EQ(received.front().body.trimmed(),
              QStringLiteral("Ce message confirme que OStrel peut envoyer des e-mails depuis Boutique Awa."));
}

TEST_F(EmailSettingsCardTest, AReaderSeesTheStoredSettingsWithoutChangingThem)
{
    EmailSettings settings;
    settings.host = QStringLiteral("smtp.boutique.test");
    settings.fromAddress = QStringLiteral("factures@boutique.test");
    settings.password = QStringLiteral("pas-a-montrer");
    // Saved while the session still has the administrator's rights. After the next line it has
    // settings.view alone, and the save would be refused for lack of settings.update.
    context().service<EmailService>().save(session(), settings);
    narrowSessionTo({QStringLiteral("settings.view")});

    EmailSettingsCard* card = openCard();
    EXPECT_EQ(card->hostField()->text(), QStringLiteral("smtp.boutique.test"));
    EXPECT_FALSE(card->passwordField()->isRevealed());
    EXPECT_FALSE(card->hostField()->isEnabled());
    // For a reader the buttons do not exist, whereas the fields are there but disabled. Code that
    // uses these accessors must therefore expect null.
    EXPECT_EQ(card->saveButton(), nullptr);
    EXPECT_EQ(card->saveAndTestButton(), nullptr);
}

} // namespace
