// The session's permission check.

#include "core/errors/failures.h"
#include "core/security/app_session.h"

#include <gtest/gtest.h>

namespace {

// Codes are compared whole and with their case: neither a module name alone nor a wildcard grants
// anything.
TEST(AppSession, GrantsExactlyTheCodesOfItsSet)
{
    AppSession session;
    // perm joins its two parts with a dot, giving the "sales.create" checked below.
    session.permissions = { perm(QStringLiteral("sales"), QStringLiteral("create")), QStringLiteral("reports.view") };
    session.organization.currencyCode = QStringLiteral("EUR");

    EXPECT_TRUE(session.can(QStringLiteral("sales.create")));
    EXPECT_FALSE(session.can(QStringLiteral("Sales.create")));
    EXPECT_FALSE(session.can(QStringLiteral("sales")));
    EXPECT_FALSE(session.can(QStringLiteral("sales.*")));
    EXPECT_NO_THROW(session.require(QStringLiteral("reports.view")));
    try {
        // The refusal carries the missing code both by itself and inside the message shown to the
        // user.
        session.require(QStringLiteral("users.create"));
        ADD_FAILURE() << "a code outside the set must be refused";
    } catch (const PermissionDeniedException& refusal) {
        EXPECT_EQ(refusal.message(), QStringLiteral("Action non autorisée (users.create)."));
        EXPECT_EQ(refusal.permissionCode(), QStringLiteral("users.create"));
    }
    // The decimals follow from the organisation's currency code: two for EUR.
    EXPECT_EQ(session.currency().decimals, 2);
}

} // namespace
