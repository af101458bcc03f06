// BeautyService: the checkout of an appointment into one sale and the commission report.

#include "features/beauty/data/beauty_service.h"

#include "features/sales/domain/sale_calculator.h"

#include "core/database/date_time_conditions.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/money.h"

#include <algorithm>

namespace {

// Turns an open appointment into one sale, then reads back what each staff member earned. The
// checkout prices the appointment's live lines, lets the sale engine sell them, and stores base,
// commission and sale line on each of them before closing the appointment. The report only sums
// those stored amounts, so a rate changed after the checkout does not alter it. Lines, priced
// lines and sale items are matched by position, which makes their order matter from the first read
// to the last write.
const QString appointmentEntity = QStringLiteral("beauty_appointment");
const QString itemEntity = QStringLiteral("beauty_appointment_item");

} // namespace

// Everything from the first read to the closing update runs in one transaction, with the sale
// inside it. An exception at any step therefore leaves neither a sale without a closed appointment
// nor a closed appointment without its sale.
CheckoutResult BeautyService::checkout(const AppSession& session, const QString& appointmentId,
                                       const std::vector<PaymentInput>& payments)
{
    session.require(QStringLiteral("beauty.validate"));
    return m_database.transaction([&] {
        const BeautyAppointment appointment = openAppointment(session, appointmentId);
        // The rowid settles lines created at the same instant, which is the normal case for a
        // booking with several services. This one order is reused for the cart, the totals and the
        // commission loop below.
        const std::vector<BeautyAppointmentItem> items = m_database.beautyAppointmentItems().select(
            QStringLiteral("appointment_id = ? AND deleted_at IS NULL"), { appointmentId },
            QStringLiteral("julianday(created_at), rowid"));

        // The products are read in one statement and serve for their tax rate alone. Two lines of
        // the same product add its id twice to the markers, which IN accepts, and the hash keeps
        // one entry.
        QHash<QString, Product> products;
        if (!items.empty()) {
            SqlParams params;
            for (const BeautyAppointmentItem& item : items)
                params << item.productId;
            for (const Product& product :
                 m_database.products().select(QStringLiteral("id IN (%1)").arg(boundMarkers(params.size())), params))
                products.insert(product.id, product);
        }

        std::vector<CartLine> lines;
        lines.reserve(items.size());
        for (const BeautyAppointmentItem& item : items) {
            const auto product = products.constFind(item.productId);
            if (product == products.constEnd())
                throw std::runtime_error(QStringLiteral("products %1 introuvable").arg(item.productId).toStdString());
            // Name and price come from the appointment line, as copied when it was added, so a
            // later change to the catalogue price does not alter what the customer pays. The tax
            // rate is the product's current one.
            lines.push_back({ .productId = item.productId, .name = item.description, .quantity = 1000,
                              .unitPrice = item.unitPrice, .discount = 0, .taxRateBp = product->taxRateBp,
                              .isStockable = false, .unitCost = 0 });
        }

        const CheckoutRequest request {
            .lines = lines,
            .globalDiscount = 0,
            .customerId = appointment.customerId,
            .payments = payments,
            .notes = QStringLiteral("Rendez-vous ") + appointment.reference + QStringLiteral(" — ")
                + appointment.customerName,
        };
        CheckoutResult result = m_sales.checkout(session, request);

        // The same pricing as the sale's: the base is what the line sold for without its tax.
        const SaleTotals totals = saleCalculator.compute(lines, 0);
        // Index i must mean the same line in items, totals.lines and result.items, so no list may
        // be sorted or filtered on its own. The at() calls throw when a list is shorter, which
        // undoes the checkout.
        for (std::size_t i = 0; i < items.size(); ++i) {
            const PricedLine& priced = totals.lines.at(i);
            // With a total of 12000 of which 2000 is tax, the base is 10000, and a rate of 1500
            // gives 10000 * 1500 / 10000 = 1500. Multiplying before dividing keeps the rounding to
            // one step: a base of 333 gives 49.95, stored as 50.
            const qint64 base = priced.total - priced.tax;
            BeautyAppointmentItemsCompanion frozen;
            frozen.commissionBase = base;
            frozen.commissionAmount = divRoundHalfUp(base * items[i].commissionBp, 10000);
            frozen.saleItemId = std::optional<QString>(result.items.at(i).id);
            m_writes.update(m_database.beautyAppointmentItems(), items[i].id, frozen, session.deviceId, itemEntity);
        }
        BeautyAppointmentsCompanion closed;
        closed.status = AppointmentStatus::done;
        closed.saleId = std::optional<QString>(result.sale.id);
        updateAppointment(session, appointmentId, closed);
        return result;
    });
}

std::vector<CommissionLine> BeautyService::commissions(const AppSession& session, const QDateTime& from,
                                                       const QDateTime& to)
{
    session.require(QStringLiteral("beauty.view"));
    const SqlCondition within = dateTimeWithin(QStringLiteral("a.start_at"), from, to);
    const QString sql =
        QStringLiteral("SELECT i.staff_id AS staff, COUNT(*) AS n, SUM(i.commission_base) AS base, "
                       "SUM(i.commission_amount) AS c FROM beauty_appointment_items i "
                       "JOIN beauty_appointments a ON a.id = i.appointment_id JOIN standing_sales s ON s.id = a.sale_id "
                       "WHERE a.establishment_id = ? AND a.status = 'done' AND i.deleted_at IS NULL "
                       "AND s.status NOT IN ('cancelled', 'refunded') AND %1 GROUP BY i.staff_id")
            .arg(within.sql);
    // The establishment comes first because its marker stands before those of the date condition
    // in the text.
    const SqlRows rows = m_database.customSelect(sql, SqlParams { session.establishment.id } + within.params);

    QHash<QString, BeautyStaffMember> staff;
    // The staff are read without a test on activity or deletion, so someone who has left still
    // appears with the commissions earned.
    for (const BeautyStaffMember& member :
         m_database.beautyStaff().select(QStringLiteral("establishment_id = ?"), { session.establishment.id }))
        staff.insert(member.id, member);

    std::vector<CommissionLine> lines;
    for (const SqlRow& row : rows) {
        const auto member = staff.constFind(row.value(QStringLiteral("staff")).toString());
        if (member == staff.constEnd())
            continue;
        lines.push_back({ .staff = *member,
                          .count = row.value(QStringLiteral("n")).toLongLong(),
                          .base = row.value(QStringLiteral("base")).toLongLong(),
                          .commission = row.value(QStringLiteral("c")).toLongLong() });
    }
    // Members with equal commissions stay in the order in which the query returned them.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const CommissionLine& a, const CommissionLine& b) { return a.commission > b.commission; });
    return lines;
}
