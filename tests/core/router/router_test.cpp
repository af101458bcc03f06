/*
 * Checks how a location is split and matched against a route pattern, and how the router applies
 * the guard to navigations and refreshes. In the router tests a lambda hands the router a copy of
 * a local GuardState, so a change to that state moves nothing until the next go or refresh. One
 * test walks from set-up through sign-in to sign-out; the other adds a leave check and shows when
 * it is consulted.
 */
#include "core/router/app_router.h"
#include "core/router/route_location.h"
#include "core/security/app_session.h"
#include "modules/modules.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

TEST(RouteLocation, SplitsPathAndQueryAndMatchesParameters)
{
    // Both %20 and + decode to a space, and a name without "=" is still present in the query.
    const ParsedLocation parsed = parseLocation(QStringLiteral("/purchases?supplier=a%20b&draft&x=1+2"));
    EXPECT_EQ(parsed.path, QStringLiteral("/purchases"));
    EXPECT_EQ(parsed.query.value(QStringLiteral("supplier")), QStringLiteral("a b"));
    EXPECT_TRUE(parsed.query.contains(QStringLiteral("draft")));
    EXPECT_EQ(parsed.query.value(QStringLiteral("x")), QStringLiteral("1 2"));
    EXPECT_EQ(parseLocation(QString()).path, QStringLiteral("/"));

    // The path is cut into segments before decoding: r%2F1 is one segment and gives "r/1". Decoded
    // first, it would become two segments and no longer fit the pattern.
    EXPECT_EQ(matchPattern(QStringLiteral("/hotel/reservation/:id"), QStringLiteral("/hotel/reservation/r%2F1"))
                  ->value(QStringLiteral("id")),
              QStringLiteral("r/1"));
    // An empty last segment does not fill a parameter, and a pattern has to cover the whole path,
    // not just its beginning.
    EXPECT_FALSE(matchPattern(QStringLiteral("/hotel/reservation/:id"), QStringLiteral("/hotel/reservation/")));
    EXPECT_FALSE(matchPattern(QStringLiteral("/sales"), QStringLiteral("/sales/history")));
    EXPECT_TRUE(matchPattern(QStringLiteral("/"), QStringLiteral("/")));
}

TEST(AppRouter, GuardsEveryNavigationAndEachRefresh)
{
    const ModuleRegistry registry = buildModuleRegistry();
    GuardState state;
    // The state is captured by reference and read at each call, so it is declared before the
    // router and outlives it.
    AppRouter router(registry, [&state] { return state; },
                     {{QStringLiteral("/onboarding"), {}, false}, {QStringLiteral("/login"), {}, false},
                      {QStringLiteral("/sales"), {}, true}});
    QSignalSpy navigations(&router, &AppRouter::navigated);

    router.go(QStringLiteral("/"));
    EXPECT_EQ(router.location(), QStringLiteral("/onboarding"));

    state.configured = true;
    router.refresh();
    EXPECT_EQ(router.location(), QStringLiteral("/login"));
    // The count covers refresh calls only; the earlier go is not in it.
    EXPECT_EQ(router.refreshCount(), 1);

    AppSession session;
    session.permissions = {QStringLiteral("sales.create")};
    // The state holds a bare pointer, so the session must stay alive as long as the router may
    // consult the guard.
    state.session = &session;
    state.enabledModules = QSet<QString> {QStringLiteral("sales")};
    // One refresh follows the whole chain of redirects: /login leads to /, and / leads on to
    // /welcome.
    router.refresh();
    EXPECT_EQ(router.location(), QStringLiteral("/welcome"));  // "/" is refused: no dashboard right

    router.go(QStringLiteral("/sales?customer=7"));
    EXPECT_EQ(router.matchedLocation(), QStringLiteral("/sales"));
    ASSERT_TRUE(router.currentRoute());
    EXPECT_EQ(router.currentMatch().queryParameter(QStringLiteral("customer")), QStringLiteral("7"));

    router.refresh();  // nothing changed: no new navigation
    // The count is taken after one refresh has settled, so the comparison measures the second
    // refresh alone.
    const int before = int(navigations.count());
    router.refresh();
    EXPECT_EQ(navigations.count(), before);

    state.session = nullptr;
    router.refresh();
    EXPECT_EQ(router.location(), QStringLiteral("/login"));
    // Signed out, even a path without a route ends at the login screen, because the guard rules
    // before the route matters.
    router.go(QStringLiteral("/nowhere"));
    EXPECT_EQ(router.location(), QStringLiteral("/login"));
}

TEST(AppRouter, AsksThePageShownBeforeLeavingItButNotOnARefresh)
{
    const ModuleRegistry registry = buildModuleRegistry();
    GuardState state;
    state.configured = true;
    AppSession session;
    session.permissions = {QStringLiteral("sales.create"), QStringLiteral("sales.view")};
    state.session = &session;
    state.enabledModules = QSet<QString> {QStringLiteral("sales")};
    AppRouter router(registry, [&state] { return state; },
                     {{QStringLiteral("/login"), {}, false}, {QStringLiteral("/sales"), {}, true},
                      {QStringLiteral("/sales/history"), {}, true}});
    router.go(QStringLiteral("/sales"));
    ASSERT_EQ(router.location(), QStringLiteral("/sales"));

    bool mayLeave = false;
    QStringList asked;
    // The check receives the location asked for and records it, so the test can tell a refusal
    // from a question never put.
    router.setLeaveCheck([&](const QString& next) {
        asked << next;
        return mayLeave;
    });
    router.go(QStringLiteral("/sales/history"));
    EXPECT_EQ(router.location(), QStringLiteral("/sales")) << "left although the page said no";
    router.go(QStringLiteral("/sales?customer=7"));  // the same page with another query: not a leave
    EXPECT_EQ(router.location(), QStringLiteral("/sales?customer=7"));
    mayLeave = true;
    router.go(QStringLiteral("/sales/history"));
    EXPECT_EQ(router.location(), QStringLiteral("/sales/history"));
    // Two questions for three navigations: the refused one and the allowed one. The change of
    // query between them asked nothing.
    EXPECT_EQ(asked, (QStringList {QStringLiteral("/sales/history"), QStringLiteral("/sales/history")}));

    // A redirect of the guard (signed out) leaves no choice and asks nothing.
    mayLeave = false;
    state.session = nullptr;
    router.refresh();
    EXPECT_EQ(router.location(), QStringLiteral("/login"));
    EXPECT_EQ(asked.size(), 2);
}
