// The loyalty screens over a real installation: the settings card (values in the currency's
// major units, the worked example, what disables saving, saving and its refusal) and the points
// history with its manual adjustment.

#include "support/fixtures/onboarding_ui_test.h"
#include "support/screenshots.h"
#include "support/sessions.h"
#include "support/widget_test.h"

#include "features/loyalty/loyalty_service.h"
#include "features/loyalty/presentation/loyalty_history_dialog.h"
#include "features/loyalty/presentation/loyalty_settings_card.h"

#include "core/database/generated/partner_tables.h"
#include "core/i18n/app_language.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Drives the settings card and the history dialog as a user would, then checks the outcome through
// labels, notices or the service. The card and the dialog read the same context as the service, so
// a points movement made directly through the service shows up in the next dialog opened.
class LoyaltyScreensTest : public OnboardingUiTest
{
protected:
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        m_admin = installShop();
        // The session needs the administrator's id from the installation, and the customer below
        // needs the session's establishment, so the three steps can't be reordered.
        seedSession(context(), m_admin);
        m_customer = database().customers().insertReturning(
            CustomersCompanion::insert(newId(), session().establishment.id, QStringLiteral("Awa Ngo"))).id;
    }

    const AppSession& session() { return context().requireSession(); }
    LoyaltyService& loyalty() { return context().service<LoyaltyService>(); }

    // Builds a new card at each call, so a test calls it again after changing the language or the
    // currency. Pending events are run before returning, to let the card finish queued work before
    // its fields are read.
    LoyaltySettingsCard* openCard()
    {
        auto* card = new LoyaltySettingsCard(context(), nullptr);
        host(card, 760, 300);
        QCoreApplication::processEvents();
        return card;
    }

    LoyaltyHistoryDialog* openHistory()
    {
        auto* dialog = new LoyaltyHistoryDialog(context(), m_customer, QStringLiteral("Awa Ngo"), m_window.get());
        // Closing the dialog also deletes it, so a pointer returned from here must not be used
        // after close().
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QCoreApplication::processEvents();
        return dialog;
    }

    // Gives null when the card has no line edit of that name; the callers dereference it directly.
    static QLineEdit* field(QWidget* card, const char* name) { return card->findChild<QLineEdit*>(QString::fromUtf8(name)); }

    static QString noticeText()
    {
        NoticeView* notice = Notices::current();
        return notice ? notice->message() : QString();
    }

    QString m_admin;
    QString m_customer;
};

TEST_F(LoyaltyScreensTest, TheCardShowsTheStoredValuesWithTheirExample)
{
    LoyaltySettingsCard* card = openCard();
    EXPECT_TRUE(card->isLoaded());
    EXPECT_EQ(field(card, "spendPerPointField")->text(), QStringLiteral("1000"));
    EXPECT_EQ(field(card, "pointValueField")->text(), QStringLiteral("5"));
    EXPECT_EQ(field(card, "minRedeemField")->text(), QStringLiteral("100"));
    EXPECT_FALSE(card->findChild<QCheckBox*>(QStringLiteral("loyaltyEnabledSwitch"))->isChecked());
    // The example follows from the three fields: 100 000 / 1 000 = 100 points, 100 × 5 = 500 of
    // discount, and 500 / 100 000 = 0.5 %. The escapes are the no-break spaces of the formatted
    // amounts.
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("loyaltyExample"))->text(),
              QStringLiteral("Exemple : un achat de 100\u202F000\u00A0FCFA rapporte 100 points, qui valent 500\u00A0FCFA de "
                             "remise (0.5 % rendus)."));
    saveScreenshot(card->window(), QStringLiteral("loyalty-card-fr.png"));

    // A second card is opened because the screenshot needs one built after the switch to English.
    I18n::setCurrent(AppLanguage::en);
    saveScreenshot(openCard()->window(), QStringLiteral("loyalty-card-en.png"));

    // With a currency of two decimals the same amounts read in euros.
    database().customStatement(QStringLiteral("UPDATE organizations SET currency_code = 'EUR'"));
    // The update goes straight to the table, so the session is seeded again to take up the new
    // currency before the card is opened.
    seedSession(context(), m_admin);
    LoyaltySettingsCard* euros = openCard();
    // The stored 1000 and 5 have not changed. They count minor units, so with two decimals they
    // read 1000 / 100 = 10.00 and 5 / 100 = 0.05.
    EXPECT_EQ(field(euros, "spendPerPointField")->text(), QStringLiteral("10.00"));
    EXPECT_EQ(field(euros, "pointValueField")->text(), QStringLiteral("0.05"));
}

TEST_F(LoyaltyScreensTest, UnreadableFieldsDisableSavingAndTheServiceRefusesZero)
{
    LoyaltySettingsCard* card = openCard();
    auto* save = card->findChild<QPushButton*>(QStringLiteral("saveButton"));
    auto* example = card->findChild<QLabel*>(QStringLiteral("loyaltyExample"));

    // Text that is not a number stops the card itself: there is nothing to save and nothing to
    // work the example from.
    field(card, "pointValueField")->setText(QStringLiteral("cinq"));
    EXPECT_FALSE(save->isEnabled());
    // isVisibleTo asks whether the label would show if the card did, so the answer doesn't depend
    // on the state of the window.
    EXPECT_FALSE(example->isVisibleTo(card));

    field(card, "pointValueField")->setText(QStringLiteral("5"));
    // 0 can be read as a number, so saving stays possible and the refusal is left to the service.
    // The example is still hidden, since no points can be worked out from a spend of 0 per point.
    field(card, "spendPerPointField")->setText(QStringLiteral("0"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(example->isVisibleTo(card));
    save->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Les valeurs du programme de fidélité doivent être positives."));
    // Clears the refusal so that the next notice read is the one of the second save.
    clearNotices();

    field(card, "spendPerPointField")->setText(QStringLiteral("500"));
    // The surrounding spaces are ignored. A minimum of 0 is accepted, whereas 0 for the spend per
    // point was just refused.
    field(card, "minRedeemField")->setText(QStringLiteral(" 0 "));
    card->findChild<QCheckBox*>(QStringLiteral("loyaltyEnabledSwitch"))->setChecked(true);
    save->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Programme de fidélité enregistré."));
    // Read back through the service, which shows that the switch and the three values were stored
    // together.
    EXPECT_EQ(loyalty().settings(), (LoyaltySettings { .enabled = true, .spendPerPoint = 500, .pointValue = 5, .minRedeem = 0 }));
}

TEST_F(LoyaltyScreensTest, TheHistoryShowsTheBalanceAndAdjustsIt)
{
    LoyaltyHistoryDialog* empty = openHistory();
    EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("loyaltyBalance"))->text(), QStringLiteral("Solde : 0 points"));
    EXPECT_NE(empty->findChild<QWidget*>(QStringLiteral("loyaltyEmpty")), nullptr);
    // Closed before the movement is added, so the next dialog loads its list with that row.
    empty->close();

    loyalty().adjust(session(), m_customer, 12, QStringLiteral("Ouverture"));
    LoyaltyHistoryDialog* dialog = openHistory();
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("loyaltyPoints"))->text(), QStringLiteral("+12"));

    // Letters are refused over the prompt, which keeps them; 0 goes on to the reason and is
    // refused by the service.
    std::optional<QString> refusal;
    QString kept;
    // The answer is armed before the click, because the click comes back once the prompt has been
    // dealt with. That is also why the handler may write to the locals captured by reference.
    answerNextDialog([&](QWidget* prompt) {
        auto* field = prompt->findChild<QLineEdit*>(QStringLiteral("promptField"));
        field->setText(QStringLiteral("beaucoup"));
        clickButton(prompt, QStringLiteral("okButton"));
        kept = field->text();
        refusal = cancelIfRefused(prompt);
    });
    clickButton(dialog, QStringLiteral("adjustButton"));
    EXPECT_EQ(refusal, QStringLiteral("Nombre invalide."));
    EXPECT_EQ(kept, QStringLiteral("beaucoup"));
    // The refused entry left the balance as it was.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("loyaltyBalance"))->text(), QStringLiteral("Solde : 12 points"));
    clearNotices();

    // Answers the two prompts in turn. The second opens while OK is being pressed in the first, so
    // its answer must be armed before that press. Both texts are captured by value, since the
    // references would outlive the arguments of the call that armed them.
    const auto answer = [](const QString& points, const QString& reason) {
        answerNextDialog([points, reason](QWidget* prompt) {
            answerNextDialog([reason](QWidget* second) {
                second->findChild<QLineEdit*>(QStringLiteral("promptField"))->setText(reason);
                clickButton(second, QStringLiteral("okButton"));
            });
            prompt->findChild<QLineEdit*>(QStringLiteral("promptField"))->setText(points);
            clickButton(prompt, QStringLiteral("okButton"));
        });
    };
    // The reason is filled in, so the refusal can come from the 0 alone.
    answer(QStringLiteral("0"), QStringLiteral("Erreur"));
    clickButton(dialog, QStringLiteral("adjustButton"));
    EXPECT_EQ(noticeText(), QStringLiteral("Indiquez un nombre de points."));
    clearNotices();

    // The spaces are ignored and the sign is read: 12 − 20 would leave −8, which the service
    // refuses.
    answer(QStringLiteral(" -20 "), QStringLiteral("Correction"));
    clickButton(dialog, QStringLiteral("adjustButton"));
    EXPECT_EQ(noticeText(), QStringLiteral("Le solde ne peut pas devenir négatif."));
    clearNotices();

    // Takes the balance to exactly 0, which is allowed.
    answer(QStringLiteral("-12"), QStringLiteral("Correction"));
    clickButton(dialog, QStringLiteral("adjustButton"));
    EXPECT_EQ(noticeText(), QStringLiteral("Points ajustés."));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("loyaltyBalance"))->text(), QStringLiteral("Solde : 0 points"));
    // The open dialog has refreshed itself: the same lookup that gave +12 now finds the latest
    // movement.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("loyaltyPoints"))->text(), QStringLiteral("-12"));
    dialog->close();

    // Withdrawn before the dialog is opened. Without the right the button is absent, not merely
    // disabled.
    withdrawPermission(QStringLiteral("customers.update"));
    LoyaltyHistoryDialog* reader = openHistory();
    EXPECT_EQ(reader->findChild<QPushButton*>(QStringLiteral("adjustButton")), nullptr);
    reader->close();
}

} // namespace
