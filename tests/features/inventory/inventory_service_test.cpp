// The stock movement entry: the direction rule, the no-negative rule (exits only), what one
// movement writes (the row, its queued change, the balance cache), balances per variant, the
// default warehouse, and refusals that leave every table as it was.

#include "inventory_test.h"

#include "support/refusals.h"

#include "core/database/generated/sync_tables.h"

#include <QSignalSpy>

#include <stdexcept>

namespace {

// Gives the shared fixture a suite name of its own and adds nothing to it.
class InventoryServiceTest : public InventoryTest
{
};

TEST_F(InventoryServiceTest, ThrowsAProgrammingErrorOutsideATransactionBeforeWriting)
{
    const auto before = snapshot();
    // Calls the service directly because the fixture's apply() would open a transaction. With none
    // open there is no rollback to rely on, so an unchanged snapshot shows that the check comes
    // before the first write. The exception is a std::logic_error, as for a caller's mistake, and
    // not a refusal meant for the user.
    EXPECT_THROW(m_service->applyMovement(m_session, movement(MovementType::initial, 1000, 0)), std::logic_error);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(InventoryServiceTest, RefusesAMovementThatIsNotExactlyOneEntryOrOneExit)
{
    struct Case {
        qint64 in;
        qint64 out;
    };
    // Covers neither side, both sides, a single negative side and mixed signs. The last two rows
    // have one positive side each, so a check that merely looked for one positive quantity would
    // let them through.
    const Case cases[] = { { 0, 0 }, { 1000, 1000 }, { -1000, 0 }, { 0, -1000 }, { -1000, 2000 }, { 2000, -1000 } };
    const auto before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "in " << c.in << " out " << c.out);
        MovementInput input = movement(MovementType::adjustment, c.in, c.out);
        // Lifts the balance rule, so a refusal here can come from the direction rule alone and not
        // from the lack of stock.
        input.allowNegative = true;
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { apply(input); }),
                  QStringLiteral("Un mouvement est soit une entrée, soit une sortie."));
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(InventoryServiceTest, AnEntryWritesTheMovementItsQueuedChangeAndTheBalance)
{
    const QDateTime at(QDate(2026, 3, 10), QTime(9, 30));
    FixedClock clock(at);
    // Setting up the shop may already have queued changes, so the test compares with this figure
    // and not with zero.
    const int queuedBefore = count(QStringLiteral("sync_queue"));
    MovementInput input = movement(MovementType::initial, 5000, 0);
    input.notes = QStringLiteral("Ouverture");
    const StockMovement stored = apply(input);

    EXPECT_EQ(stored.establishmentId, m_shop);
    EXPECT_EQ(stored.userId, m_session.user.id);
    EXPECT_EQ(stored.unitCost, 250);  // the product's purchase price when none is passed
    EXPECT_EQ(stored.variantId, std::nullopt);
    EXPECT_EQ(stored.referenceId, std::nullopt);
    EXPECT_EQ(stored.notes, QStringLiteral("Ouverture"));
    EXPECT_EQ(stored.movementDate, at);
    EXPECT_EQ(stored.createdAt, at);
    // The returned movement must equal the stored row field by field, so callers can use it
    // without reading it back.
    EXPECT_EQ(*m_database->stockMovements().findById(stored.id), stored);

    // Only the movement is queued: the balance cache stays local to this computer.
    EXPECT_EQ(count(QStringLiteral("sync_queue")), queuedBefore + 1);
    const std::vector<SyncQueueData> queued =
        m_database->syncQueue().select(QStringLiteral("entity_id = ?"), { stored.id });
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued.front().entityType, QStringLiteral("stock_movement"));
    EXPECT_EQ(queued.front().operation, QStringLiteral("create"));

    const std::vector<StockBalance> balances = m_database->stockBalances().select();
    ASSERT_EQ(balances.size(), 1u);
    // No variant is an empty text in the balance row, while the movement itself keeps it null, as
    // checked above.
    EXPECT_EQ(balances.front().variantId, QString());
    EXPECT_EQ(balances.front().quantity, 5000);
    EXPECT_EQ(balances.front().updatedAt, at);

    // A second movement of the key keeps the row and adds to it.
    FixedClock later(at.addSecs(60));
    apply(movement(MovementType::sale, 0, 1500));
    const std::vector<StockBalance> after = m_database->stockBalances().select();
    ASSERT_EQ(after.size(), 1u);
    // The same id shows that the row was updated in place and not replaced: 5000 - 1500 = 3500,
    // stamped one minute later.
    EXPECT_EQ(after.front().id, balances.front().id);
    EXPECT_EQ(after.front().quantity, 3500);
    EXPECT_EQ(after.front().updatedAt, at.addSecs(60));
}

TEST_F(InventoryServiceTest, TheBalanceChangeIsAnnouncedToWatchersAfterTheCommit)
{
    apply(movement(MovementType::initial, 1000, 0));  // the key's row exists: the next one updates it
    // Created after the first movement, so it hears the second one alone.
    QSignalSpy spy(&m_database->connection().changes(), &DatabaseChanges::tablesChanged);
    apply(movement(MovementType::sale, 0, 400));
    // One movement writes to several tables yet sends a single signal that carries their names.
    // The ASSERT also guards takeFirst(), which needs a signal in the list.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.takeFirst().at(0).toStringList().contains(QStringLiteral("stock_balances")));
}

TEST_F(InventoryServiceTest, AGivenUnitCostOfZeroStaysZero)
{
    MovementInput input = movement(MovementType::initial, 1000, 0);
    // Zero is a cost like another, for goods received free. Only an unset cost falls back to the
    // product's purchase price, here 250.
    input.unitCost = 0;
    EXPECT_EQ(apply(input).unitCost, 0);
    input.unitCost = 175;
    EXPECT_EQ(apply(input).unitCost, 175);
}

TEST_F(InventoryServiceTest, BalancesAreKeptPerVariantAndANullVariantIsTheEmptyOne)
{
    apply(movement(MovementType::initial, 4000, 0));
    MovementInput large = movement(MovementType::initial, 1500, 0);
    large.variantId = QStringLiteral("variant-xl");
    apply(large);
    MovementInput empty = movement(MovementType::initial, 500, 0);
    // A null QString inside the optional is a given but empty variant, unlike the first movement,
    // where the optional has no value. Both feed one balance: 4000 + 500 = 4500.
    empty.variantId = QString();
    apply(empty);

    EXPECT_EQ(balance(), 4500);
    EXPECT_EQ(balance(QString()), 4500);
    EXPECT_EQ(balance(QStringLiteral("variant-xl")), 1500);
    EXPECT_EQ(m_service->balanceOf(m_warehouse, m_other), 0);
    // Three movements make two balance rows, one without variant and one for "variant-xl". Reading
    // m_other's balance gives 0 without there being a row for it.
    EXPECT_EQ(count(QStringLiteral("stock_balances")), 2);
    // The ledger does keep the difference: the first movement has a null variant, the one passed
    // an empty text does not.
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("variant_id IS NULL")), 1);

    // The variant's exit is checked against the variant's own balance.
    MovementInput exit = movement(MovementType::sale, 0, 2000);
    exit.variantId = QStringLiteral("variant-xl");
    EXPECT_EQ(businessRefusalOf([&] { apply(exit); }),
              QStringLiteral("Stock insuffisant pour « Paracétamol 500 » : 1,5 disponible(s)."));
}

TEST_F(InventoryServiceTest, RefusesAnExitBelowZeroAndWritesNothing)
{
    const auto before = snapshot();
    // The product has no balance row yet, and a missing row counts as 0 available.
    EXPECT_EQ(businessRefusalOf([&] { apply(movement(MovementType::sale, 0, 1000)); }),
              QStringLiteral("Stock insuffisant pour « Paracétamol 500 » : 0 disponible(s)."));
    EXPECT_EQ(snapshot(), before);

    apply(movement(MovementType::initial, 5000, 0));
    apply(movement(MovementType::sale, 0, 5000));  // ending at exactly 0 is accepted
    EXPECT_EQ(balance(), 0);
}

TEST_F(InventoryServiceTest, AnEntryIsRecordedEvenWhenTheBalanceStaysNegative)
{
    MovementInput composite = movement(MovementType::sale, 0, 2000);
    // This flag is what lets an exit take the balance from 0 to -2000. Without it the same
    // movement would be refused.
    composite.allowNegative = true;
    apply(composite);
    EXPECT_EQ(balance(), -2000);

    EXPECT_EQ(businessRefusalOf([&] { apply(movement(MovementType::loss, 0, 500)); }),
              QStringLiteral("Stock insuffisant pour « Paracétamol 500 » : -2 disponible(s)."));

    // Still negative after this entry (-2000 + 1000 = -1000), yet accepted. Refusing it would make
    // it impossible to refill a negative stock in several deliveries.
    apply(movement(MovementType::purchase, 1000, 0));
    EXPECT_EQ(balance(), -1000);
    apply(movement(MovementType::purchase, 1000, 0));
    EXPECT_EQ(balance(), 0);
}

TEST_F(InventoryServiceTest, DefaultWarehouseTakesTheActiveDefaultFirst)
{
    // The fixture's warehouse is the default; make it plain and add a second, default one.
    m_database->customStatement(QStringLiteral("UPDATE warehouses SET is_default = 0 WHERE id = ?"), { m_warehouse });
    const Warehouse second = addWarehouse(QStringLiteral("Réserve"), QStringLiteral("RES"), true);
    EXPECT_EQ(m_service->defaultWarehouse(m_shop).id, second.id);

    struct Case {
        const char* name;
        const char* change;
    };
    // The second case sets is_active back to 1, so deletion alone has to rule the warehouse out.
    // Copying created_at simply gives deleted_at a value that is not null.
    const Case cases[] = { { "deactivated", "UPDATE warehouses SET is_active = 0 WHERE id = ?" },
                           { "deleted", "UPDATE warehouses SET is_active = 1, deleted_at = created_at WHERE id = ?" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case first, so each change is tested on its own.
        m_database->customStatement(QStringLiteral("UPDATE warehouses SET is_active = 1, deleted_at = NULL WHERE id = ?"),
                                    { second.id });
        m_database->customStatement(QString::fromUtf8(c.change), { second.id });
        // The second warehouse still has is_default = 1 at this point. The plain but usable one is
        // chosen all the same: being active and not deleted comes before being the default.
        EXPECT_EQ(m_service->defaultWarehouse(m_shop).id, m_warehouse);
    }

    // No WHERE clause: this turns off both warehouses, so there is nothing left to fall back on.
    m_database->customStatement(QStringLiteral("UPDATE warehouses SET is_active = 0"));
    EXPECT_EQ(businessRefusalOf([&] { m_service->defaultWarehouse(m_shop); }), QStringLiteral("Aucun entrepôt actif."));
}

TEST_F(InventoryServiceTest, MovementTypeLabelsShowAnUnknownCodeAsItself)
{
    // The number is fixed on purpose: adding or removing a label makes this line fail and has to
    // be followed by a change here.
    EXPECT_EQ(movementTypeLabels().size(), 14u);
    EXPECT_EQ(movementTypeLabel(MovementType::loss), QStringLiteral("Perte / casse"));
    EXPECT_EQ(movementTypeLabel(QStringLiteral("mystery")), QStringLiteral("mystery"));
}

} // namespace
