// The kitchen screen: titles, subtitles and station segments following the bar categories,
// waiting times and urgency under a fixed clock, ready ticks by touch and for a whole ticket,
// what a user without the validate right sees, reprints, the bar dialog, and the screenshots.

#include "restaurant_ui_test.h"

#include "features/restaurant/presentation/pages/kitchen_page.h"
#include "features/restaurant/presentation/widgets/bar_categories_dialog.h"
#include "features/restaurant/presentation/widgets/ticket_card.h"

#include "features/restaurant/presentation/widgets/restaurant_colors.h"

#include "core/i18n/app_language.h"
#include "shared/widgets/segmented_control.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Shows the kitchen page over tickets sent through the service and checks what it derives from
// them: which lines belong to a station, how long a ticket has waited, and what is still to
// prepare. Most tests start from sendT1(), which sends one ticket of three lines at m_now and
// keeps the line ids for finding their boxes later. Time passes only when a test moves the clock
// and calls redraw(), whereas changes of line status reach the page without such a call, after a
// short wait.
class KitchenPageTest : public RestaurantUiTest
{
protected:
    void TearDown() override
    {
        // Puts the global language back after the screenshots, which end on English, because the
        // other tests compare French texts.
        I18n::setCurrent(AppLanguage::fr);
        RestaurantUiTest::TearDown();
    }

    // T1: a steak "bleu", a soda and bread sent at m_now; returns the order.
    RestaurantOrder sendT1()
    {
        const RestaurantOrder order = service().openOrder(session(), 3, m_t1);
        // Steak, soda and bread differ in category: the soda belongs to m_drinks and the bread has
        // none, which is what the station tests rely on.
        m_steakLine = service().addItem(session(), order.id, m_steak, QStringLiteral("bleu")).id;
        m_sodaLine = service().addItem(session(), order.id, m_soda).id;
        m_breadLine = service().addItem(session(), order.id, m_bread).id;
        service().sendToKitchen(session(), order.id);
        return order;
    }

    QString m_steakLine;
    QString m_sodaLine;
    QString m_breadLine;
};

TEST_F(KitchenPageTest, StationsFollowTheBarCategories)
{
    sendT1();
    auto* page = showPage(new KitchenPage(context()));
    // Without a bar category there is nothing to divide, so the page offers no station choice and
    // shows all three lines as kitchen work.
    EXPECT_EQ(page->stations(), nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("Cuisine"));
    EXPECT_EQ(page->subtitle(), QStringLiteral("3 article(s) à préparer"));
    ASSERT_EQ(page->cards().size(), 1);

    service().setBarCategories(session(), { m_drinks });
    // The categories were changed behind the page's back through the service, so the page is told
    // to read them again.
    page->reloadBarCategories();
    ASSERT_NE(page->stations(), nullptr);
    // Segment 2 is the bar and segment 1, used below, the kitchen. With drinks at the bar, the 3
    // lines split into 1 soda there and 2 others in the kitchen.
    page->stations()->segments().at(2)->click();
    EXPECT_EQ(page->station(), KitchenStation::bar);
    EXPECT_EQ(page->title(), QStringLiteral("Bar"));
    EXPECT_EQ(page->subtitle(), QStringLiteral("1 article(s) à préparer"));
    ASSERT_EQ(page->cards().size(), 1);
    EXPECT_EQ(page->cards()[0]->view().items.size(), 1u);
    page->stations()->segments().at(1)->click();
    EXPECT_EQ(page->subtitle(), QStringLiteral("2 article(s) à préparer"));  // bread without category stays in the kitchen

    page->setStation(KitchenStation::bar);
    // Removing the last bar category while the bar is shown takes the segments away but does not
    // switch the station. The page stays on a bar that no line belongs to any more, hence the
    // empty state even though three lines still wait.
    service().setBarCategories(session(), {});
    page->reloadBarCategories();
    EXPECT_EQ(page->stations(), nullptr);
    EXPECT_EQ(page->station(), KitchenStation::bar);
    EXPECT_EQ(page->title(), QStringLiteral("Bar"));
    EXPECT_TRUE(page->showsEmptyState());
    EXPECT_EQ(page->subtitle(), QStringLiteral("Aucun article en attente"));
}

TEST_F(KitchenPageTest, WaitingTimesAndUrgency)
{
    sendT1();
    // The cases sit on both sides of each limit. Waiting time is cut down to whole minutes, so 14
    // min 59 s reads "14 min" without a colour and one second later "15 min" is occupied; likewise
    // 24 min 59 s is still occupied and 25 min overdue. From an hour on, the text changes form but
    // the urgency stays overdue.
    const struct {
        qint64 seconds;
        const char* wait;
        std::optional<QColor> urgency;
    } cases[] = { { 30, "à l'instant", std::nullopt },
                  { 3 * 60, "3 min", std::nullopt },
                  { 14 * 60 + 59, "14 min", std::nullopt },
                  { 15 * 60, "15 min", RestaurantColors::occupied },
                  { 24 * 60 + 59, "24 min", RestaurantColors::occupied },
                  { 25 * 60, "25 min", RestaurantColors::overdue },
                  { 65 * 60, "1 h 05", RestaurantColors::overdue },
                  { 75 * 60, "1 h 15", RestaurantColors::overdue } };
    auto* page = showPage(new KitchenPage(context()));
    EXPECT_EQ(page->redrawTimer()->interval(), 30'000);
    // One page serves all the cases, so redraw() must work out text and colour afresh from the
    // clock; SCOPED_TRACE names the seconds of a failing case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        m_clock.fixAt(m_now.addSecs(c.seconds));
        page->redraw();
        ASSERT_EQ(page->cards().size(), 1);
        EXPECT_EQ(page->cards()[0]->waitLabel()->text(), QString::fromUtf8(c.wait));
        EXPECT_EQ(page->cards()[0]->urgency(), c.urgency);
    }
}

TEST_F(KitchenPageTest, LinesAreTickedReadyOneByOneOrAllAtOnce)
{
    sendT1();
    auto* page = showPage(new KitchenPage(context()));
    QCheckBox* steak = page->cards()[0]->lineBox(m_steakLine);
    ASSERT_NE(steak, nullptr);
    // Clicks near the left edge, on the tick mark. The default click position is the centre, which
    // in a box wider than its text may lie outside the area that reacts.
    QTest::mouseClick(steak, Qt::LeftButton, {}, QPoint(8, steak->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return page->subtitle() == QStringLiteral("2 article(s) à préparer"); }));
    EXPECT_EQ(db().restaurantOrderItems().findById(m_steakLine)->preparationStatus, QStringLiteral("ready"));
    // The box is looked up again instead of using the steak pointer, as the page may have rebuilt
    // its cards after the change.
    EXPECT_TRUE(page->cards()[0]->lineBox(m_steakLine)->isChecked());
    EXPECT_FALSE(page->cards()[0]->lineBox(m_steakLine)->isEnabled());  // a ready line stays ready

    // Covers the two lines still open. The count falls from 2 to none, but the card remains until
    // its lines are served.
    page->cards()[0]->allReadyButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page->subtitle() == QStringLiteral("Aucun article en attente"); }));
    ASSERT_EQ(page->cards().size(), 1);
    ASSERT_NE(page->cards()[0]->readyLabel(), nullptr);
    EXPECT_EQ(page->cards()[0]->readyLabel()->text(), QStringLiteral("Prêt — en attente du service"));
    EXPECT_EQ(page->cards()[0]->allReadyButton(), nullptr);

    // Served through the service, as a waiter would from another screen; the page drops the card
    // without being told to reload.
    service().markServed(session(), { m_steakLine, m_sodaLine, m_breadLine });
    ASSERT_TRUE(waitUntil([&] { return page->showsEmptyState(); }));
}

TEST_F(KitchenPageTest, WithoutTheValidateRightTheTicksAreInert)
{
    sendT1();
    // View and create are not enough for ticking. The bar button is absent altogether, while the
    // boxes and the all-ready button are present but disabled.
    narrowSessionTo({ QStringLiteral("restaurant.view"), QStringLiteral("restaurant.create") });
    auto* page = showPage(new KitchenPage(context()));
    EXPECT_EQ(page->barButton(), nullptr);
    EXPECT_FALSE(page->cards()[0]->lineBox(m_sodaLine)->isEnabled());
    EXPECT_FALSE(page->cards()[0]->allReadyButton()->isEnabled());
}

TEST_F(KitchenPageTest, AReprintIsForTheStationShown)
{
    const RestaurantOrder order = sendT1();
    service().setBarCategories(session(), { m_drinks });
    auto* page = showPage(new KitchenPage(context()));
    page->setStation(KitchenStation::bar);
    page->cards()[0]->printButton()->click();
    // Exactly one document is expected, so the kitchen's part of the same ticket is not printed
    // again. With no printer set the reprint becomes a PDF, whose name ends in the ticket number
    // and the station.
    EXPECT_EQ(m_opened, QStringList { documents(order.orderNumber + QStringLiteral("-bon1-bar.pdf")) });
}

TEST_F(KitchenPageTest, TheBarDialogSavesTheTickedCategories)
{
    sendT1();
    auto* page = showPage(new KitchenPage(context()));
    ASSERT_NE(page->barButton(), nullptr);
    // Registered before the click on the bar button, which opens the dialog.
    answerNextDialog([this](QWidget* dialog) {
        auto* bar = qobject_cast<BarCategoriesDialog*>(dialog);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->selection().isEmpty());
        bar->categoryBox(m_drinks)->click();
        bar->saveButton()->click();
    });
    page->barButton()->click();
    EXPECT_EQ(service().barCategories(m_shop), QSet<QString> { m_drinks });
    // The segments appear without a call to reloadBarCategories() here: saving in the dialog is
    // enough for the page to follow.
    EXPECT_NE(page->stations(), nullptr);
}

TEST_F(KitchenPageTest, KitchenScreenshots)
{
    sendT1();
    const RestaurantOrder takeaway = service().openOrder(session(), 1, std::nullopt);
    service().addItem(session(), takeaway.id, m_soda);
    service().addItem(session(), takeaway.id, m_steak, QStringLiteral("sans sel"));
    service().sendToKitchen(session(), takeaway.id);
    // One line of T1 is ready while the others wait, so the picture shows both states on one card.
    service().markReady(session(), { m_sodaLine });
    service().setBarCategories(session(), { m_drinks });
    // 16 minutes is past the 15 minute limit, so the cards appear in the occupied colour.
    m_clock.fixAt(m_now.addSecs(16 * 60));
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("_fr.png") : QStringLiteral("_en.png");
        auto* page = showPage(new KitchenPage(context()));
        saveScreenshot(page, QStringLiteral("kitchen_all") + suffix);
        page->setStation(KitchenStation::bar);
        saveScreenshot(page, QStringLiteral("kitchen_bar") + suffix);
        BarCategoriesDialog dialog(context(), m_window.get());
        dialog.show();
        saveScreenshot(&dialog, QStringLiteral("bar_categories") + suffix);
    }
}

} // namespace
