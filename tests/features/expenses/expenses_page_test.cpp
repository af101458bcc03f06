// The expenses screen over a real installation: the list with its filters and summary, the form's
// checks and saving, cancelling with a reason, the categories dialog, and who sees which action.

#include "support/database_snapshot.h"
#include "support/fixtures/onboarding_ui_test.h"
#include "support/fixed_clock.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/cash/data/cash_service.h"
#include "features/expenses/data/expense_service.h"
#include "features/expenses/presentation/pages/expenses_page.h"
#include "features/expenses/presentation/widgets/expense_categories_dialog.h"
#include "features/expenses/presentation/widgets/expense_form.h"

#include "core/database/generated/finance_tables.h"
#include "core/i18n/app_language.h"
#include "core/utils/ids.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/status_chip.h"

#include <QApplication>
#include <QRect>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

namespace {

// The tests read every date from this moment. Friday 20 March 2026 at 10:00 makes
// `now.addDays(-1)` the 19th, inside the month the page shows at first, while 27 February falls
// outside it. The hour matters too: an expense stamped with the clock's time must read 10:00,
// which sets it apart from the noon given to other days.
const QDateTime now(QDate(2026, 3, 20), QTime(10, 0));

// Fixture for the tests that need a database: it installs a shop, signs in, adds a card payment
// method and hosts the page in a window. Expenses prepared by a test go through ExpenseService and
// must exist before `openPage` if the first listing is to show them.
class ExpensesPageTest : public OnboardingUiTest
{
protected:
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        // Must come before the card is built, since the companion takes the establishment's id
        // from the signed-in session.
        installAndSignIn();
        PaymentMethodsCompanion card = PaymentMethodsCompanion::insert(
            newId(), session().establishment.id, QStringLiteral("Carte bancaire"), QStringLiteral("card"));
        // A method that does not touch the cash drawer can be used without an open cash session.
        // `addExpense` and the form tests rely on it, because cash would be refused here.
        card.affectsCash = false;
        m_card = database().paymentMethods().insertReturning(card).id;
    }

    const AppSession& session() { return context().requireSession(); }
    ExpenseService& service() { return context().service<ExpenseService>(); }

    ExpensesPage* openPage()
    {
        auto* page = new ExpensesPage(context());
        host(page, 1200, 700);
        // Handles the events queued by showing the page, so that a test finds it laid out when it
        // starts to look for widgets.
        QCoreApplication::processEvents();
        return page;
    }

    // Creates through the service, always with the card method, so no cash session has to be
    // opened first. Amounts are whole francs: 45000 is displayed as 45 000 FCFA.
    Expense addExpense(const QString& label, qint64 amount, const QDateTime& at)
    {
        return service().create(session(), { .amount = amount, .description = label, .paymentMethodId = m_card,
                                             .payee = QStringLiteral("ENEO"), .expenseDate = at });
    }

    static QString noticeText()
    {
        NoticeView* notice = Notices::current();
        // With no notice on screen this gives an empty string, so an expected sentence fails its
        // comparison instead of the test reading through a null pointer.
        return notice ? notice->message() : QString();
    }

    // Texts of one column from top to bottom. A cell without an item gives an empty string, so the
    // list has one entry per row and a comparison checks the number of rows and their order as
    // well as the texts.
    static QStringList column(QTableWidget* table, int column)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
        return texts;
    }

    // A member, so it is built before SetUp runs and lasts for the whole test.
    FixedClock m_clock { now };
    QString m_card;
};

TEST(ExpenseFormMoment, TodayLetsTheServiceStampTheTime)
{
    // No moment for the current day leaves the service to write the real time. Another day has no
    // known hour and gets noon: 19 March becomes 19 March 12:00.
    EXPECT_EQ(ExpenseForm::expenseMoment(now.date(), now), std::nullopt);
    EXPECT_EQ(ExpenseForm::expenseMoment(QDate(2026, 3, 19), now), QDateTime(QDate(2026, 3, 19), QTime(12, 0)));
}

TEST_F(ExpensesPageTest, ListsThePeriodWithItsSummaryAndFilters)
{
    // Three expenses, one for each outcome: 45 000 on 19 March is listed and counted, 150 000 in
    // February is outside the period, and 2 000 on 18 March is cancelled. Counting the taxi would
    // give 47 000, counting the rent 195 000.
    addExpense(QStringLiteral("Facture électricité"), 45000, now.addDays(-1));
    const Expense old = addExpense(QStringLiteral("Loyer février"), 150000, QDateTime(QDate(2026, 2, 27), QTime(9, 0)));
    const Expense cancelled = addExpense(QStringLiteral("Taxi"), 2000, now.addDays(-2));
    service().cancel(session(), cancelled.id, QStringLiteral("Doublon"));

    ExpensesPage* page = openPage();
    auto* table = page->findChild<QTableWidget*>(QStringLiteral("expensesTable"));
    // Column 2 holds the description. Both the February rent and the cancelled taxi are absent
    // before any filter is touched.
    EXPECT_EQ(column(table, 2), QStringList { QStringLiteral("Facture électricité") });
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("expensesSummary"))->text(),
              QStringLiteral("1 dépense(s) — total : <b>45\u202F000\u00A0FCFA</b>"));
    // The nine categories of a new shop, after "all".
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("categoryFilter"))->count(), 10);

    page->findChild<QPushButton*>(QStringLiteral("showCancelledChip"))->click();
    EXPECT_EQ(column(table, 2), (QStringList { QStringLiteral("Facture électricité"), QStringLiteral("Taxi") }));
    // Column 7 holds a status chip for a cancelled expense, where an active one has the button
    // that cancels it.
    EXPECT_NE(qobject_cast<StatusChip*>(table->cellWidget(1, 7)), nullptr);
    EXPECT_TRUE(table->item(1, 2)->toolTip().contains(QStringLiteral("Annulée : Doublon")));
    // Cancelled expenses are listed, not counted.
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("expensesSummary"))->text().startsWith(QStringLiteral("1 dépense(s)")));
    saveScreenshot(page->window(), QStringLiteral("expenses-page-fr.png"));

    // A second click on the same chip turns it off again, which the filter itself must show.
    page->findChild<QPushButton*>(QStringLiteral("showCancelledChip"))->click();
    EXPECT_EQ(page->filter().includeCancelled, false);
    // The period starts at midnight on the first day of the clock's month.
    EXPECT_EQ(page->filter().from, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_NE(old.id, QString());
}

TEST_F(ExpensesPageTest, TheFormChecksTheAmountAndStaysOpenOnARefusal)
{
    ExpensesPage* page = openPage();
    std::optional<QString> hint;
    // The answer has to be set before the button is pressed: it runs while the form is open,
    // inside the click below, and the checks after that click read what it stored.
    answerNextDialog([&](QWidget* dialog) {
        auto* form = static_cast<ExpenseForm*>(dialog);
        auto* method = form->findChild<QComboBox*>(QStringLiteral("expenseMethodBox"));
        method->setCurrentIndex(method->findText(QStringLiteral("Espèces")));
        // The hint is read while the form is on screen, because `isVisible` is false for a child
        // of a hidden window. It is kept in `hint` and checked once the form has closed.
        hint = form->findChild<QLabel*>(QStringLiteral("expenseCashHint"))->isVisible()
                   ? std::optional<QString>(QStringLiteral("shown")) : std::nullopt;
        // The label is still empty at this point, yet the message is the amount's: the amount is
        // checked first.
        form->findChild<QLineEdit*>(QStringLiteral("expenseAmountField"))->setText(QStringLiteral("abc"));
        clickButton(form, QStringLiteral("saveButton"));
        EXPECT_EQ(noticeText(), QStringLiteral("Montant invalide."));
        // Removes the first refusal, so that the next `noticeText` can only read the answer to the
        // next press.
        clearNotices();
        // The space groups thousands and is accepted: the stored amount checked below is 5000.
        form->findChild<QLineEdit*>(QStringLiteral("expenseAmountField"))->setText(QStringLiteral("5 000"));
        form->findChild<QLineEdit*>(QStringLiteral("expenseLabelField"))->setText(QStringLiteral("Gardiennage"));
        clickButton(form, QStringLiteral("saveButton"));
        // Cash without an open session: refused, the form keeps what was typed.
        EXPECT_EQ(noticeText(), QStringLiteral("Ouvrez une session de caisse pour payer en espèces."));
        EXPECT_TRUE(form->isVisible());
        // The button must be usable again after a refusal, or the corrected form could not be
        // sent.
        EXPECT_TRUE(form->findChild<QPushButton*>(QStringLiteral("saveButton"))->isEnabled());
        clearNotices();
        // Only the method changes. The amount and label typed before the refusal are the ones that
        // get saved.
        method->setCurrentIndex(method->findText(QStringLiteral("Carte bancaire")));
        saveScreenshot(form, QStringLiteral("expense-form-fr.png"));
        clickButton(form, QStringLiteral("saveButton"));
    });
    clickButton(page, QStringLiteral("newExpenseButton"));
    EXPECT_EQ(hint, QStringLiteral("shown"));
    EXPECT_EQ(noticeText(), QStringLiteral("Dépense enregistrée."));
    const std::optional<Expense> saved = database().expenses().selectOne(QStringLiteral("description = 'Gardiennage'"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->amount, 5000);
    // The date field was left on today, so the service stamped the clock's time, 10:00 and not
    // noon.
    EXPECT_EQ(saved->expenseDate, now);
    auto* table = page->findChild<QTableWidget*>(QStringLiteral("expensesTable"));
    // The list may be refreshed after the click has returned, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return column(table, 2) == QStringList { QStringLiteral("Gardiennage") }; }));
}

// The new-expense form with a date or an amount that names nothing: each refused over the form
// with its sentence, the typing kept, nothing written; Tab follows the form as it reads.
TEST_F(ExpensesPageTest, TheFormRefusesWhatNamesNoDayOrNoAmountAndTabsAsItReads)
{
    ExpensesPage* page = openPage();
    const QString noDay = QStringLiteral("« Date » : saisissez une date au format JJ/MM/AAAA.");
    struct Case {
        const char* amount;
        const char* date;
        QString refusal;
    };
    // Each case has one wrong field and a valid rest, so the sentence can only come from that
    // field. 31/02/2026 has the right form but is no day of the calendar, and a negative amount
    // gets the same sentence as an unreadable one.
    const std::vector<Case> cases {
        { "5000", "hier", noDay },
        { "5000", "31/02/2026", noDay },
        { "5000", "", noDay },
        { "5000", "6001234567890", noDay },
        { "abc", "20/03/2026", QStringLiteral("Montant invalide.") },
        { "-5", "20/03/2026", QStringLiteral("Montant invalide.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " / " << c.date);
        // Taken anew for each case, so that a row written by one case is reported under that case.
        const DatabaseSnapshot before = databaseSnapshot(database());
        RefusedPress outcome;
        bool overTheForm = false;
        answerNextDialog([&](QWidget* dialog) {
            auto* form = static_cast<ExpenseForm*>(dialog);
            auto* method = form->findChild<QComboBox*>(QStringLiteral("expenseMethodBox"));
            // Paying by card keeps the refusal about a missing cash session out of these cases.
            method->setCurrentIndex(method->findText(QStringLiteral("Carte bancaire")));
            form->findChild<QLineEdit*>(QStringLiteral("expenseAmountField"))->setText(QString::fromLatin1(c.amount));
            form->findChild<QLineEdit*>(QStringLiteral("expenseLabelField"))->setText(QStringLiteral("Gardiennage"));
            form->findChild<DayField*>(QStringLiteral("expenseDateField"))->setText(QString::fromLatin1(c.date));
            // The second callback looks at the notice while it is displayed: its window must be
            // the form itself and not the page behind it.
            outcome = pressExpectingRefusal(form, [&] { clickButton(form, QStringLiteral("saveButton")); },
                                            [&] { overTheForm = Notices::current() && Notices::current()->window() == form; });
        });
        clickButton(page, QStringLiteral("newExpenseButton"));
        EXPECT_EQ(outcome.refusal, std::optional<QString>(c.refusal));
        EXPECT_TRUE(overTheForm);
        EXPECT_EQ(outcome.kept, outcome.typed);
        EXPECT_EQ(databaseSnapshot(database()), before);
    }

    std::vector<QWidget*> order;
    std::vector<QWidget*> expected;
    answerNextDialog([&](QWidget* dialog) {
        // Focus inside the date field lands on its inner line edit, so that widget is expected and
        // not the DayField around it.
        expected = { dialog->findChild<QLineEdit*>(QStringLiteral("expenseAmountField")),
                     dialog->findChild<QLineEdit*>(QStringLiteral("expenseLabelField")),
                     dialog->findChild<DayField*>(QStringLiteral("expenseDateField"))->lineEdit() };
        // The focus is noted before each Tab, so the first entry is where the form puts the cursor
        // when it opens.
        for (int i = 0; i < 3; ++i) {
            QWidget* focused = dialog->focusWidget();
            order.push_back(focused);
            // Without a focused widget there is nothing to send the key to. The null already noted
            // makes the comparison below fail.
            if (!focused)
                break;
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        // Closes the form without saving, which lets the click that opened it return.
        qobject_cast<QDialog*>(dialog)->reject();
    });
    clickButton(page, QStringLiteral("newExpenseButton"));
    EXPECT_EQ(order, expected) << "Tab goes amount, « Libellé », date";
}

// Where each thing of the form is on the screen, by what it shows.
std::map<QString, QRect> placesOf(QWidget* form)
{
    std::map<QString, QRect> places;
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        // Hidden widgets have no place to compare. The `noticeRoom` widget is left out, so it may
        // change size or lie under the notice without failing the test.
        if (!widget->isVisibleTo(form) || widget->objectName() == QStringLiteral("noticeRoom"))
            continue;
        QString name = widget->objectName();
        // A label is known by its text, which makes a failure readable. Widgets sharing a name or
        // text share one entry, and the last one visited keeps it.
        if (auto* label = qobject_cast<QLabel*>(widget))
            name = label->text();
        // Unnamed widgets could not be told apart in the map, and the notice with its direct
        // children is not part of the form being measured.
        if (name.isEmpty() || qobject_cast<NoticeView*>(widget->parentWidget()) || qobject_cast<NoticeView*>(widget))
            continue;
        // Global coordinates, so that these rectangles can be compared with the one of the notice,
        // which is taken the same way.
        places[name] = QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }
    return places;
}

TEST_F(ExpensesPageTest, ARefusalMovesNothingOfTheFormAndCoversNoneOfItsTexts)
{
    // Hosted here and not through `openPage`, to get a window of 1366 by 768.
    auto* page = new ExpensesPage(context());
    host(page, 1366, 768);
    QCoreApplication::processEvents();
    std::map<QString, QRect> before;
    std::map<QString, QRect> during;
    QRect card;
    answerNextDialog([&](QWidget* dialog) {
        auto* form = static_cast<ExpenseForm*>(dialog);
        auto* method = form->findChild<QComboBox*>(QStringLiteral("expenseMethodBox"));
        method->setCurrentIndex(method->findText(QStringLiteral("Carte bancaire")));
        form->findChild<QLineEdit*>(QStringLiteral("expenseAmountField"))->setText(QStringLiteral("abc"));
        // Lets the layout settle after the change of method. Otherwise that change could show up
        // later as a move caused by the refusal.
        QCoreApplication::processEvents();
        before = placesOf(form);
        clickButton(form, QStringLiteral("saveButton"));
        // The result is not used: if no notice comes, `card` stays null and the assertion after
        // the dialog stops the test.
        waitUntil([] { return Notices::current() != nullptr; }, std::chrono::seconds(3));
        QCoreApplication::processEvents();
        during = placesOf(form);
        if (NoticeView* notice = Notices::current())
            card = QRect(notice->mapToGlobal(QPoint(0, 0)), notice->size());
        clearNotices();
        form->reject();
    });
    clickButton(page, QStringLiteral("newExpenseButton"));
    // A null rectangle intersects nothing, so without this check the test for covered texts would
    // pass with no notice at all.
    ASSERT_FALSE(card.isNull());
    for (const auto& [name, place] : before) {
        // A widget that disappeared during the refusal has no entry, so `during[name]` gives a
        // null rectangle and it is reported as moved.
        EXPECT_EQ(during[name], place) << name.toStdString() << " moved";
        EXPECT_FALSE(card.intersects(place)) << name.toStdString() << " is covered by the refusal";
    }
}

TEST_F(ExpensesPageTest, CancelsThroughThePrompt)
{
    addExpense(QStringLiteral("Facture eau"), 12000, now.addDays(-1));
    ExpensesPage* page = openPage();
    auto* table = page->findChild<QTableWidget*>(QStringLiteral("expensesTable"));
    // The cancel button opens a prompt for the reason, and this answer must be waiting before the
    // button is clicked.
    answerNextDialog([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("promptField"))->setText(QStringLiteral("Erreur de saisie"));
        clickButton(dialog, QStringLiteral("okButton"));
    });
    qobject_cast<QToolButton*>(table->cellWidget(0, 7))->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Dépense annulée."));
    // The condition `1` holds for every row, and this test has a single expense. Cancelling keeps
    // the row and changes its status.
    EXPECT_EQ(database().expenses().selectOne(QStringLiteral("1"))->status, QStringLiteral("cancelled"));
    // Cancelled expenses are hidden by default, so the only row leaves the list and the empty view
    // takes its place.
    EXPECT_TRUE(waitUntil([&] { return page->findChild<QWidget*>(QStringLiteral("expensesEmpty"))->isVisible(); }));
}

TEST_F(ExpensesPageTest, ActionsFollowTheRights)
{
    // Created while the session still has its rights; they are withdrawn before the page is built,
    // which decides what it shows.
    addExpense(QStringLiteral("Facture eau"), 12000, now.addDays(-1));
    withdrawPermission(QStringLiteral("finance.create"));
    withdrawPermission(QStringLiteral("finance.update"));
    withdrawPermission(QStringLiteral("finance.cancel"));
    ExpensesPage* page = openPage();
    // Without the right the buttons are not created at all, as opposed to being shown disabled.
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("newExpenseButton")), nullptr);
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("categoriesButton")), nullptr);
    EXPECT_EQ(page->findChild<QTableWidget*>(QStringLiteral("expensesTable"))->cellWidget(0, 7), nullptr);
}

TEST_F(ExpensesPageTest, TheCategoriesDialogSwitchesAndCreates)
{
    auto* holder = host(new QWidget, 600, 500);
    ExpenseCategoriesDialog dialog(context(), holder);
    dialog.show();
    QList<QCheckBox*> switches = dialog.findChildren<QCheckBox*>(QStringLiteral("categorySwitch"));
    // Stops here if the list is not complete, since `front` on an empty list is undefined.
    ASSERT_EQ(switches.size(), 9);
    switches.front()->click();
    EXPECT_EQ(database().expenseCategories().select(QStringLiteral("is_active = 0"), {}).size(), 1u);
    // The dialog shows the change a little later, by a label marking the inactive category.
    EXPECT_TRUE(waitUntil([&] { return dialog.findChild<QLabel*>(QStringLiteral("categoryInactive")) != nullptr; }));

    answerNextDialog([](QWidget* prompt) {
        prompt->findChild<QLineEdit*>(QStringLiteral("promptField"))->setText(QStringLiteral("Carburant"));
        clickButton(prompt, QStringLiteral("okButton"));
    });
    clickButton(&dialog, QStringLiteral("newCategoryButton"));
    EXPECT_EQ(noticeText(), QStringLiteral("Catégorie créée."));
    clearNotices();
    // The switches are searched for again, because the list taken at the start does not include
    // the new one: 9 categories and the created one make 10.
    EXPECT_TRUE(waitUntil([&] { return dialog.findChildren<QCheckBox*>(QStringLiteral("categorySwitch")).size() == 10; }));
    saveScreenshot(&dialog, QStringLiteral("expense-categories-fr.png"));
}

TEST_F(ExpensesPageTest, InEnglish)
{
    // Set before the page is built, so that its texts are created in English.
    I18n::setCurrent(AppLanguage::en);
    addExpense(QStringLiteral("Facture électricité"), 45000, now.addDays(-1));
    ExpensesPage* page = openPage();
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("newExpenseButton"))->text(), QStringLiteral("New expense"));
    saveScreenshot(page->window(), QStringLiteral("expenses-page-en.png"));
    answerNextDialog([](QWidget* dialog) {
        saveScreenshot(dialog, QStringLiteral("expense-form-en.png"));
        // Leaves the form without saving; this test only looks at its texts.
        clickButton(dialog, QStringLiteral("cancelButton"));
    });
    clickButton(page, QStringLiteral("newExpenseButton"));
}

} // namespace
