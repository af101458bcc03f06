/*
 * Prepares the same kind of salon for tests that drive real pages and dialogs. The service comes
 * from the application context, so the screens and the test work on the same data, and the session
 * is the one the screens see. SetUp signs in before it narrows the rights and seeds, because both
 * steps need an open session. The helpers book single appointments or a whole varied day, and
 * TearDown undoes the language and the notices, which are not tied to one test.
 */
#pragma once

// The salon's screens inside the provider container: the administrator signed in with every
// salon right, a default warehouse and a card method, three staff members (Aïcha, Binta, Coumba),
// three services (a cut of 30 minutes, braids of an hour, a manicure of 45 minutes), a customer,
// and the clock held on Tuesday 10 March 2026 at 08:00.

#include "support/fixed_clock.h"
#include "support/fixtures/accounts_ui_test.h"
#include "support/widget_test.h"

#include "features/beauty/data/beauty_service.h"

#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/i18n/app_language.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QSet>

#include <gtest/gtest.h>

// Prices and rates differ from those of the fixture without screens: the braids cost 15 000 here
// and are the one service with its own rate.
class BeautyUiTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        // Replaces the administrator's rights with the salon set, so the tests start from a known
        // list and can take single rights away from it.
        narrowSessionTo(rights());
        const QString shop = session().establishment.id;
        WarehousesCompanion warehouse = WarehousesCompanion::insert(newId(), shop, QStringLiteral("Salon"), QStringLiteral("SAL"));
        warehouse.isDefault = true;
        db().warehouses().insertReturning(warehouse);
        PaymentMethodsCompanion card = PaymentMethodsCompanion::insert(newId(), shop, QStringLiteral("Carte"), QStringLiteral("card"));
        card.affectsCash = false;
        m_card = db().paymentMethods().insertReturning(card).id;
        // Aïcha is saved without a colour and Coumba without a rate, so the defaults are in play
        // too; Coumba's rate shows as 0 %.
        m_a = salon().saveStaff(session(), { .fullName = QStringLiteral("Aïcha"), .commissionBp = 1000 }).id;
        m_b = salon().saveStaff(session(), { .fullName = QStringLiteral("Binta"), .commissionBp = 500, .color = 0xFF1E88E5 }).id;
        m_c = salon().saveStaff(session(), { .fullName = QStringLiteral("Coumba"), .color = 0xFF00897B }).id;
        m_cut = salon().createService(session(), { .name = QStringLiteral("Coupe femme"), .price = 5000, .durationMinutes = 30 }).service.id;
        m_braid = salon().createService(session(), { .name = QStringLiteral("Tresses"), .price = 15000, .durationMinutes = 60,
                                                     .commissionBp = 1500 }).service.id;
        m_manicure = salon().createService(session(), { .name = QStringLiteral("Manucure"), .price = 7000, .durationMinutes = 45 })
                         .service.id;
        m_customer = db().customers().insertReturning(CustomersCompanion::insert(newId(), shop, QStringLiteral("Mariam Sow"))).id;
    }

    void TearDown() override
    {
        // Language and notices are reached through static calls and would carry over into the next
        // test. Both are reset before the base class takes its own part down.
        I18n::setCurrent(AppLanguage::fr);
        clearNotices();
        AccountsUiTest::TearDown();
    }

    static QSet<QString> rights()
    {
        return { QStringLiteral("beauty.view"),     QStringLiteral("beauty.create"), QStringLiteral("beauty.update"),
                 QStringLiteral("beauty.delete"),   QStringLiteral("beauty.cancel"), QStringLiteral("beauty.validate"),
                 QStringLiteral("sales.create"),    QStringLiteral("customers.view") };
    }
    // Starts from the full set and not from the current session, so calling it after an earlier
    // narrowing gives the same result.
    QSet<QString> rightsWithout(const QString& permission)
    {
        QSet<QString> narrowed = rights();
        narrowed.remove(permission);
        return narrowed;
    }

    // Fetches the service from the context, which owns it; the reference is for use during the
    // test.
    BeautyService& salon() { return context().service<BeautyService>(); }

    static QDateTime at(int hour, int minute) { return QDateTime(QDate(2026, 3, 10), QTime(hour, minute)); }

    // Fills in a phone number and a note besides the name, so cards and pictures have something to
    // show in those places.
    BeautyAppointment book(const QString& staffId, const QDateTime& start, const QStringList& services,
                           const QString& name = QStringLiteral("Fatou"))
    {
        AppointmentDraft draft { .customerName = name, .phone = QStringLiteral("770000001"), .staffId = staffId,
                                 .start = start, .notes = QStringLiteral("Couleur 6.1") };
        for (const QString& id : services)
            draft.lines.push_back({ id });
        return salon().book(session(), draft);
    }

    // One appointment of each status for A, B and C.
    void bookADayOfEveryStatus()
    {
        // The times keep each member free of overlaps: A is busy from 09:00 to 10:15 (30 + 45
        // minutes) and from 11:00 to 12:00, B from 09:30 and from 14:00, C from 10:00 and from
        // 15:15.
        book(m_a, at(9, 0), { m_cut, m_manicure });
        const BeautyAppointment serving = book(m_a, at(11, 0), { m_braid }, QStringLiteral("Khady"));
        salon().arrive(session(), serving.id);
        const BeautyAppointment done = book(m_b, at(9, 30), { m_cut }, QStringLiteral("Ndeye"));
        // Paid without a prior arrival, and with the exact price of the cut, which brings the
        // appointment to its finished state.
        salon().checkout(session(), done.id, { { .paymentMethodId = m_card, .amount = 5000 } });
        const BeautyAppointment cancelled = book(m_b, at(14, 0), { m_manicure }, QStringLiteral("Astou"));
        salon().cancel(session(), cancelled.id, QStringLiteral("Empêchement"));
        const BeautyAppointment absent = book(m_c, at(10, 0), { m_cut }, QStringLiteral("Rama"));
        // The last argument records an absence instead of a cancellation, so the reason is left
        // empty.
        salon().cancel(session(), absent.id, QString(), true);
        book(m_c, at(15, 15), { m_braid, m_cut }, QStringLiteral("Awa"));
    }

    // Gives an empty string when no notice is up, so it can be called at any moment, as in a
    // failure message.
    static QString noticeText() { return Notices::current() ? Notices::current()->message() : QString(); }
    static QString suffix(AppLanguage language)
    {
        return language == AppLanguage::fr ? QStringLiteral("_fr.png") : QStringLiteral("_en.png");
    }

    // Exists before SetUp runs, so the sign-in and the seeding already see the held time.
    FixedClock m_clock { QDateTime(QDate(2026, 3, 10), QTime(8, 0)) };
    QString m_card;
    QString m_a;
    QString m_b;
    QString m_c;
    QString m_cut;
    QString m_braid;
    QString m_manicure;
    QString m_customer;
};
