/*
 * Shows one hotel reservation by rebuilding its header buttons and two cards from a single folio
 * value held by the page. A watched query reports changes, the folio is read again through
 * HotelService, and a redraw turns it into widgets; a session change enters at the redraw, without
 * a new read. The stack shows one of four states: loading, failure, missing or content. Button
 * handlers change no widget themselves: they start a service call or a flow, and the screen
 * catches up when the query reports the change. Because any redraw replaces the buttons and cards,
 * handlers look up the folio again when clicked.
 */
#include "features/hotel/presentation/pages/reservation_page.h"

#include "features/hotel/application/housekeeping_question.h"
#include "features/hotel/application/stay_flows.h"
#include "features/hotel/data/hotel_service.h"
#include "features/hotel/presentation/pages/reservation_details.h"
#include "features/hotel/presentation/pages/reservation_folio.h"
#include "features/hotel/presentation/hotel_labels.h"
#include "features/hotel/presentation/widgets/charge_dialog.h"
#include "features/hotel/presentation/widgets/desk_widgets.h"
#include "features/hotel/presentation/widgets/reservation_dialog.h"

#include "features/messaging/send_dialog.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/security/session_notifier.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/layout_utils.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The folio card has no fixed width, so it takes whatever the details card leaves.
constexpr int detailsWidth = 340;

// The object name matters beyond styling: redraw() finds the successor of a focused button by it,
// so a name must stay the same from one rebuild to the next.
QPushButton* action(const QString& text, AppIconKind icon, const char* variant, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("variant", variant);
    // The icon gets its colour here, once, so it has to match the variant: onPrimary on a filled
    // button, primary on the others, including those with an empty variant.
    const bool filled = qstrcmp(variant, "filled") == 0;
    button->setIcon(appIcon(icon, filled ? AppTheme::light().onPrimary() : AppTheme::light().primary()));
    return button;
}

} // namespace

// Builds the fixed frame only: an empty action row and the four stack pages. The buttons and cards
// come later, from redrawBody().
ReservationPage::ReservationPage(AppContext& context, QString reservationId, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_reservationId(std::move(reservationId))
{
    setObjectName(QStringLiteral("reservationPage"));
    m_actions = new QWidget;
    auto* actionRow = new QHBoxLayout(m_actions);
    actionRow->setContentsMargins(0, 0, 0, 0);

    m_stack = new QStackedWidget;
    auto* loading = new QWidget(m_stack);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* bar = new QProgressBar(loading);
    // A range of 0 to 0 makes Qt draw a busy indicator instead of a percentage.
    bar->setRange(0, 0);
    bar->setMaximumWidth(200);
    loadingLayout->addWidget(bar, 0, Qt::AlignCenter);
    m_failure = new QLabel(m_stack);
    m_failure->setObjectName(QStringLiteral("folioFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_missing = new EmptyState(AppIconKind::eventBusy, QStringLiteral("Réservation introuvable."), nullptr, m_stack);
    m_content = new QWidget(m_stack);
    auto* body = new QHBoxLayout(m_content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(16);
    // The first page added to an empty stack becomes the current one, so the loading bar shows
    // until the first read ends.
    m_stack->addWidget(loading);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_missing);
    m_stack->addWidget(m_content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QString(), QString(), { m_actions }, m_stack, this);
    layout->addWidget(m_scaffold);

    connect(&m_context.sessionNotifier(), &SessionNotifier::sessionChanged, this, &ReservationPage::redraw);
    // Comes last because it reads the folio at once, and that writes to the scaffold's labels, the
    // action row and the stack.
    watch();
}

// The title, subtitle and failure text are read back from the labels, so these accessors return
// what is on screen and not a separate copy.
QString ReservationPage::title() const { return m_scaffold->titleLabel()->text(); }

QString ReservationPage::subtitle() const { return m_scaffold->subtitleLabel()->text(); }

bool ReservationPage::showsMissing() const { return m_stack->currentWidget() == m_missing; }

bool ReservationPage::showsFailure() const { return m_stack->currentWidget() == m_failure; }

QString ReservationPage::failureText() const { return m_failure->text(); }

// Subscribes to the folio and does the first read. Errors reach the failure page by two ways: the
// query's failed signal for those that come later, and the catch for what is thrown while
// subscribing.
void ReservationPage::watch()
{
    try {
        m_query = m_context.service<HotelService>().watchFolio(m_reservationId, this);
        connect(m_query, &WatchedQuery::resultsChanged, this, &ReservationPage::reread);
        connect(m_query, &WatchedQuery::failed, this, [this] {
            m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_query->errorText() } }));
            m_stack->setCurrentWidget(m_failure);
        });
        // Called directly so that the page fills without waiting for a first change signal.
        reread();
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), ::failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
    }
}

// Replaces the held folio with a fresh read, then redraws. When the read throws, redraw() is not
// reached, so the failure page stays in front; a later read that finds the folio brings the
// content back.
void ReservationPage::reread()
{
    try {
        m_folio = m_context.service<HotelService>().folio(m_reservationId);
        // Another establishment's reservation is not this desk's: shown as missing.
        const AppSession* session = m_context.currentSession();
        if (m_folio && session && m_folio->view.reservation.establishmentId != session->establishment.id)
            m_folio.reset();
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), ::failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    redraw();
}

// Empties the header and the body before a rebuild. Every pointer is set to null here, which is
// what lets the accessors return null for a button that redrawBody() then decides not to create.
void ReservationPage::clearBody()
{
    for (QWidget* old : { static_cast<QWidget*>(m_details), static_cast<QWidget*>(m_folioCard) })
        if (old) {
            // A redraw can start inside a handler of one of these cards, for instance when adding
            // a deposit changes the folio. Deleting the card on the spot would destroy the sender
            // during its own signal, so it is hidden now, which frees its place in the layout, and
            // deleted later by the event loop.
            old->hide();
            old->deleteLater();
        }
    m_details = nullptr;
    m_folioCard = nullptr;
    clearLayout(m_actions->layout());
    m_whatsApp = m_edit = m_checkIn = m_checkOut = nullptr;
    m_more = nullptr;
    m_menu = nullptr;
    m_moveAction = m_noShowAction = m_cancelAction = nullptr;
}

void ReservationPage::redraw()
{
    // With no folio to draw, an error on screen is kept; otherwise a session change would replace
    // it with the "not found" page.
    if (m_stack->currentWidget() == m_failure && !m_folio)
        return;
    // The body is built anew after every change, often the one a dialog opened from one of its
    // buttons just made: the keyboard goes back to the new button of the same name (the window's
    // focus is kept while a dialog is open), never nowhere.
    const QWidget* focused = window()->focusWidget();
    // Only the name is kept, since the widget itself may be gone after redrawBody(). Focus outside
    // this page is left alone.
    const QString focusedName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    redrawBody();
    if (focusedName.isEmpty())
        return;
    // Once the new body is shown (its layout shows it on the next pass of the event loop).
    QMetaObject::invokeMethod(
        this,
        [this, focusedName] {
            // The back button is the fallback because every rebuild creates it. After a check-in,
            // for example, "checkInButton" has no successor, so the focus goes to
            // "receptionButton".
            for (const QString& name : { focusedName, QStringLiteral("receptionButton") })
                for (QWidget* candidate : findChildren<QWidget*>(name))
                    if (candidate->isVisibleTo(this) && candidate->focusPolicy() != Qt::NoFocus) {
                        candidate->setFocus(Qt::OtherFocusReason);
                        return;
                    }
        },
        Qt::QueuedConnection);
}

// Creates the buttons that the status, the day and the session's rights allow, then the two cards.
// The order of the addWidget calls is the order on screen.
void ReservationPage::redrawBody()
{
    clearBody();
    const AppSession* session = m_context.currentSession();
    // Without a session every right is refused, so only what needs no right is offered.
    const auto can = [session](const char* code) { return session && session->can(QString::fromLatin1(code)); };
    auto* row = static_cast<QHBoxLayout*>(m_actions->layout());

    QPushButton* back = action(::tr(QStringLiteral("Réception")), AppIconKind::chevronLeft, "text", QStringLiteral("receptionButton"), m_actions);
    connect(back, &QPushButton::clicked, this, [this] { m_context.navigation().go(QStringLiteral("/hotel")); });
    row->addWidget(back);
    // The back button is already in the row at this point, so the missing page still offers a way
    // out.
    if (!m_folio) {
        m_scaffold->titleLabel()->setText(QString());
        m_scaffold->subtitleLabel()->setText(QString());
        m_stack->setCurrentWidget(m_missing);
        return;
    }
    // These references serve this pass only. The handlers below test and read m_folio again,
    // because a reread may have replaced or emptied it by the time of the click.
    const StayFolio& folio = *m_folio;
    const HotelReservation& reservation = folio.view.reservation;
    const QString& status = reservation.status;
    const bool confirmed = status == HotelReservationStatus::confirmed;
    const bool inHouse = status == HotelReservationStatus::checkedIn;
    const QString today = m_context.service<HotelService>().today();

    m_scaffold->titleLabel()->setText(::tr(QStringLiteral("{a} — chambre {b}"), { { QStringLiteral("a"), folio.view.customer.fullName },
                                                                                  { QStringLiteral("b"), folio.view.room.roomNumber } }));
    QString subtitle = reservation.reservationNumber + QStringLiteral(" — ") + reservationStatusLook(status).label;
    // The source is optional and may also be present but empty; both cases leave out the last
    // separator.
    if (reservation.source && !reservation.source->isEmpty())
        subtitle += QStringLiteral(" — ") + *reservation.source;
    m_scaffold->subtitleLabel()->setText(subtitle);

    // Depends on the status alone; no right is asked for.
    if (confirmed) {
        m_whatsApp = action(QStringLiteral("WhatsApp"), AppIconKind::send, "", QStringLiteral("whatsAppButton"), m_actions);
        connect(m_whatsApp, &QPushButton::clicked, this, &ReservationPage::sendMessage);
        row->addWidget(m_whatsApp);
    }
    if ((confirmed || inHouse) && can("hotel.create")) {
        m_edit = action(inHouse ? ::tr(QStringLiteral("Prolonger / modifier")) : ::tr(QStringLiteral("Modifier")), AppIconKind::eventNote, "",
                        QStringLiteral("editButton"), m_actions);
        connect(m_edit, &QPushButton::clicked, this, [this] {
            // The dialog's result is not used: the screen follows the database.
            if (!m_folio)
                return;
            ReservationDialog dialog(m_context, m_folio->view, std::nullopt, std::nullopt, this);
            dialog.exec();
        });
        row->addWidget(m_edit);
    }
    // The departure day is excluded: a stay from the 10th to the 12th can be checked in on the
    // 10th and the 11th, but not on the 12th.
    if (confirmed && can("hotel.validate") && reservation.checkIn <= today && reservation.checkOut > today) {
        m_checkIn = action(::tr(QStringLiteral("Arrivée")), AppIconKind::checkCircle, "filled", QStringLiteral("checkInButton"), m_actions);
        connect(m_checkIn, &QPushButton::clicked, this, &ReservationPage::checkIn);
        row->addWidget(m_checkIn);
    }
    // Departure also produces the invoice, hence the sales right on top of the hotel one.
    if (inHouse && can("hotel.validate") && can("sales.create")) {
        m_checkOut = action(::tr(QStringLiteral("Départ et facture")), AppIconKind::receipt, "filled", QStringLiteral("checkOutButton"), m_actions);
        connect(m_checkOut, &QPushButton::clicked, this, [this] {
            if (m_folio)
                checkOutFlow(this, m_context, *m_folio);
        });
        row->addWidget(m_checkOut);
    }
    if (confirmed || inHouse) {
        m_more = new QToolButton(m_actions);
        m_more->setObjectName(QStringLiteral("moreButton"));
        m_more->setToolTip(::tr(QStringLiteral("Autres actions")));
        m_more->setText(QStringLiteral("⋮"));
        m_more->setPopupMode(QToolButton::InstantPopup);
        // Owned by the button, so the menu and its actions go away with it on the next rebuild.
        m_menu = new QMenu(m_more);
        m_menu->setObjectName(QStringLiteral("moreMenu"));
        m_moveAction = m_menu->addAction(::tr(QStringLiteral("Changer de chambre")));
        // In this menu the status decides which entries exist, while a missing right only greys
        // them out.
        m_moveAction->setEnabled(can("hotel.validate"));
        connect(m_moveAction, &QAction::triggered, this, [this] {
            if (m_folio)
                moveRoomFlow(this, m_context, *m_folio);
        });
        if (confirmed) {
            m_noShowAction = m_menu->addAction(::tr(QStringLiteral("Non-présentation")));
            // Unlike check-in, this has no upper limit: a guest expected on the 10th can still be
            // marked as a no-show after the planned departure.
            m_noShowAction->setEnabled(can("hotel.cancel") && reservation.checkIn <= today);
            // No-show and cancellation share cancelFlow; the last argument tells them apart, true
            // for a no-show.
            connect(m_noShowAction, &QAction::triggered, this, [this] {
                if (m_folio)
                    cancelFlow(this, m_context, *m_folio, true);
            });
            m_cancelAction = m_menu->addAction(appIcon(AppIconKind::close, AppTheme::light().error()),
                                               ::tr(QStringLiteral("Annuler la réservation")));
            m_cancelAction->setEnabled(can("hotel.cancel"));
            connect(m_cancelAction, &QAction::triggered, this, [this] {
                if (m_folio)
                    cancelFlow(this, m_context, *m_folio, false);
            });
        }
        m_more->setMenu(m_menu);
        row->addWidget(m_more);
    }

    m_details = new ReservationDetails(folio, formatMoney(session, folio.currentRate()), m_content);
    m_details->setFixedWidth(detailsWidth);
    // The designated initialisers must follow the order in which FolioActions declares its
    // members.
    m_folioCard = new ReservationFolio(
        folio, session,
        { .addDeposit =
              [this] {
                  if (m_folio)
                      addDepositFlow(this, m_context, *m_folio);
              },
          .addCharge =
              [this] {
                  ChargeDialog dialog(m_context, m_reservationId, this);
                  dialog.exec();
              },
          .cancelCharge = [this](const HotelCharge& charge) { cancelCharge(charge); },
          .showInvoice =
              [this] {
                  if (!m_folio || !m_folio->sale)
                      return;
                  // open() returns at once, so the dialog lives on the heap and deletes itself
                  // when closed. Its parent is the window, not the page, so it does not depend on
                  // this page's lifetime.
                  auto* sale = new SaleDetailDialog(m_context, m_folio->sale->id, 0, false, window());
                  sale->setAttribute(Qt::WA_DeleteOnClose);
                  sale->setObjectName(QStringLiteral("invoiceDetail"));
                  sale->open();
              } },
        m_content);
    m_content->layout()->addWidget(m_details);
    m_content->layout()->addWidget(m_folioCard);
    m_stack->setCurrentWidget(m_content);
}

// Asks about the room's housekeeping state first, and records the arrival only if the answer
// allows it.
void ReservationPage::checkIn()
{
    if (!m_folio)
        return;
    const HotelRoom& room = m_folio->view.room;
    const QPointer<ReservationPage> self(this);
    if (!installDespiteHousekeeping(this, room))
        return;
    // The page may have been destroyed while the question was open; from here on the code uses its
    // members again.
    if (!self)
        return;
    const QString id = m_reservationId;
    // requireSession() is called inside the guarded function so that an exception from it is
    // handled like a refusal by the service.
    runGuarded(
        this, [&] { m_context.service<HotelService>().checkIn(m_context.requireSession(), id); },
        ::tr(QStringLiteral("Arrivée enregistrée.")));
}

void ReservationPage::sendMessage()
{
    if (!m_folio)
        return;
    const ReservationView& view = m_folio->view;
    const HotelReservation& reservation = view.reservation;
    // The pairs fill the message by name. For room 12, "detail" reads "chambre 12, " followed by
    // the reservation number, and "date" holds the arrival with the departure in brackets.
    showSendMessage(m_context, this, MessageKind::reservation, view.customer.phone,
                    { { QStringLiteral("client"), view.customer.fullName },
                      { QStringLiteral("detail"), QStringLiteral("chambre ") + view.room.roomNumber + QStringLiteral(", ")
                                                      + reservation.reservationNumber },
                      { QStringLiteral("date"), HotelDay::withWeekday(reservation.checkIn) + QStringLiteral(" (départ ")
                                                    + HotelDay::withWeekday(reservation.checkOut) + QStringLiteral(")") },
                      { QStringLiteral("heure_txt"), QString() } });
}

void ReservationPage::cancelCharge(const HotelCharge& charge)
{
    // The reason is saved from the prompt itself, so that a refusal keeps it open with the text.
    const QString id = charge.id;
    // Captures the application context and a copy of the id, not the page or the charge, so the
    // prompt can call it even after a redraw has replaced the card the charge came from.
    const auto save = [&context = m_context, id](QWidget* prompt, const QString& reason) {
        return runGuarded(prompt, [&] { context.service<HotelService>().cancelCharge(context.requireSession(), id, reason); });
    };
    promptText(this, ::tr(QStringLiteral("Annuler {a}"), { { QStringLiteral("a"), charge.description } }), QStringLiteral("Motif"),
               { .ok = QStringLiteral("Annuler la prestation"), .destroys = true, .submit = save });
}
