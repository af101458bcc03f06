// The run's synchronisation controller in the whole application: nothing before sign-in, built
// when the shell first shows (starting its automatic runs), kept when the shell is rebuilt, and
// the top bar's chip after a failed run.

#include "support/database_test.h"
#include "support/installation.h"
#include "support/loopback/loopback_account_server.h"
#include "support/sessions.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "app/app.h"
#include "app/app_composition.h"
#include "core/modules/module_registry.h"
#include "core/providers/app_context.h"
#include "core/router/router_view.h"
#include "core/security/session_notifier.h"
#include "core/synchronization/sync_service.h"
#include "features/backup/data/cloud_service.h"
#include "features/shell/presentation/app_shell.h"
#include "features/sync/application/sync_controller.h"
#include "modules/modules.h"

#include <QApplication>
#include <QToolButton>

namespace {

using namespace std::chrono_literals;

// Composes the whole application over a temporary database and a loopback account server, then
// follows one SyncController through sign-in, a shell rebuild and a failing run. The controller is
// taken from the context once and read by reference to the end, so the shell has to work with that
// same instance for its state to change here. Deferred deletions are flushed after each change of
// screen, so that replaced widgets are gone before the new ones are looked up.
class SyncShellTest : public DatabaseTest
{
};

TEST_F(SyncShellTest, TheShellFirstShownAfterSignInBuildsTheControllerWhoseFirstAutomaticRunFollows)
{
    useApplicationTheme();
    LoopbackAccountServer server;
    server.addAccount(QStringLiteral("awa@boutique-awa.cm"), QStringLiteral("Compte-en-ligne-42"), QStringLiteral("Boutique Awa"));
    const ModuleRegistry registry = buildModuleRegistry();
    // Has to run before composeApplication, which takes m_database by move. The id it returns
    // opens the session later.
    const QString adminId = setUpInstallation(*m_database, registry);
    std::unique_ptr<AppContext> context =
        composeApplication(std::move(m_database), directories(), QString::fromLatin1(key), registry, true);
    // Connected before the shell exists, so that the first state the controller publishes already
    // reads as connected.
    context->service<SyncService>().connect(QStringLiteral("awa@boutique-awa.cm"), QStringLiteral("Compte-en-ligne-42"),
                                             server.origin());
    // Registered before the first service<SyncController>() call, so that these intervals apply.
    // The first run comes after 300 ms, and the one-hour period keeps a second automatic run out
    // of the waits below, which last 60 s at most.
    context->provide<SyncController>([](AppContext& c) {
        return std::make_unique<SyncController>(
            SyncController::Sources { .sync = c.service<SyncService>(), .cloud = c.service<CloudService>(),
                                      .signedIn = [&c] { return c.sessionNotifier().session().has_value(); } },
            SyncIntervals { .firstDelay = 300ms, .period = 1h });
    });
    SyncController& controller = context->service<SyncController>();

    auto app = std::make_unique<OstrelApp>(*context);
    app->resize(1366, 800);
    app->show();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(controller.state());

    seedSession(*context, adminId);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(qobject_cast<AppShell*>(app->content()->shell()));
    ASSERT_TRUE(controller.state());
    EXPECT_TRUE(controller.state()->config.connected());
    EXPECT_FALSE(controller.state()->lastResult);
    // Both conditions are needed: the state copied next must belong to a finished run, or it could
    // still change by itself.
    ASSERT_TRUE(waitUntil([&] { return controller.state()->lastResult.has_value() && !controller.state()->running; }, 60s));

    // A rebuilt shell (the language switch) takes the same controller as it stands.
    const SyncState before = *controller.state();
    app->rebuild();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(qobject_cast<AppShell*>(app->content()->shell()));
    EXPECT_EQ(*controller.state(), before);

    // The top bar says when the last run failed, with its reason.
    auto* chip = app->findChild<QToolButton*>(QStringLiteral("syncStatusChip"));
    ASSERT_TRUE(chip);
    // isHidden() reads the chip's own flag, whatever the visibility of its parents.
    EXPECT_TRUE(chip->isHidden());
    server.planAnswer(QStringLiteral("pull"), { .status = 500 });
    // lastResult still holds the first run's result, so the callback is what marks the end of this
    // run.
    bool ended = false;
    controller.syncNow(true, [&](const std::optional<SyncResult>&, const QString&) { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return ended; }, 60s));
    EXPECT_FALSE(chip->isHidden());
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Le serveur OStrel a rencontré une erreur (500). Réessayez plus tard."));

    // The application was built on a reference to the context, so it goes first, with its deferred
    // deletions, while the context is still alive.
    app.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    context.reset();
}

} // namespace
