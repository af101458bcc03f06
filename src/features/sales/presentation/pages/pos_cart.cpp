// The till's cart: its lines and quantities, the customer with his loyalty points, the global
// discount and the totals block.

#include "features/sales/presentation/pages/pos_page.h"

#include "features/inventory/data/product_units.h"
#include "features/loyalty/loyalty_service.h"
#include "features/sales/data/customer_balances.h"
#include "features/sales/domain/sale_calculator.h"
#include "features/sales/presentation/pages/pos_tap_target.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/pos_fullscreen.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/input_bounds.h"
#include "core/utils/quantity.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/layout_utils.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/prompt_number.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/standard_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Holds the minus sign and the amount of a line's discount together when the label wraps; with a
// plain space the sign could end one row and the figure start the next.
const QString nbsp = QStringLiteral("\u00A0");

} // namespace

// Redraws the cart from scratch, then brings the page's controls in line with it. Rows are rebuilt
// rather than updated because their handlers keep the position the line had when it was drawn:
// once a line is removed, older rows would act on the wrong one. A change to m_cart therefore has
// to be followed by this redraw.
void PosPage::showCart()
{
    // May be null: the return button tests it before asking for the right, and stays hidden
    // without a session.
    const AppSession* current = session();
    const AppTheme theme = AppTheme::light();
    const SaleTotals figures = totals();
    // The cart's lines once priced. They are read below with the cart's own index, so
    // effectiveLines() must give one entry per cart line, in the same order.
    const std::vector<CartLine> priced = effectiveLines();
    clearLayout(m_cartList);
    QWidget* parent = m_cartList->parentWidget();
    if (m_cart.empty()) {
        auto* empty = new EmptyState(AppIconKind::basket, QStringLiteral("Panier vide"), nullptr, parent);
        empty->setObjectName(QStringLiteral("emptyCart"));
        m_cartList->addWidget(empty, 1);
    }
    for (size_t i = 0; i < m_cart.size(); ++i) {
        const CartLine& line = m_cart[i];
        const int position = static_cast<int>(i);
        if (i > 0) {
            auto* divider = new QFrame(parent);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColor(theme.outlineVariant())));
            m_cartList->addWidget(divider);
        }
        auto* row = new PosTapTarget(parent);
        row->setObjectName(QStringLiteral("cartLine"));
        row->setMinimumHeight(52);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 4, 4, 4);
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel(line.name, row);
        name->setStyleSheet(QStringLiteral("font-weight: bold;"));
        texts->addWidget(name);
        auto* detail = new QLabel(formatMoney(current, priced[i].unitPrice) + QStringLiteral(" × ") + Qty::format(line.quantity), row);
        detail->setObjectName(QStringLiteral("cartLineDetail"));
        texts->addWidget(detail);
        // A pricer's word: its own text, else the discount it gave.
        const std::optional<LinePricing>& pricing = i < m_pricing.size() ? m_pricing[i] : std::nullopt;
        // The label wins over the amount: a line with a label and 500 off shows the label alone,
        // an unlabelled one shows the minus sign and the 500. A pricing with neither adds no row.
        if (pricing && (!pricing->label.isEmpty() || priced[i].discount > 0)) {
            auto* promo = new QLabel(pricing->label.isEmpty() ? QStringLiteral("−") + nbsp + formatMoney(current, priced[i].discount)
                                                              : pricing->label,
                                     row);
            promo->setObjectName(QStringLiteral("cartLinePricing"));
            promo->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(cssColor(AppTheme::brandOrange())));
            promo->setWordWrap(true);
            texts->addWidget(promo);
        }
        layout->addLayout(texts, 1);
        auto* minus = new QToolButton(row);
        minus->setObjectName(QStringLiteral("minusButton"));
        minus->setText(QStringLiteral("−"));
        // The button never takes the keyboard focus, so a click on it leaves the typing where it
        // was, in the search field for instance. The plus button does the same.
        minus->setFocusPolicy(Qt::NoFocus);
        connect(minus, &QToolButton::clicked, this, [this, position] { changeQuantity(position, -1000); });
        layout->addWidget(minus);
        auto* plus = new QToolButton(row);
        plus->setObjectName(QStringLiteral("plusButton"));
        plus->setText(QStringLiteral("+"));
        plus->setFocusPolicy(Qt::NoFocus);
        connect(plus, &QToolButton::clicked, this, [this, position] { changeQuantity(position, 1000); });
        layout->addWidget(plus);
        // The amount before discount; what a pricer took off is shown apart, under the quantity. A
        // line without computed figures shows 0 instead of reading past the end.
        const qint64 gross = i < figures.lines.size() ? figures.lines[i].gross : 0;
        auto* amount = new QLabel(formatMoney(current, gross), row);
        amount->setObjectName(QStringLiteral("cartLineGross"));
        amount->setMinimumWidth(90);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(amount);
        connect(row, &PosTapTarget::tapped, this, [this, position] {
            QPointer<PosPage> self(this);
            editQuantity(position);
            if (self)
                focusSearch();
        });
        m_cartList->addWidget(row);
        // Shown at once rather than by the layout's later call, so that the cart's height (and its
        // scrolling) counts every line as soon as it is drawn, the last one scanned included.
        row->show();
        // Turns the index to follow into the row just drawn for it, since the scrolling works on a
        // widget. An empty m_followLine equals no index.
        if (m_followLine == i)
            m_followRow = row;
    }
    // With no line to follow, the row of an earlier draw is forgotten. The index is then used up,
    // so that a later redraw, after a change of customer for example, does not scroll the cart
    // again.
    if (!m_followLine)
        m_followRow = nullptr;
    m_followLine.reset();
    // Once the cart is laid out (its height grown, or the same when a line only changed), its
    // scrolled area shows the line the cashier just added.
    if (m_followRow)
        QTimer::singleShot(0, this, &PosPage::followCartLine);
    // Pushes the rows to the top of the area. An empty cart needs none, as its placeholder already
    // takes the whole height.
    if (!m_cart.empty())
        m_cartList->addStretch(1);

    showTotals();
    showCustomer();
    const bool filled = !m_cart.empty();
    m_clear->setEnabled(filled);
    m_hold->setVisible(retailOn());
    m_hold->setEnabled(filled);
    // A checkout under way keeps the button off even if the cart is redrawn meanwhile, so the same
    // cart is not sent twice.
    m_checkout->setEnabled(filled && !m_checkingOut);
    m_discountRow->setEnabled(filled);
    m_heldButton->setVisible(retailOn());
    // Taking a return needs the retail features, an open session and the user's right, all three.
    m_returnButton->setVisible(retailOn() && current && current->can(QStringLiteral("retail.validate")));
    // The next sale's first line puts the last one away: its change and its detail window.
    if (filled) {
        m_lastSale->hide();
        if (m_saleDetail)
            m_saleDetail->close();
    }
    m_fullscreenButton->setVisible(retailOn());
    const bool full = m_context.posFullscreen().isOn();
    m_fullscreenButton->setToolTip(full ? ::tr(QStringLiteral("Quitter le plein écran (F11)"))
                                        : ::tr(QStringLiteral("Plein écran (F11)")));
    m_fullscreenButton->setIcon(appIcon(full ? AppIconKind::close : AppIconKind::openInNew, theme.primary()));
    // Sent last, so that listeners find the lines, totals and buttons already up to date.
    emit cartShown();
}

// Runs from the event loop after showCart, once the new rows have their place. Another redraw may
// have cleared the row in between, hence the test; the zero margins scroll no further than needed
// to show it.
void PosPage::followCartLine()
{
    if (m_followRow)
        m_cartScroll->ensureWidgetVisible(m_followRow, 0, 0);
}

// Shows the customer's name and, when they can be used, his points. showCart calls it on each
// redraw, and setCustomer once more when the balance has been read.
void PosPage::showCustomer()
{
    m_customerName->setText(m_customer ? m_customer->fullName : ::tr(QStringLiteral("Client comptoir")));
    // A balance that could not be read hides the points altogether, which is not the same as a
    // balance of 0.
    const bool points = m_customer && m_customerPoints && m_loyaltyEnabled;
    m_points->setVisible(points);
    m_pointsLink->setVisible(points);
    if (!points)
        return;
    // Shows what would be left after this sale: a balance of 300 with 120 points in use reads 180.
    // The stored balance itself is not touched here.
    m_points->setText(::tr(QStringLiteral("{a} points"),
                           { { QStringLiteral("a"), QString::number(*m_customerPoints - m_pointsUsed) } }));
    m_pointsLink->setText(m_pointsUsed < 1 ? ::tr(QStringLiteral("Utiliser")) : ::tr(QStringLiteral("Modifier")));
    // useLoyalty also returns at once on an empty cart, so the link is off in the same case.
    m_pointsLink->setEnabled(!m_cart.empty());
}

// Adds a signed step to one line's quantity. The position comes from a drawn row, so one outside
// the cart is ignored.
void PosPage::changeQuantity(int position, qint64 delta)
{
    if (position < 0 || position >= static_cast<int>(m_cart.size()))
        return;
    // The edit captures local variables by reference, so it relies on cartChanged running it
    // before returning.
    cartChanged([&] {
        CartLine& line = m_cart[static_cast<size_t>(position)];
        // A step down that would reach zero or less removes the line: with a step of -1000, a
        // quantity of 1000 or 400 goes, while 1500 becomes 500. No line is left with a quantity of
        // zero or below this way.
        if (delta < 0 && line.quantity <= -delta)
            m_cart.erase(m_cart.begin() + position);
        else
            line.quantity += delta;
    });
}

void PosPage::editQuantity(int position)
{
    if (position < 0 || position >= static_cast<int>(m_cart.size()))
        return;
    // Copied rather than referenced, because the prompt runs its own event loop and the cart's
    // storage must not be relied on across it.
    const CartLine line = m_cart[static_cast<size_t>(position)];
    QPointer<PosPage> self(this);
    // The typed text is checked against the product's unit, read once before the prompt opens.
    const std::optional<qint64> quantity =
        promptNumber(this, ::tr(QStringLiteral("Quantité — {a}"), { { QStringLiteral("a"), line.name } }), QStringLiteral("Quantité"),
                     [unit = productUnit(m_context.database(), line.productId)](const QString& text) {
                         return requireTypedQuantityIn(text, unit);
                     },
                     { .initial = Qty::format(line.quantity), .keyboard = Qt::ImhFormattedNumbersOnly });
    // The page may have been destroyed while the prompt was open, so self is tested before a
    // member is touched. No answer leaves the cart as it was.
    if (!self || !quantity)
        return;
    // The line is found again by its product: the cart cannot change under a modal dialog, but
    // the position is not trusted beyond it.
    const auto found = std::find_if(m_cart.begin(), m_cart.end(),
                                    [&](const CartLine& candidate) { return candidate.productId == line.productId; });
    if (found == m_cart.end())
        return;
    cartChanged([&] {
        // A quantity of zero is taken as a wish to remove the line.
        if (*quantity <= 0)
            m_cart.erase(found);
        else
            found->quantity = *quantity;
    });
    m_search->setFocus();
}

void PosPage::editDiscount()
{
    if (m_cart.empty())
        return;
    const Currency currency = currentCurrency(session());
    QPointer<PosPage> self(this);
    // A discount the sale cannot take (above what it is worth) is refused over the prompt, which
    // keeps the amount typed: the cart is never made free without a word.
    const std::optional<qint64> amount = promptNumber(
        this, QStringLiteral("Remise sur la vente"), ::tr(QStringLiteral("Montant ({a})"), { { QStringLiteral("a"), currency.symbol } }),
        [this](const QString& text) {
            const qint64 typed = requireTypedMoney(session(), text);
            // Called only for its exception; the result is dropped. The points already in use are
            // added first because both reductions share the same sale: on lines worth 10000 with
            // 2000 of points, a typed 9000 makes 11000 and is refused, while 8000 passes.
            saleCalculator.compute(effectiveLines(), addAmounts(typed, m_loyaltyValue));
            return typed;
        },
        { .keyboard = Qt::ImhFormattedNumbersOnly });
    if (!self || !amount)
        return;
    cartChanged([&] { m_globalDiscount = *amount; });
    m_search->setFocus();
}

// Lets the customer pay part of the cart with points. It needs a known customer, a running
// programme and a filled cart, and stores both the count and its value, which the discount prompt
// and the totals have to take together.
void PosPage::useLoyalty()
{
    if (!m_customer || !m_loyaltyEnabled || m_cart.empty())
        return;
    qint64 maximum = 0;
    try {
        const qint64 worth = linesTotal(m_globalDiscount);
        // The most points the cart can absorb, bounded by the balance: a worth of 4200 at 10 per
        // point gives 420, so a balance of 500 is cut to 420 and one of 300 stays whole. A point
        // value below 1 would make the division meaningless, so the maximum stays 0 and a positive
        // count is refused.
        if (m_pointValue >= 1)
            maximum = std::clamp<qint64>(m_customerPoints.value_or(0), 0, worth / m_pointValue);
    } catch (...) {
        return;
    }
    const qint64 available = m_customerPoints.value_or(0);
    QPointer<PosPage> self(this);
    qint64 value = 0;
    const std::optional<qint64> answer = promptNumber(
        this, ::tr(QStringLiteral("Utiliser des points ({a} disponibles)"), { { QStringLiteral("a"), QString::number(available) } }),
        ::tr(QStringLiteral("Points (1 point = {a}, minimum {b})"),
             { { QStringLiteral("a"), formatMoney(session(), m_pointValue) }, { QStringLiteral("b"), QString::number(m_minRedeem) } }),
        // The programme's own refusals (the minimum, the balance) are said over the prompt as well,
        // which keeps the typing; the value of the points accepted comes with them.
        [&, maximum, customerId = m_customer->id](const QString& text) {
            const qint64 typed = requireTypedCount(text, std::numeric_limits<qint64>::max() / 2);
            if (typed > maximum)
                throw ValidationException(::tr(QStringLiteral("Au plus {a} points sur ce panier."),
                                               { { QStringLiteral("a"), QString::number(maximum) } }));
            // Written through a reference so that the value of the accepted count outlives the
            // check. Zero skips the programme's rules, which lets the cashier withdraw points
            // already in use.
            value = typed > 0 ? m_context.service<LoyaltyService>().redemptionValue(customerId, typed) : 0;
            return typed;
        },
        { .initial = QString::number(maximum), .keyboard = Qt::ImhDigitsOnly });
    if (!self || !answer)
        return;
    const qint64 points = *answer;
    cartChanged([&] {
        // Count and value change together; an answer of 0 clears both.
        m_pointsUsed = std::max<qint64>(points, 0);
        m_loyaltyValue = points > 0 ? value : 0;
    });
}

void PosPage::pickCustomer()
{
    const AppSession* current = session();
    if (!current)
        return;
    QPointer<PosPage> self(this);
    // The three nested optionals answer separate questions: whether the guarded call gave a
    // result, whether a choice was made, and whether that choice is a customer. The first two
    // empty leave the sale as it is; only the last one empty sets the walk-in customer.
    if (TillCustomerChooser* chooser = hooks().customerChooser()) {
        // The customers area's choice: a search and, with the right, a new customer.
        const std::optional<std::optional<std::optional<Customer>>> chosen =
            runGuarded(this, [&] { return chooser->choose(tillContext(*current), m_customer); });
        if (!self || !chosen || !*chosen)
            return;
        setCustomer(**chosen);
        return;
    }
    std::vector<CustomerWithBalance> customers;
    try {
        // Used for a single read: the query has no parent, so the unique_ptr owns it and frees it
        // once the rows are copied out.
        std::unique_ptr<WatchedQuery> query(watchCustomerBalances(m_context.database(), current->establishment.id, nullptr));
        customers = customerBalancesOf(*query);
    } catch (...) {
        return;
    }
    StandardDialog dialog(::tr(QStringLiteral("Client")), this);
    dialog.setObjectName(QStringLiteral("customerChoiceDialog"));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("customerChoices"));
    list->setMinimumSize(360, 300);
    list->addItem(::tr(QStringLiteral("Client comptoir (aucun)")));
    for (const CustomerWithBalance& entry : customers) {
        QString text = entry.customer.fullName;
        // Only a positive balance is mentioned, since it is what the customer owes.
        if (entry.balance > 0)
            text += ::tr(QStringLiteral("  —  dû : {a}"), { { QStringLiteral("a"), formatMoney(current, entry.balance) } });
        list->addItem(text);
    }
    list->setCurrentRow(0);
    dialog.body()->addWidget(list);
    QPushButton* cancel = dialog.addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* choose = dialog.addButton(::tr(QStringLiteral("Choisir")), "filled", QStringLiteral("okButton"));
    choose->setDefault(true);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(choose, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted || !self)
        return;
    const int row = list->currentRow();
    // The list has one more entry than the vector, the walk-in customer at row 0, so row 3 is
    // customers[2]. No current row, which is -1, also means the walk-in customer. The list must
    // stay unsorted for this to hold.
    if (row <= 0)
        setCustomer(std::nullopt);
    else
        setCustomer(customers[static_cast<size_t>(row - 1)].customer);
    m_search->setFocus();
}

// Changes the customer and drops what belonged to the previous one. Points in use must go with
// him, or the sale would keep a reduction drawn on another balance.
void PosPage::setCustomer(const std::optional<Customer>& customer)
{
    m_customer = customer;
    m_customerPoints.reset();
    m_pointsUsed = 0;
    m_loyaltyValue = 0;
    // Drawn before the balance is read, so the totals lose the former points even if that reading
    // fails.
    showCart();
    if (!customer)
        return;
    try {
        m_customerPoints = m_context.service<LoyaltyService>().balance(customer->id);
    } catch (...) {
        return;  // the points stay unknown
    }
    // The balance alone does not alter the lines or the totals, so the customer block is all that
    // needs redrawing.
    showCustomer();
}

void PosPage::weighLast()
{
    const AppSession* current = session();
    if (!current)
        return;
    const TillContext till = tillContext(*current);
    std::shared_ptr<TillScale> ready;
    // The first scale that says it is ready is kept and the following ones are not asked. One
    // whose check fails counts as not ready, so the search goes on to the next.
    for (const std::shared_ptr<TillScale>& scale : hooks().scales())
        if (!ready && runGuarded(this, [&] { return scale->ready(till); }).value_or(false))
            ready = scale;
    if (!ready) {
        showNotice(this, ::tr(QStringLiteral("Aucune balance raccordée (Paramètres → Balance).")), { .kind = NoticeKind::info });
        return;
    }
    if (m_cart.empty())
        return;
    // The last line is found again by its product when the weight comes: the cart may have
    // changed meanwhile.
    const QString productId = m_cart.back().productId;
    weighWith(ready, [this, productId](qint64 weight) {
        const auto found = std::find_if(m_cart.begin(), m_cart.end(),
                                        [&](const CartLine& line) { return line.productId == productId; });
        // The weight replaces the quantity instead of adding to it; if the product has left the
        // cart, the weight is dropped.
        if (found != m_cart.end())
            cartChanged([&] { found->quantity = weight; });
    });
}

// Weighs in the background and hands the result to done. One weighing runs at a time: a request
// made during another is ignored and its done is never called. A failure is shown as a notice, and
// done is not called then either.
void PosPage::weighWith(const std::shared_ptr<TillScale>& scale, std::function<void(qint64 weight)> done)
{
    if (m_weighing)
        return;
    m_weighing = true;
    // The task holds its own shared pointer, which keeps the scale alive until the weighing ends.
    runInBackground(
        this, [scale] { return scale->weigh(); },
        [this, done = std::move(done)](qint64 weight) {
            // Released before done runs, and on failure too; otherwise no further weighing could
            // start.
            m_weighing = false;
            // A result below 1 is no usable weight and leaves the cart untouched.
            if (weight >= 1)
                done(weight);
        },
        [this](const QString& text) {
            m_weighing = false;
            showNotice(this, text, { .kind = NoticeKind::error });
        });
}

// Empties the sale in one edit. The discount, customer and points go with the lines, or they would
// carry over to the next customer's cart.
void PosPage::clearCart()
{
    cartChanged([this] {
        m_cart.clear();
        m_globalDiscount = 0;
        m_customer.reset();
        m_customerPoints.reset();
        m_pointsUsed = 0;
        m_loyaltyValue = 0;
    });
}
