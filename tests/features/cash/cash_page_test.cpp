// The cash screen in the application: opening with a float, cash in and out, closing with the
// counted cash and its difference, what each right shows, and the history of closed sessions.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/installation.h"
#include "support/screenshots.h"
#include "support/sessions.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "app/app.h"
#include "app/app_composition.h"
#include "core/database/generated/security_tables.h"
#include "core/i18n/app_language.h"
#include "core/i18n/language_notifier.h"
#include "core/providers/app_context.h"
#include "core/router/app_router.h"
#include "core/security/session_notifier.h"
#include "core/platform/host_platform.h"
#include "core/utils/ids.h"
#include "features/cash/data/cash_service.h"
#include "features/cash/presentation/pages/cash_history.h"
#include "features/cash/presentation/pages/cash_page.h"
#include "modules/modules.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

// Runs the application's window on a test database and works the cash screen with clicks and keys,
// then compares labels, notices and stored rows. A form blocks the click that opens it, so each
// test first registers the answer to the coming dialog and then presses the button; by the time
// the click returns, the form has been dealt with. The screen follows the database through queries
// that run again later, so the tests wait for the state they expect and fetch the page and its
// buttons anew each time. Some steps go through the cash service directly to set up a session
// without the forms.
QString noticeText()
{
    return Notices::current() ? Notices::current()->message() : QString();
}

// Fills the next cash form with `amount` (and `reason` when it asks one) and presses "Valider", or
// cancels it when `amount` is null. A form that stays open (its action refused) is cancelled, and
// the refusal shown over it is kept in `*refusal`.
void answerCashForm(const std::optional<QString>& amount, const QString& reason = {},
                    std::optional<QString>* refusal = nullptr)
{
    // The amount and the reason are captured by copy, as the caller's temporaries are gone when
    // the dialog opens at the next click. `refusal` is copied as a pointer, so its target must
    // live until that click has returned.
    answerNextDialog([=](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("amountField"));
        ASSERT_NE(field, nullptr);
        if (!amount) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
            return;
        }
        field->setText(*amount);
        // The forms for opening and closing have no reason field, so its absence is normal here.
        if (auto* because = dialog->findChild<QLineEdit*>(QStringLiteral("reasonField")))
            because->setText(reason);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        // A refused form would stay open and hold up the click that opened it, so it is closed
        // here and its message kept for the caller.
        const std::optional<QString> refused = cancelIfRefused(dialog);
        if (refusal)
            *refusal = refused;
    });
}

class CashPageTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        useApplicationTheme();
        // The installation is written while the fixture still holds the database. The next
        // statement moves the database into the application context, and from there on it is
        // reached through `m_context`.
        m_adminId = setUpInstallation(*m_database, buildModuleRegistry(), {QStringLiteral("cash")});
        m_context = composeApplication(std::move(m_database), directories(), QString::fromLatin1(key),
                                       buildModuleRegistry(), true);
        m_app = std::make_unique<OstrelApp>(*m_context);
        m_app->resize(1366, 860);
        m_app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_app.get()));
        seedSession(*m_context, m_adminId);
        // Deletes now the widgets the new session replaced, so that a later `findChild` cannot
        // return one that is waiting to go.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void TearDown() override
    {
        clearNotices();
        // The window was built on a reference to the context, so it goes first. The widgets it
        // left for later deletion are removed in between, while the context they may use still
        // exists.
        m_app.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_context.reset();
        // The current language is shared by the whole process and one test switches it. Without
        // this, a later test could find English labels.
        I18n::setCurrent(AppLanguage::fr);
    }

    CashPage* page()
    {
        // Goes to the cash screen when another one is shown, so a page already open is kept as it
        // is. The result can be null while the window is being rebuilt, which is why several waits
        // test `page()` before using it.
        if (m_app->router().location() != u"/cash") {
            m_app->router().go(QStringLiteral("/cash"));
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return m_app->findChild<CashPage*>();
    }

    // The page as it stands once the pending re-runs of its queries arrived.
    CashPage* settled()
    {
        // `processEvents` lets the queries deliver their results but does not by itself carry out
        // deferred deletions, so these are sent separately. The page is looked up after both,
        // since it may have been replaced.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page();
    }

    QString shown(const char* name) { return settled()->findChild<QLabel*>(QString::fromLatin1(name))->text(); }

    CashService& cash() { return m_context->service<CashService>(); }

    static QString language() { return I18n::isEnglish() ? QStringLiteral("en") : QStringLiteral("fr"); }

    QString m_adminId;
    std::unique_ptr<AppContext> m_context;
    // Declared after the context, so it is also destroyed before it should a test end without the
    // usual teardown.
    std::unique_ptr<OstrelApp> m_app;
};

TEST_F(CashPageTest, OpensMovesAndClosesWithTheCountedDifference)
{
    ASSERT_NE(page(), nullptr);
    EXPECT_FALSE(page()->openSession());
    ASSERT_NE(page()->openButton(), nullptr);

    answerCashForm(QStringLiteral("5 000"));
    QTest::mouseClick(page()->openButton(), Qt::LeftButton);
    EXPECT_EQ(noticeText(), QStringLiteral("Caisse ouverte."));
    // The notice appears at once, but the page learns of the new session when its query has run
    // again, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return settled()->openSession().has_value(); }));
    // Thousands are separated by a narrow no-break space and the currency by a no-break space.
    // Ordinary spaces in the expected text would not match.
    EXPECT_EQ(shown("openingBalance"), QStringLiteral("Fond de caisse : 5\u202F000\u00A0FCFA"));
    clearNotices();

    const struct {
        bool cashIn;
        QString amount;
        QString reason;
    } movements[] = {
        {true, QStringLiteral("2000"), QStringLiteral("Monnaie de la banque")},
        {false, QStringLiteral("500"), QStringLiteral("Taxi du livreur")},
    };
    for (const auto& movement : movements) {
        answerCashForm(movement.amount, movement.reason);
        QTest::mouseClick(movement.cashIn ? settled()->cashInButton() : settled()->cashOutButton(), Qt::LeftButton);
        EXPECT_EQ(noticeText(), QStringLiteral("Mouvement enregistré."));
        clearNotices();
    }
    ASSERT_TRUE(waitUntil([&] { return settled()->movements().size() == 2; }));
    // 5 000 of float + 2 000 in − 500 out = 6 500.
    EXPECT_EQ(shown("expectedBalance"), QStringLiteral("6\u202F500\u00A0FCFA"));
    QStringList lines;
    for (const QLabel* amount : settled()->findChildren<QLabel*>(QStringLiteral("movementAmount")))
        lines << amount->text();
    // The latest movement comes first, so the 500 taken out is above the 2 000 put in. The sign is
    // the typographic minus, not a hyphen.
    EXPECT_EQ(lines, (QStringList {QStringLiteral("\u2212 500\u00A0FCFA"), QStringLiteral("+ 2\u202F000\u00A0FCFA")}));
    saveScreenshot(m_app.get(), QStringLiteral("cash-open-%1.png").arg(language()));
    m_context->language().set(AppLanguage::en);
    // Changing the language rebuilds the screen, so there may be no page for a moment. The test
    // asks for one before `settled()` is used.
    ASSERT_TRUE(waitUntil([&] { return page() && settled()->openSession().has_value(); }));
    saveScreenshot(m_app.get(), QStringLiteral("cash-open-%1.png").arg(language()));
    m_context->language().set(AppLanguage::fr);
    ASSERT_TRUE(waitUntil([&] { return page() && settled()->closeButton() != nullptr; }));

    // Closing: the count, then the summary of the difference.
    QString summary;
    // The summary opens during the press on "Valider" of the count, so its answer is registered
    // inside this one, before that press.
    answerNextDialog([&summary](QWidget* dialog) {
        answerNextDialog([&summary](QWidget* closed) {
            summary = closed->findChild<QLabel*>(QStringLiteral("closingSummary"))->text();
            QTest::mouseClick(closed->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        });
        dialog->findChild<QLineEdit*>(QStringLiteral("amountField"))->setText(QStringLiteral("6000"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    QTest::mouseClick(settled()->closeButton(), Qt::LeftButton);
    // 6 000 counted against 6 500 expected gives −500: the difference is counted less expected, so
    // missing cash is negative.
    EXPECT_EQ(summary, QStringLiteral("Attendu : 6\u202F500\u00A0FCFA\nCompté : 6\u202F000\u00A0FCFA\nÉcart : \u2212500\u00A0FCFA"));
    ASSERT_TRUE(waitUntil([&] { return !settled()->openSession() && settled()->history().size() == 1; }));
    EXPECT_EQ(settled()->history().front().session.difference, std::optional<qint64>(-500));
    EXPECT_EQ(shown("historyDifference"), QStringLiteral("Écart : \u2212500\u00A0FCFA"));
}

TEST_F(CashPageTest, TypingNoAmountOrCancellingChangesNothingAndAnExactCountShowsNoDifference)
{
    // Not an amount: refused over the form, which keeps the typing; cancelling writes nothing.
    std::optional<QString> refusal;
    QString kept;
    answerNextDialog([&](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("amountField"));
        // The field starts with a 0, and selecting it makes the typing replace it instead of being
        // added to it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("douze"));
        QTest::keyClick(field, Qt::Key_Return);
        // Read before the form is cancelled, while the field still shows what the refusal left in
        // it.
        kept = field->text();
        refusal = cancelIfRefused(dialog);
    });
    QTest::mouseClick(page()->openButton(), Qt::LeftButton);
    EXPECT_EQ(refusal, std::optional<QString>(QStringLiteral("Montant invalide.")));
    EXPECT_EQ(kept, QStringLiteral("douze"));
    answerCashForm(std::nullopt);
    QTest::mouseClick(page()->openButton(), Qt::LeftButton);
    EXPECT_EQ(noticeText(), QString());
    // Asked of the service and not of the page, which might merely not have caught up yet.
    EXPECT_FALSE(cash().openSession(m_context->requireSession()));

    // The prefilled 0 opens with an empty float; a movement of 0 is refused.
    answerNextDialog([](QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    QTest::mouseClick(page()->openButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return settled()->openSession().has_value(); }));
    EXPECT_EQ(settled()->openSession()->openingBalance, 0);
    clearNotices();
    // A refused movement keeps its form open with the amount and the reason typed.
    QString keptReason;
    answerNextDialog([&](QWidget* dialog) {
        auto* reason = dialog->findChild<QLineEdit*>(QStringLiteral("reasonField"));
        // The amount is left at its prefilled 0, so the reason is the one thing typed, and Enter
        // in this field submits the form. A float of 0 was accepted above, but a movement of 0 is
        // not.
        QTest::keyClicks(reason, QStringLiteral("essai"));
        QTest::keyClick(reason, Qt::Key_Return);
        keptReason = reason->text();
        refusal = cancelIfRefused(dialog);
    });
    QTest::mouseClick(settled()->cashInButton(), Qt::LeftButton);
    EXPECT_EQ(refusal, std::optional<QString>(QStringLiteral("Montant invalide.")));
    EXPECT_EQ(keptReason, QStringLiteral("essai"));
    std::optional<QString> tooMuch;
    // The session was opened with 0 and nothing has come in, so even 100 is more than the drawer
    // holds.
    answerCashForm(QStringLiteral("100"), QStringLiteral("Taxi"), &tooMuch);
    QTest::mouseClick(settled()->cashOutButton(), Qt::LeftButton);
    EXPECT_EQ(tooMuch, std::optional<QString>(QStringLiteral("Montant supérieur aux espèces disponibles.")));
    EXPECT_TRUE(settled()->movements().empty());
    clearNotices();

    // A movement without description is titled by its reference type.
    const AppSession& session = m_context->requireSession();
    // The movement is added inside a transaction opened by the caller, and its description is left
    // out on purpose, so that the title has to come from the reference type.
    m_context->database().transaction([&] {
        cash().addTransaction(session, 300, settled()->openSession()->id, std::nullopt, CashReference::sale, CashDirection::in);
    });
    ASSERT_TRUE(waitUntil([&] { return settled()->movements().size() == 1; }));
    EXPECT_EQ(settled()->findChild<QLabel*>(QStringLiteral("movementTitle"))->text(), QStringLiteral("sale"));

    // 300 is exactly what is expected: a float of 0 and the one movement of 300. The refused
    // attempts above added nothing to it.
    cash().close(session, 300);
    // A difference of 0 is written as "aucun" and not as an amount of 0.
    EXPECT_EQ(closingSummary(&session, *m_context->database().cashSessions().selectOne(QStringLiteral("status = 'closed'"))),
              QStringLiteral("Attendu : 300\u00A0FCFA\nCompté : 300\u00A0FCFA\nÉcart : aucun"));
}

TEST_F(CashPageTest, EachButtonNeedsItsRightAndAnotherUsersSessionIsNotShown)
{
    // With the right to view alone, the page says that no session is open and offers no way to
    // open one.
    narrowSession(*m_context, {QStringLiteral("cash.view")});
    ASSERT_TRUE(waitUntil([&] { return page() && settled()->findChild<QWidget*>(QStringLiteral("noSession")); }));
    EXPECT_EQ(settled()->openButton(), nullptr);

    narrowSession(*m_context, {QStringLiteral("cash.view"), QStringLiteral("cash.create"), QStringLiteral("cash.validate")});
    ASSERT_TRUE(waitUntil([&] { return page() && settled()->openButton(); }));
    cash().open(m_context->requireSession(), 1000);
    ASSERT_TRUE(waitUntil([&] { return settled()->openSession().has_value(); }));
    // The session holds three rights, and they bring the buttons to open and to close but not
    // those for cash in and out, which depend on another one.
    EXPECT_EQ(settled()->cashInButton(), nullptr);
    EXPECT_EQ(settled()->cashOutButton(), nullptr);
    EXPECT_NE(settled()->closeButton(), nullptr);

    // The register is taken by this user's session: a colleague is offered to open and refused.
    AppSession colleague = m_context->requireSession();
    // The colleague's session is a copy of the current one with another user in it, so the
    // organization, the rights and the computer stay the same and the user is the one thing that
    // differs.
    colleague.user = m_context->database().users().insertReturning(UsersCompanion::insert(
        newId(), colleague.organization.id, QStringLiteral("Moussa Kane"), QStringLiteral("moussa"), QStringLiteral("x")));
    m_context->sessionNotifier().setSession(colleague);
    // The register is in use, yet the page shows no session and offers to open one: it looks for a
    // session of the current user. The refusal comes when the form is submitted.
    ASSERT_TRUE(waitUntil([&] { return page() && !settled()->openSession() && settled()->openButton(); }));
    std::optional<QString> refusal;
    answerCashForm(QStringLiteral("0"), {}, &refusal);
    QTest::mouseClick(settled()->openButton(), Qt::LeftButton);
    EXPECT_EQ(refusal, std::optional<QString>(QStringLiteral("Cette caisse est déjà ouverte par un autre utilisateur.")));
}

TEST(CashHistoryPeriodTest, CoversWholeCalendarDaysEndingToday)
{
    // The range counts today and ends at the next midnight, excluded. For 30 days ending on 29
    // March 2026 that is the 29 days of March and 28 February. The second case crosses a 29
    // February, the third the end of a year, and the last shows that 0 days are taken as 1.
    const struct {
        QDate today;
        int days;
        QDateTime from;
        QDateTime until;
    } cases[] = {
        {QDate(2026, 3, 29), 30, QDateTime(QDate(2026, 2, 28), QTime(0, 0)), QDateTime(QDate(2026, 3, 30), QTime(0, 0))},
        {QDate(2024, 3, 1), 2, QDateTime(QDate(2024, 2, 29), QTime(0, 0)), QDateTime(QDate(2024, 3, 2), QTime(0, 0))},
        {QDate(2026, 12, 31), 1, QDateTime(QDate(2026, 12, 31), QTime(0, 0)), QDateTime(QDate(2027, 1, 1), QTime(0, 0))},
        {QDate(2026, 5, 10), 0, QDateTime(QDate(2026, 5, 10), QTime(0, 0)), QDateTime(QDate(2026, 5, 11), QTime(0, 0))},
    };
    for (const auto& period : cases) {
        SCOPED_TRACE(period.today.toString(Qt::ISODate).toStdString());
        const DayRange got = lastDays(period.today, period.days);
        EXPECT_EQ(got.from, period.from);
        EXPECT_EQ(got.until, period.until);
    }
}

TEST_F(CashPageTest, TheHistoryHoldsTheSessionsClosedOnTheLastThirtyCalendarDays)
{
    const AppSession& session = m_context->requireSession();
    const auto closedOn = [&](const QDateTime& at) {
        // The clock is never read here by name: it sets the time for as long as it lives, so the
        // session is both opened and closed at the given moment.
        FixedClock clock(at);
        cash().open(session, 0);
        cash().close(session, 0);
    };
    // The page works from the real date, so the sessions are placed relative to today and not on
    // fixed days.
    const QDate today = SystemClock().today();
    closedOn(QDateTime(today.addDays(-29), QTime(0, 0, 1)));   // first day of the period
    closedOn(QDateTime(today.addDays(-30), QTime(23, 59, 59))); // the day before
    closedOn(QDateTime(today, QTime(0, 0, 2)));
    ASSERT_NE(page(), nullptr);
    // Two of the three: the period has 30 days with today in it, so it starts 29 days back at
    // midnight. One second after that midnight is inside, and the last second of the day before is
    // outside.
    ASSERT_EQ(settled()->history().size(), 2u);
    // The latest closing comes first.
    EXPECT_EQ(settled()->history().front().session.closedAt->date(), today);
    EXPECT_EQ(settled()->history().back().session.closedAt->date(), today.addDays(-29));
}

// The history of a shop with two tills: the sessions of this computer and those that another
// computer of the shop closed (pulled here), each line naming the computer whose drawer it
// counted, this one's marked as such; an earlier build's session of another computer, which
// carries no name, says so.
TEST_F(CashPageTest, TheHistoryNamesTheComputerOfEachClosedSession)
{
    const AppSession& session = m_context->requireSession();
    AppDatabase& database = m_context->database();
    // This computer stored under its host name, as earlier set-ups did: it is named by its short
    // code, as on every other screen, and its sessions carry that name to the other computers.
    database.customStatement(QStringLiteral("UPDATE devices SET device_name = ? WHERE id = ?"),
                             {networkHostName().value_or(QStringLiteral("Poste principal")), session.deviceId});
    const QString here = QStringLiteral("Poste ") + session.deviceShortCode;
    const QDateTime now = QDateTime::currentDateTime();
    // Writes a closed session straight into the table, as the service would stamp it with this
    // computer. The row is opened one hour before its closing time, and with 1 000 both expected
    // and counted its difference is 0.
    const auto closedAt = [&](int minutesAgo, const QString& device, const std::optional<QString>& name) {
        const QString registerId = database.connection().selectValue(QStringLiteral("SELECT id FROM cash_registers")).toString();
        CashSessionsCompanion row = CashSessionsCompanion::insert(newId(), registerId, session.user.id,
                                                                  now.addSecs(-3600 - minutesAgo * 60), 1000, 1000,
                                                                  QStringLiteral("closed"));
        row.closedAt = std::optional<QDateTime>(now.addSecs(-minutesAgo * 60));
        row.countedBalance = std::optional<qint64>(1000);
        row.difference = std::optional<qint64>(0);
        // An empty device id stands for a session that carries none, and is stored as null.
        row.deviceId = device.isEmpty() ? std::optional<QString>() : std::optional<QString>(device);
        row.deviceName = name;
        database.cashSessions().insert(row);
    };
    {
        // Thirty minutes ago, which places this computer's session between the two written below,
        // at 10 and 60 minutes.
        FixedClock clock(now.addSecs(-30 * 60));
        const CashSession opened = cash().open(session, 0);
        EXPECT_EQ(opened.deviceName, std::optional<QString>(here));
        cash().close(session, 0);
    }
    // A fresh id belongs to no known computer, so the name stored with the session is the one
    // thing that can label it.
    closedAt(10, newId(), QStringLiteral("Caisse 2"));
    closedAt(60, QString(), std::nullopt);

    ASSERT_NE(page(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return settled()->history().size() == 3; }));
    QStringList computers;
    for (const QLabel* label : settled()->findChildren<QLabel*>(QStringLiteral("historyComputer")))
        computers << label->text();
    // Latest closing first: 10, 30 and 60 minutes ago. The last one has neither a device nor a
    // name and gets the general wording.
    EXPECT_EQ(computers, (QStringList {QStringLiteral("Caisse 2"), here + QStringLiteral(" (ce poste)"),
                                       QStringLiteral("Autre poste")}));
    const std::vector<ClosedSession>& history = settled()->history();
    EXPECT_EQ(std::count_if(history.begin(), history.end(), [](const ClosedSession& entry) { return entry.here; }), 1);
    // The one entry marked as made here is the middle one, which ties the mark to this computer's
    // session and not to its place in the list.
    EXPECT_TRUE(history[1].here);
}

// Each cash form with what is not an amount of cash: letters, a key held down, a negative figure,
// a product's barcode scanned into the field. Each is refused over the form itself with its
// sentence, the typing stays, and nothing is written.
TEST_F(CashPageTest, WhatIsNoCashIsRefusedOverEachFormWithTheTypingKept)
{
    const QString codeLike =
        QStringLiteral("Ce montant ressemble à un code scanné, pas à des espèces : tapez la somme en caisse.");
    enum class Form { open, cashIn, close };
    struct Case {
        Form form;
        const char* typed;
        QString refusal;
    };
    // The same typing can get another sentence on another form: "-5" is read as a number and then
    // refused by the rule of the form, while "douze" is not a number at all. The cases for opening
    // come first, since the button to open is gone once a session is.
    const std::vector<Case> cases {
        { Form::open, "douze", QStringLiteral("Montant invalide.") },
        { Form::open, "99999999999", codeLike },
        { Form::open, "-5", QStringLiteral("Fond de caisse invalide.") },
        { Form::open, "6001234567890", codeLike },
        { Form::cashIn, "douze", QStringLiteral("Montant invalide.") },
        { Form::cashIn, "99999999999", codeLike },
        { Form::cashIn, "-5", QStringLiteral("Montant invalide.") },
        { Form::cashIn, "6001234567890", codeLike },
        { Form::close, "douze", QStringLiteral("Montant invalide.") },
        { Form::close, "99999999999", codeLike },
        { Form::close, "-5", QStringLiteral("Montant compté invalide.") },
        { Form::close, "6001234567890", codeLike },
    };
    ASSERT_NE(page(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The first case that needs a session opens one through the service, and the following
        // cases find it still open, as the refusals change nothing.
        if (c.form != Form::open && !settled()->openSession()) {
            cash().open(m_context->requireSession(), 5000);
            ASSERT_TRUE(waitUntil([&] { return settled()->openSession().has_value(); }));
        }
        // Taken after the session has been opened, so that opening it does not count as a change
        // made by the refused form.
        const DatabaseSnapshot before = databaseSnapshot(m_context->database());
        RefusedPress outcome;
        bool overTheForm = false;
        answerNextDialog([&](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("amountField"));
            QTest::keyClicks(field, QString::fromLatin1(c.typed));  // over the selected « 0 »
            if (auto* reason = dialog->findChild<QLineEdit*>(QStringLiteral("reasonField")))
                reason->setText(QStringLiteral("Monnaie de la banque"));
            // The second function notes which window the notice belongs to while the form is still
            // open; after the form has closed that could no longer be seen.
            outcome = pressExpectingRefusal(dialog, [&] { QTest::keyClick(field, Qt::Key_Return); },
                                            [&] { overTheForm = Notices::current() && Notices::current()->window() == dialog; });
        });
        QPushButton* button = c.form == Form::open ? settled()->openButton()
                              : c.form == Form::cashIn ? settled()->cashInButton()
                                                       : settled()->closeButton();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(outcome.refusal, std::optional<QString>(c.refusal));
        EXPECT_TRUE(overTheForm) << "the refusal is not over the form";
        EXPECT_EQ(outcome.kept, outcome.typed);
        // Comparing the text before and after is not enough, as two empty texts would be equal
        // too. This shows that the typing did reach the field.
        EXPECT_TRUE(outcome.typed.contains(QString::fromLatin1(c.typed)));
        EXPECT_EQ(databaseSnapshot(m_context->database()), before);
    }
}

TEST_F(CashPageTest, EnterOnThePrefilledZeroAsksBeforeClosingWithNothingCounted)
{
    ASSERT_NE(page(), nullptr);
    cash().open(m_context->requireSession(), 5000);
    ASSERT_TRUE(waitUntil([&] { return settled()->openSession().has_value(); }));

    // Declined, by Escape or by a second Enter (its safe button is the one Enter presses): the
    // form stays with its « 0 » selected for the count, the session stays open.
    for (const Qt::Key answer : { Qt::Key_Escape, Qt::Key_Return }) {
        SCOPED_TRACE(answer == Qt::Key_Escape ? "Escape" : "Enter");
        QString question;
        bool stayed = false;
        bool selected = false;
        answerNextDialog([&](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("amountField"));
            // Registered before Enter is pressed in the form, because the question opens during
            // that key press.
            answerNextDialog([&](QWidget* ask) {
                question = ask->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text();
                // The key goes to the widget that has the focus, as it would for a user. This is
                // what shows that Enter falls on the button that declines and not on the one that
                // closes the session.
                QTest::keyClick(ask->focusWidget() ? ask->focusWidget() : ask, answer);
            });
            QTest::keyClick(field, Qt::Key_Return);
            // Read once the question has closed and before the form is dismissed: the form must
            // still be there with its 0.
            stayed = dialog->isVisible() && field->text() == u"0";
            // With the 0 still selected and the field focused, a count typed next replaces it:
            // typing 5000 gives 5000 and not 05000.
            selected = dialog->focusWidget() == field && field->selectedText() == u"0";
            // The form stays open after a declined question, so it is closed here to let the click
            // that opened it return.
            qobject_cast<QDialog*>(dialog)->reject();
        });
        QTest::mouseClick(settled()->closeButton(), Qt::LeftButton);
        EXPECT_EQ(question, QStringLiteral("Le montant compté est 0 alors que 5\u202F000\u00A0FCFA sont attendus en caisse. "
                                           "Clôturer la session avec 0 compté ?"));
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(selected);
        EXPECT_TRUE(settled()->openSession().has_value());
    }

    // Agreed: closed with 0 counted and the whole float missing.
    answerNextDialog([](QWidget* dialog) {
        answerNextDialog([](QWidget* ask) {
            answerNextDialog([](QWidget* summary) { qobject_cast<QDialog*>(summary)->accept(); });
            QTest::mouseClick(ask->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        });
        QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("amountField")), Qt::Key_Return);
    });
    QTest::mouseClick(settled()->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !settled()->openSession() && settled()->history().size() == 1; }));
    EXPECT_EQ(settled()->history().front().session.countedBalance, std::optional<qint64>(0));
    // 0 counted less 5 000 expected.
    EXPECT_EQ(settled()->history().front().session.difference, std::optional<qint64>(-5000));
}

} // namespace
