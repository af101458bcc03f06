#pragma once

// The beauty salon: appointments of customers with one staff member for one or more salon
// services, their checkout into one sale of the sale engine with the staff's commissions frozen,
// the monthly commission report, and the salon's services and staff.
//
// Appointment states (column `status`) and the operation behind each move:
//
//   book ──► booked ──arrive──► in_service
//              │                    │
//              ├────────────────────┴──checkout──► done        (final)
//              ├────────────────────┴──cancel────► cancelled   (final)
//              └────────────────────┴──cancel(noShow)► no_show (final)
//
// Contract
//   1. Every writing operation checks its permission first, then runs one transaction (joining
//      the caller's); a refusal leaves every table, the document counter and the sync queue as
//      they were.
//   2. An appointment, line, customer, staff member or salon service of another establishment
//      is refused exactly like a missing one.
//   3. One staff member never holds two overlapping open appointments: the database triggers
//      refuse it with a text starting "staff_overlap", which `book`, `arrive`, `reschedule` and
//      `addService` turn into BusinessException "Cet employé a déjà un rendez-vous sur ce
//      créneau.". Intervals are half-open; closed appointments never collide; only the
//      appointment's own staff member counts, not a line's.
//   4. Every change to an appointment's lines also updates the appointment row in the same
//      transaction, so the watched day list, which reads the appointment and staff tables,
//      follows line changes too.
//   5. An appointment id that names no row of the session's establishment is a state error
//      (std::runtime_error), shown by the screens as an unexpected error.

#include "features/beauty/domain/beauty_values.h"

#include "features/sales/data/sales_service.h"

#include "core/database/app_database.h"
#include "core/database/document_numbering.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

class BeautyService final
{
public:
    // The database is borrowed and must outlive the service; the other members are its own.
    explicit BeautyService(AppDatabase& database, SystemClock clock = {});

    // ---- Appointments ----

    // "beauty.create". Refuses, in this order: no line "Choisissez au moins une prestation."; a
    // staff member missing, of another shop, inactive or deleted "Employé indisponible."; an
    // empty name once a chosen customer's name replaced it "Indiquez le nom du client."; a
    // service missing, of another shop or inactive "Prestation indisponible."; an overlap.
    // Writes the appointment "RDV-…" (blank phone and notes as null; a chosen customer's phone
    // only when none was typed), one line per entry and the audit "appointment_booked".
    BeautyAppointment book(const AppSession& session, const AppointmentDraft& draft);
    // "beauty.create". booked → in_service; "Ce client est déjà installé." when already there,
    // "Ce rendez-vous est clôturé." when closed.
    void arrive(const AppSession& session, const QString& appointmentId);
    // "beauty.update". New start and staff member; the lines the previous member performed
    // follow the new one, the others keep theirs. Audit "appointment_moved".
    void reschedule(const AppSession& session, const QString& appointmentId, const QString& staffId,
                    const QDateTime& start);
    // "beauty.update". One more line, performed by `staffId`; the appointment grows by the
    // service's duration.
    void addService(const AppSession& session, const QString& appointmentId, const QString& serviceId,
                    const QString& staffId);
    // "beauty.update". Soft-deletes the line and shortens the appointment (kept within 5 and
    // 1 048 576 minutes); the last line is refused "Un rendez-vous compte au moins une
    // prestation : annulez-le plutôt.".
    void removeItem(const AppSession& session, const QString& itemId);
    // "beauty.cancel". "cancelled" with the trimmed reason (required: "Le motif est
    // obligatoire."), or "no_show" with the reason "Absent". Audit "appointment_cancelled" or
    // "appointment_no_show".
    void cancel(const AppSession& session, const QString& appointmentId, const QString& reason, bool noShow = false);
    // The appointment with its staff member and live lines (state error when a row is missing).
    AppointmentView detail(const QString& appointmentId);

    // The establishment's appointments starting on `day` (local midnight to the next), every
    // status, by start; re-runs when the appointment or staff tables change.
    WatchedQuery* watchDay(const QString& establishmentId, const QDate& day, QObject* parent);
    // The views of the query's rows, their lines read in one statement.
    std::vector<AppointmentView> dayViewsOf(const WatchedQuery& query);

    // ---- Checkout and commissions ----

    // "beauty.validate" (and "sales.create", checked by the sale engine). Sells every live line
    // (no stock movement), freezes each line's base without tax, commission and sale line, and
    // closes the appointment "done" with its sale. Every refusal of the sale engine passes
    // through and undoes the whole checkout.
    CheckoutResult checkout(const AppSession& session, const QString& appointmentId,
                            const std::vector<PaymentInput>& payments);
    // "beauty.view". Per staff member of the line, the done appointments that started in
    // [from, to) whose sale is neither cancelled nor refunded; highest commission first.
    std::vector<CommissionLine> commissions(const AppSession& session, const QDateTime& from, const QDateTime& to);

    // ---- Services and staff ----

    // The establishment's live, active services by product name; re-runs when services or
    // products change.
    WatchedQuery* watchServices(const QString& establishmentId, QObject* parent);
    static std::vector<ServiceView> serviceViewsOf(const WatchedQuery& query);
    // The establishment's live staff by full name, the inactive ones too unless `activeOnly`.
    WatchedQuery* watchStaff(const QString& establishmentId, bool activeOnly, QObject* parent);
    static std::vector<BeautyStaffMember> staffOf(const WatchedQuery& query);

    // "beauty.create". Refuses (ValidationException), in this order: a blank name "Le nom de la
    // prestation est obligatoire."; a negative price "Prix invalide."; a duration outside 5 to
    // 600 "Durée invalide (5 minutes à 10 heures)."; a rate outside 0 to 10000 "Taux de
    // commission invalide."; a live product of the shop with that trimmed name "Un produit « {a} »
    // existe déjà.". Writes a "service" product (not stockable) and the salon service.
    ServiceView createService(const AppSession& session, const ServiceInput& input);
    // "beauty.update". The same checks but the name's; the product gets the trimmed name and the
    // price (its tax rate stays), the service the duration and the rate (none clears it).
    void updateService(const AppSession& session, const QString& serviceId, const ServiceInput& input);
    // "beauty.delete". The service is stamped deleted and inactive; its product stays.
    void removeService(const AppSession& session, const QString& serviceId);
    // "beauty.create" for a new member, else "beauty.update". Refuses a blank name "Le nom est
    // obligatoire." and a rate outside 0 to 10000 "Taux de commission invalide (0 à 100 %).".
    BeautyStaffMember saveStaff(const AppSession& session, const StaffInput& input);
    // "beauty.update". Never refused: booked appointments of the member stay.
    void setStaffActive(const AppSession& session, const QString& staffId, bool active);

private:
    template <typename Action>
    auto guarded(Action&& action) -> decltype(action());
    BeautyAppointment openAppointment(const AppSession& session, const QString& appointmentId);
    BeautyStaffMember activeStaff(const AppSession& session, const QString& staffId);
    QHash<QString, ServiceView> servicesById(const AppSession& session, const QStringList& serviceIds);
    BeautyAppointmentItem insertItem(const AppSession& session, const QString& appointmentId, const ServiceView& view,
                                     const QString& staffId);
    BeautyAppointment updateAppointment(const AppSession& session, const QString& appointmentId,
                                        const BeautyAppointmentsCompanion& changes);
    BeautyStaffMember ownStaff(const AppSession& session, const QString& staffId);
    SalonService ownService(const AppSession& session, const QString& serviceId);
    std::vector<BeautyAppointmentItem> liveItems(const QStringList& appointmentIds);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_audit;
    DocumentNumbering m_numbering;
    SalesService m_sales;
};
