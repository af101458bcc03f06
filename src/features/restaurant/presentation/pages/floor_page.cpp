/*
 * Keeps a copy of the floor and of the open takeaways, and builds its widgets from these copies.
 * watch() sets up two database queries; a change in either rereads both lists and calls redraw(),
 * which discards the old sections and makes new ones. The timer calls redraw() alone, so it costs
 * no read. A card's tap reaches open() through openFromCard(), while the takeaway button calls
 * open() directly. Failures met while watching or reading replace the list with a message.
 */
#include "features/restaurant/presentation/pages/floor_page.h"

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/presentation/widgets/covers_dialog.h"
#include "features/restaurant/presentation/widgets/table_card.h"
#include "features/restaurant/presentation/widgets/tables_dialog.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("floorHeading"));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

FloorPage::FloorPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("floorPage"));
    const AppSession* session = m_context.currentSession();
    const AppTheme& theme = AppTheme::light();
    QList<QWidget*> actions;
    // The rights behind the header buttons are read once, when the page is built. The cards
    // differ: redraw() hands them the current session each time.
    const bool canEditTables = session && session->can(QStringLiteral("restaurant.update"));
    // Shared by the header button and the button of the empty state.
    const auto openTables = [this] {
        TablesDialog dialog(m_context, this);
        dialog.exec();
    };
    if (canEditTables) {
        m_tablesButton = new QPushButton(::tr(QStringLiteral("Gérer les tables")));
        m_tablesButton->setObjectName(QStringLiteral("tablesButton"));
        m_tablesButton->setIcon(appIcon(AppIconKind::table, theme.primary()));
        connect(m_tablesButton, &QPushButton::clicked, this, openTables);
        actions << m_tablesButton;
    }
    m_bookings = new QPushButton(::tr(QStringLiteral("Réservations")));
    m_bookings->setObjectName(QStringLiteral("bookingsButton"));
    m_bookings->setIcon(appIcon(AppIconKind::armchair, theme.primary()));
    connect(m_bookings, &QPushButton::clicked, this,
            [this] { m_context.navigation().go(QStringLiteral("/restaurant/bookings")); });
    actions << m_bookings;
    // Without this right m_takeaway stays null, so users of takeawayButton() have to test it.
    if (session && session->can(QStringLiteral("restaurant.create"))) {
        m_takeaway = new QPushButton(::tr(QStringLiteral("À emporter")));
        m_takeaway->setObjectName(QStringLiteral("takeawayButton"));
        m_takeaway->setProperty("variant", "filled");
        m_takeaway->setIcon(appIcon(AppIconKind::basket, theme.onPrimary()));
        // An empty optional stands for a takeaway. The direct call is possible because this button
        // sits in the header, which redraw() does not rebuild, whereas the cards are replaced.
        connect(m_takeaway, &QPushButton::clicked, this, [this] { open(std::nullopt); });
        actions << m_takeaway;
    }

    m_stack = new QStackedWidget;
    m_failure = new QLabel(m_stack);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    // Stays null for a user who may not edit tables; the empty state then gets no button.
    QPushButton* create = nullptr;
    if (canEditTables) {
        create = new QPushButton(::tr(QStringLiteral("Créer les tables")));
        create->setObjectName(QStringLiteral("createTablesButton"));
        connect(create, &QPushButton::clicked, this, openTables);
    }
    m_empty = new EmptyState(AppIconKind::table,
                             QStringLiteral("Aucune table. Créez le plan de salle pour prendre les commandes par table."),
                             create, m_stack);
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_sections = new QVBoxLayout(m_list);
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(8);
    scroll->setWidget(m_list);
    // The order matters: the scroll area must stay at index 2, since redraw() selects it by that
    // number.
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(scroll);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Salle"), QString(), actions, m_stack, this);
    layout->addWidget(m_scaffold);

    m_timer = new QTimer(this);
    m_timer->setInterval(30'000);
    connect(m_timer, &QTimer::timeout, this, &FloorPage::redraw);
    m_timer->start();
    watch();
}

void FloorPage::showFailure(const QString& text)
{
    m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), text } }));
    m_stack->setCurrentWidget(m_failure);
}

// Subscribes to both queries, then does a first read by hand so that the page is filled without
// waiting for a change. A failure here, such as having no session, ends as a message on the page.
void FloorPage::watch()
{
    try {
        const AppSession& session = m_context.requireSession();
        RestaurantService& service = m_context.service<RestaurantService>();
        m_floorQuery = service.watchFloor(session.establishment.id, this);
        m_takeawayQuery = service.watchTakeaways(session.establishment.id, this);
        const auto reread = [this] {
            // This needs a try of its own: the lambda also runs later from a signal, when the
            // outer try is long gone, and Qt does not support exceptions passing through its
            // signals. The return skips redraw(), which would switch the stack away from the
            // message.
            try {
                RestaurantService& restaurant = m_context.service<RestaurantService>();
                m_floor = restaurant.floorOf(m_context.requireSession().establishment.id, *m_floorQuery);
                m_takeaways = RestaurantService::takeawaysOf(*m_takeawayQuery);
            } catch (...) {
                showFailure(failureText(std::current_exception()));
                return;
            }
            redraw();
        };
        connect(m_floorQuery, &WatchedQuery::resultsChanged, this, reread);
        connect(m_takeawayQuery, &WatchedQuery::resultsChanged, this, reread);
        connect(m_floorQuery, &WatchedQuery::failed, this, [this] { showFailure(m_floorQuery->errorText()); });
        reread();
    } catch (...) {
        showFailure(failureText(std::current_exception()));
    }
}

QString FloorPage::subtitle() const { return m_scaffold->subtitleLabel() ? m_scaffold->subtitleLabel()->text() : QString(); }

// Rebuilds the whole list from m_floor and m_takeaways. One reading of the clock serves every card
// and chip, so their elapsed times agree.
void FloorPage::redraw()
{
    const QDateTime now = SystemClock().now();
    const AppSession* session = m_context.currentSession();
    // takeAt() hands the layout item to the caller, who must delete it; spacers and the final
    // stretch have no widget. Widgets are hidden at once, so the old ones do not show beside the
    // new, and deleted later, because this may run while one of them is still handling an event.
    // Cards and chips go with the container that holds them.
    while (QLayoutItem* item = m_sections->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The lists describe the widgets just removed, and m_cards holds plain pointers to them, so
    // they have to be emptied together with the layout.
    m_headings.clear();
    m_takeawayLabels.clear();
    m_cards.clear();

    int occupied = 0;
    // A table counts as occupied when it carries an order: 3 such tables out of 12 give "3
    // table(s) occupée(s) sur 12".
    for (const FloorTable& table : m_floor)
        occupied += table.order ? 1 : 0;
    if (QLabel* subtitle = m_scaffold->subtitleLabel()) {
        subtitle->setText(m_floor.empty() ? QString()
                                          : ::tr(QStringLiteral("{a} table(s) occupée(s) sur {b}"),
                                                 { { QStringLiteral("a"), occupied }, { QStringLiteral("b"), qint64(m_floor.size()) } }));
        subtitle->setVisible(!m_floor.empty());
    }
    if (m_floor.empty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }

    // Zones keep the order in which the floor first names them, and a table without a zone goes
    // under the empty string. Tables in Terrasse, none, Terrasse give two sections: Terrasse, then
    // the one without a zone.
    QStringList zones;
    bool anyZone = false;
    for (const FloorTable& table : m_floor) {
        const QString zone = table.table.zone.value_or(QString());
        anyZone = anyZone || !zone.isEmpty();
        if (!zones.contains(zone))
            zones << zone;
    }
    for (const QString& zone : zones) {
        // When no table has a zone there is a single section, and a heading over it would tell
        // nothing, so it is left out.
        if (anyZone) {
            const QString text = zone.isEmpty() ? ::tr(QStringLiteral("Sans zone")) : zone;
            m_headings << text;
            m_sections->addWidget(heading(text, m_list));
        }
        auto* cards = new QWidget(m_list);
        cards->setObjectName(QStringLiteral("zoneCards"));
        auto* flow = new FlowLayout(cards, 12);
        flow->setContentsMargins(0, 0, 0, 0);
        // The floor is scanned again for each zone, so tables keep their floor order inside it.
        // m_cards therefore follows the screen rather than m_floor: tables in zones A, B, A are
        // listed as A, A, B.
        for (const FloorTable& table : m_floor)
            if (table.table.zone.value_or(QString()) == zone)
            {
                // The callback holds its own copy of the table, because a reread replaces the
                // contents of m_floor while the card is still there to be tapped.
                m_cards << new TableCard(table, now, session, [this, table] { openFromCard(table); }, cards);
                flow->addWidget(m_cards.back());
                m_cards.back()->show();
            }
        m_sections->addWidget(cards);
        m_sections->addSpacing(8);
    }
    if (!m_takeaways.empty()) {
        m_sections->addWidget(heading(::tr(QStringLiteral("À emporter")), m_list));
        auto* chips = new QWidget(m_list);
        auto* flow = new FlowLayout(chips, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const RestaurantOrder& order : m_takeaways) {
            // Only the part after the last dash is shown: an order numbered A-17 reads "17", and a
            // number without a dash is shown whole.
            const QString label = order.orderNumber.section(QLatin1Char('-'), -1) + QStringLiteral("  ·  ")
                                  + elapsedLabel(order.openedAt, now);
            auto* chip = new QPushButton(appIcon(AppIconKind::basket, AppTheme::light().primary()), label, chips);
            chip->setObjectName(QStringLiteral("takeawayChip"));
            connect(chip, &QPushButton::clicked, this,
                    [this, id = order.id] { m_context.navigation().go(QStringLiteral("/restaurant/order/") + id); });
            flow->addWidget(chip);
            m_takeawayLabels << label;
        }
        m_sections->addWidget(chips);
    }
    // Takes up the spare height, so a short list stays at the top of the page.
    m_sections->addStretch(1);
    // Also leaves the failure message or the empty state if one of them was showing.
    m_stack->setCurrentWidget(m_stack->widget(2));
}

QList<TableCard*> FloorPage::cards() const { return m_cards; }

QStringList FloorPage::takeawayLabels() const { return m_takeawayLabels; }

bool FloorPage::showsEmptyState() const { return m_stack->currentWidget() == m_empty; }

// The covers dialog runs an event loop of its own, in which the floor may be drawn again (the
// 30 s tick, a table or an order changed elsewhere): every card is then deleted, the tapped one
// included. Run from inside the card's click, the flow would leave that click going on in a
// deleted widget; so the tap only queues the flow, which runs from the page once the card's event
// is over, and a second tap meanwhile is the same opening.
void FloorPage::openFromCard(const FloorTable& table)
{
    if (m_cardOpening)
        return;
    m_cardOpening = true;
    QMetaObject::invokeMethod(
        this,
        [guard = QPointer<FloorPage>(this), table] {
            // The call is queued with the page as its context, so Qt drops it if the page is
            // destroyed first and the guard is still set here. open() may run the dialog's event
            // loop, in which the page can go away; hence the test before the flag is written.
            guard->open(table);
            if (guard)
                guard->m_cardOpening = false;
        },
        Qt::QueuedConnection);
}

// An occupied table leads to its order, a free one to the covers dialog and then a new order, and
// no table to a new takeaway. The table is taken by value, so it stays valid if the floor is
// reread while the dialog is open.
void FloorPage::open(std::optional<FloorTable> table)
{
    // Comes before the test of the right to create, so a user without that right can still reach
    // an existing order.
    if (table && table->order) {
        m_context.navigation().go(QStringLiteral("/restaurant/order/") + table->order->id);
        return;
    }
    const AppSession* session = m_context.currentSession();
    if (!session || !session->can(QStringLiteral("restaurant.create")))
        return;
    // A takeaway skips the dialog and is opened with this value.
    int covers = 1;
    if (table) {
        // On the heap, owned by the page: a page removed while the dialog is open takes the
        // dialog with it, and the flow ends here.
        const QPointer<FloorPage> guard(this);
        const QString tableId = table->table.id;
        // The callback gives the dialog the service's questions for opening this table with a
        // given number of covers. It captures the table's id by value.
        const QPointer<CoversDialog> dialog =
            new CoversDialog(table->table, this, table->nextBooking, [this, tableId](int covers) {
                return m_context.service<RestaurantService>().partyQuestions(
                    m_context.requireSession(), { .kind = PartyMoveKind::open, .tableId = tableId, .covers = covers });
            });
        dialog->exec();
        // The guard has to be tested before any member is used: if the page went away during
        // exec(), nothing of it may be touched.
        if (!guard || !dialog)
            return;
        const std::optional<int> chosen = dialog->result();
        dialog->deleteLater();
        // Closing the dialog without a number opens no order.
        if (!chosen)
            return;
        covers = *chosen;
        // The dialog's event loop may have seen the session change or end, so the pointer taken
        // before it is not used again.
        session = m_context.currentSession();
        if (!session)
            return;
    }
    // A copy keeps the call on one and the same session, whatever happens to the context's own
    // meanwhile.
    const AppSession copy = *session;
    const std::optional<RestaurantOrder> order = runGuarded(this, [&] {
        return m_context.service<RestaurantService>().openOrder(copy, covers,
                                                                table ? std::optional<QString>(table->table.id) : std::nullopt);
    });
    // Without an order in return the user stays on the floor.
    if (order)
        m_context.navigation().go(QStringLiteral("/restaurant/order/") + order->id);
}
