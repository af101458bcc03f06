// The session holder: what each operation leaves as the current and the last session, and when
// it tells its watchers.

#include "support/fixtures/accounts_test.h"

#include "core/security/session_notifier.h"
#include "features/establishments/establishment_service.h"

#include "core/database/generated/security_tables.h"
#include "core/database/generated/sync_tables.h"

#include <QSignalSpy>

namespace {

// Two accounts at m_shop, one per role, and a notifier wired to the fixture's real login and shop
// services. What the tests read back from the database is therefore what those services wrote, not
// what a fake was told.
class SessionNotifierTest : public AccountsTest
{
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        m_admin = addUser(QStringLiteral("admin"));
        link(m_admin, m_shop, m_adminRole, true);
        m_cashier = addUser(QStringLiteral("caisse"));
        link(m_cashier, m_shop, m_cashierRole, true);
        m_shops = std::make_unique<EstablishmentService>(*m_database);
        // The notifier reaches the services through these three callbacks. They capture the
        // fixture and dereference m_auth and m_shops at the time of each call, so both must be in
        // place before any test uses the notifier.
        m_notifier = std::make_unique<SessionNotifier>(SessionNotifier::Sources {
            .login = [this](const QString& identifier, const QString& password) { return m_auth->login(identifier, password); },
            .build = [this](const QString& userId, const std::optional<QString>& shopId) {
                return m_auth->buildSession(userId, shopId);
            },
            .recordShop = [this](const QString& deviceId, const QString& shopId) {
                m_shops->setDeviceEstablishment(deviceId, shopId);
            },
        });
    }

    // Copies of the accounts as they were created. The openFor test compares the stored row with
    // this one, field values included, so nothing in SetUp may change the account afterwards.
    User m_admin;
    User m_cashier;
    // Declared before m_notifier: members are destroyed in reverse order, so the notifier goes
    // before the service its recordShop callback uses.
    std::unique_ptr<EstablishmentService> m_shops;
    std::unique_ptr<SessionNotifier> m_notifier;
};

TEST_F(SessionNotifierTest, SwitchingShopRebuildsTheSessionAndRecordsTheComputersShop)
{
    m_notifier->switchTo(m_otherShop.id);  // no session: nothing happens
    EXPECT_FALSE(m_notifier->session().has_value());

    // SetUp links the admin to m_shop alone. Without this second link the switch below would be
    // refused, as the cashier's is at the end of the test.
    link(m_admin, m_otherShop, m_adminRole);
    m_notifier->login(QStringLiteral("admin"), QString::fromLatin1(password1));
    // Created after the login, so that the count of 1 below is the switch's own signal. A spy made
    // before the login would count 2.
    QSignalSpy changes(m_notifier.get(), &SessionNotifier::sessionChanged);
    m_notifier->switchTo(m_otherShop.id);
    ASSERT_TRUE(m_notifier->session().has_value());
    EXPECT_EQ(m_notifier->session()->establishment.id, m_otherShop.id);
    // Read from the device's row rather than from the session: this shows that the switch also
    // went through recordShop.
    EXPECT_EQ(m_database->devices().findById(m_device.id)->establishmentId, std::optional<QString>(m_otherShop.id));
    EXPECT_EQ(changes.count(), 1);

    // The cashier has no link to the other shop: refused, nothing recorded.
    m_notifier->login(QStringLiteral("caisse"), QString::fromLatin1(password1));
    // The admin's switch recorded m_otherShop for this computer. This allowed switch records
    // m_shop instead, so that the check after the refused one can tell "nothing recorded" from
    // "m_otherShop recorded again".
    m_notifier->switchTo(m_shop.id);
    EXPECT_THROW(m_notifier->switchTo(m_otherShop.id), BusinessException);
    EXPECT_EQ(m_notifier->session()->establishment.id, m_shop.id);
    EXPECT_EQ(m_database->devices().findById(m_device.id)->establishmentId, std::optional<QString>(m_shop.id));
}

TEST_F(SessionNotifierTest, StartsWithoutAnySession)
{
    EXPECT_FALSE(m_notifier->session().has_value());
    EXPECT_FALSE(m_notifier->lastSession().has_value());
}

TEST_F(SessionNotifierTest, LogoutClearsTheSessionButKeepsItAsTheLastOne)
{
    QSignalSpy changes(m_notifier.get(), &SessionNotifier::sessionChanged);

    // The account is named "admin": spaces around the identifier and its letter case do not matter
    // at login.
    m_notifier->login(QStringLiteral(" ADMIN "), QString::fromLatin1(password1));
    ASSERT_TRUE(m_notifier->session().has_value());
    EXPECT_EQ(m_notifier->session()->user.id, m_admin.id);
    ASSERT_TRUE(m_notifier->lastSession().has_value());
    EXPECT_EQ(m_notifier->lastSession()->user, m_notifier->session()->user);
    // One signal for the whole login, although both the current and the last session changed.
    EXPECT_EQ(changes.count(), 1);

    m_notifier->logout();
    EXPECT_FALSE(m_notifier->session().has_value());
    ASSERT_TRUE(m_notifier->lastSession().has_value());
    EXPECT_EQ(m_notifier->lastSession()->user.id, m_admin.id);
    // The last session is kept whole, permissions included, not just its user. The number is
    // exact, so a change in what the admin role grants must be followed here.
    EXPECT_EQ(m_notifier->lastSession()->permissions.size(), 186);
    EXPECT_EQ(changes.count(), 2);

    // A second logout still tells the watchers, and still keeps the last session.
    m_notifier->logout();
    EXPECT_EQ(changes.count(), 3);
    EXPECT_TRUE(m_notifier->lastSession().has_value());
}

TEST_F(SessionNotifierTest, ARefusedLoginLeavesBothSessionsAsTheyWere)
{
    m_notifier->login(QStringLiteral("admin"), QString::fromLatin1(password1));
    // Starts counting after the admin's login, so the 0 expected below covers the two refused
    // attempts and nothing else.
    QSignalSpy changes(m_notifier.get(), &SessionNotifier::sessionChanged);

    EXPECT_EQ(businessRefusalOf([&] { m_notifier->login(QStringLiteral("caisse"), QStringLiteral("mauvais1")); }),
              QStringLiteral("Identifiant ou mot de passe incorrect."));
    // The account is made inside the lambda and linked to no shop, so it exists but no session can
    // be built for it. The refusal here has nothing to do with a password.
    EXPECT_EQ(businessRefusalOf([&] { m_notifier->openFor(addUser(QStringLiteral("seul")).id); }),
              QStringLiteral("Aucun établissement n'est attribué à ce compte."));

    EXPECT_EQ(changes.count(), 0);
    ASSERT_TRUE(m_notifier->session().has_value());
    EXPECT_EQ(m_notifier->session()->user.id, m_admin.id);
    EXPECT_EQ(m_notifier->lastSession()->user.id, m_admin.id);
}

TEST_F(SessionNotifierTest, ASecondLoginReplacesTheOpenSession)
{
    m_notifier->login(QStringLiteral("admin"), QString::fromLatin1(password1));
    m_notifier->login(QStringLiteral("caisse"), QString::fromLatin1(password1));

    EXPECT_EQ(m_notifier->session()->user.id, m_cashier.id);
    EXPECT_EQ(m_notifier->session()->roleName, QStringLiteral("Caissier"));
    EXPECT_EQ(m_notifier->lastSession()->user.id, m_cashier.id);
}

TEST_F(SessionNotifierTest, OpenForHoldsTheUsersSessionWithoutPasswordStampOrAudit)
{
    QSignalSpy changes(m_notifier.get(), &SessionNotifier::sessionChanged);

    m_notifier->openFor(m_admin.id);

    ASSERT_TRUE(m_notifier->session().has_value());
    EXPECT_EQ(m_notifier->session()->user, m_admin);
    EXPECT_EQ(m_notifier->session()->establishment, m_shop);
    EXPECT_EQ(m_notifier->lastSession()->user, m_admin);
    EXPECT_EQ(changes.count(), 1);
    // Counts the whole table, so it also relies on SetUp writing no audit entry.
    EXPECT_EQ(count(QStringLiteral("audit_logs")), 0);
    // The stored row still equals the copy taken at creation, so opening the session left no stamp
    // on the account.
    EXPECT_EQ(*m_database->users().findById(m_admin.id), m_admin);
}

} // namespace
