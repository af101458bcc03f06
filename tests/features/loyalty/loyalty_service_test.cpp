// The loyalty ledger: settings stored and read back, the value of a redemption and its
// refusals, the points of a sale (with the balance read again inside the caller's transaction),
// reversals of a cancellation and of returns, and manual adjustments.

#include "features/loyalty/loyalty_service.h"

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "core/database/app_settings.h"
#include "core/database/generated/partner_tables.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

namespace {

// Runs the service directly on a test database. The helpers keep the tests to points and amounts:
// customers are stored rows, while sales exist in memory alone, and the ledger is read back
// through the service's history.
class LoyaltyServiceTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The first right is needed to save settings, the second to adjust points; the refusal
        // tests empty this set on a copy of the session.
        m_session = seedSession(*m_database, QStringLiteral("Gérant"),
                                { QStringLiteral("settings.update"), QStringLiteral("customers.update") });
        m_customer = m_database->customers()
                         .insertReturning(CustomersCompanion::insert(newId(), m_session.establishment.id,
                                                                     QStringLiteral("Jean Mbarga")))
                         .id;
        m_service = std::make_unique<LoyaltyService>(*m_database);
    }

    // The point value and the minimum keep their defaults, which the tests below rely on: 5 per
    // point and 100 points per use.
    void enable(qint64 spendPerPoint = 1000)
    {
        m_service->saveSettings(m_session, { .enabled = true, .spendPerPoint = spendPerPoint });
    }

    // Builds a sale without storing it. The id is new at each call but the invoice number is the
    // same, so rows of different sales have to be told apart by their sale id.
    Sale sale(qint64 total, bool withCustomer = true) const
    {
        Sale row;
        row.id = newId();
        row.invoiceNumber = QStringLiteral("FAC-2026-P01-000001");
        row.totalAmount = total;
        if (withCustomer)
            row.customerId = m_customer;
        return row;
    }

    // recordSale is called inside a transaction opened by the caller, as a till would do, so a
    // refusal thrown from it undoes the whole transaction. Returns the points earned, without
    // those spent.
    qint64 record(const Sale& row, qint64 spent = 0, qint64 value = 0)
    {
        return m_database->transaction([&] { return m_service->recordSale(m_session, row, spent, value); });
    }

    // Goes through a manual adjustment, so it also takes points away when given a negative number.
    void give(qint64 points) { m_service->adjust(m_session, m_customer, points, QStringLiteral("Reprise")); }

    // Newest first: the tests take the front row as the one just written.
    std::vector<LoyaltyTransaction> rows() const { return m_service->history(m_customer); }

    AppSession m_session;
    QString m_customer;
    std::unique_ptr<LoyaltyService> m_service;
};

TEST_F(LoyaltyServiceTest, SettingsAreStoredAsCompactJsonAndReadBackWithDefaults)
{
    // Nothing is stored yet, which reads as the defaults.
    EXPECT_EQ(m_service->settings(), LoyaltySettings {});
    m_service->saveSettings(m_session, { .enabled = true, .spendPerPoint = 500, .pointValue = 2, .minRedeem = 0 });
    // Compared as text, so the order of the keys and the absence of spaces matter too.
    EXPECT_EQ(AppSettings(*m_database).read(QStringLiteral("loyalty.settings")),
              QStringLiteral(R"({"enabled":true,"spendPerPoint":500,"pointValue":2,"minRedeem":0})"));

    struct Case {
        QString stored;
        LoyaltySettings expected;
    };
    // Reading falls back field by field. Fractions are cut towards zero, so 750.9 gives 750 and
    // −3.7 gives −3, not −4; a null or a string in place of a number keeps the default, and so
    // does a string in place of the switch. Text that is no JSON object gives the defaults
    // throughout.
    const Case cases[] = {
        { QStringLiteral("{}"), {} },
        { QStringLiteral(R"({"enabled":true})"), { .enabled = true } },
        { QStringLiteral(R"({"spendPerPoint":750.9,"pointValue":null,"minRedeem":-3.7})"),
          { .spendPerPoint = 750, .minRedeem = -3 } },
        { QStringLiteral("pas du json"), {} },
        { QString(), {} },
        { QStringLiteral("[1,2]"), {} },
        { QStringLiteral(R"({"enabled":"oui","spendPerPoint":"10"})"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // Written past saveSettings, which would refuse some of these values, such as the negative
        // minimum.
        AppSettings(*m_database).write(QStringLiteral("loyalty.settings"), c.stored);
        EXPECT_EQ(m_service->settings(), c.expected);
    }
}

TEST_F(LoyaltyServiceTest, SavingRefusesValuesOutOfRangeAndAMissingRight)
{
    const QString message = QStringLiteral("Les valeurs du programme de fidélité doivent être positives.");
    // Each of the three attempts changes one field and leaves the others at their defaults, so the
    // refusal can be put down to that field.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->saveSettings(m_session, { .spendPerPoint = 0 }); }), message);
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->saveSettings(m_session, { .pointValue = 0 }); }), message);
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->saveSettings(m_session, { .minRedeem = -1 }); }), message);
    AppSession clerk = m_session;
    clerk.permissions = {};
    // The default settings are acceptable in themselves, so the refusal comes from the missing
    // right alone.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_service->saveSettings(clerk, {}); }),
              QStringLiteral("Action non autorisée (settings.update)."));
    // None of the refused attempts left a stored value behind.
    EXPECT_FALSE(AppSettings(*m_database).read(QStringLiteral("loyalty.settings")));
}

TEST_F(LoyaltyServiceTest, RedemptionValueChecksInOrder)
{
    // Spending no points is worth 0 and is not refused, even with the programme off and no
    // customer.
    EXPECT_EQ(m_service->redemptionValue(std::nullopt, 0), 0);
    // The customer has no points yet either, but the disabled programme is reported first.
    EXPECT_EQ(businessRefusalOf<BusinessException>([&] { m_service->redemptionValue(m_customer, 100); }),
              QStringLiteral("Le programme de fidélité est désactivé."));
    enable();
    give(150);
    // 150 points would pass the minimum, so the missing customer is what gets refused.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->redemptionValue(std::nullopt, 150); }),
              QStringLiteral("Choisissez le client pour utiliser ses points."));
    // 99 is within the balance of 150 and just below the minimum.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->redemptionValue(m_customer, 99); }),
              QStringLiteral("Minimum 100 points par utilisation."));
    // One point more than the balance; the message tells how many are available.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->redemptionValue(m_customer, 151); }),
              QStringLiteral("Solde insuffisant : 150 points disponibles."));
    // 150 × 5 = 750. Using the whole balance is allowed, and so is using exactly the minimum: 100
    // × 5 = 500.
    EXPECT_EQ(m_service->redemptionValue(m_customer, 150), 750);
    EXPECT_EQ(m_service->redemptionValue(m_customer, 100), 500);
}

TEST_F(LoyaltyServiceTest, ASaleEarnsOnItsTotalAndRecordsWhatWasSpent)
{
    struct Case {
        qint64 total;
        qint64 earned;
    };
    enable();
    // Points are whole: 999 / 1 000 gives 0 and 12 500 / 1 000 gives 12, with the rest dropped. A
    // sale that earns nothing writes no row.
    for (const Case& c : { Case { 999, 0 }, Case { 1000, 1 }, Case { 12500, 12 } }) {
        SCOPED_TRACE(c.total);
        const std::size_t before = rows().size();
        EXPECT_EQ(record(sale(c.total)), c.earned);
        EXPECT_EQ(rows().size(), before + (c.earned > 0 ? 1 : 0));
    }
    // 0 + 1 + 12 from the three sales.
    EXPECT_EQ(m_service->balance(m_customer), 13);
    EXPECT_EQ(record(sale(50000, false), 100, 500), 0);  // no customer: nothing at all
    // Still the two earning rows: without a customer the 100 points passed as spent are not
    // recorded either.
    EXPECT_EQ(rows().size(), 2U);

    give(100);
    const Sale spending = sale(4500);
    // 4 500 / 1 000 gives 4 points. The 100 spent go into a row of their own and are not taken off
    // the returned figure.
    EXPECT_EQ(record(spending, 100, 500), 4);
    const std::vector<LoyaltyTransaction> history = m_service->history(m_customer);
    std::vector<LoyaltyTransaction> ofSale;
    for (const LoyaltyTransaction& row : history)
        if (row.saleId == spending.id)
            ofSale.push_back(row);
    ASSERT_EQ(ofSale.size(), 2U);
    // Sorted by points, −100 before 4, so the checks below don't depend on the order in which one
    // call wrote its two rows.
    std::sort(ofSale.begin(), ofSale.end(), [](const auto& a, const auto& b) { return a.points < b.points; });
    EXPECT_EQ(ofSale[0].type, QStringLiteral("redeem"));
    EXPECT_EQ(ofSale[0].points, -100);
    // The amount is the discount given for the points, as passed in by the caller.
    EXPECT_EQ(ofSale[0].amount, 500);
    EXPECT_EQ(ofSale[0].notes, spending.invoiceNumber);
    EXPECT_EQ(ofSale[1].type, QStringLiteral("earn"));
    EXPECT_EQ(ofSale[1].points, 4);
    EXPECT_EQ(ofSale[1].userId, m_session.user.id);
    // 13 + 100 − 100 + 4 = 17; the balance of one customer and the table of all balances must
    // agree.
    EXPECT_EQ(m_service->balance(m_customer), 17);
    EXPECT_EQ(m_service->balances().value(m_customer), 17);

    // Programme off: nothing is earned.
    m_service->saveSettings(m_session, {});
    EXPECT_EQ(record(sale(10000)), 0);
    EXPECT_EQ(m_service->balance(m_customer), 17);
}

TEST_F(LoyaltyServiceTest, PointsSpentElsewhereSinceTheValuationAreRefusedInsideTheTransaction)
{
    enable();
    give(150);
    // Valued at 750 outside the transaction, while the balance still holds 150 points.
    const qint64 value = m_service->redemptionValue(m_customer, 150);
    give(-60);  // spent at another till in between
    // Taken after the −60, so the comparison below covers the refused sale alone.
    const auto before = databaseSnapshot(*m_database);
    // The balance is read again when the sale is recorded: 150 − 60 = 90, which no longer covers
    // the 150 points although their value was worked out earlier.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { record(sale(5000), 150, value); }),
              QStringLiteral("Solde insuffisant : 90 points disponibles."));
    // The whole database is compared, which shows that the 5 points the sale would have earned
    // were not written either.
    EXPECT_EQ(databaseSnapshot(*m_database), before);
}

TEST_F(LoyaltyServiceTest, ACancellationTakesBackTheNetPointsOfTheSale)
{
    enable();
    give(100);
    const Sale spent = sale(12500);
    record(spent, 100, 500);  // −100, +12
    // The sale moved −100 + 12 = −88 points, so one row of +88 undoes it and the balance is 100
    // again.
    m_database->transaction([&] { m_service->reverseSale(m_session, spent); });
    const LoyaltyTransaction reversal = rows().front();
    EXPECT_EQ(reversal.type, QStringLiteral("reverse"));
    EXPECT_EQ(reversal.points, 88);
    EXPECT_EQ(reversal.notes, QStringLiteral("Annulation ") + spent.invoiceNumber);
    EXPECT_EQ(m_service->balance(m_customer), 100);

    // Net 0: nothing; the switch is not consulted.
    m_service->saveSettings(m_session, {});
    const std::size_t count = rows().size();
    // The sale's rows now add up to −100 + 12 + 88 = 0, so cancelling it again writes nothing.
    m_database->transaction([&] { m_service->reverseSale(m_session, spent); });
    // A sale with no rows in the ledger also has a net of 0.
    m_database->transaction([&] { m_service->reverseSale(m_session, sale(999)); });
    EXPECT_EQ(rows().size(), count);
}

TEST_F(LoyaltyServiceTest, ReturnsTakeBackEarnedPointsOnlyOnce)
{
    enable();
    const Sale first = sale(12500);
    record(first);  // 12 points
    // Returns part of a sale: the amount decides the points taken back and the number ends up in
    // the row's note.
    auto giveBack = [&](const Sale& row, qint64 amount, const QString& number) {
        m_database->transaction([&] { m_service->reverseReturn(m_session, row, amount, number); });
    };
    // 4 000 / 1 000 = 4 of the 12 points earned.
    giveBack(first, 4000, QStringLiteral("AV-1"));
    EXPECT_EQ(rows().front().points, -4);
    EXPECT_EQ(rows().front().notes, QStringLiteral("Retour AV-1"));
    // 8 500 / 1 000 gives 8, exactly what is left after the first 4.
    giveBack(first, 8500, QStringLiteral("AV-2"));
    EXPECT_EQ(rows().front().points, -8);
    const std::size_t count = rows().size();
    // 1 000 would count 1 point, but the 12 earned have already been taken back, so no row is
    // written.
    giveBack(first, 1000, QStringLiteral("AV-3"));
    EXPECT_EQ(rows().size(), count);

    // The rate changed since the sale: 8000 now counts 16 points, capped to the 12 earned.
    const Sale second = sale(12500);
    record(second);
    // The programme is switched off as well, and the return below still takes points back.
    m_service->saveSettings(m_session, { .enabled = false, .spendPerPoint = 500 });
    // 8 000 / 500 = 16, more than the sale earned at the old rate, hence the cap.
    giveBack(second, 8000, QStringLiteral("AV-4"));
    EXPECT_EQ(rows().front().points, -12);
    // Nothing is left to take back from this sale, and the return of 0 that follows counts no
    // points.
    giveBack(second, 8000, QStringLiteral("AV-5"));
    giveBack(second, 0, QStringLiteral("AV-6"));
    // The two new rows are the 12 points earned by the second sale and their single reversal.
    EXPECT_EQ(rows().size(), count + 2);
}

TEST_F(LoyaltyServiceTest, AdjustmentsRefuseInOrderAndKeepTheBalanceAtOrAboveZero)
{
    // The programme is off by default in this test, and manual adjustments work all the same.
    give(15);
    const auto before = databaseSnapshot(*m_database);
    struct Case {
        qint64 points;
        QString reason;
        QString message;
    };
    // The first case breaks two rules and reports the number of points, which is checked before
    // the reason. A reason of spaces counts as missing. The last asks for 15 − 16 = −1.
    const Case cases[] = {
        { 0, QString(), QStringLiteral("Indiquez un nombre de points.") },
        { 5, QStringLiteral("   "), QStringLiteral("Le motif est obligatoire.") },
        { -16, QStringLiteral("Erreur"), QStringLiteral("Le solde ne peut pas devenir négatif.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->adjust(m_session, m_customer, c.points, c.reason); }),
                  c.message);
    }
    AppSession clerk = m_session;
    clerk.permissions = {};
    // The points and the reason are acceptable, so the missing right is the sole ground for
    // refusal.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_service->adjust(clerk, m_customer, 1, QStringLiteral("x")); }),
              QStringLiteral("Action non autorisée (customers.update)."));
    // Neither the ledger nor the sync queue kept a trace of the refused attempts.
    EXPECT_EQ(databaseSnapshot(*m_database), before);

    // 15 − 15 = 0 is the lowest balance allowed. The spaces around the reason are dropped before
    // it is stored.
    m_service->adjust(m_session, m_customer, -15, QStringLiteral("  Correction  "));
    EXPECT_EQ(m_service->balance(m_customer), 0);
    const LoyaltyTransaction row = rows().front();
    EXPECT_EQ(row.type, QStringLiteral("adjust"));
    EXPECT_EQ(row.notes, QStringLiteral("Correction"));
    // A manual movement belongs to no sale, which is what sets it apart from earned and spent
    // points.
    EXPECT_FALSE(row.saleId);
    // Each adjustment row is queued with it.
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT count(*) FROM sync_queue WHERE entity_type = 'loyalty_transaction'"))
                  .toInt(),
              2);
}

} // namespace
