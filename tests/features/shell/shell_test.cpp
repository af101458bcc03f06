// The application after sign-in: the router's shell with its sidebar, the idle lock and the
// language switch, over a real installation set up in a temporary folder.

#include "support/database_test.h"
#include "support/endless_reading.h"
#include "support/installation.h"
#include "support/screenshots.h"
#include "support/sessions.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "app/app.h"
#include "app/app_composition.h"
#include "core/database/database_connection.h"
#include "core/database/reference_data_seeder.h"
#include "core/database/sync_queue_writer.h"
#include "core/i18n/app_language.h"
#include "core/i18n/language_notifier.h"
#include "core/i18n/translation.h"
#include "core/modules/module_registry.h"
#include "core/providers/app_context.h"
#include "core/providers/enabled_modules.h"
#include "core/router/app_router.h"
#include "core/router/router_view.h"
#include "core/security/password_hasher.h"
#include "core/theme/app_theme.h"
#include "features/onboarding/data/setup_service.h"
#include "features/onboarding/domain/setup_request.h"
#include "features/shell/presentation/app_shell.h"
#include "features/shell/presentation/lock_screen.h"
#include "features/shell/presentation/sidebar.h"
#include "features/users/presentation/new_user_dialog.h"
#include "features/users/presentation/users_page.h"
#include "modules/modules.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/run_in_background.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Runs the signed-in application window over an installation with the hotel module enabled, and
// checks its sidebar, background reading, idle lock and language switch. SetUp() moves the
// database into an application context but builds no window, so a test can still set the language
// or the idle timeout before it calls startSignedIn(). From then on tests act through the router,
// the tiles and the lock screen, and look the shell up afresh, since signing out removes it and a
// language change rebuilds it. Old widgets go through deferred deletion, which tests flush before
// they search the window again. Teardown destroys the window before the context and restores
// French, as the language is global to the process.
class ShellTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        applyLightTheme(*qApp);
        const ModuleRegistry registry = buildModuleRegistry();
        m_adminId = setUpInstallation(*m_database, registry, {QStringLiteral("hotel")});
        m_context = composeApplication(std::move(m_database), directories(), QString::fromLatin1(key), registry, true);
    }

    void TearDown() override
    {
        m_app.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_context.reset();
        I18n::setCurrent(AppLanguage::fr);
    }

    // The root view in a window of the usual size, signed in as the administrator.
    void startSignedIn()
    {
        // The window is built and shown before the session exists, so signing in happens under a
        // running interface. The flush at the end removes the widgets which that change queued for
        // deletion.
        m_app = std::make_unique<OstrelApp>(*m_context);
        m_app->resize(1366, 800);
        m_app->show();
        seedSession(*m_context, m_adminId);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QString language() { return I18n::isEnglish() ? QStringLiteral("en") : QStringLiteral("fr"); }

    // Null when the content has no shell, as on the login screen. Tests that sign out rely on
    // this.
    AppShell* shell() const { return qobject_cast<AppShell*>(m_app->content()->shell()); }

    // Flattens the sidebar into one list in which headings carry the prefix "# ". A single
    // comparison can thus check texts, order and the section each entry belongs to.
    QStringList sidebarLabels() const
    {
        QStringList labels;
        for (QWidget* child : shell()->sidebar()->findChildren<QWidget*>()) {
            // The two object names keep other child widgets out of the list. The text is then read
            // through the actual type, as a label or as a button.
            if (child->objectName() == u"sectionHeading" || child->objectName() == u"navTile")
                labels << (child->objectName() == u"sectionHeading" ? QStringLiteral("# ") : QString())
                              + (qobject_cast<QLabel*>(child) ? qobject_cast<QLabel*>(child)->text()
                                                              : qobject_cast<QPushButton*>(child)->text());
        }
        return labels;
    }

    QString m_adminId;
    // Declared before the window, so that reverse destruction order would also remove the window
    // first.
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<OstrelApp> m_app;
};

} // namespace

TEST_F(ShellTest, TheSidebarListsThePermittedEntriesOfTheEnabledModulesInTheirSections)
{
    startSignedIn();
    ASSERT_TRUE(shell());
    EXPECT_EQ(m_app->router().location(), QStringLiteral("/"));

    const QStringList admin = sidebarLabels();
    EXPECT_EQ(admin.first(), QStringLiteral("# GESTION"));
    EXPECT_TRUE(admin.contains(QStringLiteral("Réception")));
    EXPECT_FALSE(admin.contains(QStringLiteral("Délivrance")));  // pharmacy not enabled
    const qsizetype business = admin.indexOf(QStringLiteral("# MODULES MÉTIERS"));
    const qsizetype administration = admin.indexOf(QStringLiteral("# ADMINISTRATION"));
    // indexOf() gives -1 for a missing heading and 0 for the first place, which belongs to
    // GESTION. One check excludes both, and it keeps the comparisons below from passing on a -1.
    ASSERT_GT(business, 0);
    EXPECT_GT(administration, business);
    // Together with the next line this places the hotel entry inside the business section: after
    // its heading and before the following one.
    EXPECT_GT(admin.indexOf(QStringLiteral("Réception")), business);
    EXPECT_LT(admin.indexOf(QStringLiteral("Réception")), administration);
    saveScreenshot(m_app.get(), QStringLiteral("shell-fr.png"));

    // The same user with fewer rights: only the entries of those rights, and a section left
    // without entries loses its heading.
    narrowSession(*m_context, {QStringLiteral("sales.create"), QStringLiteral("sales.view"), QStringLiteral("hotel.view")});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The user was on "/" with full rights. With the narrowed ones the router has moved on to the
    // welcome page without being asked to.
    EXPECT_EQ(m_app->router().location(), QStringLiteral("/welcome"));
    // The exact list also shows that the administration heading is gone. The extra parentheses
    // keep the commas between the braces from splitting the macro's arguments.
    EXPECT_EQ(sidebarLabels(), (QStringList {QStringLiteral("# GESTION"), QStringLiteral("Caisse"), QStringLiteral("Ventes"),
                                             QStringLiteral("# MODULES MÉTIERS"), QStringLiteral("Réception"),
                                             QStringLiteral("Planning"), QStringLiteral("Réservations")}));

    m_app->router().go(QStringLiteral("/sales/history"));
    EXPECT_EQ(shell()->sidebar()->selectedPath(), QStringLiteral("/sales/history"));

    // A click selects the tile without leaving a focus frame on it.
    QPushButton* till = nullptr;
    // All tiles share one object name, so the path property tells them apart. Unlike the text, it
    // does not depend on the language.
    for (auto* tile : shell()->sidebar()->findChildren<QPushButton*>(QStringLiteral("navTile")))
        if (tile->property("path") == QStringLiteral("/sales"))
            till = tile;
    ASSERT_TRUE(till);
    QTest::mouseClick(till, Qt::LeftButton);
    EXPECT_EQ(m_app->router().location(), QStringLiteral("/sales"));
    EXPECT_FALSE(till->hasFocus());
}

TEST_F(ShellTest, LeavingAPageStopsWhatItStillReadsInTheBackground)
{
    startSignedIn();
    QWidget* home = shell()->page();
    ASSERT_TRUE(home);
    // A reading the page left started for itself, that would otherwise keep the connection.
    std::atomic<bool> started = false;
    // Set by the reading after `interrupted`, so once the test sees it true the value of
    // `interrupted` is final. These flags are atomic because the reading shares them with the
    // waiting test.
    std::atomic<bool> ended = false;
    std::atomic<bool> interrupted = false;
    bool calledBack = false;
    DatabaseConnection& connection = m_context->database().connection();
    // The page is passed as the owner of the reading, which ties the reading to the time the page
    // is shown.
    readInBackground(
        home,
        [&] {
            started = true;
            interrupted = readUntilStopped(connection);
            ended = true;
            return 0;
        },
        [&calledBack](int) { calledBack = true; }, [&calledBack](const QString&) { calledBack = true; });
    // Without this wait the page could be left before the reading had begun, and the test would
    // not show that a running one is stopped.
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));

    QPushButton* users = nullptr;
    for (auto* tile : shell()->sidebar()->findChildren<QPushButton*>(QStringLiteral("navTile")))
        if (tile->property("path") == QStringLiteral("/users"))
            users = tile;
    ASSERT_TRUE(users);
    // Tells later whether the page still exists, which a plain pointer could not do.
    const QPointer<QWidget> left(home);
    QTest::mouseClick(users, Qt::LeftButton);
    EXPECT_TRUE(qobject_cast<UsersPage*>(shell()->page()));
    // Without turning the event loop: the reading stops with the leaving itself, while the page
    // left still waits for its deletion.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ended && std::chrono::steady_clock::now() < guard)
        std::this_thread::yield();
    // The page is still alive here, so the reading was stopped by the navigation and not by the
    // page's destruction.
    EXPECT_TRUE(left);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(interrupted);
    // Deletes the page and then delivers whatever is still queued. A result or error on its way to
    // the page would arrive here, before the last check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_FALSE(calledBack);
}

// Adds only the language parameter, so the lock test runs once per language on the same fixture.
class ShellLockTest : public ShellTest, public ::testing::WithParamInterface<AppLanguage>
{
};

// The generator names the runs French and English, which makes a failing language recognisable in
// the test's name.
INSTANTIATE_TEST_SUITE_P(Languages, ShellLockTest, ::testing::Values(AppLanguage::fr, AppLanguage::en),
                         [](const auto& info) { return info.param == AppLanguage::en ? "English" : "French"; });

TEST_P(ShellLockTest, TheIdleLockCoversAnOpenDialogAndGivesItBackIntactOnlyOnTheRightPassword)
{
    // The language and the short timeout are set before the window exists, so the dialog and the
    // lock are built under both from the start.
    m_context->language().set(GetParam());
    m_context->setIdleTimeout(std::chrono::milliseconds(80));
    startSignedIn();
    m_app->router().go(QStringLiteral("/users"));
    auto* page = qobject_cast<UsersPage*>(shell()->page());
    ASSERT_TRUE(page);

    // The checks live in a callback that would be skipped if no dialog opened, and an ASSERT in it
    // leaves only the callback. This flag, set near its end, shows that it ran through.
    bool answered = false;
    // Has to be registered before the click that opens the dialog: the click returns only once the
    // dialog has closed.
    answerNextDialog([&](QWidget* dialog) {
        auto* form = qobject_cast<NewUserDialog*>(dialog);
        ASSERT_TRUE(form);
        QTest::keyClicks(form->fullNameField(), QStringLiteral("Awa Bello"));

        // No further input is sent, so the 80 ms timeout expires by itself. The five seconds are
        // only an upper limit for slow machines.
        ASSERT_TRUE(waitUntil([&] { return shell()->isLocked(); }, std::chrono::seconds(5)));
        LockScreen* lock = shell()->lockScreen();
        // The dialog is still open, running its own loop, under a cover that hides all of it.
        EXPECT_TRUE(form->isVisible());
        // Restricted to direct children, so that the cover found is the dialog's own and can be
        // compared with its full rectangle.
        auto* cover = form->findChild<QWidget*>(QStringLiteral("lockCover"), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(cover);
        EXPECT_TRUE(cover->isVisible());
        EXPECT_EQ(cover->geometry(), form->rect());
        // The lock has to be the active modal widget in place of the dialog, or input would still
        // go to the form.
        EXPECT_EQ(QApplication::activeModalWidget(), lock);
        EXPECT_TRUE(waitUntil([lock] { return lock->passwordField()->lineEdit()->hasFocus(); }, std::chrono::seconds(5)));
        saveScreenshot(form, QStringLiteral("lock-dialog-") + language() + QStringLiteral(".png"));
        saveScreenshot(lock, QStringLiteral("lock-shell-") + language() + QStringLiteral(".png"));

        // Nothing behind the cover can be reached, not even by events sent to it directly.
        QTest::keyClicks(form->fullNameField(), QStringLiteral("xyz"));
        QTest::keyClick(form, Qt::Key_Escape);
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->fullNameField()->text(), QStringLiteral("Awa Bello"));

        // A wrong password must leave the lock up and show its message. The expected text goes
        // through the translation, so the same line serves both languages.
        QTest::keyClicks(lock->passwordField()->lineEdit(), QStringLiteral("mauvais1"));
        QTest::keyClick(lock->passwordField()->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(shell()->isLocked());
        EXPECT_EQ(lock->errorText(), ::tr(QStringLiteral("Mot de passe incorrect.")));

        // Replaces the whole content, so nothing of the wrong attempt remains in front of the
        // right password.
        lock->passwordField()->setText(QStringLiteral("secret123"));
        QTest::mouseClick(lock->findChild<QPushButton*>(QStringLiteral("unlock")), Qt::LeftButton);
        EXPECT_FALSE(shell()->isLocked());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->fullNameField()->text(), QStringLiteral("Awa Bello"));
        EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("lockCover")));
        // The covers in the main window have to go as well, not just the one over the dialog.
        EXPECT_TRUE(m_app->findChildren<QWidget*>(QStringLiteral("lockCover")).isEmpty());
        EXPECT_EQ(QApplication::activeModalWidget(), form);
        // Typing goes on where it stopped.
        QTest::keyClicks(form->fullNameField(), QStringLiteral(" N."));
        EXPECT_EQ(form->fullNameField()->text(), QStringLiteral("Awa Bello N."));
        answered = true;
        // Ends the dialog's own loop, which lets the click that opened it return.
        form->reject();
    });
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    EXPECT_TRUE(answered);
}

TEST_F(ShellTest, SwitchingUserFromTheLockClosesTheOpenDialog)
{
    startSignedIn();
    m_app->router().go(QStringLiteral("/users"));
    auto* page = qobject_cast<UsersPage*>(shell()->page());
    ASSERT_TRUE(page);
    // Collects every result, not just the last one, so a dialog that finished twice would show up
    // as two entries.
    std::vector<int> outcomes;
    answerNextDialog([&](QWidget* dialog) {
        QObject::connect(qobject_cast<QDialog*>(dialog), &QDialog::finished,
                         [&outcomes](int result) { outcomes.push_back(result); });
        QTest::keyClicks(qobject_cast<NewUserDialog*>(dialog)->fullNameField(), QStringLiteral("Awa"));
        // Locks directly, as the idle delay plays no part in this test.
        shell()->lock();
        QTest::mouseClick(shell()->lockScreen()->findChild<QPushButton*>(QStringLiteral("switchUser")), Qt::LeftButton);
    });
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    // Closed once, as cancelled.
    EXPECT_EQ(outcomes, std::vector<int> { QDialog::Rejected });
    // The sign-out may complete only after the dialog has closed, so the login location is waited
    // for before the shell is expected to be gone.
    ASSERT_TRUE(waitUntil([&] { return m_app->router().location() == QStringLiteral("/login"); }));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(m_app->content()->shell());
    EXPECT_TRUE(m_app->findChildren<QWidget*>(QStringLiteral("lockCover")).isEmpty());
}

// The same way out with no dialog open: the location is expected right after the click, without
// waiting.
TEST_F(ShellTest, SwitchingUserFromTheLockLeadsToTheLoginScreen)
{
    startSignedIn();
    shell()->lock();
    QTest::mouseClick(shell()->lockScreen()->findChild<QPushButton*>(QStringLiteral("switchUser")), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_app->router().location(), QStringLiteral("/login"));
    EXPECT_FALSE(m_app->content()->shell());
}

TEST_F(ShellTest, TheLanguageSwitchRebuildsTheScreensAndKeepsThePlace)
{
    startSignedIn();
    // Builds a new button box on each call, because the button takes its text when it is created.
    // This checks the standard button texts that come with Qt, apart from the application's own.
    const auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    };
    EXPECT_TRUE(cancelText().contains(QStringLiteral("Annuler"))) << cancelText().toStdString();
    m_app->router().go(QStringLiteral("/sales/history"));
    m_context->language().set(AppLanguage::en);
    EXPECT_TRUE(cancelText().contains(QStringLiteral("Cancel"))) << cancelText().toStdString();
    // Removes the widgets queued for deletion by the switch, so the labels read below come from
    // the rebuilt sidebar.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_app->router().location(), QStringLiteral("/sales/history"));
    const QStringList labels = sidebarLabels();
    EXPECT_EQ(labels.first(), QStringLiteral("# MANAGEMENT"));
    EXPECT_TRUE(labels.contains(QStringLiteral("Front desk")));
    saveScreenshot(m_app.get(), QStringLiteral("shell-en.png"));
}

// Every route has its screen now: a reservation location opens the reservation screen, which
// says so when the reservation does not exist.
TEST_F(ShellTest, AReservationLocationOpensItsScreen)
{
    startSignedIn();
    // Takes only visible labels, so a message that exists on the page but stays hidden does not
    // count. The page is looked up on each call and therefore follows the navigation.
    const auto shownTexts = [this] {
        QStringList texts;
        for (QLabel* label : shell()->page()->findChildren<QLabel*>()) {
            if (label->isVisible())
                texts << label->text();
        }
        return texts;
    };
    // Pairs a location with the texts it must show, so another route can be covered by adding one
    // line to the list.
    struct Case {
        const char* location;
        QStringList texts;
    };
    const std::vector<Case> cases {
        { "/hotel/reservation/42", { "Réservation introuvable." } },
    };
    for (const Case& c : cases) {
        m_app->router().go(QString::fromUtf8(c.location));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // On failure the message lists the location and all visible texts, which shows what the
        // screen displayed instead.
        for (const QString& text : c.texts)
            EXPECT_TRUE(shownTexts().contains(text)) << c.location << " " << shownTexts().join(QStringLiteral(" | ")).toStdString();
    }
}
