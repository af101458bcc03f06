// Saving, switching, deleting and listing promotions; the refusals in their order; what the till
// loads and the product context it prices with; the display states.

#include "supermarket_test.h"

#include "features/supermarket/domain/promotion_draft.h"

#include "core/database/watched_query.h"

#include <gtest/gtest.h>

namespace {

// Drives the promotion operations of the service against the fixture's database, each test
// starting from one valid percentage draft and changing just the fields it is about. Refusals are
// compared by their French message and, for the operations that write, by a snapshot of the
// database taken before the attempt and again after it. Accepted writes are checked through the
// returned row, the audit log and the sync queue. The last tests cover reading: what the till
// loads, what the list shows, the display state worked out from a row and a time, and the category
// and aisle found for each product. Dates are fixed, with june1 as the usual start, so the results
// don't depend on the day of the run.
const QDateTime june1(QDate(2026, 6, 1), QTime(0, 0));

// Gives a draft that breaks no rule: 1000 basis points are 10 %, on all products, for ten days.
// Tests rely on that, since a refusal must come from the field they changed and not from the
// starting values.
PromotionDraft percentDraft(const QString& name = QStringLiteral("Fêtes"))
{
    return PromotionDraft { .name = name,
                            .kind = QStringLiteral("percent"),
                            .targetType = QStringLiteral("all"),
                            .percentBp = 1000,
                            .startsAt = june1,
                            .endsAt = june1.addDays(10) };
}

} // namespace

class PromotionsServiceTest : public SupermarketTest
{
};

TEST_F(PromotionsServiceTest, RefusesABadDraftWithItsFirstFailureAndWritesNothing)
{
    // Each case holds a label for the failure output, an edit applied to a valid draft, and the
    // message expected. The messages are UTF-8 bytes, so they go through fromUtf8 before the
    // comparison.
    struct Case {
        const char* what;
        std::function<void(PromotionDraft&)> change;
        const char* message;
    };
    // Several drafts break two rules at once, which pins the order of the checks. A blank name
    // with kind "x" must report the name, and kind "gift" with target "x" must report the kind.
    // Reordering the checks in the service would change the message and fail here.
    const std::vector<Case> cases {
        { "blank name", [](PromotionDraft& d) { d.name = QStringLiteral("  "); d.kind = QStringLiteral("x"); },
          "Donnez un nom à la promotion." },
        { "unknown kind", [](PromotionDraft& d) { d.kind = QStringLiteral("gift"); d.targetType = QStringLiteral("x"); },
          "Type de promotion inconnu." },
        { "unknown target", [](PromotionDraft& d) { d.targetType = QStringLiteral("shelf"); }, "Cible inconnue." },
        { "no target id", [](PromotionDraft& d) { d.targetType = QStringLiteral("category"); d.targetId = QString(); },
          "Choisissez le produit, la famille ou le rayon concerné." },
        { "rate 0", [](PromotionDraft& d) { d.percentBp = 0; }, "Pourcentage invalide (0 à 100 %)." },
        { "rate 100,01 %", [](PromotionDraft& d) { d.percentBp = 10001; }, "Pourcentage invalide (0 à 100 %)." },
        { "no rate", [](PromotionDraft& d) { d.percentBp.reset(); }, "Pourcentage invalide (0 à 100 %)." },
        { "price on a category, amount unchecked",
          [](PromotionDraft& d) { d.kind = QStringLiteral("price"); d.targetType = QStringLiteral("category");
                                  // The amount of -5 is wrong as well, yet the expected message is
                                  // about the target: a price must first be on a single product
                                  // before its amount is looked at.
                                  d.targetId = QStringLiteral("c"); d.price = -5; },
          "Un prix promotionnel porte sur un seul produit." },
        { "negative price",
          [](PromotionDraft& d) { d.kind = QStringLiteral("price"); d.targetType = QStringLiteral("product");
                                  // Here the target is a product, so the check moves on to the
                                  // amount. The id "p" matches no product, so the negative amount
                                  // has to be refused before the product's own price matters.
                                  d.targetId = QStringLiteral("p"); d.price = -1; },
          "Prix promotionnel invalide." },
        { "2 bought, 2 paid",
          [](PromotionDraft& d) { d.kind = QStringLiteral("multibuy"); d.buyQuantity = 2; d.payQuantity = 2; },
          "Lot invalide : par exemple 3 achetés, 2 payés." },
        { "nothing paid", [](PromotionDraft& d) { d.kind = QStringLiteral("multibuy"); d.buyQuantity = 3; },
          "Lot invalide : par exemple 3 achetés, 2 payés." },
        { "end at the start", [](PromotionDraft& d) { d.endsAt = d.startsAt; }, "La fin doit suivre le début." },
        { "end before the start", [](PromotionDraft& d) { d.endsAt = d.startsAt.addDays(-1); },
          "La fin doit suivre le début." },
        { "day 8", [](PromotionDraft& d) { d.daysOfWeek = { 1, 8 }; }, "Jour de la semaine invalide." },
        { "day 0", [](PromotionDraft& d) { d.daysOfWeek = { 0 }; }, "Jour de la semaine invalide." },
    };
    // One snapshot serves the whole table, because a refused draft must leave nothing behind; a
    // write by any case shows up in the comparison after the loop.
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    for (const Case& c : cases) {
        // A new draft per case keeps one case's damage from reaching the next.
        PromotionDraft draft = percentDraft();
        c.change(draft);
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->savePromotion(m_session, draft); }),
                  QString::fromUtf8(c.message))
            << c.what;
    }
    EXPECT_EQ(databaseSnapshot(*m_database), before);
}

TEST_F(PromotionsServiceTest, AcceptsTheLimitsOfEachRule)
{
    // The far edge of two rules in one draft: 10000 basis points is exactly 100 %, where 10001 is
    // refused, and an end one millisecond after the start is the shortest period, where an equal
    // end is refused.
    PromotionDraft whole = percentDraft();
    whole.percentBp = 10000;
    whole.endsAt = whole.startsAt.addMSecs(1);
    EXPECT_NO_THROW(m_service->savePromotion(m_session, whole));
    // The draft keeps its 10 % rate although its kind is now "price", so values left from another
    // kind don't cause a refusal. A price of 0 is accepted, as only negative amounts are invalid.
    PromotionDraft free = percentDraft();
    free.kind = QStringLiteral("price");
    free.targetType = QStringLiteral("product");
    free.targetId = addProduct(QStringLiteral("Huile"), 1200);
    free.price = 0;
    EXPECT_NO_THROW(m_service->savePromotion(m_session, free));
    // Three bought for two paid is valid because fewer are paid than bought and at least one is
    // paid.
    PromotionDraft lot = percentDraft();
    lot.kind = QStringLiteral("multibuy");
    lot.buyQuantity = 3;
    lot.payQuantity = 2;
    EXPECT_NO_THROW(m_service->savePromotion(m_session, lot));
}

TEST_F(PromotionsServiceTest, APromotionalPriceIsBelowTheProductsPrice)
{
    PromotionDraft draft = percentDraft();
    draft.kind = QStringLiteral("price");
    draft.targetType = QStringLiteral("product");
    draft.targetId = addProduct(QStringLiteral("Savon Azur"), 1300);
    // Taken after the product is added, since that insert would otherwise count as a difference.
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    // One price above the product's 1300 and one equal to it: the comparison is strict, so both
    // are refused, while 1299 passes below.
    for (const qint64 price : { qint64(1500), qint64(1300) }) {
        draft.price = price;
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->savePromotion(m_session, draft); }),
                  QStringLiteral("Le prix promotionnel doit être inférieur au prix de vente."))
            << price;
    }
    EXPECT_EQ(databaseSnapshot(*m_database), before);
    draft.price = 1299;
    EXPECT_NO_THROW(m_service->savePromotion(m_session, draft));
}

TEST_F(PromotionsServiceTest, WritesOnlyTheKindsValuesAndKeepsTheFlagWhenEdited)
{
    // The draft carries a target, a price and a quantity that a percentage on all products has no
    // use for. The saved row must hold none of them, so that a change of kind leaves no old values
    // behind.
    PromotionDraft draft = percentDraft();
    draft.targetId = QStringLiteral("left-over");  // "all" keeps no target
    draft.price = 500;
    draft.buyQuantity = 3;
    draft.daysOfWeek = { 5, 1 };
    const Promotion saved = m_service->savePromotion(m_session, draft);
    EXPECT_EQ(saved.establishmentId, m_shop);
    EXPECT_EQ(saved.name, u"Fêtes");
    EXPECT_EQ(saved.targetId, std::nullopt);
    EXPECT_EQ(saved.percentBp, 1000);
    EXPECT_EQ(saved.price, std::nullopt);
    EXPECT_EQ(saved.buyQuantity, std::nullopt);
    // The days come from an unordered set and are stored sorted, so { 5, 1 } becomes "1,5"
    // whatever the set's iteration order. Reading the row back into a draft must give the same
    // set.
    EXPECT_EQ(saved.daysOfWeek, u"1,5");
    EXPECT_TRUE(saved.isActive);
    EXPECT_EQ(PromotionDraft::of(saved).daysOfWeek, (QSet<int> { 1, 5 }));

    // Switched off before the edit, so the edit below can show that saving a draft, which carries
    // no flag here, doesn't switch the promotion on again.
    m_service->setPromotionActive(m_session, saved.id, false);
    PromotionDraft edited = draft;
    edited.name = QStringLiteral("  Soldes ");
    // Passing an id makes the save an update of that row instead of a new promotion. The name is
    // trimmed on the way.
    const Promotion updated = m_service->savePromotion(m_session, edited, saved.id);
    EXPECT_EQ(updated.name, u"Soldes");
    EXPECT_FALSE(updated.isActive);
    // Two writes lie between the rows, the switch and the edit, and each raises the version by
    // one.
    EXPECT_EQ(updated.version, saved.version + 2);

    m_service->deletePromotion(m_session, saved.id);
    // The row can still be found by id after deletion: it is marked with a date and switched off,
    // not removed.
    const Promotion deleted = *m_database->promotions().findById(saved.id);
    EXPECT_TRUE(deleted.deletedAt.has_value());
    EXPECT_FALSE(deleted.isActive);
    // One audit entry per operation, with switching off recorded under its own action and not as a
    // plain update.
    EXPECT_EQ(auditActions(), (QStringList { QStringLiteral("promotion_created"), QStringLiteral("promotion_disabled"),
                                             QStringLiteral("promotion_updated"), QStringLiteral("promotion_deleted") }));
    // The target is written as type and id joined by a colon, so "all" without an id gives "all:".
    // The comparison stops at the seconds of the start, which leaves the rest of the entry open.
    const QString values = m_database->connection()
                               .selectValue(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'promotion_created'"))
                               .toString();
    EXPECT_TRUE(values.startsWith(QStringLiteral("{\"name\":\"Fêtes\",\"kind\":\"percent\",\"target\":\"all:\",\"starts\":\"2026-06-01T00:00:00")))
        << values.toStdString();
    // Four operations, four queued rows: creation, switch, edit and deletion each have to reach
    // the sync queue.
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT COUNT(*) FROM sync_queue WHERE entity_type = 'promotion'")).toInt(), 4);
}

TEST_F(PromotionsServiceTest, TreatsAPromotionOfAnotherShopAsMissing)
{
    // The promotion really exists and belongs to the other shop, so only the shop check can make
    // it missing for m_session.
    const AppSession other = otherShopSession();
    const Promotion theirs = m_service->savePromotion(other, percentDraft());
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    const QString missing = QStringLiteral("Promotion introuvable.");
    EXPECT_EQ(businessRefusalOf([&] { m_service->savePromotion(m_session, percentDraft(), theirs.id); }), missing);
    EXPECT_EQ(businessRefusalOf([&] { m_service->setPromotionActive(m_session, theirs.id, false); }), missing);
    EXPECT_EQ(businessRefusalOf([&] { m_service->deletePromotion(m_session, theirs.id); }), missing);
    // An id that exists nowhere gets the same message, so the answer doesn't reveal that another
    // shop owns a promotion.
    EXPECT_EQ(businessRefusalOf([&] { m_service->deletePromotion(m_session, newId()); }), missing);
    EXPECT_EQ(databaseSnapshot(*m_database), before);
}

TEST_F(PromotionsServiceTest, RequiresEachOperationsRightBeforeAnything)
{
    const Promotion saved = m_service->savePromotion(m_session, percentDraft());
    // This session holds the right to view and no other. The snapshot comes after it, so that
    // whatever the seeding stores belongs to the baseline.
    const AppSession viewer = seedSession(*m_database, QStringLiteral("Caissier"), { QStringLiteral("supermarket.view") });
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    using Denied = PermissionDeniedException;
    EXPECT_EQ(businessRefusalOf<Denied>([&] { m_service->savePromotion(viewer, percentDraft()); }),
              u"Action non autorisée (supermarket.create).");
    // The id decides which right is asked for: without one a save needs "create", with one it
    // needs "update". The draft is empty and would fail validation, so getting the permission
    // refusal shows that the right is checked first.
    EXPECT_EQ(businessRefusalOf<Denied>([&] { m_service->savePromotion(viewer, PromotionDraft {}, saved.id); }),
              u"Action non autorisée (supermarket.update).");
    EXPECT_EQ(businessRefusalOf<Denied>([&] { m_service->setPromotionActive(viewer, saved.id, false); }),
              u"Action non autorisée (supermarket.update).");
    EXPECT_EQ(businessRefusalOf<Denied>([&] { m_service->deletePromotion(viewer, saved.id); }),
              u"Action non autorisée (supermarket.delete).");
    EXPECT_EQ(databaseSnapshot(*m_database), before);
}

TEST_F(PromotionsServiceTest, TheTillLoadsThePromotionsNotYetEndedAndTheListShowsTheUndeleted)
{
    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0));
    // Must be in place before the till loads its promotions, because "not yet ended" is judged
    // against this time.
    FixedClock clock(now);
    const auto save = [&](const QString& name, const QDateTime& start, const std::optional<QDateTime>& end) {
        PromotionDraft draft = percentDraft(name);
        draft.startsAt = start;
        draft.endsAt = end;
        return m_service->savePromotion(m_session, draft);
    };
    // An end equal to the current time counts as over, so the till must not load this one.
    save(QStringLiteral("Passée"), june1, now);                         // ends right now
    const Promotion open = save(QStringLiteral("Sans fin"), june1, std::nullopt);
    // The same end instant written in UTC: still after now.
    const Promotion utc = save(QStringLiteral("Jusqu'à ce soir"), june1.addDays(1), now.addSecs(3600).toUTC());
    // Not started yet, but still loaded by the till, which leaves out only what has ended, is
    // switched off, is deleted or belongs to another shop.
    const Promotion ahead = save(QStringLiteral("À venir"), now.addDays(3), std::nullopt);
    const Promotion off = save(QStringLiteral("Coupée"), june1.addDays(2), std::nullopt);
    m_service->setPromotionActive(m_session, off.id, false);
    const Promotion gone = save(QStringLiteral("Supprimée"), june1, std::nullopt);
    m_service->deletePromotion(m_session, gone.id);
    m_service->savePromotion(otherShopSession(), percentDraft(QStringLiteral("Ailleurs")));

    QStringList loaded;
    for (const Promotion& row : m_service->activePromotions(m_shop))
        loaded << row.name;
    // Expected by start, earliest first: 1 June, 2 June, 18 June.
    EXPECT_EQ(loaded, (QStringList { open.name, utc.name, ahead.name }));

    // The query is created without a parent, so the unique_ptr owns it and frees it at the end of
    // the test.
    std::unique_ptr<WatchedQuery> watched(m_service->watchPromotions(m_shop, nullptr));
    QStringList listed;
    for (const Promotion& row : SupermarketService::promotionsOf(*watched))
        listed << row.name;
    // Latest start first, with the ended and the switched-off promotions kept and the deleted one
    // left out. "Sans fin" and "Passée" both start on 1 June, so the order of a tie is fixed here
    // too.
    EXPECT_EQ(listed, (QStringList { ahead.name, off.name, utc.name, open.name, QStringLiteral("Passée") }));
}

TEST_F(PromotionsServiceTest, DisplayStatesFollowTheFlagAndTheDatesOnly)
{
    const QDateTime now(QDate(2026, 6, 10), QTime(10, 0));
    // Built in memory and never saved: the state depends on just the row and the time passed in.
    Promotion row;
    row.isActive = true;
    row.startsAt = now.addDays(-1);
    row.daysOfWeek = QStringLiteral("7");  // not today: still running
    struct Case {
        const char* what;
        bool active;
        QDateTime start;
        std::optional<QDateTime> end;
        PromoState state;
    };
    // The cases fix the precedence: the flag first, then the end, then the start. A promotion
    // switched off is disabled even when its dates are over, and one whose end has come is ended
    // even if its start lies ahead. A start equal to now already runs, while an end equal to now
    // no longer does.
    const std::vector<Case> cases {
        { "running on another weekday", true, now.addDays(-1), std::nullopt, PromoState::running },
        { "starting now", true, now, std::nullopt, PromoState::running },
        { "start ahead", true, now.addMSecs(1), std::nullopt, PromoState::upcoming },
        { "ending now", true, now.addDays(-1), now, PromoState::ended },
        { "past its end, start ahead too", true, now.addDays(1), now, PromoState::ended },
        { "off, running dates", false, now.addDays(-1), std::nullopt, PromoState::disabled },
        { "off, ended", false, now.addDays(-3), now.addDays(-1), PromoState::disabled },
    };
    for (const Case& c : cases) {
        // The flag and both dates are set again for every case; the weekday stays at "7"
        // throughout, while 10 June 2026 is a Wednesday.
        row.isActive = c.active;
        row.startsAt = c.start;
        row.endsAt = c.end;
        EXPECT_EQ(promoStateOf(row, now), c.state) << c.what;
    }
}

TEST_F(PromotionsServiceTest, ProductContextGivesEachProductsCategoryAndAisle)
{
    // The aisle is attached to the category and not to the product, so a product's aisle is found
    // through its category.
    const Aisle fresh = m_service->saveAisle(m_session, std::nullopt, std::nullopt, QStringLiteral("Frais"));
    const QString dairy = addCategory(QStringLiteral("Crèmerie"), fresh.id);
    const QString spices = addCategory(QStringLiteral("Épices"));
    const QString milk = addProduct(QStringLiteral("Lait"), 700, std::nullopt, std::nullopt, dairy);
    const QString pepper = addProduct(QStringLiteral("Poivre"), 300, std::nullopt, std::nullopt, spices);
    const QString loose = addProduct(QStringLiteral("Vrac"), 100);

    EXPECT_TRUE(m_service->promoContext({}).isEmpty());
    // Five ids give three entries: the repeated milk counts once and the unknown id is left out
    // without an error.
    const QHash<QString, ProductPromoContext> context = m_service->promoContext({ milk, pepper, loose, milk, QStringLiteral("nope") });
    EXPECT_EQ(context.size(), 3);
    EXPECT_EQ(context.value(milk), (ProductPromoContext { .aisleId = fresh.id, .categoryId = dairy }));
    EXPECT_EQ(context.value(pepper), (ProductPromoContext { .aisleId = std::nullopt, .categoryId = spices }));
    // QHash::value also returns a default context for an absent key, so it is the size check above
    // that shows this product has an entry.
    EXPECT_EQ(context.value(loose), ProductPromoContext {});
}
