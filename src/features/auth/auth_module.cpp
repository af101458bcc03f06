/*
 * Ties the path "/login" to a builder that makes a new LoginPage per call.
 */
#include "features/auth/auth_module.h"

#include "features/auth/presentation/login_page.h"

ModuleRoute loginRoute()
{
    return {
        .path = QStringLiteral("/login"),
        .build = [](AppContext& context, const RouteMatch&, QWidget* parent) -> QWidget* { return new LoginPage(context, parent); },
    };
}
