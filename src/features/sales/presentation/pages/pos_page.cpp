// The till's state, layout and keys; the search, the cart, the totals and the till actions are
// in the pos_*.cpp files beside this one.

#include "features/sales/presentation/pages/pos_page.h"

#include "features/cash/data/cash_service.h"
#include "features/loyalty/loyalty_service.h"
#include "features/sales/presentation/pages/pos_tap_target.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/enabled_modules.h"
#include "core/providers/navigation_requests.h"
#include "core/providers/pos_fullscreen.h"
#include "core/security/app_session.h"
#include "core/security/session_notifier.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/run_guarded.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The returned button shows its icon alone, with the translated text as its tooltip. A caller that
// wants text beside the icon must change the button style, as the held-tickets button does.
QToolButton* iconButton(const QString& french, AppIconKind icon, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(appIcon(icon, AppTheme::light().primary()));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(::tr(french));
    button->setAutoRaise(true);
    // The till's buttons never take the keyboard from the search field.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Takes over `value`, which callers create without a parent: the row becomes its parent and
// deletes it. `label` is shown as given, so the caller translates it first. `labelOut` may be null
// and is written only for callers that restyle or reword the name later, such as the total and
// loyalty rows.
QWidget* totalsRow(const QString& label, QLabel* value, QLabel** labelOut, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* name = new QLabel(label, row);
    layout->addWidget(name, 1);
    value->setParent(row);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(value);
    if (labelOut)
        *labelOut = name;
    return row;
}

} // namespace

// The order counts. The modules are copied before followHeld() asks retailOn(), and the widgets
// exist before the follow methods write to them. keepSearchFocus() comes after the layout because
// it connects the buttons it finds at that moment.
PosPage::PosPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("posPage"));
    // `codes()` can still be empty here. The page then starts with no module on, and
    // followModules() fills the set at the next change.
    if (const auto& codes = context.enabledModules().codes())
        m_modules = *codes;
    buildLayout();
    bindKeys();
    followModules();
    followCash();
    followFavorites();
    followHeld();
    // The three fields are assigned only once `settings()` has returned, so a call that throws
    // leaves them all at their initial values.
    try {
        const LoyaltySettings settings = m_context.service<LoyaltyService>().settings();
        m_loyaltyEnabled = settings.enabled;
        m_pointValue = settings.pointValue;
        m_minRedeem = settings.minRedeem;
    } catch (...) {
        // Without readable settings the loyalty row stays hidden.
    }
    // buildLayout() sets the margin for the mode in force at construction, and this handler keeps
    // it right afterwards. The 12 and 16 must match the values there.
    connect(&context.posFullscreen(), &PosFullscreen::changed, this, [this] {
        const int margin = m_context.posFullscreen().isOn() ? 12 : 16;
        layout()->setContentsMargins(margin, margin, margin, margin);
        showCart();
    });
    // Called directly because the search field is already empty and will emit no `textChanged` to
    // start a first search. The hooks are then opened before anything asks the pricers for a
    // price.
    runSearch(QString());
    openHooks();
    repriceCart();
    showCart();
    keepSearchFocus();
    // Left to the next turn of the event loop, after the constructor has returned and the caller
    // has had a chance to place the page. With `this` as context, the call is dropped if the page
    // goes first.
    QTimer::singleShot(0, this, [this] { m_search->setFocus(); });
}

// Deleting the child widgets can move the focus, and that happens in the QWidget destructor, when
// the members of this class are already gone. The connection would last until the QObject
// destructor, so without this line the handler could run and read a dead `m_search`.
PosPage::~PosPage()
{
    disconnect(m_focusWatch);
}

// Points into the notifier's own optional, so the result holds only while that session does.
// Callers ask again each time and test for null rather than keep the pointer.
const AppSession* PosPage::session() const
{
    const std::optional<AppSession>& held = m_context.sessionNotifier().session();
    return held ? &*held : nullptr;
}

// Built anew for each round of hook calls, so that the hooks get the session and the modules as
// they stand then. `m_modules` must therefore be up to date before this is called.
TillContext PosPage::tillContext(const AppSession& session)
{
    return TillContext { .context = m_context, .session = session, .modules = m_modules, .screen = this };
}

TillHooks& PosPage::hooks() const
{
    return m_context.service<TillHooks>();
}

// Answers from the page's copy of the modules, which changes when followModules() receives the
// signal.
bool PosPage::retailOn() const
{
    return m_modules.contains(QStringLiteral("retail"));
}

// Builds the fixed frame of the page once: a left column that takes the spare width and a right
// panel of constant width. Widgets that depend on state start hidden or blank here, and the follow
// and show methods fill them in.
void PosPage::buildLayout()
{
    const AppTheme theme = AppTheme::light();
    auto* page = new QHBoxLayout(this);
    const int margin = m_context.posFullscreen().isOn() ? 12 : 16;
    page->setContentsMargins(margin, margin, margin, margin);
    page->setSpacing(16);

    auto* left = new QWidget(this);
    m_outer = new QVBoxLayout(left);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(10);
    page->addWidget(left, 1);

    // No open cash session: cash payments are blocked until the cashier opens one.
    m_noCash = new QFrame(left);
    m_noCash->setObjectName(QStringLiteral("noCashSession"));
    m_noCash->setProperty("role", "card");
    auto* noCash = new QHBoxLayout(m_noCash);
    auto* noCashIcon = new QLabel(m_noCash);
    noCashIcon->setPixmap(appIcon(AppIconKind::infoCircle, AppTheme::brandOrange()).pixmap(22, 22));
    noCash->addWidget(noCashIcon);
    auto* noCashText =
        new QLabel(::tr(QStringLiteral("Aucune session de caisse ouverte : les paiements en espèces sont bloqués.")), m_noCash);
    noCashText->setWordWrap(true);
    noCash->addWidget(noCashText, 1);
    auto* openCash = new QPushButton(::tr(QStringLiteral("Ouvrir la caisse")), m_noCash);
    openCash->setObjectName(QStringLiteral("openCashButton"));
    connect(openCash, &QPushButton::clicked, this, [this] { m_context.navigation().go(QStringLiteral("/cash")); });
    noCash->addWidget(openCash);
    // Hidden until followCash() has read the cash sessions, so the warning does not flash up on a
    // till whose cash is open. It also stays hidden when nobody is signed in.
    m_noCash->setVisible(false);
    m_outer->addWidget(m_noCash);

    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(left);
    m_search->setObjectName(QStringLiteral("posSearch"));
    m_search->setPlaceholderText(::tr(QStringLiteral("Scanner un code-barres ou rechercher un produit (Entrée pour ajouter)")));
    m_search->addAction(appIcon(AppIconKind::search, theme.primary()), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    // Fires for changes made by code as well as for typing, so clearing a field that held text
    // also runs a search.
    connect(m_search, &QLineEdit::textChanged, this, &PosPage::runSearch);
    connect(m_search, &QLineEdit::returnPressed, this, &PosPage::submitSearch);
    searchRow->addWidget(m_search, 1);
    m_heldButton = iconButton(QStringLiteral("Tickets en attente (F7)"), AppIconKind::receipt,
                              QStringLiteral("heldTicketsButton"), left);
    m_heldButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_heldButton, &QToolButton::clicked, this, &PosPage::showHeld);
    searchRow->addWidget(m_heldButton);
    m_returnButton = iconButton(QStringLiteral("Retour client (F8)"), AppIconKind::returnForm,
                                QStringLiteral("customerReturnButton"), left);
    connect(m_returnButton, &QToolButton::clicked, this, &PosPage::customerReturn);
    searchRow->addWidget(m_returnButton);
    m_fullscreenButton = iconButton(QStringLiteral("Plein écran (F11)"), AppIconKind::openInNew,
                                    QStringLiteral("fullscreenButton"), left);
    connect(m_fullscreenButton, &QToolButton::clicked, this, &PosPage::toggleFullscreen);
    searchRow->addWidget(m_fullscreenButton);
    m_shortcutsButton = iconButton(QStringLiteral("Raccourcis clavier"), AppIconKind::checklist,
                                   QStringLiteral("shortcutsButton"), left);
    connect(m_shortcutsButton, &QToolButton::clicked, this, &PosPage::showShortcuts);
    searchRow->addWidget(m_shortcutsButton);
    m_outer->addLayout(searchRow);

    auto* favoritesScroll = new QScrollArea(left);
    favoritesScroll->setObjectName(QStringLiteral("favoritesArea"));
    favoritesScroll->setWidgetResizable(true);
    favoritesScroll->setFrameShape(QFrame::NoFrame);
    favoritesScroll->setMaximumHeight(112);
    auto* favorites = new QWidget;
    // The layout goes onto the content widget before `setWidget()`, as QScrollArea requires for
    // the content to be shown. `setWidget()` also takes ownership, which is why the widget is
    // created without a parent. The results and cart areas follow the same order.
    m_favoritesFlow = new FlowLayout(favorites, 6);
    favoritesScroll->setWidget(favorites);
    m_favoritesArea = favoritesScroll;
    m_favoritesArea->setVisible(false);
    m_outer->addWidget(m_favoritesArea);

    m_resultsEmpty = new EmptyState(AppIconKind::search, QStringLiteral("Aucun produit trouvé."), nullptr, left);
    m_resultsEmpty->setObjectName(QStringLiteral("noProductFound"));
    // The message and the results area have the same stretch, so whichever of them is shown alone
    // fills the rest of the column.
    m_outer->addWidget(m_resultsEmpty, 1);
    auto* resultsScroll = new QScrollArea(left);
    resultsScroll->setObjectName(QStringLiteral("resultsArea"));
    resultsScroll->setWidgetResizable(true);
    resultsScroll->setFrameShape(QFrame::NoFrame);
    auto* results = new QWidget;
    m_resultsFlow = new FlowLayout(results, 8);
    resultsScroll->setWidget(results);
    m_resultsArea = resultsScroll;
    m_outer->addWidget(m_resultsArea, 1);

    // The right panel: customer, cart, totals, actions.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("posPanel"));
    panel->setProperty("role", "card");
    panel->setFixedWidth(420);
    // What the panel says of the sale just recorded is shown over the panel itself, beside the
    // sale's detail drawn over the results, never over that detail's totals.
    markNoticeOverlay(panel);
    auto* right = new QVBoxLayout(panel);
    right->setSpacing(8);
    page->addWidget(panel);

    auto* customerRow = new QHBoxLayout;
    auto* personIcon = new QLabel(panel);
    personIcon->setPixmap(appIcon(AppIconKind::person, theme.primary()).pixmap(22, 22));
    customerRow->addWidget(personIcon);
    auto* customerTexts = new QVBoxLayout;
    m_customerName = new QLabel(panel);
    m_customerName->setObjectName(QStringLiteral("posCustomer"));
    m_customerName->setStyleSheet(QStringLiteral("font-weight: bold;"));
    customerTexts->addWidget(m_customerName);
    auto* pointsRow = new QHBoxLayout;
    m_points = new QLabel(panel);
    m_points->setObjectName(QStringLiteral("posPoints"));
    pointsRow->addWidget(m_points);
    m_pointsLink = new QPushButton(panel);
    m_pointsLink->setObjectName(QStringLiteral("usePointsButton"));
    m_pointsLink->setProperty("variant", "text");
    connect(m_pointsLink, &QPushButton::clicked, this, &PosPage::useLoyalty);
    pointsRow->addWidget(m_pointsLink);
    pointsRow->addStretch(1);
    customerTexts->addLayout(pointsRow);
    customerRow->addLayout(customerTexts, 1);
    auto* change = new QPushButton(::tr(QStringLiteral("Changer (F4)")), panel);
    change->setObjectName(QStringLiteral("changeCustomerButton"));
    change->setProperty("variant", "text");
    connect(change, &QPushButton::clicked, this, &PosPage::pickCustomer);
    customerRow->addWidget(change);
    right->addLayout(customerRow);

    // The sale just recorded and the change to hand back, in the cashier's sight until the next
    // sale starts.
    m_lastSale = new QLabel(panel);
    m_lastSale->setObjectName(QStringLiteral("lastSale"));
    m_lastSale->setWordWrap(true);
    m_lastSale->setAlignment(Qt::AlignCenter);
    m_lastSale->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px; padding: 8px; border-radius: 8px;"
                                             " background: %1; color: %2;")
                                  .arg(cssColor(theme.primaryContainer()), cssColor(theme.onPrimaryContainer())));
    m_lastSale->hide();
    right->addWidget(m_lastSale);

    auto* cartScroll = new QScrollArea(panel);
    cartScroll->setObjectName(QStringLiteral("cartArea"));
    cartScroll->setWidgetResizable(true);
    cartScroll->setFrameShape(QFrame::NoFrame);
    auto* cart = new QWidget;
    m_cartList = new QVBoxLayout(cart);
    m_cartList->setContentsMargins(0, 0, 4, 0);
    m_cartList->setSpacing(2);
    cartScroll->setWidget(cart);
    right->addWidget(cartScroll, 1);
    m_cartScroll = cartScroll;
    // The cart grows after it was drawn: the line followed is brought into sight again then.
    connect(cartScroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &PosPage::followCartLine);

    m_gross = new QLabel;
    m_gross->setObjectName(QStringLiteral("posGross"));
    right->addWidget(totalsRow(::tr(QStringLiteral("Sous-total")), m_gross, nullptr, panel));
    // Built by hand rather than by totalsRow() because the whole row has to react to a tap. It
    // opens the same discount editor as F9.
    m_discountRow = new PosTapTarget(panel);
    m_discountRow->setObjectName(QStringLiteral("discountRow"));
    auto* discountLayout = new QHBoxLayout(m_discountRow);
    discountLayout->setContentsMargins(0, 2, 0, 2);
    discountLayout->addWidget(new QLabel(::tr(QStringLiteral("Remises")), m_discountRow), 1);
    m_discount = new QLabel(m_discountRow);
    m_discount->setObjectName(QStringLiteral("posDiscount"));
    discountLayout->addWidget(m_discount);
    m_discountRow->setMinimumHeight(26);
    m_discountRow->setToolTip(::tr(QStringLiteral("Remise sur la vente")));
    connect(m_discountRow, &PosTapTarget::tapped, this, &PosPage::editDiscount);
    right->addWidget(m_discountRow);
    m_loyalty = new QLabel;
    m_loyalty->setObjectName(QStringLiteral("posLoyalty"));
    // The name is left blank and its label kept in `m_loyaltyLabel`, so that the wording can be
    // set later along with the value.
    m_loyaltyRow = totalsRow(QString(), m_loyalty, &m_loyaltyLabel, panel);
    right->addWidget(m_loyaltyRow);
    m_tax = new QLabel;
    m_tax->setObjectName(QStringLiteral("posTax"));
    right->addWidget(totalsRow(::tr(QStringLiteral("dont taxes")), m_tax, nullptr, panel));
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("posTotal"));
    m_total->setStyleSheet(QStringLiteral("font-weight: 900; font-size: 22px; color: %1;").arg(cssColor(theme.primary())));
    QLabel* totalName = nullptr;
    right->addWidget(totalsRow(::tr(QStringLiteral("TOTAL")), m_total, &totalName, panel));
    totalName->setStyleSheet(QStringLiteral("font-weight: 900; font-size: 22px;"));

    auto* actions = new QHBoxLayout;
    m_clear = new QPushButton(::tr(QStringLiteral("Vider")), panel);
    m_clear->setObjectName(QStringLiteral("clearCartButton"));
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // One click on a full cart would lose every line scanned: asked first.
        QPointer<PosPage> self(this);
        // The page may be destroyed while the question is open, so `self` is tested after the
        // answer and before any member is touched. An empty cart skips the question but still goes
        // on to the reset below, which drops a discount or points left without lines.
        if (!m_cart.empty()
            && (!confirm(this, QStringLiteral("Vider le panier"), QStringLiteral("Retirer toutes les lignes du panier ?"),
                         QStringLiteral("Vider"))
                || !self))
            return;
        // The discount and the points belong to the sale, so they go with its lines; left in
        // place, they would carry over to the next customer. Passing through cartChanged() also
        // drops the held ticket, prices again and redraws.
        cartChanged([this] {
            m_cart.clear();
            m_globalDiscount = 0;
            m_pointsUsed = 0;
            m_loyaltyValue = 0;
        });
    });
    actions->addWidget(m_clear);
    m_hold = new QPushButton(::tr(QStringLiteral("Attente")), panel);
    m_hold->setObjectName(QStringLiteral("holdButton"));
    connect(m_hold, &QPushButton::clicked, this, &PosPage::hold);
    actions->addWidget(m_hold);
    m_checkout = new QPushButton(::tr(QStringLiteral("Encaisser (F12)")), panel);
    m_checkout->setObjectName(QStringLiteral("checkoutButton"));
    m_checkout->setProperty("variant", "filled");
    m_checkout->setIcon(appIcon(AppIconKind::payments, theme.onPrimary()));
    m_checkout->setMinimumHeight(44);
    connect(m_checkout, &QPushButton::clicked, this, &PosPage::checkout);
    actions->addWidget(m_checkout, 1);
    right->addLayout(actions);
    // These get the no-focus policy that iconButton() gives the tool buttons. A push button
    // holding the focus would take a Space as a click, and one with auto-default inside a dialog
    // would answer Enter, the key that submits the search.
    for (QPushButton* button : {m_clear, m_hold, m_checkout, m_pointsLink, change, openCash}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
    }
    // A scroll area accepts the focus on a click by default, so touching the blank space between
    // products would take the keyboard from the search field.
    for (QScrollArea* area : {favoritesScroll, resultsScroll, cartScroll})
        area->setFocusPolicy(Qt::NoFocus);
}

// Most keys call the same methods as the buttons, so a change to one of those methods affects
// both. F5 and F10 have no button in buildLayout().
void PosPage::bindKeys()
{
    const auto bind = [this](QKeySequence key, std::function<void()> action) {
        // Wherever the focus is inside the till; dialogs are windows of their own and keep theirs.
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The action may open a dialog and return long after the key was pressed, when the page
        // may be gone. `self` is therefore checked before the keyboard is taken back.
        connect(shortcut, &QShortcut::activated, this, [this, action = std::move(action)] {
            QPointer<PosPage> self(this);
            action();
            if (self)
                takeKeyboardBack();
        });
    };
    // Selecting the text lets the next scan or typed word replace the old search instead of being
    // added to it.
    bind(Qt::Key_F2, [this] { m_search->setFocus(); m_search->selectAll(); });
    bind(Qt::Key_F4, [this] { pickCustomer(); });
    bind(Qt::Key_F5, [this] { weighLast(); });
    bind(Qt::Key_F6, [this] { hold(); });
    bind(Qt::Key_F7, [this] { showHeld(); });
    bind(Qt::Key_F8, [this] { customerReturn(); });
    bind(Qt::Key_F9, [this] { editDiscount(); });
    bind(Qt::Key_F10, [this] { openDrawer(); });
    bind(Qt::Key_F11, [this] { toggleFullscreen(); });
    bind(Qt::Key_F12, [this] { checkout(); });
    // `clear()` emits `textChanged` only if the field held text. The direct search makes Escape
    // bring back the starting results on an empty field too. The cart is not touched.
    bind(Qt::Key_Escape, [this] {
        m_search->clear();
        runSearch(QString());
        m_search->setFocus();
    });
}

// Works in two ways: a watch on every focus change in the application, and a click handler on each
// button that exists when this runs. Buttons created later depend on the watch alone. The click
// handlers are connected after those of buildLayout(), so for those buttons the action runs first
// and the focus returns afterwards.
void PosPage::keepSearchFocus()
{
    // A click on a button or a cart line, a redrawn line that held the focus, a dialog or a notice
    // that closed: once the events of the moment ran, a focus lost inside the till, or gone to a
    // control of the till other than the search field, comes back to the search field.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A null `now` goes on to the check below, since it can mean that the focused widget was
        // deleted. A widget outside the till is left alone.
        if (now == m_search || (now && !isAncestorOf(now)))
            return;
        // The focus may move again before the timer runs, so everything is read afresh. If a
        // dialog has opened meanwhile, the active window is no longer the till's and the dialog
        // keeps its keyboard.
        QTimer::singleShot(0, this, [this] {
            QWidget* focused = QApplication::focusWidget();
            if (!isVisible() || QApplication::activeWindow() != window() || focused == m_search)
                return;
            if (!focused || isAncestorOf(focused))
                focusSearch();
        });
    });
    // Every click on a button of the till leaves the keyboard in the search field.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::clicked, this, &PosPage::focusSearch);
}

void PosPage::takeKeyboardBack()
{
    // Dialogs opened from one another (the customer chooser, then a new customer) leave, once all
    // closed, no window active under some window managers: the till takes the activation back, so
    // that the next scan and the next function key reach it.
    if (isVisible() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()
        && QApplication::activeWindow() != window())
        window()->activateWindow();
    // Called even when the window was not activated: Qt then remembers the search field as the
    // window's focus widget and gives it the keyboard when the window becomes active.
    focusSearch();
}

// The reason passed matters: QLineEdit selects all its text when focused by Tab or by a shortcut,
// but not for this one. A half-typed search therefore stays, and the next character is added to
// it.
void PosPage::focusSearch()
{
    if (!m_search->hasFocus())
        m_search->setFocus(Qt::OtherFocusReason);
}

// Reached when the focused child ignores a key and Qt passes it up. A "7" pressed while another
// control of the till has the focus is handed to the search field, so the first character of a
// scan is not lost. Enter is tested by its key code because its text is not printable.
void PosPage::keyPressEvent(QKeyEvent* event)
{
    // The search field passes on what it does not use itself (its Enter, for one): left alone.
    const bool typing = !event->text().isEmpty() && event->text().front().isPrint();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // `m_forwardingKey` prevents endless recursion: the field ignores some keys, Enter among them,
    // and Qt then sends the forwarded event back up to this method. Combinations with Ctrl or Alt
    // are commands rather than text and are not forwarded.
    if (m_forwardingKey || m_search->hasFocus() || !(typing || enter)
        || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_search->setFocus(Qt::OtherFocusReason);
    // A separate event is sent because the original is still being delivered. `sendEvent()`
    // returns only once the field has handled it, so a copy on the stack is enough.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<ushort>(event->count()));
    m_forwardingKey = true;
    QCoreApplication::sendEvent(m_search, &copy);
    m_forwardingKey = false;
    // Marks the original as used, so that it does not climb on to the parents of the page.
    event->accept();
}

// The set is replaced first because retailOn() and tillContext() read it in the calls that follow.
// Hooks are opened before the cart is priced, and the drawing comes last so that it shows the new
// prices.
void PosPage::followModules()
{
    connect(&m_context.enabledModules(), &EnabledModules::changed, this, [this] {
        // Modules that are not known count as none on.
        m_modules = m_context.enabledModules().codes().value_or(QSet<QString>());
        followFavorites();
        followHeld();
        // A hook that depends on its module loads again for the modules now on.
        openHooks();
        repriceCart();
        showResults();
        showCart();
    });
}

void PosPage::followCash()
{
    const AppSession* current = session();
    if (!current)
        return;
    try {
        m_cashQuery = m_context.service<CashService>().watchOpenSession(*current, this);
    } catch (...) {
        return;  // the warning stays hidden: the checkout refuses cash by itself
    }
    // Run at once for the present state, then at each change of the query's results.
    const auto show = [this] { m_noCash->setVisible(!CashService::openSessionOf(*m_cashQuery)); };
    connect(m_cashQuery, &WatchedQuery::resultsChanged, this, show);
    show();
}

// May be called again at any time: it starts the watch when the retail module is on, keeps a watch
// already running, and ends it when the module goes off or no session is left.
void PosPage::followHeld()
{
    const AppSession* current = session();
    if (!retailOn() || !current) {
        // Deleting the query also ends its connection, so no late result can write the count back.
        // The pointer must be nulled as well, because the next call takes a non-null one for a
        // running watch.
        delete m_heldQuery;
        m_heldQuery = nullptr;
        m_heldButton->setText(QString());
        return;
    }
    if (m_heldQuery)
        return;
    try {
        m_heldQuery = hooks().counter().watchHeld(tillContext(*current), this);
    } catch (...) {
        return;
    }
    // `watchHeld()` may give no query at all; the button then stays without a count.
    if (!m_heldQuery)
        return;
    // The number of held tickets beside the button, when there is at least one.
    const auto show = [this] {
        // Three held tickets show "3"; none gives an empty text rather than a "0".
        const qsizetype held = m_heldQuery->rows().size();
        m_heldButton->setText(held > 0 ? QString::number(held) : QString());
    };
    connect(m_heldQuery, &WatchedQuery::resultsChanged, this, show);
    show();
}

// Wraps a change to the cart with the steps that must follow it. `m_pricing` is matched to the
// cart lines by position, so after a line is added or removed it is out of step until
// repriceCart() has run. Drawing before that could show one line's price on another.
void PosPage::cartChanged(const std::function<void()>& change)
{
    change();
    // A cart emptied is no longer the held ticket it was taken up from.
    if (m_cart.empty())
        m_heldTicketId.reset();
    repriceCart();
    showCart();
}

// Each hook is opened in a guarded call of its own, so one that fails does not keep the others
// from opening. This runs again at each change of modules, so `open()` must bear being called more
// than once on the same object.
void PosPage::openHooks()
{
    const AppSession* current = session();
    if (!current)
        return;
    const TillContext till = tillContext(*current);
    for (const std::shared_ptr<CartPricer>& pricer : hooks().cartPricers())
        runGuarded(this, [&] { pricer->open(till); });
    for (const std::shared_ptr<TillScale>& scale : hooks().scales())
        runGuarded(this, [&] { scale->open(till); });
}

void PosPage::repriceCart()
{
    // Cleared before the early return, so that an emptied cart or an ended session keeps no old
    // prices or notes. On leaving, `m_pricing` is either empty or exactly as long as the cart.
    m_pricing.clear();
    m_pricingNotes.clear();
    const AppSession* current = session();
    if (!current || m_cart.empty() || hooks().cartPricers().empty())
        return;
    const TillContext till = tillContext(*current);
    // Each pricer sees the lines as those before it left them; a later word on a line replaces
    // the earlier one field by field, and a pricer that fails changes nothing.
    m_pricing.resize(m_cart.size());
    for (const std::shared_ptr<CartPricer>& pricer : hooks().cartPricers()) {
        // Computed inside the loop, since the previous pricer's word may have changed what the
        // next one must see. The order of the pricers therefore affects the result.
        const std::vector<CartLine> lines = effectiveLines();
        const std::optional<CartPricing> priced = runGuarded(this, [&] { return pricer->price(till, lines); });
        if (!priced)
            continue;
        // Bounded by both sizes: a pricer that returns two lines for a cart of five leaves the
        // last three as they were, and any lines beyond the cart are ignored.
        for (size_t i = 0; i < priced->lines.size() && i < m_pricing.size(); ++i) {
            const std::optional<LinePricing>& word = priced->lines[i];
            if (!word)
                continue;
            // Creates the entry at the first word on a line and reuses it after that. If one
            // pricer sets a unit price of 900 and a label, and the next only a discount of 50, the
            // line ends with all three.
            LinePricing& kept = m_pricing[i] ? *m_pricing[i] : m_pricing[i].emplace();
            // A negative price becomes 0, so -200 is kept as 0. An explicit 0 does replace an
            // earlier price, whereas an absent one leaves it in place.
            if (word->unitPrice)
                kept.unitPrice = std::max<qint64>(0, *word->unitPrice);
            if (word->discount)
                kept.discount = std::max<qint64>(0, *word->discount);
            // An empty label means no opinion, so a pricer cannot erase the label set by an
            // earlier one.
            if (!word->label.isEmpty())
                kept.label = word->label;
        }
        // Blank notes are dropped, and a note given by two pricers is kept once. The comparison is
        // on the exact text, so notes that differ by a space both stay.
        for (const QString& note : priced->notes)
            if (!note.trimmed().isEmpty() && !m_pricingNotes.contains(note))
                m_pricingNotes << note;
    }
}
