// A second computer joining the account of a business already set up and synchronised on a
// first one, through the stand-in account server: the wizard's button, the join dialog and its
// refusals, the login screen afterwards, and a join left unfinished showing the wizard again.

#include "core/synchronization/sync_engine_test.h"

#include "support/wait.h"
#include "support/widget_test.h"

#include "app/app.h"
#include "app/app_composition.h"
#include "core/database/open_database_connection.h"
#include "core/database/reference_data_seeder.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "support/screenshots.h"
#include "core/providers/app_context.h"
#include "core/providers/configured_notifier.h"
#include "core/router/app_router.h"
#include "core/router/router_view.h"
#include "core/security/session_notifier.h"
#include "features/onboarding/presentation/join_account_dialog.h"
#include "features/onboarding/presentation/onboarding_page.h"
#include "modules/modules.h"
#include "shared/widgets/password_field.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace std::chrono_literals;

// Plays two computers in one process: the inherited fixture is the first, and a second context
// with its own folder, database and key is the one that joins, both facing the same account
// server. firstComputerOnline() has to run before a join, because joining receives what the first
// computer has sent. The tests then go through the wizard's button or open the dialog directly,
// and look at the second context to see whether it became configured. One test needs no server
// exchange and alters the first computer's database instead.
constexpr const char* secondKey = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

class JoinAccountTest : public SyncEngineTest
{
protected:
    // The order matters: the folders exist before the database is opened in them, the reference
    // data is seeded before the application is composed, and the composition then takes the
    // database over.
    void SetUp() override
    {
        SyncEngineTest::SetUp();
        useApplicationTheme();
        ASSERT_TRUE(m_secondFolder.isValid());
        const AppDirectories second(m_secondFolder.path());
        second.ensureCreated();
        auto database = std::make_unique<AppDatabase>(openDatabaseConnection(second, QString::fromLatin1(secondKey)));
        ReferenceDataSeeder(*database, m_registry).run();
        m_second = composeApplication(std::move(database), second, QString::fromLatin1(secondKey), buildModuleRegistry(), false);
    }

    // The window uses the context, so it goes first. Widgets waiting for deletion are flushed in
    // between, while the context they may refer to is still alive.
    void TearDown() override
    {
        m_app.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_second.reset();
    }

    // The first computer set up, linked and synchronised once.
    void firstComputerOnline()
    {
        // The final synchronisation is what puts the business on the server; without it, a joining
        // computer would find an account with no establishment.
        setUpComputer();
        connectComputer();
        service().syncNow();
    }

    // Builds a new window over the second context and returns its wizard, or null when the
    // application shows something else, so callers assert the result.
    OnboardingPage* showWizard()
    {
        m_app = std::make_unique<OstrelApp>(*m_second);
        m_app->resize(1280, 800);
        m_app->show();
        // Pages already replaced during start-up are destroyed here, so the search below cannot
        // return one of them.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_app->findChild<OnboardingPage*>();
    }

    // The password is always the right one, so a refusal comes from one of the three values passed
    // in. The button for another server is pressed before its address is typed.
    static void fill(JoinAccountDialog& dialog, const QString& name, const QString& email, const QString& address)
    {
        dialog.nameField()->setText(name);
        dialog.emailField()->setText(email);
        dialog.passwordField()->setText(accountPassword);
        QTest::mouseClick(dialog.otherServerButton(), Qt::LeftButton);
        dialog.serverField()->setText(address);
    }

    // Declared first and so destroyed last, after the context whose database lies in this folder.
    QTemporaryDir m_secondFolder;
    std::unique_ptr<AppContext> m_second;
    std::unique_ptr<OstrelApp> m_app;
};

TEST_F(JoinAccountTest, TheWizardsButtonJoinsTheAccountAndTheFirstComputersAdministratorSignsInAtTheLogin)
{
    firstComputerOnline();
    OnboardingPage* wizard = showWizard();
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(wizard->joinButton());
    EXPECT_EQ(wizard->joinButton()->text(), ::tr(QStringLiteral("Rejoindre un compte existant")));

    // Set by the handler, so the test fails if the button opened no dialog at all.
    bool shown = false;
    // Installed before the click, because the wizard's button returns only once the dialog has
    // closed; code placed after the click would come too late to fill it in.
    answerNextDialog([&](QWidget* opened) {
        auto* dialog = qobject_cast<JoinAccountDialog*>(opened);
        ASSERT_TRUE(dialog);
        shown = true;
        EXPECT_EQ(dialog->width(), 520);
        EXPECT_FALSE(dialog->nameField()->text().isEmpty());
        fill(*dialog, QStringLiteral("Caisse 2"), accountEmail, m_server->origin());
        QTest::mouseClick(dialog->joinButton(), Qt::LeftButton);
        // The join goes on in the background, so the busy state and the locked cancel button can
        // be seen straight after the click.
        EXPECT_TRUE(dialog->isBusy());
        EXPECT_TRUE(dialog->busyLabel()->isVisible());
        EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    });
    QTest::mouseClick(wizard->joinButton(), Qt::LeftButton);
    EXPECT_TRUE(shown);
    // Checked without waiting: the dialog closed because the join had ended, and by then the
    // computer must already count as configured.
    EXPECT_TRUE(m_second->configured().isConfigured());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_app->router().matchedLocation(), QStringLiteral("/login"));

    // This user was created on the first computer only, so a successful login here shows that the
    // accounts came over with the join.
    m_second->sessionNotifier().login(QStringLiteral("awa.admin"), QStringLiteral("secret123"));
    ASSERT_TRUE(m_second->sessionNotifier().session());
    EXPECT_EQ(m_second->sessionNotifier().session()->user.username, QStringLiteral("awa.admin"));
}

TEST_F(JoinAccountTest, EachRefusalStaysInTheDialogWithItsMessageAndCancelReturnsFalse)
{
    firstComputerOnline();
    // A valid account that no computer has ever synchronised: its sign-in passes and the join
    // fails afterwards, for want of an establishment.
    m_server->addAccount(QStringLiteral("vide@exemple.cm"), accountPassword, QStringLiteral("Sans données"));
    struct Case {
        const char* what;
        QString name;
        QString email;
        QString address;
        QString message;
    };
    const std::vector<Case> cases = {
        { "empty name", QStringLiteral("  "), accountEmail, m_server->origin(),
          QStringLiteral("Donnez un nom à ce poste (ex. Caisse 2).") },
        { "empty e-mail", QStringLiteral("Caisse 2"), QString(), m_server->origin(),
          QStringLiteral("Saisissez l'e-mail et le mot de passe de votre compte OStrel.") },
        { "plain http to another computer", QStringLiteral("Caisse 2"), accountEmail, QStringLiteral("http://192.0.2.10:8080"),
          QStringLiteral("Connexion non chiffrée refusée : l'adresse du serveur doit commencer par https://.") },
        { "no establishment received", QStringLiteral("Caisse 2"), QStringLiteral("vide@exemple.cm"), m_server->origin(),
          QStringLiteral("Les données de l'entreprise n'ont pas pu être reçues. Réessayez.") },
    };
    QWidget parent;
    // The dialog is rebuilt for each case, so no error text or typed value is carried over from
    // the one before.
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.what);
        JoinAccountDialog dialog(m_second->service<SyncService>(), &parent);
        dialog.show();
        fill(dialog, tried.name, tried.email, tried.address);
        QTest::mouseClick(dialog.joinButton(), Qt::LeftButton);
        // Some refusals can be decided from the fields alone, but the last case needs an exchange
        // with the server, hence the long limit.
        ASSERT_TRUE(waitUntil([&] { return !dialog.isBusy(); }, 60s));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.errorText(), ::tr(tried.message));
        // All four fields keep what was typed, blanks included, so the user corrects one value
        // instead of starting again.
        EXPECT_EQ(dialog.nameField()->text(), tried.name);
        EXPECT_EQ(dialog.emailField()->text(), tried.email);
        EXPECT_EQ(dialog.passwordField()->text(), accountPassword);
        EXPECT_EQ(dialog.serverField()->text(), tried.address);
        EXPECT_TRUE(dialog.joinButton()->isEnabled());
    }

    answerNextDialog([](QWidget* opened) {
        // A click outside the dialog leaves it open.
        QTest::mouseClick(opened->parentWidget() ? opened->parentWidget() : opened, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_TRUE(opened->isVisible());
        QTest::mouseClick(qobject_cast<JoinAccountDialog*>(opened)->cancelButton(), Qt::LeftButton);
    });
    EXPECT_FALSE(showJoinAccountDialog(m_second->service<SyncService>(), &parent));
    // Covers the four refusals as well as the cancel: even the account that signed in without data
    // has left the computer unconfigured.
    EXPECT_FALSE(m_second->configured().isConfigured());
}

// Being configured takes both an organisation and a device row marked as current. Clearing the
// mark leaves the first without the second, which must bring the wizard back.
TEST_F(JoinAccountTest, AnOrganisationWithoutThisComputersRowIsNotAConfiguredComputer)
{
    setUpComputer();
    EXPECT_TRUE(setupService().isConfigured());
    // What a join interrupted after its first pages leaves: the business, not this computer.
    m_database->customStatement(QStringLiteral("UPDATE devices SET is_current = 0"));
    EXPECT_FALSE(setupService().isConfigured());
    // A second set-up over it is still refused.
    EXPECT_THROW(setupService().setup(wizardRequest()), BusinessException);
}

} // namespace

namespace {

TEST_F(JoinAccountTest, Pictures)
{
    firstComputerOnline();
    m_server->addAccount(QStringLiteral("vide@exemple.cm"), accountPassword, QStringLiteral("Sans données"));
    // The window is rebuilt for each language, after the change, so that its texts are created in
    // that language.
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::en ? QStringLiteral("-en.png") : QStringLiteral("-fr.png");
        ASSERT_TRUE(showWizard());
        saveScreenshot(m_app.get(), QStringLiteral("wizard-join-button") + suffix);

        {
            // An account without data: busy while the join runs, then its error line.
            JoinAccountDialog dialog(m_second->service<SyncService>(), m_app.get());
            dialog.show();
            fill(dialog, QStringLiteral("Caisse 2"), QStringLiteral("vide@exemple.cm"), m_server->origin());
            QTest::mouseClick(dialog.joinButton(), Qt::LeftButton);
            // Must hold before the picture is taken; the answer is handled by the event loop,
            // which the wait below runs.
            ASSERT_TRUE(dialog.isBusy());
            saveScreenshot(&dialog, QStringLiteral("join-dialog-busy") + suffix);
            ASSERT_TRUE(waitUntil([&] { return !dialog.isBusy(); }, 60s));
            saveScreenshot(&dialog, QStringLiteral("join-dialog-error") + suffix);
            dialog.reject();
        }
        // The dialog lives on the stack with this window as its parent. Its block has ended by
        // now, so the window does not try to delete it.
        m_app.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    I18n::setCurrent(AppLanguage::fr);
}

} // namespace
