// The audit trail as the database keeps it: what one call stores, from a session or without one,
// how the values are written, and that a row, once written, is only ever read.

#include "support/database_test.h"

#include "core/database/database_error.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/security/app_session.h"
#include "core/security/audit_logger.h"
#include "core/utils/ids.h"

#include <QDateTime>

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// Gives each test a stored organisation, establishment and user, a session made of those rows, and
// a logger over the same database.
class AuditLoggerTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The seeded establishment leads to its organisation, so the ids in the session all belong
        // to rows that exist and fit together.
        const Establishment establishment = *m_database->establishments().findById(seedEstablishment());
        const Organization organization = *m_database->organizations().findById(establishment.organizationId);
        // The user carries text in the form of a password hash, which a later test searches for in
        // the stored values.
        const User user = m_database->users().insertReturning(UsersCompanion::insert(
            newId(), organization.id, QStringLiteral("Awa Diallo"), QStringLiteral("awa"),
            QStringLiteral("$2b$12$abcdefghijklmnopqrstuuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01")));
        // The permission set is empty, yet the tests below write entries with this session:
        // logging asks for no right.
        m_session = AppSession { .user = user,
                                 .organization = organization,
                                 .establishment = establishment,
                                 .roleName = QStringLiteral("Gérant"),
                                 .permissions = {},
                                 .deviceId = newId(),
                                 .deviceShortCode = QStringLiteral("P01") };
        // The logger is built here and not with the members, because the database it works on
        // exists only after the base set-up.
        m_logger.emplace(*m_database);
    }

    // Ordered by rowid, that is by insertion, so back() is the entry written last.
    std::vector<AuditLog> auditRows() const { return m_database->auditLogs().select({}, {}, QStringLiteral("rowid")); }

    int count(const QString& table) const
    {
        // The table name is put into the SQL text because a bound parameter cannot stand for an
        // identifier. The callers pass literals only.
        return m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    }

    std::optional<AuditLogger> m_logger;  // over the fixture's database, built in SetUp
    AppSession m_session;
};

// With a session, the organisation, establishment, user and device come from it, whatever
// organisation the details name.
TEST_F(AuditLoggerTest, SessionGivesTheContextAndOverridesAGivenOrganisation)
{
    // Taken on both sides of the call to bracket createdAt. A time stored in whole seconds would
    // usually read back as earlier than this one.
    const QDateTime before = QDateTime::currentDateTime();

    m_logger->log(m_session, QStringLiteral("update"), QStringLiteral("product"),
               { .entityId = QStringLiteral("p-1"),
                 .oldValues = Json { { "name", "Riz" }, { "price", 1500 } },
                 .newValues = Json { { "name", "Riz parfumé" }, { "price", 1750 } },
                 .organizationId = QStringLiteral("another-organisation") });

    const QDateTime after = QDateTime::currentDateTime();
    const std::vector<AuditLog> rows = auditRows();
    ASSERT_EQ(rows.size(), 1u);
    const AuditLog& row = rows.front();
    EXPECT_EQ(row.id.size(), 36);
    // In the 36-character text form, 8 digits, a dash, 4 digits and another dash come first, so
    // index 14 is the version digit.
    EXPECT_EQ(row.id.at(14), u'7');  // a time-ordered id
    // The session's organisation is stored, not the "another-organisation" given in the details.
    EXPECT_EQ(row.organizationId, m_session.organization.id);
    EXPECT_EQ(row.establishmentId, m_session.establishment.id);
    EXPECT_EQ(row.userId, m_session.user.id);
    EXPECT_EQ(row.deviceId, m_session.deviceId);
    EXPECT_EQ(row.action, QStringLiteral("update"));
    EXPECT_EQ(row.entityType, QStringLiteral("product"));
    EXPECT_EQ(row.entityId, QStringLiteral("p-1"));
    // Keys keep the order in which they were given, no spaces are added, and the é of the new name
    // is stored as itself, not as an escape.
    EXPECT_EQ(row.oldValues, QStringLiteral(R"({"name":"Riz","price":1500})"));
    EXPECT_EQ(row.newValues, QStringLiteral(R"({"name":"Riz parfumé","price":1750})"));
    EXPECT_GE(row.createdAt, before);
    EXPECT_LE(row.createdAt, after);
    EXPECT_EQ(row.createdAt.timeSpec(), Qt::LocalTime);
    // The column reads "pending" even though no queue entry goes with the row.
    EXPECT_EQ(row.syncStatus, QStringLiteral("pending"));
    // Audit rows stay on this computer: nothing is queued for the account server.
    EXPECT_EQ(count(QStringLiteral("sync_queue")), 0);
}

// A failed login has no session to draw on, so the organisation must come from the details.
// Establishment, user and device stay null.
TEST_F(AuditLoggerTest, WithoutSessionOnlyTheGivenOrganisationIsFilled)
{

    m_logger->log(nullptr, QStringLiteral("login_failed"), QStringLiteral("user"),
               { .entityId = m_session.user.id, .organizationId = m_session.organization.id });

    const std::vector<AuditLog> rows = auditRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].organizationId, m_session.organization.id);
    EXPECT_EQ(rows[0].establishmentId, std::nullopt);
    // The account concerned is known, but it is recorded as the entity. Nobody was signed in to be
    // the acting user.
    EXPECT_EQ(rows[0].userId, std::nullopt);
    EXPECT_EQ(rows[0].deviceId, std::nullopt);
    EXPECT_EQ(rows[0].action, QStringLiteral("login_failed"));
    EXPECT_EQ(rows[0].entityType, QStringLiteral("user"));
    EXPECT_EQ(rows[0].entityId, m_session.user.id);
    EXPECT_EQ(rows[0].oldValues, std::nullopt);
    EXPECT_EQ(rows[0].newValues, std::nullopt);
}

TEST_F(AuditLoggerTest, OmittedDetailsAreStoredAsNull)
{

    m_logger->log(m_session, QStringLiteral("cash_drawer_opened"), QStringLiteral("device"));

    const std::vector<AuditLog> rows = auditRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entityId, std::nullopt);
    EXPECT_EQ(rows[0].oldValues, std::nullopt);
    EXPECT_EQ(rows[0].newValues, std::nullopt);
    // Asks SQLite for the storage type, which tells a real NULL from the JSON text null or an
    // empty string.
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT typeof(old_values) FROM audit_logs")),
              QStringLiteral("null"));
}

// Goes through valuesText directly and through log, for the old and the new values alike, so the
// text returned and the text stored cannot drift apart.
TEST_F(AuditLoggerTest, ValuesAreCompactJsonInTheirOwnKeyOrder)
{
    struct Case {
        const char* label;
        Json values;
        QString stored;
    };
    // The last case holds 9007199254740993, which is 2^53 + 1, the first whole number a double
    // cannot represent. Passed through a double it would come out ending in 992.
    const std::vector<Case> cases {
        { "one text entry", Json { { "username", "admin" } }, QStringLiteral(R"({"username":"admin"})") },
        { "keys not sorted", Json { { "zeta", 1 }, { "alpha", 2 }, { "mid", 3 } },
          QStringLiteral(R"({"zeta":1,"alpha":2,"mid":3})") },
        { "every plain kind", Json { { "text", "é « ok »" }, { "integer", -42 }, { "flag", true }, { "none", nullptr } },
          QStringLiteral(R"({"text":"é « ok »","integer":-42,"flag":true,"none":null})") },
        { "lists and maps", Json { { "lines", Json::array({ 1, "two", Json { { "b", false }, { "a", nullptr } } }) } },
          QStringLiteral(R"({"lines":[1,"two",{"b":false,"a":null}]})") },
        { "empty map", Json::object(), QStringLiteral("{}") },
        { "large integer", Json { { "size", 5242880 }, { "big", 9007199254740993LL } },
          QStringLiteral(R"({"size":5242880,"big":9007199254740993})") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AuditLogger::valuesText(c.values), c.stored);
        // Each case adds another row to the same table, so the one to check is the last.
        m_logger->log(m_session, QStringLiteral("update"), QStringLiteral("product"), { .oldValues = c.values, .newValues = c.values });
        const AuditLog row = auditRows().back();
        EXPECT_EQ(row.oldValues, c.stored);
        EXPECT_EQ(row.newValues, c.stored);
    }
}

// The keys passwordHash and password_hash are left out at every depth shown, within maps and
// within lists, while their neighbours keep their order.
TEST_F(AuditLoggerTest, PasswordHashesNeverReachTheJournal)
{
    struct Case {
        const char* label;
        Json values;
        QString stored;
    };
    // Only the key and its value go; the map around them stays, so a map with nothing else becomes
    // {}. Names must match exactly, hence PasswordHash and password_hash_rule are kept.
    const std::vector<Case> cases {
        { "field name", Json { { "username", "awa" }, { "passwordHash", "$2b$12$x" }, { "role_id", "r" } },
          QStringLiteral(R"({"username":"awa","role_id":"r"})") },
        { "column name", Json { { "password_hash", "$2b$12$x" }, { "is_active", true } },
          QStringLiteral(R"({"is_active":true})") },
        { "nested map and list", Json { { "user", Json { { "id", "u" }, { "passwordHash", "h" } } },
                                        { "users", Json::array({ Json { { "password_hash", "h" }, { "id", "v" } } }) } },
          QStringLiteral(R"({"user":{"id":"u"},"users":[{"id":"v"}]})") },
        { "only the secret", Json { { "passwordHash", "h" } }, QStringLiteral("{}") },
        { "names are exact", Json { { "password", "p" }, { "PasswordHash", "q" }, { "password_hash_rule", 8 } },
          QStringLiteral(R"({"password":"p","PasswordHash":"q","password_hash_rule":8})") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AuditLogger::valuesText(c.values), c.stored);
    }

    // A users row given whole keeps every other field in its order.
    const Json userJson = m_session.user.toJson(DateTimeJson::IsoText);
    // The same user is given at the top level as old values and one level down, under "user", as
    // new values.
    m_logger->log(m_session, QStringLiteral("update"), QStringLiteral("user"),
               { .entityId = m_session.user.id, .oldValues = userJson, .newValues = Json { { "user", userJson } } });
    const AuditLog row = auditRows().back();
    // Stops the test here if either value is null, since both are dereferenced below.
    ASSERT_TRUE(row.oldValues && row.newValues);
    EXPECT_FALSE(row.oldValues->contains(m_session.user.passwordHash));
    EXPECT_FALSE(row.newValues->contains(m_session.user.passwordHash));
    // The expected value is the full user JSON less that single key, so losing any other field
    // would fail the comparison.
    Json expected = userJson;
    expected.erase("passwordHash");
    EXPECT_EQ(Json::parse(row.oldValues->toStdString()), expected);
    EXPECT_EQ(Json::parse(row.newValues->toStdString()), (Json { { "user", expected } }));
    // Compares the text itself as well, which also fixes the key order and the compact spelling.
    EXPECT_EQ(*row.oldValues, QString::fromStdString(expected.dump()));
}

// A refused call throws and leaves no row behind, whether the organisation is missing or the
// values are not a map.
TEST_F(AuditLoggerTest, CallsThatCannotBeStoredWriteNothing)
{

    // No session and no organisation: the required column is missing.
    EXPECT_THROW(m_logger->log(nullptr, QStringLiteral("login_failed"), QStringLiteral("user")), InvalidDataError);
    // Values that are not a map.
    for (const Json& values : { Json::array({ 1, 2 }), Json("text"), Json(3), Json(nullptr) }) {
        // Each of these is valid JSON but not an object. An explicit JSON null is refused too,
        // unlike an omitted detail, which is stored as NULL.
        SCOPED_TRACE(values.dump());
        EXPECT_THROW(m_logger->log(m_session, QStringLiteral("update"), QStringLiteral("product"), { .newValues = values }),
                     std::invalid_argument);
        EXPECT_THROW(m_logger->log(m_session, QStringLiteral("update"), QStringLiteral("product"), { .oldValues = values }),
                     std::invalid_argument);
        EXPECT_THROW(AuditLogger::valuesText(values), std::invalid_argument);
    }

    // Nine log calls were refused above, one without an organisation and two for each of the four
    // values, and none left a row.
    EXPECT_EQ(count(QStringLiteral("audit_logs")), 0);
}

// The logger opens no independent transaction that would outlive the caller's: its row is kept or
// undone together with the work it describes.
TEST_F(AuditLoggerTest, RowFollowsTheCallersTransaction)
{

    // Undone with an operation that fails after it.
    EXPECT_THROW(m_database->transaction([&] {
        // The entry is written before the failure, so its absence afterwards comes from the
        // rollback and not from a skipped insert.
        m_logger->log(m_session, QStringLiteral("sale_validated"), QStringLiteral("sale"), { .entityId = QStringLiteral("s-1") });
        throw std::runtime_error("the operation fails after its audit entry");
    }),
                 std::runtime_error);
    EXPECT_EQ(count(QStringLiteral("audit_logs")), 0);

    // Undone with an inner operation that fails inside a larger one, which itself succeeds.
    m_database->transaction([&] {
        m_logger->log(m_session, QStringLiteral("cash_open"), QStringLiteral("cash_session"), { .entityId = QStringLiteral("c-1") });
        // The inner exception is caught inside the outer callback, so the outer transaction goes
        // on and commits. Only the work of the inner one may be undone.
        EXPECT_THROW(m_database->transaction([&] {
            m_logger->log(m_session, QStringLiteral("cash_in"), QStringLiteral("cash_session"), { .entityId = QStringLiteral("c-1") });
            throw std::runtime_error("the inner operation fails");
        }),
                     std::runtime_error);
    });
    const std::vector<AuditLog> rows = auditRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].action, QStringLiteral("cash_open"));

    // Kept when the operation commits.
    m_database->transaction([&] {
        m_logger->log(m_session, QStringLiteral("sale_validated"), QStringLiteral("sale"), { .entityId = QStringLiteral("s-2") });
    });
    // The two rows are cash_open and the sale s-2; the sale s-1 and cash_in were rolled back.
    EXPECT_EQ(count(QStringLiteral("audit_logs")), 2);
}

// The database itself refuses the statements, so the rule also holds for SQL that does not go
// through the logger.
TEST_F(AuditLoggerTest, RowsAreNeitherDeletedNorChanged)
{
    m_logger->log(m_session, QStringLiteral("update"), QStringLiteral("product"),
               { .entityId = QStringLiteral("p-1"), .oldValues = Json { { "a", 1 } }, .newValues = Json { { "a", 2 } } });
    const AuditLog stored = auditRows().front();

    // Runs a statement with the stored row's id bound to its one placeholder, expects the exact
    // message, then compares the whole table with the row as first read. A statement passed here
    // therefore needs exactly one "?".
    auto expectRefused = [&](const QString& sql, const QString& message) {
        SCOPED_TRACE(sql.toStdString());
        try {
            m_database->customStatement(sql, { stored.id });
            ADD_FAILURE() << "the statement was accepted";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.message(), message);
        }
        EXPECT_EQ(auditRows(), std::vector<AuditLog> { stored });
    };

    expectRefused(QStringLiteral("DELETE FROM audit_logs WHERE id = ?"), QStringLiteral("Le journal d'audit est en insertion seule."));
    // The added OR 1 makes the condition true for every row, so a sweeping delete is refused like
    // a targeted one.
    expectRefused(QStringLiteral("DELETE FROM audit_logs WHERE id = ? OR 1"), QStringLiteral("Le journal d'audit est en insertion seule."));
    // Each statement changes a single column, so a refusal can be put down to that column alone.
    // Setting a value to NULL counts as a change too.
    for (const char* change : { "action = 'create'", "entity_type = 'sale'", "entity_id = 'p-2'", "entity_id = NULL",
                                "old_values = '{}'", "new_values = NULL", "user_id = 'someone-else'",
                                "created_at = '2000-01-01 00:00:00'" }) {
        // The assignment is spliced in as text; the remaining "?" receives the row's id.
        expectRefused(QStringLiteral("UPDATE audit_logs SET %1 WHERE id = ?").arg(QLatin1String(change)),
                      QStringLiteral("Le journal d'audit est immuable."));
    }
}

} // namespace
