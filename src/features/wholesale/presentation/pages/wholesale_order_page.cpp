/*
 * Takes a wholesale order from customer to saved sale, keeping three things in step: the editor
 * rows in m_lines, the service's prices in m_priced and the widgets. A change of customer, line,
 * unit, quantity or price ends in reprice(), which stores new prices or an error text and passes
 * through showPriced() to refreshState(). Prices are matched to lines by index, so both lists must
 * keep the same order. The customer comes first: until one is chosen the scan field is disabled
 * and a product picked in the search is ignored. validate() reads the editors again for the draft
 * and empties the lines once the order is saved.
 */
#include "features/wholesale/presentation/pages/wholesale_order_page.h"

#include "features/wholesale/data/wholesale_service.h"
#include "features/wholesale/presentation/widgets/screen_helpers.h"
#include "features/wholesale/presentation/widgets/delivery_note_detail_dialog.h"
#include "features/wholesale/presentation/widgets/delivery_note_dialog.h"

#include "features/catalog/data/catalog_service.h"
#include "features/inventory/data/inventory_service.h"
#include "features/customers/data/customer_service.h"
#include "features/customers/presentation/widgets/customer_picker.h"
#include "features/catalog/presentation/widgets/product_search_field.h"
#include "features/sales/presentation/widgets/payment_dialog.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/input_bounds.h"
#include "core/utils/quantity.h"
#include "shared/inputs/business_inputs.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Reads the editors as they stand. With a packaging, the text counts packs, so "3" gives packs = 3
// and quantity is not set; without one, Qty reads it as a quantity. Unreadable text becomes 0
// instead of dropping the line, so the inputs keep the same indexes as m_lines. An empty price box
// leaves unitPrice unset.
WholesaleLineInput WholesaleOrderPage::Line::input(const AppSession* session) const
{
    WholesaleLineInput line { .productId = product.id };
    const QString typed = quantity->text().trimmed();
    if (pack) {
        bool ok = false;
        // Packs are whole numbers: "2.5" does not convert, ok turns false and the line goes out
        // with 0 packs.
        const qint64 packs = typed.toLongLong(&ok);
        line.packagingId = pack->id;
        line.packs = ok ? packs : 0;
    } else {
        line.quantity = Qty::parse(typed).value_or(0);
    }
    // A typed price that does not read is refused by the pricing, never dropped for the list's.
    if (!unitPrice->text().trimmed().isEmpty())
        line.unitPrice = parseMoney(session, unitPrice->text()).value_or(-1);
    return line;
}

WholesaleOrderPage::WholesaleOrderPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("wholesaleOrderPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* deliveries = new QPushButton(::tr(QStringLiteral("Livraisons")));
    deliveries->setIcon(appIcon(AppIconKind::truck, AppTheme::light().primary()));
    connect(deliveries, &QPushButton::clicked, this, [this] { m_context.navigation().go(QStringLiteral("/wholesale/deliveries")); });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);

    auto* customerRow = new QHBoxLayout;
    m_picker = new CustomerPicker(m_context, body);
    connect(m_picker, &CustomerPicker::customerChosen, this, &WholesaleOrderPage::selectCustomer);
    customerRow->addWidget(m_picker, 1);
    m_listHint = new QLabel(body);
    m_listHint->setObjectName(QStringLiteral("listHint"));
    customerRow->addWidget(m_listHint, 1);
    column->addLayout(customerRow);

    // Kept as a member because rebuildSearch() puts a new search field at its index 0 each time,
    // to the left of the scan field.
    m_searchRow = new QHBoxLayout;
    m_scan = new QLineEdit(body);
    m_scan->setObjectName(QStringLiteral("scanField"));
    m_scan->setPlaceholderText(::tr(QStringLiteral("Scanner un code (article ou colis)")));
    // Enter submits the code, whether it was typed by hand or sent by a scanner that ends its
    // input with Enter.
    connect(m_scan, &QLineEdit::returnPressed, this, [this] { scanCode(m_scan->text()); });
    m_searchRow->addWidget(m_scan, 1);
    column->addLayout(m_searchRow);

    // The order of the two pages matters: refreshState() picks them by number, 0 for the empty
    // state and 1 for the scrolled rows.
    m_stack = new QStackedWidget(body);
    m_empty = new EmptyState(AppIconKind::document, ::tr(QStringLiteral("Ajoutez des articles à la commande.")), nullptr, m_stack);
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    // This stretch must stay the last item, as it pushes the rows to the top and add() counts on
    // it when placing a new row.
    m_rows->addStretch(1);
    scroll->setWidget(rows);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(scroll);
    column->addWidget(m_stack, 1);

    m_errorLabel = new QLabel(body);
    m_errorLabel->setObjectName(QStringLiteral("pricingError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().error().name()));
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    auto* bottom = new QHBoxLayout;
    m_notes = new QLineEdit(body);
    m_notes->setPlaceholderText(::tr(QStringLiteral("Notes (conditions, référence client…)")));
    bottom->addWidget(m_notes, 1);
    m_total = new QLabel(body);
    m_total->setObjectName(QStringLiteral("orderTotal"));
    QFont bold = m_total->font();
    bold.setBold(true);
    m_total->setFont(bold);
    bottom->addWidget(m_total);
    m_validate = new QPushButton(::tr(QStringLiteral("Valider la commande")), body);
    m_validate->setProperty("variant", "filled");
    connect(m_validate, &QPushButton::clicked, this, &WholesaleOrderPage::validate);
    bottom->addWidget(m_validate);
    column->addLayout(bottom);

    layout->addWidget(new PageScaffold(::tr(QStringLiteral("Commande de gros")),
                                       ::tr(QStringLiteral("Prix de la grille du client, quantités en colis ou à l'unité, bon de livraison.")),
                                       { deliveries }, body, this));
    // Both calls need the widgets made above: the first inserts the search into m_searchRow, the
    // second writes to the hint, stack, error label, total and button.
    loadCatalogue();
    refreshState();
}

// Without a session there is no establishment to read products for, so the search is still built,
// but on an empty list.
void WholesaleOrderPage::loadCatalogue()
{
    const AppSession* session = signedInSession(m_context);
    if (!session) {
        rebuildSearch();
        return;
    }
    // If a call fails here, the pointer it was to fill stays null. rebuildSearch() and
    // packagingsOf() both take null as an empty list, so the page still opens.
    runGuarded(this, [&] {
        const QString shop = session->establishment.id;
        m_products = m_context.service<CatalogService>().watchProducts(shop, this, {}, false, activeProductsLimit);
        m_packagings = m_context.service<WholesaleService>().watchPackagings(this);
    });
    // Only the product query is connected. Packagings need no signal, since packagingsOf() reads
    // them from the query each time a line is added.
    if (m_products)
        connect(m_products, &WatchedQuery::resultsChanged, this, &WholesaleOrderPage::rebuildSearch);
    // Every customer, the inactive ones too, searched as the user types.
    m_picker->searchDatabase(true);
    rebuildSearch();
}

// Replaces the whole field instead of updating it, so text being typed in the old one is lost.
// Runs when the products change and after each added line.
void WholesaleOrderPage::rebuildSearch()
{
    m_active = m_products ? CatalogService::productsOf(*m_products) : std::vector<Product> {};
    // The old field may be the sender of the signal being handled, as choosing a product leads
    // through add() back to here, so it is deleted later and not at once. It is hidden meanwhile,
    // or two fields would stand side by side until the event loop runs.
    if (m_search) {
        m_search->hide();
        m_search->deleteLater();
    }
    m_search = new ProductSearchField(m_active, ::tr(QStringLiteral("Ajouter un article")),
                                      [](const Product& product) { return product.productType != QStringLiteral("service"); });
    m_search->setObjectName(QStringLiteral("productSearch"));
    if (const AppSession* session = signedInSession(m_context))
        m_search->setCatalogue(m_context.service<CatalogService>(), session->establishment.id);
    // Choosing from the search makes it the entry field again, even when no customer is set and
    // the product is not added.
    connect(m_search, &ProductSearchField::chosen, this, [this](const Product& product) {
        m_scanning = false;
        if (m_customer)
            add(product);
    });
    // The stretch of 2 against the scan field's 1 shares the row two thirds to one third.
    m_searchRow->insertWidget(0, m_search, 2);
}

// Keeps the order in which the service lists the packagings, because add() takes the first one
// when none is marked as default.
std::vector<ProductPackaging> WholesaleOrderPage::packagingsOf(const QString& productId) const
{
    std::vector<ProductPackaging> found;
    if (!m_packagings)
        return found;
    for (ProductPackaging& packaging : WholesaleService::packagingsOf(*m_packagings)) {
        if (packaging.productId == productId)
            found.push_back(std::move(packaging));
    }
    return found;
}

// The price list is fetched before anything is changed, so a failure leaves the former customer,
// list and prices together as they were.
void WholesaleOrderPage::selectCustomer(const Customer& customer)
{
    const std::optional<CustomerPriceList> prices =
        runGuarded(this, [&] { return m_context.service<WholesaleService>().priceListOf(customer.id); });
    if (!prices)
        return;
    m_customer = customer;
    // This may be empty for a customer without a list, and refreshState() then announces the
    // public price.
    m_list = prices->list;
    m_picker->setSelected(customer);
    // Lines already entered are kept and priced again for the new customer. This must come before
    // the focus call below, since it also enables the scan field and a disabled widget cannot take
    // the focus.
    reprice();
    // The customer known, the keyboard goes on to the articles.
    entryField()->setFocus(Qt::OtherFocusReason);
}

// Appends a line without looking for an earlier one, so adding the same product twice gives two
// lines. The unit editor, the slots and the row are set up around a local Line, which enters
// m_lines only when complete.
void WholesaleOrderPage::add(const Product& product, const std::optional<ProductPackaging>& pack)
{
    const AppSession* session = signedInSession(m_context);
    const std::vector<ProductPackaging> packagings = packagingsOf(product.id);
    // The packaging passed in wins, then the default one, then the first of the list; a product
    // with no packaging is sold by the unit. A scanned article code that brings no packaging
    // therefore starts in the default one too.
    std::optional<ProductPackaging> chosen = pack;
    if (!chosen && !packagings.empty()) {
        const auto preferred = std::find_if(packagings.begin(), packagings.end(),
                                            [](const ProductPackaging& packaging) { return packaging.isDefault; });
        chosen = preferred != packagings.end() ? *preferred : packagings.front();
    }

    Line line { .product = product, .pack = chosen };
    line.row = new QFrame;
    line.row->setProperty("role", "card");
    auto* layout = new QHBoxLayout(line.row);
    auto* texts = new QVBoxLayout;
    // The texts wrap and the total keeps the width of the largest amount, so that the unit,
    // quantity and price boxes never move under the mouse as the figures change.
    auto* name = new QLabel(product.name, line.row);
    name->setWordWrap(true);
    texts->addWidget(name);
    line.detail = new QLabel(line.row);
    line.detail->setWordWrap(true);
    line.detail->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
    texts->addWidget(line.detail);
    line.stock = new QLabel(line.row);
    line.stock->setObjectName(QStringLiteral("lineStock"));
    line.stock->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
    line.stock->setVisible(product.isStockable);
    // The stock is read once, when the line is added, and reprice() does not refresh it. If the
    // reading fails, the label stays empty and the line is added all the same.
    if (product.isStockable && session)
        runGuarded(this, [&] {
            InventoryService& inventory = m_context.service<InventoryService>();
            const qint64 held = inventory.balanceOf(inventory.defaultWarehouse(session->establishment.id).id, product.id);
            line.stock->setText(::tr(QStringLiteral("Stock : {a}"), { { QStringLiteral("a"), Qty::format(held) } }));
        });
    texts->addWidget(line.stock);
    layout->addLayout(texts, 2);
    line.unit = new QComboBox(line.row);
    line.unit->setToolTip(::tr(QStringLiteral("Unité")));
    // Entry 0 means no packaging, and packagings[k] sits at entry k + 1. The slot on
    // currentIndexChanged relies on this shift.
    line.unit->addItem(::tr(QStringLiteral("À l'unité")));
    for (const ProductPackaging& packaging : packagings)
        line.unit->addItem(::tr(QStringLiteral("{a} de {b}"), { { QStringLiteral("a"), packaging.name },
                                                               { QStringLiteral("b"), Qty::format(packaging.quantity) } }),
                           packaging.id);
    // Set before the signals are connected: the slot would otherwise run while the line is not yet
    // in m_lines.
    if (chosen)
        line.unit->setCurrentIndex(std::max(0, line.unit->findData(chosen->id)));
    // One width for every line's unit, so that the lines' boxes stand in columns.
    line.unit->setFixedWidth(170);
    layout->addWidget(line.unit);
    line.quantity = new QLineEdit(QStringLiteral("1"), line.row);
    line.quantity->setPlaceholderText(chosen ? ::tr(QStringLiteral("Colis")) : ::tr(QStringLiteral("Quantité")));
    line.quantity->setMaximumWidth(90);
    layout->addWidget(line.quantity);
    line.unitPrice = new QLineEdit(line.row);
    line.unitPrice->setToolTip(::tr(QStringLiteral("Prix unit.")));
    line.unitPrice->setMaximumWidth(110);
    // Without this right the box stays empty and disabled, so the line is sent without a price of
    // its own and the placeholder shows the one applied.
    line.unitPrice->setEnabled(session && session->can(QStringLiteral("wholesale.update")));
    layout->addWidget(line.unitPrice);
    line.total = new QLabel(QStringLiteral("—"), line.row);
    line.total->setFixedWidth(line.total->fontMetrics().horizontalAdvance(formatMoney(session, Bounds::maxAmount)) + 8);
    line.total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(line.total);
    auto* remove = new QToolButton(line.row);
    remove->setIcon(appIcon(AppIconKind::close, AppTheme::light().error()));
    layout->addWidget(remove);

    QWidget* row = line.row;
    // The slots find their line by its row widget, not by a stored index, because indexes shift:
    // of three lines, removing the first moves the third from index 2 to 1. A row that has left
    // the list gives -1, which both users of this lambda ignore.
    const auto indexOfRow = [this, row] {
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].row == row)
                return static_cast<int>(i);
        }
        return -1;
    };
    // packagings is captured by copy, so a choice still matches the entries of this combo box
    // after the watched query has changed.
    connect(line.unit, &QComboBox::currentIndexChanged, this, [this, indexOfRow, packagings](int choice) {
        const int at = indexOfRow();
        if (at < 0)
            return;
        Line& changed = m_lines[static_cast<std::size_t>(at)];
        // Undoes the shift of the entries: choice 2 takes packagings[1], choice 0 clears the
        // packaging. The quantity text is kept, so "3" units become 3 packs.
        changed.pack = choice > 0 ? std::optional<ProductPackaging>(packagings[static_cast<std::size_t>(choice - 1)]) : std::nullopt;
        changed.quantity->setPlaceholderText(changed.pack ? ::tr(QStringLiteral("Colis")) : ::tr(QStringLiteral("Quantité")));
        reprice();
    });
    // Each keystroke prices the whole order again, not just this line.
    connect(line.quantity, &QLineEdit::textChanged, this, &WholesaleOrderPage::reprice);
    connect(line.unitPrice, &QLineEdit::textChanged, this, &WholesaleOrderPage::reprice);
    connect(remove, &QToolButton::clicked, this, [this, indexOfRow] { removeLine(indexOfRow()); });

    // The count includes the stretch: with two rows it is 3, so the new row goes in at index 2,
    // just above the stretch.
    m_rows->insertWidget(m_rows->count() - 1, line.row);
    // The line has to be in the list before reprice(), which reads the editors through m_lines.
    m_lines.push_back(line);
    rebuildSearch();
    reprice();
    // The search just chosen from is made anew: the keyboard goes to the new one (or stays in the
    // scan field), ready for the next article.
    entryField()->setFocus(Qt::OtherFocusReason);
}

// The answer has two levels: an empty outer value means the lookup itself failed, an empty inner
// one that no article or packaging has this code. Only the second shows the notice for an unknown
// code.
void WholesaleOrderPage::scanCode(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    const AppSession* session = signedInSession(m_context);
    const auto found = runGuarded(this, [&] {
        return m_context.service<WholesaleService>().findByBarcode(session ? session->establishment.id : QString(), text.trimmed());
    });
    // Cleared whatever the outcome, so that the next scan is not appended to a failed code.
    // m_scanning is set just as early, which keeps the scan field as the entry field after an
    // unknown code.
    m_scan->clear();
    m_scanning = true;
    if (!found)
        return;
    if (!*found) {
        showNotice(this, ::tr(QStringLiteral("Code « {a} » inconnu."), { { QStringLiteral("a"), text } }),
                   { .kind = NoticeKind::error });
        return;
    }
    add((*found)->first, (*found)->second);
}

void WholesaleOrderPage::removeLine(int index)
{
    // Also catches the -1 given by indexOfRow when the row is already gone.
    if (index < 0 || index >= static_cast<int>(m_lines.size()))
        return;
    // The pointer is taken before erase() destroys the Line. The row is deleted later because the
    // call may come from the click of its own remove button; its editors are children and go with
    // it.
    QWidget* row = m_lines[static_cast<std::size_t>(index)].row;
    m_lines.erase(m_lines.begin() + index);
    row->hide();
    row->deleteLater();
    reprice();
}

// Sends all lines in one call, even when a single one has changed, and the results come back to be
// read by index.
void WholesaleOrderPage::reprice()
{
    // With nothing to price, old prices and an old error must both go, or the total and the
    // message would outlive the lines they were about.
    if (!m_customer || m_lines.empty()) {
        m_priced.clear();
        m_error.reset();
        showPriced();
        return;
    }
    const AppSession* session = signedInSession(m_context);
    std::vector<WholesaleLineInput> inputs;
    for (const Line& line : m_lines)
        inputs.push_back(line.input(session));
    // On failure m_priced keeps the last good prices, as the assignment never happens. m_error
    // then holds the validate button back, so an order cannot be confirmed on prices older than
    // its lines.
    try {
        m_priced = m_context.service<WholesaleService>().price(m_customer->id, inputs);
        m_error.reset();
    } catch (...) {
        QString text = guardedFailureText(std::current_exception());
        // Strips a leading exception name for display: "StateException: Prix invalide" becomes
        // "Prix invalide". Text without such a prefix is left alone.
        text.remove(QRegularExpression(QStringLiteral("^\\w*Exception: ")));
        m_error = text;
    }
    showPriced();
}

void WholesaleOrderPage::showPriced()
{
    const AppSession* session = signedInSession(m_context);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        // After a failed pricing m_priced may still describe earlier lines. With A and B priced
        // and A then removed, B at index 0 meets the result of A, the products differ, and B shows
        // a dash instead of another product's price.
        const bool priced = i < m_priced.size() && m_priced[i].product.id == line.product.id;
        if (!priced) {
            line.detail->clear();
            line.total->setText(QStringLiteral("—"));
            line.unitPrice->setPlaceholderText({});
            continue;
        }
        const PricedWholesaleLine& result = m_priced[i];
        QStringList parts { ::tr(QStringLiteral("{a} unités"), { { QStringLiteral("a"), Qty::format(result.quantity) } }) };
        // A tier that starts at 0 has no threshold worth showing, so it falls to the plain label
        // of its source.
        if (result.price.source == PriceSource::tier && result.price.tier && result.price.tier->minQuantity > 0)
            parts << ::tr(QStringLiteral("palier dès {a}"), { { QStringLiteral("a"), Qty::format(result.price.tier->minQuantity) } });
        else
            parts << ::tr(priceSourceLabel(result.price.source));
        if (result.nextTier)
            parts << ::tr(QStringLiteral("dès {a} : {b}"), { { QStringLiteral("a"), Qty::format(result.nextTier->minQuantity) },
                                                               { QStringLiteral("b"), formatMoney(session, result.nextTier->price) } });
        line.detail->setText(parts.join(QStringLiteral(" · ")));
        // The price goes into the placeholder and not the text. As text it would set off
        // textChanged and another reprice(), and input() would then send it as a typed price that
        // no longer follows the customer's list.
        line.unitPrice->setPlaceholderText(moneyInput(session, result.price.price));
        line.total->setText(formatMoney(session, result.total()));
    }
    refreshState();
}

// Works from the members alone and changes none of them, so it can be called after any change of
// state once the constructor has built the widgets.
void WholesaleOrderPage::refreshState()
{
    const AppSession* session = signedInSession(m_context);
    if (!m_customer)
        m_listHint->setText(::tr(QStringLiteral("Choisissez le client pour appliquer sa grille.")));
    else if (!m_list)
        m_listHint->setText(::tr(QStringLiteral("Aucune grille : prix public")));
    else {
        QString hint = ::tr(QStringLiteral("Grille « {a} »"), { { QStringLiteral("a"), m_list->name } });
        if (m_list->discountBp >= 1)
            hint += ::tr(QStringLiteral(" — remise {a} %"), { { QStringLiteral("a"), percentInput(m_list->discountBp) } });
        m_listHint->setText(hint);
    }
    m_scan->setEnabled(m_customer.has_value());
    m_stack->setCurrentIndex(m_lines.empty() ? 0 : 1);
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    // The sum runs over m_priced, so a line without a result adds nothing.
    qint64 total = 0;
    for (const PricedWholesaleLine& line : m_priced)
        total += line.total();
    m_total->setText(::tr(QStringLiteral("Total TTC  {a}"), { { QStringLiteral("a"), formatMoney(session, total) } }));
    // m_busy stops a second order while one is being recorded. The button also carries the page's
    // whole condition for ordering, which validate() reads back through isEnabled().
    m_validate->setEnabled(!m_busy && m_customer && !m_priced.empty() && !m_error && session
                           && session->can(QStringLiteral("wholesale.create")));
}

void WholesaleOrderPage::validate()
{
    // Also covers direct calls, which do not pass through the button and so would not be stopped
    // by its disabled state.
    if (!m_validate->isEnabled() || !m_customer)
        return;
    qint64 total = 0;
    for (const PricedWholesaleLine& line : m_priced)
        total += line.total();
    // The payment dialog runs its own event loop, during which the page can be destroyed; this
    // pointer then turns null.
    QPointer<WholesaleOrderPage> self(this);
    const AppSession* session = signedInSession(m_context);
    // Saved from the open payment dialog: a refusal shows over it and keeps the amounts typed.
    std::optional<CheckoutResult> result;
    askPayments(m_context, this, ::tr(QStringLiteral("Valider la commande")), total, true,
                [&](QWidget* payment, const std::vector<PaymentInput>& payments) {
                    if (!self || !m_customer)
                        return false;
                    WholesaleOrderDraft draft { .customerId = m_customer->id, .payments = payments, .notes = m_notes->text() };
                    // The draft carries the inputs read from the editors, as reprice() does, and
                    // not the amounts in m_priced.
                    for (const Line& line : m_lines)
                        draft.lines.push_back(line.input(session));
                    m_busy = true;
                    refreshState();
                    // The dialog is passed as parent so that a failure appears over it. The call
                    // gives back an empty result in that case, so m_busy is reset on both paths,
                    // and returning false leaves the dialog open for another try.
                    result = runGuarded(payment, [&] {
                        return m_context.service<WholesaleService>().createOrder(m_context.requireSession(), draft);
                    });
                    m_busy = false;
                    refreshState();
                    return result.has_value();
                });
    // No result means the dialog was left without a recorded order; the lines and notes then stay
    // as they are.
    if (!self || !result)
        return;
    // Taken from the end, so no index shifts. The removal of the last line makes reprice() clear
    // the prices and the error. The customer stays selected, for the next order and because
    // offerDeliveryNote() needs it.
    while (!m_lines.empty())
        removeLine(static_cast<int>(m_lines.size()) - 1);
    m_priced.clear();
    m_notes->clear();
    refreshState();
    // The question says the order is recorded itself: a notice would lie under it.
    if (session && session->can(QStringLiteral("wholesale.validate")))
        offerDeliveryNote(result->sale);
    else
        showNotice(this, ::tr(QStringLiteral("Commande enregistrée.")));
    // The next order starts in the field the last one was entered by, whatever dialog came
    // between: the scan field after a scanner, else the product search.
    if (self)
        entryField()->setFocus(Qt::OtherFocusReason);
}

void WholesaleOrderPage::offerDeliveryNote(const Sale& sale)
{
    // Checked after each dialog before a member is touched, as the page may be gone by the time
    // the dialog returns.
    QPointer<WholesaleOrderPage> self(this);
    if (!confirm(this, ::tr(QStringLiteral("Commande {a} enregistrée"), { { QStringLiteral("a"), sale.invoiceNumber } }),
                 ::tr(QStringLiteral("Préparer le bon de livraison maintenant ?")), ::tr(QStringLiteral("Préparer")), ConfirmDefault::ok)
        || !self || !m_customer)
        return;
    // The parent is the window and not the page: the dialog lives on the stack, and a page
    // destroyed while it is open would otherwise delete it as a child.
    DeliveryNoteDialog dialog(m_context, sale, *m_customer, window());
    if (dialog.exec() != QDialog::Accepted || !self || !dialog.note())
        return;
    DeliveryNoteDetailDialog detail(m_context, dialog.note()->id, window());
    detail.exec();
}

// Before the first rebuildSearch() there is no search field, so the scan field stands in. For the
// search, its inner line edit is returned, as that is what takes the typing.
QWidget* WholesaleOrderPage::entryField() const
{
    if (m_scanning || !m_search)
        return m_scan;
    return m_search->lineEdit();
}

QString WholesaleOrderPage::listHint() const { return m_listHint->text(); }
QString WholesaleOrderPage::errorText() const { return m_error.value_or(QString()); }
QString WholesaleOrderPage::totalText() const { return m_total->text(); }
bool WholesaleOrderPage::showsEmptyState() const { return m_stack->currentWidget() == m_empty; }
