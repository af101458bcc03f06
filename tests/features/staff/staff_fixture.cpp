/*
 * Seeds a shop in the test database and gives staff tests short ways to fill and inspect it. SetUp
 * has to run first, since the helpers take the shop and the organisation from the session it
 * seeds. Employees, sales and attendance go straight into their tables, past the services, so a
 * test can prepare a state without the services' rules; the two services are built on that same
 * database. refusedWithoutWrites wraps an operation expected to fail and compares the database
 * before and after it.
 */
#include "staff_fixture.h"

#include "core/database/generated/finance_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/utils/ids.h"

// The header's m_clock is built from this value when the fixture is constructed, before SetUp
// seeds anything.
const QDateTime StaffFixture::noon(QDate(2026, 3, 10), QTime(12, 0));

void StaffFixture::SetUp()
{
    DatabaseTest::SetUp();
    m_session = seedSession(*m_database, QStringLiteral("Gérant"),
                            { QStringLiteral("staff.view"), QStringLiteral("staff.create"),
                              QStringLiteral("staff.update"), QStringLiteral("staff.validate"),
                              QStringLiteral("finance.create"), QStringLiteral("cash.create"),
                              QStringLiteral("cash.validate") });
    m_database->cashRegisters().insertReturning(CashRegistersCompanion::insert(
        newId(), m_session.establishment.id, QStringLiteral("Caisse 1"), QStringLiteral("C1")));
    // One method moves the till and the other does not, so a test chooses by id whether a payment
    // touches cash.
    for (const bool cash : { true, false }) {
        const QString code = cash ? QStringLiteral("CASH") : QStringLiteral("CARD");
        PaymentMethodsCompanion values = PaymentMethodsCompanion::insert(newId(), m_session.establishment.id, code, code);
        values.affectsCash = cash;
        (cash ? m_cashMethod : m_cardMethod) = m_database->paymentMethods().insertReturning(values).id;
    }
    m_service = std::make_unique<StaffService>(*m_database);
    m_cash = std::make_unique<CashService>(*m_database);
}

QString StaffFixture::otherShop()
{
    // The seeded shop counts as the first, so the first call gives EST02 and the next EST03.
    const QString code = QStringLiteral("EST%1").arg(++m_shops + 1, 2, 10, QLatin1Char('0'));
    return m_database->establishments()
        .insertReturning(EstablishmentsCompanion::insert(newId(), m_session.organization.id,
                                                         QStringLiteral("Boutique %1").arg(code), code))
        .id;
}

Employee StaffFixture::addEmployee(const QString& name, qint64 baseSalary, qint64 rateBp,
                                   const std::optional<QString>& userId, const QString& shop)
{
    EmployeesCompanion values =
        EmployeesCompanion::insert(newId(), shop.isEmpty() ? m_session.establishment.id : shop, name);
    values.baseSalary = baseSalary;
    values.commissionRateBp = rateBp;
    values.userId = userId;
    return m_database->employees().insertReturning(values);
}

void StaffFixture::addSale(const QString& userId, qint64 total, const QDateTime& at, const QString& status,
                           const QString& shop)
{
    m_database->sales().insertReturning(SalesCompanion::insert(
        newId(), shop.isEmpty() ? m_session.establishment.id : shop, userId, newId(), at, QStringLiteral("XAF"), total,
        total, status));
}

void StaffFixture::addAttendance(const QString& employeeId, const QString& day, const QString& status)
{
    m_database->staffAttendance().insertReturning(
        StaffAttendanceCompanion::insert(newId(), m_session.establishment.id, employeeId, day, status));
}

QVariant StaffFixture::value(const QString& sql, const SqlParams& params) const
{
    return m_database->connection().selectValue(sql, params);
}

QString StaffFixture::refusedWithoutWrites(const std::function<void()>& operation)
{
    // The snapshot is taken before the operation and compared after it. The check is an EXPECT
    // because a fatal ASSERT cannot be used in a function that returns a value.
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    const QString message = businessRefusalOf(operation);
    EXPECT_EQ(databaseSnapshot(*m_database), before) << message.toStdString();
    return message;
}
