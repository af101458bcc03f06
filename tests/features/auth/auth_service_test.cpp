// Signing in and building sessions: how an identifier finds its account, what each refusal
// writes, what a successful login stamps, which shop a session opens and which rights it holds.

#include "support/fixtures/accounts_test.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/utils/ids.h"

#include <QDateTime>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Calls AuthService directly, without any screen, and checks both what it returns and what it
// leaves in the database. Each test starts from an active administrator linked to m_shop and adds
// the accounts, links and roles it needs; raw SQL produces states such as deleted rows or a
// damaged device table. Outcomes fall into three kinds: a session, a business refusal with a
// French message for the user, and a state error for data that should not occur. Since audit_logs
// starts empty, a count of zero or one tells exactly what an attempt wrote.
const QString wrongCredentials = QStringLiteral("Identifiant ou mot de passe incorrect.");

class AuthServiceTest : public AccountsTest
{
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        // The row is kept as inserted. Later tests compare it whole with the stored one, so that a
        // write to any column is noticed.
        m_admin = addUser(QStringLiteral("admin"));
        link(m_admin, m_shop, m_adminRole, true);
    }

    // Permissions are compared as sets, so the catalogue's order and the order in which a role's
    // rows are read do not matter.
    QSet<QString> catalogSet() const
    {
        const QStringList catalog = m_registry.permissionCatalog();
        return QSet<QString>(catalog.begin(), catalog.end());
    }

    User m_admin;
};

TEST_F(AuthServiceTest, LoginFindsTheAccountOfTheTrimmedLowerCasedIdentifier)
{
    // Leading spaces, the trailing space and tab, and the capital all have to go for this to match
    // the stored name "admin". The password is passed as it is.
    const AppSession session = m_auth->login(QStringLiteral("  Admin \t"), QString::fromLatin1(password1));

    EXPECT_EQ(session.user.id, m_admin.id);
    EXPECT_EQ(session.organization, m_organization);
    EXPECT_EQ(session.establishment, m_shop);
    EXPECT_EQ(session.roleName, QStringLiteral("Administrateur"));
    EXPECT_EQ(session.deviceId, m_device.id);
    EXPECT_EQ(session.deviceShortCode, QStringLiteral("P01"));

    // One "login" entry with the new session's context.
    const std::vector<AuditLog> rows = auditRows();
    // A fatal check, since the lines below index the first row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].action, QStringLiteral("login"));
    EXPECT_EQ(rows[0].entityType, QStringLiteral("user"));
    EXPECT_EQ(rows[0].entityId, m_admin.id);
    EXPECT_EQ(rows[0].organizationId, m_organization.id);
    EXPECT_EQ(rows[0].establishmentId, m_shop.id);
    EXPECT_EQ(rows[0].userId, m_admin.id);
    EXPECT_EQ(rows[0].deviceId, m_device.id);
    EXPECT_EQ(rows[0].newValues, std::nullopt);
}

TEST_F(AuthServiceTest, ALoginRunsOnAWorkerThreadAsOnTheInterfaceThread)
{
    // The login screen may keep the bcrypt check off the interface thread.
    const AppSession session =
        QtConcurrent::run([this] { return m_auth->login(QStringLiteral("admin"), QString::fromLatin1(password1)); })
            .result();

    // result() has blocked until the worker was done, so the reads below do not race with its
    // writes.
    EXPECT_EQ(session.user.id, m_admin.id);
    EXPECT_TRUE(m_database->users().findById(m_admin.id)->lastLoginAt.has_value());
    ASSERT_EQ(auditRows().size(), 1u);
    EXPECT_EQ(auditRows()[0].action, QStringLiteral("login"));
}

TEST_F(AuthServiceTest, UnknownIdentifierReadsLikeAWrongPasswordButOnlyTheLatterIsAudited)
{
    // This account has a shop link, so its refusal below can come only from the deletion and not
    // from the lack of a shop.
    const User removed = addUser(QStringLiteral("parti"));
    link(removed, m_shop, m_cashierRole);
    m_database->customStatement(QStringLiteral("UPDATE users SET deleted_at = '2024-01-01T00:00:00Z' WHERE id = ?"),
                                { removed.id });

    struct Case {
        const char* label;
        QString identifier;
        QString password;
    };
    const std::vector<Case> unknown {
        { "no such identifier", QStringLiteral("personne"), QString::fromLatin1(password1) },
        { "empty identifier", QString(), QString::fromLatin1(password1) },
        { "a deleted account", QStringLiteral("parti"), QString::fromLatin1(password1) },
        { "inner spaces are kept", QStringLiteral("ad min"), QString::fromLatin1(password1) },
    };
    // Both refusals run one password check, so their times tell nothing apart (the benchmark
    // measures them).
    for (const Case& c : unknown) {
        SCOPED_TRACE(c.label);
        // The counter is cumulative, so each attempt is measured as a difference from the value
        // just before it.
        const quint64 checks = PasswordHasher::verificationCount();
        EXPECT_EQ(businessRefusalOf([&] { m_auth->login(c.identifier, c.password); }), wrongCredentials);
        // One check must run even when there is no account to take a hash from. Returning early
        // for an unknown identifier would make that answer faster and reveal which names exist.
        EXPECT_EQ(PasswordHasher::verificationCount() - checks, 1u);
        EXPECT_EQ(count(QStringLiteral("audit_logs")), 0);
    }

    const quint64 checks = PasswordHasher::verificationCount();
    EXPECT_EQ(businessRefusalOf([&] { m_auth->login(QStringLiteral("admin"), QStringLiteral("secret124")); }), wrongCredentials);
    EXPECT_EQ(PasswordHasher::verificationCount() - checks, 1u);
    // Here the account is known, so the failure can be filed under its organisation and point to
    // it as the entity.
    const std::vector<AuditLog> rows = auditRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].action, QStringLiteral("login_failed"));
    EXPECT_EQ(rows[0].entityType, QStringLiteral("user"));
    EXPECT_EQ(rows[0].entityId, m_admin.id);
    EXPECT_EQ(rows[0].organizationId, m_organization.id);
    // Shop, user and device stay empty because the attempt never reached a session. The account
    // that was tried is named by entityId alone.
    EXPECT_EQ(rows[0].establishmentId, std::nullopt);
    EXPECT_EQ(rows[0].userId, std::nullopt);
    EXPECT_EQ(rows[0].deviceId, std::nullopt);
    // Neither refusal touches the account.
    EXPECT_EQ(*m_database->users().findById(m_admin.id), m_admin);
}

TEST_F(AuthServiceTest, ADeactivatedAccountIsRefusedOnlyOnceItsPasswordIsRight)
{
    m_database->customStatement(QStringLiteral("UPDATE users SET is_active = 0 WHERE id = ?"), { m_admin.id });
    // Read after the update, so that the snapshot already contains is_active = 0 and the last
    // comparison sees only what the logins changed.
    const User before = *m_database->users().findById(m_admin.id);

    // With a wrong password the answer is the general one, so that someone guessing does not learn
    // that the account exists and is switched off.
    EXPECT_EQ(businessRefusalOf([&] { m_auth->login(QStringLiteral("admin"), QStringLiteral("mauvais1")); }), wrongCredentials);
    ASSERT_EQ(auditRows().size(), 1u);
    EXPECT_EQ(auditRows()[0].action, QStringLiteral("login_failed"));

    EXPECT_EQ(businessRefusalOf([&] { m_auth->login(QStringLiteral("admin"), QString::fromLatin1(password1)); }),
              QStringLiteral("Ce compte est désactivé."));
    // Still the single row of the first attempt: a right password on a deactivated account is
    // refused without a journal entry.
    EXPECT_EQ(auditRows().size(), 1u);
    EXPECT_EQ(*m_database->users().findById(m_admin.id), before);
}

TEST_F(AuthServiceTest, ASuccessfulLoginStampsTheLastLoginAsALocalWriteOnly)
{
    // One millisecond of slack on each side keeps a stamp taken at the very edge of the call
    // inside the range.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    const AppSession session = m_auth->login(QStringLiteral("admin"), QString::fromLatin1(password1));
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

    const User stored = *m_database->users().findById(m_admin.id);
    ASSERT_TRUE(stored.lastLoginAt.has_value());
    EXPECT_GE(*stored.lastLoginAt, before);
    EXPECT_LE(*stored.lastLoginAt, after);
    // Nothing of a tracked write: the stamp stays on this computer.
    EXPECT_EQ(stored.version, m_admin.version);
    EXPECT_EQ(stored.updatedAt, m_admin.updatedAt);
    EXPECT_EQ(stored.syncStatus, m_admin.syncStatus);
    EXPECT_EQ(count(QStringLiteral("sync_queue")), 0);
    // Every other column as it was, and the session holds the row as stored.
    User expected = m_admin;
    // Copying over the one column that may differ lets the next line compare the complete row, so
    // columns added to User later are covered as well, as far as its equality includes them.
    expected.lastLoginAt = stored.lastLoginAt;
    EXPECT_EQ(stored, expected);
    // The session must carry the new stamp too, not the row as it was read before the login.
    EXPECT_EQ(session.user, stored);
}

TEST_F(AuthServiceTest, ALoginRefusedForWantOfAShopWritesNothing)
{
    // Two ways to have no usable shop: an account never linked, and one whose only link is deleted
    // although it was marked as the default.
    const User unlinked = addUser(QStringLiteral("seul"));
    const User removedLink = addUser(QStringLiteral("ancien"));
    link(removedLink, m_shop, m_cashierRole, true);
    m_database->customStatement(
        QStringLiteral("UPDATE user_establishments SET deleted_at = '2024-01-01T00:00:00Z' WHERE user_id = ?"),
        { removedLink.id });

    for (const User& user : { unlinked, removedLink }) {
        SCOPED_TRACE(user.username.toStdString());
        EXPECT_EQ(businessRefusalOf([&] { m_auth->login(user.username, QString::fromLatin1(password1)); }),
                  QStringLiteral("Aucun établissement n'est attribué à ce compte."));
        // The password was right, yet lastLoginAt is unchanged. A login that fails on the shop
        // must not leave its stamp behind.
        EXPECT_EQ(*m_database->users().findById(user.id), user);
    }
    EXPECT_EQ(count(QStringLiteral("audit_logs")), 0);
}

TEST_F(AuthServiceTest, WithoutAShopAskedForTheSessionOpensThisComputersShopThenTheDefaultThenTheFirst)
{
    const Establishment third = m_database->establishments().insertReturning(EstablishmentsCompanion::insert(
        newId(), m_organization.id, QStringLiteral("Boutique Sud"), QStringLiteral("EST03")));
    // First link: the third shop, marked default; second link: the other shop.
    const User both = addUser(QStringLiteral("deux"));
    // The default mark sits on the first link, so for this user "default" and "first" give the
    // same shop. The second user, with no mark, tests the order of links alone.
    link(both, third, m_cashierRole, true);
    link(both, m_otherShop, m_cashierRole);
    // Two links, neither marked default.
    const User plain = addUser(QStringLiteral("simple"));
    link(plain, third, m_cashierRole);
    link(plain, m_otherShop, m_cashierRole);

    struct Case {
        const char* label;
        // Empty stands for a computer that is assigned to no shop.
        std::optional<QString> deviceShop;
        QString userId;
        QString expected;
    };
    // Neither user is linked to m_shop, so a computer placed there cannot decide. In the fourth
    // case the device's shop is no link of the user and no link is marked, so the one created
    // first, the third shop, is opened.
    const std::vector<Case> cases {
        { "this computer's shop wins over the default link", m_otherShop.id, both.id, m_otherShop.id },
        { "a computer of another shop: the default link", m_shop.id, both.id, third.id },
        { "a computer of no shop: the default link", std::nullopt, both.id, third.id },
        { "no default link: the first link", m_shop.id, plain.id, third.id },
        { "this computer's shop wins over the first link", m_otherShop.id, plain.id, m_otherShop.id },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Set again for each case, so the cases do not depend on their order.
        setDeviceEstablishment(c.deviceShop);
        EXPECT_EQ(m_auth->buildSession(c.userId).establishment.id, c.expected);
    }
}

TEST_F(AuthServiceTest, AShopAskedForMustBeOneOfTheUsersLinks)
{
    // The two links carry different roles, which makes the role name show which link the session
    // was built from.
    const User user = addUser(QStringLiteral("awa"));
    link(user, m_shop, m_adminRole, true);
    link(user, m_otherShop, m_cashierRole);

    const AppSession other = m_auth->buildSession(user.id, m_otherShop.id);
    EXPECT_EQ(other.establishment, m_otherShop);
    // The role is that of the link to the session's shop.
    EXPECT_EQ(other.roleName, QStringLiteral("Caissier"));
    EXPECT_FALSE(other.can(QStringLiteral("users.create")));
    EXPECT_EQ(m_auth->buildSession(user.id, m_shop.id).roleName, QStringLiteral("Administrateur"));

    // A shop of the same organisation but without a link: belonging to the organisation is not
    // enough.
    const Establishment foreign = m_database->establishments().insertReturning(EstablishmentsCompanion::insert(
        newId(), m_organization.id, QStringLiteral("Boutique Est"), QStringLiteral("EST04")));
    EXPECT_EQ(businessRefusalOf([&] { m_auth->buildSession(user.id, foreign.id); }),
              QStringLiteral("Accès refusé à cet établissement."));
    // Administrators too work only in the shops they are linked to.
    EXPECT_EQ(businessRefusalOf([&] { m_auth->buildSession(m_admin.id, m_otherShop.id); }),
              QStringLiteral("Accès refusé à cet établissement."));
    // Two sessions were built and two refused above, and none of it is journalled. Entries are
    // written by login, not by buildSession.
    EXPECT_EQ(count(QStringLiteral("audit_logs")), 0);
}

TEST_F(AuthServiceTest, TheAdministratorRoleHoldsTheWholeCatalogueWhateverItsRows)
{
    // Rows that would grant less, then the same rows deleted: neither counts for "admin".
    m_database->rolePermissions().insert(RolePermissionsCompanion::insert(
        newId(), m_adminRole.id, stableId(QStringLiteral("permission"), QStringLiteral("sales.view"))));
    EXPECT_EQ(m_auth->permissionsForRole(m_adminRole), catalogSet());
    // No WHERE clause: the grants of every role are marked deleted, and the administrator's rights
    // still must not shrink.
    m_database->customStatement(QStringLiteral("UPDATE role_permissions SET deleted_at = '2024-01-01T00:00:00Z'"));

    const QSet<QString> granted = m_auth->buildSession(m_admin.id).permissions;
    EXPECT_EQ(granted, catalogSet());
    // Comparing with catalogSet() would follow any change to the catalogue. The fixed number makes
    // adding or removing a permission a deliberate act that has to be repeated here.
    EXPECT_EQ(granted.size(), 186);
}

TEST_F(AuthServiceTest, AnyOtherRoleHoldsExactlyItsLiveRows)
{
    // A deleted row grants nothing; wildcard-looking rows are not expanded.
    const Role manager = addRole(QStringLiteral("manager"), QStringLiteral("Responsable"),
                                 { QStringLiteral("users.view"), QStringLiteral("reports.view"), QStringLiteral("cash.view") });
    // stableId derives the permission's id from its code, so the row can be addressed without
    // looking the permission up first.
    m_database->customStatement(
        QStringLiteral("UPDATE role_permissions SET deleted_at = '2024-01-01T00:00:00Z' WHERE role_id = ? AND permission_id = ?"),
        { manager.id, stableId(QStringLiteral("permission"), QStringLiteral("cash.view")) });
    // A stored permission whose second part is an asterisk. It comes back as the literal code
    // "sales.*", not as the list of sales permissions.
    const QString wildcardId = newId();
    m_database->permissions().insert(
        PermissionsCompanion::insert(wildcardId, QStringLiteral("sales"), QStringLiteral("*")));
    const Role odd = addRole(QStringLiteral("odd"), QStringLiteral("Essai"), {});
    m_database->rolePermissions().insert(RolePermissionsCompanion::insert(newId(), odd.id, wildcardId));

    EXPECT_EQ(m_auth->permissionsForRole(m_cashierRole),
              QSet<QString>({ QStringLiteral("sales.view"), QStringLiteral("sales.create"), QStringLiteral("catalog.view") }));
    EXPECT_EQ(m_auth->permissionsForRole(manager),
              QSet<QString>({ QStringLiteral("users.view"), QStringLiteral("reports.view") }));
    EXPECT_EQ(m_auth->permissionsForRole(odd), QSet<QString>({ QStringLiteral("sales.*") }));
    // A role without rows gives an empty set and no error.
    EXPECT_EQ(m_auth->permissionsForRole(addRole(QStringLiteral("empty"), QStringLiteral("Vide"), {})), QSet<QString>());

    const User cashier = addUser(QStringLiteral("caisse"));
    link(cashier, m_shop, m_cashierRole, true);
    const AppSession session = m_auth->buildSession(cashier.id);
    // The session takes its rights from the same rule as permissionsForRole, so "sales.update",
    // which is not among the cashier's three codes, is denied.
    EXPECT_EQ(session.permissions, m_auth->permissionsForRole(m_cashierRole));
    EXPECT_FALSE(session.can(QStringLiteral("sales.update")));
}

TEST_F(AuthServiceTest, ADamagedDatabaseIsAStateErrorNotARefusal)
{
    struct Case {
        const char* label;
        QString damage;
    };
    // Exactly one device must be current. The second statement touches every row, so it yields two
    // current devices only because the fixture holds more than one.
    const std::vector<Case> cases {
        { "no current device", QStringLiteral("UPDATE devices SET is_current = 0") },
        { "two current devices", QStringLiteral("UPDATE devices SET is_current = 1") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_database->customStatement(c.damage);
        EXPECT_TRUE(isStateError([&] { m_auth->buildSession(m_admin.id); }));
        EXPECT_TRUE(isStateError([&] { m_auth->login(QStringLiteral("admin"), QString::fromLatin1(password1)); }));
        // Repairs the damage before the next case: the comparison is 1 for this computer's device
        // and 0 for all others.
        m_database->customStatement(QStringLiteral("UPDATE devices SET is_current = (id = ?)"), { m_device.id });
    }
    // An unknown id differs from an unknown identifier. The latter is something a user can type
    // and gets a refusal, while an id comes from the program itself.
    EXPECT_TRUE(isStateError([&] { m_auth->buildSession(newId()); }));

    // Two live accounts under one identifier (two organisations on one computer).
    addUser(QStringLiteral("admin"), QString::fromLatin1(password1), addOrganization(QStringLiteral("Autre")));
    // The identifier is looked up across organisations, so two live matches leave no way to
    // choose. The login stops instead of taking either one, even though the password fits both.
    EXPECT_TRUE(isStateError([&] { m_auth->login(QStringLiteral("admin"), QString::fromLatin1(password1)); }));

    // None of these errors may look like a sign-in attempt in the journal, nor, as the next line
    // checks, stamp the account.
    EXPECT_EQ(count(QStringLiteral("audit_logs")), 0);
    EXPECT_EQ(*m_database->users().findById(m_admin.id), m_admin);
}

TEST_F(AuthServiceTest, VerifyPasswordChecksTheStoredHashWhateverTheAccountState)
{
    EXPECT_TRUE(m_auth->verifyPassword(m_admin.id, QString::fromLatin1(password1)));
    // A wrong or empty password is an ordinary false here, not an exception as in login.
    EXPECT_FALSE(m_auth->verifyPassword(m_admin.id, QStringLiteral("secret12")));
    EXPECT_FALSE(m_auth->verifyPassword(m_admin.id, QString()));

    // The lock screen still accepts an account switched off after its session opened.
    m_database->customStatement(QStringLiteral("UPDATE users SET is_active = 0 WHERE id = ?"), { m_admin.id });
    EXPECT_TRUE(m_auth->verifyPassword(m_admin.id, QString::fromLatin1(password1)));

    // An id with no account throws, so a caller cannot mistake it for a wrong password.
    EXPECT_THROW(m_auth->verifyPassword(newId(), QString::fromLatin1(password1)), std::runtime_error);
    // Failed checks through this method leave no "login_failed" row, unlike failed logins.
    EXPECT_EQ(count(QStringLiteral("audit_logs")), 0);
}

} // namespace
