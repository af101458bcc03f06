// The list-screen kit: the search field's debounce and its tickets, the table over a watched
// query (empty state, failure, sorting by a column's key, the row count, the export rows), and
// card lines answering clicks on their parts, with no widget made per line.

#include "support/database_test.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/watched_query.h"
#include "core/utils/ids.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/search_field.h"
#include "shared/widgets/watched_table_model.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// Typing waits for the debounce timer, while setText() and flush() search without waiting. Each
// step reads the running total of one spy, so a stray extra search anywhere breaks the counts that
// follow it.
TEST(SearchFieldTest, TypingAsksOneSearchForTheLastTextAndTheProgramsTextAtOnce)
{
    useApplicationTheme();
    auto field = std::make_unique<SearchField>(QStringLiteral("Rechercher un produit"));
    field->show();
    QSignalSpy searched(field.get(), &SearchField::searched);

    // The three keystrokes go in back to back and the total is read before the event loop can run
    // a timer, so it must still be 0. The later wait() then returns on the first search, which has
    // to carry the whole word and not "r" or "ri".
    QTest::keyClicks(field.get(), QStringLiteral("riz"));
    EXPECT_EQ(searched.size(), 0);
    ASSERT_TRUE(searched.wait(5000));
    EXPECT_EQ(searched.size(), 1);
    EXPECT_EQ(searched.at(0).at(0).toString(), QStringLiteral("riz"));

    // No wait stands between setText() and the check, so the signal has to come from inside the
    // call.
    field->setText(QStringLiteral("sel"));
    ASSERT_EQ(searched.size(), 2);
    EXPECT_EQ(searched.at(1).at(0).toString(), QStringLiteral("sel"));
    // Two full debounce periods pass so that a timer started by setText() would have time to fire.
    // Such a timer would show up as a third search for the same text.
    QTest::qWait(SearchField::debounceMs * 2);
    EXPECT_EQ(searched.size(), 2);

    // flush() asks at once what is being typed.
    QTest::keyClicks(field.get(), QStringLiteral("s"));
    // The "s" was typed behind the "sel" already in the field, hence "sels". The search must come
    // during this call, as the next check runs without giving the debounce any time.
    field->flush();
    ASSERT_EQ(searched.size(), 3);
    EXPECT_EQ(searched.at(2).at(0).toString(), QStringLiteral("sels"));
}

// A ticket is taken while a search is being announced, and is later asked whether its answer is
// still wanted. It turns stale in two ways, both checked here: a newer search starts, or the field
// is destroyed.
TEST(SearchFieldTest, AnAnswerCountsOnlyForTheLatestSearchOfAFieldStillThere)
{
    auto field = std::make_unique<SearchField>(QStringLiteral("Rechercher un produit"));
    std::vector<SearchField::Ticket> tickets;
    // The ticket is read inside the signal, so it belongs to the search just announced. With the
    // field as the context object, the connection goes away together with the field.
    QObject::connect(field.get(), &SearchField::searched, field.get(), [&] { tickets.push_back(field->ticket()); });
    field->setText(QStringLiteral("ri"));
    field->setText(QStringLiteral("riz"));
    ASSERT_EQ(tickets.size(), 2u);
    // The search for "riz" overtook the one for "ri", so a late answer to the first has to be
    // thrown away.
    EXPECT_FALSE(tickets[0].current());
    EXPECT_TRUE(tickets[1].current());
    // The ticket outlives its field here, so current() must be able to answer without reaching
    // into the destroyed widget.
    field.reset();
    EXPECT_FALSE(tickets[1].current());
}

// Gives each test a fresh query over the products of one seeded establishment. Tests insert rows
// with addProduct() and then wait for the table, because the change reaches it through the watched
// query and not through a direct call.
class ListTableTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the seeding and the query below both use the
        // database.
        DatabaseTest::SetUp();
        useApplicationTheme();
        m_shop = seedEstablishment();
        // The rows come in name order, which is the order the table shows until a header is
        // clicked. The tests count on it to know which model row holds which product.
        m_query = std::make_unique<WatchedQuery>(
            m_database->connection(), QStringLiteral("SELECT * FROM products WHERE deleted_at IS NULL ORDER BY name"),
            SqlParams {});
    }

    // Returns once the row is written, which says nothing about the table having seen it. Callers
    // wait on rowCount() before looking at lines.
    void addProduct(const QString& name, qint64 price)
    {
        ProductsCompanion product = ProductsCompanion::insert(newId(), m_shop, name);
        product.salePrice = price;
        m_database->products().insert(product);
    }

    // Builds a two-column model over m_query. The price column shows text such as "900 F" but
    // sorts by the bare number 900; the name column has no key of its own.
    std::unique_ptr<WatchedTableModel<Product>> model()
    {
        return std::make_unique<WatchedTableModel<Product>>(
            *m_query,
            std::vector<WatchedColumn<Product>> {
                { .header = QStringLiteral("Produit"), .display = [](const Product& p) { return QVariant(p.name); } },
                { .header = QStringLiteral("Prix"),
                  .display = [](const Product& p) { return QVariant(QString::number(p.salePrice) + QStringLiteral(" F")); },
                  .alignment = Qt::AlignRight | Qt::AlignVCenter,
                  .sortKey = [](const Product& p) { return QVariant(p.salePrice); } } },
            [](const WatchedQuery& watched) {
                // The whole list is rebuilt from the current rows, in the query's order, so model
                // row n is the query's row n.
                std::vector<Product> products;
                for (const SqlRow& row : watched.rows())
                    products.push_back(Product::fromRow(row));
                return products;
            });
    }

    // Reads the texts through the view's own model, in the order on screen. Reading the
    // WatchedTableModel instead would give the query's order and hide what sorting does.
    static QStringList column(const ListTable& list, int column)
    {
        QStringList texts;
        const QAbstractItemModel* shown = list.view()->model();
        for (int row = 0; row < shown->rowCount(); ++row)
            texts << shown->index(row, column).data().toString();
        return texts;
    }

    QString m_shop;
    // Held by pointer because it needs a connection, which is there only once SetUp() has run.
    std::unique_ptr<WatchedQuery> m_query;
};

TEST_F(ListTableTest, ShowsTheEmptyStateThenTheLinesAndSortsByTheColumnsKey)
{
    // Declared before the list, so it is destroyed after it, and the list does not outlive the
    // model it was given.
    auto lines = model();
    ListTable list(AppIconKind::inventory, QStringLiteral("Aucun produit stockable."));
    list.resize(600, 400);
    list.show();
    list.setModel(lines.get());
    QSignalSpy counts(&list, &ListTable::rowCountChanged);
    EXPECT_TRUE(list.showsEmptyState());
    EXPECT_TRUE(list.emptyState()->isVisible());
    EXPECT_FALSE(list.view()->isVisible());

    // The three orders differ on purpose of the checks: inserted Riz, Huile, Sel; by name Huile,
    // Riz, Sel; by price Sel 150, Riz 900, Huile 12000. No order can pass for another.
    addProduct(QStringLiteral("Riz"), 900);
    addProduct(QStringLiteral("Huile"), 12000);
    addProduct(QStringLiteral("Sel"), 150);
    ASSERT_TRUE(waitUntil([&] { return list.rowCount() == 3; }));
    EXPECT_FALSE(list.showsEmptyState());
    EXPECT_TRUE(list.view()->isVisible());
    // The last count is read, since three inserts may arrive as one refresh or as several.
    EXPECT_EQ(counts.last().at(0).toInt(), 3);

    // The query's order until a header is clicked; then the key's order, not the text's
    // ("12000 F" sorts before "150 F" as text).
    list.setSortable(true);
    // Allowing sorting must not reorder anything by itself.
    EXPECT_EQ(column(list, 0), (QStringList { "Huile", "Riz", "Sel" }));
    QHeaderView* header = list.view()->horizontalHeader();
    // The click lands in the middle of the "Prix" section, away from its edges, where a header
    // takes the mouse for resizing.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
    EXPECT_EQ(column(list, 0), (QStringList { "Sel", "Riz", "Huile" }));
    // Signals and accessors speak of the model's rows.
    EXPECT_EQ(list.rowAt(0), 2);
    QSignalSpy activated(&list, &ListTable::activated);
    // Clicks the first line on screen, Sel, which is row 2 of the model behind Huile 0 and Riz 1.
    // The signal must carry 2, or the lineAt() lookup below would name another product.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.view()->visualRect(list.view()->model()->index(0, 0)).center());
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(lines->lineAt(activated.at(0).at(0).toInt()).name, QStringLiteral("Sel"));
    // The export follows the order on screen and the displayed texts: the headers first, then "150
    // F" and not the sort key 150.
    EXPECT_EQ(list.exportRows(), (QList<QStringList> { { "Produit", "Prix" }, { "Sel", "150 F" }, { "Riz", "900 F" },
                                                        { "Huile", "12000 F" } }));

    // The three lines are still in the model, yet the failure takes the place of the table. It
    // must not be mistaken for an empty result either, and clearing it brings the table back
    // without a new setModel().
    list.showFailure(QStringLiteral("La base est indisponible."));
    EXPECT_EQ(list.failureMessage(), QStringLiteral("La base est indisponible."));
    EXPECT_FALSE(list.view()->isVisible());
    EXPECT_FALSE(list.showsEmptyState());
    list.clearFailure();
    EXPECT_TRUE(list.view()->isVisible());

    list.setRowCountShown(true);
    EXPECT_EQ(list.findChild<QLabel*>(QStringLiteral("listRowCount"))->text(), QStringLiteral("3 ligne(s)"));
}

TEST_F(ListTableTest, CardLinesAnswerClicksOnTheirPartsWithoutAWidgetPerLine)
{
    // The number is padded to four digits so that name order equals number order: "Produit 0002"
    // comes before "Produit 0010", whereas "Produit 10" would come before "Produit 2". Model row i
    // is therefore product i.
    for (int i = 0; i < 3; ++i)
        addProduct(QStringLiteral("Produit %1").arg(i, 4, 10, QLatin1Char('0')), 100);
    auto lines = model();
    ListTable list(AppIconKind::inventory, QStringLiteral("Aucun produit stockable."));
    list.resize(700, 500);
    // The callback is handed a model row and describes its line afresh on request. Row 1 alone is
    // not tappable, to be compared with row 0 below.
    list.showCardLines([&](int row) {
        CardLine line;
        line.title = lines->lineAt(row).name;
        line.details = QStringLiteral("Épicerie");
        line.amount = QStringLiteral("100 F");
        line.link = QStringLiteral("Achats");
        line.menu = true;
        line.tappable = row != 1;
        return line;
    });
    list.setModel(lines.get());
    list.show();
    ASSERT_TRUE(waitUntil([&] { return list.rowCount() == 3; }));
    // Lets pending layout and show events finish before the widgets are counted, since the number
    // taken here is the baseline for the 303-line check.
    QCoreApplication::processEvents();
    const int widgets = int(list.findChildren<QWidget*>().size());

    QSignalSpy activated(&list, &ListTable::activated);
    QSignalSpy linked(&list, &ListTable::linkClicked);
    QSignalSpy menus(&list, &ListTable::menuRequested);
    // Works out where the parts of a line lie from its content, its rectangle and the view's font.
    // The parts are no widgets, so there is nothing else to aim a click at.
    const auto geometry = [&](int row) {
        return list.cardLines()->geometryOf(list.cardLines()->lineOf(row), list.rectOf(row), list.view()->font());
    };
    // Four clicks must give exactly three signals. The counts of one also show that a click on the
    // menu or on the link does not activate the line as well.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, geometry(2).menu.center());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, geometry(0).link.center());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, geometry(0).title.center());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, geometry(1).title.center()); // not tappable
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus.at(0).at(0).toInt(), 2);
    ASSERT_EQ(linked.size(), 1);
    EXPECT_EQ(linked.at(0).at(0).toInt(), 0);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 0);

    // Three hundred lines more: not one widget more, and only the lines on screen are asked for.
    for (int i = 3; i < 303; ++i)
        addProduct(QStringLiteral("Produit %1").arg(i, 4, 10, QLatin1Char('0')), 100);
    ASSERT_TRUE(waitUntil([&] { return list.rowCount() == 303; }));
    QCoreApplication::processEvents();
    // The search goes through all descendants, so a widget made for a line would be found however
    // deep it sits.
    EXPECT_EQ(int(list.findChildren<QWidget*>().size()), widgets);
    // The list was sized to 500 pixels; one that stretched to hold its 303 lines would go far
    // beyond this bound.
    EXPECT_LE(list.height(), 1000);
}

} // namespace
