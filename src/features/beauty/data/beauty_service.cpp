// BeautyService: construction and the appointment operations (booking to cancellation), the
// detail and the day list. The checkout and the report are in beauty_checkout.cpp, the services
// and staff in beauty_team.cpp.

#include "features/beauty/data/beauty_service.h"

#include "core/database/date_time_codec.h"
#include "core/database/date_time_conditions.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "core/utils/text.h"

#include <algorithm>
#include <exception>

namespace {

// Carries an appointment from booking to arrival, move, change of lines or cancellation, and reads
// it back for the screens. The writing operations check the permission, then work in one
// transaction in which they load the appointment through a shared check that it is open, write the
// change and, for some, an audit entry. Operations that can make two appointments of one staff
// member collide also run inside a wrapper that rewords the database's refusal. The appointment's
// duration is stored apart from its lines, so whatever adds or removes a line must adjust it in
// the same transaction.
const QString appointmentEntity = QStringLiteral("beauty_appointment");
const QString itemEntity = QStringLiteral("beauty_appointment_item");
// The longest an appointment may be made by removing lines (2^20 minutes).
constexpr qint64 longestDuration = 1048576;

// Gives the start times in the audit entries one text form, as the std::string that the JSON
// values take.
std::string isoText(const QDateTime& at) { return DateTimeCodec::toIsoText(at).toStdString(); }

} // namespace

// All the helpers are built on the same database object, which is what lets one transaction cover
// the rows, the number, the audit entry and the sale.
BeautyService::BeautyService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_audit(database, clock)
    , m_numbering(database)
    , m_sales(database, clock)
{
}

// The overlap triggers refuse with a text that starts "staff_overlap"; every other failure
// passes through as it is.
template <typename Action>
auto BeautyService::guarded(Action&& action) -> decltype(action())
{
    // A BusinessException is already worded for the user, so it leaves before the text is
    // examined.
    try {
        return action();
    } catch (const BusinessException&) {
        throw;
    } catch (const std::exception& error) {
        // The marker is looked for anywhere in the text, so it is still found if something is put
        // in front of the trigger's message.
        if (QString::fromUtf8(error.what()).contains(QStringLiteral("staff_overlap")))
            throw BusinessException(tr(QStringLiteral("Cet employé a déjà un rendez-vous sur ce créneau.")));
        // A bare throw passes on the original exception with its own type, which a copy of the
        // caught reference would lose.
        throw;
    }
}

// Loads the appointment for an operation about to change it. Callers run it inside their
// transaction, so the state tested is the one they then write over. The row returned is a
// snapshot: it keeps the old values after updateAppointment, and the callers rely on that.
BeautyAppointment BeautyService::openAppointment(const AppSession& session, const QString& appointmentId)
{
    const std::optional<BeautyAppointment> found = m_database.beautyAppointments().findById(appointmentId);
    if (!found || found->establishmentId != session.establishment.id)
        throw std::runtime_error(QStringLiteral("beauty_appointments %1 introuvable").arg(appointmentId).toStdString());
    if (!AppointmentStatus::isOpen(found->status))
        throw BusinessException(tr(QStringLiteral("Ce rendez-vous est clôturé.")));
    return *found;
}

// One sentence answers all four cases, so the user is not told whether the member is missing,
// inactive, deleted or of another shop.
BeautyStaffMember BeautyService::activeStaff(const AppSession& session, const QString& staffId)
{
    const std::optional<BeautyStaffMember> found = m_database.beautyStaff().findById(staffId);
    if (!found || found->establishmentId != session.establishment.id || !found->isActive || found->deletedAt)
        throw ValidationException(tr(QStringLiteral("Employé indisponible.")));
    return *found;
}

// Returns the services with their products, keyed by service id, or throws if a single one is
// unavailable. Callers can therefore look up any id they passed without testing for absence. An
// empty list gives an empty hash.
QHash<QString, ServiceView> BeautyService::servicesById(const AppSession& session, const QStringList& serviceIds)
{
    // A service may be asked for twice in one booking: ids A, B, A need two markers and give two
    // views, while the caller's own list keeps its three entries.
    QStringList distinct = serviceIds;
    distinct.removeDuplicates();
    QHash<QString, ServiceView> views;
    if (!distinct.isEmpty()) {
        SqlParams params;
        for (const QString& id : distinct)
            params << id;
        const QString sql = QStringLiteral("SELECT %1, %2 FROM beauty_services s JOIN products p ON p.id = s.product_id "
                                           "WHERE s.id IN (%3)")
                                .arg(m_database.beautyServices().prefixedColumns(QStringLiteral("s")),
                                     m_database.products().prefixedColumns(QStringLiteral("p")),
                                     boundMarkers(params.size()));
        for (const SqlRow& row : m_database.customSelect(sql, params)) {
            ServiceView view { SalonService::fromRow(row, QStringLiteral("s")), Product::fromRow(row, QStringLiteral("p")) };
            views.insert(view.service.id, view);
        }
    }
    // The query says nothing about an id it did not find, so each requested id is checked here
    // against the result. A removed service fails on isActive, which removal also clears.
    for (const QString& id : serviceIds) {
        const auto found = views.constFind(id);
        if (found == views.constEnd() || found->service.establishmentId != session.establishment.id
            || !found->service.isActive)
            throw ValidationException(tr(QStringLiteral("Prestation indisponible.")));
    }
    return views;
}

// Copies the product's name and price and the service's duration into the line, so later catalogue
// edits leave existing appointments as they were. It does not touch the appointment's duration:
// book counts it beforehand and addService adds it afterwards.
BeautyAppointmentItem BeautyService::insertItem(const AppSession& session, const QString& appointmentId,
                                                const ServiceView& view, const QString& staffId)
{
    const BeautyStaffMember staff = activeStaff(session, staffId);
    BeautyAppointmentItemsCompanion values = BeautyAppointmentItemsCompanion::insert(
        newId(), appointmentId, view.service.id, view.product.id, staff.id, view.product.name, view.product.salePrice,
        view.service.durationMinutes);
    // The service's own rate wins over the staff member's. A service without a rate takes the
    // member's 1000, but a service set to 0 stays at 0, because only an absent value falls back.
    values.commissionBp = view.service.commissionBp.value_or(staff.commissionBp);
    const QDateTime now = m_clock.now();
    values.createdAt = now;
    values.updatedAt = now;
    return m_writes.insert(m_database.beautyAppointmentItems(), values, session.deviceId, itemEntity);
}

// Checks neither permission nor state: the operations here call openAppointment before it. Only
// the fields set in the changes are meant to be written.
BeautyAppointment BeautyService::updateAppointment(const AppSession& session, const QString& appointmentId,
                                                   const BeautyAppointmentsCompanion& changes)
{
    return m_writes.update(m_database.beautyAppointments(), appointmentId, changes, session.deviceId, appointmentEntity);
}

// Checks come first and writes last, and the appointment is inserted before its lines because they
// carry its id. The duration stored is the sum of the services chosen.
BeautyAppointment BeautyService::book(const AppSession& session, const AppointmentDraft& draft)
{
    session.require(QStringLiteral("beauty.create"));
    if (draft.lines.empty())
        throw ValidationException(tr(QStringLiteral("Choisissez au moins une prestation.")));

    // The wrapper sits outside the transaction, so an overlap exception first leaves the
    // transaction and undoes it, and is then turned into the sentence for the user.
    return guarded([&] {
        return m_database.transaction([&] {
            const BeautyStaffMember staff = activeStaff(session, draft.staffId);
            QString name = draft.customerName.trimmed();
            QString phone = draft.phone.trimmed();
            // A chosen customer's name always replaces the typed one, while a typed phone is kept
            // and the customer's fills in only for a blank one. The name can therefore be tested
            // only after this block.
            if (draft.customerId) {
                const std::optional<Customer> customer = m_database.customers().findById(*draft.customerId);
                if (!customer || customer->establishmentId != session.establishment.id)
                    throw std::runtime_error(
                        QStringLiteral("customers %1 introuvable").arg(*draft.customerId).toStdString());
                name = customer->fullName;
                if (phone.isEmpty())
                    phone = customer->phone.value_or(QString()).trimmed();
            }
            if (name.isEmpty())
                throw ValidationException(tr(QStringLiteral("Indiquez le nom du client.")));

            QStringList serviceIds;
            for (const AppointmentLineInput& line : draft.lines)
                serviceIds << line.serviceId;
            const QHash<QString, ServiceView> services = servicesById(session, serviceIds);
            // The sum runs over the requested ids, not over the hash, so repeats count: services
            // of 30, 45 and again 30 minutes give 105.
            qint64 minutes = 0;
            for (const QString& id : serviceIds)
                minutes += services.value(id).service.durationMinutes;

            // One reading of the clock serves the document number and both stamps, so they cannot
            // fall on either side of midnight.
            const QDateTime now = m_clock.now();
            // The number is taken after the checks and within the transaction, so a refused
            // booking does not use one up.
            const QString reference =
                m_numbering.next(now, session.deviceShortCode, appointmentEntity, session.establishment.id);
            BeautyAppointmentsCompanion values = BeautyAppointmentsCompanion::insert(
                newId(), session.establishment.id, reference, name, staff.id, draft.start, minutes, session.user.id);
            values.createdAt = now;
            values.updatedAt = now;
            values.customerId = draft.customerId;
            values.phone = phone.isEmpty() ? std::nullopt : std::optional<QString>(phone);
            values.notes = trimmedOrAbsent(draft.notes);
            const BeautyAppointment appointment =
                m_writes.insert(m_database.beautyAppointments(), values, session.deviceId, appointmentEntity);
            // At booking each line goes to the appointment's own staff member; a different one can
            // come in later through addService. Looping over the ids writes a repeated service as
            // two lines.
            for (const QString& id : serviceIds)
                insertItem(session, appointment.id, services.value(id), staff.id);

            // Logged inside the transaction, so a booking that is undone leaves no audit entry.
            m_audit.log(session, QStringLiteral("appointment_booked"), appointmentEntity,
                        { .entityId = appointment.id,
                          .newValues = nlohmann::ordered_json { { "reference", reference.toStdString() },
                                                                { "customer", name.toStdString() },
                                                                { "staff", staff.fullName.toStdString() },
                                                                { "start", isoText(draft.start) },
                                                                { "duration", minutes } } });
            return appointment;
        });
    });
}

void BeautyService::arrive(const AppSession& session, const QString& appointmentId)
{
    session.require(QStringLiteral("beauty.create"));
    // Guarded like the booking: rows pulled from another computer may make the status change
    // collide, and the user must read the sentence, not the trigger's code.
    guarded([&] {
        m_database.transaction([&] {
            const BeautyAppointment appointment = openAppointment(session, appointmentId);
            // An appointment in service still counts as open and passes openAppointment, so a
            // second arrival needs its own test.
            if (appointment.status == AppointmentStatus::inService)
                throw BusinessException(tr(QStringLiteral("Ce client est déjà installé.")));
            BeautyAppointmentsCompanion changes;
            changes.status = AppointmentStatus::inService;
            updateAppointment(session, appointmentId, changes);
        });
    });
}

// Moves the start, the staff member or both; passing the current member changes the time alone.
// The duration is not touched.
void BeautyService::reschedule(const AppSession& session, const QString& appointmentId, const QString& staffId,
                               const QDateTime& start)
{
    session.require(QStringLiteral("beauty.update"));
    guarded([&] {
        m_database.transaction([&] {
            const BeautyAppointment appointment = openAppointment(session, appointmentId);
            const BeautyStaffMember staff = activeStaff(session, staffId);
            BeautyAppointmentsCompanion changes;
            changes.staffId = staff.id;
            changes.startAt = start;
            updateAppointment(session, appointmentId, changes);
            // The snapshot still holds the previous member, which picks the lines that follow. If
            // A holds two lines and B one, moving the appointment from A to C gives C, C and B.
            if (staff.id != appointment.staffId) {
                for (const BeautyAppointmentItem& item : m_database.beautyAppointmentItems().select(
                         QStringLiteral("appointment_id = ? AND deleted_at IS NULL AND staff_id = ?"),
                         { appointmentId, appointment.staffId }, QStringLiteral("rowid"))) {
                    BeautyAppointmentItemsCompanion moved;
                    moved.staffId = staff.id;
                    m_writes.update(m_database.beautyAppointmentItems(), item.id, moved, session.deviceId, itemEntity);
                }
            }
            m_audit.log(session, QStringLiteral("appointment_moved"), appointmentEntity,
                        { .entityId = appointmentId,
                          .oldValues = nlohmann::ordered_json { { "start", isoText(appointment.startAt) } },
                          .newValues = nlohmann::ordered_json { { "start", isoText(start) },
                                                                { "staff", staff.fullName.toStdString() } } });
        });
    });
}

// The added line may belong to another staff member than the appointment's. The start stays and
// the end moves later, so the longer appointment can run into the next one, hence the wrapper.
void BeautyService::addService(const AppSession& session, const QString& appointmentId, const QString& serviceId,
                               const QString& staffId)
{
    session.require(QStringLiteral("beauty.update"));
    guarded([&] {
        m_database.transaction([&] {
            const BeautyAppointment appointment = openAppointment(session, appointmentId);
            // An unavailable service throws inside servicesById, so value() finds its entry here
            // and never falls back to an empty view.
            const ServiceView view = servicesById(session, { serviceId }).value(serviceId);
            insertItem(session, appointmentId, view, staffId);
            BeautyAppointmentsCompanion changes;
            // Starting from 60 minutes, a service of 30 gives 90: an appointment at 10:00 now ends
            // at 11:30.
            changes.durationMinutes = appointment.durationMinutes + view.service.durationMinutes;
            updateAppointment(session, appointmentId, changes);
        });
    });
}

// Receives only the line's id. The appointment is found through the line, and openAppointment then
// refuses one that is closed or belongs to another establishment.
void BeautyService::removeItem(const AppSession& session, const QString& itemId)
{
    session.require(QStringLiteral("beauty.update"));
    m_database.transaction([&] {
        const std::optional<BeautyAppointmentItem> item = m_database.beautyAppointmentItems().findById(itemId);
        // A line already removed is treated as missing, so repeating the call cannot subtract its
        // duration twice.
        if (!item || item->deletedAt)
            throw std::runtime_error(QStringLiteral("beauty_appointment_items %1 introuvable").arg(itemId).toStdString());
        const BeautyAppointment appointment = openAppointment(session, item->appointmentId);
        // The count includes the line about to go, so anything below 2 means it is the last one.
        // It must be taken before the line is stamped.
        const qint64 live = m_database.connection()
                                .selectValue(QStringLiteral("SELECT count(*) FROM beauty_appointment_items "
                                                            "WHERE appointment_id = ? AND deleted_at IS NULL"),
                                             { appointment.id })
                                .toLongLong();
        if (live < 2)
            throw BusinessException(
                tr(QStringLiteral("Un rendez-vous compte au moins une prestation : annulez-le plutôt.")));
        BeautyAppointmentItemsCompanion removed;
        removed.deletedAt = std::optional<QDateTime>(m_clock.now());
        m_writes.update(m_database.beautyAppointmentItems(), itemId, removed, session.deviceId, itemEntity);
        BeautyAppointmentsCompanion changes;
        // The line's stored duration is subtracted, not the service's current one, which may have
        // changed since. For example 75 - 30 leaves 45, while 30 - 30 would leave 0 and is raised
        // to 5.
        changes.durationMinutes = std::clamp<qint64>(appointment.durationMinutes - item->durationMinutes, 5, longestDuration);
        updateAppointment(session, appointment.id, changes);
    });
}

// Closes the appointment in one of two final states. Its lines are left as they are, and no
// overlap wrapper is needed because a closed appointment does not collide.
void BeautyService::cancel(const AppSession& session, const QString& appointmentId, const QString& reason, bool noShow)
{
    session.require(QStringLiteral("beauty.cancel"));
    const QString trimmed = reason.trimmed();
    // Blanks alone do not count as a reason. An absence needs none, since its stored reason is
    // fixed below.
    if (!noShow && trimmed.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif est obligatoire.")));
    m_database.transaction([&] {
        const BeautyAppointment appointment = openAppointment(session, appointmentId);
        const QString status = noShow ? AppointmentStatus::noShow : AppointmentStatus::cancelled;
        BeautyAppointmentsCompanion changes;
        changes.status = status;
        changes.cancelReason = std::optional<QString>(noShow ? QStringLiteral("Absent") : trimmed);
        updateAppointment(session, appointmentId, changes);
        m_audit.log(session, noShow ? QStringLiteral("appointment_no_show") : QStringLiteral("appointment_cancelled"),
                    appointmentEntity,
                    { .entityId = appointmentId,
                      .oldValues = nlohmann::ordered_json { { "status", appointment.status.toStdString() } },
                      .newValues = nlohmann::ordered_json { { "status", status.toStdString() },
                                                            { "reason", trimmed.toStdString() } } });
    });
}

// Reads the lines of many appointments in one statement. They come back in insertion order across
// all the appointments, not grouped, so a caller with several ids must sort them out by
// appointmentId.
std::vector<BeautyAppointmentItem> BeautyService::liveItems(const QStringList& appointmentIds)
{
    // Without ids there is nothing to bind, so the query is skipped; an empty day ends here.
    if (appointmentIds.isEmpty())
        return {};
    SqlParams params;
    for (const QString& id : appointmentIds)
        params << id;
    return m_database.beautyAppointmentItems().select(
        QStringLiteral("appointment_id IN (%1) AND deleted_at IS NULL").arg(boundMarkers(params.size())), params,
        QStringLiteral("rowid"));
}

// The staff member is read without the test in activeStaff, so an appointment can still be opened
// after its member was made inactive.
AppointmentView BeautyService::detail(const QString& appointmentId)
{
    const BeautyAppointment appointment = m_database.beautyAppointments().existingById(appointmentId);
    const BeautyStaffMember staff = m_database.beautyStaff().existingById(appointment.staffId);
    return { appointment, staff, liveItems({ appointmentId }) };
}

WatchedQuery* BeautyService::watchDay(const QString& establishmentId, const QDate& day, QObject* parent)
{
    // The end is the next date's midnight and not the start plus 24 hours, so a day of 23 or 25
    // hours at a clock change is covered whole.
    const SqlCondition within =
        dateTimeWithin(QStringLiteral("a.start_at"), QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0)));
    const QString sql = QStringLiteral("SELECT %1, %2 FROM beauty_appointments a JOIN beauty_staff s ON s.id = a.staff_id "
                                       "WHERE a.establishment_id = ? AND a.deleted_at IS NULL AND %3 "
                                       "ORDER BY julianday(a.start_at), a.rowid")
                            .arg(m_database.beautyAppointments().prefixedColumns(QStringLiteral("a")),
                                 m_database.beautyStaff().prefixedColumns(QStringLiteral("s")), within.sql);
    // The parameters follow the markers in the text: the establishment first, then the bounds of
    // the date condition.
    return m_database.watch(sql, SqlParams { establishmentId } + within.params, parent);
}

// Builds the views in the order of the rows, then fills in the lines with one further read. The
// query does not carry the lines, so they are read from the database at each call.
std::vector<AppointmentView> BeautyService::dayViewsOf(const WatchedQuery& query)
{
    std::vector<AppointmentView> views;
    views.reserve(query.rows().size());
    QStringList ids;
    QHash<QString, std::size_t> positions;
    for (const SqlRow& row : query.rows()) {
        AppointmentView view { BeautyAppointment::fromRow(row, QStringLiteral("a")),
                               BeautyStaffMember::fromRow(row, QStringLiteral("s")),
                               {} };
        // The position is taken before the view is appended, so it equals the index the view is
        // about to get: 0 for the first, 1 for the second.
        positions.insert(view.appointment.id, views.size());
        ids << view.appointment.id;
        views.push_back(std::move(view));
    }
    // Each line finds its view through the recorded index. The ids come from these same rows, so
    // the lookup succeeds for every line returned, and an appointment without live lines keeps an
    // empty list.
    for (BeautyAppointmentItem& item : liveItems(ids))
        views[positions.value(item.appointmentId)].items.push_back(std::move(item));
    return views;
}
