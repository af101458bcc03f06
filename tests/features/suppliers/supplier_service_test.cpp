// Suppliers: generated codes, name checks, cleaned texts, activation rights, and the list with
// balances computed from non-cancelled purchases.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/folded_search.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/suppliers/data/supplier_service.h"

#include "core/database/generated/purchase_tables.h"
#include "core/database/watched_query.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <memory>

namespace {

// Gives each test a service on the test database and a session holding the three supplier rights
// it needs. The helpers create suppliers through the service, write purchases straight to the
// table and read the list back through the watched query.
class SupplierServiceTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the session and the service below both use
        // m_database.
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Gérant"),
                                { QStringLiteral("suppliers.create"), QStringLiteral("suppliers.update"),
                                  QStringLiteral("suppliers.delete") });
        m_service = std::make_unique<SupplierService>(*m_database);
    }

    Supplier create(const QString& name, const QString& phone = {})
    {
        // Fields not named here keep their defaults, and an empty phone ends up stored as no phone
        // at all.
        return m_service->create(m_session, { .name = name, .phone = phone });
    }

    // A purchase of the supplier with the given amounts, written directly.
    void addPurchase(const QString& supplierId, qint64 received, qint64 returned, qint64 paid,
                     const QString& status = QStringLiteral("received"))
    {
        // Going through the table and not a purchase service lets a test choose any mix of amounts
        // and status. Fresh ids keep several purchases of one supplier distinct.
        PurchasesCompanion values = PurchasesCompanion::insert(newId(), m_session.establishment.id, supplierId,
                                                               m_session.user.id, newId(), QDateTime::fromSecsSinceEpoch(0),
                                                               received, received, status);
        // These three amounts make the balance: received less returned less paid.
        values.receivedAmount = received;
        values.returnedAmount = returned;
        values.paidAmount = paid;
        m_database->purchases().insertReturning(values);
    }

    std::vector<SupplierWithBalance> list(const QString& search = {})
    {
        // The caller owns the returned query. The unique_ptr frees it on return, once rowsOf has
        // produced the rows.
        std::unique_ptr<WatchedQuery> query(m_service->watchSuppliers(m_session.establishment.id, search, nullptr));
        return SupplierService::rowsOf(*query);
    }

    AppSession m_session;
    std::unique_ptr<SupplierService> m_service;
};

TEST_F(SupplierServiceTest, CodesCountEveryRowOfTheEstablishmentOnly)
{
    EXPECT_EQ(create(QStringLiteral("Alpha")).supplierCode, QStringLiteral("FRN0001"));
    const Supplier second = create(QStringLiteral("Beta"));
    // A deactivated supplier keeps its place in the count: Gamma then takes number 3 and Delta
    // number 4. Counting active rows alone would hand out a number twice.
    m_service->setActive(m_session, second.id, false);
    create(QStringLiteral("Gamma"));
    seedSession(*m_database, QStringLiteral("Gérant"), {});  // another shop's suppliers do not count
    const Supplier fourth = create(QStringLiteral("  Delta  "));
    EXPECT_EQ(fourth.supplierCode, QStringLiteral("FRN0004"));
    EXPECT_EQ(fourth.name, QStringLiteral("Delta"));
    EXPECT_EQ(fourth.phone, std::nullopt);
    EXPECT_TRUE(fourth.isActive);
}

TEST_F(SupplierServiceTest, RefusesMissingRightsAndBadNamesWithoutWriting)
{
    // A real target for the update and activation cases, so that they fail for the reason under
    // test and not because the supplier is missing.
    const Supplier existing = create(QStringLiteral("Alpha"));
    AppSession reader = m_session;
    // The right to delete is kept to show that it does not stand in for the right to create or to
    // update.
    reader.permissions = { QStringLiteral("suppliers.delete") };
    struct Case {
        std::function<void()> action;
        QString message;
    };
    // The first case breaks two rules at once, a missing right and an empty name, and expects the
    // message about the right, so rights are checked before the name. The unknown id comes with a
    // good name, which leaves the lookup as the one thing that can refuse it.
    const Case cases[] = {
        { [&] { m_service->create(reader, { .name = QString() }); }, QStringLiteral("Action non autorisée (suppliers.create).") },
        { [&] { m_service->create(m_session, { .name = QStringLiteral("   ") }); }, QStringLiteral("Le nom est obligatoire.") },
        { [&] { m_service->create(m_session, { .name = QString(201, QLatin1Char('x')) }); },
          QStringLiteral("Le nom ne peut pas dépasser 200 caractères.") },
        { [&] { m_service->update(m_session, existing.id, { .name = QString(201, QLatin1Char('x')) }); },
          QStringLiteral("Le nom ne peut pas dépasser 200 caractères.") },
        { [&] { m_service->update(m_session, existing.id, { .name = QStringLiteral(" ") }); },
          QStringLiteral("Le nom est obligatoire.") },
        { [&] { m_service->setActive(reader, existing.id, true); }, QStringLiteral("Action non autorisée (suppliers.update).") },
        { [&] { m_service->update(m_session, QStringLiteral("unknown"), { .name = QStringLiteral("X") }); },
          QStringLiteral("Fournisseur introuvable.") },
    };
    // Taken after the existing supplier is created and before the first refused call, so any
    // difference afterwards comes from a refusal that still wrote something.
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(businessRefusalOf(c.action), c.message);
    }
    EXPECT_EQ(databaseSnapshot(*m_database), before);
    // The limit is inclusive: 200 characters pass where 201 were refused. This call writes a row,
    // so it must stay after the snapshot comparison.
    EXPECT_EQ(create(QString(200, QLatin1Char('y'))).name.size(), 200);
}

TEST_F(SupplierServiceTest, UpdateWritesCleanedTextsAndKeepsCodeAndState)
{
    const Supplier created = m_service->create(m_session, { .name = QStringLiteral("Alpha"), .phone = QStringLiteral("699"),
                                                            .email = QStringLiteral(" a@b.cm ") });
    EXPECT_EQ(created.email, QStringLiteral("a@b.cm"));
    // The update replaces all the texts and is not a patch: the email is not given here and is
    // therefore cleared, and a phone made of spaces becomes no phone.
    const Supplier updated = m_service->update(m_session, created.id, { .name = QStringLiteral("Alpha SA"), .phone = QStringLiteral("  ") });
    EXPECT_EQ(updated.name, QStringLiteral("Alpha SA"));
    EXPECT_EQ(updated.phone, std::nullopt);
    EXPECT_EQ(updated.email, std::nullopt);
    EXPECT_EQ(updated.supplierCode, QStringLiteral("FRN0001"));
}

TEST_F(SupplierServiceTest, BalancesCountReceivedNetOfReturnsAndPaymentsOverLiveOrdersOnly)
{
    const Supplier owed = create(QStringLiteral("Owed"));
    // 100000 received less 10000 returned less 60000 paid leaves 30000 owed. If the cancelled
    // purchase below counted, the balance would be 80000 and the count 2.
    addPurchase(owed.id, 100000, 10000, 60000);
    addPurchase(owed.id, 50000, 0, 0, QStringLiteral("cancelled"));
    const Supplier ahead = create(QStringLiteral("Ahead"));
    // Paying more than was received gives a negative balance, here 10000 - 35000 = -25000, which
    // is an advance to the supplier.
    addPurchase(ahead.id, 10000, 0, 35000);
    const Supplier fresh = create(QStringLiteral("Fresh"));
    // An order with nothing received yet owes nothing but still counts as a purchase, unlike a
    // cancelled one.
    addPurchase(fresh.id, 0, 0, 0, QStringLiteral("ordered"));
    // Only cancelled purchases: still listed, with nothing owed and no purchase.
    const Supplier cancelledOnly = create(QStringLiteral("Zulu"));
    addPurchase(cancelledOnly.id, 0, 0, 0, QStringLiteral("cancelled"));

    const std::vector<SupplierWithBalance> rows = list();
    // The rows come sorted by name, hence Ahead, Fresh, Owed, Zulu and not the order of creation.
    // The size is asserted first because the lines below index into the vector.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].supplier.name, QStringLiteral("Ahead"));
    EXPECT_EQ(rows[0].balance, -25000);
    EXPECT_EQ(rows[1].supplier.name, QStringLiteral("Fresh"));
    EXPECT_EQ(rows[1].balance, 0);
    EXPECT_EQ(rows[1].purchaseCount, 1);
    EXPECT_EQ(rows[2].balance, 30000);
    EXPECT_EQ(rows[2].purchaseCount, 1);
    EXPECT_EQ(rows[3].supplier.id, cancelledOnly.id);
    EXPECT_EQ(rows[3].balance, 0);
    EXPECT_EQ(rows[3].purchaseCount, 0);
}

TEST_F(SupplierServiceTest, SearchMatchesLowerCasedNamesAndPhonesInCodePointOrder)
{
    create(QStringLiteral("zèbre"));
    create(QStringLiteral("BRASSERIES DU CAMEROUN"), QStringLiteral("+237 699 11 22 33"));
    create(QStringLiteral("alpha"));
    const Supplier inactive = create(QStringLiteral("Zeta"));
    m_service->setActive(m_session, inactive.id, false);

    QStringList all;
    // A search made of spaces filters nothing, and the inactive supplier is listed too.
    for (const SupplierWithBalance& row : list(QStringLiteral("  ")))
        all << row.supplier.name;
    // Code point order puts capitals before small letters, so Zeta comes ahead of alpha. A
    // locale-aware sort would give another order.
    EXPECT_EQ(all, (QStringList { QStringLiteral("BRASSERIES DU CAMEROUN"), QStringLiteral("Zeta"), QStringLiteral("alpha"),
                                  QStringLiteral("zèbre") }));
    // The stored name is in capitals and the typed text is not, and the phone is matched on a
    // piece from its middle.
    ASSERT_EQ(list(QStringLiteral("brasser")).size(), 1u);
    ASSERT_EQ(list(QStringLiteral("699 11")).size(), 1u);
    EXPECT_EQ(list(QStringLiteral("zeta")).at(0).supplier.isActive, false);
}

TEST_F(SupplierServiceTest, TheSearchFoldsCapitalsAndAccentsOnBothSides)
{
    for (const QString& name : foldedSearchNames())
        create(name);
    // The helper supplies the searches and the names each should find, and this callback answers
    // with what the list shows for a typed text.
    expectFoldedSearches([&](const QString& typed) {
        QStringList names;
        for (const SupplierWithBalance& row : list(typed))
            names << row.supplier.name;
        return names;
    });
}

} // namespace
