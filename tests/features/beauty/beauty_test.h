/*
 * Seeds a small salon for tests that call the salon service directly, without screens. Staff and
 * services are created through the service, while the warehouse, the payment method and the
 * customer are inserted straight into their tables. The ids are kept in members, and the helpers
 * turn them into appointments, payments and fresh reads of stored rows. SetUp has to run in its
 * order, since the session supplies the establishment and the service must exist before staff can
 * be added.
 */
#pragma once

// A salon over the real encrypted database: a session with every salon right and the selling
// right, a default warehouse, a card payment method (no cash drawer), three staff members A, B
// and C (rates 10 %, 5 % and 0), three services (a cut of 30 minutes at 5 000 with 19,25 % tax,
// a braid of 60 minutes at 3 000 with its own rate of 0, and a manicure of 45 minutes at 10 001
// without tax with its own rate of 25 %), a customer, and the clock held on 2026-03-10.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/beauty/data/beauty_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/generated/services_tables.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

#include <memory>

// Tests act through m_service with m_session, or with a copy that lacks one permission, and then
// read the outcome back from the database.
class BeautyTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Gérante"), allRights());
        m_shop = m_session.establishment.id;
        WarehousesCompanion warehouse =
            WarehousesCompanion::insert(newId(), m_shop, QStringLiteral("Salon"), QStringLiteral("SAL"));
        warehouse.isDefault = true;
        m_database->warehouses().insertReturning(warehouse);
        PaymentMethodsCompanion card = PaymentMethodsCompanion::insert(newId(), m_shop, QStringLiteral("Carte"), QStringLiteral("card"));
        card.affectsCash = false;
        m_card = m_database->paymentMethods().insertReturning(card).id;

        // Has to precede the addStaff and addService calls below, which go through it.
        m_service = std::make_unique<BeautyService>(*m_database);
        m_a = addStaff(QStringLiteral("Aïcha"), 1000);
        m_b = addStaff(QStringLiteral("Binta"), 500);
        m_c = addStaff(QStringLiteral("Coumba"), 0);
        // Rates are in basis points: 1925 is 19.25 %. An empty commission leaves the service
        // without a rate of its own, which differs from the 0 given to the braid: that is an own
        // rate that happens to be nothing.
        m_cut = addService(QStringLiteral("Coupe femme"), 5000, 30, std::nullopt, 1925);
        m_braid = addService(QStringLiteral("Tresses"), 3000, 60, 0, 1925);
        // 25 % of 10 001 is 2 500.25, so this service yields a commission that is not a whole
        // amount.
        m_manicure = addService(QStringLiteral("Manucure"), 10001, 45, 2500, 0);
        CustomersCompanion customer = CustomersCompanion::insert(newId(), m_shop, QStringLiteral("Mariam Sow"));
        customer.phone = std::optional<QString>(QStringLiteral("+221 77 000 00 01"));
        m_customer = m_database->customers().insertReturning(customer).id;
    }

    static QSet<QString> allRights()
    {
        return { QStringLiteral("beauty.view"), QStringLiteral("beauty.create"), QStringLiteral("beauty.update"),
                 QStringLiteral("beauty.delete"), QStringLiteral("beauty.cancel"), QStringLiteral("beauty.validate"),
                 QStringLiteral("sales.create"), QStringLiteral("sales.cancel") };
    }

    // Works on a copy, so m_session keeps its full rights and a test can use both side by side. A
    // permission the session does not hold leaves the copy unchanged.
    AppSession without(const QString& permission) const
    {
        AppSession narrowed = m_session;
        narrowed.permissions.remove(permission);
        return narrowed;
    }

    QString addStaff(const QString& name, qint64 commissionBp)
    {
        return m_service->saveStaff(m_session, { .fullName = name, .commissionBp = commissionBp }).id;
    }

    QString addService(const QString& name, qint64 price, qint64 minutes, std::optional<qint64> commissionBp,
                       qint64 taxRateBp)
    {
        return m_service
            ->createService(m_session, { .name = name, .price = price, .durationMinutes = minutes,
                                         .commissionBp = commissionBp, .taxRateBp = taxRateBp })
            .service.id;
    }

    // Always March 2026, on the 10th unless told otherwise: at(9, 0, 11) is 11 March at 09:00.
    static QDateTime at(int hour, int minute, int day = 10) { return QDateTime(QDate(2026, 3, day), QTime(hour, minute)); }

    // Gives each line nothing but its service id, in the order of the list. An id listed twice
    // makes two lines, and an empty list reaches the service as a draft without lines.
    BeautyAppointment book(const QString& staffId, const QDateTime& start, const QStringList& services,
                           const QString& name = QStringLiteral("Fatou"))
    {
        AppointmentDraft draft { .customerName = name, .staffId = staffId, .start = start };
        for (const QString& id : services)
            draft.lines.push_back({ id });
        return m_service->book(m_session, draft);
    }

    // Reads the row again, so it shows changes made since the appointment was booked, which the
    // value returned by book() does not. The id must exist, as the result is dereferenced
    // directly.
    BeautyAppointment appointment(const QString& id) { return *m_database->beautyAppointments().findById(id); }
    std::vector<BeautyAppointmentItem> liveItems(const QString& appointmentId)
    {
        // Removed items stay in the table with deleted_at set, so they are filtered out here.
        // Sorting by rowid gives a stable order in which tests can address items by position.
        return m_database->beautyAppointmentItems().select(QStringLiteral("appointment_id = ? AND deleted_at IS NULL"),
                                                           { appointmentId }, QStringLiteral("rowid"));
    }
    PaymentInput card(qint64 amount) const { return { .paymentMethodId = m_card, .amount = amount }; }

    DatabaseSnapshot snapshot() const { return databaseSnapshot(*m_database); }

    // Created with the fixture object, before SetUp runs, so the seeding already happens at the
    // held time of 08:00.
    FixedClock m_clock { QDateTime(QDate(2026, 3, 10), QTime(8, 0)) };
    AppSession m_session;
    QString m_shop;
    QString m_card;
    QString m_a;
    QString m_b;
    QString m_c;
    QString m_cut;
    QString m_braid;
    QString m_manicure;
    QString m_customer;
    std::unique_ptr<BeautyService> m_service;
};
