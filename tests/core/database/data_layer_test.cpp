// Generated rows and companions over the real database: integrity checks, defaults, date-time
// storage, JSON and text forms, equality.

#include "support/database_test.h"

#include "core/database/database_connection.h"
#include "core/database/database_error.h"
#include "core/database/statement_row.h"
#include "core/database/date_time_codec.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/utils/ids.h"

#include <QTimeZone>

#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <ctime>
#include <vector>

namespace {

// Runs the generated tables, rows and companions, with the connection and date-time codec beneath
// them, against the real database of DatabaseTest. Many tests write through a companion, read the
// row back, often by a second route, and compare the two, so that an error in either one shows.
// The time zone is set once for the suite, and the expected +01:00 texts depend on it, so a test
// that changes the zone has to put it back. Several tests count whole tables and rely on starting
// without rows left by others.
class DataLayerTest : public DatabaseTest
{
protected:
    // GoogleTest calls this once, before the first test of the suite. Lagos keeps the same offset
    // all year, so the season of a test date has no effect on the expected texts.
    static void SetUpTestSuite()
    {
        // A fixed zone an hour ahead of UTC, so that stored offsets are known.
        qputenv("TZ", "Africa/Lagos");
        // Makes the C library take up the new TZ; a zone it had already loaded could otherwise
        // stay in use.
        tzset();
    }

    // The message of the InvalidDataError that inserting `companion` raises, or "" when none.
    static QString insertFailure(const OrganizationsTable& table, const OrganizationsCompanion& companion)
    {
        // Exceptions of other types pass through and fail the calling test, so a refusal by the
        // engine is not mistaken for one by the integrity check.
        try {
            table.insert(companion);
        } catch (const InvalidDataError& error) {
            return error.message();
        }
        return {};
    }
};

TEST_F(DataLayerTest, IntegrityCheckRefusesBeforeAnySqlRuns)
{
    const auto& table = m_database->organizations();
    struct Case {
        const char* label;
        OrganizationsCompanion companion;
        QString expectedLine;  // empty: accepted
    };
    // insert() takes the required values as arguments, so a companion without a name has to be
    // filled field by field.
    OrganizationsCompanion withoutName;
    withoutName.id = newId();
    withoutName.currencyCode = QStringLiteral("XAF");
    // The lengths sit on both sides of each limit: a name of 200 passes and one of 201 fails,
    // while currency codes of 2 and 4 fail around the exact 3. An empty QString() is a present
    // value, so it is refused for its length and not as missing.
    const Case cases[] = {
        { "missing name", withoutName, QStringLiteral("• name: This value was required, but isn't present") },
        { "empty name", OrganizationsCompanion::insert(newId(), QString(), QStringLiteral("XAF")),
          QStringLiteral("• name: Must at least be 1 characters long.") },
        { "name of 201", OrganizationsCompanion::insert(newId(), QString(201, u'a'), QStringLiteral("XAF")),
          QStringLiteral("• name: Must at most be 200 characters long.") },
        { "name of 200", OrganizationsCompanion::insert(newId(), QString(200, u'a'), QStringLiteral("XAF")), {} },
        { "currency of 2", OrganizationsCompanion::insert(newId(), QStringLiteral("A"), QStringLiteral("XA")),
          QStringLiteral("• currencyCode: Must at least be 3 characters long.") },
        { "currency of 4", OrganizationsCompanion::insert(newId(), QStringLiteral("A"), QStringLiteral("XAFX")),
          QStringLiteral("• currencyCode: Must at most be 3 characters long.") },
    };
    // Follows the list of cases, so that the row count after the loop needs no number of its own.
    // Only "name of 200" has an empty expected line, so it ends at 1.
    int accepted = 0;
    for (const Case& c : cases) {
        const QString failure = insertFailure(table, c.companion);
        if (c.expectedLine.isEmpty()) {
            EXPECT_EQ(failure, QString()) << c.label;
            ++accepted;
            continue;
        }
        // The message begins with the text of the companion and ends with the broken rule. The
        // generated id lies between the two and differs on each run, so the parts around it are
        // checked separately.
        EXPECT_TRUE(failure.startsWith(QStringLiteral("Sorry, OrganizationsCompanion(id: Value("))) << c.label;
        EXPECT_TRUE(failure.contains(QStringLiteral(" cannot be used for that because: \n"))) << c.label;
        EXPECT_TRUE(failure.endsWith(c.expectedLine)) << c.label << ": " << failure.toStdString();
    }
    // One row for the one accepted case: the five refused companions left nothing behind.
    EXPECT_EQ(m_database->customSelect(QStringLiteral("SELECT id FROM organizations")).size(), size_t(accepted));

    // update() applies the length rules too. Absent columns are no error there, as later updates
    // that carry a name alone show, so the 201 characters are what is refused.
    EXPECT_THROW(table.update(OrganizationsCompanion { .name = QString(201, u'b') }, QStringLiteral("1 = 1")),
                 InvalidDataError);
}

TEST_F(DataLayerTest, InsertReadsBackTheDatabaseDefaults)
{
    // The lower bound is set two seconds back, so a small difference between two readings of the
    // clock cannot fail the test.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);
    const Organization row = m_database->organizations().insertReturning(
        OrganizationsCompanion::insert(newId(), QStringLiteral("Boutique"), QStringLiteral("XAF")));
    EXPECT_EQ(row.status, QStringLiteral("active"));
    EXPECT_EQ(row.version, 1);
    EXPECT_EQ(row.syncStatus, QStringLiteral("pending"));
    // The current time given by the table layer in the written form, not the engine's default.
    EXPECT_EQ(row.createdAt.timeSpec(), Qt::LocalTime);
    // QDateTime compares instants, so the local time of the row can be set against a bound in UTC.
    EXPECT_GE(row.createdAt, before);
    // Both columns must get one and the same time; two separate readings of the clock could differ
    // by a millisecond.
    EXPECT_EQ(row.createdAt, row.updatedAt);
    EXPECT_FALSE(row.deletedAt || row.legalName || row.email || row.phone || row.country || row.taxId || row.logoPath);

    const QString establishmentId = newId();
    // The establishment names row.id as its organisation, and a foreign key guards that column, so
    // the organisation has to be inserted first.
    const Establishment shop = m_database->establishments().insertReturning(
        EstablishmentsCompanion::insert(establishmentId, row.id, QStringLiteral("Centre"), QStringLiteral("EST01")));
    EXPECT_EQ(shop.timezone, QStringLiteral("Africa/Douala"));
    EXPECT_EQ(shop.language, QStringLiteral("fr"));
    EXPECT_TRUE(shop.isActive);
}

TEST_F(DataLayerTest, DatabaseRefusalsCarryTheEngineMessage)
{
    // The seeded establishment has to carry the code EST01, or the first insert below would meet
    // no duplicate.
    const QString establishmentId = seedEstablishment();
    // The id is taken from the seeded row because the first insert must fall in the same
    // organisation to break the unique key.
    const auto organizationId = m_database->establishments().findById(establishmentId)->organizationId;
    // Same code in the same organisation: the unique key.
    EXPECT_THROW(m_database->establishments().insert(
                     EstablishmentsCompanion::insert(newId(), organizationId, QStringLiteral("Autre"), QStringLiteral("EST01"))),
                 DatabaseError);
    // A missing organisation: the foreign key.
    EXPECT_THROW(m_database->establishments().insert(
                     EstablishmentsCompanion::insert(newId(), newId(), QStringLiteral("Autre"), QStringLiteral("EST02"))),
                 DatabaseError);
    // Neither refused insert left a row, so the seeded one is alone.
    EXPECT_EQ(m_database->establishments().select().size(), 1u);
}

TEST_F(DataLayerTest, LocalDateTimesAreStoredWithTheirOffsetAndComparableInSql)
{
    const QDateTime local(QDate(2024, 3, 5), QTime(10, 15, 0, 250), Qt::LocalTime);
    EXPECT_EQ(DateTimeCodec::toSql(local), QStringLiteral("2024-03-05T10:15:00.250 +01:00"));
    // The UTC value is 09:15:00.250, the same instant as 10:15:00.250 in Lagos. Both must give one
    // text, because toSql() writes local time with its offset whichever way the value is
    // expressed.
    EXPECT_EQ(DateTimeCodec::toSql(local.toUTC()), QStringLiteral("2024-03-05T10:15:00.250 +01:00"));

    const QString establishmentId = seedEstablishment();
    EstablishmentModulesCompanion module;
    // The module is inserted before the establishment's row that refers to it by the id 'm'.
    m_database->customStatement(QStringLiteral("INSERT INTO modules (id, code, name, version, module_type) VALUES ('m', 'sales', 'Ventes', '1.0.0', 'core')"));
    module = EstablishmentModulesCompanion::insert(newId(), establishmentId, QStringLiteral("m"));
    module.activatedAt = local;
    const EstablishmentModule row = m_database->establishmentModules().insertReturning(module);
    EXPECT_EQ(row.activatedAt, local);
    EXPECT_EQ(row.activatedAt->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(row.configuration, QStringLiteral("{}"));

    // julianday() reads the written form (offset included) and the default form alike.
    const SqlRows rows = m_database->customSelect(QStringLiteral(
        "SELECT julianday(activated_at) AS written, julianday('2024-03-05 09:15:00.250') AS utc, "
        "julianday(created_at) IS NOT NULL AS defaulted FROM establishment_modules"));
    ASSERT_EQ(rows.size(), 1u);
    // Taking the offset of one hour from 10:15:00.250 gives 09:15:00.250, the UTC literal. If the
    // offset were ignored, the two numbers would differ by 1/24 of a day.
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("written")).toDouble(), rows[0].value(QStringLiteral("utc")).toDouble());
    EXPECT_EQ(rows[0].value(QStringLiteral("defaulted")).toInt(), 1);

    // Four spellings of one instant: no zone, which is read as UTC, then Z, then an offset after a
    // space, then an offset without a colon. 10:15 less one hour and 04:15 plus five hours both
    // give 09:15 UTC.
    for (const char* text : { "2024-03-05 09:15:00", "2024-03-05T09:15:00.000Z", "2024-03-05T10:15:00.000 +01:00",
                              "2024-03-05T04:15:00.000-0500" }) {
        EXPECT_EQ(DateTimeCodec::fromSql(QString::fromLatin1(text)).toMSecsSinceEpoch(),
                  QDateTime(QDate(2024, 3, 5), QTime(9, 15), Qt::UTC).toMSecsSinceEpoch())
            << text;
    }
    // The offset is 3630 seconds, one hour and half a minute. A text with offsets in hours and
    // minutes cannot hold it, so toSql() throws instead of storing a shifted instant.
    const QDateTime oddOffset(QDate(2024, 3, 5), QTime(10, 0), QTimeZone(3600 + 30));
    EXPECT_THROW(DateTimeCodec::toSql(oddOffset), std::invalid_argument);
}

TEST_F(DataLayerTest, JsonTextAndEqualityForms)
{
    const QString establishmentId = seedEstablishment();
    const Establishment row = *m_database->establishments().findById(establishmentId);
    const Establishment again = *m_database->establishments().findById(establishmentId);
    EXPECT_EQ(row, again);
    // Equal rows must hash alike, or a QHash or QSet could hold the same row twice.
    EXPECT_EQ(qHash(row), qHash(again));

    // ordered_json keeps the order of insertion, so the list below checks the order of the keys as
    // well as their names. The plain json type would sort them.
    const nlohmann::ordered_json json = row.toJson();
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string> { "id", "createdAt", "updatedAt", "deletedAt", "version", "syncStatus",
                                                "organizationId", "name", "code", "address", "city", "phone", "email",
                                                "timezone", "language", "isActive" }));
    // Without an argument, toJson() gives date-times as whole milliseconds since the epoch;
    // DateTimeJson::IsoText gives text instead.
    EXPECT_TRUE(json["createdAt"].is_number_integer());
    EXPECT_EQ(json["createdAt"].get<qint64>(), row.createdAt.toMSecsSinceEpoch());
    // A null column keeps its key and holds a JSON null; it does not drop out of the object.
    EXPECT_TRUE(json["address"].is_null());
    EXPECT_TRUE(json["isActive"].is_boolean());
    EXPECT_TRUE(row.toJson(DateTimeJson::IsoText)["createdAt"].is_string());

    EXPECT_TRUE(row.toString().startsWith(QStringLiteral("Establishment(id: ") + row.id + QStringLiteral(", createdAt: ")));
    // A companion with nothing set still prints its absent values, and the last of them is rowid,
    // which is not among the JSON keys of a row.
    EXPECT_TRUE(EstablishmentsCompanion().toString().endsWith(QStringLiteral("rowid: Value.absent())")));
}

// Triggers on UPDATE OF fire even when the value does not change, so updates must assign only
// the columns the companion carries.
TEST_F(DataLayerTest, UpdateAssignsOnlyThePresentColumns)
{
    const QString id = newId();
    AuditLogsCompanion entry;
    entry.id = id;
    entry.organizationId = QStringLiteral("org");
    entry.action = QStringLiteral("login");
    entry.entityType = QStringLiteral("user");
    m_database->auditLogs().insert(entry);

    // The UPDATE names only sync_status, so the trigger that guards the audit columns does not
    // fire. The result is the number of rows changed.
    EXPECT_EQ(m_database->auditLogs().update(AuditLogsCompanion { .syncStatus = QStringLiteral("synced") },
                                             QStringLiteral("id = ?"), { id }),
              1);
    const AuditLog stored = *m_database->auditLogs().findById(id);
    EXPECT_EQ(stored.syncStatus, QStringLiteral("synced"));

    // Re-assigning the stored action is refused all the same.
    AuditLogsCompanion sameAction = stored.toCompanion();
    // toCompanion() carries the action along with the other stored values, so this UPDATE names
    // that column although its value stays the same, and the trigger refuses it.
    try {
        m_database->auditLogs().update(sameAction, QStringLiteral("id = ?"), { id });
        ADD_FAILURE() << "a full-row update of an audit entry must be refused";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Le journal d'audit est immuable."));
    }
}

// A read run again with the values it ran with last keeps them bound; any other values, the same
// text run as a statement in between, or a null in place of a value are bound afresh.
TEST_F(DataLayerTest, AReadRunAgainReadsWithTheValuesGivenEachTime)
{
    DatabaseConnection& connection = m_database->connection();
    connection.execute(QStringLiteral("CREATE TABLE kept_values (code TEXT, n INTEGER)"));
    connection.execute(QStringLiteral("INSERT INTO kept_values VALUES ('a', 1), ('b', 2), ('b', 3), (NULL, 4)"));
    // IS, unlike =, lets a bound null match the row whose code is NULL. When no row matches,
    // group_concat() gives NULL, which the cases expect as an empty QVariant.
    const QString read = QStringLiteral("SELECT group_concat(n) FROM kept_values WHERE code IS ? AND n >= ? ORDER BY n");
    struct Case {
        SqlParams params;
        bool executedFirst;
        QVariant expected;
    };
    // The order matters, as each case starts from what the one before left bound. ("b", 0) runs
    // twice unchanged and gives 2,3; ("b", 3) changes a value, and qint64(3) only its C++ type.
    // The null matches the row holding 4. The 300-letter text matches nothing, and neither does
    // the byte array, because SQLite never holds a blob equal to a text.
    const std::vector<Case> cases {
        { { QStringLiteral("b"), 0 }, false, QStringLiteral("2,3") },
        { { QStringLiteral("b"), 0 }, false, QStringLiteral("2,3") },
        { { QStringLiteral("b"), 3 }, false, QStringLiteral("3") },
        { { QStringLiteral("b"), qint64(3) }, false, QStringLiteral("3") },
        { { QStringLiteral("b"), qint64(3) }, true, QStringLiteral("3") },
        { { QVariant(), 0 }, false, QStringLiteral("4") },
        { { QStringLiteral("a"), 0 }, false, QStringLiteral("1") },
        { { QString(QStringLiteral("b").repeated(300)), 0 }, false, QVariant() },
        { { QStringLiteral("a"), 0 }, false, QStringLiteral("1") },
        { { QByteArray("a"), 0 }, false, QVariant() },
        { { QStringLiteral("a"), 0 }, false, QStringLiteral("1") },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // The statement run in between binds ("a", 0) to the same text. If the read then took its
        // own last values as still bound, it would give 1 where 3 is expected.
        if (cases[i].executedFirst)
            connection.execute(read, { QStringLiteral("a"), 0 });
        const QVariant value = connection.selectValue(read, cases[i].params);
        // Nullness is compared first, because toString() of a null QVariant is empty and would
        // look like an empty text.
        EXPECT_EQ(value.isNull(), cases[i].expected.isNull());
        if (!cases[i].expected.isNull()) {
            EXPECT_EQ(value.toString(), cases[i].expected.toString());
        }
    }
    // A wrong number of values is refused, and the next read binds its own.
    EXPECT_THROW(connection.selectValue(read, { QStringLiteral("a") }), DatabaseError);
    EXPECT_EQ(connection.selectValue(read, { QStringLiteral("a"), 0 }).toString(), QStringLiteral("1"));
}

// Rows read in place give what select gives, value by value, and typed as stored.
TEST_F(DataLayerTest, RowsReadInPlaceGiveTheValuesOfSelect)
{
    DatabaseConnection& connection = m_database->connection();
    connection.execute(QStringLiteral("CREATE TABLE read_values (k INTEGER, t TEXT, r REAL, b BLOB)"));
    // The rows hold accented text, a zero byte within a blob, an empty text and an empty blob
    // beside real nulls, and the smallest 64-bit integer. abs() of that integer overflows in
    // SQLite, which gives the last check of this test its failing step.
    connection.execute(QStringLiteral("INSERT INTO read_values VALUES (1, 'Crème brûlée', 2.5, x'00ff'), (2, '', NULL, x''), "
                                      "(NULL, NULL, -1.25, NULL), (-9223372036854775808, 'x', 0, x'41')"));
    // IS NOT 42 keeps all four rows, the one with a null k included; k <> 42 would drop that one.
    const QString read = QStringLiteral("SELECT k, t, r, b FROM read_values WHERE k IS NOT ? ORDER BY rowid");
    const SqlParams params { 42 };
    const SqlRows selected = connection.select(read, params);
    ASSERT_EQ(selected.size(), 4u);
    size_t index = 0;
    connection.each(read, params, [&](const StatementRow& row) {
        SCOPED_TRACE(index);
        // ASSERT_LT returns from the lambda only, which is enough to keep a surplus row from
        // reading past the end of selected.
        ASSERT_LT(index, selected.size());
        const SqlRow& expected = selected[index++];
        ASSERT_EQ(row.size(), expected.size());
        EXPECT_EQ(row.columns()->names, expected.columnNames());
        for (int i = 0; i < row.size(); ++i) {
            EXPECT_EQ(row.value(i), expected.at(i)) << i;
            // QVariant can hold two numbers of different types to be equal, so the type is
            // compared as well as the value.
            EXPECT_EQ(row.value(i).typeId(), expected.at(i).typeId()) << i;
            EXPECT_EQ(row.isNull(i), expected.at(i).isNull()) << i;
        }
        EXPECT_EQ(row.optionalInteger(0), expected.at(0).isNull() ? std::nullopt : std::optional<qint64>(expected.at(0).toLongLong()));
        EXPECT_EQ(row.optionalText(1), expected.at(1).isNull() ? std::nullopt : std::optional<QString>(expected.at(1).toString()));
        // The plain readers are called on nulls too: text() must give an empty string for the
        // third row, and real() must give 0 for the second, as a null QVariant converts.
        EXPECT_EQ(row.text(1), expected.at(1).toString());
        EXPECT_EQ(row.real(2), expected.at(2).toDouble());
        EXPECT_EQ(row.blob(3), expected.at(3).toByteArray());
    });
    // The checks inside the reader cannot notice rows that never came; this count does.
    EXPECT_EQ(index, selected.size());
    EXPECT_EQ(selected[0].at(1).toString(), QStringLiteral("Crème brûlée"));
    EXPECT_EQ(selected[3].at(0).toLongLong(), std::numeric_limits<qint64>::min());

    // A reader that throws leaves the statement reset: the next run reads every row again.
    int seen = 0;
    EXPECT_THROW(connection.each(read, params, [&](const StatementRow&) { throw std::runtime_error("stop"); }), std::runtime_error);
    // The exception left each() at the first row. Going on from there would count only 3 rows, so
    // 4 shows a fresh start.
    connection.each(read, params, [&](const StatementRow&) { ++seen; });
    EXPECT_EQ(seen, 4);
    // A failing step is the engine's refusal, as for select.
    EXPECT_THROW(connection.each(QStringLiteral("SELECT abs(k) FROM read_values WHERE k < 0"), {}, [](const StatementRow&) {}),
                 DatabaseError);
}

// Generated rows read in place from a statement equal those read from select's rows, joined
// columns after others included; a missing column or a null where none may be is refused.
TEST_F(DataLayerTest, GeneratedRowsReadInPlaceEqualThoseOfSelect)
{
    AppDatabase& database = *m_database;
    // One organisation has optional columns filled and the other only the required ones, so the
    // readers meet both values and nulls.
    OrganizationsCompanion full = OrganizationsCompanion::insert(newId(), QStringLiteral("Awa Commerce"), QStringLiteral("XAF"));
    full.legalName = QStringLiteral("Awa Commerce SARL");
    full.email = QStringLiteral("contact@awa.example");
    full.deletedAt = QDateTime(QDate(2025, 3, 30), QTime(1, 59, 59, 250), QTimeZone::utc());
    full.version = 7;
    const Organization fullRow = database.organizations().insertReturning(full);
    const Organization bare =
        database.organizations().insertReturning(OrganizationsCompanion::insert(newId(), QStringLiteral("Bâ"), QStringLiteral("XOF")));
    EstablishmentsCompanion shop = EstablishmentsCompanion::insert(newId(), bare.id, QStringLiteral("Dépôt"), QStringLiteral("EST01"));
    // The database default is true, so false shows that the stored value was read.
    shop.isActive = false;
    database.establishments().insert(shop);

    // The constant in front moves the organisation's columns to position 1 and the establishment's
    // to 1 + Organization::columnCount. LEFT JOIN keeps the organisation without an establishment,
    // and the order by rowid puts it first.
    const QString read = QStringLiteral("SELECT 7 AS lead, %1, %2 FROM organizations o LEFT JOIN establishments e "
                                        "ON e.organization_id = o.id ORDER BY o.rowid")
                             .arg(database.organizations().prefixedColumns(QStringLiteral("o")),
                                  database.establishments().prefixedColumns(QStringLiteral("e")));
    const SqlRows selected = database.connection().select(read, {});
    ASSERT_EQ(selected.size(), 2u);
    std::vector<Organization> organizations;
    std::optional<Establishment> establishment;
    database.connection().each(read, {}, [&](const StatementRow& row) {
        organizations.push_back(Organization::fromStatement(row, 1));
        // Where the join found no establishment, the first of its columns is null and the row must
        // not be decoded, since fromStatement() throws on such nulls.
        if (!row.isNull(1 + Organization::columnCount))
            establishment = Establishment::fromStatement(row, 1 + Organization::columnCount);
    });
    ASSERT_EQ(organizations.size(), 2u);
    // fromStatement() goes by position and fromRow() by prefixed name, so their agreement shows
    // that the offset and the column order match. The next line compares with the row that the
    // insert returned.
    EXPECT_EQ(organizations[0], Organization::fromRow(selected[0], QStringLiteral("o")));
    EXPECT_EQ(organizations[0], fullRow);
    EXPECT_EQ(organizations[1], Organization::fromRow(selected[1], QStringLiteral("o")));
    EXPECT_EQ(organizations[1], bare);
    ASSERT_TRUE(establishment.has_value());
    EXPECT_EQ(*establishment, Establishment::fromRow(selected[1], QStringLiteral("e")));
    EXPECT_FALSE(establishment->isActive);

    // The first organization has no establishment: its columns are null where they may not be.
    EXPECT_THROW(database.connection().each(read, {}, [&](const StatementRow& row) {
        Establishment::fromStatement(row, 1 + Organization::columnCount);
    }),
                 std::runtime_error);
    // Fewer columns than the table has are refused before any is read.
    EXPECT_THROW(database.connection().each(QStringLiteral("SELECT id, name FROM organizations"), {},
                                            [&](const StatementRow& row) { Organization::fromStatement(row); }),
                 std::out_of_range);
}

} // namespace

// Statement texts are kept per set of present columns: writes that alternate between sets must
// each get their own text, never the one of the previous write.
TEST_F(DataLayerTest, WritesWithChangingSetsOfColumnsEachStoreTheirOwnValues)
{
    const auto& table = m_database->organizations();
    const QString id = newId();
    OrganizationsCompanion withEmail = OrganizationsCompanion::insert(id, QStringLiteral("A"), QStringLiteral("XAF"));
    withEmail.email = QStringLiteral("a@example.com");
    table.insert(withEmail);
    const QString other = newId();
    OrganizationsCompanion withPhone = OrganizationsCompanion::insert(other, QStringLiteral("B"), QStringLiteral("EUR"));
    withPhone.phone = QStringLiteral("600");
    // This companion has as many values as the one before, with a phone in place of an email. If
    // the earlier text were used again, the statement could run without an error and store 600 as
    // the email.
    table.insert(withPhone);

    struct Case {
        const char* label;
        OrganizationsCompanion changes;
        QString name;
        std::optional<QString> email;
        std::optional<QString> phone;
    };
    // The cases run in order on one row, and each expects what the earlier ones left: "name"
    // changes the name and keeps the inserted email, and "name again" keeps the phone 700. In the
    // last case the email is present but null, which clears the column, while the absent phone
    // stays as it was.
    const Case cases[] = {
        { "name", { .name = QStringLiteral("N1") }, QStringLiteral("N1"), QStringLiteral("a@example.com"), std::nullopt },
        { "email", { .email = QStringLiteral("b@example.com") }, QStringLiteral("N1"), QStringLiteral("b@example.com"), std::nullopt },
        { "name and phone", { .name = QStringLiteral("N2"), .phone = QStringLiteral("700") }, QStringLiteral("N2"),
          QStringLiteral("b@example.com"), QStringLiteral("700") },
        { "name again", { .name = QStringLiteral("N3") }, QStringLiteral("N3"), QStringLiteral("b@example.com"), QStringLiteral("700") },
        { "email to null", { .email = std::optional<QString>() }, QStringLiteral("N3"), std::nullopt, QStringLiteral("700") },
    };
    for (const Case& c : cases) {
        table.update(c.changes, QStringLiteral("id = ?"), { id });
        const Organization stored = *table.findById(id);
        EXPECT_EQ(stored.name, c.name) << c.label;
        EXPECT_EQ(stored.email, c.email) << c.label;
        EXPECT_EQ(stored.phone, c.phone) << c.label;
    }
    // The second row was never touched, and each insert kept its own columns.
    const Organization untouched = *table.findById(other);
    EXPECT_EQ(untouched.name, QStringLiteral("B"));
    EXPECT_EQ(untouched.email, std::nullopt);
    EXPECT_EQ(untouched.phone, QStringLiteral("600"));

    // An upsert after inserts and updates of other sets writes its own columns.
    OrganizationsCompanion upsert = untouched.toCompanion();
    // The companion starts from the stored row, and its id exists already, so the upsert changes
    // that row and does not add another.
    upsert.legalName = QStringLiteral("B SARL");
    table.upsert(upsert);
    EXPECT_EQ(table.findById(other)->legalName, QStringLiteral("B SARL"));
    // Columns are listed in the order given, so the same two columns reversed need a text of their
    // own. Sharing one text would bind the name to the id column.
    EXPECT_EQ(table.insertSql({ { QStringLiteral("name"), QString() }, { QStringLiteral("id"), QString() } }, false),
              QStringLiteral("INSERT INTO \"organizations\" (\"name\", \"id\") VALUES (?, ?)"));
    EXPECT_EQ(table.insertSql({ { QStringLiteral("id"), QString() }, { QStringLiteral("name"), QString() } }, false),
              QStringLiteral("INSERT INTO \"organizations\" (\"id\", \"name\") VALUES (?, ?)"));
}

// Rows are decoded by position, the positions found by name once per result shape: a result
// that lists the columns in another order, with extra columns, or under two prefixes, is read
// by name all the same.
TEST_F(DataLayerTest, RowsAreReadByNameWhateverOrderTheResultListsTheirColumnsIn)
{
    const QString establishmentId = seedEstablishment();
    const Establishment stored = *m_database->establishments().findById(establishmentId);

    // is_active and name appear twice, once in front and once through the star, and both copies
    // hold the same value. The three extra columns in front shift the positions of the others.
    const SqlRows reordered = m_database->customSelect(
        QStringLiteral("SELECT 'x' AS extra, is_active, name, * FROM establishments WHERE id = ?"), { establishmentId });
    ASSERT_EQ(reordered.size(), 1u);
    EXPECT_EQ(Establishment::fromRow(reordered[0]), stored);

    // One shape, two readers under two prefixes: the same table under "a" and the organisation
    // under "o", in both orders.
    const QString sql = QStringLiteral("SELECT o.id AS \"o.id\", o.created_at AS \"o.created_at\", o.updated_at AS \"o.updated_at\", "
                                       "o.deleted_at AS \"o.deleted_at\", o.version AS \"o.version\", o.sync_status AS \"o.sync_status\", "
                                       "o.name AS \"o.name\", o.legal_name AS \"o.legal_name\", o.email AS \"o.email\", "
                                       "o.phone AS \"o.phone\", o.country AS \"o.country\", o.currency_code AS \"o.currency_code\", "
                                       "o.tax_id AS \"o.tax_id\", o.logo_path AS \"o.logo_path\", o.status AS \"o.status\", e.* "
                                       "FROM establishments e JOIN organizations o ON o.id = e.organization_id WHERE e.id = ?");
    // The second run has the same result shape but calls the two readers in the opposite order.
    // Positions found for one prefix must not serve the other, whichever reader came first.
    for (int run = 0; run < 2; ++run) {
        const SqlRows joined = m_database->customSelect(sql, { establishmentId });
        ASSERT_EQ(joined.size(), 1u);
        if (run == 0) {
            // The result has both "o.id" and a bare id. Reading the bare one here would give the
            // establishment's id, which is not its organizationId.
            EXPECT_EQ(Organization::fromRow(joined[0], QStringLiteral("o")).id, stored.organizationId);
            EXPECT_EQ(Establishment::fromRow(joined[0]), stored);
        } else {
            EXPECT_EQ(Establishment::fromRow(joined[0]), stored);
            EXPECT_EQ(Organization::fromRow(joined[0], QStringLiteral("o")).id, stored.organizationId);
        }
    }

    // A missing column is still named.
    const SqlRows partial = m_database->customSelect(QStringLiteral("SELECT id, name FROM establishments"));
    try {
        Establishment::fromRow(partial.at(0));
        ADD_FAILURE() << "a row without the table's columns must not decode";
    } catch (const std::out_of_range& error) {
        // id is present in the result, and created_at is the next column looked for, so it is the
        // one named.
        EXPECT_STREQ(error.what(), "no column created_at in the result row");
    }
}

// Date-times just written or read are remembered, not parsed again: a text in another stored
// form still reads as its own instant and is written back in the one written form, and a change
// of zone gives local values of the new zone.
TEST_F(DataLayerTest, RememberedDateTimesKeepTheirFormsAndFollowTheZone)
{
    const QDateTime utc(QDate(2024, 3, 5), QTime(9, 15), Qt::UTC);
    const QDateTime local = utc.toLocalTime();
    EXPECT_EQ(DateTimeCodec::toSql(local), QStringLiteral("2024-03-05T10:15:00.000 +01:00"));
    EXPECT_EQ(DateTimeCodec::toIsoText(local), QStringLiteral("2024-03-05T10:15:00.000+01:00"));
    // toSql() has just produced this text, so it may be answered from memory; the result must
    // equal what parsing would give.
    EXPECT_EQ(DateTimeCodec::fromSql(QStringLiteral("2024-03-05T10:15:00.000 +01:00")), local);
    const QDateTime fromDefault = DateTimeCodec::fromSql(QStringLiteral("2024-03-05 09:15:00"));
    // A text without an offset gives a value in UTC, not in local time, although it names the same
    // instant as local.
    EXPECT_EQ(fromDefault.timeSpec(), Qt::UTC);
    EXPECT_EQ(DateTimeCodec::toSql(fromDefault), QStringLiteral("2024-03-05T10:15:00.000 +01:00"))
        << "a UTC time is written as the local time of the same instant";
    // toIsoText() keeps the way the value is expressed: Z for this UTC value, +01:00 for the local
    // one above. toSql() turns both into local time.
    EXPECT_EQ(DateTimeCodec::toIsoText(fromDefault), QStringLiteral("2024-03-05T09:15:00.000Z"));
    EXPECT_EQ(DateTimeCodec::fromSql(QStringLiteral("2024-03-05T04:15:00.000-0500")), local);
    EXPECT_EQ(DateTimeCodec::toSql(DateTimeCodec::fromSql(QStringLiteral("2024-03-05T04:15:00.000-0500"))),
              QStringLiteral("2024-03-05T10:15:00.000 +01:00"));

    // TZ belongs to the whole process, so the value is kept and put back for the tests that expect
    // +01:00.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "UTC");
    tzset();
    // The same text was read above in the Lagos zone. A remembered value that ignored the change
    // of zone would still show 10:15 here.
    const QDateTime read = DateTimeCodec::fromSql(QStringLiteral("2024-03-05T10:15:00.000 +01:00"));
    // The checks made under the changed zone are EXPECT and not ASSERT: an early return would skip
    // the lines that restore TZ.
    EXPECT_EQ(read.time(), QTime(9, 15));
    // The value is a local time in a zone that happens to equal UTC, so it is written with +00:00;
    // Z is for values held as UTC.
    EXPECT_EQ(DateTimeCodec::toIsoText(read), QStringLiteral("2024-03-05T09:15:00.000+00:00"));
    qputenv("TZ", zone);
    tzset();
    // The change back counts as well: the 09:15 just read under UTC must not be given again.
    EXPECT_EQ(DateTimeCodec::fromSql(QStringLiteral("2024-03-05T10:15:00.000 +01:00")).time(), QTime(10, 15));
}
