/*
 * Holds three dialogs around a price list, which differ in when they write. PriceListDialog and
 * TiersDialog collect their fields and write in save(), reached through the submit callback, so
 * cancelling leaves the stored data alone. CustomersDialog has no such step: each tick of a box is
 * sent to the service at once, and its one button just closes. TiersDialog keeps its rows both in
 * a vector and in a layout, whose positions must agree. CustomersDialog instead rebuilds its rows
 * from a watched query whenever the results or the search text change.
 */
#include "features/wholesale/presentation/widgets/price_list_dialogs.h"

#include "features/wholesale/data/wholesale_service.h"
#include "features/wholesale/presentation/widgets/screen_helpers.h"

#include "features/catalog/data/catalog_service.h"
#include "features/customers/data/customer_service.h"
#include "features/catalog/presentation/widgets/product_search_field.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/quantity.h"
#include "core/utils/text_fold.h"
#include "shared/inputs/business_inputs.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The scroll area takes ownership of content, which is why callers create it without a parent.
// They also give it its layout beforehand, as QScrollArea::setWidget expects.
QScrollArea* scrolling(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// The price as typed in the currency's figures, with a decimal point.
QString priceInput(const Currency& currency, qint64 amount)
{
    // A currency without decimals has no fraction to split off, and the padding below would
    // otherwise add a stray point.
    if (currency.decimals == 0)
        return QString::number(amount);
    // Ten to the power of the decimals, built in integers so that no rounding enters the price.
    qint64 scale = 1;
    for (int i = 0; i < currency.decimals; ++i)
        scale *= 10;
    const qint64 whole = amount / scale;
    // The remainder carries the amount's sign in C++, so abs keeps a second minus out of the
    // decimals. With 2 decimals, 1205 gives 12 and 5, padded to 12.05, and -1250 gives -12.50.
    const qint64 rest = std::abs(amount % scale);
    return QString::number(whole) + QLatin1Char('.') + QStringLiteral("%1").arg(rest, currency.decimals, 10, QLatin1Char('0'));
}

} // namespace

// ---- The list ----

PriceListDialog::PriceListDialog(AppContext& context, const std::optional<PriceList>& list, QWidget* parent)
    : StandardDialog(list ? ::tr(QStringLiteral("Grille tarifaire")) : ::tr(QStringLiteral("Nouvelle grille")), parent)
    , m_context(context)
    , m_list(list)
{
    setObjectName(QStringLiteral("priceListDialog"));
    m_name = new QLineEdit(list ? list->name : QString(), this);
    m_name->setPlaceholderText(::tr(QStringLiteral("Grossistes, demi-gros, revendeurs…")));
    body()->addWidget(new QLabel(::tr(QStringLiteral("Nom *")), this));
    body()->addWidget(m_name);
    body()->addWidget(new QLabel(::tr(QStringLiteral("Remise générale")), this));
    auto* discountRow = new QHBoxLayout;
    // The discount is stored as an integer; percentInput turns it into text here and
    // parsePercentBp reads it back in save(). A new list starts with no discount.
    m_discount = new QLineEdit(list ? percentInput(list->discountBp) : QStringLiteral("0"), this);
    discountRow->addWidget(m_discount, 1);
    discountRow->addWidget(new QLabel(QStringLiteral("%"), this));
    body()->addLayout(discountRow);
    body()->addWidget(secondaryLabel(::tr(QStringLiteral("Sur le prix public des articles sans prix particulier")), this));
    body()->addWidget(new QLabel(::tr(QStringLiteral("Notes")), this));
    m_notes = new QLineEdit(list ? list->notes.value_or(QString()) : QString(), this);
    body()->addWidget(m_notes);
    connect(addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("listCancel")), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("listSave")), &QPushButton::clicked, this,
            &StandardDialog::submit);
    setSubmit([this] { return save(); });
    m_name->setFocus();
}

// Checks only that the discount can be read; name and notes are handed to the service as typed. On
// failure m_saved is empty and the result false.
bool PriceListDialog::save()
{
    const std::optional<qint64> discount = parsePercentBp(m_discount->text());
    if (!discount) {
        showNotice(this, ::tr(QStringLiteral("Remise invalide.")), { .kind = NoticeKind::error });
        return false;
    }
    m_saved = runGuarded(this, [&] {
        // An absent id asks for a new list, while the id of m_list updates that one.
        return m_context.service<WholesaleService>().savePriceList(
            m_context.requireSession(), *discount, m_list ? std::optional<QString>(m_list->id) : std::nullopt, m_name->text(),
            m_notes->text());
    });
    return m_saved.has_value();
}

// ---- Prices and tiers ----

TiersDialog::TiersDialog(AppContext& context, const PriceListView& view, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Prix et paliers — {a}"), { { QStringLiteral("a"), view.list.name } }), parent)
    , m_context(context)
    , m_listId(view.list.id)
{
    setObjectName(QStringLiteral("tiersDialog"));
    resize(760, 480);
    auto* explanation = secondaryLabel(::tr(QStringLiteral("Un prix sans quantité minimale s'applique dès la première unité ; ajoutez des "
                                                      "paliers (ex. dès 100 unités) pour dégresser le prix.")),
                                  this);
    explanation->setWordWrap(true);
    body()->addWidget(explanation);
    // Stays empty without a session or when the load fails; the dialog then still opens and shows
    // the prices the list already has.
    std::vector<Product> products;
    const AppSession* session = signedInSession(m_context);
    if (session) {
        runGuarded(this, [&] {
            m_products = m_context.service<CatalogService>().watchProducts(session->establishment.id, this, {}, false, activeProductsLimit);
            products = CatalogService::productsOf(*m_products);
        });
    }
    // Services are left out of the search, so they cannot be added from here. Rows for prices
    // already in the list do not pass through this filter.
    m_search = new ProductSearchField(products, ::tr(QStringLiteral("Ajouter un article")),
                                      [](const Product& product) { return product.productType != QStringLiteral("service"); }, this);
    if (session)
        m_search->setCatalogue(m_context.service<CatalogService>(), session->establishment.id);
    connect(m_search, &ProductSearchField::chosen, this, [this](const Product& product) { addRow(product); });
    body()->addWidget(m_search);
    auto* rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    // The stretch must remain the last layout item: it pushes the rows to the top, and rows are
    // inserted before it.
    m_rowsLayout->addStretch(1);
    body()->addWidget(scrolling(rows, this), 1);
    // One row per stored tier, so a product with three tiers takes three rows. This has to follow
    // the creation of m_rowsLayout, which addRow() fills.
    for (const auto& [tier, product] : view.items)
        addRow(product, std::nullopt, tier.minQuantity, tier.price);

    connect(addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("tiersCancel")), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("tiersSave")), &QPushButton::clicked, this,
            &StandardDialog::submit);
    setSubmit([this] { return save(); });
}

// Finds a row's present position from its widget, the one thing about it that does not change as
// other rows come and go; -1 when it is no longer listed.
int TiersDialog::indexOf(const QWidget* widget) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].widget == widget)
            return static_cast<int>(i);
    }
    return -1;
}

// Builds the row's widgets, then inserts it at the same position in the layout and in m_rows. The
// same product may appear in several rows, each being one tier.
void TiersDialog::addRow(const Product& product, std::optional<int> after, qint64 minimum, std::optional<qint64> price)
{
    const AppSession* session = signedInSession(m_context);
    const Currency currency = currentCurrency(session);
    Row row { .product = product };
    row.widget = new QWidget;
    auto* layout = new QHBoxLayout(row.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(product.name, row.widget));
    texts->addWidget(secondaryLabel(::tr(QStringLiteral("Prix public {a}"), { { QStringLiteral("a"), currency.format(product.salePrice) } }),
                               row.widget));
    layout->addLayout(texts, 2);
    // A minimum of 0 is shown as an empty field, which save() reads back as 0, so an untouched row
    // keeps its meaning.
    row.minimum = new QLineEdit(minimum > 0 ? Qty::format(minimum) : QString(), row.widget);
    row.minimum->setPlaceholderText(::tr(QStringLiteral("À partir de (qté)")));
    layout->addWidget(row.minimum, 1);
    row.price = new QLineEdit(price ? priceInput(currency, *price) : QString(), row.widget);
    row.price->setPlaceholderText(::tr(QStringLiteral("Prix unit. *")));
    layout->addWidget(row.price, 1);
    layout->addWidget(new QLabel(currency.symbol, row.widget));
    auto* more = new QToolButton(row.widget);
    more->setToolTip(::tr(QStringLiteral("Ajouter un palier")));
    more->setIcon(appIcon(AppIconKind::add, AppTheme::light().primary()));
    layout->addWidget(more);
    auto* remove = new QToolButton(row.widget);
    remove->setIcon(appIcon(AppIconKind::close, AppTheme::light().error()));
    layout->addWidget(remove);
    // The buttons capture the widget rather than an index, since an index fixed now would point to
    // another row after an insertion or removal above it. The product is captured by value and so
    // outlives the caller's reference.
    QWidget* widget = row.widget;
    connect(more, &QToolButton::clicked, this, [this, widget, product] { addRow(product, indexOf(widget)); });
    connect(remove, &QToolButton::clicked, this, [this, widget] { removeRow(indexOf(widget)); });

    // With three rows and after = 0 the new row lands at 1, just below the first. Without after it
    // lands at 3, the position held by the stretch, which moves down to 4.
    const int at = after ? *after + 1 : static_cast<int>(m_rows.size());
    m_rowsLayout->insertWidget(at, row.widget);
    m_rows.insert(m_rows.begin() + at, row);
}

void TiersDialog::removeRow(int index)
{
    // Covers the -1 that indexOf() gives for a row already removed, for instance.
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return;
    QWidget* widget = m_rows[static_cast<std::size_t>(index)].widget;
    m_rows.erase(m_rows.begin() + index);
    // The click that leads here comes from a button inside this widget, so deleting it at once
    // would destroy the sender during its own signal. Hiding it makes the row vanish immediately,
    // and the layout drops it on deletion.
    widget->hide();
    widget->deleteLater();
}

// Reads all rows before writing, so one bad row stops the save with nothing sent. The rows then go
// to the service in a single call as the full set for the list; removed rows are simply absent
// from it.
bool TiersDialog::save()
{
    const Currency currency = currentCurrency(signedInSession(m_context));
    std::vector<TierInput> tiers;
    for (const Row& row : m_rows) {
        const QString minimumText = row.minimum->text().trimmed();
        // An empty minimum is valid and means from the first unit, whereas an empty price is
        // refused. A row with no minimum and a price of 500 becomes a tier at 0, but a minimum of
        // 100 with no price shows the notice.
        const std::optional<qint64> minimum = minimumText.isEmpty() ? std::optional<qint64>(0) : Qty::parse(minimumText);
        const QString priceText = row.price->text().trimmed();
        const std::optional<qint64> price = priceText.isEmpty() ? std::nullopt : currency.parse(priceText);
        if (!minimum || !price) {
            showNotice(this, ::tr(QStringLiteral("« {a} » : quantité ou prix invalide."), { { QStringLiteral("a"), row.product.name } }),
                       { .kind = NoticeKind::error });
            return false;
        }
        tiers.push_back({ row.product.id, *minimum, *price });
    }
    return runGuarded(
        this, [&] { m_context.service<WholesaleService>().setTiers(m_context.requireSession(), m_listId, tiers); },
        ::tr(QStringLiteral("Prix enregistrés.")));
}

// ---- Customers ----

CustomersDialog::CustomersDialog(AppContext& context, const PriceList& list, const std::vector<PriceListView>& lists,
                                 QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Clients de la grille « {a} »"), { { QStringLiteral("a"), list.name } }), parent)
    , m_context(context)
    , m_list(list)
{
    setObjectName(QStringLiteral("customersDialog"));
    resize(520, 460);
    // Names are copied once, at opening, to tell which other list a customer is on.
    for (const PriceListView& view : lists)
        m_listNames.insert(view.list.id, view.list.name);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(::tr(QStringLiteral("Nom ou téléphone")));
    connect(m_search, &QLineEdit::textChanged, this, &CustomersDialog::rebuild);
    body()->addWidget(m_search);
    auto* content = new QWidget;
    m_boxes = new QVBoxLayout(content);
    body()->addWidget(scrolling(content, this), 1);
    connect(addButton(::tr(QStringLiteral("Fermer")), "filled", QStringLiteral("customersClose")), &QPushButton::clicked, this,
            &QDialog::accept);
    if (const AppSession* session = signedInSession(m_context)) {
        // The query reports later changes through resultsChanged, so an assignment made here or
        // elsewhere can refresh the rows. Without a session or on failure m_customers stays null
        // and the list is empty.
        runGuarded(this, [&] { m_customers = m_context.service<CustomerService>().watchCustomers(session->establishment.id, this); });
        if (m_customers)
            connect(m_customers, &WatchedQuery::resultsChanged, this, &CustomersDialog::rebuild);
    }
    // Fills the list for the first time, with whatever results the query already has.
    rebuild();
}

std::vector<QCheckBox*> CustomersDialog::boxes() const
{
    std::vector<QCheckBox*> found;
    for (int i = 0; i < m_boxes->count(); ++i) {
        // The closing stretch has no widget and is skipped, leaving one box per customer row.
        if (QWidget* row = m_boxes->itemAt(i)->widget())
            found.push_back(row->findChild<QCheckBox*>());
    }
    return found;
}

// Discards all rows and creates them anew from the query's current results and the search text, so
// a pointer obtained from boxes() must not be kept across a call.
void CustomersDialog::rebuild()
{
    while (QLayoutItem* item = m_boxes->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A rebuild may be reached while a check box is still emitting toggled; deleteLater
            // lets that signal finish first. The layout item is not a QObject and is deleted
            // directly.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_subtitles.clear();
    if (!m_customers)
        return;
    const QString text = foldedText(m_search->text().trimmed());
    for (const CustomerWithBalance& row : CustomerService::customersOf(*m_customers)) {
        const Customer& customer = row.customer;
        // A customer stays if either the folded name or the phone as stored contains the text. An
        // empty search keeps everyone, because any string contains the empty one.
        if (!foldedContains(customer.fullName, text) && !customer.phone.value_or(QString()).contains(text))
            continue;
        auto* widget = new QWidget;
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* box = new QCheckBox(customer.fullName, widget);
        // Must come before toggled is connected below, otherwise building the rows would itself
        // send assignments to the service.
        box->setChecked(customer.priceListId == m_list.id);
        layout->addWidget(box);
        QString subtitle;
        // Warns that ticking this box would move the customer away from another list. A list whose
        // name was not supplied appears as a dash.
        if (customer.priceListId && *customer.priceListId != m_list.id)
            subtitle = ::tr(QStringLiteral("Grille actuelle : {a}"),
                            { { QStringLiteral("a"), m_listNames.value(*customer.priceListId, QStringLiteral("—")) } });
        // Added even when empty, so that entry i of subtitles() belongs to box i of boxes().
        m_subtitles << subtitle;
        if (!subtitle.isEmpty())
            layout->addWidget(secondaryLabel(subtitle, widget));
        const QString customerId = customer.id;
        // Writes at once: ticking assigns this list, replacing another one, and unticking leaves
        // the customer with none rather than going back to an earlier list. The id is copied
        // because the loop's row is gone by the time the box is clicked.
        connect(box, &QCheckBox::toggled, this, [this, customerId](bool checked) {
            runGuarded(this, [&] {
                m_context.service<WholesaleService>().assignCustomer(
                    m_context.requireSession(), customerId, checked ? std::optional<QString>(m_list.id) : std::nullopt);
            });
        });
        m_boxes->addWidget(widget);
    }
    // The clearing loop also removed the previous stretch, so each rebuild adds its own after the
    // last row.
    m_boxes->addStretch(1);
}
