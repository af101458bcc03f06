/*
 * Collects the user's input for two edits, moving an appointment and adding a service, without
 * carrying out either. Both dialogs fill their staff box through fillStaffChoice(), track the
 * selected ids in members updated by the boxes' signals, and store a choice just before accept().
 * A caller runs the dialog and then reads choice(), which stays empty when the user cancels.
 */
#include "features/beauty/presentation/widgets/appointment_edit_dialogs.h"

#include "features/beauty/domain/salon_time.h"
#include "features/beauty/presentation/widgets/time_field.h"

#include "core/i18n/translation.h"
#include "core/utils/calendar_day.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/notices.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void fillStaffChoice(QComboBox* box, const std::vector<BeautyStaffMember>& staff, const QString& staffId)
{
    box->clear();
    int current = -1;
    for (const BeautyStaffMember& member : staff) {
        if (member.id == staffId)
            current = box->count();
        // The row was noted before this insertion, when count() equals the index the new item will
        // take: for the third member it is 2.
        box->addItem(member.fullName, member.id);
    }
    // Needed even when nobody matched: a combo box selects its first item by itself when filled,
    // and -1 clears that selection.
    box->setCurrentIndex(current);
}

namespace {

// Translates the label itself, so callers pass the French source text, whereas the texts given to
// addButton() are translated by the caller.
QComboBox* labelledChoice(QVBoxLayout* body, const QString& label, const QString& objectName, QWidget* parent)
{
    body->addWidget(new QLabel(::tr(label), parent));
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    body->addWidget(box);
    return box;
}

} // namespace

MoveAppointmentDialog::MoveAppointmentDialog(const BeautyAppointment& appointment, std::vector<BeautyStaffMember> staff,
                                             QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Déplacer le rendez-vous")), parent)
    , m_staffList(std::move(staff))
    , m_staffId(appointment.staffId)
{
    setObjectName(QStringLiteral("moveAppointmentDialog"));
    m_staff = labelledChoice(body(), QStringLiteral("Employé"), QStringLiteral("staffChoice"), this);
    // m_staffId already holds the appointment's member. If that member is not in the list the box
    // shows nothing, yet confirming without touching it keeps the same id.
    fillStaffChoice(m_staff, m_staffList, m_staffId);
    m_day = new DayField({ .label = ::tr(QStringLiteral("Date")) }, this);
    m_day->setText(CalendarDay::display(CalendarDay::of(appointment.startAt)));
    m_time = new TimeField(QStringLiteral("Heure"), this);
    m_time->setText(hm(appointment.startAt));
    body()->addWidget(m_day);
    body()->addWidget(m_time);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_move = addButton(::tr(QStringLiteral("Déplacer")), "filled", QStringLiteral("moveButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_move, &QPushButton::clicked, this, &MoveAppointmentDialog::move);
    // activated fires only on a user's selection, so filling the box does not alter m_staffId. The
    // index is used directly on m_staffList, which requires the rows to keep the order of that
    // vector.
    connect(m_staff, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(m_staffList.size()))
            m_staffId = m_staffList[static_cast<std::size_t>(index)].id;
    });
}

void MoveAppointmentDialog::move()
{
    const std::optional<QDateTime> start = combine(m_day->text(), m_time->text());
    if (!start) {
        showNotice(this, ::tr(QStringLiteral("Date ou heure invalide.")), { .kind = NoticeKind::error });
        return;
    }
    // Set before accept(), because the caller reads choice() as soon as exec() returns.
    m_choice = MoveChoice { m_staffId, *start };
    accept();
}

AddServiceDialog::AddServiceDialog(std::vector<ServiceView> services, std::vector<BeautyStaffMember> staff,
                                   const QString& staffId, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Ajouter une prestation")), parent)
    , m_services(std::move(services))
    , m_staffList(std::move(staff))
    , m_staffId(staffId)
{
    setObjectName(QStringLiteral("addServiceDialog"));
    m_service = labelledChoice(body(), QStringLiteral("Prestation"), QStringLiteral("serviceChoice"), this);
    for (const ServiceView& view : m_services)
        m_service->addItem(view.product.name + QStringLiteral(" (") + duration(view.service.durationMinutes)
                               + QLatin1Char(')'),
                           view.service.id);
    // The box shows its first row without emitting activated, so the matching id is set here. With
    // no services m_serviceId stays empty.
    if (!m_services.empty())
        m_serviceId = m_services.front().service.id;
    m_staff = labelledChoice(body(), QStringLiteral("Réalisée par"), QStringLiteral("staffChoice"), this);
    fillStaffChoice(m_staff, m_staffList, m_staffId);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* add = addButton(::tr(QStringLiteral("Ajouter")), "filled", QStringLiteral("addButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &AddServiceDialog::add);
    connect(m_service, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(m_services.size()))
            m_serviceId = m_services[static_cast<std::size_t>(index)].service.id;
    });
    connect(m_staff, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(m_staffList.size()))
            m_staffId = m_staffList[static_cast<std::size_t>(index)].id;
    });
}

void AddServiceDialog::add()
{
    // Reached without an id only when the service list was empty; the click then does nothing and
    // the dialog stays open.
    if (!m_serviceId)
        return;
    m_choice = AddServiceChoice { *m_serviceId, m_staffId };
    accept();
}
