// User administration: what creating an account writes (the account, its link, the queued
// changes, the audit entry), every refusal with an unchanged database, switching accounts off
// and on, and the lists the users screen reads.

#include "support/fixtures/accounts_test.h"
#include "support/wait.h"

#include "features/users/data/user_service.h"

#include "core/database/generated/security_tables.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/watched_query.h"
#include "core/utils/ids.h"

#include <QTest>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

class UserServiceTest : public AccountsTest
{
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        // The administrator and the link are written by the fixture's helpers and not by the
        // service, so the sync queue and the audit log hold nothing about them: the first test
        // below counts exactly two changes and one entry. The link comes before buildSession,
        // which gets only the id and has to find the shop and the role itself.
        m_admin = addUser(QStringLiteral("admin"));
        link(m_admin, m_shop, m_adminRole, true);
        m_session = m_auth->buildSession(m_admin.id);
        m_service = std::make_unique<UserService>(*m_database, m_hasher);
    }

    // Every row of the tables a user write may touch, in storage order.
    std::vector<std::vector<QVariantList>> snapshot() const
    {
        // Each row is taken with its rowid and all its columns, so a comparison of two snapshots
        // notices an added, removed or changed row, even when only a version number moved.
        std::vector<std::vector<QVariantList>> tables;
        for (const char* table : { "users", "user_establishments", "sync_queue", "audit_logs" }) {
            std::vector<QVariantList> rows;
            for (const SqlRow& row :
                 m_database->customSelect(QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(QLatin1String(table)))) {
                QVariantList values;
                for (int i = 0; i < row.size(); ++i)
                    values.append(row.at(i));
                rows.push_back(values);
            }
            tables.push_back(rows);
        }
        return tables;
    }

    // Sorted by rowid so that the changes come in the order in which they were queued; the tests
    // rely on this when they index the list.
    std::vector<SyncQueueData> queued() const { return m_database->syncQueue().select({}, {}, QStringLiteral("rowid")); }

    // Valid in every field, so a test that alters one of them knows the cause of a refusal. Only
    // the identifier is a parameter, since no two accounts may share it.
    NewUser newUser(const QString& username) const
    {
        return { .fullName = QStringLiteral("Jean Dupont"),
                 .password = QString::fromLatin1(password1),
                 .roleId = m_cashierRole.id,
                 .username = username };
    }

    // The session of the fixture's administrator with `permissions` in place of its own.
    AppSession sessionWith(const QSet<QString>& permissions) const
    {
        // Only the copy in memory changes; the role in the database keeps its rights. A refusal
        // obtained with it therefore shows that the service goes by the session.
        AppSession session = m_session;
        session.permissions = permissions;
        return session;
    }

    User m_admin;
    AppSession m_session;
    std::unique_ptr<UserService> m_service;
};

TEST_F(UserServiceTest, CreateStoresTheNormalisedAccountItsLinkAndOneAuditEntry)
{
    // The spaces around both names and the capitals in the identifier are there to be removed:
    // Jean.Dupont with its spaces is stored as jean.dupont, while the full name keeps its
    // capitals.
    const User created = m_service->create(m_session, { .fullName = QStringLiteral("  Jean Dupont "),
                                                        .password = QStringLiteral("motdepasse1"),
                                                        .roleId = m_cashierRole.id,
                                                        .username = QStringLiteral("  Jean.Dupont ") });

    // The returned account must equal the stored row, so that a caller can use it without reading
    // it again.
    EXPECT_EQ(*m_database->users().findById(created.id), created);
    EXPECT_EQ(created.organizationId, m_organization.id);
    EXPECT_EQ(created.fullName, QStringLiteral("Jean Dupont"));
    EXPECT_EQ(created.username, QStringLiteral("jean.dupont"));
    // The prefix is that of bcrypt at cost 4, meaning 2^4 = 16 rounds; this line depends on the
    // cost set in the fixture's hasher.
    EXPECT_TRUE(created.passwordHash.startsWith(QStringLiteral("$2a$04$")));
    EXPECT_TRUE(m_hasher.verify(QStringLiteral("motdepasse1"), created.passwordHash));
    EXPECT_EQ(created.phone, std::nullopt);
    EXPECT_EQ(created.email, std::nullopt);
    EXPECT_TRUE(created.isActive);
    EXPECT_EQ(created.lastLoginAt, std::nullopt);
    EXPECT_EQ(created.version, 1);

    const std::vector<UserEstablishment> links =
        m_database->userEstablishments().select(QStringLiteral("user_id = ?"), { created.id });
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].establishmentId, m_shop.id);
    EXPECT_EQ(links[0].roleId, m_cashierRole.id);
    EXPECT_TRUE(links[0].isDefault);

    // Both rows travel to the organisation's other computers.
    const std::vector<SyncQueueData> changes = queued();
    // The account comes before the link that refers to it, so a computer that applies the changes
    // in order knows the user when the link arrives.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].entityType, QStringLiteral("user"));
    EXPECT_EQ(changes[0].entityId, created.id);
    EXPECT_EQ(changes[0].operation, QStringLiteral("create"));
    EXPECT_EQ(changes[0].deviceId, m_device.id);
    EXPECT_EQ(changes[1].entityType, QStringLiteral("user_establishment"));
    EXPECT_EQ(changes[1].entityId, links[0].id);
    EXPECT_EQ(changes[1].operation, QStringLiteral("create"));

    // The audit entry names the identifier and the role, never the hash.
    const std::vector<AuditLog> rows = auditRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].action, QStringLiteral("create"));
    EXPECT_EQ(rows[0].entityType, QStringLiteral("user"));
    EXPECT_EQ(rows[0].entityId, created.id);
    EXPECT_EQ(rows[0].userId, m_admin.id);
    EXPECT_EQ(rows[0].oldValues, std::nullopt);
    // Compared as text, so the order of the keys and the absence of spaces count.
    EXPECT_EQ(rows[0].newValues, QStringLiteral(R"({"username":"jean.dupont","role_id":"%1"})").arg(m_cashierRole.id));

    // The new account signs in with its identifier typed in any case.
    const AppSession session = m_auth->login(QStringLiteral("JEAN.DUPONT"), QStringLiteral("motdepasse1"));
    EXPECT_EQ(session.user.id, created.id);
    EXPECT_EQ(session.roleName, QStringLiteral("Caissier"));
}

TEST_F(UserServiceTest, IdentifiersAndPasswordsOnTheLimitsAreAccepted)
{
    struct Case {
        const char* label;
        QString username;
        QString stored;
        QString password;
    };
    // The upper limit of a password counts bytes of UTF-8, not characters. a1 and 70 times z make
    // 2 + 70 = 72 bytes; a1 and 35 times é, at two bytes each, make 2 + 35 × 2 = 72 bytes in only
    // 37 characters. The stored identifier differs from the typed one where capitals are lowered.
    const std::vector<Case> cases {
        { "3 characters", QStringLiteral("abc"), QStringLiteral("abc"), QString::fromLatin1(password1) },
        { "40 characters", QString(40, u'x'), QString(40, u'x'), QString::fromLatin1(password1) },
        { "every allowed sign", QStringLiteral("A.b_C-9"), QStringLiteral("a.b_c-9"), QString::fromLatin1(password1) },
        { "a password of 72 bytes", QStringLiteral("long1"), QStringLiteral("long1"),
          QStringLiteral("a1") + QString(70, u'z') },
        { "72 bytes of accented letters", QStringLiteral("long2"), QStringLiteral("long2"),
          QStringLiteral("a1") + QString(35, u'é') },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NewUser values = newUser(c.username);
        values.password = c.password;
        const User created = m_service->create(m_session, values);
        EXPECT_EQ(created.username, c.stored);
        EXPECT_TRUE(m_hasher.verify(c.password, created.passwordHash));
    }
}

TEST_F(UserServiceTest, RefusedCreationsWriteNothing)
{
    const QString nameRequired = QStringLiteral("Le nom est obligatoire.");
    const QString badIdentifier = QStringLiteral("Identifiant invalide (3 à 40 caractères : lettres, chiffres, . _ -).");
    const QString taken = QStringLiteral("Cet identifiant est déjà utilisé.");
    const QString unknownRole = QStringLiteral("Profil introuvable.");

    const User removed = addUser(QStringLiteral("parti"));
    // A deletion is a mark in deleted_at; the row stays and its identifier stays taken, as a case
    // below expects.
    m_database->customStatement(QStringLiteral("UPDATE users SET deleted_at = '2024-01-01T00:00:00Z' WHERE id = ?"),
                                { removed.id });
    // It has the code and label of an ordinary cashier role, so only its organisation can be the
    // reason for the refusal.
    const Role foreignRole = addRole(QStringLiteral("cashier"), QStringLiteral("Caissier"), {},
                                     addOrganization(QStringLiteral("Autre société")));
    const Role deletedRole = addRole(QStringLiteral("old"), QStringLiteral("Ancien"), {});
    m_database->customStatement(QStringLiteral("UPDATE roles SET deleted_at = '2024-01-01T00:00:00Z' WHERE id = ?"),
                                { deletedRole.id });
    // Holds the other two user rights, so the refusal can only come from the missing users.create.
    const AppSession withoutCreate = sessionWith({ QStringLiteral("users.view"), QStringLiteral("users.update") });

    struct Case {
        const char* label;
        NewUser values;
        QString message;
        const AppSession* session = nullptr;  // the administrator's when null
    };
    // Starts from values that would be accepted, applies the given change and returns the result,
    // so a row shows just what it breaks.
    auto with = [&](auto change) {
        NewUser values = newUser(QStringLiteral("jean"));
        change(values);
        return values;
    };
    // The double faults fix the order of the checks: the right, then the name, then the
    // identifier, then the password. The byte limit is passed by 2 + 71 = 73 plain bytes, and by 2
    // + 36 × 2 = 74 bytes in 38 characters. A role that is deleted, foreign or unknown gives one
    // and the same message.
    const std::vector<Case> cases {
        { "without users.create", newUser(QStringLiteral("jean")), QStringLiteral("Action non autorisée (users.create)."),
          &withoutCreate },
        { "the right comes before every other check", with([](NewUser& v) { v.fullName = QString(); }),
          QStringLiteral("Action non autorisée (users.create)."), &withoutCreate },
        { "blank full name", with([](NewUser& v) { v.fullName = QStringLiteral("   "); }), nameRequired },
        { "blank name and bad identifier: the name first",
          with([](NewUser& v) { v.fullName = QString(); v.username = QStringLiteral("a"); }), nameRequired },
        { "2 characters", newUser(QStringLiteral("ab")), badIdentifier },
        { "41 characters", newUser(QString(41, u'x')), badIdentifier },
        { "blank identifier", newUser(QStringLiteral("   ")), badIdentifier },
        { "inner space", newUser(QStringLiteral("jean dupont")), badIdentifier },
        { "accented letter", newUser(QStringLiteral("josé")), badIdentifier },
        { "at sign", newUser(QStringLiteral("jean@boutique")), badIdentifier },
        { "line break", newUser(QStringLiteral("jean\nx")), badIdentifier },
        { "bad identifier before a bad password",
          with([](NewUser& v) { v.username = QStringLiteral("a"); v.password = QString(); }), badIdentifier },
        { "short password", with([](NewUser& v) { v.password = QStringLiteral("abc1"); }),
          QStringLiteral("Le mot de passe doit contenir au moins 8 caractères.") },
        { "letters only", with([](NewUser& v) { v.password = QStringLiteral("abcdefgh"); }),
          QStringLiteral("Le mot de passe doit contenir des lettres et des chiffres.") },
        { "73 bytes", with([](NewUser& v) { v.password = QStringLiteral("a1") + QString(71, u'z'); }),
          QStringLiteral("Le mot de passe est trop long (72 octets au plus).") },
        { "74 bytes of accented letters", with([](NewUser& v) { v.password = QStringLiteral("a1") + QString(36, u'é'); }),
          QStringLiteral("Le mot de passe est trop long (72 octets au plus).") },
        { "identifier of a live account", newUser(QStringLiteral("admin")), taken },
        { "the same in capitals", newUser(QStringLiteral(" ADMIN ")), taken },
        { "identifier of a deleted account", newUser(QStringLiteral("parti")), taken },
        { "no such role", with([](NewUser& v) { v.roleId = newId(); }), unknownRole },
        { "a role of another organisation", with([&](NewUser& v) { v.roleId = foreignRole.id; }), unknownRole },
        { "a deleted role", with([&](NewUser& v) { v.roleId = deletedRole.id; }), unknownRole },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Taken anew for each case, so a failure is pinned to the case that caused it. Since
        // nothing may be written, the identifier jean stays free for the rows that share it; a
        // creation let through by mistake would disturb the later ones.
        const auto before = snapshot();
        EXPECT_EQ(businessRefusalOf([&] { m_service->create(c.session ? *c.session : m_session, c.values); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(UserServiceTest, AFailureInsideTheTransactionUndoesTheAccountAndItsLink)
{
    // The trigger makes every insert into audit_logs fail, which breaks create from within. Being
    // temporary, it lives with the connection and not in the database file. The expected error is
    // a state error and not a business refusal, and the snapshot must show no account, link or
    // queued change left behind.
    m_database->customStatement(QStringLiteral(
        "CREATE TEMP TRIGGER refuse_audit BEFORE INSERT ON audit_logs BEGIN SELECT RAISE(ABORT, 'audit refusé'); END"));
    const auto before = snapshot();

    EXPECT_TRUE(isStateError([&] { m_service->create(m_session, newUser(QStringLiteral("jean"))); }));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(UserServiceTest, SwitchingAnAccountOffAndOnWritesTwoTrackedUpdatesAndTwoAuditEntries)
{
    const User other = m_service->create(m_session, newUser(QStringLiteral("jean")));
    // Creating the account has already queued two changes and written one audit entry, so the
    // counts below are relative to these.
    const std::size_t queuedBefore = queued().size();
    const std::size_t auditedBefore = auditRows().size();

    m_service->setActive(m_session, other.id, false);
    const User off = *m_database->users().findById(other.id);
    EXPECT_FALSE(off.isActive);
    // create stores version 1 and each switch adds one: 2 here, 3 after switching on again, 4
    // after the last call of this test.
    EXPECT_EQ(off.version, 2);
    EXPECT_EQ(off.syncStatus, QStringLiteral("pending"));
    // The password is right, so the refusal comes from the flag alone.
    EXPECT_EQ(businessRefusalOf([&] { m_auth->login(QStringLiteral("jean"), QString::fromLatin1(password1)); }),
              QStringLiteral("Ce compte est désactivé."));

    m_service->setActive(m_session, other.id, true);
    const User on = *m_database->users().findById(other.id);
    EXPECT_TRUE(on.isActive);
    EXPECT_EQ(on.version, 3);
    // Only the flag and the bookkeeping changed.
    User expected = other;
    // Version and date are taken over from the result, since they are meant to differ; the rest
    // must be as it was at creation.
    expected.version = on.version;
    expected.updatedAt = on.updatedAt;
    EXPECT_EQ(on, expected);

    const std::vector<SyncQueueData> changes = queued();
    ASSERT_EQ(changes.size(), queuedBefore + 2);
    // Starts behind the two changes of the creation, so it covers the two switches, at indices 2
    // and 3.
    for (std::size_t i = queuedBefore; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].entityType, QStringLiteral("user"));
        EXPECT_EQ(changes[i].entityId, other.id);
        EXPECT_EQ(changes[i].operation, QStringLiteral("update"));
    }
    // The last queued change carries the state after the switch, as a JSON boolean.
    EXPECT_EQ(Json::parse(changes.back().payload.toStdString()).at("isActive"), true);

    const std::vector<AuditLog> rows = auditRows();
    ASSERT_EQ(rows.size(), auditedBefore + 2);  // the refused login writes none
    EXPECT_EQ(rows[auditedBefore].action, QStringLiteral("deactivate"));
    EXPECT_EQ(rows[auditedBefore].entityId, other.id);
    EXPECT_EQ(rows.back().action, QStringLiteral("activate"));
    EXPECT_EQ(rows.back().entityType, QStringLiteral("user"));
    EXPECT_EQ(rows.back().entityId, other.id);
    EXPECT_EQ(rows.back().newValues, std::nullopt);

    // No check that the flag changes: every call writes and audits.
    m_service->setActive(m_session, other.id, true);
    EXPECT_EQ(m_database->users().findById(other.id)->version, 4);
    EXPECT_EQ(auditRows().back().action, QStringLiteral("activate"));
}

TEST_F(UserServiceTest, RefusedSwitchesWriteNothing)
{
    // An account that exists, but elsewhere: it must get the same answer as an id that exists
    // nowhere, so the message does not tell the two apart.
    const User stranger = addUser(QStringLiteral("ailleurs"), QString::fromLatin1(password1),
                                  addOrganization(QStringLiteral("Autre société")));
    const User other = addUser(QStringLiteral("jean"));
    const AppSession withoutUpdate = sessionWith({ QStringLiteral("users.view"), QStringLiteral("users.create") });

    struct Case {
        const char* label;
        const AppSession& session;
        QString userId;
        bool active;
        QString message;
    };
    // The second row breaks two rules at once, the missing right and the own account, and the
    // message shows that the right is checked first.
    const std::vector<Case> cases {
        { "without users.update", withoutUpdate, other.id, false, QStringLiteral("Action non autorisée (users.update).") },
        { "the right comes first, also for oneself", withoutUpdate, m_admin.id, false,
          QStringLiteral("Action non autorisée (users.update).") },
        { "one's own account", m_session, m_admin.id, false,
          QStringLiteral("Vous ne pouvez pas désactiver votre propre compte.") },
        { "no such account", m_session, newId(), false, QStringLiteral("Utilisateur introuvable.") },
        { "an account of another organisation", m_session, stranger.id, false,
          QStringLiteral("Utilisateur introuvable.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto before = snapshot();
        EXPECT_EQ(businessRefusalOf([&] { m_service->setActive(c.session, c.userId, c.active); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }

    // Switching oneself on is allowed, and written like any other switch.
    m_service->setActive(m_session, m_admin.id, true);
    // Version 2 also confirms that the refused attempts on this account above left its version at
    // 1.
    EXPECT_EQ(m_database->users().findById(m_admin.id)->version, 2);
    EXPECT_EQ(auditRows().back().action, QStringLiteral("activate"));
}

TEST_F(UserServiceTest, RolesListsTheOrganisationsLiveRolesInStorageOrder)
{
    const Role manager = addRole(QStringLiteral("manager"), QStringLiteral("Responsable"), {});
    const Role removed = addRole(QStringLiteral("old"), QStringLiteral("Ancien"), {});
    m_database->customStatement(QStringLiteral("UPDATE roles SET deleted_at = '2024-01-01T00:00:00Z' WHERE id = ?"),
                                { removed.id });
    addRole(QStringLiteral("cashier"), QStringLiteral("Caissier"), {}, addOrganization(QStringLiteral("Autre société")));

    // Of the roles added above, the deleted one and the other organisation's must be missing,
    // which leaves the fixture's two and manager.
    const std::vector<Role> roles = m_service->roles(m_organization.id);
    ASSERT_EQ(roles.size(), 3u);
    EXPECT_EQ(roles[0], m_adminRole);
    EXPECT_EQ(roles[1], m_cashierRole);
    EXPECT_EQ(roles[2], manager);
}

TEST_F(UserServiceTest, TheUsersListFollowsTheEstablishmentsAccounts)
{
    // create links the account to the shop of the session, which is why no link call follows.
    const User zoe = m_service->create(m_session, { .fullName = QStringLiteral("Zoé Ngo"),
                                                    .password = QString::fromLatin1(password1),
                                                    .roleId = m_cashierRole.id,
                                                    .username = QStringLiteral("zoe") });
    // Linked to the other shop only: not listed here.
    const User north = addUser(QStringLiteral("nord"));
    link(north, m_otherShop, m_cashierRole, true);
    // A deleted account is not listed.
    const User removed = addUser(QStringLiteral("parti"));
    link(removed, m_shop, m_cashierRole);
    m_database->customStatement(QStringLiteral("UPDATE users SET deleted_at = '2024-01-01T00:00:00Z' WHERE id = ?"),
                                { removed.id });

    // No parent is given, so the unique_ptr is the owner. The first result is there at once: the
    // rows are read below without waiting.
    std::unique_ptr<WatchedQuery> query(m_service->watchUsers(m_shop.id, nullptr));
    auto waitForRerun = [&] {
        // The count is read when the helper is called, that is after the write. It therefore
        // expects the rerun to come later, while waitUntil is waiting, and gives up after two
        // seconds.
        const int runs = query->runs();
        return waitUntil([&] { return query->runs() > runs; }, std::chrono::seconds(2));
    };
    std::vector<UserRow> rows = UserService::rowsOf(*query);
    ASSERT_EQ(rows.size(), 2u);
    // By full name: "Compte admin" before "Zoé Ngo".
    EXPECT_EQ(rows[0], (UserRow { .user = m_admin, .role = m_adminRole }));
    EXPECT_EQ(rows[1], (UserRow { .user = zoe, .role = m_cashierRole }));

    // A deactivated account stays listed, switched off.
    m_service->setActive(m_session, zoe.id, false);
    ASSERT_TRUE(waitForRerun());
    rows = UserService::rowsOf(*query);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[1].user.isActive);

    // The other shop lists its own accounts.
    std::unique_ptr<WatchedQuery> northQuery(m_service->watchUsers(m_otherShop.id, nullptr));
    rows = UserService::rowsOf(*northQuery);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].user, north);
}

TEST_F(UserServiceTest, the_user_and_audit_watches_check_their_view_rights)
{
    // A cashier's session: neither the user list nor the journal.
    AppSession cashier = m_session;
    // Rights from other areas, so that the refusals are due to users.view and audit.view being
    // absent.
    cashier.permissions = { QStringLiteral("sales.create"), QStringLiteral("cash.create") };
    // The exception type is checked along with the message. Nothing is returned when the watch is
    // refused, so no query is left to delete.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_service->watchUsers(cashier, nullptr); }),
              QStringLiteral("Action non autorisée (users.view)."));
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_service->watchAudit(cashier, nullptr); }),
              QStringLiteral("Action non autorisée (audit.view)."));

    // With the rights, the same lists as the id forms.
    AppSession manager = m_session;
    // Exactly the two rights asked for, which shows that no further one is needed.
    manager.permissions = { QStringLiteral("users.view"), QStringLiteral("audit.view") };
    const std::unique_ptr<WatchedQuery> users(m_service->watchUsers(manager, nullptr));
    const std::unique_ptr<WatchedQuery> byId(m_service->watchUsers(m_shop.id, nullptr));
    EXPECT_EQ(UserService::rowsOf(*users), UserService::rowsOf(*byId));
    const std::unique_ptr<WatchedQuery> journal(m_service->watchAudit(manager, nullptr));
    // The second query lives in a temporary and is deleted at the end of the statement, after its
    // rows have been counted.
    EXPECT_EQ(journal->rows().size(),
              std::unique_ptr<WatchedQuery>(m_service->watchAudit(m_session.organization.id, nullptr))->rows().size());
}

} // namespace
