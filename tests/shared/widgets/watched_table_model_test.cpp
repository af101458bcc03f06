// WatchedTableModel over a real database: headers, values and alignment from the declared
// columns, lines that follow committed writes, and lines kept when a re-run fails.

#include "support/database_test.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/watched_query.h"
#include "core/utils/ids.h"
#include "shared/widgets/watched_table_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

class WatchedTableModelTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base opens m_database, which the seeding then writes to, so it has to run first.
        DatabaseTest::SetUp();
        m_shop = seedEstablishment();
    }

    void addProduct(const QString& name, qint64 purchasePrice)
    {
        // insert() takes the id, the shop and the name; the price is set on the companion before
        // it is written.
        ProductsCompanion product = ProductsCompanion::insert(newId(), m_shop, name);
        product.purchasePrice = purchasePrice;
        m_database->products().insert(product);
    }

    // Reads the cells through data() with its default role, as a view does, and turns them into
    // text: a price of 12500 compares as "12500".
    static QStringList line(const QAbstractItemModel& model, int row)
    {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.data(model.index(row, column)).toString();
        return cells;
    }

    // qWaitFor runs the event loop while it waits, so that queued notifications can reach the
    // model. It returns as soon as the condition holds, and false after ten seconds.
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

    QString m_shop;
};

TEST_F(WatchedTableModelTest, ShowsTheDeclaredColumnsAndFollowsCommittedWrites)
{
    addProduct(QStringLiteral("Sac de riz"), 12500);
    // Declared before the model, which is built on it: locals are destroyed in reverse order, so
    // the model goes first.
    WatchedQuery query(m_database->connection(), QStringLiteral("SELECT * FROM products ORDER BY name"), {});
    // Each column turns a line into its cell. The last argument turns the query's rows into the
    // typed lines those columns read, here Product.
    WatchedTableModel<Product> model(
        query,
        { { .header = QStringLiteral("Produit"), .display = [](const Product& p) { return QVariant(p.name); } },
          { .header = QStringLiteral("Prix d'achat"),
            .display = [](const Product& p) { return QVariant(p.purchasePrice); },
            .alignment = Qt::AlignRight | Qt::AlignVCenter } },
        [](const WatchedQuery& watched) {
            std::vector<Product> products;
            for (const SqlRow& row : watched.rows())
                products.push_back(Product::fromRow(row));
            return products;
        });
    // Checks the model's signals and indexes at each change during the rest of the test, and
    // aborts on the first inconsistency.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Produit"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Prix d'achat"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    // The first column declares no alignment and falls back to left, centred vertically.
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(line(model, 0), (QStringList { QStringLiteral("Sac de riz"), QStringLiteral("12500") }));

    // Two writes in one transaction: nothing before the commit, one reset with both after it.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    m_database->connection().transaction([&] {
        addProduct(QStringLiteral("Huile"), 3000);
        addProduct(QStringLiteral("Tomates"), 800);
        // Gives a notification sent too early the chance to arrive. Without this, the count of 1
        // would hold merely because no event had been handled yet.
        QCoreApplication::processEvents();
        EXPECT_EQ(model.rowCount(), 1);
    });
    // One line from before and two from the transaction make 3. The reset count is read only after
    // this wait, once the new lines are in.
    ASSERT_TRUE(waitFor([&] { return model.rowCount() == 3; }));
    EXPECT_EQ(resets.count(), 1);
    // Order is by name: Huile, Sac de riz, Tomates. The line on view before the writes has
    // therefore moved from row 0 to row 1.
    EXPECT_EQ(line(model, 0), (QStringList { QStringLiteral("Huile"), QStringLiteral("3000") }));
    EXPECT_EQ(line(model, 2), (QStringList { QStringLiteral("Tomates"), QStringLiteral("800") }));
    EXPECT_EQ(model.lineAt(1).name, QStringLiteral("Sac de riz"));
}

TEST_F(WatchedTableModelTest, AFailedReRunKeepsTheLinesOnView)
{
    // A negative price that abs() can handle: the first run succeeds and shows 12500, which proves
    // that the cell comes from the computed column.
    addProduct(QStringLiteral("Sac de riz"), -12500);
    // abs() of the smallest integer overflows: the re-run after that write fails.
    WatchedQuery query(m_database->connection(),
                       QStringLiteral("SELECT name, abs(purchase_price) AS price FROM products ORDER BY name"), {});
    // Without a type argument the lines are the SqlRow themselves, so no conversion function is
    // passed and the columns read values by name.
    WatchedTableModel<> model(query, { { .header = QStringLiteral("Produit"),
                                         .display = [](const SqlRow& row) { return row.value(QStringLiteral("name")); } },
                                       { .header = QStringLiteral("Prix"),
                                         .display = [](const SqlRow& row) { return row.value(QStringLiteral("price")); } } });
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(line(model, 0), (QStringList { QStringLiteral("Sac de riz"), QStringLiteral("12500") }));

    QSignalSpy failed(&query, &WatchedQuery::failed);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // The insert succeeds, since -9223372036854775808 fits in 64 bits. Its absolute value is one
    // more than the largest integer, so only the query's abs() fails.
    addProduct(QStringLiteral("Erreur"), std::numeric_limits<qint64>::min());
    // Waits for the failure signal and not for a row count, which is meant to stay at 1 and so
    // could not tell when the re-run is over.
    ASSERT_TRUE(waitFor([&] { return !failed.isEmpty(); }));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(line(model, 0), (QStringList { QStringLiteral("Sac de riz"), QStringLiteral("12500") }));

    // Once the row is put right, the next write brings the lines back in step.
    m_database->connection().execute(QStringLiteral("UPDATE products SET purchase_price = 1 WHERE name = 'Erreur'"));
    // Two lines now, as abs(1) is 1. Erreur sorts before Sac de riz, hence row 0.
    ASSERT_TRUE(waitFor([&] { return model.rowCount() == 2; }));
    EXPECT_EQ(line(model, 0), (QStringList { QStringLiteral("Erreur"), QStringLiteral("1") }));
}

} // namespace
