// The staff screen over a real installation: the employee form's figures in and out, the day's
// attendance with its chips and buttons, moving across a daylight-saving change, the payroll
// month with its bonuses and payment, and the controls a missing right removes.

#include "support/fixed_clock.h"
#include "support/list_lines.h"
#include "support/fixtures/onboarding_ui_test.h"
#include "support/sessions.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/cash/data/cash_service.h"
#include "features/staff/data/staff_service.h"
#include "features/staff/presentation/advances_tab.h"
#include "features/staff/presentation/attendance_tab.h"
#include "features/staff/presentation/employee_dialog.h"
#include "features/staff/presentation/employees_tab.h"
#include "features/staff/presentation/pay_dialogs.h"
#include "features/staff/presentation/payroll_tab.h"
#include "features/staff/presentation/staff_page.h"

#include "core/database/generated/finance_tables.h"
#include "core/i18n/app_language.h"
#include "core/platform/desktop_launcher.h"
#include "core/utils/ids.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/status_chip.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0));
const Currency xaf = Currency::of(QStringLiteral("XAF"));

// isVisibleTo asks whether a label would show if its parent did, so the answer does not depend on
// the window really being on screen. Labels hidden inside the parent are left out.
QStringList visibleTexts(QWidget* parent, const QString& objectName)
{
    QStringList texts;
    for (QLabel* label : parent->findChildren<QLabel*>(objectName))
        if (label->isVisibleTo(parent))
            texts << label->text();
    return texts;
}

// SetUp installs the application and signs in, then the helpers act on that one context: employees
// are written straight to their table, advances and payments go through the service, and the page
// opened on top reads the same data. Tests prepare rows before opening the page, or wait for the
// page to follow a later change.
class StaffPageTest : public OnboardingUiTest
{
protected:
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        installAndSignIn();
        // Paying by this method leaves the till alone, so tests can give advances and pay salaries
        // without opening a cash session.
        PaymentMethodsCompanion card =
            PaymentMethodsCompanion::insert(newId(), session().establishment.id, QStringLiteral("Carte"), QStringLiteral("card"));
        card.affectsCash = false;
        m_card = database().paymentMethods().insertReturning(card).id;
    }

    const AppSession& session() { return context().requireSession(); }
    StaffService& service() { return context().service<StaffService>(); }

    Employee addEmployee(const QString& name, qint64 salary = 0, bool active = true)
    {
        EmployeesCompanion values = EmployeesCompanion::insert(newId(), session().establishment.id, name);
        values.baseSalary = salary;
        values.isActive = active;
        return database().employees().insertReturning(values);
    }

    // Tabs go by position: 0 employees, 1 attendance, 2 advances, 3 payroll. Pending events are
    // run before the page is returned, so that work queued by showing it and changing tab is done
    // when the caller looks.
    StaffPage* openPage(int tab)
    {
        auto* page = new StaffPage(context());
        host(page, 1200, 760);
        page->tabs()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        return page;
    }

    static QString noticeText()
    {
        NoticeView* notice = Notices::current();
        return notice ? notice->message() : QString();
    }

    // Built with the fixture, hence before SetUp installs and signs in. Tests move it with fixAt
    // to stamp arrivals and departures at known times.
    FixedClock m_clock { noon };
    QString m_card;
};

// Works on the dialog alone, without database or page: a stored employee must come out of an
// untouched form unchanged, then a table of typed texts is checked against the figures stored or
// the error shown.
TEST(EmployeeDialogTest, TheSalaryAndRateFieldsReadBackWhatWasStored)
{
    useApplicationTheme();
    Employee employee;
    employee.fullName = QStringLiteral("Awa");
    employee.baseSalary = 150000;
    employee.commissionRateBp = 500;
    employee.hireDate = QStringLiteral("2025-12-16");
    EmployeeDialog dialog(employee, {}, xaf, nullptr);
    EXPECT_EQ(dialog.salaryField()->text(), QStringLiteral("150000"));
    EXPECT_EQ(dialog.rateField()->text(), QStringLiteral("5.0"));
    EXPECT_EQ(dialog.hireField()->text(), QStringLiteral("16/12/2025"));
    dialog.submit();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.draft().baseSalary, 150000);
    EXPECT_EQ(dialog.draft().commissionRateBp, 500);
    EXPECT_EQ(dialog.draft().hireDate, QStringLiteral("2025-12-16"));

    // Salaries are held in the currency's smallest unit: 150 000 is 1500.00 in euros but 150000 in
    // XAF, which has no decimals. A salary of 0 gives an empty field, and the first case below
    // shows an empty field read back as 0.
    EXPECT_EQ(salaryFieldText(150000, Currency::of(QStringLiteral("EUR"))), QStringLiteral("1500.00"));
    EXPECT_EQ(salaryFieldText(0, xaf), QString());
    EXPECT_EQ(rateFieldText(1250), QStringLiteral("12.5"));
    EXPECT_EQ(rateFieldText(33), QStringLiteral("0.33"));

    struct Case {
        const char* name;
        QString salary;
        QString rate;
        QString hire;
        // An absent value marks a refused form, while 0 is a real stored value. When rateStored is
        // absent the rate's error is expected, otherwise the salary's.
        std::optional<qint64> salaryStored;
        std::optional<qint64> rateStored;
    };
    // Rates are typed in percent and stored in hundredths of a percent: 7,5 gives 750. At the
    // half, 1,005 % is 100.5 and rounds up to 101, where binary floating point would land just
    // under 100.5 and give 100; 0,004 % is 0.4 and falls to 0. The ceiling is 10 000, so 100
    // passes and 100,5, which would be 10 050, is refused.
    const std::vector<Case> cases = {
        { "empty salary and rate, cleared hire day", "", "", "", 0, 0 },
        { "a comma in the rate", "260 000", "7,5", "", 260000, 750 },
        { "a rate past 100 %", "1000", "100,5", "", std::nullopt, std::nullopt },
        // Rates are read exactly in decimal, half up to the basis point.
        { "1,005 %", "1000", "1,005", "", 1000, 101 },
        { "0,285 %", "1000", "0,285", "", 1000, 29 },
        { "12,5 %", "1000", "12,5", "", 1000, 1250 },
        { "100 %", "1000", "100", "", 1000, 10000 },
        { "0,004 %", "1000", "0,004", "", 1000, 0 },
        { "a salary that is no amount", "abc", "", "", std::nullopt, 0 },
        { "a negative salary", "-5", "", "", std::nullopt, 0 },
    };
    for (const Case& c : cases) {
        // Each form starts from the stored employee, so setting an empty hire day really clears
        // 2025-12-16, and the draft must then hold no day at all.
        EmployeeDialog form(employee, {}, xaf, nullptr);
        form.salaryField()->setText(c.salary);
        form.rateField()->setText(c.rate);
        form.hireField()->setText(c.hire);
        form.submit();
        const bool accepted = form.result() == QDialog::Accepted;
        // The optionals are tested for holding a value, not for being non-zero, so the cases that
        // store 0 count as accepted.
        EXPECT_EQ(accepted, c.salaryStored && c.rateStored) << c.name;
        if (accepted) {
            EXPECT_EQ(form.draft().baseSalary, *c.salaryStored) << c.name;
            EXPECT_EQ(form.draft().commissionRateBp, *c.rateStored) << c.name;
            EXPECT_EQ(form.draft().hireDate, std::nullopt) << c.name;
            continue;
        }
        // This dialog is not shown, so isVisible would be false for its labels whatever their
        // state; isHidden tells the errors left hidden from those the form revealed.
        QStringList errors;
        for (QLabel* label : form.findChildren<QLabel*>())
            if (label->property("role") == QStringLiteral("error") && !label->isHidden())
                errors << label->text();
        // One error is expected. If several are showing they are joined, so the comparison fails
        // with their full texts in the message.
        EXPECT_EQ(errors.size() == 1 ? errors.front() : errors.join(QLatin1Char('|')),
                  c.rateStored ? QStringLiteral("Montant invalide.") : QStringLiteral("Entre 0 et 100 %."))
            << c.name;
    }

    EmployeeDialog blank(std::nullopt, {}, xaf, nullptr);
    blank.nameField()->setText(QStringLiteral("   "));
    blank.submit();
    EXPECT_NE(blank.result(), QDialog::Accepted);
}

TEST_F(StaffPageTest, AttendanceChipsAndButtonsFollowEachEmployeesDay)
{
    const Employee nobody = addEmployee(QStringLiteral("Aline"));
    const Employee late = addEmployee(QStringLiteral("Bruno"));
    const Employee gone = addEmployee(QStringLiteral("Chantal"), 0, false);
    // The clock is moved back for the marks, so Bruno's arrival is stamped 08:05, and then returns
    // to noon before the page opens.
    m_clock.fixAt(QDateTime(noon.date(), QTime(8, 5)));
    service().mark(session(), late.id, QStringLiteral("2026-03-10"), QStringLiteral("late"), { .checkIn = true });
    service().mark(session(), gone.id, QStringLiteral("2026-03-10"), QStringLiteral("absent"));
    m_clock.fixAt(noon);

    StaffPage* page = openPage(1);
    auto* tab = page->findChild<AttendanceTab*>();
    // Chantal is inactive: her absence is not counted and she has no row. The present and absent
    // counts are shown even at 0, while the late chip is there for Bruno and gone on the previous
    // day, where nobody is late.
    EXPECT_EQ(visibleTexts(tab, QStringLiteral("countChip")),
              (QStringList { QStringLiteral("Présent : 0"), QStringLiteral("En retard : 1"), QStringLiteral("Absent : 0"),
                             QStringLiteral("Non pointé : 1") }));
    EXPECT_EQ(tab->rowOf(gone.id), -1);
    // The row is looked up again at every call, so the lambda keeps pointing at the same employee
    // when the list is reloaded or reordered.
    const auto lineOf = [tab](const QString& employeeId) { return tab->list()->cardLines()->lineOf(tab->rowOf(employeeId)); };
    ASSERT_NE(tab->rowOf(late.id), -1);
    EXPECT_EQ(lineOf(late.id).details, QStringLiteral("arrivée 08:05"));
    EXPECT_EQ(lineOf(late.id).link, QStringLiteral("Départ")) << "arrived: no arrival link";
    EXPECT_EQ(lineOf(nobody.id).link, QStringLiteral("Arrivée"));
    EXPECT_FALSE(tab->findChild<QPushButton*>(QStringLiteral("todayButton"))->isVisibleTo(tab));

    // Departure: the link goes and the time shows.
    m_clock.fixAt(noon.addSecs(5 * 3600));
    // The clock now stands at noon plus five hours, which is the 17:00 expected as departure. The
    // check waits, as the list may refresh after the click has returned.
    clickLinePart(*tab->list(), tab->rowOf(late.id), CardLinePart::link);
    ASSERT_TRUE(waitUntil([&] { return lineOf(late.id).details == QStringLiteral("arrivée 08:05 · départ 17:00"); }));
    EXPECT_TRUE(lineOf(late.id).link.isEmpty());

    // The line's menu sets any of the five statuses.
    EXPECT_EQ(toolTipOfLinePart(*tab->list(), tab->rowOf(late.id), CardLinePart::menu), QStringLiteral("Changer le statut"));
    clickLinePart(*tab->list(), tab->rowOf(late.id), CardLinePart::menu);
    QMenu* menu = poppedMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entriesOf(*menu), (QStringList { QStringLiteral("Présent"), QStringLiteral("En retard"), QStringLiteral("Demi-journée"),
                                               QStringLiteral("Absent"), QStringLiteral("Congé") }));
    // Entry 2, counted from 0, is "Demi-journée". Triggering an action does not close its menu, so
    // the menu is closed by hand.
    menu->actions().at(2)->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return lineOf(late.id).chips.front().text == QStringLiteral("Demi-journée"); }));
    EXPECT_EQ(database().staffAttendance().selectOne(QStringLiteral("employee_id = ?"), { late.id })->status, QStringLiteral("half"));

    // Everyone present today records the arrival time.
    auto* all = tab->findChild<QPushButton*>(QStringLiteral("allPresentButton"));
    ASSERT_NE(all, nullptr);
    // The count covers employees without a mark. Bruno already has one, so Aline is left, and she
    // gets the current 17:00 as arrival because the day shown is today.
    EXPECT_EQ(all->text(), QStringLiteral("Tous présents (1)"));
    all->click();
    EXPECT_EQ(noticeText(), QStringLiteral("1 employé(s) pointé(s) présent(s)."));
    EXPECT_EQ(database().staffAttendance().selectOne(QStringLiteral("employee_id = ?"), { nobody.id })->checkIn,
              noon.addSecs(5 * 3600));

    // Another day: "Aujourd'hui" comes back and everyone present records no time.
    tab->findChild<QToolButton*>(QStringLiteral("previousDay"))->click();
    ASSERT_TRUE(waitUntil([&] { return tab->findChild<QPushButton*>(QStringLiteral("todayButton"))->isVisibleTo(tab); }));
    // The previous day has nobody marked, and the two active employees make up the unmarked count.
    EXPECT_EQ(visibleTexts(tab, QStringLiteral("countChip")),
              (QStringList { QStringLiteral("Présent : 0"), QStringLiteral("Absent : 0"), QStringLiteral("Non pointé : 2") }));
    ASSERT_TRUE(waitUntil([&] { return tab->findChild<QPushButton*>(QStringLiteral("allPresentButton")) != nullptr; }));
    for (QPushButton* button : tab->findChildren<QPushButton*>(QStringLiteral("allPresentButton")))
        if (button->isVisibleTo(tab))
            button->click();
    // Two rows and no more: Chantal, inactive, is not marked with the others. Neither row has an
    // arrival, because the time of pressing the button says nothing about a past day.
    const auto yesterday = database().staffAttendance().select(QStringLiteral("day = '2026-03-09'"));
    ASSERT_EQ(yesterday.size(), 2U);
    for (const StaffAttendanceData& row : yesterday)
        EXPECT_EQ(row.checkIn, std::nullopt);
}

TEST_F(StaffPageTest, TheDayMovesByCalendarDaysAcrossADaylightSavingChange)
{
    // Paris leaves winter time in the night of 29 March 2026: that Sunday has 23 hours.
    const QByteArray zone = qgetenv("TZ");
    // Set for the whole process and read by the C library through tzset, so it is put back at the
    // end. The checks in between are non-fatal: an ASSERT would return early and leave later tests
    // in Paris time.
    qputenv("TZ", "Europe/Paris");
    tzset();
    // Half past midnight is where counting hours goes wrong: 24 hours before 30 March 00:30 is 28
    // March 23:30, which skips Sunday the 29th. Moving by calendar day must give the 29th, then
    // the 28th, and two steps forward the 30th again.
    m_clock.fixAt(QDateTime(QDate(2026, 3, 30), QTime(0, 30)));
    addEmployee(QStringLiteral("Aline"));
    StaffPage* page = openPage(1);
    auto* tab = page->findChild<AttendanceTab*>();
    QStringList days;
    for (int step = 0; step < 2; ++step) {
        tab->findChild<QToolButton*>(QStringLiteral("previousDay"))->click();
        days << tab->day().toString(Qt::ISODate);
    }
    tab->findChild<QToolButton*>(QStringLiteral("nextDay"))->click();
    tab->findChild<QToolButton*>(QStringLiteral("nextDay"))->click();
    days << tab->day().toString(Qt::ISODate);
    EXPECT_EQ(days, (QStringList { QStringLiteral("2026-03-29"), QStringLiteral("2026-03-28"), QStringLiteral("2026-03-30") }));
    EXPECT_EQ(tab->findChild<QLabel*>(QStringLiteral("dayLabel"))->text(), QStringLiteral("Lundi 30 mars 2026"));
    // A TZ that was not set is removed rather than set empty, since an empty one is not the same
    // as none.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

TEST_F(StaffPageTest, APayrollBonusBelongsToItsMonthAndAPaidRowLosesItsButtons)
{
    const Employee awa = addEmployee(QStringLiteral("Awa"), 100000);
    const Employee bruno = addEmployee(QStringLiteral("Bruno"), 50000);
    // More than Bruno's salary, so his net is 50 000 - 60 000 = -10 000; this gives the negative
    // figure for the footer and, further down, the refused payment.
    service().giveAdvance(session(), bruno.id, 60000, m_card);
    StaffPage* page = openPage(3);
    auto* tab = page->findChild<PayrollTab*>();
    EXPECT_EQ(tab->findChild<QLabel*>(QStringLiteral("monthLabel"))->text(), QStringLiteral("Mars 2026"));
    // The footer adds negative nets too.
    EXPECT_EQ(tab->findChild<QLabel*>(QStringLiteral("payrollTotal"))->text(), xaf.format(100000 - 10000));

    // The position of a draft is used as the row of its line, which holds as long as the list
    // shows the drafts in their order. An employee not found gives one past the last row, after a
    // failed check.
    const auto lineOf = [tab](const QString& employeeId) {
        const std::vector<PayslipDraft>& drafts = tab->drafts();
        const auto found = std::find_if(drafts.begin(), drafts.end(), [&](const PayslipDraft& d) { return d.employee.id == employeeId; });
        EXPECT_NE(found, drafts.end());
        return static_cast<int>(found - drafts.begin());
    };
    // The answer is set up before the click that opens the dialog. A bonus of -5 must leave the
    // dialog open, and 5000 is then taken.
    answerNextDialog([](QWidget* dialog) {
        auto* bonus = static_cast<BonusDialog*>(dialog);
        bonus->amountField()->setText(QStringLiteral("-5"));
        clickButton(dialog, QStringLiteral("saveButton"));
        EXPECT_TRUE(dialog->isVisible());
        bonus->amountField()->setText(QStringLiteral("5000"));
        clickButton(dialog, QStringLiteral("saveButton"));
    });
    // The bonus is the line's text button before "Payer"; the payslip is its PDF icon.
    const CardLine unpaid = tab->list()->cardLines()->lineOf(lineOf(awa.id));
    EXPECT_EQ(unpaid.leadingLink, QStringLiteral("Prime"));
    EXPECT_EQ(unpaid.link, QStringLiteral("Payer"));
    EXPECT_FALSE(unpaid.menu);
    EXPECT_EQ(toolTipOfLinePart(*tab->list(), lineOf(awa.id), CardLinePart::control), QStringLiteral("Bulletin PDF"));
    clickLinePart(*tab->list(), lineOf(awa.id), CardLinePart::leadingLink);
    ASSERT_TRUE(waitUntil([&] { return tab->drafts().size() == 2 && tab->drafts().front().bonus == 5000; }));
    EXPECT_EQ(tab->list()->cardLines()->lineOf(lineOf(awa.id)).details,
              QStringLiteral("base ") + xaf.format(100000) + QStringLiteral(" · prime ") + xaf.format(5000));
    // The bonus is kept by month: April starts at 0, and coming back to March finds the 5 000
    // again although nothing is paid yet.
    tab->findChild<QToolButton*>(QStringLiteral("nextMonth"))->click();
    EXPECT_EQ(tab->period(), QStringLiteral("2026-04"));
    EXPECT_EQ(tab->drafts().front().bonus, 0);
    tab->findChild<QToolButton*>(QStringLiteral("previousMonth"))->click();
    EXPECT_EQ(tab->drafts().front().bonus, 5000);

    // A negative net is offered and refused by the service over the dialog; Awa's month is paid.
    std::optional<QString> refusal;
    answerNextDialog([&refusal](QWidget* dialog) {
        clickButton(dialog, QStringLiteral("payButton"));
        refusal = cancelIfRefused(dialog);
    });
    clickLinePart(*tab->list(), lineOf(bruno.id), CardLinePart::link);
    EXPECT_EQ(refusal, QStringLiteral("Les avances dépassent le salaire du mois : réduisez-les ou ajoutez une prime."));
    QString offered;
    answerNextDialog([&](QWidget* dialog) {
        auto* pay = static_cast<PayDialog*>(dialog);
        offered = pay->payButton()->text();
        // The box's entries carry the method's id as their data, so the choice does not depend on
        // order or label.
        pay->methodBox()->setCurrentIndex(pay->methodBox()->findData(m_card));
        clickButton(dialog, QStringLiteral("payButton"));
    });
    clickLinePart(*tab->list(), lineOf(awa.id), CardLinePart::link);
    EXPECT_EQ(offered, QStringLiteral("Payer ") + xaf.format(105000));
    EXPECT_EQ(noticeText(), QStringLiteral("Salaire payé."));
    ASSERT_TRUE(waitUntil([&] { return tab->drafts().size() == 2 && tab->drafts().front().existing; }));
    const CardLine paid = tab->list()->cardLines()->lineOf(lineOf(awa.id));
    ASSERT_EQ(paid.chips.size(), 1U);
    EXPECT_EQ(paid.chips.front().text, QStringLiteral("Payé"));
    EXPECT_TRUE(paid.leadingLink.isEmpty());
    EXPECT_TRUE(paid.link.isEmpty());
    EXPECT_EQ(database().payslips().selectOne(QStringLiteral("employee_id = ?"), { awa.id })->bonus, 5000);
}

TEST_F(StaffPageTest, AHiringDayToComeIsAskedAboutAndKeepsHerOffEarlierPayrolls)
{
    // « Nouvel employé » hired on a day to come: asked first; « Annuler » keeps the form as typed.
    EmployeeDialog dialog(std::nullopt, {}, xaf, nullptr);
    dialog.nameField()->setText(QStringLiteral("Bintou Sow"));
    dialog.hireField()->setText(QStringLiteral("01/06/2027"));
    QString question;
    // Answers the question, not the form: its text is read first, then it is cancelled, which must
    // leave the form neither accepted nor emptied.
    answerNextDialog([&](QWidget* asked) {
        if (auto* message = asked->findChild<QLabel*>(QStringLiteral("confirmMessage")))
            question = message->text();
        clickButton(asked, QStringLiteral("cancelButton"));
    });
    dialog.submit();
    EXPECT_EQ(question, QStringLiteral("L'embauche le 01/06/2027 est à venir : aucun salaire n'est dû avant ce mois. "
                                       "Enregistrer quand même ?"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.hireField()->text(), QStringLiteral("01/06/2027"));
    answerNextDialog([](QWidget* asked) { clickButton(asked, QStringLiteral("okButton")); });
    dialog.submit();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.draft().hireDate, QStringLiteral("2027-06-01"));

    // The payroll of this month lists the one already hired, not her.
    const Employee awa = addEmployee(QStringLiteral("Awa"), 100000);
    Employee bintou = addEmployee(QStringLiteral("Bintou Sow"), 150000);
    // addEmployee takes no hire day, so one is added with a companion in which that field alone is
    // set.
    EmployeesCompanion hired;
    hired.hireDate = std::optional<QString>(QStringLiteral("2027-06-01"));
    database().employees().update(hired, QStringLiteral("id = ?"), { bintou.id });
    StaffPage* page = openPage(3);
    auto* tab = page->findChild<PayrollTab*>();
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->drafts().size(), 1U);
    EXPECT_EQ(tab->drafts().front().employee.id, awa.id);
}

// A month not yet begun is paid only once the person said so; Enter keeps it unpaid. A month
// before the hiring month is not on the payroll at all.
TEST_F(StaffPageTest, AMonthNotYetBegunIsPaidOnlyAfterAQuestion)
{
    Employee bintou = addEmployee(QStringLiteral("Bintou Sow"), 150000);
    EmployeesCompanion hired;
    // Mid-April: March, the month on show, has no draft for her, and April has one although the
    // 15th is still ahead. What counts is the month, not the day.
    hired.hireDate = std::optional<QString>(QStringLiteral("2026-04-15"));
    database().employees().update(hired, QStringLiteral("id = ?"), { bintou.id });
    StaffPage* page = openPage(3);
    auto* tab = page->findChild<PayrollTab*>();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->period(), QStringLiteral("2026-03"));
    EXPECT_TRUE(tab->drafts().empty()) << "paid before her hiring month";
    tab->findChild<QToolButton*>(QStringLiteral("nextMonth"))->click();
    ASSERT_EQ(tab->drafts().size(), 1U);

    struct Case {
        const char* name;
        std::function<void(QWidget*)> answer;
        bool paid;
    };
    // The payment comes last in the table because the cases share one employee and one month, and
    // the earlier ones need it still unpaid. Enter goes to whatever has the focus in the question,
    // so that case also checks that the focus does not rest on the button that pays.
    const std::vector<Case> cases {
        { "Enter", [](QWidget* asked) { QTest::keyClick(asked->focusWidget() ? asked->focusWidget() : asked, Qt::Key_Return); },
          false },
        { "Annuler", [](QWidget* asked) { clickButton(asked, QStringLiteral("cancelButton")); }, false },
        { "Payer",
          [this](QWidget* asked) {
              // Confirming opens a second dialog, the payment itself, so its answer must be in
              // place before the OK button is pressed.
              answerNextDialog([this](QWidget* dialog) {
                  auto* pay = static_cast<PayDialog*>(dialog);
                  pay->methodBox()->setCurrentIndex(pay->methodBox()->findData(m_card));
                  clickButton(dialog, QStringLiteral("payButton"));
              });
              clickButton(asked, QStringLiteral("okButton"));
          },
          true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString question;
        answerNextDialog([&](QWidget* asked) {
            if (auto* message = asked->findChild<QLabel*>(QStringLiteral("confirmMessage")))
                question = message->text();
            c.answer(asked);
        });
        clickLinePart(*tab->list(), 0, CardLinePart::link);
        EXPECT_EQ(question, QStringLiteral("Avril 2026 n'a pas commencé : payer ce mois maintenant ?"));
        EXPECT_EQ(database().payslips().select(QStringLiteral("employee_id = ?"), { bintou.id }).size(), c.paid ? 1U : 0U);
    }
    EXPECT_EQ(noticeText(), QStringLiteral("Salaire payé."));
}

TEST_F(StaffPageTest, ThePayrollFollowsTheAdvancesAndACashShortfallIsRefusedOverItsDialog)
{
    const Employee awa = addEmployee(QStringLiteral("Awa"), 150000);
    const QString cash = database()
                             .paymentMethods()
                             .selectOne(QStringLiteral("establishment_id = ? AND affects_cash = 1"), { session().establishment.id })
                             .value()
                             .id;
    // The opening amount sets the limit for both refusals below: 130 000 of pay and 200 000 of
    // advance each exceed 100 000. The advance given by card in between does not lower it.
    context().service<CashService>().open(session(), 100000);
    StaffPage* page = openPage(3);
    auto* payroll = page->findChild<PayrollTab*>();
    auto* total = payroll->findChild<QLabel*>(QStringLiteral("payrollTotal"));
    EXPECT_EQ(total->text(), xaf.format(150000));

    // An advance recorded beside the tab (here by the service, as the advances tab does) shows at once.
    service().giveAdvance(session(), awa.id, 20000, m_card);
    // 150 000 - 20 000. The tab is not touched, so the total has to follow the change in the
    // database by itself; hence the wait.
    ASSERT_TRUE(waitUntil([&] { return total->text() == xaf.format(130000); }, std::chrono::seconds(5)));
    EXPECT_EQ(payroll->list()->cardLines()->lineOf(0).amount, xaf.format(130000));

    // « Payer » in cash with 100 000 in the till: refused over the dialog, which stays open.
    QString offered;
    std::optional<QString> refusal;
    bool shownOverTheDialog = false;
    answerNextDialog([&](QWidget* dialog) {
        auto* pay = static_cast<PayDialog*>(dialog);
        offered = pay->payButton()->text();
        pay->methodBox()->setCurrentIndex(pay->methodBox()->findData(cash));
        clickButton(dialog, QStringLiteral("payButton"));
        // Checked before cancelIfRefused, which may close the dialog and the notice with it. The
        // notice must belong to the dialog, not to the page behind.
        shownOverTheDialog = Notices::current() && Notices::current()->parentWidget() == dialog;
        refusal = cancelIfRefused(dialog);
    });
    clickLinePart(*payroll->list(), 0, CardLinePart::link);
    EXPECT_EQ(offered, QStringLiteral("Payer ") + xaf.format(130000));
    EXPECT_EQ(refusal, QStringLiteral("Espèces insuffisantes dans la caisse."));
    EXPECT_TRUE(shownOverTheDialog);
    EXPECT_FALSE(database().payslips().selectOne(QStringLiteral("employee_id = ?"), { awa.id }));

    // An advance of 200 000 in cash: the same, with what was typed kept.
    page->tabs()->setCurrentIndex(2);
    auto* advances = page->findChild<AdvancesTab*>();
    RefusedPress press;
    answerNextDialog([&](QWidget* dialog) {
        auto* advance = static_cast<AdvanceDialog*>(dialog);
        advance->amountField()->setText(QStringLiteral("200 000"));
        advance->notesField()->setText(QStringLiteral("Loyer"));
        advance->methodBox()->setCurrentIndex(advance->methodBox()->findData(cash));
        press = pressExpectingRefusal(dialog, [dialog] { clickButton(dialog, QStringLiteral("saveButton")); });
    });
    clickButton(advances, QStringLiteral("giveAdvanceButton"));
    EXPECT_EQ(press.refusal, QStringLiteral("Espèces insuffisantes dans la caisse."));
    EXPECT_EQ(press.kept, press.typed);
    // The one row left is the advance of 20 000 given by card; the refused one wrote nothing.
    EXPECT_EQ(database().salaryAdvances().select(QStringLiteral("employee_id = ?"), { awa.id }).size(), 1U);
}

TEST_F(StaffPageTest, APayrollDayByKeyboard)
{
    // An advance given, the month paid, each by keyboard, the keyboard back where it was after
    // every dialog.
    const Employee awa = addEmployee(QStringLiteral("Awa"), 150000);
    // Neither dialog below has its method chosen, so the till holds enough to cover both in cash:
    // 20 000, then 130 000.
    context().service<CashService>().open(session(), 500000);
    StaffPage* page = openPage(2);
    auto* advances = page->findChild<AdvancesTab*>();
    auto* give = advances->findChild<QPushButton*>(QStringLiteral("giveAdvanceButton"));
    give->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();

    QString typedInto;
    // A dialog can be up before it has the keyboard. Keys sent too early would go elsewhere, so
    // the answers wait until the focused widget lies in the dialog's window, for up to five
    // seconds.
    const auto waitForKeyboard = [](QWidget* dialog) {
        waitUntil([dialog] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog; },
                  std::chrono::seconds(5));
    };
    answerNextDialog([&typedInto, &waitForKeyboard](QWidget* dialog) {
        waitForKeyboard(dialog);
        // The typing goes to whatever has the focus, without looking for the field: that the
        // amount comes first is part of what is checked, through its object name.
        QWidget* first = QApplication::focusWidget();
        typedInto = first ? first->objectName() : QString();
        QTest::keyClicks(first, QStringLiteral("20 000"));
        QTest::keyClick(first, Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
    });
    QTest::keyClick(give, Qt::Key_Space);
    EXPECT_EQ(typedInto, QStringLiteral("amountField"));
    EXPECT_EQ(database().salaryAdvances().select(QStringLiteral("employee_id = ?"), { awa.id }).size(), 1U);
    EXPECT_TRUE(waitUntil([give] { return give->hasFocus(); }, std::chrono::seconds(5)));

    // Ctrl+Tab to the payroll, which already shows the advance withheld.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(page->tabs()->currentIndex(), 3);
    auto* payroll = page->findChild<PayrollTab*>();
    ASSERT_TRUE(waitUntil([&] { return !payroll->drafts().empty() && payroll->drafts().front().netPay() == 130000; }));
    QTableView* lines = payroll->list()->view();
    lines->setFocus(Qt::TabFocusReason);
    // Down makes a line current; Return further on then acts on it and opens the payment.
    QTest::keyClick(lines, Qt::Key_Down);
    QString offered;
    answerNextDialog([&offered, &waitForKeyboard](QWidget* dialog) {
        waitForKeyboard(dialog);
        offered = static_cast<PayDialog*>(dialog)->payButton()->text();
        // Return with nothing else touched must pay: this dialog, unlike the question about a
        // month not yet begun, accepts Enter.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
    });
    QTest::keyClick(lines, Qt::Key_Return);
    EXPECT_EQ(offered, QStringLiteral("Payer ") + xaf.format(130000));
    EXPECT_EQ(noticeText(), QStringLiteral("Salaire payé."));
    ASSERT_TRUE(waitUntil([&] { return !payroll->drafts().empty() && payroll->drafts().front().existing; }));
    EXPECT_EQ(database().payslips().selectOne(QStringLiteral("employee_id = ?"), { awa.id })->netPay, 130000);
    EXPECT_TRUE(waitUntil([lines] { return lines->hasFocus(); }, std::chrono::seconds(5)));
}

TEST_F(StaffPageTest, ThePayslipButtonSavesTheMonthsPdfBesideTheOtherDocumentsAndOpensIt)
{
    const QByteArray savedHome = qgetenv("HOME");
    // The documents' folder is found through HOME, so pointing it into the test's own folder keeps
    // the PDF out of the user's documents.
    qputenv("HOME", QFile::encodeName(pathOf(QStringLiteral("home"))));
    std::vector<QUrl> opened;
    // Records the address instead of opening a viewer; returning true reports the opening as done.
    DesktopLauncher::recordInstead([&opened](const QUrl& target) {
        opened.push_back(target);
        return true;
    });
    // The slash would split the file name into a folder and a file; it must come out as
    // Awa_Diallo.
    const Employee awa = addEmployee(QStringLiteral("Awa/Diallo"), 100000);
    StaffPage* page = openPage(3);
    auto* payroll = page->findChild<PayrollTab*>();
    ASSERT_EQ(payroll->list()->rowCount(), 1);
    clickLinePart(*payroll->list(), 0, CardLinePart::control);
    // The recorder refers to a local vector and HOME is shared by the process, so both are put
    // back before the ASSERT below, which returns on failure.
    DesktopLauncher::recordInstead({});
    qputenv("HOME", savedHome);
    ASSERT_EQ(opened.size(), 1U);
    // In the documents' folder, as quotes and invoices are, not only in a temporary folder.
    EXPECT_EQ(opened.front().toLocalFile(),
              pathOf(QStringLiteral("home/Documents/OStrel/Paie/Bulletin-Awa_Diallo-2026-03.pdf")));
    QFile file(opened.front().toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF begins with these five bytes, so this tells a real document from an empty or foreign
    // file.
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST_F(StaffPageTest, AdvancesAreGivenThroughTheDialogAndShowWhetherTheyWereWithheld)
{
    const Employee awa = addEmployee(QStringLiteral("Awa"), 100000);
    // Left without a name to show: inactive, then marked deleted by a direct statement once the
    // advance is given. The advance itself must stay in the list.
    const Employee left = addEmployee(QStringLiteral("Parti"), 0, false);
    service().giveAdvance(session(), left.id, 1000, m_card);
    database().customStatement(QStringLiteral("UPDATE employees SET deleted_at = '2026-03-01 00:00:00' WHERE id = ?"), { left.id });
    StaffPage* page = openPage(2);
    auto* tab = page->findChild<AdvancesTab*>();
    ASSERT_NE(tab, nullptr);

    // The form's checks, then the advance given by card.
    answerNextDialog([this](QWidget* dialog) {
        auto* advance = static_cast<AdvanceDialog*>(dialog);
        const auto errors = [advance] {
            QStringList shown;
            for (QLabel* label : advance->findChildren<QLabel*>(QStringLiteral("fieldError")))
                if (!label->isHidden())
                    shown << label->text();
            return shown;
        };
        // Zero is no advance, and 12,5 is refused because XAF has no decimals. The dialog stays
        // open throughout, so a valid form can follow.
        for (const QString& typed : { QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral("12,5") }) {
            advance->amountField()->setText(typed);
            clickButton(dialog, QStringLiteral("saveButton"));
            EXPECT_EQ(errors(), QStringList { QStringLiteral("Montant invalide.") }) << typed.toStdString();
        }
        // The space between the thousands is accepted, and the note is stored without its outer
        // spaces.
        advance->amountField()->setText(QStringLiteral("25 000"));
        advance->notesField()->setText(QStringLiteral("  Loyer "));
        advance->methodBox()->setCurrentIndex(advance->methodBox()->findData(m_card));
        clickButton(dialog, QStringLiteral("saveButton"));
    });
    clickButton(tab, QStringLiteral("giveAdvanceButton"));
    EXPECT_EQ(noticeText(), QStringLiteral("Avance enregistrée (dépense « Salaires et avances »)."));
    const SalaryAdvance given = database().salaryAdvances().selectOne(QStringLiteral("employee_id = ?"), { awa.id }).value();
    EXPECT_EQ(given.amount, 25000);
    EXPECT_EQ(given.notes, QStringLiteral("Loyer"));

    // Paying March ties Awa's advance to the payslip, and its chip then reads "Retenue". The other
    // advance has no payslip and still reads "À retenir".
    service().pay(session(), service().compute(session(), awa.id, QStringLiteral("2026-03")), m_card);
    ASSERT_TRUE(waitUntil([&] { return tab->list()->rowCount() == 2 && tab->advances().front().advance.payslipId; }));
    QStringList names;
    QStringList chips;
    for (int row = 0; row < tab->list()->rowCount(); ++row) {
        const CardLine line = tab->list()->cardLines()->lineOf(row);
        names << line.title;
        chips << line.chips.at(0).text;
    }
    EXPECT_EQ(names, (QStringList { QStringLiteral("Awa"), QStringLiteral("Employé") }));
    EXPECT_EQ(chips, (QStringList { QStringLiteral("Retenue"), QStringLiteral("À retenir") }));

    // With nobody active the form refuses to go on.
    service().setActive(session(), awa.id, false);
    // Built with an empty list of employees. The amount is valid, so the missing employee is what
    // must stop it.
    AdvanceDialog empty({}, {}, xaf, nullptr);
    empty.amountField()->setText(QStringLiteral("1000"));
    empty.submit();
    EXPECT_NE(empty.result(), QDialog::Accepted);
    const auto shown = empty.findChildren<QLabel*>(QStringLiteral("fieldError"));
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](QLabel* label) {
        return !label->isHidden() && label->text() == QStringLiteral("Choisissez un employé.");
    }));
}

TEST_F(StaffPageTest, TheEmployeeFormStopsANameAtItsColumnsLength)
{
    StaffPage* page = openPage(0);
    int kept = -1;
    answerNextDialog([&kept](QWidget* dialog) {
        auto* form = static_cast<EmployeeDialog*>(dialog);
        // 201 characters, one past the limit, put in as an insertion at the cursor, the way typed
        // or pasted text arrives; the field must keep 200.
        form->nameField()->insert(QString(201, QLatin1Char('a')));
        kept = static_cast<int>(form->nameField()->text().size());
        dialog->close();
    });
    clickButton(page, QStringLiteral("newEmployeeButton"));
    EXPECT_EQ(kept, 200);
}

TEST_F(StaffPageTest, AMissingRightRemovesItsControl)
{
    const Employee awa = addEmployee(QStringLiteral("Awa"), 100000);
    struct Case {
        const char* permission;
        int tab;
        const char* control;
    };
    const std::vector<Case> cases = {
        { "staff.create", 0, "newEmployeeButton" },
        { "staff.create", 1, "allPresentButton" },
        { "staff.create", 2, "giveAdvanceButton" },
    };
    for (const Case& c : cases) {
        // The control is first found with the right in place. Without that step a misspelt name
        // would also give a null pointer below and pass for a removed control.
        StaffPage* granted = openPage(c.tab);
        EXPECT_NE(granted->findChild<QPushButton*>(QString::fromLatin1(c.control)), nullptr) << c.control;
        // Copied by value, because session() returns a reference and the set changes when the
        // right is withdrawn. The last line of the loop restores it, so the cases do not add up.
        const QSet<QString> rights = session().permissions;
        withdrawPermission(QString::fromLatin1(c.permission));
        // A new page is opened after the change, and the control must not exist on it at all; a
        // hidden one would still be found.
        StaffPage* narrowed = openPage(c.tab);
        EXPECT_EQ(narrowed->findChild<QPushButton*>(QString::fromLatin1(c.control)), nullptr) << c.control;
        narrowSession(context(), rights);
    }

    // The employee's line offers its switch and its form only with "staff.update".
    const auto employeeLine = [this] {
        StaffPage* page = openPage(0);
        auto* tab = page->findChild<EmployeesTab*>();
        EXPECT_EQ(tab->list()->rowCount(), 1);
        return tab->list()->cardLines()->lineOf(0);
    };
    // Arrivals and statuses are marked only with "staff.create".
    const auto attendanceLine = [this] {
        StaffPage* page = openPage(1);
        auto* tab = page->findChild<AttendanceTab*>();
        EXPECT_EQ(tab->list()->rowCount(), 1);
        return tab->list()->cardLines()->lineOf(0);
    };
    const QSet<QString> before = session().permissions;
    EXPECT_EQ(attendanceLine().link, QStringLiteral("Arrivée"));
    withdrawPermission(QStringLiteral("staff.create"));
    const CardLine unmarkable = attendanceLine();
    EXPECT_TRUE(unmarkable.link.isEmpty());
    EXPECT_FALSE(unmarkable.menu);
    narrowSession(context(), before);

    // The month's pay and its bonus only with "staff.validate".
    const auto payLine = [this] {
        StaffPage* page = openPage(3);
        auto* tab = page->findChild<PayrollTab*>();
        EXPECT_EQ(tab->list()->rowCount(), 1);
        return tab->list()->cardLines()->lineOf(0);
    };
    const QSet<QString> rights = session().permissions;
    const CardLine payable = payLine();
    EXPECT_EQ(payable.link, QStringLiteral("Payer"));
    EXPECT_EQ(payable.leadingLink, QStringLiteral("Prime"));
    withdrawPermission(QStringLiteral("staff.validate"));
    // The row must still be listed, as payLine checks; its two links are what goes.
    const CardLine shownOnly = payLine();
    EXPECT_TRUE(shownOnly.link.isEmpty());
    EXPECT_TRUE(shownOnly.leadingLink.isEmpty());
    narrowSession(context(), rights);

    const CardLine granted = employeeLine();
    EXPECT_EQ(granted.link, QStringLiteral("Désactiver"));
    EXPECT_TRUE(granted.tappable);
    withdrawPermission(QStringLiteral("staff.update"));
    const CardLine narrowed = employeeLine();
    EXPECT_TRUE(narrowed.link.isEmpty());
    EXPECT_FALSE(narrowed.tappable);
    (void)awa;
}

TEST_F(StaffPageTest, TheStaffListsMakeNoWidgetPerLineAndTheLinkSwitchesAnEmployee)
{
    const Employee awa = addEmployee(QStringLiteral("Awa"), 100000);
    service().giveAdvance(session(), awa.id, 1000, m_card);
    StaffPage* page = openPage(0);
    auto* employees = page->findChild<EmployeesTab*>();
    auto* advances = page->findChild<AdvancesTab*>();
    auto* payroll = page->findChild<PayrollTab*>();
    ASSERT_TRUE(employees && advances && payroll);
    auto* attendance = page->findChild<AttendanceTab*>();
    ASSERT_NE(attendance, nullptr);
    // Counted over the four tabs together, so a widget made per line in one of them changes the
    // sum.
    const auto widgets = [&] { return widgetsUnder(employees) + widgetsUnder(advances) + widgetsUnder(payroll) + widgetsUnder(attendance); };
    const int before = widgets();
    // Thirty more employees, each with an advance, add thirty lines to all four lists.
    for (int i = 0; i < 30; ++i) {
        const Employee added = addEmployee(QStringLiteral("Employé %1").arg(i, 2, 10, QLatin1Char('0')), 50000);
        service().giveAdvance(session(), added.id, 500, m_card);
    }
    // Awa's line plus the thirty. The comparison means something only once the four lists have
    // grown; before that the count would match without proving anything.
    ASSERT_TRUE(waitUntil([&] {
        return employees->list()->rowCount() == 31 && advances->list()->rowCount() == 31 && payroll->list()->rowCount() == 31
            && attendance->list()->rowCount() == 31;
    }));
    EXPECT_EQ(widgets(), before);

    // "Désactiver" on Awa's line switches her off; her line then offers "Réactiver".
    const auto rowOfAwa = [&] {
        const std::vector<Employee>& shown = employees->employees();
        // Not found gives the size of the list, 31, which the ASSERT_LT below turns away before a
        // click.
        return static_cast<int>(std::find_if(shown.begin(), shown.end(), [&](const Employee& e) { return e.id == awa.id; }) - shown.begin());
    };
    ASSERT_LT(rowOfAwa(), 31);
    clickLinePart(*employees->list(), rowOfAwa(), CardLinePart::link);
    // First the database, then the line on screen, since the list may follow the write later. The
    // row is looked up again at each try.
    ASSERT_TRUE(waitUntil([&] { return !database().employees().findById(awa.id)->isActive; }));
    ASSERT_TRUE(waitUntil([&] { return employees->list()->cardLines()->lineOf(rowOfAwa()).link == QStringLiteral("Réactiver"); }));
}

} // namespace
