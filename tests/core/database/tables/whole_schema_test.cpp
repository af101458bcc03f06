// The whole schema: a new file, and files of older versions brought up to date.

#include "support/database_test.h"
#include "support/declared_rows.h"

#include "core/database/database_error.h"
#include "core/database/schema.h"
#include "core/database/schema_migration.h"

#include <QCryptographicHash>
#include <QFile>

#include <map>

namespace {

// Names and definitions of what a file holds, to compare an upgraded file with a new one.
struct SchemaShape {
    std::map<QString, QSet<QString>> columns;  // table → column names (order may differ)
    std::map<QString, QString> indexes;        // name → SQL
    std::map<QString, QString> triggers;       // name → SQL

    bool operator==(const SchemaShape&) const = default;
};

SchemaShape shapeOf(DatabaseConnection& connection)
{
    SchemaShape shape;
    for (const SqlRow& row : connection.select(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL"))) {
        const QString type = row.value(QStringLiteral("type")).toString();
        const QString name = row.value(QStringLiteral("name")).toString();
        if (type == u"table") {
            for (const SqlRow& column : connection.select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), { name }))
                shape.columns[name].insert(column.at(0).toString());
        } else if (type == u"index") {
            shape.indexes[name] = row.value(QStringLiteral("sql")).toString();
        } else if (type == u"trigger") {
            shape.triggers[name] = row.value(QStringLiteral("sql")).toString();
        }
    }
    return shape;
}

class WholeSchemaTest : public DatabaseTest
{
protected:
    // Builds the test's file as it was at `version`, with no rows.
    std::unique_ptr<DatabaseConnection> createOldFile(int version)
    {
        m_database.reset();
        QFile::remove(databasePath());
        auto connection = std::make_unique<DatabaseConnection>([this] { return databasePath(); }, QString::fromLatin1(key));
        SchemaMigration::createAsOf(*connection, version);
        return connection;
    }

    // Inserts a row of `table` with every required column of `version` filled: the given values,
    // else a neutral value of the column's type.
    static void insertRow(DatabaseConnection& connection, const std::string& tableName, int version,
                          const std::map<std::string, QVariant>& values)
    {
        insertDeclaredRow(connection, tableName, version, [&](const ColumnDeclaration& column) -> std::optional<QVariant> {
            if (const auto given = values.find(column.name); given != values.end())
                return given->second;
            if (!column.required())
                return std::nullopt;
            if (column.type == ColumnType::Integer || column.type == ColumnType::Boolean)
                return 1;
            if (column.type == ColumnType::DateTime)
                return QStringLiteral("2024-01-01 10:00:00");
            return QString::fromStdString(column.name) + QStringLiteral("-value");
        });
    }

    SchemaShape newFileShape()
    {
        const QString path = pathOf(QStringLiteral("new.sqlite"));
        DatabaseConnection fresh([path] { return path; }, QString::fromLatin1(key),
                                 [](DatabaseConnection& c) { SchemaMigration::run(c); });
        return shapeOf(fresh);
    }
};

TEST_F(WholeSchemaTest, NewFileHasTheWholeSchema)
{
    DatabaseConnection& db = m_database->connection();
    auto count = [&](const char* sql) { return db.selectValue(QString::fromLatin1(sql)).toInt(); };
    // The declared tables, and the four search indexes (products, customers, deposits, tags), each
    // with the five tables that hold it and its vocabulary.
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE '%\\_search%' ESCAPE '\\'"), 103);
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE '%\\_search%' ESCAPE '\\'"), 4 * 7);
    // 80 declared with the tables, the twenty-one reading indexes, the thirteen of the document numbers
    // the sale lines by the order line they bill and the sales by the held ticket they finished.
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), 116);
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql LIKE 'CREATE UNIQUE INDEX%'"), 11);
    // The declared rules, and the three that keep each search index in step.
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), 109 + 4 * 3);
    // What stands of the sales, the returns and the payments.
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'view'"), 3);
    EXPECT_EQ(count("PRAGMA foreign_keys"), 1);
    EXPECT_EQ(count("PRAGMA user_version"), Schema::currentVersion);
    EXPECT_EQ(m_database->allTables().size(), 103u);

    // Every listed statement is declared, and every name follows the house prefixes; a view is
    // named as it is read.
    size_t statements = 0;
    for (const Schema::StatementList& list : Schema::current().statementLists()) {
        statements += list.statements.size();
        for (const StatementDeclaration* statement : list.statements) {
            const bool named = statement->name.rfind("idx_", 0) == 0 || statement->name.rfind("uq_", 0) == 0
                || statement->name.rfind("trg_", 0) == 0
                || statement->sql.rfind("CREATE VIEW IF NOT EXISTS " + statement->name + " AS ", 0) == 0;
            EXPECT_TRUE(named) << statement->name;
        }
    }
    // With the products' index vocabulary, the three other search indexes (six statements each)
    // the two reading indexes of the laundry's search, the thirteen of the document numbers, the
    // purchase lines by product, the conflicts by row, the movements by product and period, and the
    // reports' sale lines, payments and supplier flows. The four of the lots merged across
    // computers: an index and a rule, each replacing an older one. The cash sessions of earlier
    // builds given this computer. The three views of what stands. The four of the tables' booked
    // slots kept by seated parties: two rules replacing two older ones. The twelve of the slot
    // rules of tables, rooms and salon staff that check this computer's writes only: six rules
    // written again under their names. The sale lines by the order line they bill, with the two
    // fills of what older files knew of bills and merged orders. The four of the tables' slots kept
    // by booked bookings only: two rules written again under their names. The sales by the held
    // ticket they finished.
    EXPECT_EQ(statements, 195u + 12u + 1u + 3u * 6u + 2u + 13u + 1u + 1u + 1u + 3u + 4u + 1u + 3u + 4u + 12u + 3u + 4u + 1u);
}

// A file already at the current version that lacks the reading indexes gets them when it is next
// opened, and its rows and version stay as they were.
TEST_F(WholeSchemaTest, AFileAtTheCurrentVersionReceivesTheReadingIndexes)
{
    const SchemaShape expected = newFileShape();
    {
        auto old = createOldFile(Schema::currentVersion);
        insertRow(*old, "categories", Schema::currentVersion, { { "id", QStringLiteral("c1") } });
        for (const char* index : { "idx_sales_est_status_date", "idx_sales_due", "idx_sales_customer_due", "idx_sales_history_totals", "idx_products_stock_alerts",
                                  "idx_stock_mov_est_date", "idx_stock_balances_product", "idx_stock_mov_product_period",
                                  "idx_pharma_batches_stock_expiry",
                                  "idx_hotel_res_est_arrival" })
            old->execute(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index)));
    }
    m_database = openDatabase();
    DatabaseConnection& db = m_database->connection();
    EXPECT_EQ(db.selectValue(QStringLiteral("PRAGMA user_version")).toInt(), Schema::currentVersion);
    EXPECT_TRUE(shapeOf(db) == expected);
    EXPECT_EQ(db.selectValue(QStringLiteral("SELECT count(*) FROM categories WHERE id = 'c1'")).toInt(), 1);

    // Opening again changes nothing.
    m_database = openDatabase();
    EXPECT_TRUE(shapeOf(m_database->connection()) == expected);
}

// Upgrades end with what a new file has; the rows already there take the added columns' defaults.
TEST_F(WholeSchemaTest, UpgradesReachTheShapeOfANewFile)
{
    const SchemaShape expected = newFileShape();
    for (const int version : { 1, 2, 3, 4, 5, 7, 8, 12, 15, 16 }) {
        {
            auto old = createOldFile(version);
            insertRow(*old, "purchases", version, { { "id", QStringLiteral("p1") } });
            insertRow(*old, "purchase_items", version, { { "id", QStringLiteral("pi1") }, { "purchase_id", QStringLiteral("p1") } });
            insertRow(*old, "expense_categories", version, { { "id", QStringLiteral("ec1") } });
            insertRow(*old, "categories", version, { { "id", QStringLiteral("c1") } });
            insertRow(*old, "customers", version, { { "id", QStringLiteral("cu1") } });
        }
        m_database = openDatabase();
        DatabaseConnection& db = m_database->connection();
        EXPECT_EQ(db.selectValue(QStringLiteral("PRAGMA user_version")).toInt(), Schema::currentVersion) << version;
        EXPECT_TRUE(shapeOf(db) == expected) << "upgrade from " << version;

        const SqlRows rows = db.select(QStringLiteral(
            "SELECT p.received_amount, p.returned_amount, i.quantity_returned, e.is_active, c.aisle_id, u.price_list_id "
            "FROM purchases p, purchase_items i, expense_categories e, categories c, customers u"));
        ASSERT_EQ(rows.size(), 1u) << version;
        EXPECT_EQ(rows[0].at(0).toInt(), 0) << version;
        EXPECT_EQ(rows[0].at(1).toInt(), 0) << version;
        EXPECT_EQ(rows[0].at(2).toInt(), 0) << version;
        EXPECT_EQ(rows[0].at(3).toInt(), 1) << version;
        EXPECT_TRUE(rows[0].at(4).isNull()) << version;
        EXPECT_TRUE(rows[0].at(5).isNull()) << version;
    }
}

TEST_F(WholeSchemaTest, RowsOfVersionSevenGetTheStepEightDefaults)
{
    {
        auto old = createOldFile(7);
        insertRow(*old, "hotel_reservations", 7, { { "id", QStringLiteral("r1") } });
        insertRow(*old, "pharmacy_products", 7, { { "id", QStringLiteral("m1") } });
        insertRow(*old, "work_order_tasks", 7, { { "id", QStringLiteral("t1") } });
        insertRow(*old, "restaurant_order_items", 7, { { "id", QStringLiteral("o1") } });
    }
    m_database = openDatabase();
    const SqlRows rows = m_database->customSelect(QStringLiteral(
        "SELECT r.rate_plan, m.is_narcotic, t.time_spent_minutes, o.hotel_charge_id "
        "FROM hotel_reservations r, pharmacy_products m, work_order_tasks t, restaurant_order_items o"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(0).toString(), QStringLiteral("fixed"));
    EXPECT_EQ(rows[0].at(1).toInt(), 0);
    EXPECT_EQ(rows[0].at(2).toInt(), 0);
    EXPECT_TRUE(rows[0].at(3).isNull());
}

TEST_F(WholeSchemaTest, CurrentFileIsNotRewrittenWhenOpened)
{
    m_database->customSelect(QStringLiteral("SELECT 1"));
    m_database.reset();
    auto digest = [this] {
        QFile file(databasePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();
    m_database = openDatabase();
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("PRAGMA user_version")).toInt(), Schema::currentVersion);
    m_database.reset();
    EXPECT_EQ(digest(), before);
}

} // namespace
