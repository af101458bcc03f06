/*
 * Builds the appointment form and keeps it in step with two watched queries, one for the staff and
 * one for the services. A result change rebuilds the matching list from scratch, so the user's
 * choices live in m_staffId, m_selected and m_customer rather than in the widgets, and the rebuilt
 * widgets are set from them. Changes of staff, services or selection end in refresh(), which
 * recomputes the summary and is the one place that enables the book button. book() turns the
 * fields and these choices into a draft, hands it to BeautyService and accepts the dialog once an
 * appointment comes back.
 */
#include "features/beauty/presentation/widgets/booking_dialog.h"

#include "features/beauty/data/beauty_service.h"
#include "features/beauty/domain/salon_time.h"
#include "features/beauty/presentation/widgets/salon_session.h"
#include "features/beauty/presentation/widgets/time_field.h"
#include "features/customers/data/customer_service.h"
#include "features/customers/presentation/widgets/customer_picker.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

// Every widget exists before the queries are connected, because redrawStaff() and redrawServices()
// write to the combo box, the chips, the summary and the book button.
BookingDialog::BookingDialog(AppContext& context, const QDateTime& start, const std::optional<QString>& staffId,
                             QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Nouveau rendez-vous")), parent)
    , m_context(context)
    , m_staffId(staffId)
{
    setObjectName(QStringLiteral("bookingDialog"));
    setMinimumWidth(640);

    m_picker = new CustomerPicker(context, this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("walkInName"));
    m_name->setPlaceholderText(::tr(QStringLiteral("Nom")));
    m_phone = new QLineEdit(this);
    m_phone->setObjectName(QStringLiteral("walkInPhone"));
    m_staff = new QComboBox(this);
    m_staff->setObjectName(QStringLiteral("staffChoice"));
    m_day = new DayField({ .label = ::tr(QStringLiteral("Date")) }, this);
    // The proposed start is split into a day text and a time text here; book() joins the two again
    // with combine().
    m_day->setText(CalendarDay::display(CalendarDay::of(start)));
    m_time = new TimeField(QStringLiteral("Heure"), this);
    m_time->setText(hm(start));
    m_noService = new QLabel(::tr(QStringLiteral("Aucune prestation : créez-les dans « Équipe et prestations ».")), this);
    m_noService->setObjectName(QStringLiteral("noServiceHint"));
    m_noService->setWordWrap(true);
    m_chips = new QWidget(this);
    // The number of chip rows, and so the height, depends on the width; the policy has to say so
    // for the surrounding layout to take it into account.
    QSizePolicy wrapping(QSizePolicy::Preferred, QSizePolicy::Preferred);
    wrapping.setHeightForWidth(true);
    m_chips->setSizePolicy(wrapping);
    new FlowLayout(m_chips, 6);
    m_notes = new QLineEdit(this);
    m_notes->setObjectName(QStringLiteral("bookingNotes"));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("bookingSummary"));
    m_summary->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // Its line is kept while hidden, so that ticking the first service moves nothing under the
    // mouse ("Réserver" stays where it was); its width never widens the dialog.
    m_summary->ensurePolished();
    // The polish above has applied the bold style sheet, so the height measured here is that of
    // the bold text.
    m_summary->setMinimumHeight(m_summary->fontMetrics().height());
    QSizePolicy summaryPolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    summaryPolicy.setRetainSizeWhenHidden(true);
    m_summary->setSizePolicy(summaryPolicy);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(::tr(QStringLiteral("ou client de passage")), this), 0, 0);
    grid->addWidget(new QLabel(::tr(QStringLiteral("Téléphone")), this), 0, 1);
    grid->addWidget(m_name, 1, 0);
    grid->addWidget(m_phone, 1, 1);
    auto* staffColumn = new QVBoxLayout;
    staffColumn->addWidget(new QLabel(::tr(QStringLiteral("Employé *")), this));
    staffColumn->addWidget(m_staff);
    auto* when = new QHBoxLayout;
    when->addLayout(staffColumn, 2);
    when->addWidget(m_day, 2);
    when->addWidget(m_time, 1);
    auto* heading = new QLabel(::tr(QStringLiteral("Prestations")), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));

    body()->addWidget(m_picker);
    body()->addLayout(grid);
    body()->addLayout(when);
    body()->addWidget(heading);
    body()->addWidget(m_noService);
    body()->addWidget(m_chips);
    body()->addWidget(new QLabel(::tr(QStringLiteral("Notes (couleur, produit, allergie…)")), this));
    body()->addWidget(m_notes);
    body()->addWidget(m_summary);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_book = addButton(::tr(QStringLiteral("Réserver")), "filled", QStringLiteral("bookButton"));
    setMainButton(m_book);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_book, &QPushButton::clicked, this, &BookingDialog::book);
    connect(m_picker, &CustomerPicker::customerChosen, this, &BookingDialog::chooseCustomer);
    // textEdited fires for typing but not for setText(), so chooseCustomer() can fill in the name
    // without losing the customer it has just set. A name typed by hand makes the booking a
    // walk-in again.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        m_customer.reset();
        m_picker->setSelected(std::nullopt);
    });
    // activated comes from the user's choice, not from the setCurrentIndex() in redrawStaff(). The
    // index fits m_staffList because redrawStaff() adds one item per member, in the same order.
    connect(m_staff, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(m_staffList.size()))
            m_staffId = m_staffList[static_cast<std::size_t>(index)].id;
        refresh();
    });

    try {
        // When one of these calls throws, the query pointers not yet set stay null, which the
        // redraw methods read as an empty list.
        const AppSession& session = context.requireSession();
        BeautyService& service = context.service<BeautyService>();
        m_staffQuery = service.watchStaff(session.establishment.id, true, this);
        m_servicesQuery = service.watchServices(session.establishment.id, this);
        connect(m_staffQuery, &WatchedQuery::resultsChanged, this, &BookingDialog::redrawStaff);
        connect(m_servicesQuery, &WatchedQuery::resultsChanged, this, &BookingDialog::redrawServices);
        // Every customer, the inactive ones too, searched as the user types.
        m_picker->searchDatabase(true);
    } catch (...) {
        // Without a session or a readable list the lists stay empty and "Réserver" disabled.
    }
    // The first drawing is done by hand, so that the hint, the summary and the book button have
    // their right state even when no query was started.
    redrawStaff();
    redrawServices();
}

// Rebuilds the combo box from the watched rows and finds the choice again by id, since positions
// may have shifted. With no choice yet, the first member is taken.
void BookingDialog::redrawStaff()
{
    m_staffList = m_staffQuery ? BeautyService::staffOf(*m_staffQuery) : std::vector<BeautyStaffMember> {};
    if (!m_staffId && !m_staffList.empty())
        m_staffId = m_staffList.front().id;
    // Adding the first item to an empty combo box selects it by itself, so the signals are held
    // back until the real index is set below.
    const QSignalBlocker blocker(m_staff);
    m_staff->clear();
    int current = -1;
    for (const BeautyStaffMember& member : m_staffList) {
        // count() is read before the item is added, so it is the index the member is about to get:
        // 2 for the third one.
        if (m_staffId && member.id == *m_staffId)
            current = m_staff->count();
        m_staff->addItem(member.fullName, member.id);
    }
    m_staff->setCurrentIndex(current);
    refresh();
}

void BookingDialog::redrawServices()
{
    m_services = m_servicesQuery ? BeautyService::serviceViewsOf(*m_servicesQuery) : std::vector<ServiceView> {};
    // The old chips are deleted at once, not later, so that the layout and chips() never see them
    // beside the new ones.
    qDeleteAll(m_chips->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly));
    const AppSession* session = signedInSession(m_context);
    for (const ServiceView& view : m_services) {
        auto* chip = new QPushButton(view.product.name + QStringLiteral(" · ") + duration(view.service.durationMinutes)
                                         + QStringLiteral(" · ") + formatMoney(session, view.product.salePrice),
                                     m_chips);
        chip->setObjectName(QStringLiteral("serviceChip"));
        chip->setCheckable(true);
        chip->setStyleSheet(QStringLiteral("QPushButton:checked { background: %1; color: %2; }")
                                .arg(AppTheme::light().primary().name(), AppTheme::light().onPrimary().name()));
        // Push buttons in a QDialog are auto-default, so Enter with the focus on a chip would
        // otherwise click it.
        chip->setAutoDefault(false);
        chip->setProperty("serviceId", view.service.id);
        chip->setChecked(m_selected.contains(view.service.id));
        // The handler keeps its own copy of the id, because view refers into m_services, which the
        // next redraw replaces.
        const QString id = view.service.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { toggle(id); });
        m_chips->layout()->addWidget(chip);
    }
    m_noService->setVisible(m_services.empty());
    fitChips();
    refresh();
}

// The width has a floor of 640 - 48 = 592 pixels, so that a sensible height comes out even before
// the first layout pass has given the box its real width.
void BookingDialog::fitChips()
{
    // The chips wrap to the width the dialog gives them; the box grows to hold every row.
    const int width = std::max(m_chips->width(), minimumWidth() - 48);
    m_chips->setMinimumHeight(m_chips->layout()->heightForWidth(width));
}

// A wider dialog needs fewer rows of chips and a narrower one more, so the height is worked out
// again after each resize.
void BookingDialog::resizeEvent(QResizeEvent* event)
{
    StandardDialog::resizeEvent(event);
    fitChips();
}

std::vector<QPushButton*> BookingDialog::chips() const
{
    const QList<QPushButton*> found = m_chips->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    return { found.begin(), found.end() };
}

void BookingDialog::chooseCustomer(const Customer& customer)
{
    m_customer = customer;
    m_picker->setSelected(customer);
    m_name->setText(customer.fullName);
    // A customer without a phone clears the field, so that a number typed before does not stay
    // beside the new name.
    m_phone->setText(customer.phone.value_or(QString()));
}

// Adds the id at the end or takes it out, so m_selected holds an id at most once, in the order of
// ticking. Ticking A, B and C, then A twice more, leaves B, C, A.
void BookingDialog::toggle(const QString& serviceId)
{
    if (m_selected.contains(serviceId))
        m_selected.removeAll(serviceId);
    else
        m_selected << serviceId;
    // The method can be called without a click, so the chips are set from m_selected; a clicked
    // chip has already flipped and gets the same state again. They are updated in place because
    // this may run inside a chip's own clicked signal, where rebuilding them would delete the
    // sender.
    for (QPushButton* chip : chips())
        chip->setChecked(m_selected.contains(chip->property("serviceId").toString()));
    refresh();
}

// The outer loop runs over m_selected, so the result follows the order of ticking and not that of
// the list. An id that the current list does not hold adds nothing.
std::vector<ServiceView> BookingDialog::selectedServices() const
{
    std::vector<ServiceView> chosen;
    for (const QString& id : m_selected)
        for (const ServiceView& view : m_services)
            if (view.service.id == id) {
                chosen.push_back(view);
                break;
            }
    return chosen;
}

// Sums the chosen services: 30 and 45 minutes at 2000 and 3500 give 75 minutes and a price of
// 5500, before formatting.
void BookingDialog::refresh()
{
    const std::vector<ServiceView> chosen = selectedServices();
    qint64 minutes = 0;
    qint64 price = 0;
    for (const ServiceView& view : chosen) {
        minutes += view.service.durationMinutes;
        price += view.product.salePrice;
    }
    const AppSession* session = signedInSession(m_context);
    m_summary->setVisible(!chosen.empty());
    m_summary->setText(::tr(QStringLiteral("Durée {a} — {b}"),
                            { { QStringLiteral("a"), duration(minutes) }, { QStringLiteral("b"), formatMoney(session, price) } }));
    // book() uses this enabled state as its guard, so refresh() has to run after each change to
    // m_busy, m_selected or m_staffId.
    m_book->setEnabled(!m_busy && !chosen.empty() && m_staffId.has_value());
}

void BookingDialog::book()
{
    // The method is public and can be called without the button. The guard also ensures that
    // m_staffId holds a value when it is dereferenced below.
    if (!m_book->isEnabled())
        return;
    const std::optional<QDateTime> start = combine(m_day->text(), m_time->text());
    if (!start) {
        showNotice(this, ::tr(QStringLiteral("Date ou heure invalide.")), { .kind = NoticeKind::error });
        return;
    }
    // The name and phone are sent as the fields show them, also with a chosen customer; a walk-in
    // has no customerId.
    AppointmentDraft draft { .customerId = m_customer ? std::optional<QString>(m_customer->id) : std::nullopt,
                             .customerName = m_name->text(),
                             .phone = m_phone->text(),
                             .staffId = *m_staffId,
                             .start = *start,
                             .notes = m_notes->text() };
    for (const QString& id : m_selected)
        draft.lines.push_back({ id });
    // Set before the call, so that a second book() while this one runs stops at the guard above.
    m_busy = true;
    refresh();
    // If the dialog is destroyed during the call, self becomes null and the method returns without
    // touching a member.
    QPointer<BookingDialog> self(this);
    std::optional<BeautyAppointment> booked = runGuarded(
        this, [&] { return m_context.service<BeautyService>().book(m_context.requireSession(), draft); },
        ::tr(QStringLiteral("Rendez-vous enregistré.")));
    if (!self)
        return;
    m_busy = false;
    refresh();
    if (booked) {
        // Stored before accept(), so that code reacting to the closing already finds the
        // appointment in created().
        m_created = std::move(booked);
        accept();
    }
}
