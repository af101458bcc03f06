// What a person can do about a change that one computer could not take from another. « Vu »
// sends nothing, so it is offered only where both computers already hold the same row;
// « Comparer » settles the rest, the version kept reaching every computer. However often a row
// is refused while its conflict is open, it is one conflict. And a row whose linked row comes
// in the same run is written, never called absent.

#include "two_computers_fixture.h"

#include "features/catalog/data/catalog_service.h"
#include "features/expenses/data/expense_service.h"
#include "features/restaurant/data/restaurant_service.h"
#include "features/sync/data/sync_lists.h"

#include "core/database/generated/finance_tables.h"
#include "core/database/generated/restaurant_tables.h"
#include "core/database/tracked_writes.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"

class RefusedChangesTest : public LinkedComputersTest
{
protected:
    std::vector<SyncConflict> openOn(AppDatabase& database)
    {
        return database.syncConflicts().select(QStringLiteral("resolution_status = 'open'"), {}, QStringLiteral("rowid"));
    }
};

// An expense cancelled on B while A changes its description: B's cancellation is refused by the
// account, and A's copy cannot be written over B's cancelled expense (a cancelled expense stays
// cancelled), nor A's next change. The two computers hold other versions: one conflict, on which
// « Vu » is refused (it would leave A's expense standing and B's cancelled); keeping A's version
// is refused too, saying to keep B's; B's cancellation with A's description settles both.
TEST_F(RefusedChangesTest, AChangeRefusedHereIsSettledByComparerNeverLeftApartByVu)
{
    const Expense expense = ExpenseService(*m_database).create(
        m_a, { .amount = 3000, .description = QStringLiteral("Électricité"), .paymentMethodId = methodOf(*m_database, "card") });
    converge();

    ExpenseService(*m_second).cancel(m_b, expense.id, QStringLiteral("Saisie en double"));
    ExpensesCompanion described;
    described.description = QStringLiteral("Électricité de mars");
    TrackedWrites(*m_database).update(m_database->expenses(), expense.id, described, m_a.deviceId, QStringLiteral("expense"));
    cleanRun(service());
    m_secondSync->syncNow();
    cleanRun(service());
    m_secondSync->syncNow();

    const std::vector<SyncConflict> open = openOn(*m_second);
    ASSERT_EQ(open.size(), 1u) << "one disagreement, one conflict";
    EXPECT_EQ(open.front().entityId, expense.id);
    EXPECT_EQ(m_second->expenses().findById(expense.id)->status, QStringLiteral("cancelled")) << "nothing written over it";

    // A changes it again: refused again here, in the same conflict, which holds A's latest.
    described.description = QStringLiteral("Électricité de mars et avril");
    TrackedWrites(*m_database).update(m_database->expenses(), expense.id, described, m_a.deviceId, QStringLiteral("expense"));
    cleanRun(service());
    m_secondSync->syncNow();
    ASSERT_EQ(openOn(*m_second).size(), 1u) << "refused again, still one conflict";
    EXPECT_EQ(openOn(*m_second).front().id, open.front().id);
    const SyncConflict conflict = openOn(*m_second).front();
    EXPECT_TRUE(conflict.remotePayload.contains(QStringLiteral("Électricité de mars et avril")));

    ConflictResolver resolver(*m_second);
    EXPECT_FALSE(resolver.seenKeepsAlike(conflict));
    EXPECT_EQ(businessRefusalOf([&] { SyncLists::markSeen(*m_second, conflict.id, m_b.user.id, QDateTime::currentDateTimeUtc()); }),
              tr(ConflictResolver::seenRefusal()));
    EXPECT_EQ(m_second->syncConflicts().findById(conflict.id)->resolutionStatus, QStringLiteral("open"));

    QSet<QString> differing;
    for (const FieldDiff& field : resolver.diff(conflict))
        differing.insert(field.column);
    ASSERT_TRUE(differing.contains(QStringLiteral("status"))) << conflict.localPayload.toStdString();
    ASSERT_TRUE(differing.contains(QStringLiteral("description")));
    const QString kept = businessRefusalOf([&] { resolver.resolve(m_b, conflict, {}); });
    EXPECT_TRUE(kept.startsWith(QStringLiteral("Ce choix est refusé sur ce poste"))) << kept.toStdString();
    EXPECT_TRUE(kept.endsWith(QStringLiteral("Gardez la version de ce poste : elle sera envoyée aux autres postes.")))
        << kept.toStdString();
    EXPECT_FALSE(kept.contains(QStringLiteral("« Vu »"))) << kept.toStdString();

    // B's cancellation, A's description.
    QSet<QString> mine = differing;
    mine.remove(QStringLiteral("description"));
    resolver.resolve(m_b, conflict, mine);
    converge();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        const char* on = database == m_database.get() ? "on A" : "on B";
        const Expense held = *database->expenses().findById(expense.id);
        EXPECT_EQ(held.status, QStringLiteral("cancelled")) << on;
        EXPECT_EQ(held.description, QStringLiteral("Électricité de mars et avril")) << on;
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM payments WHERE party_id = ? AND direction = 'in'"),
                          { expense.id }),
                  1)
            << on << ": the money back once";
        EXPECT_EQ(openConflictCount(*database), 0) << on;
    }
    expectEveryTableAlike();
}

// A product renamed on both computers apart: B, the second to send, is offered the name. Before
// B settles it, both change the price apart, and B's price is refused too. One conflict still,
// offering both fields, its name side still B's own (B's row shows A's name meanwhile); keeping
// B's name and A's price ends alike on both.
TEST_F(RefusedChangesTest, ARowRefusedAgainIsOneConflictKeepingTheChoiceNotMadeYet)
{
    const Product rice = productOnA(QStringLiteral("Riz 5 kg"), 3000, 2000);
    converge();
    const auto change = [&](AppDatabase& database, const AppSession& session, const std::optional<QString>& name, qint64 price) {
        ProductDraft draft = draftOf(*database.products().findById(rice.id), price);
        if (name)
            draft.name = *name;
        CatalogService(database).updateProduct(session, rice.id, draft);
    };
    change(*m_database, m_a, QStringLiteral("Riz parfumé 5 kg"), 3000);
    change(*m_second, m_b, QStringLiteral("Riz brisé 5 kg"), 3000);
    cleanRun(service());
    cleanRun(*m_secondSync);
    ASSERT_EQ(openOn(*m_second).size(), 1u);
    EXPECT_EQ(m_second->products().findById(rice.id)->name, QStringLiteral("Riz parfumé 5 kg")) << "A's version applied";

    change(*m_database, m_a, std::nullopt, 3200);
    change(*m_second, m_b, std::nullopt, 3100);
    cleanRun(service());
    cleanRun(*m_secondSync);
    const std::vector<SyncConflict> open = openOn(*m_second);
    ASSERT_EQ(open.size(), 1u) << "one disagreement, one conflict";
    ConflictResolver resolver(*m_second);
    std::map<QString, std::pair<QString, QString>> offered;
    for (const FieldDiff& field : resolver.diff(open.front()))
        offered[field.column] = { field.local, field.remote };
    const std::map<QString, std::pair<QString, QString>> expected {
        { QStringLiteral("name"), { QStringLiteral("Riz brisé 5 kg"), QStringLiteral("Riz parfumé 5 kg") } },
        { QStringLiteral("sale_price"), { QStringLiteral("3100"), QStringLiteral("3200") } },
    };
    EXPECT_EQ(offered, expected);

    resolver.resolve(m_b, open.front(), { QStringLiteral("name") });
    converge();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        const Product held = *database->products().findById(rice.id);
        EXPECT_EQ(held.name, QStringLiteral("Riz brisé 5 kg"));
        EXPECT_EQ(held.salePrice, 3200);
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    expectEveryTableAlike();
}

// An order billed on B while A changes its covers, B synchronising first: A's change is refused,
// and the account's copy names B's sale, which A receives in the pull of the same run. The order
// is written with its sale and the run says nothing is absent: one conflict, A's version against
// B's, on which « Vu » is offered, as A holds B's version.
TEST_F(RefusedChangesTest, AnOrderWhoseSaleComesInTheSameRunIsWrittenWithIt)
{
    const Product dish = productOnA(QStringLiteral("Poulet braisé"), 3000, 1200, 10000);
    RestaurantService onA(*m_database);
    const RestaurantTable table = onA.createTable(m_a, QStringLiteral("T1"), 4, std::nullopt);
    const QString order = onA.openOrder(m_a, 2, table.id).id;
    onA.addItem(m_a, order, dish.id);
    converge();

    CashService(*m_second).open(m_b, 0);
    const CheckoutResult bill = RestaurantService(*m_second).bill(
        m_b, order, std::nullopt, { { .paymentMethodId = methodOf(*m_second, "cash"), .amount = 3000, .affectsCash = true } });
    onA.setCovers(m_a, order, 3);
    cleanRun(*m_secondSync);
    const SyncResult run = cleanRun(service());
    EXPECT_FALSE(run.errors.join(u' ').contains(QStringLiteral("absent"))) << run.errors.join(u'\n').toStdString();

    const RestaurantOrder held = *m_database->restaurantOrders().findById(order);
    EXPECT_EQ(held.status, QStringLiteral("billed"));
    EXPECT_EQ(held.saleId.value_or(QString()), bill.sale.id);
    const std::vector<SyncConflict> open = openOn(*m_database);
    for (const SyncConflict& conflict : open)
        EXPECT_FALSE(conflict.localPayload.contains(QStringLiteral("absent"))) << conflict.localPayload.toStdString();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open.front().entityId, order);
    EXPECT_TRUE(ConflictResolver(*m_database).seenKeepsAlike(open.front()));
    SyncLists::markSeen(*m_database, open.front().id, m_a.user.id, QDateTime::currentDateTimeUtc());
    converge();
    for (AppDatabase* database : { m_database.get(), m_second.get() })
        EXPECT_EQ(openConflictCount(*database), 0);
    expectEveryTableAlike();
}
