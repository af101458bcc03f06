// Pictures of the staff screen for review, with data, in French and English: the four tabs and
// the employee, advance, bonus and pay dialogs.

#include "support/fixed_clock.h"
#include "support/fixtures/onboarding_ui_test.h"
#include "support/screenshots.h"

#include "features/sales/data/sales_service.h"
#include "features/staff/data/staff_service.h"
#include "features/staff/presentation/employee_dialog.h"
#include "features/staff/presentation/pay_dialogs.h"
#include "features/staff/presentation/staff_page.h"

#include "core/database/generated/finance_tables.h"
#include "core/i18n/app_language.h"
#include "core/utils/ids.h"

#include <QCoreApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// One test body runs once per language: the parameter sets the interface language and the file
// name suffix, so the two runs write separate pictures. The body fills a shop through the staff
// service, hosts the staff page for one picture per tab, then passes that page as parent to the
// dialogs. The data has to be written before the page is built, and the dialogs take the employees
// and the payslip draft made along the way.
class StaffScreenshotsTest : public OnboardingUiTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
};

TEST_P(StaffScreenshotsTest, TabsAndDialogsWithData)
{
    // Set before signing in, so the check-in times recorded below are the same in each run. The
    // date lies in 2026-03, the month used for the payslips.
    FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
    installAndSignIn();
    // Chosen before the page and the dialogs are built: text fetched in a constructor would
    // otherwise stay in the previous language.
    I18n::setCurrent(GetParam());
    const QString suffix = GetParam() == AppLanguage::en ? QStringLiteral("_en.png") : QStringLiteral("_fr.png");
    const AppSession& session = context().requireSession();
    StaffService& service = context().service<StaffService>();
    PaymentMethodsCompanion card =
        PaymentMethodsCompanion::insert(newId(), session.establishment.id, QStringLiteral("Carte"), QStringLiteral("card"));
    // A method that moves no cash lets advances and pay go through here without opening a cash
    // session.
    card.affectsCash = false;
    const QString cardId = database().paymentMethods().insertReturning(card).id;

    std::vector<Employee> team;
    // The rate is in hundredths of a percent: 250 is 2.5 %, 500 is 5 %, and 0 gives an employee
    // without commission.
    for (const auto& [name, position, salary, rate] :
         std::vector<std::tuple<QString, QString, qint64, qint64>> {
             { QStringLiteral("Awa Diallo"), QStringLiteral("Caissière"), 150000, 250 },
             { QStringLiteral("Bruno Mbarga"), QStringLiteral("Magasinier"), 120000, 0 },
             { QStringLiteral("Chantal Ngo"), QStringLiteral("Vendeuse"), 110000, 500 } })
        team.push_back(service.saveEmployee(session, { .fullName = name, .phone = QStringLiteral("699 00 11 22"),
                                                       .position = position, .baseSalary = salary,
                                                       .commissionRateBp = rate, .userId = session.user.id }));
    service.mark(session, team[0].id, QStringLiteral("2026-03-10"), QStringLiteral("present"), { .checkIn = true });
    service.mark(session, team[1].id, QStringLiteral("2026-03-10"), QStringLiteral("late"), { .checkIn = true });
    service.mark(session, team[1].id, QStringLiteral("2026-03-03"), QStringLiteral("absent"));
    service.giveAdvance(session, team[1].id, 20000, cardId, QStringLiteral("Loyer"));
    service.giveAdvance(session, team[2].id, 15000, cardId);
    // This advance is already stored when the draft is computed. Paying this one employee leaves
    // the month of the second unpaid, and that month feeds the bonus and pay dialogs.
    service.pay(session, service.compute(session, team[2].id, QStringLiteral("2026-03"), 5000), cardId);

    auto* page = new StaffPage(context());
    host(page, 1200, 760);
    // Must follow the order of the page's tabs: the same index selects the tab and names the
    // picture.
    const QStringList tabs { QStringLiteral("employees"), QStringLiteral("attendance"), QStringLiteral("advances"),
                             QStringLiteral("payroll") };
    for (int index = 0; index < tabs.size(); ++index) {
        page->tabs()->setCurrentIndex(index);
        // Lets the pending layout and paint events of the new tab run before the picture is taken.
        QCoreApplication::processEvents();
        saveScreenshot(page, QStringLiteral("staff_") + tabs[index] + suffix);
    }

    const Currency currency = session.currency();
    const std::vector<PaymentMethod> methods = context().service<SalesService>().paymentMethods(session.establishment.id);
    const PayslipDraft draft = service.compute(session, team[1].id, QStringLiteral("2026-03"), 10000);
    const QString month = GetParam() == AppLanguage::en ? QStringLiteral("March 2026") : QStringLiteral("Mars 2026");
    // The dialogs sit on the stack although the page is their parent. They are destroyed at the
    // end of the body, and a QObject leaves its parent when destroyed, so the page does not delete
    // them again. The page has to outlive them.
    EmployeeDialog employee(team[0], database().users().select(), currency, page);
    AdvanceDialog advance(team, methods, currency, page);
    BonusDialog bonus(draft, month, currency, page);
    PayDialog pay(draft, month, methods, currency, page);
    const std::vector<std::pair<QDialog*, QString>> dialogs {
        { &employee, QStringLiteral("staff_employee_dialog") }, { &advance, QStringLiteral("staff_advance_dialog") },
        { &bonus, QStringLiteral("staff_bonus_dialog") }, { &pay, QStringLiteral("staff_pay_dialog") } };
    for (const auto& [dialog, name] : dialogs) {
        dialog->show();
        QCoreApplication::processEvents();
        saveScreenshot(dialog, name + suffix);
        dialog->hide();
    }
}

// The lambda ends the test names with French or English in place of an index. GoogleTest wants
// these suffixes unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Languages, StaffScreenshotsTest, ::testing::Values(AppLanguage::fr, AppLanguage::en),
                         [](const auto& info) { return info.param == AppLanguage::en ? "English" : "French"; });

} // namespace
