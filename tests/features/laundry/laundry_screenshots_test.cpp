// Pictures of the laundry screens with data, in French and English: the page in each tab (a late
// deposit, a rest due, one handed back on account), the filled new-deposit dialog, the detail
// dialog open and delivered, and the quick service product dialog.

#include "laundry_ui_test.h"

#include "features/laundry/presentation/pages/laundry_page.h"
#include "features/laundry/presentation/widgets/laundry_order_detail_dialog.h"
#include "features/laundry/presentation/widgets/laundry_order_dialog.h"
#include "features/services/presentation/widgets/quick_service_product.h"

#include "support/fixed_clock.h"

#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "shared/widgets/segmented_control.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// This fixture adds nothing to the shared UI fixture. It only gives the pictures a suite name of
// their own, so they can be run or filtered apart from the other tests.
class LaundryScreenshotsTest : public LaundryUiTest
{
};

TEST_F(LaundryScreenshotsTest, LaundryScreensInBothLanguages)
{
    // Promised days are counted from the real date, so the deposits keep the same distance to
    // today whenever the test runs.
    const QString today = CalendarDay::of(SystemClock().now());
    const Customer fatou = addCustomer(QStringLiteral("Fatou Sow"), QStringLiteral("+237 677 45 45 45"));
    deposit(m_paul, 3, 0, CalendarDay::add(today, 4));
    const LaundryOrder working = deposit(fatou, 2, 1000, CalendarDay::add(today, 3), true);
    // One piece at ironing is enough to keep this deposit in progress, so it stays apart from the
    // ready ones.
    laundry().setItemStatus(session(), db().laundryItems().select(QStringLiteral("order_id = ?"), { working.id }).front().id,
                            LaundryStep::ironing);
    const LaundryOrder late = deposit(m_awa, 2, 500, today, true);
    laundry().setAllItems(session(), late.id);
    const LaundryOrder paidReady = deposit(fatou, 1, 1000, CalendarDay::add(today, 1));
    laundry().setAllItems(session(), paidReady.id);
    const LaundryOrder handedBack = deposit(m_paul, 4, 1000, today);
    laundry().setAllItems(session(), handedBack.id);
    // Handing over on account with an empty payment list lets the deposit leave with its rest
    // unpaid. The pieces must all be ready first, hence the call just above.
    laundry().deliver(session(), handedBack.id, true, QStringLiteral("Paul Eto"), {});
    const LaundryOrder cancelled = deposit(m_awa, 1, 0, CalendarDay::add(today, 2));
    laundry().cancel(session(), cancelled.id, QStringLiteral("Client parti sans déposer"));
    // The clock moves only after the data is in place. Two days on, the deposit promised for today
    // is two days late, the one promised for tomorrow is one day late, and the one at four days
    // still has two left.
    FixedClock later(SystemClock().now().addDays(2));

    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // The language is set before the page and dialogs are built, because each pass creates its
        // widgets anew.
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("_fr.png") : QStringLiteral("_en.png");
        auto* page = showPage(new LaundryPage(context()));
        const QStringList tabs { QStringLiteral("open"), QStringLiteral("ready"), QStringLiteral("delivered"), QStringLiteral("cancelled") };
        for (int tab = 0; tab < tabs.size(); ++tab) {
            // Segments are reached by position, so the names in the list must stay in the order of
            // the page's tabs.
            page->tabs()->segments().at(tab)->click();
            // An empty tab stops the test here rather than giving a picture without data.
            ASSERT_FALSE(page->views().empty()) << tabs[tab].toStdString();
            saveScreenshot(page, QStringLiteral("laundry_page_") + tabs[tab] + suffix);
        }
        page->tabs()->segments().at(0)->click();

        LaundryOrderDialog form(context(), m_window.get());
        form.chooseCustomer(m_awa);
        form.addLine();
        // Matching on the start finds the article even when its entry carries more text after the
        // name. With no match, findText gives -1 and the box would be left with no selection.
        form.lines()[0].article->setCurrentIndex(form.lines()[0].article->findText(QStringLiteral("Chemise"), Qt::MatchStartsWith));
        form.lines()[0].pieces->setText(QStringLiteral("3"));
        form.lines()[0].color->setText(QStringLiteral("Blanc"));
        form.lines()[1].article->setCurrentIndex(form.lines()[1].article->findText(QStringLiteral("Costume"), Qt::MatchStartsWith));
        form.lines()[1].remarks->setText(QStringLiteral("Tache de vin sur la manche"));
        form.lines()[1].price->setText(QStringLiteral("4500"));
        form.notesField()->setText(QStringLiteral("Amidon léger"));
        // The form is shown, pictured and closed without being submitted, so the second language
        // starts from the same records.
        form.show();
        saveScreenshot(&form, QStringLiteral("laundry_new_deposit") + suffix);
        form.close();

        LaundryOrderDetailDialog open(context(), late.id, m_window.get());
        open.show();
        saveScreenshot(&open, QStringLiteral("laundry_detail_ready") + suffix);
        open.close();
        LaundryOrderDetailDialog delivered(context(), handedBack.id, m_window.get());
        delivered.show();
        saveScreenshot(&delivered, QStringLiteral("laundry_detail_delivered") + suffix);
        delivered.close();

        QuickServiceDialog quick(&session(), QStringLiteral("Nouvel article de pressing"), QStringLiteral("Chemise, costume, couette…"),
                                 m_window.get());
        quick.priceField()->setText(QStringLiteral("2500"));
        quick.show();
        saveScreenshot(&quick, QStringLiteral("quick_service_product") + suffix);
        quick.close();
        // The page of this language goes before the next pass builds its own.
        delete page;
    }
}

} // namespace
