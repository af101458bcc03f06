#pragma once

// The values the salon's screens exchange with BeautyService. Money in minor units of the
// organisation's currency, tax included; durations in whole minutes; rates in basis points
// (10000 = 100 %); colours as 32-bit ARGB (alpha in the top byte).

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/services_tables.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// The stored statuses of an appointment. "booked" and "in_service" are open; the other three are
// final (the database refuses to leave them).
namespace AppointmentStatus {
inline const QString booked = QStringLiteral("booked");
inline const QString inService = QStringLiteral("in_service");
inline const QString done = QStringLiteral("done");
inline const QString cancelled = QStringLiteral("cancelled");
inline const QString noShow = QStringLiteral("no_show");

inline bool isOpen(const QString& status) { return status == booked || status == inService; }
// Cancelled and no-show appointments are drawn grey and count in no day total.
inline bool isCancelled(const QString& status) { return status == cancelled || status == noShow; }
} // namespace AppointmentStatus

// One requested service of a booking.
struct AppointmentLineInput {
    QString serviceId;  // a beauty_services row

    bool operator==(const AppointmentLineInput&) const = default;
};

// What the booking dialog hands to BeautyService::book, as typed: the service trims.
struct AppointmentDraft {
    std::optional<QString> customerId;  // a customers row chosen by the user, or none
    QString customerName;
    QString phone;
    QString staffId;  // a beauty_staff row: who performs the appointment
    QDateTime start;  // local time
    std::vector<AppointmentLineInput> lines;  // in the order chosen; a service may come twice
    QString notes;
};

// A salon service with the catalogue product that carries its name, price and tax rate.
struct ServiceView {
    SalonService service;
    Product product;

    bool operator==(const ServiceView&) const = default;
};

// An appointment as the screens show it: its row, its staff member and its live lines.
struct AppointmentView {
    BeautyAppointment appointment;
    BeautyStaffMember staff;
    std::vector<BeautyAppointmentItem> items;  // not soft-deleted

    // The sum of the lines' unit prices.
    qint64 total() const
    {
        qint64 sum = 0;
        for (const BeautyAppointmentItem& item : items)
            sum += item.unitPrice;
        return sum;
    }
    QDateTime endAt() const { return appointment.startAt.addSecs(appointment.durationMinutes * 60); }

    bool operator==(const AppointmentView&) const = default;
};

// One row of the commission report: what one staff member earned over a period.
struct CommissionLine {
    BeautyStaffMember staff;
    qint64 count = 0;       // appointment lines performed
    qint64 base = 0;        // sum of the lines' prices without tax
    qint64 commission = 0;  // sum of the frozen commissions

    bool operator==(const CommissionLine&) const = default;
};

// A salon service as the service editor gives it.
struct ServiceInput {
    QString name;
    qint64 price = 0;            // sale price, tax included
    qint64 durationMinutes = 0;  // 5 to 600
    std::optional<qint64> commissionBp;  // none: the staff member's rate applies
    qint64 taxRateBp = 0;        // used at creation only
};

// A staff member as the staff editor gives it.
struct StaffInput {
    std::optional<QString> id;  // none for a new member
    QString fullName;
    QString phone;
    qint64 commissionBp = 0;
    quint32 color = 0xFF8E24AA;
    std::optional<QString> userId;  // kept as it was when a member is edited
};

// The agenda colours offered to a staff member, in order.
inline constexpr quint32 staffPalette[] = { 0xFF8E24AA, 0xFF1E88E5, 0xFF00897B, 0xFFF4511E,
                                            0xFF6D4C41, 0xFFD81B60, 0xFF3949AB, 0xFF7CB342 };
