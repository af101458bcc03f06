// The home screen over a real installation: its tiles, cards and actions, in both languages.

#include "support/fixtures/onboarding_ui_test.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/dashboard/presentation/pages/dashboard_page.h"

#include "core/database/generated/sales_tables.h"
#include "core/i18n/app_language.h"
#include "core/providers/navigation_requests.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/kpi_tile.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Opens DashboardPage for a signed-in user and checks what it shows, where its buttons lead and
// how its labels fit. Sales are written straight into the table before the page opens, and
// openPage returns once the first figures have arrived, so tests can read the tiles at once.
// Language and rights are also set beforehand, as the page is built from them.
class DashboardPageTest : public OnboardingUiTest
{
protected:
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        installAndSignIn();
    }

    DashboardPage* openPage(int width)
    {
        auto* page = new DashboardPage(context());
        host(page, width, 820);
        // The figures arrive after the page is made; without this wait the tiles could be read
        // before they are filled.
        EXPECT_TRUE(waitUntil([page] { return page->data().has_value(); }));
        return page;
    }

    // Dated a minute ago, so the sale is already in the past when the page reads the clock. No
    // sale lines are written, which is why the card of top products stays empty.
    void addSale(qint64 total, const QString& status)
    {
        const AppSession& session = context().requireSession();
        SalesCompanion values = SalesCompanion::insert(newId(), session.establishment.id, session.user.id,
                                                       QStringLiteral("FAC-2026-P01-00000%1").arg(++m_sales),
                                                       SystemClock().now().addSecs(-60), QStringLiteral("XAF"), total, total,
                                                       status);
        database().sales().insertReturning(values);
    }

    int m_sales = 0;
};

// 1250 itself still gives three tiles; five start one pixel further.
TEST(DashboardTiles, FiveToARowOnlyAboveTheWidth)
{
    EXPECT_EQ(DashboardPage::tilesPerRow(1250), 3);
    EXPECT_EQ(DashboardPage::tilesPerRow(1251), 5);
}

TEST_F(DashboardPageTest, ShowsTheFiguresAndGoesWhereATileLeads)
{
    addSale(12500, QStringLiteral("paid"));
    addSale(3000, QStringLiteral("cancelled"));
    DashboardPage* page = openPage(1400);
    EXPECT_EQ(page->findChild<KpiTile*>(QStringLiteral("todayTile"))->valueLabel()->text(),
              QStringLiteral("12\u202F500\u00A0FCFA"));
    // The cancelled sale is missing from the revenue but still has its row among the recent ones.
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("recentSaleRow")).size(), 2);
    EXPECT_NE(page->findChild<QLabel*>(QStringLiteral("noTopProducts")), nullptr);
    saveScreenshot(page->window(), QStringLiteral("dashboard-fr.png"));

    // Set up after the page has opened, so it counts only the two clicks that follow, in their
    // order.
    QSignalSpy wanted(&context().navigation(), &NavigationRequests::requested);
    page->findChild<QPushButton*>(QStringLiteral("outOfStockAlert"))->click();
    page->findChild<QPushButton*>(QStringLiteral("newSaleButton"))->click();
    ASSERT_EQ(wanted.count(), 2);
    EXPECT_EQ(wanted.at(0).at(0).toString(), QStringLiteral("/inventory"));
    EXPECT_EQ(wanted.at(1).at(0).toString(), QStringLiteral("/sales"));

    // A refresh computes the figures again.
    addSale(500, QStringLiteral("paid"));
    page->refresh();
    // 12500 + 500, with the cancelled 3000 left out. The data is tested first because it is
    // optional and may be empty during a reload.
    EXPECT_TRUE(waitUntil([page] { return page->data() && page->data()->todayRevenue == 13000; }));
}

TEST_F(DashboardPageTest, WithoutTheRightToSellThereIsNoSaleButton)
{
    withdrawPermission(QStringLiteral("sales.create"));
    DashboardPage* page = openPage(1100);
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("newSaleButton")), nullptr);
    EXPECT_NE(page->findChild<QLabel*>(QStringLiteral("noRecentSales")), nullptr);
}

TEST_F(DashboardPageTest, InEnglish)
{
    I18n::setCurrent(AppLanguage::en);
    addSale(12500, QStringLiteral("paid"));
    DashboardPage* page = openPage(1366);
    EXPECT_EQ(page->findChild<KpiTile*>(QStringLiteral("todayTile"))->labelLabel()->text(), QStringLiteral("Today's revenue"));
    saveScreenshot(page->window(), QStringLiteral("dashboard-en.png"));
}

TEST_F(DashboardPageTest, ATextTooWideForItsPlaceIsElidedWithTheWholeTextOnHover)
{
    // A 1600 px window leaves the page about 1360 px: five narrow tiles to a row.
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        // Both widths are above 1250, so the tiles stand five to a row, where their texts have
        // least room.
        for (const int width : { 1260, 1360 }) {
            SCOPED_TRACE(width);
            DashboardPage* page = openPage(width);
            for (QLabel* label : page->findChildren<QLabel*>()) {
                // Wrapped labels grow downwards and rich text would be measured with its markup,
                // so neither can be judged by the width of one line.
                if (!label->isVisible() || label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
                    continue;
                const bool cut = label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width();
                if (!cut)
                    continue;
                auto* elided = qobject_cast<ElidedLabel*>(label);
                // A plain QLabel would cut the text without a sign. The check does not stop the
                // test, so one run names all the labels at fault.
                EXPECT_NE(elided, nullptr) << label->objectName().toStdString() << ": " << label->text().toStdString();
                if (elided) {
                    EXPECT_TRUE(elided->shownText().endsWith(u'…')) << elided->text().toStdString();
                }
            }
        }
    }
}

} // namespace
