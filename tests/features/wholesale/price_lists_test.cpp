// Price lists: saving and naming them, switching them on and off, replacing their tiers and
// attaching customers, with the watched views the screens read.

#include "wholesale_test.h"

#include "core/database/watched_query.h"

namespace {

// The tests call the service directly and check it in two ways: by reading rows back, and by
// comparing snapshots around a call that must write nothing. m_list, Revendeurs at 10 %, comes
// from the base fixture with m_reseller attached and no tier yet.
class PriceListsTest : public WholesaleTest
{
protected:
    // Removed tiers keep their row with deleted_at set, so the condition leaves them out. Ordering
    // by rowid follows insertion, which lets the tests address tiers by their place in the input.
    std::vector<PriceListItem> liveTiers()
    {
        return m_database->priceListItems().select(QStringLiteral("price_list_id = ? AND deleted_at IS NULL"), { m_list },
                                                   QStringLiteral("rowid"));
    }
};

TEST_F(PriceListsTest, SavingRefusalsLeaveTheDatabaseAsItWas)
{
    const QString otherShop = seedEstablishment();
    // Only the establishment differs: the copy keeps the rights of m_session, so it can create a
    // list in the other shop.
    AppSession elsewhere = m_session;
    elsewhere.establishment.id = otherShop;
    const QString foreignList = m_service->savePriceList(elsewhere, 0, std::nullopt, QStringLiteral("Ailleurs"), {}).id;
    // Taken once the other shop and its list exist, so that they belong to the state the refusals
    // must leave alone.
    const DatabaseSnapshot before = snapshot();
    struct Case {
        const char* name;
        AppSession session;
        qint64 discountBp;
        std::optional<QString> id;
        QString listName;
        QString message;
    };
    // Each case breaks one rule, so the message tells which check refused. -1 and 10001 lie just
    // outside the range 0 to 10000. The id decides which right is needed: without one the call
    // creates, with m_list it updates. The name is trimmed before it is compared and quoted, as «
    // revendeurs » shows.
    const std::vector<Case> cases {
        { "blank name", m_session, 0, std::nullopt, QStringLiteral("  "), QStringLiteral("Le nom de la grille est obligatoire.") },
        { "negative discount", m_session, -1, std::nullopt, QStringLiteral("Gros"), QStringLiteral("Remise invalide (0 à 100 %).") },
        { "discount above 100 %", m_session, 10001, std::nullopt, QStringLiteral("Gros"),
          QStringLiteral("Remise invalide (0 à 100 %).") },
        { "same name in another case", m_session, 0, std::nullopt, QStringLiteral(" revendeurs "),
          QStringLiteral("La grille « revendeurs » existe déjà.") },
        { "no right to create", without(QStringLiteral("wholesale.create")), 0, std::nullopt, QStringLiteral("Gros"),
          QStringLiteral("Action non autorisée (wholesale.create).") },
        { "no right to update", without(QStringLiteral("wholesale.update")), 0, m_list, QStringLiteral("Gros"),
          QStringLiteral("Action non autorisée (wholesale.update).") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These refusals carry a text for the user and are compared by it; a row that is not found
        // is a state error instead, checked after the loop.
        EXPECT_EQ(businessRefusalOf([&] { m_service->savePriceList(c.session, c.discountBp, c.id, c.listName, {}); }),
                  c.message);
        EXPECT_EQ(snapshot(), before);
    }
    // A list of another shop is missing for this one, whatever the operation.
    EXPECT_TRUE(isStateError([&] { m_service->savePriceList(m_session, 0, foreignList, QStringLiteral("Pris"), {}); }));
    EXPECT_TRUE(isStateError([&] { m_service->setPriceListActive(m_session, foreignList, false); }));
    // The empty vector holds no tier to object to, so it is the list itself that is refused.
    EXPECT_TRUE(isStateError([&] { m_service->setTiers(m_session, foreignList, {}); }));
    // The customer belongs to this shop; only the list does not.
    EXPECT_TRUE(isStateError([&] { m_service->assignCustomer(m_session, m_reseller, foreignList); }));
    EXPECT_EQ(snapshot(), before);
    // The other shop may use a name this one has.
    EXPECT_EQ(m_service->savePriceList(elsewhere, 0, std::nullopt, QStringLiteral("Revendeurs"), {}).name,
              QStringLiteral("Revendeurs"));
}

TEST_F(PriceListsTest, SavingTrimsAndMayRenameToItsOwnNameInAnotherCase)
{
    // Notes made only of blanks are stored as none at all, and a new list starts active.
    const PriceList created = m_service->savePriceList(m_session, 1250, std::nullopt, QStringLiteral(" Demi-gros "),
                                                       QStringLiteral("   "));
    EXPECT_EQ(created.name, QStringLiteral("Demi-gros"));
    EXPECT_EQ(created.discountBp, 1250);
    EXPECT_FALSE(created.notes);
    EXPECT_TRUE(created.isActive);

    // The name differs from the stored one only by case, so the search for a clash has to leave
    // out the list being saved. 10000, a full 100 %, is the highest discount accepted.
    const PriceList renamed = m_service->savePriceList(m_session, 10000, created.id, QStringLiteral("DEMI-GROS"),
                                                       QStringLiteral(" payés à 30 jours "));
    EXPECT_EQ(renamed.name, QStringLiteral("DEMI-GROS"));
    EXPECT_EQ(renamed.discountBp, 10000);
    EXPECT_EQ(renamed.notes, QStringLiteral("payés à 30 jours"));
}

TEST_F(PriceListsTest, TiersAreReplacedAsAWhole)
{
    m_service->setTiers(m_session, m_list, { { m_water, 0, 950 }, { m_water, 100000, 900 } });
    const std::vector<PriceListItem> first = liveTiers();
    ASSERT_EQ(first.size(), 2u);

    // Water from 0 is in both sets, at 950 and then at 940. In input order second[0] is that tier
    // and second[2] is rice from 50 units.
    m_service->setTiers(m_session, m_list, { { m_water, 0, 940 }, { m_rice, 0, 800 }, { m_rice, 50000, 750 } });
    const std::vector<PriceListItem> second = liveTiers();
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0].price, 940);
    EXPECT_EQ(second[2].minQuantity, 50000);
    // The old water row is marked as deleted rather than given the new price: it can still be
    // found by its id, and the tier at 940 is another row.
    EXPECT_TRUE(m_database->priceListItems().findById(first[0].id)->deletedAt);
    // The log entry holds the number of tiers given, not their content. The newest one is read, as
    // the list was already given tiers just before.
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'price_list_updated' "
                                              "ORDER BY rowid DESC LIMIT 1"))
                  .toString(),
              QStringLiteral("{\"tiers\":3}"));

    // An empty input is valid and clears the list.
    m_service->setTiers(m_session, m_list, {});
    EXPECT_TRUE(liveTiers().empty());
}

TEST_F(PriceListsTest, TierRefusalsAndFailuresKeepTheOldTiers)
{
    m_service->setTiers(m_session, m_list, { { m_water, 0, 950 } });
    // The stored tier, water at 950, is in the snapshot, so a refusal that had already removed it
    // would show.
    const DatabaseSnapshot before = snapshot();
    struct Case {
        const char* name;
        AppSession session;
        std::vector<TierInput> tiers;
        QString message;
    };
    // In the third case the twins are first and third, so comparing neighbours alone would not
    // find them. In the fourth the second tier is both negative and a repeat of the first: its
    // price is checked before the repetition.
    const std::vector<Case> cases {
        { "negative price", m_session, { { m_water, 0, 950 }, { m_rice, 0, -1 } }, QStringLiteral("Prix ou quantité invalide.") },
        { "negative minimum", m_session, { { m_water, -1, 950 } }, QStringLiteral("Prix ou quantité invalide.") },
        { "two tiers alike", m_session, { { m_water, 0, 950 }, { m_rice, 0, 900 }, { m_water, 0, 940 } },
          QStringLiteral("Deux paliers identiques pour un même article.") },
        { "the first offending tier decides", m_session, { { m_water, 0, 950 }, { m_water, 0, -5 } },
          QStringLiteral("Prix ou quantité invalide.") },
        { "no right", without(QStringLiteral("wholesale.update")), { { m_water, 0, 950 } },
          QStringLiteral("Action non autorisée (wholesale.update).") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf([&] { m_service->setTiers(c.session, m_list, c.tiers); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }
    // A write refused half-way (a product that does not exist) keeps the old tiers too.
    EXPECT_FALSE(refusalOf([&] {
                     m_service->setTiers(m_session, m_list, { { m_rice, 0, 800 }, { QStringLiteral("missing"), 0, 1 } });
                 }).isEmpty());
    EXPECT_EQ(snapshot(), before);
    // Another shop's product is as missing as one that does not exist.
    const QString foreignRice = addProduct(QStringLiteral("Riz d'ailleurs"), 900, std::nullopt, {}, {},
                                           QStringLiteral("physical"), seedEstablishment());
    // Adding a shop and a product changed the database, so the earlier snapshot no longer serves
    // as the reference.
    const DatabaseSnapshot withForeign = snapshot();
    EXPECT_TRUE(isStateError([&] { m_service->setTiers(m_session, m_list, { { m_rice, 0, 800 }, { foreignRice, 0, 850 } }); }));
    EXPECT_EQ(snapshot(), withForeign);
}

TEST_F(PriceListsTest, WatchedViewsFollowTiersAndCustomers)
{
    const QString wholesaleList = m_service->savePriceList(m_session, 0, std::nullopt, QStringLiteral("Grossistes"), {}).id;
    std::unique_ptr<WatchedQuery> query(m_service->watchPriceLists(m_shop, nullptr));
    // The input order differs from that of the view, which goes by product name and then by
    // minimum: water from 0, water from 100, rice from 0.
    m_service->setTiers(m_session, m_list, { { m_water, 100000, 900 }, { m_rice, 0, 800 }, { m_water, 0, 950 } });
    m_service->assignCustomer(m_session, m_walkIn, m_list);
    // The query was made before the tiers and the second customer, so it is refreshed before its
    // rows are turned into views.
    query->refresh();

    std::vector<PriceListView> views = m_service->priceListViewsOf(*query);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].list.name, QStringLiteral("Grossistes"));
    EXPECT_EQ(views[0].customerCount, 0);
    EXPECT_TRUE(views[0].items.empty());
    // m_reseller from the fixture and m_walkIn make two. Two customers joined to three tiers would
    // give six rows, so the count must not grow with the tiers.
    EXPECT_EQ(views[1].customerCount, 2);
    ASSERT_EQ(views[1].items.size(), 3u);
    EXPECT_EQ(views[1].items[0].second.name, QStringLiteral("Eau"));
    EXPECT_EQ(views[1].items[0].first.minQuantity, 0);
    EXPECT_EQ(views[1].items[1].first.minQuantity, 100000);
    EXPECT_EQ(views[1].items[2].second.name, QStringLiteral("Riz"));

    // Moving a customer to the other list moves the counts.
    m_service->assignCustomer(m_session, m_reseller, wholesaleList);
    query->refresh();
    views = m_service->priceListViewsOf(*query);
    EXPECT_EQ(views[0].customerCount, 1);
    EXPECT_EQ(views[1].customerCount, 1);
    // No list id takes the customer off its list. The result is read from the table, so the query
    // needs no refresh.
    m_service->assignCustomer(m_session, m_reseller, std::nullopt);
    EXPECT_FALSE(m_database->customers().findById(m_reseller)->priceListId);
}

} // namespace
