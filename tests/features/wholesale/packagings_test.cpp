// Packagings: one default per product, barcodes unique among packagings and products, the
// refusals, the removal and the watched list.

#include "wholesale_test.h"

#include "core/database/watched_query.h"

namespace {

// Checks the saving, removal and listing of packagings against the fixture's carton of twelve for
// water. Changes go through the service, and the rows are then read back from the table to see the
// effect on the other packagings, above all which one is the default. Quantities are in
// thousandths of a unit, so 12000 is a carton of twelve. Removal only marks the row, which is why
// a removed packaging can still be read by its id while its barcode is free again.
class PackagingsTest : public WholesaleTest
{
protected:
    ProductPackaging save(const PackagingInput& input) { return m_service->savePackaging(m_session, input); }
    // The id must exist, since the result is dereferenced at once. Removed packagings are found
    // too, which the removal test relies on.
    ProductPackaging packaging(const QString& id) { return *m_database->productPackagings().findById(id); }
};

TEST_F(PackagingsTest, OneDefaultPerProduct)
{
    // The name is trimmed and a barcode made of spaces is stored as none, so blank barcodes cannot
    // clash with one another. Saving a new default takes the flag away from the carton.
    const ProductPackaging pallet = save({ .productId = m_water, .name = QStringLiteral(" Palette "), .quantity = 720000,
                                           .barcode = QStringLiteral("  "), .isDefault = true });
    EXPECT_EQ(pallet.name, QStringLiteral("Palette"));
    EXPECT_FALSE(pallet.barcode);
    EXPECT_TRUE(pallet.isDefault);
    EXPECT_FALSE(packaging(m_carton).isDefault);

    // Without the flag the others stay as they were.
    const ProductPackaging pack = save({ .productId = m_water, .name = QStringLiteral("Pack"), .quantity = 1001 });
    // The quantity of 1001 is the smallest above one unit, the first that is accepted.
    EXPECT_FALSE(pack.isDefault);
    EXPECT_TRUE(packaging(pallet.id).isDefault);

    // Editing keeps the product whatever is passed, and may make it the default.
    const ProductPackaging edited = save({ .productId = m_rice, .id = m_carton, .name = QStringLiteral("Caisse"),
                                           .quantity = 24000, .barcode = QStringLiteral("3000000000028"), .isDefault = true });
    // The input names rice, yet the packaging stays with water: when an id is given, the stored
    // product prevails.
    EXPECT_EQ(edited.productId, m_water);
    EXPECT_EQ(edited.name, QStringLiteral("Caisse"));
    EXPECT_EQ(edited.quantity, 24000);
    EXPECT_FALSE(packaging(pallet.id).isDefault);
    // Counted in the table itself, among live rows, after the default went from carton to pallet
    // and back: exactly one must be left.
    EXPECT_EQ(m_database->productPackagings()
                  .select(QStringLiteral("product_id = ? AND is_default = 1 AND deleted_at IS NULL"), { m_water })
                  .size(),
              1u);
}

TEST_F(PackagingsTest, RefusalsChangeNothing)
{
    save({ .productId = m_water, .name = QStringLiteral("Pack"), .quantity = 6000, .isDefault = false });
    // Taken once the extra packaging is saved, so that it belongs to the state the refusals must
    // preserve.
    const DatabaseSnapshot before = snapshot();
    struct Case {
        const char* name;
        AppSession session;
        PackagingInput input;
        QString message;
    };
    // Exactly one unit, 1000, is refused, so the bound is strict. The barcode typed with spaces is
    // compared and reported trimmed. A packaging cannot take even its own product's barcode, as a
    // scan could then mean either the unit or the carton. The right required depends on the id:
    // create without one, update with one.
    const std::vector<Case> cases {
        { "blank name", m_session, { .productId = m_rice, .name = QStringLiteral(" "), .quantity = 2000 },
          QStringLiteral("Nommez le conditionnement (carton, palette…).") },
        { "one unit", m_session, { .productId = m_rice, .name = QStringLiteral("Sac"), .quantity = 1000 },
          QStringLiteral("Un conditionnement contient plus d'une unité.") },
        { "another packaging's barcode", m_session,
          { .productId = m_rice, .name = QStringLiteral("Sac"), .quantity = 2000, .barcode = QStringLiteral(" 3000000000028 "),
            .isDefault = true },
          QStringLiteral("Le code-barres 3000000000028 est déjà utilisé.") },
        { "its own product's barcode", m_session,
          { .productId = m_water, .id = m_carton, .name = QStringLiteral("Carton"), .quantity = 12000,
            .barcode = QStringLiteral("3000000000011"), .isDefault = true },
          QStringLiteral("Le code-barres 3000000000011 est déjà utilisé.") },
        { "no right to create", without(QStringLiteral("wholesale.create")),
          { .productId = m_rice, .name = QStringLiteral("Sac"), .quantity = 2000 },
          QStringLiteral("Action non autorisée (wholesale.create).") },
        { "no right to update", without(QStringLiteral("wholesale.update")),
          { .productId = m_water, .id = m_carton, .name = QStringLiteral("Carton"), .quantity = 12000 },
          QStringLiteral("Action non autorisée (wholesale.update).") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf([&] { m_service->savePackaging(c.session, c.input); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(businessRefusalOf([&] { m_service->removePackaging(without(QStringLiteral("wholesale.delete")), m_carton); }),
              QStringLiteral("Action non autorisée (wholesale.delete)."));
    // An id that matches no packaging is reported as a state error, apart from the business
    // refusals and their messages for the user.
    EXPECT_TRUE(isStateError([&] {
        m_service->savePackaging(m_session, { .productId = m_water, .id = QStringLiteral("missing"),
                                              .name = QStringLiteral("Carton"), .quantity = 12000 });
    }));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PackagingsTest, OwnBarcodeKeptAndRemovedBarcodeFreed)
{
    // Saving a packaging again with its own barcode is not a duplicate: the search for clashes
    // must leave out the row being edited.
    EXPECT_EQ(save({ .productId = m_water, .id = m_carton, .name = QStringLiteral("Carton"), .quantity = 12000,
                     .barcode = QStringLiteral("3000000000028"), .isDefault = true })
                  .barcode,
              QStringLiteral("3000000000028"));
    // A packaging need not hold whole units: 1500 is one and a half.
    EXPECT_EQ(save({ .productId = m_rice, .name = QStringLiteral("Sac"), .quantity = 1500 }).quantity, 1500);

    // The row stays in the table with its deletion date, so uniqueness has to be judged among live
    // packagings for the barcode to be reused by another product.
    m_service->removePackaging(m_session, m_carton);
    EXPECT_TRUE(packaging(m_carton).deletedAt);
    const ProductPackaging reused = save({ .productId = m_rice, .name = QStringLiteral("Sac de 25"), .quantity = 25000,
                                           .barcode = QStringLiteral("3000000000028") });
    EXPECT_EQ(reused.barcode, QStringLiteral("3000000000028"));
}

TEST_F(PackagingsTest, WatchedListHoldsLivePackagingsSmallestFirst)
{
    const ProductPackaging sack = save({ .productId = m_rice, .name = QStringLiteral("Sac"), .quantity = 5000 });
    const ProductPackaging pallet = save({ .productId = m_water, .name = QStringLiteral("Palette"), .quantity = 720000 });
    // No parent is given to the query, so the unique_ptr is its sole owner and frees it at the end
    // of the test.
    std::unique_ptr<WatchedQuery> query(m_service->watchPackagings(nullptr));
    m_service->removePackaging(m_session, pallet.id);
    // The pallet is removed after the watch began; the explicit refresh reads the rows again
    // before they are checked, without waiting for a notification.
    query->refresh();
    const std::vector<ProductPackaging> live = WholesaleService::packagingsOf(*query);
    ASSERT_EQ(live.size(), 2u);
    // The order is by quantity across products: the sack of 5000 comes before the carton of 12000,
    // although the carton was created first.
    EXPECT_EQ(live[0].id, sack.id);
    EXPECT_EQ(live[1].id, m_carton);
}

} // namespace
