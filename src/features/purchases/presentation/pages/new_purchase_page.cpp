/*
 * Lets the user compose a purchase order: products found by typing or scanning become editable
 * lines, saved with a supplier and, if permitted, received into stock at once. m_lines holds the
 * chosen products with pointers to their editors, and typed quantities and costs live only in
 * those editors, which showLines rebuilds when a line is added or removed. An edit runs
 * refreshTotals, which reads the lines through inputs; submit reads them the same way before
 * calling the purchase service. Searches run in the background and are numbered, so that an
 * outdated answer is dropped.
 */
#include "features/purchases/presentation/pages/new_purchase_page.h"

#include "features/catalog/data/catalog_service.h"
#include "features/catalog/presentation/widgets/no_product_notice.h"
#include "features/inventory/data/product_units.h"
#include "features/purchases/data/purchase_service.h"
#include "features/purchases/presentation/widgets/purchase_detail_dialog.h"
#include "features/suppliers/data/supplier_service.h"
#include "features/suppliers/presentation/widgets/supplier_form.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/utils/input_bounds.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"
#include "shared/inputs/business_inputs.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/standard_dialog.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame* card(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setProperty("role", "card");
    return frame;
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", "fieldLabel");
    return label;
}

} // namespace

// Writes an amount as plain text for the cost field, without symbol or grouping. With two decimals
// 123405 becomes 1234,05: the remainder 5 is padded to the currency's number of decimals, or it
// would read as 1234,5. A currency without decimals gets no comma. The sign is set apart first
// because the whole part of -50 is 0, which would lose it; the result is -0,50.
QString NewPurchasePage::costText(qint64 amountMinor, const Currency& currency)
{
    qint64 scale = 1;
    for (int i = 0; i < currency.decimals; ++i)
        scale *= 10;
    const bool negative = amountMinor < 0;
    const qint64 magnitude = negative ? -amountMinor : amountMinor;
    QString text = QString::number(magnitude / scale);
    if (currency.decimals > 0)
        text += QLatin1Char(',') + QStringLiteral("%1").arg(magnitude % scale, currency.decimals, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

NewPurchasePage::NewPurchasePage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_currency(currentCurrency(context.currentSession()))
{
    setObjectName(QStringLiteral("newPurchasePage"));
    connect(this, &NewPurchasePage::navigationRequested, &context.navigation(), &NavigationRequests::go);
    const AppSession* session = context.currentSession();
    // Read once for the life of the page. Without this permission the receive box is not created,
    // and submit saves the order without receiving it.
    m_canValidate = session && session->can(QStringLiteral("purchases.validate"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* cancel = new QPushButton(::tr(QStringLiteral("Annuler")));
    cancel->setObjectName(QStringLiteral("cancelPurchaseButton"));
    connect(cancel, &QPushButton::clicked, this, &NewPurchasePage::cancel);

    auto* body = new QWidget;
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(16);
    auto* main = new QVBoxLayout;
    main->setSpacing(12);
    columns->addLayout(main, 1);

    // Top card: supplier, invoice, due date, notes.
    QFrame* top = card(body);
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(16, 12, 16, 12);
    m_supplier = new QComboBox(top);
    m_supplier->setObjectName(QStringLiteral("supplierField"));
    m_supplier->setMinimumWidth(220);
    auto* supplierRow = new QHBoxLayout;
    supplierRow->addWidget(m_supplier, 1);
    if (session && session->can(QStringLiteral("suppliers.create"))) {
        m_newSupplier = new QToolButton(top);
        m_newSupplier->setObjectName(QStringLiteral("newSupplierButton"));
        m_newSupplier->setToolTip(::tr(QStringLiteral("Nouveau fournisseur")));
        m_newSupplier->setIcon(appIcon(AppIconKind::add, AppTheme::light().primary()));
        connect(m_newSupplier, &QToolButton::clicked, this, &NewPurchasePage::createSupplier);
        supplierRow->addWidget(m_newSupplier);
    }
    m_invoice = new QLineEdit(top);
    m_invoice->setObjectName(QStringLiteral("invoiceField"));
    m_dueDateButton = new QPushButton(QStringLiteral("—"), top);
    m_dueDateButton->setObjectName(QStringLiteral("dueDateField"));
    connect(m_dueDateButton, &QPushButton::clicked, this, &NewPurchasePage::pickDueDate);
    m_notes = new QLineEdit(top);
    m_notes->setObjectName(QStringLiteral("notesField"));
    grid->addWidget(fieldLabel(::tr(QStringLiteral("Fournisseur *")), top), 0, 0);
    grid->addWidget(fieldLabel(::tr(QStringLiteral("N° facture fournisseur")), top), 0, 1);
    grid->addWidget(fieldLabel(::tr(QStringLiteral("Échéance de paiement")), top), 0, 2);
    grid->addLayout(supplierRow, 1, 0);
    grid->addWidget(m_invoice, 1, 1);
    grid->addWidget(m_dueDateButton, 1, 2);
    grid->addWidget(fieldLabel(::tr(QStringLiteral("Notes")), top), 2, 0);
    grid->addWidget(m_notes, 3, 0, 1, 3);
    main->addWidget(top);

    // Middle card: the lines, which scroll when they outgrow it.
    QFrame* linesFrame = card(body);
    auto* linesFrameLayout = new QVBoxLayout(linesFrame);
    linesFrameLayout->setContentsMargins(0, 0, 0, 0);
    m_linesScroll = new QScrollArea(linesFrame);
    m_linesScroll->setObjectName(QStringLiteral("purchaseLinesScroll"));
    // The content follows the width of the scroll area, so with the horizontal bar off the lines
    // only ever scroll vertically.
    m_linesScroll->setWidgetResizable(true);
    m_linesScroll->setFrameShape(QFrame::NoFrame);
    m_linesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_linesCard = new QWidget(m_linesScroll);
    m_linesCard->setObjectName(QStringLiteral("purchaseLines"));
    m_linesLayout = new QVBoxLayout(m_linesCard);
    m_linesLayout->setContentsMargins(16, 12, 16, 12);
    m_linesScroll->setWidget(m_linesCard);
    linesFrameLayout->addWidget(m_linesScroll);
    main->addWidget(linesFrame, 1);

    // Bottom card: receive now, total, save.
    QFrame* bottom = card(body);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(16, 12, 16, 12);
    if (m_canValidate) {
        auto* box = new QVBoxLayout;
        m_receiveNow = new QCheckBox(::tr(QStringLiteral("Marchandises reçues maintenant")), bottom);
        m_receiveNow->setObjectName(QStringLiteral("receiveNowBox"));
        m_receiveNow->setChecked(true);
        auto* hint = new QLabel(::tr(QStringLiteral("Sinon, la commande reste « à recevoir » et le stock n'est pas modifié.")),
                                bottom);
        hint->setProperty("role", "caption");
        // It wraps beside a long total rather than being cut.
        hint->setWordWrap(true);
        box->addWidget(m_receiveNow);
        box->addWidget(hint);
        bottomLayout->addLayout(box, 1);
        // The box changes the wording of the save button, not the totals.
        connect(m_receiveNow, &QCheckBox::toggled, this, &NewPurchasePage::refreshSaveButton);
    }
    // Takes the place of the missing box, so that the total and the button stay on the right.
    if (!m_canValidate)
        bottomLayout->addStretch(1);
    m_total = new QLabel(bottom);
    m_total->setObjectName(QStringLiteral("orderTotal"));
    m_total->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 800; color: %1;").arg(AppTheme::brandOrange().name()));
    bottomLayout->addWidget(m_total);
    m_save = new QPushButton(bottom);
    m_save->setObjectName(QStringLiteral("savePurchaseButton"));
    m_save->setProperty("variant", "filled");
    m_save->setIcon(appIcon(AppIconKind::checkCircle, AppTheme::light().onPrimary()));
    connect(m_save, &QPushButton::clicked, this, &NewPurchasePage::submit);
    bottomLayout->addWidget(m_save);
    main->addWidget(bottom);

    // Product panel.
    QFrame* panel = card(body);
    panel->setFixedWidth(320);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(12, 12, 12, 12);
    m_search = new QLineEdit(panel);
    m_search->setObjectName(QStringLiteral("productSearch"));
    m_search->setPlaceholderText(::tr(QStringLiteral("Produit, référence, code-barres")));
    m_search->addAction(appIcon(AppIconKind::search, AppTheme::light().secondaryText()), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, &NewPurchasePage::runSearch);
    connect(m_search, &QLineEdit::returnPressed, this, &NewPurchasePage::submitSearch);
    m_results = new QListWidget(panel);
    m_results->setObjectName(QStringLiteral("productResults"));
    // A row number is also an index into m_resultProducts, because showResults adds one item per
    // product in the same order. add ends by refilling the list, which deletes the clicked item,
    // so the item must not be used after that call.
    connect(m_results, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = m_results->row(item);
        if (row >= 0 && row < static_cast<int>(m_resultProducts.size()))
            add(m_resultProducts[static_cast<std::size_t>(row)]);
    });
    panelLayout->addWidget(m_search);
    panelLayout->addWidget(m_results, 1);
    columns->addWidget(panel);

    layout->addWidget(new PageScaffold(QStringLiteral("Nouvel achat"), std::nullopt, { cancel }, body, this));

    // If the suppliers cannot be watched, the page still opens, with an empty supplier list;
    // submit then stops at its supplier check.
    if (session) {
        try {
            m_suppliers = m_context.service<SupplierService>().watchSuppliers(session->establishment.id, QString(), this);
            connect(m_suppliers, &WatchedQuery::resultsChanged, this, &NewPurchasePage::showSuppliers);
        } catch (...) {
        }
    }
    // These come last because they write to widgets created above: showLines reaches m_total and
    // m_save through refreshTotals. The search with an empty text fills the product panel before
    // anything is typed.
    showSuppliers();
    showLines();
    runSearch(QString());
    // The first scan lands in the search.
    QTimer::singleShot(0, m_search, [search = m_search] { search->setFocus(Qt::OtherFocusReason); });
}

// Takes the keyboard when the application shows the page. Spontaneous events come from the window
// system, for instance when a minimized window is restored, and then the focus stays in the field
// the user had left.
void NewPurchasePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_search->setFocus(Qt::OtherFocusReason);
}

void NewPurchasePage::cancel()
{
    // Scanned lines are not thrown away without a question.
    if (!m_lines.empty()
        && !confirm(this, QStringLiteral("Abandonner cet achat ?"),
                    QStringLiteral("Les lignes saisies seront perdues."), QStringLiteral("Abandonner"))) {
        m_search->setFocus(Qt::OtherFocusReason);
        return;
    }
    emit navigationRequested(QStringLiteral("/purchases"));
}

// Refills the list while keeping the choice by id, since positions move as suppliers come and go.
// A combo box selects its first item by itself when filled from empty; the final call undoes that.
// When nothing was chosen, or the chosen supplier is no longer active, findData gives -1 and the
// field is left without a selection, so that no supplier is picked unasked.
void NewPurchasePage::showSuppliers()
{
    const QString chosen = m_supplier->currentData().toString();
    m_supplier->clear();
    if (!m_suppliers)
        return;
    for (const SupplierWithBalance& row : SupplierService::rowsOf(*m_suppliers))
        if (row.supplier.isActive)
            m_supplier->addItem(row.supplier.name, row.supplier.id);
    m_supplier->setCurrentIndex(m_supplier->findData(chosen));
}

// The new supplier has to be in the list before findData can find it. The query is therefore
// refreshed and the list refilled here, rather than waiting for resultsChanged. An inactive
// supplier is not listed, so asking for one clears the selection.
void NewPurchasePage::selectSupplier(const QString& supplierId)
{
    if (m_suppliers)
        m_suppliers->refresh();
    showSuppliers();
    m_supplier->setCurrentIndex(m_supplier->findData(supplierId));
}

void NewPurchasePage::createSupplier()
{
    // The page may be destroyed while the form is open, so no member may be touched afterwards
    // before this pointer is checked.
    QPointer<NewPurchasePage> alive(this);
    const std::optional<Supplier> created = showSupplierForm(this, m_context);
    if (!alive)
        return;
    if (created)
        selectSupplier(created->id);
    // The next scans go to the search of this window, which the closed form may not have handed
    // back the keyboard to.
    window()->activateWindow();
    m_search->setFocus(Qt::OtherFocusReason);
}

void NewPurchasePage::setDueDate(const QDate& day)
{
    m_dueDate = day;
    m_dueDateButton->setText(QLocale(I18n::localeName()).toString(day, QStringLiteral("dd/MM/yyyy")));
}

// Opens on the date already chosen, else 30 days from today, and accepts days up to 365 before or
// after today. Closing the dialog without accepting leaves the earlier date as it was.
void NewPurchasePage::pickDueDate()
{
    const QDate today = SystemClock {}.now().date();
    StandardDialog dialog(::tr(QStringLiteral("Échéance de paiement")), window());
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("dueDateCalendar"));
    calendar->setDateRange(today.addDays(-365), today.addDays(365));
    calendar->setSelectedDate(m_dueDate.value_or(today.addDays(30)));
    dialog.body()->addWidget(calendar);
    QPushButton* cancel = dialog.addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* ok = dialog.addButton(::tr(QStringLiteral("Valider")), "filled", QStringLiteral("validateButton"));
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Double-clicking a day, or pressing Enter on it, accepts at once without the button.
    connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    QPointer<NewPurchasePage> alive(this);
    if (dialog.exec() == QDialog::Accepted && alive)
        setDueDate(calendar->selectedDate());
}

// Handles Enter in the search field. It tries three answers in order: the product with exactly
// this barcode, then the only product in the results list, then a notice that nothing matches. The
// barcode lookup runs directly instead of in the background, which is why it does not depend on a
// search having answered. A lookup that fails is treated like one that finds nothing.
void NewPurchasePage::submitSearch()
{
    const QString code = m_search->text().trimmed();
    const AppSession* session = m_context.currentSession();
    if (code.isEmpty() || !session)
        return;
    // A scanned code is read at once, whatever the search typed so far has found: the scanner's
    // Enter follows its digits faster than any search answers.
    std::optional<Product> product;
    try {
        product = m_context.service<CatalogService>().findByBarcode(session->establishment.id, code,
                                                                    ProductList::purchaseLines);
    } catch (...) {
        product.reset();
    }
    if (!product && m_resultProducts.size() == 1)
        product = m_resultProducts.front();
    if (!product) {
        sayNoProductFor(this, m_search, code);
        return;
    }
    add(*product);
}

// Keeps one line per product: a repeat raises the quantity of the existing line instead of adding
// a second, and removeLine and showResults rely on that by matching on the product id. The product
// may be an element of m_resultProducts, which a later search replaces, so the line stores its own
// copy.
void NewPurchasePage::add(const Product& product)
{
    const auto existing =
        std::find_if(m_lines.begin(), m_lines.end(), [&](const Line& line) { return line.product.id == product.id; });
    if (existing != m_lines.end()) {
        // The same product again is one more of it.
        if (existing->quantity) {
            // 1000 thousandths are one unit, so a field holding 2000 goes to 3000. Text that
            // cannot be read, or a sum beyond the allowed quantity, is left as typed. Setting the
            // text also updates the totals, through textChanged.
            const std::optional<qint64> typed = Qty::parse(existing->quantity->text().trimmed());
            if (typed && Bounds::isQuantity(*typed + 1000))
                existing->quantity->setText(Qty::format(*typed + 1000));
        }
    } else {
        // The null editors mark the line as new: showLines gives it a quantity of 1 and the
        // product's purchase price as cost, then creates its fields.
        m_lines.push_back({ product, nullptr, nullptr, nullptr });
        showLines();
    }
    // The search is emptied for the next product, and keeps the keyboard for the next scan.
    m_search->clear();
    m_search->setFocus();
    // Updates the tick marks at once from the products already held, without waiting for the
    // search that clearing the field starts.
    showResults();
}

void NewPurchasePage::removeLine(const QString& productId)
{
    std::erase_if(m_lines, [&](const Line& line) { return line.product.id == productId; });
    showLines();
    showResults();
}

// Rebuilds the whole card from m_lines. It has to run after each change to the set of lines, since
// the row widgets are not updated one by one. The order matters: texts are read from the old
// editors, the old widgets are deleted, the new ones are created with those texts, and only then
// are the totals computed.
void NewPurchasePage::showLines()
{
    // The typed texts survive the rebuild.
    std::vector<std::pair<QString, QString>> texts;
    for (const Line& line : m_lines)
        texts.emplace_back(line.quantity ? line.quantity->text() : QStringLiteral("1"),
                           line.cost ? line.cost->text() : costText(line.product.purchasePrice, m_currency));
    // Only widgets and spacers are ever added here, so deleting each item's widget clears it all.
    while (QLayoutItem* item = m_linesLayout->takeAt(0)) {
        // This deletes the editors inside the rows too. From here on the pointers in m_lines are
        // stale until the loop below has replaced them, so nothing in between may read a line's
        // fields.
        delete item->widget();
        delete item;
    }
    const AppSession* session = m_context.currentSession();
    if (m_lines.empty()) {
        m_linesLayout->addWidget(new EmptyState(AppIconKind::shoppingCart,
                                                QStringLiteral("Ajoutez des produits depuis la liste de droite."), nullptr,
                                                m_linesCard));
        // With no lines, inputs gives an empty list rather than nothing, so the total reads as a
        // zero amount and not as a dash, and the save button is disabled.
        refreshTotals();
        return;
    }
    auto* rows = new QWidget(m_linesCard);
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(0, 1);
    grid->addWidget(fieldLabel(::tr(QStringLiteral("Produit")), rows), 0, 0);
    grid->addWidget(fieldLabel(::tr(QStringLiteral("Quantité")), rows), 0, 1);
    grid->addWidget(fieldLabel(::tr(QStringLiteral("Coût unitaire ({a})"), { { QStringLiteral("a"), m_currency.symbol } }),
                               rows),
                    0, 2);
    auto* totalHeading = fieldLabel(::tr(QStringLiteral("Total")), rows);
    totalHeading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(totalHeading, 0, 3);
    const QString widestTotal = formatMoney(session, 999'999'999'999);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        // Row 0 holds the headings, so the first line goes to row 1.
        const int r = static_cast<int>(i) + 1;
        auto* name = new QLabel(line.product.name + QLatin1Char('\n')
                                    + ::tr(QStringLiteral("Dernier coût : {a}"),
                                           { { QStringLiteral("a"), formatMoney(session, line.product.purchasePrice) } }),
                                rows);
        line.quantity = new QLineEdit(texts[i].first, rows);
        line.quantity->setObjectName(QStringLiteral("lineQuantity"));
        line.quantity->setFixedWidth(90);
        line.cost = new QLineEdit(texts[i].second, rows);
        line.cost->setObjectName(QStringLiteral("lineCost"));
        line.cost->setFixedWidth(110);
        line.total = new QLabel(rows);
        line.total->setObjectName(QStringLiteral("lineTotal"));
        line.total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Wide enough for a twelve-digit total in the shop's currency, so that the columns do not
        // move as totals grow.
        line.total->setMinimumWidth(line.total->fontMetrics().horizontalAdvance(widestTotal));
        auto* remove = new QToolButton(rows);
        remove->setObjectName(QStringLiteral("removeLineButton"));
        remove->setAutoRaise(true);
        remove->setIcon(appIcon(AppIconKind::close, AppTheme::light().secondaryText()));
        // The handler keeps its own copy of the id, because line refers into m_lines, whose
        // elements move or disappear when lines are added or removed.
        const QString productId = line.product.id;
        connect(remove, &QToolButton::clicked, this, [this, productId] { removeLine(productId); });
        // Connected after the fields have received their text, so refreshTotals cannot run while
        // later lines still hold deleted editors.
        connect(line.quantity, &QLineEdit::textChanged, this, &NewPurchasePage::refreshTotals);
        connect(line.cost, &QLineEdit::textChanged, this, &NewPurchasePage::refreshTotals);
        grid->addWidget(name, r, 0);
        grid->addWidget(line.quantity, r, 1);
        grid->addWidget(line.cost, r, 2);
        grid->addWidget(line.total, r, 3);
        grid->addWidget(remove, r, 4);
    }
    m_linesLayout->addWidget(rows);
    // The stretch takes the spare height, keeping a few lines at the top of the card.
    m_linesLayout->addStretch(1);
    refreshTotals();
}

namespace {

// The field of `line` that refuses, with the sentence that says why, else the line's input.
PurchaseLineInput readLine(AppContext& context, const NewPurchasePage::Line& line, QLineEdit** refusing)
{
    *refusing = line.quantity;
    const qint64 quantity = requireTypedQuantityIn(line.quantity->text(), productUnit(context.database(), line.product.id));
    const AppSession* session = context.currentSession();
    // The refusing field is still the quantity here; it moves on to the cost only once the
    // quantity has passed. Whichever check throws, the caller finds the field to correct.
    if (quantity == 0)
        throw ValidationException(tr(QStringLiteral("Les quantités doivent être positives.")));
    *refusing = line.cost;
    const qint64 cost = requireTypedMoney(session, line.cost->text());
    return { line.product.id, quantity, cost };
}

} // namespace

// Reads the lines in their order, all or none: one refused line gives nothing, so a partial order
// can be neither totalled nor saved. It stays silent because it runs at each keystroke; refuseLine
// is the counterpart that shows the reason. Only validation failures are caught here, and other
// exceptions reach the caller.
std::optional<std::vector<PurchaseLineInput>> NewPurchasePage::inputs() const
{
    std::vector<PurchaseLineInput> result;
    for (const Line& line : m_lines) {
        QLineEdit* refusing = nullptr;
        try {
            result.push_back(readLine(m_context, line, &refusing));
        } catch (const ValidationException&) {
            return std::nullopt;
        }
    }
    return result;
}

// Reads the lines again, this time through runGuarded, and stops at the first refusal, so the user
// meets one message at a time. Called by submit once inputs has given nothing.
void NewPurchasePage::refuseLine()
{
    // The first line that cannot be read says why, and takes the keyboard.
    for (const Line& line : m_lines) {
        QLineEdit* refusing = nullptr;
        const std::optional<PurchaseLineInput> readable =
            runGuarded(this, [&] { return readLine(m_context, line, &refusing); });
        if (!readable) {
            refusing->setFocus(Qt::OtherFocusReason);
            // With the text selected, the next typing replaces the refused value.
            refusing->selectAll();
            return;
        }
    }
}

// Computes the totals in two ways. Each line's own total needs only its two texts to parse, so the
// good lines keep showing theirs while another is being edited. The grand total goes through
// inputs, with the stricter checks used for saving: a single quantity of zero turns it into a dash
// instead of a sum that leaves that line out.
void NewPurchasePage::refreshTotals()
{
    const AppSession* session = m_context.currentSession();
    for (const Line& line : m_lines) {
        if (!line.total)
            continue;
        const std::optional<qint64> quantity = Qty::parse(line.quantity->text());
        const std::optional<qint64> cost = m_currency.parse(line.cost->text());
        line.total->setText(quantity && cost ? formatMoney(session, lineValue(*quantity, *cost)) : QStringLiteral("—"));
    }
    const std::optional<std::vector<PurchaseLineInput>> all = inputs();
    QString total = QStringLiteral("—");
    if (all) {
        qint64 sum = 0;
        for (const PurchaseLineInput& input : *all)
            sum += lineValue(input.quantity, input.unitCost);
        total = formatMoney(session, sum);
    }
    m_total->setText(QStringLiteral("TOTAL  ") + total);
    refreshSaveButton();
}

// Unreadable lines do not disable the button: pressing it is how the user gets to refuseLine and
// learns which field is wrong. Only an empty order or a save in progress disables it.
void NewPurchasePage::refreshSaveButton()
{
    const bool receive = m_canValidate && m_receiveNow && m_receiveNow->isChecked();
    m_save->setText(receive ? ::tr(QStringLiteral("Enregistrer et réceptionner")) : QStringLiteral("Enregistrer la commande"));
    m_save->setEnabled(!m_lines.empty() && !m_busy);
}

void NewPurchasePage::runSearch(const QString& text)
{
    const AppSession* session = m_context.currentSession();
    if (!session)
        return;
    // Each search takes the next number and carries it to its answer. With 3 started for one text
    // and 4 for the next, an answer to 3 arriving late no longer equals m_searchSequence, and
    // deliverSearch drops it. Without this, a slow early search could replace the results of the
    // text now in the field.
    const int sequence = ++m_searchSequence;
    CatalogService& catalog = m_context.service<CatalogService>();
    // The work outlives this call, so it holds copies of the establishment id and the text. The
    // catalog service is held by reference and has to exist until the search ends.
    runInBackground(
        this,
        [&catalog, establishmentId = session->establishment.id, text] {
            return catalog.search(establishmentId, text, 40, ProductList::purchaseLines);
        },
        [this, sequence](std::vector<Product> products) { deliverSearch(sequence, std::move(products)); },
        // A failed search changes nothing on the screen.
        [](const QString&) {});
}

void NewPurchasePage::deliverSearch(int sequence, std::vector<Product> products)
{
    if (sequence != m_searchSequence)
        return;
    m_resultProducts = std::move(products);
    ++m_searchesShown;
    showResults();
}

// Redraws the panel from m_resultProducts without searching again, so it can follow changes to the
// lines as well as new results. Products already on a line get a tick, yet stay clickable: another
// click adds one more.
void NewPurchasePage::showResults()
{
    const AppSession* session = m_context.currentSession();
    m_results->clear();
    for (const Product& product : m_resultProducts) {
        bool chosen = false;
        for (const Line& line : m_lines)
            chosen = chosen || line.product.id == product.id;
        auto* item = new QListWidgetItem(
            chosen ? appIcon(AppIconKind::checkCircle, AppTheme::saleStatuses().paid)
                   : appIcon(AppIconKind::add, AppTheme::light().primary()),
            product.name + QLatin1Char('\n')
                + ::tr(QStringLiteral("Coût : {a}"), { { QStringLiteral("a"), formatMoney(session, product.purchasePrice) } }));
        item->setData(Qt::UserRole, chosen);
        m_results->addItem(item);
    }
}

// Checks the supplier first, then the lines, so that one problem is shown at a time. m_busy is set
// before the service is called and cleared whether it succeeds or fails, which keeps a second
// click from creating a second order. After a failure the page keeps its lines for another
// attempt; after success it asks for the purchases list and then opens the new purchase.
void NewPurchasePage::submit()
{
    if (m_busy)
        return;
    const std::optional<std::vector<PurchaseLineInput>> lines = inputs();
    const QString supplierId = m_supplier->currentData().toString();
    if (supplierId.isEmpty()) {
        showNotice(this, ::tr(QStringLiteral("Choisissez un fournisseur.")), { .kind = NoticeKind::info });
        return;
    }
    if (!lines) {
        refuseLine();
        return;
    }
    m_busy = true;
    refreshSaveButton();
    const AppSession& session = m_context.requireSession();
    const bool receiveNow = m_canValidate && m_receiveNow && m_receiveNow->isChecked();
    PurchaseOrderOptions options { .dueDate = std::nullopt, .supplierInvoiceRef = m_invoice->text(),
                                   .receiveNow = receiveNow };
    // The due date is stored as midnight at the start of the chosen day; without a choice it stays
    // absent.
    if (m_dueDate)
        options.dueDate = QDateTime(*m_dueDate, QTime(0, 0));
    QPointer<NewPurchasePage> alive(this);
    const std::optional<Purchase> created = runGuarded(
        this,
        [&] { return m_context.service<PurchaseService>().createOrder(session, *lines, m_notes->text(), supplierId, options); },
        receiveNow ? ::tr(QStringLiteral("Achat enregistré et stock mis à jour.")) : ::tr(QStringLiteral("Commande enregistrée.")));
    // Comes before any member is used, since the page may have been destroyed during the save.
    if (!alive)
        return;
    m_busy = false;
    refreshSaveButton();
    if (!created)
        return;
    // The window outlives this screen, which the navigation replaces.
    QPointer<QWidget> window = this->window();
    // What the delayed call needs is taken into locals before navigating, as the page and its
    // members may be gone when it runs. For the same reason it does not capture this; the context
    // is held by reference and must outlive the page.
    AppContext& context = m_context;
    const QString purchaseId = created->id;
    emit navigationRequested(QStringLiteral("/purchases"));
    // Waits for the next turn of the event loop, so that the navigation request is handled before
    // the modal dialog opens. With the window as context object, the call is dropped if the window
    // is destroyed first.
    QTimer::singleShot(0, window, [window, &context, purchaseId] {
        if (!window)
            return;
        PurchaseDetailDialog dialog(context, purchaseId, window);
        dialog.exec();
    });
}
