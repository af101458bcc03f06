// The login screen: signing in with the keyboard through the session holder, the refusals it
// shows, its busy state while the password is checked off the UI thread, and its look.

#include "support/fixtures/accounts_ui_test.h"

#include "core/security/session_notifier.h"
#include "features/auth/data/auth_service.h"
#include "shared/widgets/progress_circle.h"
#include "features/auth/presentation/login_page.h"

#include "core/database/generated/security_tables.h"
#include "core/i18n/app_language.h"
#include "shared/widgets/ostrel_wordmark.h"
#include "shared/widgets/password_field.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives a real LoginPage with key presses and clicks, and follows each attempt through to the
// session notifier and the audit journal. SetUp shows a fresh page; type fills both fields and
// submitWithEnter sends them. Since the password check runs on a worker, a test has to let the
// event loop run, by waiting for submissionFinished or polling a condition, before it looks at the
// outcome. The interface language is shared by the whole process, so TearDown puts French back
// after each test.
class LoginPageTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        m_page = showPage(new LoginPage(context()));
    }

    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    void type(const QString& identifier, const QString& password)
    {
        // Key clicks insert into whatever is there, so both fields are emptied first. This matters
        // where one page goes through several attempts.
        m_page->identifierField()->clear();
        QTest::keyClicks(m_page->identifierField(), identifier);
        m_page->passwordField()->lineEdit()->clear();
        QTest::keyClicks(m_page->passwordField()->lineEdit(), password);
    }

    // Presses Enter in `field` and waits for the submission to end.
    void submitWithEnter(QWidget* field)
    {
        // The spy must exist before the key press, or a signal sent early would be missed.
        QSignalSpy finished(m_page, &LoginPage::submissionFinished);
        QTest::keyClick(field, Qt::Key_Return);
        // This fatal check leaves only the helper, not the test that called it. After a timeout
        // the caller goes on with its own checks.
        ASSERT_TRUE(finished.wait(20000));
    }

    LoginPage* m_page = nullptr;
};

TEST_F(LoginPageTest, EnterSignsInAndTheSessionReachesTheHolder)
{
    EXPECT_EQ(m_page->window()->focusWidget(), m_page->identifierField());
    type(QStringLiteral("  Admin "), QString::fromLatin1(adminPassword));
    QSignalSpy changed(&context().sessionNotifier(), &SessionNotifier::sessionChanged);

    QTest::keyClick(m_page->passwordField()->lineEdit(), Qt::Key_Return);
    // The check runs on a worker: the screen is busy until its outcome is back.
    EXPECT_TRUE(m_page->isBusy());
    // These checks come straight after the key press, with no event loop turn between, so the
    // worker's outcome cannot have been delivered yet.
    EXPECT_FALSE(m_page->submitButton()->isEnabled());
    EXPECT_TRUE(m_page->submitButton()->text().isEmpty());
    EXPECT_TRUE(m_page->findChild<ProgressCircle*>()->isVisible());

    ASSERT_TRUE(waitUntil([&] { return context().sessionNotifier().session().has_value(); }));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(context().sessionNotifier().session()->user.id, m_adminId);
    // A second wait, because the session can reach the holder before the page has left its busy
    // state.
    EXPECT_TRUE(waitUntil([&] { return !m_page->isBusy(); }));
    EXPECT_TRUE(m_page->errorText().isEmpty());
    EXPECT_TRUE(m_page->submitButton()->isEnabled());
    EXPECT_EQ(m_page->submitButton()->text(), QStringLiteral("Se connecter"));
    EXPECT_FALSE(m_page->findChild<ProgressCircle*>()->isVisible());
    // The texts stay as typed.
    EXPECT_EQ(m_page->identifierField()->text(), QStringLiteral("  Admin "));
    EXPECT_EQ(m_page->passwordField()->text(), QString::fromLatin1(adminPassword));
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'login'")), 1);

    // Left for the shell and shown again after a logout: the password is gone.
    m_page->hide();
    // Focus is taken away on purpose, so the last check proves that showing the page puts it back
    // on the identifier.
    m_page->identifierField()->clearFocus();
    context().sessionNotifier().logout();
    m_page->show();
    // Only the password is cleared; the identifier stays, as typed, for the next sign-in.
    EXPECT_TRUE(m_page->passwordField()->text().isEmpty());
    EXPECT_EQ(m_page->identifierField()->text(), QStringLiteral("  Admin "));
    EXPECT_EQ(m_page->window()->focusWidget(), m_page->identifierField());
}

TEST_F(LoginPageTest, ShowsEachRefusalAndLeavesTheHolderEmpty)
{
    // Deactivating an account needs the session of someone signed in. The logout afterwards
    // empties the holder, which the checks in the loop rely on.
    signInAdmin();
    addUser(QStringLiteral("Paul Mbarga"), QStringLiteral("paul"));
    context().service<UserService>().setActive(session(), db().users().selectOne(QStringLiteral("username = 'paul'"))->id, false);
    context().sessionNotifier().logout();

    struct Case {
        const char* identifier;
        const char* password;
        const char* message;
        int failedLoginRows;  // added by the attempt
    };
    // A failure is journalled only when the identifier belongs to an account and the password is
    // wrong. So "personne" adds no row, and "paul" adds one with a wrong password but none with
    // the right one, although he is refused both times.
    const Case cases[] = {
        { "admin", "mauvais123", "Identifiant ou mot de passe incorrect.", 1 },
        { "personne", "secret123", "Identifiant ou mot de passe incorrect.", 0 },
        // Enter in the password field with no identifier at all.
        { "", "secret123", "Identifiant ou mot de passe incorrect.", 0 },
        { "paul", "secret123", "Ce compte est désactivé.", 0 },
        { "paul", "mauvais123", "Identifiant ou mot de passe incorrect.", 1 },
    };
    // The error line is reserved: the form does not move when a message appears.
    const auto buttonPlace = [this] { return m_page->submitButton()->mapTo(m_page, QPoint(0, 0)); };
    // The layout has to settle before the button's place is taken as the reference.
    QApplication::processEvents();
    const QPoint withoutError = buttonPlace();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        // Rows pile up from case to case, so each attempt is judged by the difference.
        const int failedBefore = count(QStringLiteral("audit_logs"), QStringLiteral("action = 'login_failed'"));
        type(QString::fromUtf8(c.identifier), QString::fromUtf8(c.password));
        submitWithEnter(m_page->passwordField()->lineEdit());

        EXPECT_EQ(m_page->errorText(), QString::fromUtf8(c.message));
        EXPECT_FALSE(context().sessionNotifier().session().has_value());
        EXPECT_FALSE(m_page->isBusy());
        EXPECT_TRUE(m_page->submitButton()->isEnabled());
        QApplication::processEvents();
        EXPECT_EQ(buttonPlace(), withoutError);
        EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'login_failed'")) - failedBefore,
                  c.failedLoginRows);
    }
    // Also shows that signInAdmin wrote no "login" row of its own, so this count covers the
    // attempts made through the page.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'login'")), 0);

    // The next good attempt clears the error.
    type(QStringLiteral("admin"), QString::fromLatin1(adminPassword));
    // Enter is pressed in the identifier field this time, which has to submit just as the password
    // field does.
    submitWithEnter(m_page->identifierField());
    EXPECT_TRUE(m_page->errorText().isEmpty());
    EXPECT_TRUE(context().sessionNotifier().session().has_value());
}

TEST_F(LoginPageTest, ASecondEnterWhileBusySignsInOnce)
{
    type(QStringLiteral("admin"), QString::fromLatin1(adminPassword));
    QSignalSpy finished(m_page, &LoginPage::submissionFinished);
    QTest::keyClick(m_page->passwordField()->lineEdit(), Qt::Key_Return);
    QTest::keyClick(m_page->passwordField()->lineEdit(), Qt::Key_Return);
    // The button is disabled while busy, so the click must have no effect, like the second Enter.
    QTest::mouseClick(m_page->submitButton(), Qt::LeftButton);
    // One submission under way, not three.
    EXPECT_EQ(m_page->findChildren<QFutureWatcherBase*>().size(), 1);
    ASSERT_TRUE(finished.wait(20000));

    EXPECT_EQ(finished.count(), 1);
    // The journal confirms it from the other side: a second login in the background would have
    // left a second row.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'login'")), 1);
}

TEST_F(LoginPageTest, ShowsTheWhiteWordmarkAt72OnTheDarkPanelAndGivesWayWhenNarrow)
{
    // Without this flag a page with no visible wordmark would pass, as the loop would check
    // nothing.
    bool found = false;
    for (const OstrelWordmark* mark : m_page->findChildren<OstrelWordmark*>()) {
        if (mark->isVisible()) {
            found = true;
            EXPECT_EQ(mark->markSize(), 72);
            EXPECT_EQ(mark->color(), QColor(Qt::white));
        }
    }
    EXPECT_TRUE(found);
    const auto* tagline = m_page->findChild<QLabel*>(QStringLiteral("loginTagline"));
    ASSERT_NE(tagline, nullptr);
    EXPECT_TRUE(tagline->isVisible());
    EXPECT_EQ(m_page->findChild<QLabel*>(QStringLiteral("loginMaker"))->text(),
              QStringLiteral("Développé par Brevane Soft (BVT)"));

    m_window->resize(720, 700);
    // The narrow layout is checked after pending events have been handled, so that the page has
    // reacted to its new size.
    QCoreApplication::processEvents();
    EXPECT_FALSE(tagline->isVisible());
    EXPECT_TRUE(m_page->identifierField()->isVisible());
}

TEST_F(LoginPageTest, SpeaksTheInterfaceLanguage)
{
    I18n::setCurrent(AppLanguage::en);
    // Built after the switch, so the test does not depend on the page from SetUp, made in French,
    // changing its texts.
    auto* page = showPage(new LoginPage(context()));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("loginTitle"))->text(), QStringLiteral("Sign in"));
    EXPECT_EQ(page->submitButton()->text(), QStringLiteral("Sign in"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("loginOffline"))->text(),
              QStringLiteral("Works without an Internet connection."));

    page->identifierField()->setText(QStringLiteral("admin"));
    page->passwordField()->setText(QStringLiteral("mauvais123"));
    QSignalSpy finished(page, &LoginPage::submissionFinished);
    page->submit();
    ASSERT_TRUE(finished.wait(20000));
    // The refusal is translated as well: the same wrong password gives the French message in the
    // test of the refusals.
    EXPECT_EQ(page->errorText(), QStringLiteral("Incorrect username or password."));
}

} // namespace
