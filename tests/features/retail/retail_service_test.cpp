// Held tickets (hold, list, resume, discard, the stored lines) and the till's favourites over the
// real encrypted database.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "core/database/app_settings.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/retail_tables.h"
#include "core/database/watched_query.h"
#include "core/utils/ids.h"
#include "features/retail/data/retail_service.h"

#include <memory>

namespace {

// Runs the service on a database seeded with one seller's session. The clock stands at 09:05,
// which makes the automatic ticket labels predictable.
class RetailServiceTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // This one right is enough for holding, resuming, discarding and changing favourites, as
        // the tests below do all four with it.
        m_session = seedSession(*m_database, QStringLiteral("Caissier"), { QStringLiteral("retail.create") });
        m_service = std::make_unique<RetailService>(*m_database);
    }

    QString addProduct(const QString& name, bool active = true)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_session.establishment.id, name);
        values.isActive = active;
        return m_database->products().insertReturning(values).id;
    }

    // Quantities are in thousandths, so 1000 is one unit. The product id is new on every call: two
    // lines built alike still differ until a test copies the id over. The component is there so
    // that a test can show it is not stored.
    CartLine line(const QString& name, qint64 quantity) const
    {
        return { .productId = newId(), .name = name, .sku = QStringLiteral("SKU-") + name, .quantity = quantity,
                 .unitPrice = 1500, .discount = 100, .taxRateBp = 1925, .isStockable = true, .unitCost = 900,
                 .components = { { .productId = newId(), .quantity = 250, .unitCost = 10 } } };
    }

    // One unit at 1500 and, unless a label is given, a blank one, which makes the service name the
    // ticket itself.
    HeldTicket hold(const QString& label = {}) { return m_service->hold(m_session, std::nullopt, 0, label, { line(QStringLiteral("Riz"), 1000) }, 1500); }

    // The same user without the right to sell at the retail counter.
    AppSession viewer() const
    {
        AppSession narrowed = m_session;
        // Replaces the whole set, so retail.create is gone while user and establishment stay the
        // same.
        narrowed.permissions = { QStringLiteral("retail.view") };
        return narrowed;
    }

    // The condition is pasted into the SQL as text, so pass literals written in the test. The
    // default "1" is true for every row. Both arguments go into one arg() call, which fills the
    // two places in a single pass and leaves a percent sign inside the condition alone.
    int count(const QString& table, const QString& where = QStringLiteral("1"))
    {
        return m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where)).toInt();
    }

    FixedClock m_clock { QDateTime(QDate(2026, 3, 10), QTime(9, 5)) };
    AppSession m_session;
    std::unique_ptr<RetailService> m_service;
};

TEST_F(RetailServiceTest, HoldStoresTheCartAndNamesBlankTicketsByTheHeldCount)
{
    const std::optional<QString> customer = std::nullopt;
    const HeldTicket first =
        m_service->hold(m_session, customer, 250, QStringLiteral("  Mme Ngo  "),
                        { line(QStringLiteral("Riz"), 3000), line(QStringLiteral("Sel"), 500) }, 4000);
    // The spaces around the typed label are trimmed.
    EXPECT_EQ(first.label, QStringLiteral("Mme Ngo"));
    // Counts lines, not units: 3000 and 500 thousandths make 2.
    EXPECT_EQ(first.itemCount, 2);
    // Stored as handed in, not worked out from the lines: 3.5 units at 1500 would come to 5250
    // before discounts.
    EXPECT_EQ(first.totalAmount, 4000);
    EXPECT_EQ(first.globalDiscount, 250);
    EXPECT_EQ(first.status, QStringLiteral("held"));
    EXPECT_EQ(first.userId, m_session.user.id);
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'held_ticket'")), 1);

    // The second ticket held. With the next one blank too, the label counts the two already held
    // plus itself, hence 3.
    hold();
    const HeldTicket third = hold();
    EXPECT_EQ(third.label, QStringLiteral("Ticket 3 — 09:05"));
    // The number counts the tickets still held, it is not a sequence.
    m_service->resume(m_session, third.id);
    // Resuming the third left two tickets held, so the next blank one is number 3 again. Labels
    // can repeat; the id is what tells tickets apart.
    EXPECT_EQ(hold().label, QStringLiteral("Ticket 3 — 09:05"));

    // Lines come back as stored, without their components.
    const std::vector<CartLine> lines = RetailService::linesOf(first);
    ASSERT_EQ(lines.size(), 2U);
    CartLine expected = line(QStringLiteral("Sel"), 500);
    // line() made a new id for this copy, so the stored one is taken over before the whole lines
    // are compared.
    expected.productId = lines[1].productId;
    expected.components.clear();
    EXPECT_EQ(lines[1], expected);
    EXPECT_EQ(lines[0].quantity, 3000);
}

TEST_F(RetailServiceTest, RefusedHoldsWriteNothing)
{
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->hold(m_session, std::nullopt, 0, {}, {}, 0); }),
              QStringLiteral("Le panier est vide."));
    // Checks that there is a message, without fixing its wording.
    EXPECT_FALSE(businessRefusalOf<PermissionDeniedException>([&] {
                     m_service->hold(viewer(), std::nullopt, 0, {}, { line(QStringLiteral("Riz"), 1000) }, 1500);
                 }).isEmpty());
    EXPECT_EQ(databaseSnapshot(*m_database), before);
}

TEST_F(RetailServiceTest, ATicketLeavesTheListOnceAndOnlyDiscardingIsAudited)
{
    const HeldTicket kept = hold(QStringLiteral("Premier"));
    const HeldTicket dropped = hold(QStringLiteral("Second"));
    std::unique_ptr<WatchedQuery> list(m_service->watchHeld(m_session.establishment.id, nullptr));
    ASSERT_EQ(RetailService::heldOf(*list).size(), 2U);
    EXPECT_EQ(RetailService::heldOf(*list).front().label, QStringLiteral("Premier"));

    // Resuming returns the updated row: the version goes up by one, and the payload is untouched
    // so that the cart can be rebuilt from it.
    const HeldTicket resumed = m_service->resume(m_session, kept.id);
    EXPECT_EQ(resumed.status, QStringLiteral("resumed"));
    EXPECT_EQ(resumed.version, kept.version + 1);
    EXPECT_EQ(resumed.payload, kept.payload);
    // Checked before the discard, so the audit row found below can come from nothing else.
    EXPECT_EQ(count(QStringLiteral("audit_logs")), 0);
    m_service->discard(m_session, dropped.id);
    // The JSON is compared as text, so the order of its keys matters as well as the values.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'held_ticket_discarded' AND new_values = "
                                                               "'{\"label\":\"Second\",\"total\":1500}'")),
              1);
    // The list is refreshed explicitly before it is read again.
    list->refresh();
    EXPECT_TRUE(RetailService::heldOf(*list).empty());

    // Taken once both tickets have left the list. Resuming twice, discarding a resumed ticket and
    // resuming a discarded one all get the same refusal, and the final comparison shows that no
    // version or audit row moved.
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    for (const auto& again : std::vector<std::function<void()>> {
             [&] { m_service->resume(m_session, kept.id); }, [&] { m_service->discard(m_session, kept.id); },
             [&] { m_service->resume(m_session, dropped.id); } })
        EXPECT_EQ(businessRefusalOf(again), QStringLiteral("Ce ticket a déjà été repris."));
    EXPECT_NE(businessRefusalOf([&] { m_service->resume(m_session, newId()); }), QString());
    EXPECT_EQ(databaseSnapshot(*m_database), before);
}

TEST_F(RetailServiceTest, StoredLinesReadBackWithTheirDefaultsOrFail)
{
    using json = nlohmann::ordered_json;
    // Just the four required keys. A missing isStockable reads as true.
    const CartLine minimal = RetailService::lineFromJson(
        json::parse(R"({"productId":"p","name":"Riz","quantity":1500,"unitPrice":700})"));
    EXPECT_EQ(minimal, (CartLine { .productId = QStringLiteral("p"), .name = QStringLiteral("Riz"), .quantity = 1500,
                                   .unitPrice = 700, .isStockable = true }));
    // For the optional keys null counts as absent, whereas an explicit false for isStockable is
    // kept.
    const CartLine nulls = RetailService::lineFromJson(json::parse(
        R"({"productId":"p","name":"Riz","sku":null,"quantity":1,"unitPrice":2,"discount":null,"taxRateBp":null,"isStockable":false,"unitCost":null})"));
    EXPECT_FALSE(nulls.sku);
    EXPECT_FALSE(nulls.isStockable);

    // In turn: an object instead of an array, an element that is no object, a missing product id,
    // a quantity given as a string, a null price, and text that is not JSON.
    for (const char* payload : { R"({"productId":"p"})", R"([1])", R"([{"name":"Riz","quantity":1,"unitPrice":2}])",
                                 R"([{"productId":"p","name":"Riz","quantity":"1","unitPrice":2}])",
                                 R"([{"productId":"p","name":"Riz","quantity":1,"unitPrice":null}])", "pas du JSON" }) {
        HeldTicket ticket;
        ticket.payload = QString::fromUtf8(payload);
        // The JSON library's own exceptions do not derive from std::runtime_error, so one that
        // escaped linesOf unconverted would fail here.
        EXPECT_THROW(RetailService::linesOf(ticket), std::runtime_error) << payload;
    }
}

TEST_F(RetailServiceTest, FavouritesToggleInOrderUpToTheLimit)
{
    const QString shop = m_session.establishment.id;
    const QString rice = addProduct(QStringLiteral("Riz"));
    const QString oil = addProduct(QStringLiteral("Huile"));
    // The result is the new state: true when added, false when removed. Adding rice again puts it
    // at the end, so rice, oil, minus rice, plus rice gives oil then rice.
    EXPECT_TRUE(m_service->toggleFavorite(m_session, rice));
    EXPECT_TRUE(m_service->toggleFavorite(m_session, oil));
    EXPECT_FALSE(m_service->toggleFavorite(m_session, rice));
    EXPECT_TRUE(m_service->toggleFavorite(m_session, rice));
    EXPECT_EQ(m_service->favoriteIds(shop), (std::vector<QString> { oil, rice }));
    // Favourites are not queued for synchronisation, unlike held tickets.
    EXPECT_EQ(count(QStringLiteral("sync_queue")), 0);

    // Deleted and inactive products leave the list shown but still count towards the limit.
    const QString inactive = addProduct(QStringLiteral("Ancien"), false);
    m_service->toggleFavorite(m_session, inactive);
    std::unique_ptr<WatchedQuery> watched(m_service->watchFavorites(shop, nullptr));
    std::vector<QString> shown;
    for (const Product& product : m_service->favoritesOf(*watched, shop))
        shown.push_back(product.id);
    EXPECT_EQ(shown, (std::vector<QString> { oil, rice }));

    // Ids without any product are accepted and count as well. Three favourites exist at this
    // point, so 33 more reach the limit of 36.
    while (m_service->favoriteIds(shop).size() < static_cast<size_t>(RetailService::maxFavorites))
        m_service->toggleFavorite(m_session, newId());
    const QString extra = addProduct(QStringLiteral("Sucre"));
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->toggleFavorite(m_session, extra); }),
              QStringLiteral("Au plus 36 favoris : retirez-en un d'abord."));
    EXPECT_EQ(m_service->favoriteIds(shop).size(), 36U);
    // Removing still works at the limit, and even for an inactive product. It brings the list down
    // to 35, which leaves room for the one refused above.
    EXPECT_FALSE(m_service->toggleFavorite(m_session, inactive));
    EXPECT_TRUE(m_service->toggleFavorite(m_session, extra));

    // Rice is a favourite here, so this would be a removal: that needs the right as much as adding
    // does.
    EXPECT_FALSE(businessRefusalOf<PermissionDeniedException>([&] { m_service->toggleFavorite(viewer(), rice); }).isEmpty());
}

TEST_F(RetailServiceTest, AnUnreadableFavouritesValueReadsAsNone)
{
    // One wrong element is enough to reject a list: ["a", 2] gives nothing, not "a" alone.
    for (const char* value : { "", "pas du JSON", "{}", R"(["a", 2])", "null" })
        EXPECT_TRUE(RetailService::decodeIds(QString::fromUtf8(value)).empty()) << value;
    // Written under the same key and establishment as the service uses. The toggle then starts
    // from an empty list and replaces the broken value, leaving rice alone.
    AppSettings(*m_database).write(RetailService::favoritesKey, QStringLiteral("{cassé"), m_session.establishment.id);
    const QString rice = addProduct(QStringLiteral("Riz"));
    EXPECT_TRUE(m_service->toggleFavorite(m_session, rice));
    EXPECT_EQ(m_service->favoriteIds(m_session.establishment.id), std::vector<QString> { rice });
}

} // namespace
