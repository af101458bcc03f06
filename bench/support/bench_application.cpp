/*
 * Composes the whole application over a benchmark database whose open connection it takes over.
 * The folders are created before composing, and the session is set last because the notifier is
 * reached through the context that composing returns.
 */
#include "bench/support/bench_application.h"

#include "bench/support/bench_database.h"

#include "app/app_composition.h"
#include "core/providers/app_context.h"
#include "core/security/session_notifier.h"
#include "core/startup/app_directories.h"
#include "modules/modules.h"

std::unique_ptr<AppContext> composeBenchApplication(BenchDatabase& database, const QString& folder,
                                                    const AppSession& session)
{
    const AppDirectories directories(folder);
    directories.ensureCreated();
    std::unique_ptr<AppContext> context =
        composeApplication(database.releaseDatabase(), directories, std::nullopt, buildModuleRegistry(), true);
    context->sessionNotifier().setSession(session);
    return context;
}
