// « Comparer » on a row that holds totals of its ledger: the computer that resolves recounts them
// as a pull would, so that both computers show the same figures at once and after their runs;
// and what one computer closed (a cash session counted there) stays closed whichever side the
// person keeps.

#include "two_computers_fixture.h"

#include "features/customers/data/customer_service.h"

#include "core/database/generated/sync_tables.h"
#include "core/utils/ids.h"

namespace {

std::vector<SyncConflict> openConflictsOf(AppDatabase& database, const char* entity)
{
    return database.syncConflicts().select(QStringLiteral("resolution_status = 'open' AND entity_type = ?"),
                                           { QString::fromLatin1(entity) });
}

} // namespace

class ResolvedTotalsTest : public LinkedComputersTest
{
protected:
    void SetUp() override
    {
        LinkedComputersTest::SetUp();
        m_product = productOnA(QStringLiteral("Savon de Marseille"), 1000, 100, 50000);
        converge();
    }

    CartLine lineOf(qint64 price) const
    {
        return { .productId = m_product.id, .name = m_product.name, .quantity = 1000, .unitPrice = price, .isStockable = true,
                 .unitCost = 100 };
    }

    Product m_product;
};

// A credit sale of 1 000 cancelled on A while B takes 300 on it. B's push is refused and shows
// A's cancelled sale; B keeps its own version: the cancellation, which put the unit back on the
// shelf, stands where it is resolved and on A once it pulls it, and B's 300 is money to give back.
TEST_F(ResolvedTotalsTest, KeepingAnOpenVersionOfASaleCancelledElsewhereRecountsItCancelled)
{
    const Customer customer = CustomerService(*m_database).create(m_a, { .fullName = QStringLiteral("Mme Ngo") });
    const CheckoutResult sale =
        SalesService(*m_database).checkout(m_a, { .lines = { lineOf(1000) }, .customerId = customer.id });
    converge();

    SalesService(*m_database).cancel(m_a, sale.sale.id, QStringLiteral("Erreur de caisse"));
    SalesService(*m_second).paySale(m_b, sale.sale.id,
                                    { { .paymentMethodId = methodOf(*m_second, "mobile_money"), .amount = 300 } });
    cleanRun(service());
    cleanRun(*m_secondSync);
    std::vector<SyncConflict> conflicts;
    for (const SyncConflict& conflict : openConflictsOf(*m_second, "sale"))
        if (!conflict.localPayload.contains(QStringLiteral("\"_error\"")))
            conflicts.push_back(conflict);
    ASSERT_EQ(conflicts.size(), 1u);
    ASSERT_EQ(m_second->sales().findById(sale.sale.id)->status, QStringLiteral("cancelled")) << "B shows A's version";

    QSet<QString> everyField;
    for (const FieldDiff& field : ConflictResolver(*m_second).diff(conflicts.front()))
        everyField.insert(field.column);
    ASSERT_TRUE(everyField.contains(QStringLiteral("status")));
    ConflictResolver(*m_second).resolve(m_b, conflicts.front(), everyField);

    const Sale resolved = *m_second->sales().findById(sale.sale.id);
    EXPECT_EQ(resolved.status, QStringLiteral("cancelled")) << "recounted where it is resolved";
    EXPECT_EQ(resolved.paidAmount, 300);
    EXPECT_EQ(resolved.balanceDue, 0);

    converge();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        const Sale held = *database->sales().findById(sale.sale.id);
        EXPECT_EQ(held.status, QStringLiteral("cancelled"));
        EXPECT_EQ(held.balanceDue, 0);
        EXPECT_EQ(held.paidAmount, 300);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE resolution_status = 'open' "
                                                    "AND local_payload NOT LIKE '%\"_error\"%'")),
                  0);
    }
    expectAlike(QStringLiteral("sales"));
}

// A session closed on A whose other version (still open, under another name of the computer that
// opened it) differs in more than the close: « Comparer » offers the name alone, and whichever
// side it keeps, the session stays closed with A's count and figures, sent again above the other
// version, so that both computers hold that close.
TEST_F(ResolvedTotalsTest, ASessionClosedOnOneComputerStaysClosedWhicheverSideIsKept)
{
    const CashSession opened = CashService(*m_database).open(m_a, 0);
    converge();
    CashService(*m_database).close(m_a, 0);
    const QString closing = m_database->connection()
                                .selectValue(QStringLiteral("SELECT payload FROM sync_queue WHERE entity_id = ? "
                                                            "ORDER BY rowid DESC LIMIT 1"),
                                             { opened.id })
                                .toString();
    converge();
    nlohmann::ordered_json open = nlohmann::ordered_json::parse(closing.toStdString());
    open["status"] = "open";
    open["closedAt"] = nullptr;
    open["countedBalance"] = nullptr;
    open["difference"] = nullptr;
    open["expectedBalance"] = 500;
    open["deviceName"] = "Caisse du fond";
    const qint64 theirVersion = open["version"].get<qint64>() + 1;
    open["version"] = theirVersion;
    const std::string remote = nlohmann::ordered_json { { "version", theirVersion }, { "payload", open } }.dump();

    for (const bool keepHere : { true, false }) {
        SCOPED_TRACE(keepHere ? "this computer's name kept" : "the other name kept");
        const QString conflictId = newId();
        m_database->syncConflicts().insert(SyncConflictsCompanion::insert(conflictId, QStringLiteral("cash_session"), opened.id,
                                                                          closing, QString::fromStdString(remote)));
        const SyncConflict conflict = m_database->syncConflicts().existingById(conflictId);
        QStringList offered;
        for (const FieldDiff& field : ConflictResolver(*m_database).diff(conflict))
            offered << field.column;
        EXPECT_EQ(offered, QStringList { QStringLiteral("device_name") }) << "closing is no choice";
        ConflictResolver(*m_database).resolve(m_a, conflict, keepHere ? QSet<QString> { QStringLiteral("device_name") } : QSet<QString> {});
        converge();
        for (AppDatabase* database : { m_database.get(), m_second.get() }) {
            const CashSession held = *database->cashSessions().findById(opened.id);
            EXPECT_EQ(held.status, QStringLiteral("closed"));
            EXPECT_EQ(held.countedBalance, 0);
            EXPECT_EQ(held.expectedBalance, 0);
            EXPECT_EQ(held.difference, 0);
            EXPECT_GT(held.version, theirVersion) << "above the other version";
            EXPECT_EQ(held.deviceName, keepHere ? opened.deviceName : std::optional<QString>(QStringLiteral("Caisse du fond")));
            EXPECT_EQ(openConflictCount(*database), 0);
        }
        expectAlike(QStringLiteral("cash_sessions"));
    }
}

// « Comparer » whose chosen field moves a cash movement to another session (the movement two
// tills wrote apart, each in its own drawer): the session it leaves is recounted where it is
// resolved, with the one it joins, so that no session keeps a total its ledger no longer holds.
TEST_F(ResolvedTotalsTest, ACashMovementMovedToAnotherSessionLeavesItsFormerSessionRecounted)
{
    const CashSession onA = CashService(*m_database).open(m_a, 0);
    const CashSession onB = CashService(*m_second).open(m_b, 0);
    converge();
    m_database->transaction([&] {
        CashService(*m_database).addTransaction(m_a, 500, onA.id, QStringLiteral("Vente"), CashReference::sale, CashDirection::in);
    });
    const SqlRows queued = m_database->customSelect(QStringLiteral(
        "SELECT entity_id, payload FROM sync_queue WHERE entity_type = 'cash_transaction' ORDER BY rowid DESC LIMIT 1"));
    ASSERT_EQ(queued.size(), 1u);
    const QString movement = queued.front().at(0).toString();
    const nlohmann::ordered_json local = nlohmann::ordered_json::parse(queued.front().at(1).toString().toStdString());
    nlohmann::ordered_json remote = local;
    remote["cashSessionId"] = onB.id.toStdString();
    remote["version"] = 2;
    const QString conflictId = newId();
    m_database->syncConflicts().insert(SyncConflictsCompanion::insert(
        conflictId, QStringLiteral("cash_transaction"), movement, QString::fromStdString(local.dump()),
        QString::fromStdString(nlohmann::ordered_json({ { "version", 2 }, { "deleted", false }, { "payload", remote } }).dump())));

    ConflictResolver(*m_database).resolve(m_a, m_database->syncConflicts().existingById(conflictId), {});

    EXPECT_EQ(m_database->cashSessions().findById(onA.id)->expectedBalance, 0) << "the session it left";
    EXPECT_EQ(m_database->cashSessions().findById(onB.id)->expectedBalance, 500) << "the session it joined";
}
