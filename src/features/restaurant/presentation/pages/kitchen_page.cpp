/*
 * Shows the tickets of the chosen station as cards and keeps them current. A change in the watched
 * query, a switch of station or a reload of the bar categories leads to reread(), which fills
 * m_tickets for m_station and then calls redraw(). The timer calls redraw() alone, so elapsed
 * times advance without a read. Marking lines ready goes through the service and touches no widget
 * here.
 */
#include "features/restaurant/presentation/pages/kitchen_page.h"

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/presentation/restaurant_print.h"
#include "features/restaurant/presentation/widgets/bar_categories_dialog.h"
#include "features/restaurant/presentation/widgets/ticket_card.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/segmented_control.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

KitchenPage::KitchenPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("kitchenPage"));
    const AppSession* session = m_context.currentSession();
    // One container that lives as long as the header, so reloadBarCategories() can add or remove
    // the station choice after the scaffold has been built.
    m_actions = new QWidget;
    auto* actionRow = new QHBoxLayout(m_actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    if (session && session->can(QStringLiteral("settings.update"))) {
        m_barButton = new QPushButton(::tr(QStringLiteral("Poste bar")), m_actions);
        m_barButton->setObjectName(QStringLiteral("barStationButton"));
        m_barButton->setIcon(appIcon(AppIconKind::forkAndKnife, AppTheme::light().primary()));
        connect(m_barButton, &QPushButton::clicked, this, [this] {
            const QPointer<KitchenPage> guard(this);
            BarCategoriesDialog dialog(m_context, this);
            dialog.exec();
            if (guard)
                reloadBarCategories();
        });
        actionRow->addWidget(m_barButton);
    }

    m_stack = new QStackedWidget;
    m_failure = new QLabel(m_stack);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_empty = new EmptyState(AppIconKind::soupPot, QStringLiteral("Rien à préparer pour le moment."), nullptr, m_stack);
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_flow = new FlowLayout(m_list, 12);
    m_flow->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_list);
    // The scroll area must stay at index 2, the number by which redraw() selects it.
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(scroll);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Cuisine"), QString(), { m_actions }, m_stack, this);
    layout->addWidget(m_scaffold);

    m_timer = new QTimer(this);
    m_timer->setInterval(30'000);
    connect(m_timer, &QTimer::timeout, this, &KitchenPage::redraw);
    m_timer->start();
    // At this point m_query is still null, so this call only sets up the station choice; the first
    // read of the tickets comes from watch().
    reloadBarCategories();
    watch();
}

void KitchenPage::showFailure(const QString& text)
{
    m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), text } }));
    m_stack->setCurrentWidget(m_failure);
}

// Rebuilds the station choice from the categories assigned to the bar. With none assigned, or when
// they could not be read, the choice is not offered.
void KitchenPage::reloadBarCategories()
{
    const std::optional<QSet<QString>> read = runGuarded(
        this, [this] { return m_context.service<RestaurantService>().barCategories(m_context.requireSession().establishment.id); });
    m_barCategories = read.value_or(QSet<QString>());
    // The old control is hidden at once and deleted later. The pointer is reset because
    // setStation() tests it before use.
    if (m_stations) {
        m_stations->hide();
        m_stations->deleteLater();
        m_stations = nullptr;
    }
    if (read && !m_barCategories.isEmpty()) {
        // The labels must follow the numeric order of KitchenStation, since the index of a segment
        // is cast straight to the enum and back. Passing m_station keeps the present choice
        // selected in the new control.
        m_stations = new SegmentedControl({ ::tr(kitchenStationLabel(KitchenStation::all)),
                                            ::tr(kitchenStationLabel(KitchenStation::kitchen)),
                                            ::tr(kitchenStationLabel(KitchenStation::bar)) },
                                          int(m_station), m_actions);
        m_stations->setObjectName(QStringLiteral("stationChoice"));
        connect(m_stations, &SegmentedControl::selectedChanged, this, [this](int index) { setStation(KitchenStation(index)); });
        m_actions->layout()->addWidget(m_stations);
    }
    // The categories may have changed which lines belong to which station, so the tickets are read
    // again, provided the query exists.
    if (m_query)
        reread();
}

void KitchenPage::watch()
{
    try {
        m_query = m_context.service<RestaurantService>().watchKitchen(m_context.requireSession().establishment.id, this);
        connect(m_query, &WatchedQuery::resultsChanged, this, &KitchenPage::reread);
        connect(m_query, &WatchedQuery::failed, this, [this] { showFailure(m_query->errorText()); });
        reread();
    } catch (...) {
        showFailure(failureText(std::current_exception()));
    }
}

// The station is stored first because reread() filters on it. The control is brought into line for
// a caller other than the control itself, and may be absent.
void KitchenPage::setStation(KitchenStation station)
{
    m_station = station;
    if (m_stations)
        m_stations->setSelected(int(station));
    reread();
}

// Needs m_query to be set. If the read throws, m_tickets keeps its former content, and the early
// return leaves the message on screen, which redraw() would replace.
void KitchenPage::reread()
{
    try {
        m_tickets = m_context.service<RestaurantService>().kitchenOf(m_context.requireSession().establishment.id, m_station,
                                                                      *m_query);
    } catch (...) {
        showFailure(failureText(std::current_exception()));
        return;
    }
    redraw();
}

QString KitchenPage::title() const { return m_scaffold->titleLabel()->text(); }

QString KitchenPage::subtitle() const { return m_scaffold->subtitleLabel()->text(); }

bool KitchenPage::showsEmptyState() const { return m_stack->currentWidget() == m_empty; }

// Draws title, count and cards afresh from m_tickets, with one reading of the clock for all the
// cards.
void KitchenPage::redraw()
{
    const QDateTime now = SystemClock().now();
    const AppSession* session = m_context.currentSession();
    // Without a session this is false, and the cards are told that validating is not allowed.
    const bool canValidate = session && session->can(QStringLiteral("restaurant.validate"));
    m_scaffold->titleLabel()->setText(::tr(m_station == KitchenStation::bar ? QStringLiteral("Bar") : QStringLiteral("Cuisine")));
    // Counts lines still in the sent state, not quantities: one line of 4 coffees adds 1.
    int waiting = 0;
    for (const KitchenTicketView& view : m_tickets)
        for (const RestaurantOrderItem& item : view.items)
            waiting += item.preparationStatus == PreparationStatus::sent ? 1 : 0;
    m_scaffold->subtitleLabel()->setText(waiting == 0 ? ::tr(QStringLiteral("Aucun article en attente"))
                                                      : ::tr(QStringLiteral("{a} article(s) à préparer"),
                                                             { { QStringLiteral("a"), waiting } }));
    // The items taken from the layout belong to the caller and are deleted here. The cards
    // themselves wait for deleteLater(), since a redraw can be set off from a card's own button
    // and that click must be able to finish.
    while (QLayoutItem* item = m_flow->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Holds plain pointers to the cards just discarded, so it must not outlast them.
    m_cards.clear();
    for (const KitchenTicketView& view : m_tickets) {
        const QString ticketId = view.ticket.id;
        // The print action copies the ticket's id, because the loop's view does not last until the
        // click, but reads m_station when it is clicked.
        auto* card = new TicketCard(view, now, canValidate,
                                    { .markReady = [this](const QStringList& ids) { markReady(ids); },
                                      .print = [this, ticketId] { printKitchenTickets(this, m_context, ticketId, false, m_station); } },
                                    m_list);
        m_flow->addWidget(card);
        // In Qt a child added to a parent that is already visible stays hidden until it is shown.
        card->show();
        m_cards << card;
    }
    m_stack->setCurrentWidget(m_tickets.empty() ? m_empty : m_stack->widget(2));
}

// Does nothing without a session. The session is copied so the service works on one fixed value
// throughout the call.
void KitchenPage::markReady(const QStringList& lineIds)
{
    const AppSession* session = m_context.currentSession();
    if (!session)
        return;
    const AppSession copy = *session;
    runGuarded(this, [&] { m_context.service<RestaurantService>().markReady(copy, lineIds); });
}
