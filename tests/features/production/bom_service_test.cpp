// Bills of materials: saving, replacing and removing, their refusals and the cost and margin
// figures of the read model.

#include "production_test.h"

#include "core/database/watched_query.h"

#include <gtest/gtest.h>

namespace {

// Runs the production service's bill calls on a real database and checks the rows, the audit
// entries and the figures computed from them. Quantities are in thousandths, so 1000 is one unit,
// and rates are in basis points. The tests start from the fixture's standard bill, which makes 10
// units from 2 of M and 0.5 of N. Replacing or removing a bill retires its row and keeps its
// lines, so tests look at the old row as well as at the current bill. Refusals are checked by
// comparing whole database snapshots.
class BomServiceTest : public ProductionTest
{
};

TEST_F(BomServiceTest, SavingWritesTheBillAndSavingAgainReplacesIt)
{
    const ProductionBom first = saveStandardBom();
    EXPECT_TRUE(first.isActive);
    EXPECT_EQ(count(QStringLiteral("production_bom_items"), QStringLiteral("bom_id = ?"), { first.id }), 2);
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'bom_created' AND entity_id = ?"), { first.id }), 1);

    // Same product, so this replaces the first bill: a new row with its own id is written, and the
    // note loses its outer spaces.
    const ProductionBom second = m_service->saveBom(
        m_session, { .productId = m_finished, .outputQuantity = 5000, .lines = { { m_m, 1000 } }, .notes = QStringLiteral("  Infuser 20 min  ") });
    const ProductionBom retired = *m_database->productionBoms().findById(first.id);
    EXPECT_FALSE(retired.isActive);
    EXPECT_TRUE(retired.deletedAt.has_value());
    EXPECT_EQ(second.notes, std::optional<QString>(QStringLiteral("Infuser 20 min")));
    // The update is audited under the new bill's id, not under that of the retired one.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'bom_updated' AND entity_id = ?"), { second.id }), 1);
    // The retired bill keeps its lines.
    EXPECT_EQ(count(QStringLiteral("production_bom_items"), QStringLiteral("bom_id = ?"), { first.id }), 2);

    const std::optional<BomView> view = m_service->bomOf(m_finished);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->bom.id, second.id);
}

TEST_F(BomServiceTest, ViewFiguresFollowTheCurrentPrices)
{
    saveStandardBom();
    // Created without a parent, so nothing else would free the query; it is deleted once the views
    // have been read out of it.
    WatchedQuery* query = m_service->watchBoms(m_shop, nullptr);
    const std::vector<BomView> views = m_service->bomViewsOf(*query);
    delete query;
    ASSERT_EQ(views.size(), 1u);
    const BomView& view = views.front();
    ASSERT_EQ(view.lines.size(), 2u);
    EXPECT_EQ(view.lines[0].second.name, QStringLiteral("Fleurs de bissap")); // by material name
    // 2 × 1 500 + 0,5 × 300 = 3 150; (5 000 + 3 150 + 1 000) / 10 = 915 per unit.
    EXPECT_EQ(view.materialCost(), 3150);
    EXPECT_EQ(view.unitCost(), 915);
    // Net price 1 000: margin (1 000 − 915) / 1 000 = 850 bp.
    EXPECT_EQ(view.marginBp(), std::optional<qint64>(850));

    // 2,5 units at 333 is 832,5, rounded half away from zero.
    BomView rounded = view;
    rounded.lines.resize(1);
    rounded.lines[0].first.quantity = 2500;
    rounded.lines[0].second.purchasePrice = 333;
    EXPECT_EQ(rounded.materialCost(), 833);
}

TEST_F(BomServiceTest, MarginOnTheNetPrice)
{
    Product product;
    product.salePrice = 1180;
    product.taxRateBp = 1800;
    // The sale price includes the tax: 1180 at 18 % is 1000 net, so a cost of 700 leaves 300 /
    // 1000 = 3000 bp. A cost of 1100 gives a negative margin rather than zero.
    EXPECT_EQ(marginBpOf(product, 700), std::optional<qint64>(3000));
    EXPECT_EQ(marginBpOf(product, 1100), std::optional<qint64>(-1000));
    product.salePrice = 0;
    // A price of 0 leaves nothing to divide by, so there is no margin at all.
    EXPECT_EQ(marginBpOf(product, 700), std::nullopt);
}

TEST_F(BomServiceTest, RefusedDraftsWriteNothing)
{
    const QString service = addProduct(QStringLiteral("Livraison"), 0, 500, 0, false);
    const QString foreignShop = seedEstablishment();
    const QString foreign = addProduct(QStringLiteral("Sucre d'ailleurs"), 300, 0, 0, true, foreignShop);
    struct Case {
        const char* name;
        BomDraft draft;
        QString message;
    };
    // The first draft breaks two rules and must report the quantity, which fixes the order of
    // those checks. A material from another shop gets the same message as an id that does not
    // exist.
    const std::vector<Case> cases {
        { "no output, no line", { .productId = m_finished, .outputQuantity = 0 }, QStringLiteral("Quantité produite par lot invalide.") },
        { "negative labour", { .productId = m_finished, .outputQuantity = 1000, .laborCost = -1 }, QStringLiteral("Coûts invalides.") },
        { "no line", { .productId = m_finished, .outputQuantity = 1000 }, QStringLiteral("Ajoutez au moins une matière.") },
        { "zero quantity", { .productId = m_finished, .outputQuantity = 1000, .lines = { { m_m, 2000 }, { m_n, 0 } } },
          QStringLiteral("Quantité de matière invalide.") },
        { "twice", { .productId = m_finished, .outputQuantity = 1000, .lines = { { m_m, 2000 }, { m_m, 1000 } } },
          QStringLiteral("Une matière figure deux fois.") },
        { "itself", { .productId = m_finished, .outputQuantity = 1000, .lines = { { m_finished, 1000 } } },
          QStringLiteral("Un produit ne peut pas entrer dans sa propre fabrication.") },
        { "service product", { .productId = service, .outputQuantity = 1000, .lines = { { m_m, 1000 } } },
          QStringLiteral("Seul un article stocké peut être fabriqué.") },
        { "foreign product", { .productId = foreign, .outputQuantity = 1000, .lines = { { m_m, 1000 } } },
          QStringLiteral("Produit inconnu.") },
        { "service material", { .productId = m_finished, .outputQuantity = 1000, .lines = { { service, 1000 } } },
          QStringLiteral("Les matières doivent être des articles stockés.") },
        { "foreign material", { .productId = m_finished, .outputQuantity = 1000, .lines = { { foreign, 1000 } } },
          QStringLiteral("Les matières doivent être des articles stockés.") },
        { "unknown material", { .productId = m_finished, .outputQuantity = 1000, .lines = { { newId(), 1000 } } },
          QStringLiteral("Les matières doivent être des articles stockés.") },
    };
    // Taken after the extra products and the other shop were added, so any difference later comes
    // from saveBom.
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->saveBom(m_session, c.draft); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }

    AppSession reader = m_session;
    reader.permissions = { QStringLiteral("production.view") };
    // The draft used here is itself invalid, so getting the permission message shows that rights
    // are checked before the content.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_service->saveBom(reader, cases.front().draft); }),
              QStringLiteral("Action non autorisée (production.update)."));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(BomServiceTest, ChainsOfBillsNeverLeadBackToTheProduct)
{
    const QString a = m_finished;
    const QString b = m_m;
    const QString c = m_n;
    const QString other = addProduct(QStringLiteral("Eau"), 10);
    const QString circular = QStringLiteral("Nomenclature circulaire : une matière est fabriquée à partir de ce produit.");
    const ProductionBom aFromB = m_service->saveBom(m_session, { .productId = a, .outputQuantity = 1000, .lines = { { b, 1000 } } });

    // The shortest loop: A is already made from B, so B cannot be made from A.
    EXPECT_EQ(businessRefusalOf([&] { m_service->saveBom(m_session, { .productId = b, .outputQuantity = 1000, .lines = { { a, 1000 } } }); }),
              circular);
    m_service->saveBom(m_session, { .productId = b, .outputQuantity = 1000, .lines = { { c, 1000 } } });
    // A from B, B from C: C cannot use A…
    EXPECT_EQ(businessRefusalOf([&] { m_service->saveBom(m_session, { .productId = c, .outputQuantity = 1000, .lines = { { a, 1000 }, { other, 1000 } } }); }),
              circular);
    // …until A's bill is removed.
    m_service->removeBom(m_session, aFromB.id);
    EXPECT_NO_THROW(m_service->saveBom(m_session, { .productId = c, .outputQuantity = 1000, .lines = { { a, 1000 } } }));
}

TEST_F(BomServiceTest, RemovingRetiresTheBillAndRefusesAnotherShopsBill)
{
    const ProductionBom bom = saveStandardBom();
    // This user has all the rights but in another establishment, so the refusal comes from the
    // bill's shop. An unknown id gets the same message.
    const AppSession otherShop = seedSession(*m_database, QStringLiteral("Chef"), allRights());
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->removeBom(otherShop, bom.id); }), QStringLiteral("Nomenclature introuvable."));
    EXPECT_EQ(businessRefusalOf([&] { m_service->removeBom(m_session, newId()); }), QStringLiteral("Nomenclature introuvable."));
    EXPECT_EQ(snapshot(), before);

    const int audits = count(QStringLiteral("audit_logs"));
    m_service->removeBom(m_session, bom.id);
    EXPECT_FALSE(m_database->productionBoms().findById(bom.id)->isActive);
    EXPECT_EQ(count(QStringLiteral("production_bom_items"), QStringLiteral("bom_id = ?"), { bom.id }), 2);
    // Unlike saving, removing a bill adds no audit entry.
    EXPECT_EQ(count(QStringLiteral("audit_logs")), audits);
    EXPECT_FALSE(m_service->bomOf(m_finished).has_value());
}

} // namespace
