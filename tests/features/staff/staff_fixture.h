#pragma once

// A shop with a manager holding every staff and finance right, a cash register, a cash and a card
// method, and the staff service over the real encrypted database at a fixed time.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/cash/data/cash_service.h"
#include "features/staff/data/staff_service.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class StaffFixture : public DatabaseTest
{
protected:
    static const QDateTime noon;

    void SetUp() override;

    // A second shop of the same organisation.
    QString otherShop();
    // An employee of `shop` (the session's when empty), written straight to the table.
    Employee addEmployee(const QString& name, qint64 baseSalary = 0, qint64 rateBp = 0,
                         const std::optional<QString>& userId = std::nullopt, const QString& shop = {});
    // A sale of `total` by `userId` at `at`.
    void addSale(const QString& userId, qint64 total, const QDateTime& at, const QString& status = QStringLiteral("completed"),
                 const QString& shop = {});
    void addAttendance(const QString& employeeId, const QString& day, const QString& status);
    QVariant value(const QString& sql, const SqlParams& params = {}) const;

    // The business refusal of `operation`, which must leave every table and the queue as before.
    QString refusedWithoutWrites(const std::function<void()>& operation);

    FixedClock m_clock { noon };
    int m_shops = 0;
    AppSession m_session;
    QString m_cashMethod;
    QString m_cardMethod;
    std::unique_ptr<StaffService> m_service;
    std::unique_ptr<CashService> m_cash;
};
