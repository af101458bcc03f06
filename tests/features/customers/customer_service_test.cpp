// Customers over the real encrypted database: the list with its balances and order, creation and
// update with their checks.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/customers/data/customer_service.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/watched_query.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"

#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs CustomerService against a database seeded with one user who holds the two customer rights.
// Customers are created through the service, while sales and the inactive and deleted states are
// written straight into the tables, so the list is checked on rows the service did not prepare.
// Refusals go through refusedWithoutWrites, which checks the database as well as the message.
// SetUp has to come first, because add and addSale both read the session it stores.
class CustomerServiceTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Gérant"),
                                { QStringLiteral("customers.create"), QStringLiteral("customers.update") });
        m_service = std::make_unique<CustomerService>(*m_database);
    }

    Customer add(const QString& name) { return m_service->create(m_session, { .fullName = name }); }

    // The same amount is passed twice to insert and then set as balanceDue, so the sale is wholly
    // unpaid. The status is the caller's choice, which lets a test hang a debt on a sale that must
    // not count, such as a draft.
    void addSale(const QString& customerId, const QString& status, qint64 balanceDue)
    {
        SalesCompanion values = SalesCompanion::insert(newId(), m_session.establishment.id, m_session.user.id,
                                                       QStringLiteral("FAC-%1").arg(++m_sales), SystemClock().now(),
                                                       QStringLiteral("XAF"), balanceDue, balanceDue, status);
        values.customerId = std::optional<QString>(customerId);
        values.balanceDue = balanceDue;
        m_database->sales().insertReturning(values);
    }

    std::vector<CustomerWithBalance> listed()
    {
        // The local owner lives only for this call. The rows are turned into the returned vector
        // before it is destroyed, so the result does not lean on the watched query.
        QObject owner;
        return CustomerService::customersOf(*m_service->watchCustomers(m_session.establishment.id, &owner));
    }

    // Takes a snapshot, runs the operation and compares a second snapshot with the first. A
    // refusal that came after a partial write would therefore fail here even with the right
    // message.
    QString refusedWithoutWrites(const std::function<void()>& operation)
    {
        const DatabaseSnapshot before = databaseSnapshot(*m_database);
        const QString message = businessRefusalOf(operation);
        EXPECT_EQ(databaseSnapshot(*m_database), before) << message.toStdString();
        return message;
    }

    AppSession m_session;
    std::unique_ptr<CustomerService> m_service;
    int m_sales = 0;
};

TEST_F(CustomerServiceTest, TheListSumsWhatIsOwedAndSortsByBytes)
{
    const Customer owing = add(QStringLiteral("Bintou"));
    addSale(owing.id, QStringLiteral("validated"), 5000);
    addSale(owing.id, QStringLiteral("partially_paid"), 2000);
    // Neither the draft nor the refunded sale may enter the sum: 5000 + 2000 gives the 7000
    // expected below, not 8700.
    addSale(owing.id, QStringLiteral("draft"), 900);
    addSale(owing.id, QStringLiteral("refunded"), 800);
    const Customer cancelledOnly = add(QStringLiteral("Amadou"));
    addSale(cancelledOnly.id, QStringLiteral("cancelled"), 3000);
    add(QStringLiteral("élodie"));
    add(QStringLiteral("zoé"));
    const Customer inactive = add(QStringLiteral("Zakaria"));
    m_database->connection().execute(QStringLiteral("UPDATE customers SET is_active = 0 WHERE id = ?"), { inactive.id });
    // A deleted customer leaves the list, whereas the inactive Zakaria stays in it. Copying
    // updated_at is enough to make deleted_at non-null.
    const Customer deleted = add(QStringLiteral("Yacine"));
    m_database->connection().execute(QStringLiteral("UPDATE customers SET deleted_at = updated_at WHERE id = ?"),
                                     { deleted.id });

    const std::vector<CustomerWithBalance> rows = listed();
    QStringList names;
    for (const CustomerWithBalance& row : rows)
        names << row.customer.fullName;
    // Byte order puts capitals before small letters, hence Zakaria before zoé, and the UTF-8 lead
    // byte of é (0xC3) after z (0x7A), hence élodie last.
    EXPECT_EQ(names, (QStringList { "Amadou", "Bintou", "Zakaria", "zoé", "élodie" }));
    EXPECT_EQ(rows[0].balance, 0);
    EXPECT_EQ(rows[1].balance, 7000);
    EXPECT_EQ(rows[3].balance, 0);
}

TEST_F(CustomerServiceTest, CreateAndUpdateCheckTheirInput)
{
    EXPECT_EQ(refusedWithoutWrites([&] { add(QStringLiteral("   ")); }), QStringLiteral("Le nom est obligatoire."));
    // One character over the limit of 200.
    EXPECT_EQ(refusedWithoutWrites([&] { add(QString(201, QLatin1Char('a'))); }),
              QStringLiteral("Le nom du client ne doit pas dépasser 200 caractères."));
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->create(m_session, { .fullName = QStringLiteral("A"), .creditLimit = -1 }); }),
              QStringLiteral("Plafond de crédit invalide."));
    // A copy, so m_session keeps its rights for the steps that follow.
    AppSession withoutRight = m_session;
    withoutRight.permissions.clear();
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->create(withoutRight, { .fullName = QStringLiteral("A") }); }),
              QStringLiteral("Action non autorisée (customers.create)."));

    const Customer created = m_service->create(
        m_session, { .fullName = QStringLiteral("  Awa Ndiaye "), .phone = QStringLiteral("677 00 11 22"), .creditLimit = 10000 });
    EXPECT_EQ(created.fullName, QStringLiteral("Awa Ndiaye"));
    EXPECT_EQ(created.notes, std::nullopt);
    EXPECT_EQ(created.creditLimit, 10000);
    EXPECT_TRUE(created.isActive);

    // Notes typed elsewhere survive an update, which does not carry them; a negative limit is kept.
    m_database->connection().execute(QStringLiteral("UPDATE customers SET notes = 'Fidèle' WHERE id = ?"), { created.id });
    // The phone is left out of the input and ends up cleared, unlike the notes. The limit of -1
    // that creation refused above is accepted here.
    const Customer updated = m_service->update(m_session, created.id, { .fullName = QStringLiteral("Awa N."), .creditLimit = -1 });
    EXPECT_EQ(updated.fullName, QStringLiteral("Awa N."));
    EXPECT_EQ(updated.phone, std::nullopt);
    EXPECT_EQ(updated.creditLimit, -1);
    EXPECT_EQ(updated.notes, QStringLiteral("Fidèle"));
    // The direct UPDATE above wrote the notes alone, so the version moves by one for the service's
    // own update.
    EXPECT_EQ(updated.version, created.version + 1);

    EXPECT_EQ(refusedWithoutWrites([&] { m_service->update(m_session, created.id, { .fullName = QStringLiteral(" ") }); }),
              QStringLiteral("Le nom est obligatoire."));
    // Same user and same rights under another establishment: the customer exists, yet the answer
    // is the one given for an unknown id.
    AppSession elsewhere = m_session;
    elsewhere.establishment.id = newId();
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->update(elsewhere, created.id, { .fullName = QStringLiteral("X") }); }),
              QStringLiteral("Client introuvable."));
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->update(m_session, newId(), { .fullName = QStringLiteral("X") }); }),
              QStringLiteral("Client introuvable."));
}

} // namespace
