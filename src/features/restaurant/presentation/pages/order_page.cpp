// The order screen's layout, its watched order, menu and categories, and their drawing.

#include "features/restaurant/presentation/pages/order_page.h"

#include "features/restaurant/application/bill_order.h"
#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/presentation/widgets/menu_tile.h"
#include "features/restaurant/presentation/widgets/order_ticket.h"
#include "features/restaurant/presentation/widgets/pointer_guard.h"

#include "features/catalog/data/catalog_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/layout_utils.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the order screen once, then redraws parts of it whenever one of three watched queries
// reports a change. The order query leads through rereadOrder to redraw, which words the heading,
// replaces the ticket panel and picks the page to show; the product and category queries lead to
// redrawMenu, which rebuilds chips and tiles from m_menu, m_categories and m_category. User
// actions write through the service and leave the drawing to the queries. The widgets must exist
// before the queries start, since their first results are drawn at once.
OrderPage::OrderPage(AppContext& context, QString orderId, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_orderId(std::move(orderId))
{
    setObjectName(QStringLiteral("orderPage"));
    m_pointerGuard = new PointerGuard(this);
    const AppTheme& theme = AppTheme::light();
    // Built before the scaffold because it is handed over in the scaffold's constructor further
    // down.
    m_actions = new QWidget;
    auto* actionRow = new QHBoxLayout(m_actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    auto* back = new QPushButton(::tr(QStringLiteral("Salle")), m_actions);
    back->setObjectName(QStringLiteral("floorButton"));
    back->setProperty("variant", "text");
    back->setIcon(appIcon(AppIconKind::chevronLeft, theme.primary()));
    connect(back, &QPushButton::clicked, this, [this] { m_context.navigation().go(QStringLiteral("/restaurant")); });
    actionRow->addWidget(back);
    m_menuButton = new QToolButton(m_actions);
    m_menuButton->setObjectName(QStringLiteral("orderMenuButton"));
    m_menuButton->setToolTip(::tr(QStringLiteral("Plus d'actions")));
    m_menuButton->setText(QStringLiteral("⋮"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    actionRow->addWidget(m_menuButton);
    // Needs m_menuButton, to which it attaches the menu. No order is loaded yet, so the cancel
    // entry starts disabled; redraw builds the entries again once m_detail is filled.
    buildOrderMenu();

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("menuSearch"));
    m_search->setPlaceholderText(::tr(QStringLiteral("Rechercher un plat, une boisson…")));
    m_search->addAction(appIcon(AppIconKind::search, theme.secondaryText()), QLineEdit::LeadingPosition);
    m_chipBox = new QWidget;
    m_chipFlow = new FlowLayout(m_chipBox, 6);
    m_chipFlow->setContentsMargins(0, 0, 0, 0);
    m_menuStack = new QStackedWidget;
    m_menuEmpty = new EmptyState(AppIconKind::forkAndKnife, QStringLiteral("Aucun article à la carte."), nullptr, m_menuStack);
    auto* gridScroll = new QScrollArea(m_menuStack);
    gridScroll->setWidgetResizable(true);
    gridScroll->setFrameShape(QFrame::NoFrame);
    m_grid = new QWidget;
    m_tileFlow = new FlowLayout(m_grid, 10);
    m_tileFlow->setContentsMargins(0, 0, 0, 0);
    gridScroll->setWidget(m_grid);
    // The order of these two calls matters: the empty state becomes index 0 and the scroll area
    // index 1, and redrawMenu fetches the tiles' page as widget(1).
    m_menuStack->addWidget(m_menuEmpty);
    m_menuStack->addWidget(gridScroll);
    auto* menu = new QWidget;
    auto* menuColumn = new QVBoxLayout(menu);
    menuColumn->setContentsMargins(0, 0, 0, 0);
    menuColumn->addWidget(m_search);
    menuColumn->addWidget(m_chipBox);
    menuColumn->addWidget(m_menuStack, 1);

    auto* content = new QWidget;
    m_body = new QHBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(16);
    // The menu takes the stretch, so it gets the spare width. redrawTicket later appends the
    // ticket panel to this same row without stretch, which puts it on the right.
    m_body->addWidget(menu, 1);

    m_stack = new QStackedWidget;
    m_failure = new QLabel(m_stack);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_missing = new EmptyState(AppIconKind::receipt, QStringLiteral("Commande introuvable."), nullptr, m_stack);
    // Indexes again: failure 0, missing order 1, content 2. redraw shows the content with
    // widget(2), so a page inserted before it would break that.
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_missing);
    m_stack->addWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QString(), QString(), { m_actions }, m_stack, this);
    layout->addWidget(m_scaffold);

    // Each change of the text starts a new product query, as watchMenu reads the search field
    // itself.
    connect(m_search, &QLineEdit::textChanged, this, [this] { watchMenu(); });
    // The order comes first, while m_menu is still empty; watchMenu then draws the tiles with
    // m_detail already known, so they get their tap actions from the start when the order is open.
    watchOrder();
    watchMenu();
}

// False once another page has taken this one's place in its container, even though the object
// still lives. The actions use it after a dialog or a print to avoid acting on a screen the user
// has left.
bool OrderPage::stillShown() const { return isVisible(); }

void OrderPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown by the program (not a window brought back by the system): the click that led here
    // may come twice.
    if (!event->spontaneous())
        m_pointerGuard->arm();
}

void OrderPage::afterDialog()
{
    // A page that is no longer shown must not take the keyboard, so nothing happens then.
    if (!stillShown())
        return;
    m_pointerGuard->arm();
    backToSearch();
}

// Reads the label rather than m_detail, so it gives the translated text as displayed.
QString OrderPage::title() const { return m_scaffold->titleLabel()->text(); }

QString OrderPage::subtitle() const { return m_scaffold->subtitleLabel()->text(); }

bool OrderPage::showsMenuEmptyState() const { return m_menuStack->currentWidget() == m_menuEmpty; }

bool OrderPage::showsMissingOrder() const { return m_stack->currentWidget() == m_missing; }

// Starts the order and category queries and does the first read of both. An exception from any
// step ends on the failure page; a later successful rereadOrder brings the content back, because
// redraw sets the current page each time.
void OrderPage::watchOrder()
{
    try {
        m_orderQuery = m_context.service<RestaurantService>().watchOrder(m_orderId, this);
        connect(m_orderQuery, &WatchedQuery::resultsChanged, this, &OrderPage::rereadOrder);
        const QString shop = m_context.requireSession().establishment.id;
        m_categoriesQuery = m_context.service<CatalogService>().watchCategories(shop, this);
        connect(m_categoriesQuery, &WatchedQuery::resultsChanged, this, [this] {
            m_categories = CatalogService::categoriesOf(*m_categoriesQuery);
            redrawMenu();
        });
        // Read here as well as in the handler, and before rereadOrder, because the redraw it
        // starts may already draw the category chips.
        m_categories = CatalogService::categoriesOf(*m_categoriesQuery);
        rereadOrder();
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
    }
}

namespace {

// The menu's products that have a price, in the list's order.
std::vector<Product> pricedMenu(const WatchedQuery& query)
{
    std::vector<Product> menu = CatalogService::menuProductsOf(query);
    // A price of 0 or less keeps a product off the tiles: of three products at 0, 500 and 1200,
    // the last two remain.
    std::erase_if(menu, [](const Product& product) { return product.salePrice <= 0; });
    return menu;
}

} // namespace

// Replaces the product query with one for the present search text and draws its result. It is
// called at construction and on each edit of the search. Without a session it leaves the menu as
// it stands.
void OrderPage::watchMenu()
{
    const AppSession* session = m_context.currentSession();
    if (!session)
        return;
    // Without this, each typed character would leave one more query behind. Deletion waits for the
    // event loop, so the old query can still emit for a moment.
    if (m_productsQuery)
        m_productsQuery->deleteLater();
    m_productsQuery = m_context.service<CatalogService>().watchMenuProducts(session->establishment.id, this, m_search->text(), 500,
                                                                                    ProductList::tableMenu);
    // The handler captures the query it belongs to by value. A late signal from a replaced query
    // differs from m_productsQuery and is dropped, so results for "piz" can't overwrite those for
    // "pizza".
    connect(m_productsQuery, &WatchedQuery::resultsChanged, this, [this, query = m_productsQuery] {
        if (query != m_productsQuery)
            return;
        std::vector<Product> menu = pricedMenu(*query);
        // Unchanged products keep their tiles (a finger may be on one).
        if (menu == m_menu)
            return;
        m_menu = std::move(menu);
        redrawMenu();
    });
    // Unlike the handler, this first result is drawn without comparing it with the previous menu.
    m_menu = pricedMenu(*m_productsQuery);
    redrawMenu();
}

void OrderPage::rereadOrder()
{
    try {
        // If the read throws, the assignment doesn't happen: m_detail keeps the last order read
        // while the failure page is shown.
        m_detail = m_context.service<RestaurantService>().orderDetail(m_orderId);
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    redraw();
}

void OrderPage::redraw()
{
    // An empty detail means that the order was not found. The action button is hidden too, as its
    // entries need an order; the setVisible below brings it back if the order appears again.
    if (!m_detail) {
        m_stack->setCurrentWidget(m_missing);
        m_menuButton->hide();
        return;
    }
    // As the page frame words a title: "À emporter" in the interface language, "Table T1" as it is.
    m_scaffold->titleLabel()->setText(::tr(m_detail->label()));
    m_scaffold->subtitleLabel()->setText(::tr(QStringLiteral("{a} — {b} couvert(s) — servi par {c}"),
                                              { { QStringLiteral("a"), m_detail->order.orderNumber },
                                                { QStringLiteral("b"), m_detail->order.covers },
                                                { QStringLiteral("c"), m_detail->waiterName } }));
    const bool open = m_detail->order.status == OrderStatus::open;
    m_menuButton->setVisible(open);
    // Rebuilt with each redraw because the cancel entry depends on the billed amount, which can
    // change while the page is open.
    buildOrderMenu();
    redrawTicket();
    // The tiles are rebuilt only when what a tap does changes, so that a finger on a tile
    // keeps its tile while the order moves.
    const AppSession* session = m_context.currentSession();
    // The same three conditions as in redrawMenu: a session, the right to create, and an open
    // order. The two must stay alike, or the comparison with m_menuEditable would miss a change or
    // rebuild the tiles needlessly.
    const bool editable = session && session->can(QStringLiteral("restaurant.create")) && open;
    if (editable != m_menuEditable) {
        m_menuEditable = editable;
        redrawMenu();
    }
    m_stack->setCurrentWidget(m_stack->widget(2));
}

// Rebuilds all chips and tiles from the stored lists, without reading the database. It also
// records in m_menuEditable whether the new tiles accept taps, which redraw later compares
// against.
void OrderPage::redrawMenu()
{
    const AppSession* session = m_context.currentSession();
    clearLayout(m_chipFlow);
    m_chips.clear();
    QSet<QString> used;
    // Only categories with a product in the present menu get a chip, so a search narrows the chips
    // as well as the tiles.
    for (const Product& product : m_menu)
        if (product.categoryId)
            used.insert(*product.categoryId);
    const auto chip = [this](const QString& text, bool selected, std::optional<QString> category) {
        auto* button = new QPushButton(text, m_chipBox);
        button->setObjectName(QStringLiteral("categoryChip"));
        button->setCheckable(true);
        button->setChecked(selected);
        connect(button, &QPushButton::clicked, this, [this, category] { selectCategory(category); });
        m_chipFlow->addWidget(button);
        // Qt leaves a child hidden when it is created under a parent that is already visible, so
        // chips and tiles are shown explicitly.
        button->show();
        m_chips << button;
    };
    chip(::tr(QStringLiteral("Tout")), !m_category, std::nullopt);
    for (const Category& category : m_categories)
        if (used.contains(category.id))
            chip(category.name, m_category == category.id, category.id);

    clearLayout(m_tileFlow);
    m_tiles.clear();
    const bool editable = m_detail && session && session->can(QStringLiteral("restaurant.create"))
                          && m_detail->order.status == OrderStatus::open;
    m_menuEditable = editable;
    for (const Product& product : m_menu) {
        // Both sides are optionals: a product without a category differs from any chosen one and
        // appears only under "Tout", where m_category is empty.
        if (m_category && product.categoryId != m_category)
            continue;
        MenuTileActions actions;
        // When the order can't be edited the actions stay empty, and the tile is still drawn. The
        // product is captured by value, so the tap doesn't depend on m_menu, which may be replaced
        // meanwhile.
        if (editable)
            actions = { .add = [this, product] { add(product, false); }, .addWithNote = [this, product] { add(product, true); } };
        auto* tile = new MenuTile(product, session, actions, m_grid);
        m_tileFlow->addWidget(tile);
        tile->show();
        m_tiles << tile;
    }
    m_menuStack->setCurrentWidget(m_tiles.isEmpty() ? m_menuEmpty : m_menuStack->widget(1));
}

void OrderPage::selectCategory(const std::optional<QString>& categoryId)
{
    // An empty value means all categories. The checked chip needs no separate update, since
    // redrawMenu creates the chips again from m_category.
    m_category = categoryId;
    redrawMenu();
}

void OrderPage::backToSearch()
{
    // The waiter types dishes into the menu's search: after a dialog, or when the ticket that held
    // the keyboard is drawn again, the keyboard is back there rather than nowhere.
    if (stillShown())
        m_search->setFocus(Qt::OtherFocusReason);
}

// Replaces the whole ticket panel with one built from m_detail, carrying over the keyboard focus
// and scroll position. m_detail must hold an order; redraw checks this before calling.
void OrderPage::redrawTicket()
{
    // The window's own focus, which stays while a dialog or another window is active.
    const QWidget* focused = window()->focusWidget();
    // Must be read before the old ticket is hidden, because hiding a widget that holds the focus
    // takes the focus away from it.
    const bool keyboardInTicket = m_ticket && focused && m_ticket->isAncestorOf(focused);
    // Where the list stood, and the lines it showed, so that the new one shows the line just added
    // or grown, else stays where it was.
    int scrolled = 0;
    QHash<QString, qint64> shown;
    if (m_ticket) {
        scrolled = m_ticket->lineList()->verticalScrollBar()->value();
        shown = m_ticket->quantities();
        // Hiding takes the old panel out of the layout at once. Its deletion waits for the event
        // loop, so a handler of that panel still running up the call stack returns to a live
        // object.
        m_ticket->hide();
        m_ticket->deleteLater();
    }
    m_ticket = new OrderTicket(*m_detail, m_context.currentSession(),
                               { .setQuantity =
                                     [this](const RestaurantOrderItem& line, qint64 quantity) {
                                         // These callbacks only write. The panel shows the new
                                         // state when the order query reports the change and
                                         // another ticket is built.
                                         const AppSession copy = m_context.requireSession();
                                         runGuarded(this, [&] {
                                             m_context.service<RestaurantService>().setPendingQuantity(copy, line.id, quantity);
                                         });
                                     },
                                 .serve =
                                     [this](const RestaurantOrderItem& line) {
                                         const AppSession copy = m_context.requireSession();
                                         runGuarded(this, [&] { m_context.service<RestaurantService>().markServed(copy, { line.id }); });
                                     },
                                 .cancel =
                                     [this](const RestaurantOrderItem& line) {
                                         const std::optional<QString> reason = promptText(
                                             this, ::tr(QStringLiteral("Annuler {a}"), { { QStringLiteral("a"), line.productNameSnapshot } }),
                                             QStringLiteral("Motif (transmis à la cuisine et au journal)"),
                                             { .ok = QStringLiteral("Annuler la ligne"), .destroys = true });
                                         if (!stillShown())
                                             return;
                                         // Done before the reason is looked at, so a declined
                                         // prompt also arms the pointer guard and returns the
                                         // keyboard.
                                         afterDialog();
                                         if (!reason)
                                             return;
                                         const AppSession copy = m_context.requireSession();
                                         runGuarded(this, [&] { m_context.service<RestaurantService>().cancelItem(copy, line.id, *reason); });
                                     },
                                 .send = [this] { send(); },
                                 .bill =
                                     [this] {
                                         // Billing may lead away from the order and destroy the
                                         // page; the pointer tells whether its members can still
                                         // be used.
                                         const QPointer<OrderPage> guard(this);
                                         billOrder(this, m_context, *m_detail);
                                         if (guard)
                                             afterDialog();
                                     } },
                               this);
    m_body->addWidget(m_ticket);
    m_ticket->show();
    // The first drawing shows the list from its top.
    std::optional<QString> added;
    // With the old quantities a=2, b=1 and the new a=2, b=1, c=1, line c counts 1 against 0 and is
    // chosen. Lowering a to 1 chooses nothing, so the scroll position is kept. If several lines
    // grew, the last one wins. On a first drawing every line with a quantity would look new, hence
    // the flag.
    if (m_ticketShown)
        for (const QString& id : m_ticket->lineIds())
            if (m_ticket->quantities().value(id) > shown.value(id, 0))
                added = id;
    m_ticketShown = true;
    // Once the page's layout has placed the new panel.
    QMetaObject::invokeMethod(
        m_ticket, [ticket = QPointer<OrderTicket>(m_ticket), added, scrolled] {
            // The call runs later from the event loop, by which time another redraw may have
            // replaced this ticket.
            if (ticket)
                ticket->showLine(added, scrolled);
        },
        Qt::QueuedConnection);
    if (keyboardInTicket)
        backToSearch();
}
