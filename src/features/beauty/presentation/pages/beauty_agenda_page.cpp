/*
 * Shows one day of the salon's appointments and opens the booking and appointment dialogs. Two
 * watched queries feed it: the active staff, opened once, and the shown day's appointments,
 * reopened at each change of day. Both lead to redraw, which rewrites the subtitle and picks the
 * failure text, the empty state or the grid. The shown day lives in AgendaDay, outside the page,
 * so a page built later opens on the same day. A change of day has to set it first and then call
 * watchDay, as showDay does.
 */
#include "features/beauty/presentation/pages/beauty_agenda_page.h"

#include "features/beauty/data/beauty_service.h"
#include "features/beauty/presentation/widgets/agenda_grid.h"
#include "features/beauty/presentation/widgets/appointment_dialog.h"
#include "features/beauty/presentation/widgets/booking_dialog.h"
#include "features/beauty/presentation/widgets/salon_controls.h"
#include "features/beauty/presentation/widgets/salon_session.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/day_calendar.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/standard_dialog.h"

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace AgendaDay {

namespace {
// Empty until a day is chosen, and shown() then follows the system clock past midnight. Once set,
// the date stays put, even if it was today when chosen.
std::optional<QDate> chosen;
}

QDate shown() { return chosen.value_or(SystemClock().today()); }
void set(const QDateTime& at) { chosen = at.date(); }
// Starts from shown(), so a first shift with nothing chosen counts from today.
void shift(int days) { chosen = shown().addDays(days); }

} // namespace AgendaDay

namespace {

// "mardi 10 mars 2026" / "Tuesday, March 10, 2026".
QString fullDay(const QDate& day)
{
    return salonLocale().toString(day, I18n::isEnglish() ? QStringLiteral("dddd, MMMM d, yyyy")
                                                         : QStringLiteral("dddd d MMMM yyyy"));
}

} // namespace

BeautyAgendaPage::BeautyAgendaPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("beautyAgendaPage"));
    auto* previous = salonIconButton(AppIconKind::chevronLeft, QStringLiteral("Jour précédent"), QStringLiteral("previousDay"), this);
    // The leading :: is needed: inside a QWidget, a plain tr would find QObject::tr instead of the
    // application's function.
    auto* today = new QPushButton(::tr(QStringLiteral("Aujourd'hui")), this);
    today->setObjectName(QStringLiteral("today"));
    auto* next = salonIconButton(AppIconKind::chevronRight, QStringLiteral("Jour suivant"), QStringLiteral("nextDay"), this);
    auto* calendar = salonIconButton(AppIconKind::calendar, QStringLiteral("Choisir une date"), QStringLiteral("pickDay"), this);
    QList<QWidget*> actions { previous, today, next, calendar };
    // Without this right the button is not created, which is why keyboardBack tests m_bookButton.
    if (sessionCan(context, QStringLiteral("beauty.create"))) {
        m_bookButton = new QPushButton(::tr(QStringLiteral("Rendez-vous")), this);
        m_bookButton->setObjectName(QStringLiteral("newAppointment"));
        m_bookButton->setProperty("variant", "filled");
        m_bookButton->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        // Proposes 09:00 on the day shown at the moment of the click, with no staff member chosen.
        // A click on a grid slot supplies both the time and the member.
        connect(m_bookButton, &QPushButton::clicked, this,
                [this] { book(QDateTime(AgendaDay::shown(), QTime(9, 0)), std::nullopt); });
        actions << m_bookButton;
    }
    connect(previous, &QToolButton::clicked, this, [this] { showDay(AgendaDay::shown().addDays(-1)); });
    connect(next, &QToolButton::clicked, this, [this] { showDay(AgendaDay::shown().addDays(1)); });
    connect(today, &QPushButton::clicked, this, [this] { showDay(SystemClock().today()); });
    connect(calendar, &QToolButton::clicked, this, &BeautyAgendaPage::pickDay);

    m_stack = new QStackedWidget(this);
    m_failure = new QLabel(m_stack);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_empty = new EmptyState(AppIconKind::groups,
                             QStringLiteral("Ajoutez d'abord votre équipe dans « Équipe et prestations »."), nullptr, m_stack);
    m_grid = new AgendaGrid(m_stack);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_grid);
    connect(m_grid, &AgendaGrid::appointmentClicked, this, &BeautyAgendaPage::open);
    connect(m_grid, &AgendaGrid::slotClicked, this,
            [this](const QDateTime& start, const QString& staffId) { book(start, staffId); });

    // The subtitle starts empty; redraw fills it with the day, the number of appointments and the
    // expected amount.
    m_scaffold = new PageScaffold(QStringLiteral("Agenda du salon"), QString(), actions, m_stack, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);

    // A failure to open the staff query does not stop the page from being built: the message is
    // put in m_failure, and redraw shows it when it finds no staff query.
    try {
        m_staffQuery = context.service<BeautyService>().watchStaff(context.requireSession().establishment.id, true, this);
        connect(m_staffQuery, &WatchedQuery::resultsChanged, this, &BeautyAgendaPage::redraw);
        // A failed query also goes through redraw, which reads the error text from the query
        // itself.
        connect(m_staffQuery, &WatchedQuery::failed, this, &BeautyAgendaPage::redraw);
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
    }
    // Comes last because it ends in redraw, which uses the scaffold, the stack and the staff query
    // set up above.
    watchDay();
}

// The day is stored before the query is reopened, since watchDay takes its date from
// AgendaDay::shown().
void BeautyAgendaPage::showDay(const QDate& day)
{
    AgendaDay::set(QDateTime(day, QTime(0, 0)));
    watchDay();
}

void BeautyAgendaPage::watchDay()
{
    // The query is bound to one day, so a new day needs a new one. The pointer is cleared before
    // the try: if opening throws, redraw finds null and not a deleted object.
    delete m_dayQuery;
    m_dayQuery = nullptr;
    try {
        m_dayQuery = m_context.service<BeautyService>().watchDay(m_context.requireSession().establishment.id,
                                                                 AgendaDay::shown(), this);
        connect(m_dayQuery, &WatchedQuery::resultsChanged, this, &BeautyAgendaPage::redraw);
    } catch (...) {
        // The list stays empty; the staff list's state decides what the body shows.
    }
    // Called directly so that the subtitle shows the new day even when no query could be opened.
    redraw();
}

void BeautyAgendaPage::redraw()
{
    const QDate day = AgendaDay::shown();
    // Without a day query the list is simply empty, and the staff columns can still be drawn.
    std::vector<AppointmentView> appointments =
        m_dayQuery ? m_context.service<BeautyService>().dayViewsOf(*m_dayQuery) : std::vector<AppointmentView> {};
    qint64 expected = 0;
    int counted = 0;
    for (const AppointmentView& view : appointments) {
        // Cancelled and no-show appointments are left out of the count and the amount but stay in
        // the list given to the grid. With two booked at 3000 and one cancelled at 5000, the
        // subtitle counts 2 and 6000.
        if (AppointmentStatus::isCancelled(view.appointment.status))
            continue;
        ++counted;
        expected += view.total();
    }
    if (m_scaffold->subtitleLabel())
        m_scaffold->subtitleLabel()->setText(
            ::tr(QStringLiteral("{a} — {b} rendez-vous, {c} prévus"),
                 { { QStringLiteral("a"), fullDay(day) }, { QStringLiteral("b"), counted },
                   { QStringLiteral("c"), formatMoney(signedInSession(m_context), expected) } }));

    // The states are tested in order: no staff query, a staff query in error, no active member,
    // then the grid. The first that applies decides what the stack shows.
    if (!m_staffQuery) {
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    if (!m_staffQuery->errorText().isEmpty()) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_staffQuery->errorText() } }));
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    std::vector<BeautyStaffMember> staff = BeautyService::staffOf(*m_staffQuery);
    if (staff.empty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    // Both lists are moved into the call, so nothing after this line may read them; the totals
    // were taken above.
    m_grid->display(day, std::move(staff), std::move(appointments), sessionCan(m_context, QStringLiteral("beauty.create")));
    m_stack->setCurrentWidget(m_grid);
}

void BeautyAgendaPage::pickDay()
{
    QPointer<BeautyAgendaPage> self(this);
    StandardDialog dialog(::tr(QStringLiteral("Choisir une date")), this);
    auto* calendar = new DayCalendar(&dialog);
    calendar->setLocale(salonLocale());
    // Limits the picker only; the previous and next buttons do not apply this range.
    calendar->setDateRange(QDate(2020, 1, 1), QDate(2100, 1, 1));
    calendar->setSelectedDate(AgendaDay::shown());
    dialog.body()->addWidget(calendar);
    QPushButton* cancel = dialog.addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* ok = dialog.addButton(::tr(QStringLiteral("OK")), "filled", QStringLiteral("okButton"));
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // A double click or Enter on a date accepts the dialog at once, without the OK button.
    connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    // exec runs its own event loop, during which the page may go away, so self is tested before
    // showDay touches it. The calendar can still be read because its dialog is in scope.
    if (dialog.exec() == QDialog::Accepted && self)
        showDay(calendar->selectedDate());
}

void BeautyAgendaPage::book(const QDateTime& start, const std::optional<QString>& staffId)
{
    const QPointer<BeautyAgendaPage> self(this);
    {
        // The inner block destroys the dialog before the focus is moved. Its result is not used:
        // the page learns of a new booking through its watched query.
        BookingDialog dialog(m_context, start, staffId, this);
        dialog.exec();
    }
    if (self)
        keyboardBack();
}

void BeautyAgendaPage::open(const QString& appointmentId)
{
    const QPointer<BeautyAgendaPage> self(this);
    {
        AppointmentDialog dialog(m_context, appointmentId, this);
        dialog.exec();
    }
    if (self)
        keyboardBack();
}

// Does nothing when the page is hidden or when the session has no booking button.
void BeautyAgendaPage::keyboardBack()
{
    // The agenda's chips are drawn anew after each change a dialog makes: the keyboard goes back
    // to « Rendez-vous », where the next booking starts, rather than nowhere.
    if (isVisible() && m_bookButton)
        m_bookButton->setFocus(Qt::OtherFocusReason);
}
