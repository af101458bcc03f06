// The shops card over a real installation: the list and what each user is offered, creating a
// shop through its dialog, and moving this computer to another shop.

#include "support/fixtures/onboarding_ui_test.h"

#include "support/sessions.h"
#include "support/widget_test.h"

#include "features/establishments/establishment_service.h"
#include "features/establishments/establishments_card.h"

#include "core/security/session_notifier.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/sync_tables.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/status_chip.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Drives the shops card through its own widgets, over a real database. A test builds the card with
// showCard(), queues an answer with answerNextDialog(), clicks a button found by object name, then
// compares the rows, the notice and the stored data. The answer has to be queued before the click,
// because the dialog is answered during the click and the checks follow straight after it. A
// refused creation leaves its message in s_refusal, which the next answered new-shop dialog
// overwrites.
class EstablishmentsCardTest : public OnboardingUiTest
{
protected:
    // Leaves one shop, EST01, signed in, with a catalogue that the copy test counts. The
    // installation comes before the inserts because every row here carries the id of the shop it
    // creates.
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        const AppSession& session = installAndSignIn();
        m_main = session.establishment;
        // A catalogue for the copy: a family and a product of it, and a deleted product.
        const QString family = newId();
        database().categories().insert(CategoriesCompanion::insert(family, m_main.id, QStringLiteral("Boissons")));
        ProductsCompanion juice = ProductsCompanion::insert(newId(), m_main.id, QStringLiteral("Jus de bissap"));
        // Links the product to the family, so the copy can be checked for the link as well as for
        // the two rows.
        juice.categoryId = family;
        juice.salePrice = 500;
        database().products().insert(juice);
        ProductsCompanion gone = ProductsCompanion::insert(newId(), m_main.id, QStringLiteral("Ancien article"));
        // A deletion date is what marks a product as deleted. This row must not follow into a new
        // shop: the copy test expects one product there, not two.
        gone.deletedAt = std::optional<QDateTime>(QDateTime::currentDateTimeUtc());
        database().products().insert(gone);
    }

    // Adding the card to the page's layout makes the page its parent, so the returned pointer is
    // valid only while the hosted page lives. Tests use it without deleting it.
    EstablishmentsCard* showCard()
    {
        auto* card = new EstablishmentsCard(context());
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(28, 24, 28, 24);
        layout->addWidget(card);
        // The stretch takes the spare height, so the card keeps its natural height at the top of
        // the page.
        layout->addStretch(1);
        // The settings screen's background, around the card only.
        page->setObjectName(QStringLiteral("settingsArea"));
        // The selector matches by object name, so the rule applies to the page and not to the
        // widgets inside it. Without the name set above it would match nothing.
        page->setStyleSheet(QStringLiteral("#settingsArea { background: #F6F6F4; }"));
        host(page, 820, 460);
        return card;
    }

    // Answers the next "Nouvelle boutique" dialog with these details, then "Créer".
    static void answerNewShop(const QString& name, const QString& city, const QString& phone, bool copyCatalog,
                              const QString& screenshot = {})
    {
        // Captures by value: the function runs when the dialog appears, after answerNewShop() has
        // returned and its arguments may be gone.
        answerNextDialog([=](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("shopNameField"))->setText(name);
            dialog->findChild<QLineEdit*>(QStringLiteral("shopCityField"))->setText(city);
            dialog->findChild<QLineEdit*>(QStringLiteral("shopPhoneField"))->setText(phone);
            dialog->findChild<QCheckBox*>(QStringLiteral("copyCatalogBox"))->setChecked(copyCatalog);
            if (!screenshot.isEmpty())
                saveScreenshot(dialog, screenshot);
            // A refused creation leaves the dialog open, so cancelIfRefused() has to follow the
            // click to close it and hand back the message. When the shop is created there is no
            // refusal to keep.
            clickButton(dialog, QStringLiteral("createButton"));
            s_refusal = cancelIfRefused(dialog);
        });
    }

    // The refusal shown over the last new-shop dialog, which stayed open, if any.
    static inline std::optional<QString> s_refusal;

    // Gives an empty string when no notice is shown, which is why tests compare with QString() to
    // say that there is none.
    static QString noticeText()
    {
        NoticeView* notice = Notices::current();
        return notice ? notice->message() : QString();
    }

    // Follows the order of card->shops(), not the position of the rows on screen. A listed shop
    // without a row widget gives "<no row>", so the comparison fails with a readable text instead
    // of a null pointer.
    static QStringList titles(EstablishmentsCard* card)
    {
        QStringList shown;
        for (const Establishment& shop : card->shops()) {
            QWidget* row = card->findChild<QWidget*>(QStringLiteral("shopRow_") + shop.code);
            shown << (row ? row->findChild<QLabel*>(QStringLiteral("shopTitle"))->text() : QStringLiteral("<no row>"));
        }
        return shown;
    }

    // A copy of the first shop, not a reference into the session, so it still names EST01 after
    // the session has moved to another shop.
    Establishment m_main;
};

TEST_F(EstablishmentsCardTest, AUserWithOneShopSeesItAsThisComputersShop)
{
    EstablishmentsCard* card = showCard();
    ASSERT_EQ(card->shops().size(), 1u);
    EXPECT_EQ(titles(card), QStringList { QStringLiteral("Boutique Awa (EST01)") });
    QWidget* row = card->findChild<QWidget*>(QStringLiteral("shopRow_EST01"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("shopDetails"))->text(), QStringLiteral("Douala · +237 699 00 00 00"));
    auto* chip = row->findChild<StatusChip*>(QStringLiteral("currentShopChip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QStringLiteral("Ce poste"));
    // Searches by type alone, so it proves that the row has no push button whatever its name:
    // there is nothing to switch to.
    EXPECT_EQ(row->findChild<QPushButton*>(), nullptr);
    EXPECT_TRUE(card->findChild<QPushButton*>(QStringLiteral("newShopButton"))->isVisible());
    // Comparing and transferring take two shops, so both buttons stay hidden here and appear once
    // EST02 exists.
    EXPECT_FALSE(card->findChild<QPushButton*>(QStringLiteral("compareButton"))->isVisible());
    EXPECT_FALSE(card->findChild<QPushButton*>(QStringLiteral("transfersButton"))->isVisible());
    saveScreenshot(card->window(), QStringLiteral("shops-card-one-shop.png"));
}

TEST_F(EstablishmentsCardTest, CreatingAShopListsItWithItsCodeAndCopiesTheCatalogue)
{
    EstablishmentsCard* card = showCard();
    // The spaces around the name are deliberate: the title expected below is "Boutique Centre
    // (EST02)", without them.
    answerNewShop(QStringLiteral("  Boutique Centre "), QString(), QStringLiteral("+237 677 11 22 33"), true,
                  QStringLiteral("new-shop-dialog.png"));
    clickButton(card, QStringLiteral("newShopButton"));

    EXPECT_EQ(noticeText(), QStringLiteral("Boutique créée. Choisissez « Travailler ici » pour y passer ce poste."));
    EXPECT_EQ(titles(card), (QStringList { QStringLiteral("Boutique Awa (EST01)"), QStringLiteral("Boutique Centre (EST02)") }));
    QWidget* row = card->findChild<QWidget*>(QStringLiteral("shopRow_EST02"));
    // A blank city takes the current shop's.
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("shopDetails"))->text(), QStringLiteral("Douala · +237 677 11 22 33"));
    EXPECT_NE(row->findChild<QPushButton*>(QStringLiteral("switchButton_EST02")), nullptr);
    EXPECT_TRUE(card->findChild<QPushButton*>(QStringLiteral("compareButton"))->isVisible());
    EXPECT_TRUE(card->findChild<QPushButton*>(QStringLiteral("transfersButton"))->isVisible());

    // The computer keeps working for its shop; the new one has the live catalogue, no stock.
    EXPECT_EQ(context().sessionNotifier().session()->establishment.id, m_main.id);
    // The new shop is at index 1, after the main one, as the titles checked above show.
    const QString created = card->shops().at(1).id;
    const std::vector<Product> products =
        database().products().select(QStringLiteral("establishment_id = ?"), { created });
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products.at(0).name, QStringLiteral("Jus de bissap"));
    EXPECT_EQ(products.at(0).salePrice, 500);
    ASSERT_TRUE(products.at(0).categoryId.has_value());
    // The copied product must point to a family of the new shop. Had it kept the original category
    // id, this would find the main shop's id instead.
    EXPECT_EQ(database().categories().findById(*products.at(0).categoryId)->establishmentId, created);
    EXPECT_EQ(count(QStringLiteral("stock_balances"),
                    QStringLiteral("product_id IN (SELECT id FROM products WHERE establishment_id = ?)"), { created }),
              0);
    // Removes the creation notice so that it does not cover the card in the screenshot.
    clearNotices();
    saveScreenshot(card->window(), QStringLiteral("shops-card-two-shops.png"));

    // Without the catalogue box, nothing of the catalogue follows.
    answerNewShop(QStringLiteral("Dépôt"), QStringLiteral("Yaoundé"), QString(), false);
    clickButton(card, QStringLiteral("newShopButton"));
    ASSERT_EQ(card->shops().size(), 3u);
    const QString depot = card->shops().at(2).id;
    EXPECT_EQ(count(QStringLiteral("products"), QStringLiteral("establishment_id = ?"), { depot }), 0);
    EXPECT_EQ(count(QStringLiteral("categories"), QStringLiteral("establishment_id = ?"), { depot }), 0);
}

TEST_F(EstablishmentsCardTest, ARefusedCreationIsANoticeAndCancellingDoesNothing)
{
    EstablishmentsCard* card = showCard();
    // Shown over the dialog, which stays open.
    answerNewShop(QStringLiteral("   "), QString(), QString(), true);
    clickButton(card, QStringLiteral("newShopButton"));
    EXPECT_EQ(s_refusal, QStringLiteral("Le nom de la boutique est obligatoire."));

    // Names are compared without regard to case: "BOUTIQUE AWA" collides with the installed
    // "Boutique Awa".
    answerNewShop(QStringLiteral("BOUTIQUE AWA"), QString(), QString(), true);
    clickButton(card, QStringLiteral("newShopButton"));
    EXPECT_EQ(s_refusal, QStringLiteral("Une boutique porte déjà ce nom."));
    EXPECT_EQ(noticeText(), QString());

    // The name typed here is free and valid, so only the cancel button can explain that no shop
    // appears.
    answerNextDialog([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("shopNameField"))->setText(QStringLiteral("Annexe"));
        clickButton(dialog, QStringLiteral("cancelButton"));
    });
    clickButton(card, QStringLiteral("newShopButton"));
    EXPECT_EQ(noticeText(), QString());
    EXPECT_EQ(card->shops().size(), 1u);
    // Counts the table as well as the card's list, since a shop stored but not yet listed would
    // pass the previous check.
    EXPECT_EQ(count(QStringLiteral("establishments")), 1);
}

TEST_F(EstablishmentsCardTest, WorkingHereMovesTheSessionAndTheComputerToThatShop)
{
    // Created before the card is built, so the card lists it from the start and offers its switch
    // button.
    const Establishment centre = context().service<EstablishmentService>().create(
        context().requireSession(), QStringLiteral("Boutique Centre"), QString(), QString(), false);
    EstablishmentsCard* card = showCard();

    // Cancelling the confirmation changes nothing.
    answerNextDialog([](QWidget* dialog) { clickButton(dialog, QStringLiteral("cancelButton")); });
    clickButton(card, QStringLiteral("switchButton_EST02"));
    EXPECT_EQ(context().sessionNotifier().session()->establishment.id, m_main.id);

    // The spy starts after the cancelled attempt, so the single signal expected below belongs to
    // the confirmed switch.
    QSignalSpy changed(&context().sessionNotifier(), &SessionNotifier::sessionChanged);
    QString question;
    // The text is copied out while the dialog exists and compared after it has closed.
    answerNextDialog([&question](QWidget* dialog) {
        question = dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Changer de boutique"));
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->text(), QStringLiteral("Changer"));
        saveScreenshot(dialog, QStringLiteral("switch-shop-confirm.png"));
        clickButton(dialog, QStringLiteral("okButton"));
    });
    clickButton(card, QStringLiteral("switchButton_EST02"));
    // Runs the pending deleteLater() calls now. Otherwise findChild() below could still meet rows
    // that were replaced but not yet destroyed, such as the former switch button.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(question, QStringLiteral("Ce poste va travailler pour « Boutique Centre » : caisse, stock et ventes de "
                                       "cette boutique."));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(context().sessionNotifier().session()->establishment.id, centre.id);
    // The move is stored on the device marked as current, not only held in the session.
    const Device device = *database().devices().selectOne(QStringLiteral("is_current = 1"));
    EXPECT_EQ(device.establishmentId, centre.id);
    EXPECT_EQ(noticeText(), QStringLiteral("Vous travaillez maintenant pour « Boutique Centre »."));

    // The chip moved to the new shop, and the former one can be chosen again.
    EXPECT_NE(card->findChild<QWidget*>(QStringLiteral("shopRow_EST02"))->findChild<StatusChip*>(), nullptr);
    EXPECT_NE(card->findChild<QPushButton*>(QStringLiteral("switchButton_EST01")), nullptr);
    EXPECT_EQ(card->findChild<QPushButton*>(QStringLiteral("switchButton_EST02")), nullptr);
}

TEST_F(EstablishmentsCardTest, EachButtonNeedsItsRight)
{
    // With a single shop the compare and transfers buttons are hidden anyway, which would mask the
    // effect of a missing right.
    context().service<EstablishmentService>().create(context().requireSession(), QStringLiteral("Boutique Centre"), QString(),
                                            QString(), false);
    const QString adminId = context().requireSession().user.id;
    // This list and the next go together by index: the button at a position needs the right at the
    // same position.
    const QStringList buttons = { QStringLiteral("newShopButton"), QStringLiteral("compareButton"),
                                  QStringLiteral("transfersButton") };
    const QStringList rights = { QStringLiteral("settings.update"), QStringLiteral("reports.view"),
                                 QStringLiteral("inventory.view") };
    for (int withdrawn = 0; withdrawn < rights.size(); ++withdrawn) {
        // Starts each pass from a fresh session, so only one right is missing at a time. If the
        // withdrawals added up, the second pass would hide two buttons.
        seedSession(context(), adminId);
        withdrawPermission(rights.at(withdrawn));
        // A new card for each pass, built after the withdrawal. It is never shown, so the loop
        // reads isHidden(): isVisible() would be false for every button.
        EstablishmentsCard card(context());
        for (int index = 0; index < buttons.size(); ++index)
            EXPECT_EQ(card.findChild<QPushButton*>(buttons.at(index))->isHidden(), index == withdrawn)
                << buttons.at(index).toStdString() << " without " << rights.at(withdrawn).toStdString();
        // Switching needs no right: every other shop of the list offers it.
        EXPECT_NE(card.findChild<QPushButton*>(QStringLiteral("switchButton_EST02")), nullptr);
    }
}

} // namespace
