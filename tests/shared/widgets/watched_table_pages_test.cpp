// WatchedTableModel read in pages over a real database: one page first, the next ones inserted
// after it when asked, the window kept across committed writes, and a window that cannot be read
// keeping the lines on view.

#include "support/database_test.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/watched_query.h"
#include "core/utils/ids.h"
#include "shared/widgets/watched_table_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {

class WatchedTablePagesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_shop = seedEstablishment();
        for (const char* name : { "B", "C", "D", "E", "F" })
            addProduct(QString::fromLatin1(name));
    }

    void addProduct(const QString& name) { m_database->products().insert(ProductsCompanion::insert(newId(), m_shop, name)); }

    // The window of the products by name; records the rows each build asked for.
    WatchedTableModel<>::Window window()
    {
        return [this](int rows) {
            m_asked << rows;
            return new WatchedQuery(m_database->connection(), QStringLiteral("SELECT name FROM products ORDER BY name LIMIT ?"),
                                    { rows });
        };
    }

    static std::vector<WatchedColumn<SqlRow>> nameColumn()
    {
        return { { .header = QStringLiteral("Produit"), .display = [](const SqlRow& row) { return row.value(QStringLiteral("name")); } } };
    }

    static QStringList names(const QAbstractItemModel& model)
    {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.data(model.index(row, 0)).toString();
        return shown;
    }

    QString m_shop;
    QList<int> m_asked;
};

TEST_F(WatchedTablePagesTest, ReadsAPageAtATimeAndKeepsItsWindowAcrossWrites)
{
    WatchedTableModel<> model(window(), 2, nameColumn());
    EXPECT_EQ(names(model), (QStringList { "B", "C" }));
    EXPECT_TRUE(model.canFetchMore({}));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.fetchMore({});
    EXPECT_EQ(names(model), (QStringList { "B", "C", "D", "E" }));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    EXPECT_EQ(inserted[0][2].toInt(), 3);
    EXPECT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(names(model), (QStringList { "B", "C", "D", "E", "F" }));
    EXPECT_FALSE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(resets.count(), 0);
    // One row past each window, to know whether more remain.
    EXPECT_EQ(m_asked, (QList<int> { 3, 5, 7 }));

    // A write re-runs the window of three pages as it stands: six lines, then a seventh row left
    // for the next page. (The tester asks for more pages itself, from inside its own handlers: it
    // watches the first write only, once every page is read.)
    {
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        addProduct(QStringLiteral("A"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 6; }, 10000));
    }
    EXPECT_EQ(names(model), (QStringList { "A", "B", "C", "D", "E", "F" }));
    EXPECT_FALSE(model.canFetchMore({}));
    addProduct(QStringLiteral("AA"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.canFetchMore({}); }, 10000));
    EXPECT_EQ(names(model), (QStringList { "A", "AA", "B", "C", "D", "E" }));
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(m_asked.size(), 3);
}

TEST_F(WatchedTablePagesTest, AWindowThatCannotBeReadKeepsTheLinesAndStopsThePaging)
{
    WatchedTableModel<>::Window pages = window();
    WatchedTableModel<> model(
        [&pages](int rows) -> WatchedQuery* {
            if (rows > 3)
                throw std::runtime_error("disque plein");
            return pages(rows);
        },
        2, nameColumn());
    QStringList failures;
    model.onFailed([&failures](const QString& failure) { failures << failure; });
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(names(model), (QStringList { "B", "C" }));
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(failures, (QStringList { QStringLiteral("disque plein") }));
}

} // namespace
