// A row removed on one computer while the other changes it apart: whichever computer synchronises
// first, the second meets the other's version at the account and holds a conflict whose
// « Comparer » shows « Supprimé le » beside what else differs, so that the person keeps the
// removal or the live row, and both computers end with that choice — never a removal lost, or
// kept, without anyone being asked.

#include "two_computers_fixture.h"

#include "features/supermarket/data/supermarket_service.h"
#include "features/wholesale/data/wholesale_service.h"

#include "core/database/generated/retail_tables.h"
#include "core/database/generated/trade_tables.h"

#include <functional>

namespace {

// One kind of row, how it is made, removed and changed by the services the screens call.
struct RowKind {
    const char* what;
    const char* table;
    const char* entity;
    std::function<QString(AppDatabase&, const AppSession&, const QString& productId)> make;
    std::function<void(AppDatabase&, const AppSession&, const QString& id)> remove;
    std::function<void(AppDatabase&, const AppSession&, const QString& id)> change;
};

const std::vector<RowKind>& rowKinds()
{
    static const std::vector<RowKind> kinds {
        { "a packaging renamed on the other computer", "product_packagings", "product_packaging",
          [](AppDatabase& database, const AppSession& session, const QString& productId) {
              return WholesaleService(database)
                  .savePackaging(session, { .productId = productId, .name = QStringLiteral("Carton"), .quantity = 12000 })
                  .id;
          },
          [](AppDatabase& database, const AppSession& session, const QString& id) {
              WholesaleService(database).removePackaging(session, id);
          },
          [](AppDatabase& database, const AppSession& session, const QString& id) {
              const ProductPackaging packaging = *database.productPackagings().findById(id);
              WholesaleService(database).savePackaging(session, { .productId = packaging.productId, .id = id,
                                                                  .name = QStringLiteral("Caisse"),
                                                                  .quantity = packaging.quantity });
          } },
        // Removing a promotion also switches it off: the two versions differ in nothing else.
        { "a promotion switched off on the other computer", "promotions", "promotion",
          [](AppDatabase& database, const AppSession& session, const QString&) {
              const QDateTime start = QDateTime::currentDateTime().addDays(-1);
              return SupermarketService(database)
                  .savePromotion(session, { .name = QStringLiteral("Fêtes"), .kind = QStringLiteral("percent"),
                                            .targetType = QStringLiteral("all"), .percentBp = 1000, .startsAt = start,
                                            .endsAt = start.addDays(10) })
                  .id;
          },
          [](AppDatabase& database, const AppSession& session, const QString& id) {
              SupermarketService(database).deletePromotion(session, id);
          },
          [](AppDatabase& database, const AppSession& session, const QString& id) {
              SupermarketService(database).setPromotionActive(session, id, false);
          } },
    };
    return kinds;
}

} // namespace

// The parameter: B synchronises first.
class RemovalMeetsEditTest : public LinkedComputersTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool bFirst() const { return GetParam(); }

    static bool removed(AppDatabase& database, const RowKind& kind, const QString& id)
    {
        return integer(database, QStringLiteral("SELECT deleted_at IS NOT NULL FROM \"%1\" WHERE id = ?").arg(QLatin1String(kind.table)),
                       { id })
            == 1;
    }

    static std::vector<SyncConflict> openConflicts(AppDatabase& database, const QString& id)
    {
        return database.syncConflicts().select(QStringLiteral("resolution_status = 'open' AND entity_id = ?"), { id });
    }

    // The conflict of `id` held by `holder` (whose version is removed or not, as `removedHere`)
    // shows « Supprimé le » with the removal's date on the removing side; the person keeps
    // every field of `holder`'s version, and both computers end with it.
    void keepTheHoldersVersion(const RowKind& kind, const QString& id, AppDatabase& holder, const AppSession& session,
                               bool removedHere)
    {
        const std::vector<SyncConflict> open = openConflicts(holder, id);
        ASSERT_EQ(open.size(), 1u) << kind.what;
        const std::vector<FieldDiff> diffs = ConflictResolver(holder).diff(open.front());
        const auto removal = std::find_if(diffs.begin(), diffs.end(),
                                          [](const FieldDiff& diff) { return diff.column == u"deleted_at"; });
        ASSERT_NE(removal, diffs.end()) << kind.what << ": « Comparer » shows the removal";
        EXPECT_EQ(removal->label, QStringLiteral("Supprimé le"));
        EXPECT_EQ(removal->local == QStringLiteral("—"), !removedHere) << kind.what;
        EXPECT_EQ(removal->remote == QStringLiteral("—"), removedHere) << kind.what;

        QSet<QString> everyField;
        for (const FieldDiff& diff : diffs)
            everyField.insert(diff.column);
        ConflictResolver(holder).resolve(session, open.front(), everyField);
        converge(3, bFirst());
        for (AppDatabase* database : { m_database.get(), m_second.get() }) {
            EXPECT_EQ(removed(*database, kind, id), removedHere) << kind.what;
            EXPECT_EQ(openConflictCount(*database), 0) << kind.what;
        }
        expectEveryTableAlike();
    }
};

INSTANTIATE_TEST_SUITE_P(BothOrders, RemovalMeetsEditTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BFirst" : "AFirst"; });

// Removed on A, changed on B: the second to send holds the conflict and keeps its own version.
TEST_P(RemovalMeetsEditTest, TheSecondToSendChoosesBetweenTheRemovalAndTheLiveRow)
{
    const Product product = productOnA(QStringLiteral("Eau minérale"), 400, 250);
    for (const RowKind& kind : rowKinds()) {
        const QString id = kind.make(*m_database, m_a, product.id);
        converge();
        kind.remove(*m_database, m_a, id);
        kind.change(*m_second, m_b, id);
        converge(3, bFirst());

        // The account holds the first sender's version, and so does each computer until a choice.
        for (AppDatabase* database : { m_database.get(), m_second.get() })
            EXPECT_EQ(removed(*database, kind, id), !bFirst()) << kind.what;
        EXPECT_TRUE(openConflicts(bFirst() ? *m_second : *m_database, id).empty()) << kind.what;
        if (bFirst())
            keepTheHoldersVersion(kind, id, *m_database, m_a, /*removedHere=*/true);
        else
            keepTheHoldersVersion(kind, id, *m_second, m_b, /*removedHere=*/false);
    }
}

// B's change waits (the account refused its batch) while it pulls A's removal, newer than B's
// version: the removal is written over B's row, B's change still goes out and meets it, and
// « Comparer » on B offers the live row back.
TEST_P(RemovalMeetsEditTest, APulledRemovalOverAWaitingChangeIsStillAChoice)
{
    const Product product = productOnA(QStringLiteral("Eau minérale"), 400, 250);
    const RowKind& kind = rowKinds().front();
    const QString id = kind.make(*m_database, m_a, product.id);
    converge();
    kind.change(*m_database, m_a, id);
    kind.remove(*m_database, m_a, id);
    WholesaleService(*m_second).savePackaging(m_b, { .productId = product.id, .id = id, .name = QStringLiteral("Pack"),
                                                     .quantity = 12000 });
    cleanRun(service());
    m_server->planAnswer(QStringLiteral("push"),
                         { .status = 422, .body = QStringLiteral(R"({"message":"Lot refusé.","errors":{}})") });
    m_secondSync->syncNow();
    EXPECT_TRUE(removed(*m_second, kind, id)) << "the newer removal is written over the waiting change";
    EXPECT_EQ(integer(*m_second, QStringLiteral("SELECT COUNT(*) FROM sync_queue WHERE entity_id = ? AND status = 'failed'"), { id }), 1);

    converge(3, bFirst());
    keepTheHoldersVersion(kind, id, *m_second, m_b, /*removedHere=*/false);
    EXPECT_EQ(m_database->productPackagings().findById(id)->name, QStringLiteral("Pack"));
}
