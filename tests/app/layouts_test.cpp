// Screens that held badly at the common screen sizes, checked at 1366 × 768 and 1600 × 900 in
// both languages: the new purchase's footnote beside a large total and its lines' columns, and
// the dashboard's chart card as high as its chart.

#include "support/fixtures/onboarding_ui_test.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/dashboard/presentation/pages/dashboard_page.h"
#include "features/purchases/presentation/pages/new_purchase_page.h"

#include "core/database/generated/catalog_tables.h"
#include "core/i18n/app_language.h"
#include "core/i18n/language_notifier.h"
#include "core/utils/ids.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

class LayoutsTest : public OnboardingUiTest
{
protected:
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        installAndSignIn();
    }

    Product product(const QString& name, qint64 cost)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), context().requireSession().establishment.id, name);
        values.purchasePrice = cost;
        values.salePrice = cost * 2;
        return database().products().insertReturning(values);
    }

    // The label shows all its lines.
    static bool whole(const QLabel* label)
    {
        if (!label->isVisible())
            return false;
        if (label->wordWrap())
            return label->height() >= label->heightForWidth(label->width());
        return label->width() >= label->sizeHint().width() && label->height() >= label->sizeHint().height();
    }
};

TEST_F(LayoutsTest, ThePurchaseAndTheDashboardHoldAtCommonSizes)
{
    const Product cheap = product(QStringLiteral("Sel"), 150);
    const Product dear = product(QStringLiteral("Groupe électrogène"), 950'000'000);
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        context().language().set(language);
        for (const QSize size : { QSize(1366, 768), QSize(1600, 900) }) {
            SCOPED_TRACE(std::to_string(size.width()) + (language == AppLanguage::en ? " en" : " fr"));
            auto* purchase = new NewPurchasePage(context());
            host(purchase, size.width(), size.height());
            purchase->add(cheap);
            purchase->add(dear);
            QApplication::processEvents();
            ASSERT_EQ(purchase->lines().size(), 2U);
            purchase->lines()[1].quantity->setText(QStringLiteral("900"));
            QApplication::processEvents();
            for (QLabel* label : purchase->findChildren<QLabel*>()) {
                if (label->property("role").toString() == QLatin1String("caption") && label->isVisible()) {
                    EXPECT_TRUE(whole(label)) << "cut: " << label->text().toStdString();
                }
            }
            // The totals' column does not move with their length.
            const QLabel* first = purchase->lines()[0].total;
            const QLabel* second = purchase->lines()[1].total;
            EXPECT_EQ(first->mapTo(purchase, QPoint(0, 0)).x(), second->mapTo(purchase, QPoint(0, 0)).x());
            EXPECT_EQ(purchase->lines()[0].quantity->mapTo(purchase, QPoint(0, 0)).x(),
                      purchase->lines()[1].quantity->mapTo(purchase, QPoint(0, 0)).x());
            EXPECT_TRUE(whole(second)) << second->text().toStdString();

            auto* dashboard = new DashboardPage(context());
            host(dashboard, size.width(), size.height());
            ASSERT_TRUE(waitUntil([&] { return dashboard->data().has_value(); }, std::chrono::seconds(10)));
            QApplication::processEvents();
            QWidget* card = dashboard->findChild<QWidget*>(QStringLiteral("chartCard"));
            QWidget* chart = dashboard->findChild<QWidget*>(QStringLiteral("dailyChart"));
            ASSERT_NE(card, nullptr);
            ASSERT_NE(chart, nullptr);
            EXPECT_LT(card->height(), chart->height() + 120) << "the chart card is far higher than its chart";
        }
    }
}

} // namespace
