/*
 * Shows the bookings of the day held in m_day and runs the actions on them. Any change of day goes
 * through setDay() to watch(), which replaces the watched query and calls redraw(); later changes
 * in the database reach redraw() through that query's signal. redraw() reads the bookings, counts
 * those still expected and rebuilds the lines with line(), which also records each line's texts
 * and widget for the accessors. The actions call the service or open a dialog and do not update
 * the lines themselves. Since dialogs run their own event loop, seat() and markNoShow() check a
 * QPointer to the page before they go on.
 */
#include "features/restaurant/presentation/pages/table_bookings_page.h"

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/presentation/widgets/party_questions.h"
#include "features/restaurant/presentation/widgets/restaurant_colors.h"
#include "features/restaurant/presentation/widgets/seat_dialog.h"
#include "features/restaurant/presentation/widgets/table_booking_dialog.h"

#include "features/messaging/whatsapp_button.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/status_chip.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Formats in the application's language rather than the system's, and drops the date.
QString hoursMinutes(const QDateTime& at) { return QLocale(I18n::localeName()).toString(at.time(), QStringLiteral("HH:mm")); }

// Turns a stored status into a coloured label. A status that matches none of the known ones is
// shown as its raw text in grey, so the line still gets a chip.
StatusChip* bookingChip(const QString& status, QWidget* parent)
{
    if (status == BookingStatus::booked)
        return new StatusChip(QStringLiteral("Réservée"), RestaurantColors::booked, parent);
    if (status == BookingStatus::seated)
        return new StatusChip(QStringLiteral("Installée"), RestaurantColors::free, parent);
    if (status == BookingStatus::noShow)
        return new StatusChip(QStringLiteral("Absent"), RestaurantColors::occupied, parent);
    const QColor grey(0x9E, 0x9E, 0x9E);
    return new StatusChip(status == BookingStatus::cancelled ? QStringLiteral("Annulée") : status, grey, parent);
}

} // namespace

TableBookingsPage::TableBookingsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_day(SystemClock().today())
{
    setObjectName(QStringLiteral("tableBookingsPage"));
    const AppSession* session = m_context.currentSession();
    const AppTheme& theme = AppTheme::light();
    m_previous = new QPushButton;
    m_previous->setObjectName(QStringLiteral("previousDayButton"));
    m_previous->setIcon(appIcon(AppIconKind::chevronLeft, theme.primary()));
    m_previous->setToolTip(::tr(QStringLiteral("Jour précédent")));
    m_dayButton = new QPushButton;
    m_dayButton->setObjectName(QStringLiteral("dayButton"));
    m_dayButton->setProperty("variant", "text");
    m_next = new QPushButton;
    m_next->setObjectName(QStringLiteral("nextDayButton"));
    m_next->setIcon(appIcon(AppIconKind::chevronRight, theme.primary()));
    m_next->setToolTip(::tr(QStringLiteral("Jour suivant")));
    QList<QWidget*> actions { m_previous, m_dayButton, m_next };
    // Read once, when the page is built; the controls on the lines have their right read again at
    // each redraw.
    if (session && session->can(QStringLiteral("restaurant.create"))) {
        m_new = new QPushButton(::tr(QStringLiteral("Réservation")));
        m_new->setObjectName(QStringLiteral("newBookingButton"));
        m_new->setProperty("variant", "filled");
        m_new->setIcon(appIcon(AppIconKind::add, theme.onPrimary()));
        connect(m_new, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
        actions << m_new;
    }
    // addDays() works on calendar dates, so it crosses month and year ends: one day after 31
    // January is 1 February.
    connect(m_previous, &QPushButton::clicked, this, [this] { setDay(m_day.addDays(-1)); });
    connect(m_next, &QPushButton::clicked, this, [this] { setDay(m_day.addDays(1)); });
    connect(m_dayButton, &QPushButton::clicked, this, [this] {
        QDialog picker(this);
        auto* calendar = new QCalendarWidget(&picker);
        // The range bounds what this picker offers; setDay() itself applies no limit.
        calendar->setDateRange(QDate(2020, 1, 1), QDate(2100, 1, 1));
        calendar->setSelectedDate(m_day);
        auto* layout = new QVBoxLayout(&picker);
        layout->addWidget(calendar);
        // Both signals accept the dialog: one click on a date is enough, and Enter works from the
        // keyboard. Closing it in another way leaves the day as it was.
        connect(calendar, &QCalendarWidget::activated, &picker, &QDialog::accept);
        connect(calendar, &QCalendarWidget::clicked, &picker, &QDialog::accept);
        const QPointer<TableBookingsPage> guard(this);
        if (picker.exec() == QDialog::Accepted && guard)
            setDay(calendar->selectedDate());
    });

    m_stack = new QStackedWidget;
    m_failure = new QLabel(m_stack);
    m_failure->setAlignment(Qt::AlignCenter);
    m_empty = new EmptyState(AppIconKind::armchair, QStringLiteral("Aucune réservation ce jour-là."), nullptr, m_stack);
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("bookingsCard"));
    // The layout is set before the widget goes into the scroll area; QScrollArea does not show a
    // widget whose layout is added afterwards.
    m_lines = new QVBoxLayout(m_list);
    scroll->setWidget(m_list);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    // Must stay the third page: the scroll area has no member of its own, and redraw() reaches it
    // as widget(2).
    m_stack->addWidget(scroll);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The subtitle starts empty because redraw() writes the day's totals straight into its label.
    m_scaffold = new PageScaffold(QStringLiteral("Réservations"), QString(), actions, m_stack, this);
    layout->addWidget(m_scaffold);
    // Comes last because watch() uses the day button, the stack, the scaffold's subtitle and the
    // lines' layout.
    watch();
}

// Setting the day already shown is not filtered out: it subscribes and reads again.
void TableBookingsPage::setDay(const QDate& day)
{
    m_day = day;
    watch();
}

QString TableBookingsPage::subtitle() const { return m_scaffold->subtitleLabel()->text(); }

QString TableBookingsPage::dayLabel() const { return m_dayButton->text(); }

bool TableBookingsPage::showsEmptyState() const { return m_stack->currentWidget() == m_empty; }

// Drops the query of the previous day and subscribes to m_day. The day's label is written first,
// so it is right even when the subscription fails and the failure page is shown.
void TableBookingsPage::watch()
{
    m_dayButton->setText(QLocale(I18n::localeName()).toString(m_day, QStringLiteral("dddd d MMMM yyyy")));
    // deleteLater() leaves the old query alive until control is back in the event loop, so a call
    // made from its own signal does not destroy it while it is emitting.
    if (m_query)
        m_query->deleteLater();
    // Cleared at once, so that m_query does not keep pointing at the discarded query if the next
    // call throws.
    m_query = nullptr;
    try {
        m_query = m_context.service<RestaurantService>().watchBookings(m_context.requireSession().establishment.id, m_day, this);
        // The handler keeps the query it was made for and compares it with the current one. After
        // two quick moves from the 10th to the 12th, a late signal from the 11th's query is
        // ignored instead of causing a needless redraw.
        connect(m_query, &WatchedQuery::resultsChanged, this, [this, query = m_query] {
            if (query == m_query)
                redraw();
        });
        // The first drawing is made directly, without waiting for a change signal.
        redraw();
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
    }
}

// Rebuilds all the lines from the query's present rows. It needs a live m_query, which holds for
// both callers: watch() has just set it, and the signal handler has compared it.
void TableBookingsPage::redraw()
{
    m_bookings = RestaurantService::bookingsOf(*m_query);
    int booked = 0;
    qint64 covers = 0;
    // Only bookings still expected are counted. Two booked parties of 4 and 2 with a seated party
    // of 6 give 2 bookings and 6 covers; if the rest are seated, absent or cancelled, the subtitle
    // says none is waiting, though the lines are still listed.
    for (const TableBookingView& view : m_bookings)
        if (view.booking.status == BookingStatus::booked) {
            ++booked;
            covers += view.booking.covers;
        }
    m_scaffold->subtitleLabel()->setText(booked == 0 ? ::tr(QStringLiteral("Aucune réservation en attente"))
                                                     : ::tr(QStringLiteral("{a} réservation(s) — {b} couvert(s)"),
                                                            { { QStringLiteral("a"), booked }, { QStringLiteral("b"), covers } }));
    // takeAt() hands over the layout item but does not delete its widget, so each is disposed of
    // separately. The final stretch has no widget and only its item is deleted.
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden now and deleted later: the old line leaves the screen at once, while a button
            // in it may still be handling the click that led to this redraw.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Both must be emptied before line() appends to them again; otherwise old texts would stay in
    // the list and m_rows would keep pointers to deleted rows.
    m_lineTexts.clear();
    m_rows.clear();
    const AppSession* session = m_context.currentSession();
    const bool canCreate = session && session->can(QStringLiteral("restaurant.create"));
    for (std::size_t i = 0; i < m_bookings.size(); ++i) {
        // Placed before each line but the first, so three bookings get two dividers.
        if (i > 0) {
            auto* divider = new QFrame(m_list);
            divider->setFrameShape(QFrame::HLine);
            m_lines->addWidget(divider);
        }
        QWidget* row = line(m_bookings[i], canCreate);
        m_lines->addWidget(row);
        // A widget created under a parent already on screen starts hidden, so it is shown
        // explicitly.
        row->show();
    }
    // Takes the spare height below the last line, which keeps a short list at the top. The loop
    // above removes it at the next redraw.
    m_lines->addStretch(1);
    m_stack->setCurrentWidget(m_bookings.empty() ? m_empty : m_stack->widget(2));
}

// Builds the widget for one booking and registers it in m_lineTexts and m_rows as a side effect,
// so it is to be called once per booking and after both are cleared. Its handlers capture copies,
// because the view refers to an element of m_bookings, which the next redraw replaces.
QWidget* TableBookingsPage::line(const TableBookingView& view, bool canCreate)
{
    const RestaurantReservation& booking = view.booking;
    const AppTheme& theme = AppTheme::light();
    auto* row = new QWidget(m_list);
    auto* time = new QLabel(hoursMinutes(booking.reservedAt), row);
    QFont bold = time->font();
    bold.setBold(true);
    time->setFont(bold);
    // A shared minimum width makes the titles start at the same place from line to line.
    time->setMinimumWidth(48);
    const QString title = ::tr(QStringLiteral("{a} — {b} couvert(s)"),
                               { { QStringLiteral("a"), booking.customerName }, { QStringLiteral("b"), booking.covers } });
    // The table part is always there; the others are added only when present, so no empty
    // separator appears. Table 4 with a note "terrasse" and no phone gives "Table 4 · terrasse".
    QStringList parts;
    parts << (view.table ? ::tr(QStringLiteral("Table {a}"), { { QStringLiteral("a"), view.table->tableNumber } })
                         : ::tr(QStringLiteral("Table à attribuer")));
    if (booking.phone)
        parts << *booking.phone;
    if (booking.notes)
        parts << *booking.notes;
    if (booking.cancelReason)
        parts << ::tr(QStringLiteral("Motif : {a}"), { { QStringLiteral("a"), *booking.cancelReason } });
    const QString subtitle = parts.join(QStringLiteral(" · "));
    auto* titleLabel = new QLabel(title, row);
    auto* subtitleLabel = new QLabel(subtitle, row);
    subtitleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText().name()));
    auto* texts = new QVBoxLayout;
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    auto* layout = new QHBoxLayout(row);
    layout->addWidget(time);
    layout->addLayout(texts, 1);
    const bool booked = booking.status == BookingStatus::booked;
    // Depends on the state and on a phone number, not on canCreate: a user who cannot change
    // bookings still gets this button.
    if (booked && booking.phone) {
        auto* message = new WhatsAppButton(
            m_context, MessageKind::reservation, booking.phone,
            [booking] {
                return MessageVariables {
                    { QStringLiteral("client"), booking.customerName },
                    { QStringLiteral("detail"), QStringLiteral("table pour %1 personne(s)").arg(booking.covers) },
                    { QStringLiteral("date"), QLocale(I18n::localeName()).toString(booking.reservedAt.date(), QStringLiteral("dddd d MMMM")) },
                    { QStringLiteral("heure_txt"), ::tr(QStringLiteral(" à {a}"), { { QStringLiteral("a"), hoursMinutes(booking.reservedAt) } }) },
                };
            },
            ::tr(QStringLiteral("Confirmer au client (WhatsApp / SMS)")), row);
        message->setObjectName(QStringLiteral("confirmMessageButton"));
        layout->addWidget(message);
    }
    // A party still awaited after its time is marked late: it is to be seated, called or
    // marked absent, not forgotten among the bookings to come.
    if (booked && booking.reservedAt < SystemClock().now()) {
        // Compared with the clock at the moment of drawing: a 19:30 booking drawn at 19:45 gets
        // this chip as well as its state chip.
        auto* late = new StatusChip(QStringLiteral("En retard"), RestaurantColors::overdue, row);
        late->setObjectName(QStringLiteral("lateChip"));
        layout->addWidget(late);
    }
    layout->addWidget(bookingChip(booking.status, row));
    // Seating, editing and closing are offered only while the party is awaited; a seated, absent
    // or cancelled booking has none of these controls.
    if (booked && canCreate) {
        auto* seatButton = new QPushButton(::tr(QStringLiteral("Installer")), row);
        seatButton->setObjectName(QStringLiteral("seatButton"));
        connect(seatButton, &QPushButton::clicked, this, [this, view] { seat(view); });
        layout->addWidget(seatButton);
        auto* more = new QToolButton(row);
        more->setObjectName(QStringLiteral("bookingMenuButton"));
        more->setToolTip(::tr(QStringLiteral("Plus")));
        more->setText(QStringLiteral("⋮"));
        more->setPopupMode(QToolButton::InstantPopup);
        // The button is made the menu's parent because setMenu() does not take ownership; the menu
        // then goes away with its line.
        auto* menu = new QMenu(more);
        QAction* editAction = menu->addAction(::tr(QStringLiteral("Modifier")));
        editAction->setObjectName(QStringLiteral("editBookingAction"));
        connect(editAction, &QAction::triggered, this, [this, booking] { edit(booking); });
        QAction* absent = menu->addAction(::tr(QStringLiteral("Client absent")));
        absent->setObjectName(QStringLiteral("noShowAction"));
        connect(absent, &QAction::triggered, this, [this, booking] { markNoShow(booking); });
        QAction* cancel = menu->addAction(::tr(QStringLiteral("Annuler")));
        cancel->setObjectName(QStringLiteral("cancelBookingAction"));
        connect(cancel, &QAction::triggered, this, [this, booking] { cancelBooking(booking); });
        more->setMenu(menu);
        layout->addWidget(more);
    }
    // The order link needs both the seated state and a recorded order, and does not depend on
    // canCreate.
    if (booking.status == BookingStatus::seated && booking.orderId) {
        auto* open = new QToolButton(row);
        open->setObjectName(QStringLiteral("openOrderButton"));
        open->setToolTip(::tr(QStringLiteral("Ouvrir la commande")));
        open->setIcon(appIcon(AppIconKind::openInNew, theme.primary()));
        connect(open, &QToolButton::clicked, this,
                [this, id = *booking.orderId] { m_context.navigation().go(QStringLiteral("/restaurant/order/") + id); });
        layout->addWidget(open);
    }
    // Two entries per booking: the texts of booking i are at 2i and 2i + 1.
    m_lineTexts << title << subtitle;
    m_rows.insert(booking.id, row);
    return row;
}

// Null has two causes: the booking is not among the day's lines, or its line was built without
// that control, such as "seatButton" on a seated party. The pointer is good only until the next
// redraw.
QWidget* TableBookingsPage::lineControl(const QString& bookingId, const QString& name) const
{
    QWidget* row = m_rows.value(bookingId);
    return row ? row->findChild<QWidget*>(name) : nullptr;
}

// The day on show goes to the dialog along with the booking; std::nullopt stands for a new one.
void TableBookingsPage::edit(const std::optional<RestaurantReservation>& booking)
{
    TableBookingDialog dialog(m_context, m_day, booking, this);
    dialog.exec();
}

// Seats a party in steps: find a table if the booking has none, have the questions confirmed,
// seat, then open the order. Each early return comes before seatBooking(), so giving up or failing
// on the way leaves the party unseated.
void TableBookingsPage::seat(const TableBookingView& view)
{
    const QPointer<TableBookingsPage> guard(this);
    // A copy, so that each step uses the same session even if the current one changes while a
    // dialog is open.
    const AppSession session = m_context.requireSession();
    RestaurantService& service = m_context.service<RestaurantService>();
    std::optional<QString> tableId = view.booking.tableId;
    if (!tableId) {
        // An empty optional means the reading failed and ends the action. An empty list is a
        // different case: the dialog still opens, with no table to offer.
        const std::optional<std::vector<RestaurantTable>> free = runGuarded(this, [&] {
            // With no parent to delete it, this one-time query belongs to the unique_ptr and is
            // freed when the lambda ends, even on an exception.
            std::unique_ptr<WatchedQuery> floor(service.watchFloor(session.establishment.id, nullptr));
            std::vector<RestaurantTable> tables;
            // A table counts as free when no order is attached to it.
            for (const FloorTable& entry : service.floorOf(session.establishment.id, *floor))
                if (!entry.order)
                    tables.push_back(entry.table);
            return tables;
        });
        if (!free || !guard)
            return;
        SeatDialog dialog(*free, this);
        dialog.exec();
        // Leaving the dialog without a table stops here.
        if (!guard || !dialog.result())
            return;
        tableId = dialog.result();
    }
    const std::optional<QStringList> questions = runGuarded(this, [&] {
        return service.partyQuestions(session, { .kind = PartyMoveKind::seat, .tableId = tableId, .bookingId = view.booking.id });
    });
    // The order of the tests matters: the list is checked before it is dereferenced, the page
    // before it is used as parent, and the page again after the confirmations.
    if (!questions || !guard || !confirmEach(this, *questions) || !guard)
        return;
    const std::optional<RestaurantOrder> order =
        runGuarded(this, [&] { return service.seatBooking(session, view.booking.id, tableId); });
    if (order && guard)
        m_context.navigation().go(QStringLiteral("/restaurant/order/") + order->id);
}

// Asks first, then closes the booking as a no-show. No reason is passed, unlike for a
// cancellation.
void TableBookingsPage::markNoShow(const RestaurantReservation& booking)
{
    const QPointer<TableBookingsPage> guard(this);
    if (!confirm(this, QStringLiteral("Client absent"),
                 ::tr(QStringLiteral("Marquer {a} comme absent ?"), { { QStringLiteral("a"), booking.customerName } }))
        || !guard)
        return;
    const AppSession session = m_context.requireSession();
    runGuarded(this, [&] { m_context.service<RestaurantService>().closeBooking(session, booking.id, std::nullopt, BookingStatus::noShow); });
}

void TableBookingsPage::cancelBooking(const RestaurantReservation& booking)
{
    // Closed from the prompt itself: a refused reason (an empty one) keeps the prompt open with
    // what was typed.
    const QString id = booking.id;
    // Captures the context and a copy of the id rather than the page or the booking. The prompt is
    // the place given to runGuarded(), and the outcome is returned to promptText(). The session is
    // required when the reason is submitted, not when the prompt opens.
    const auto close = [&context = m_context, id](QWidget* prompt, const QString& reason) {
        return runGuarded(prompt, [&] {
            context.service<RestaurantService>().closeBooking(context.requireSession(), id, reason, BookingStatus::cancelled);
        });
    };
    promptText(this, ::tr(QStringLiteral("Annuler la réservation de {a}"), { { QStringLiteral("a"), booking.customerName } }),
               QStringLiteral("Motif"), { .ok = QStringLiteral("Annuler la réservation"), .destroys = true, .submit = close });
}
