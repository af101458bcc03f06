/*
 * Describes the route and builds its page on demand; the session is read at each build, so the
 * greeting takes the name held at that moment.
 */
#include "features/shell/shell_module.h"

#include "core/providers/app_context.h"
#include "core/security/session_notifier.h"
#include "features/shell/presentation/welcome_page.h"

ModuleRoute welcomeRoute()
{
    return {
        .path = QStringLiteral("/welcome"),
        .build = [](AppContext& context, const RouteMatch&, QWidget* parent) -> QWidget* {
            const auto& session = context.sessionNotifier().session();
            return new WelcomePage(session ? session->user.fullName : QString(), parent);
        },
    };
}
