// Where the guard sends each location, by set-up state, session, rights and enabled modules.

#include "core/router/route_guard.h"
#include "core/security/app_session.h"
#include "modules/modules.h"

#include <gtest/gtest.h>

namespace {

AppSession sessionWith(const QStringList& permissions)
{
    AppSession session;
    session.user.fullName = QStringLiteral("Awa Diallo");
    for (const QString& code : permissions)
        session.permissions.insert(code);
    return session;
}

const QSet<QString> allModules = [] {
    QSet<QString> codes;
    const ModuleRegistry registry = buildModuleRegistry();
    for (const ModulePointer& module : registry.all())
        codes.insert(module->id());
    return codes;
}();

} // namespace

TEST(RouteGuard, FollowsItsRulesInOrder)
{
    const ModuleRegistry registry = buildModuleRegistry();
    const AppSession everything = sessionWith(registry.permissionCatalog());
    const AppSession noDashboard = sessionWith({QStringLiteral("sales.view"), QStringLiteral("hotel.view")});
    QSet<QString> withoutHotel = allModules;
    withoutHotel.remove(QStringLiteral("hotel"));

    const struct {
        bool configured;
        const AppSession* session;
        std::optional<QSet<QString>> enabled;
        QString location;
        std::optional<QString> target;
    } cases[] = {
        // Not set up: everything leads to the wizard.
        {false, nullptr, std::nullopt, QStringLiteral("/"), QStringLiteral("/onboarding")},
        {false, nullptr, std::nullopt, QStringLiteral("/login"), QStringLiteral("/onboarding")},
        {false, &everything, allModules, QStringLiteral("/sales"), QStringLiteral("/onboarding")},
        {false, nullptr, std::nullopt, QStringLiteral("/onboarding"), std::nullopt},
        // Set up, nobody signed in: the login screen.
        {true, nullptr, QSet<QString>(), QStringLiteral("/welcome"), QStringLiteral("/login")},
        {true, nullptr, QSet<QString>(), QStringLiteral("/onboarding"), QStringLiteral("/login")},
        {true, nullptr, QSet<QString>(), QStringLiteral("/login"), std::nullopt},
        // Signed in: the two entry pages lead home.
        {true, &everything, allModules, QStringLiteral("/login"), QStringLiteral("/")},
        {true, &everything, allModules, QStringLiteral("/onboarding"), QStringLiteral("/")},
        {true, &everything, allModules, QStringLiteral("/"), std::nullopt},
        // Enabled modules not known yet: anything passes.
        {true, &noDashboard, std::nullopt, QStringLiteral("/hotel"), std::nullopt},
        // Without the dashboard right, home is the welcome page.
        {true, &noDashboard, allModules, QStringLiteral("/"), QStringLiteral("/welcome")},
        {true, &noDashboard, allModules, QStringLiteral("/welcome"), std::nullopt},
        // The longest covering entry governs: the history needs sales.view, the rest of /sales sales.create.
        {true, &noDashboard, allModules, QStringLiteral("/sales/history"), std::nullopt},
        {true, &noDashboard, allModules, QStringLiteral("/sales/history/42"), std::nullopt},
        {true, &noDashboard, allModules, QStringLiteral("/sales"), QStringLiteral("/")},
        {true, &noDashboard, allModules, QStringLiteral("/sales/other"), QStringLiteral("/")},
        // A module that is not enabled is refused even with its right.
        {true, &noDashboard, withoutHotel, QStringLiteral("/hotel"), QStringLiteral("/")},
        {true, &noDashboard, allModules, QStringLiteral("/hotel/reservation/7"), std::nullopt},
        // No entry covers it: passes (and ends on the router's unmatched page).
        {true, &noDashboard, allModules, QStringLiteral("/nowhere"), std::nullopt},
    };
    for (const auto& c : cases) {
        const GuardState state {.configured = c.configured, .session = c.session, .enabledModules = c.enabled};
        EXPECT_EQ(guardLocation(registry, state, c.location), c.target)
            << c.location.toStdString() << " configured=" << c.configured << " session=" << (c.session != nullptr);
    }
}

TEST(RouteGuard, GoverningEntryIsTheLongestCoveringPath)
{
    const ModuleRegistry registry = buildModuleRegistry();
    EXPECT_EQ(governingEntry(registry, QStringLiteral("/sales/history"))->item.permission, QStringLiteral("sales.view"));
    EXPECT_EQ(governingEntry(registry, QStringLiteral("/sales/x"))->item.permission, QStringLiteral("sales.create"));
    EXPECT_EQ(governingEntry(registry, QStringLiteral("/hotel/reservation/1"))->moduleCode, QStringLiteral("hotel"));
    EXPECT_FALSE(governingEntry(registry, QStringLiteral("/welcome")));
}
