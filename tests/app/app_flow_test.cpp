// The whole road of a new computer, through the real screens as a user walks it: the wizard on
// a first start, the login screen on the next, a cashier created by the administrator, and the
// cashier's narrower menu.

#include "support/fixtures/startup_fixture.h"
#include "support/installation.h"
#include "support/widget_test.h"

#include "core/providers/app_context.h"
#include "core/router/app_router.h"
#include "core/router/router_view.h"
#include "core/security/session_notifier.h"
#include "features/auth/presentation/login_page.h"
#include "features/onboarding/presentation/onboarding_page.h"
#include "features/shell/presentation/app_shell.h"
#include "features/shell/presentation/sidebar.h"
#include "features/users/presentation/new_user_dialog.h"
#include "features/users/presentation/users_page.h"
#include "shared/widgets/password_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the running program with simulated key presses and clicks, and judges it by the router's
// location, the page shown and the open session. Each test calls start() to build the program in
// m_host, and resets m_host before calling start() again to play a restart; the set-up outlives
// that reset, which is why the second start lands on the login screen. The helpers look up the
// program and its page afresh at each call, because signing in, navigating and restarting all
// replace what is shown.
class AppFlowTest : public StartupTest
{
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        useApplicationTheme();
    }

    // Reads through m_host, so it is usable only between start() and the next m_host.reset().
    OstrelApp* app() const { return qobject_cast<OstrelApp*>(m_host->root()); }
    QWidget* page() const { return app()->content()->currentPage(); }
    QString location() const { return app()->router().location(); }

    // A failed assertion leaves this helper only: the failure is recorded and the calling test
    // carries on.
    static void type(QWidget* parent, const QString& name, const QString& text)
    {
        auto* field = parent->findChild<QLineEdit*>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        // Key clicks insert into the text already there, so a prefilled field would otherwise keep
        // its old value beside the new one.
        field->clear();
        QTest::keyClicks(field, text);
    }

    static void click(QWidget* parent, const QString& name)
    {
        auto* button = parent->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Works only while the login screen is the current page, so a test must have started or signed
    // out first.
    void signIn(const QString& identifier, const QString& password)
    {
        auto* login = qobject_cast<LoginPage*>(page());
        ASSERT_NE(login, nullptr) << location().toStdString();
        login->identifierField()->clear();
        QTest::keyClicks(login->identifierField(), identifier);
        QTest::keyClicks(login->passwordField()->lineEdit(), password);
        QTest::keyClick(login->passwordField()->lineEdit(), Qt::Key_Return);
        // The session may open some time after Return is pressed, so events are processed until it
        // exists, for 20 seconds at most.
        QTRY_VERIFY_WITH_TIMEOUT(app()->context().sessionNotifier().session().has_value(), 20000);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Needs the shell on screen, so call it only once someone is signed in.
    QStringList menuPaths() const
    {
        QStringList paths;
        for (const NavigationItem& item : qobject_cast<AppShell*>(app()->content()->shell())->sidebar()->entries())
            paths << item.path;
        return paths;
    }
};

} // namespace

TEST_F(AppFlowTest, ANewComputerIsSetUpThroughTheWizardThenStartsOnTheLoginScreen)
{
    start();
    m_host->resize(1366, 800);
    m_host->show();
    auto* wizard = qobject_cast<OnboardingPage*>(page());
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(location(), QStringLiteral("/onboarding"));

    // The wizard walked with its defaults: only the company and the administrator are typed.
    type(wizard, QStringLiteral("nameField"), QStringLiteral("Boutique Awa"));
    // The first press leaves the company step; the next two accept the steps in between and reach
    // the administrator's.
    click(wizard, QStringLiteral("nextButton"));
    click(wizard, QStringLiteral("nextButton"));
    click(wizard, QStringLiteral("nextButton"));
    type(wizard, QStringLiteral("fullNameField"), QStringLiteral("Awa Diallo"));
    // These names belong to containers, not to line edits, so type() does not fit: the keys go to
    // the line edit inside each.
    for (const char* field : {"passwordField", "confirmationField"}) {
        QWidget* container = wizard->findChild<QWidget*>(QString::fromLatin1(field));
        ASSERT_NE(container, nullptr) << field;
        QTest::keyClicks(container->findChild<QLineEdit*>(), QStringLiteral("secret123"));
    }
    click(wizard, QStringLiteral("nextButton"));
    click(wizard, QStringLiteral("nextButton"));  // "Créer mon entreprise"
    QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/"), 20000);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(app()->content()->shell());
    // The test never typed this username: it comes from the wizard, which also opens the session
    // without passing through the login screen.
    EXPECT_EQ(app()->context().sessionNotifier().session()->user.username, QStringLiteral("admin"));

    // The next start: set up, nobody signed in.
    m_host.reset();
    // Deletes what the old program left to deleteLater before the new one is built.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    start();
    EXPECT_TRUE(qobject_cast<LoginPage*>(page()));
    EXPECT_EQ(location(), QStringLiteral("/login"));
}

TEST_F(AppFlowTest, TheAdministratorCreatesACashierWhoseMenuHasNoUsersEntry)
{
    start();
    // Writes the set-up straight into the database instead of walking the wizard; the restart
    // below then opens on the login screen.
    setUpInstallation(app()->context().database(), app()->context().moduleRegistry());
    m_host.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    start();
    m_host->resize(1366, 800);
    m_host->show();
    signIn(QStringLiteral("admin"), QStringLiteral("secret123"));
    EXPECT_EQ(location(), QStringLiteral("/"));
    EXPECT_TRUE(menuPaths().contains(QStringLiteral("/users")));

    app()->router().go(QStringLiteral("/users"));
    auto* users = qobject_cast<UsersPage*>(page());
    ASSERT_NE(users, nullptr);
    // Registered before the press on the create button, since that press opens the dialog to be
    // answered.
    answerNextDialog([](QWidget* dialog) {
        auto* form = qobject_cast<NewUserDialog*>(dialog);
        ASSERT_NE(form, nullptr);
        // The role is left as preselected, and the narrower menu checked at the end depends on it.
        EXPECT_EQ(form->roleField()->currentText(), QStringLiteral("Caissier"));
        QTest::keyClicks(form->fullNameField(), QStringLiteral("Paul Mbarga"));
        QTest::keyClicks(form->usernameField(), QStringLiteral("paul"));
        QTest::keyClicks(form->passwordField()->lineEdit(), QStringLiteral("caisse2024"));
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("createButton")), Qt::LeftButton);
    });
    users->createButton()->click();

    // Signing out from the account menu.
    auto* account = app()->content()->shell()->findChild<QToolButton*>(QStringLiteral("accountMenu"));
    ASSERT_NE(account, nullptr);
    // The action is triggered directly, without opening the menu.
    QAction* signOut = account->menu()->findChild<QAction*>(QStringLiteral("signOut"));
    ASSERT_NE(signOut, nullptr);
    signOut->trigger();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(location(), QStringLiteral("/login"));

    signIn(QStringLiteral("paul"), QStringLiteral("caisse2024"));
    EXPECT_TRUE(app()->content()->shell());
    // Without this, an empty menu would satisfy the next check.
    EXPECT_FALSE(menuPaths().isEmpty());
    EXPECT_FALSE(menuPaths().contains(QStringLiteral("/users")));
    // A missing menu entry does not prove the screen is closed to the cashier, so the path is also
    // requested directly; wherever the router leads instead is accepted.
    app()->router().go(QStringLiteral("/users"));
    EXPECT_NE(location(), QStringLiteral("/users"));
}
