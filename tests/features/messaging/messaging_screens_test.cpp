// The send dialog, the WhatsApp button and the templates card, in both interface languages.

#include "support/fixtures/accounts_ui_test.h"

#include "core/database/app_settings.h"
#include "core/i18n/app_language.h"
#include "core/platform/desktop_launcher.h"
#include "features/messaging/message_templates_card.h"
#include "features/messaging/messaging_service.h"
#include "features/messaging/send_dialog.h"
#include "features/messaging/whatsapp_button.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Empty when no notice is showing, so expectations can compare texts directly.
QString noticeText()
{
    return Notices::current() ? Notices::current()->message() : QString();
}

// Opens the messaging widgets inside the signed-in application window and collects the links they
// hand to the desktop, so a test can check a link without a browser being started.
class MessagingScreensTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        // Keeps the whole link, since its query carries the message. Returning true reports the
        // link as opened.
        DesktopLauncher::recordInstead([this](const QUrl& link) {
            m_opened.push_back(link);
            return true;
        });
    }

    void TearDown() override
    {
        // Removed first, because the recorder writes into a member of this fixture.
        DesktopLauncher::recordInstead({});
        // Tests here end in English, while the next ones expect French.
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    // The stored JSON as it is, without the defaults the service would fill in; no value when
    // nothing was saved.
    std::optional<QString> storedTemplates()
    {
        return AppSettings(db()).read(QString::fromLatin1(MessagingService::settingsKey));
    }

    std::vector<QUrl> m_opened;
};

TEST_F(MessagingScreensTest, TheSendDialogCopiesAndOpensTheTextAsEdited)
{
    for (const AppLanguage language : AppLanguages::all) {
        I18n::setCurrent(language);
        // Emptied for each language, so the count below is that of this round.
        m_opened.clear();
        QString shownText;
        // Armed before the dialog is opened, because showSendMessage returns once the dialog is
        // closed; the text captured inside can then be checked after it.
        answerNextDialog([&](QWidget* widget) {
            auto* dialog = qobject_cast<SendDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            // Kind labels and templates stay French in both languages.
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Facture / reçu"));
            // The field shows the number as the caller gave it, spaces included; they are dropped
            // when the link is built.
            EXPECT_EQ(dialog->phoneField()->text(), QStringLiteral("6 90 12 34 56"));
            shownText = dialog->messageField()->toPlainText();
            saveScreenshot(dialog, QStringLiteral("send_message_%1.png").arg(AppLanguages::code(language)));

            // Edited so that the copy and the link can be told from the original text. The
            // ampersand and the accent also have to survive the encoding of the link.
            dialog->messageField()->setPlainText(shownText + QStringLiteral(" Merci & à bientôt"));
            QTest::mouseClick(dialog->copyButton(), Qt::LeftButton);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), shownText + QStringLiteral(" Merci & à bientôt"));
            EXPECT_EQ(noticeText(), language == AppLanguage::fr ? QStringLiteral("Message copié : collez-le dans un SMS.")
                                                                 : QStringLiteral("Message copied: paste it into an SMS."));
            // Clears the copy notice before the other button is tried.
            clearNotices();
            // Copying leaves the dialog open, so the same message can still be sent; opening
            // WhatsApp closes it.
            EXPECT_TRUE(dialog->isVisible());
            QTest::mouseClick(dialog->whatsAppButton(), Qt::LeftButton);
            EXPECT_FALSE(dialog->isVisible());
        });
        // The shop's name is not among the variables, yet the expected text contains it: it comes
        // from the organisation.
        showSendMessage(context(), m_window.get(), MessageKind::invoice, QStringLiteral("6 90 12 34 56"),
                        { { QStringLiteral("client"), QStringLiteral("Moussa") },
                          { QStringLiteral("numero"), QStringLiteral("FAC-2026-P01-000007") },
                          { QStringLiteral("montant"), QStringLiteral("3 000 FCFA") },
                          { QStringLiteral("date"), QStringLiteral("18/05/2026") } });
        EXPECT_EQ(shownText, QStringLiteral("Bonjour Moussa, merci pour votre achat chez Boutique Awa. Facture "
                                            "FAC-2026-P01-000007 du 18/05/2026 : 3 000 FCFA. À bientôt !"));
        ASSERT_EQ(m_opened.size(), 1u);
        // The link holds the number without its spaces and the text as edited, not the one first
        // shown.
        EXPECT_EQ(m_opened[0], MessagingService::whatsappUri(QStringLiteral("690123456"),
                                                              shownText + QStringLiteral(" Merci & à bientôt")));
    }
}

TEST_F(MessagingScreensTest, TheOrganisationFillsItsNameUnlessTheCallerGivesOne)
{
    // Without an amount the wording closes up and leaves no gap or placeholder: "il reste à
    // régler" instead of "il reste 500 FCFA à régler". In the second case the caller's name
    // replaces the organisation's.
    const struct {
        MessageVariables variables;
        QString expected;
    } cases[] = {
        { {}, QStringLiteral("Bonjour, sauf erreur de notre part, il reste à régler chez Boutique Awa. Merci de passer "
                             "nous voir ou de régler par Mobile Money. Bonne journée !") },
        { { { QStringLiteral("entreprise"), QStringLiteral("Salon Belle") },
            { QStringLiteral("montant"), QStringLiteral("500 FCFA") } },
          QStringLiteral("Bonjour, sauf erreur de notre part, il reste 500 FCFA à régler chez Salon Belle. Merci de "
                         "passer nous voir ou de régler par Mobile Money. Bonne journée !") },
    };
    for (const auto& c : cases) {
        QString text;
        answerNextDialog([&](QWidget* widget) {
            auto* dialog = qobject_cast<SendDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            text = dialog->messageField()->toPlainText();
            // No number gives an empty field, and WhatsApp can't be used until one is typed.
            EXPECT_TRUE(dialog->phoneField()->text().isEmpty());
            EXPECT_FALSE(dialog->whatsAppButton()->isEnabled());
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        });
        showSendMessage(context(), m_window.get(), MessageKind::debtReminder, std::nullopt, c.variables);
        EXPECT_EQ(text, c.expected);
    }
    // The dialogs were closed with their close button, so no link may have been opened.
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(MessagingScreensTest, WhatsAppNeedsAUsableNumber)
{
    // Shown without running its own loop, so the test keeps control and can type into it. Six
    // digits are not enough for a number.
    SendDialog dialog(MessageKind::orderReady, QStringLiteral("123456"), QStringLiteral("Prêt"), m_window.get());
    dialog.show();
    EXPECT_FALSE(dialog.whatsAppButton()->isEnabled());
    // The field opens focused with its text selected: a digit added at its end.
    dialog.phoneField()->end(false);
    QTest::keyClicks(dialog.phoneField(), QStringLiteral("7"));
    // The seventh digit is enough, and the button follows the field as it is typed.
    EXPECT_TRUE(dialog.whatsAppButton()->isEnabled());
    dialog.phoneField()->clear();
    EXPECT_FALSE(dialog.whatsAppButton()->isEnabled());
    // Copying needs no number, so it stays possible with the field empty.
    EXPECT_TRUE(dialog.copyButton()->isEnabled());
}

TEST_F(MessagingScreensTest, OnlyWebLinksReachTheDesktop)
{
    // Refused are a local file, a script, a mail address, a web scheme with no host, an address
    // with no scheme and an empty link. The link is streamed into the message to tell which one
    // failed.
    for (const char* link : { "file:///etc/passwd", "javascript:alert(1)", "mailto:awa@boutique.test", "https:relative",
                              "wa.me/237690123456", "" })
        EXPECT_FALSE(openChatLink(QUrl(QString::fromLatin1(link)))) << link;
    EXPECT_TRUE(m_opened.empty());
    EXPECT_TRUE(openChatLink(QUrl(QStringLiteral("https://wa.me/237690123456?text=a%20b"))));
    ASSERT_EQ(m_opened.size(), 1u);
    // Compared fully encoded, since the default text form of a URL may show the encoded space as a
    // plain one.
    EXPECT_EQ(m_opened[0].toString(QUrl::FullyEncoded), QStringLiteral("https://wa.me/237690123456?text=a%20b"));
}

TEST_F(MessagingScreensTest, TheWhatsAppButtonComputesItsVariablesWhenPressed)
{
    int asked = 0;
    // The variables come from a callback that counts its calls, so the test can tell when they are
    // computed.
    WhatsAppButton button(context(), MessageKind::orderReady, QStringLiteral("690123456"),
                          [&] {
                              ++asked;
                              return MessageVariables { { QStringLiteral("detail"), QStringLiteral("costume") },
                                                        { QStringLiteral("numero"), QStringLiteral("BT-12") } };
                          },
                          QString(), m_window.get());
    button.show();
    EXPECT_EQ(button.toolTip(), QStringLiteral("Commande / article prêt par WhatsApp / SMS"));
    // Neither building nor showing the button has asked for them, so a list of such buttons costs
    // no computation until one is pressed.
    EXPECT_EQ(asked, 0);
    QString text;
    // Rejecting the dialog lets the click below return.
    answerNextDialog([&](QWidget* widget) {
        auto* dialog = qobject_cast<SendDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        text = dialog->messageField()->toPlainText();
        EXPECT_EQ(dialog->phoneField()->text(), QStringLiteral("690123456"));
        dialog->reject();
    });
    button.click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(text, QStringLiteral("Bonjour, votre costume (n° BT-12) est prêt chez Boutique Awa. Nous vous attendons !"));

    // A label given by the caller replaces the one made from the message kind. The callback may be
    // left empty here because the button is not pressed.
    WhatsAppButton named(context(), MessageKind::debtReminder, std::nullopt, {}, QStringLiteral("Relancer"), m_window.get());
    EXPECT_EQ(named.toolTip(), QStringLiteral("Relancer"));
}

TEST_F(MessagingScreensTest, TheTemplatesCardRestoresAndSavesTheWordings)
{
    // Stored before the card is built, because the card loads the wordings itself. One kind has
    // its own text and the others are absent.
    AppSettings(db()).write(QString::fromLatin1(MessagingService::settingsKey),
                            QStringLiteral(R"({"debtReminder":"Il reste {montant}."})"));
    auto* card = new MessageTemplatesCard(context(), m_window.get());
    m_window->layout()->addWidget(card);
    // The card loads after it is built. Until then saving is disabled, so the still empty fields
    // can't be written over the stored wordings.
    EXPECT_FALSE(card->saveButton()->isEnabled());
    EXPECT_TRUE(card->field(MessageKind::invoice)->toPlainText().isEmpty());
    EXPECT_FALSE(card->isExpanded());
    ASSERT_TRUE(waitUntil([&] { return card->isLoaded(); }));
    EXPECT_EQ(card->field(MessageKind::debtReminder)->toPlainText(), QStringLiteral("Il reste {montant}."));
    // A kind with nothing stored shows its default text, not an empty field.
    EXPECT_EQ(card->field(MessageKind::invoice)->toPlainText(), defaultTemplate(MessageKind::invoice));
    QTest::mouseClick(card->header(), Qt::LeftButton);
    EXPECT_TRUE(card->isExpanded());
    EXPECT_EQ(card->restoreButton(MessageKind::invoice)->toolTip(), QStringLiteral("Texte d'origine"));
    saveScreenshot(card, QStringLiteral("templates_card_fr.png"));

    // Restoring changes the field alone; the stored text stays until saving, as the refused save
    // below shows.
    card->restoreButton(MessageKind::debtReminder)->click();
    EXPECT_EQ(card->field(MessageKind::debtReminder)->toPlainText(), defaultTemplate(MessageKind::debtReminder));
    // Blank on purpose, to see how an emptied wording is stored and read back.
    card->field(MessageKind::appointment)->setPlainText(QStringLiteral("   "));
    card->field(MessageKind::reservation)->setPlainText(QStringLiteral("Réservé : {detail}. "));

    // The right is withdrawn after the card has loaded, so the refusal comes at the moment of
    // saving.
    narrowSessionTo({ QStringLiteral("sales.create") });
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    EXPECT_EQ(noticeText(), QStringLiteral("Action non autorisée (settings.update)."));
    EXPECT_EQ(storedTemplates(), QStringLiteral(R"({"debtReminder":"Il reste {montant}."})"));
    clearNotices();

    // The rights are back and the card still holds its edits, so the same button now saves them.
    signInAdmin();
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    EXPECT_EQ(noticeText(), QStringLiteral("Messages enregistrés."));
    // The reminder equals its default again and is left out, so it will follow the default text.
    // The blank wording is stored as an empty string, and the reservation loses its trailing
    // space. Kinds left at their default are not written.
    EXPECT_EQ(storedTemplates(), QStringLiteral(R"({"appointment":"","reservation":"Réservé : {detail}."})"));
    clearNotices();
    // Removed before the language changes, so that the window holds one card at a time.
    delete card;

    I18n::setCurrent(AppLanguage::en);
    card = new MessageTemplatesCard(context(), m_window.get());
    m_window->layout()->addWidget(card);
    ASSERT_TRUE(waitUntil([&] { return card->isLoaded(); }));
    card->setExpanded(true);
    EXPECT_EQ(card->saveButton()->text(), QStringLiteral("Save"));
    // The empty string saved for this kind reads back as the default wording, which is the same in
    // English.
    EXPECT_EQ(card->field(MessageKind::appointment)->toPlainText(), defaultTemplate(MessageKind::appointment));
    saveScreenshot(card, QStringLiteral("templates_card_en.png"));
    delete card;
}

} // namespace
