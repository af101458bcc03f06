/*
 * Builds a two-tab page: price lists with a detail pane on one tab, packagings on the other. The
 * constructor creates the widgets, then the watched queries, then the packaging model, and ends
 * with a first fill. A change in the lists query runs rebuildLists, which refills m_views and ends
 * in rebuildDetail; packagings instead go through a table model whose lines are painted as cards.
 * Both the entries and the detail depend on shown(), which resolves the run-wide selected id
 * against m_views. Edits go through dialogs or the wholesale service, and the queries bring the
 * results back.
 */
#include "features/wholesale/presentation/pages/price_lists_page.h"

#include "features/wholesale/data/wholesale_service.h"
#include "features/wholesale/presentation/widgets/screen_helpers.h"
#include "features/wholesale/presentation/widgets/clickable_frame.h"
#include "features/wholesale/presentation/widgets/packaging_dialog.h"
#include "features/wholesale/presentation/widgets/price_list_dialogs.h"

#include "features/catalog/data/catalog_service.h"
#include "features/catalog/presentation/widgets/product_search_field.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"
#include "shared/inputs/business_inputs.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/layout_utils.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/scaled_font.h"
#include "shared/widgets/watched_table_model.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// The gap of the tier's price to the sale price, one decimal and a comma ("-10,0 %").
QString gapText(qint64 price, qint64 salePrice)
{
    // A gap relative to zero has no value, and the division below would fail, so a dash stands in.
    if (salePrice == 0)
        return QStringLiteral("—");
    // Counts the gap in tenths of a percent to stay in integers: 1850 against 2000 gives -150 *
    // 1000 / 2000 = -75, shown as "-7,5 %".
    const qint64 tenths = divRoundHalfUp((price - salePrice) * 1000, salePrice);
    // The sign is kept apart because integer division drops it for small gaps: -5 / 10 is 0, yet
    // the text must read "-0,5 %". Working on the magnitude also keeps the remainder from printing
    // a second minus.
    const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = tenths < 0 ? -tenths : tenths;
    return sign + QString::number(magnitude / 10) + QLatin1Char(',') + QString::number(magnitude % 10) + QStringLiteral(" %");
}

} // namespace

// Returns a reference to one static value, so every page of the run shares it and select() writes
// straight through it. It is empty until a first selection, and the id it holds may no longer
// match a list; shown() deals with that.
std::optional<QString>& PriceListsPage::selectedList()
{
    static std::optional<QString> selected;
    return selected;
}

// The tabs come first because the later steps use what they create: m_packagingList receives the
// model, and rebuildLists fills m_listEntries and m_detail.
PriceListsPage::PriceListsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("priceListsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget;
    m_tabs->addTab(buildListsTab(), ::tr(QStringLiteral("Grilles tarifaires")));
    m_tabs->addTab(buildPackagingsTab(), ::tr(QStringLiteral("Conditionnements")));
    layout->addWidget(new PageScaffold(::tr(QStringLiteral("Tarifs de gros")),
                                       ::tr(QStringLiteral("Grilles par client, paliers de quantité et conditionnements.")), {},
                                       m_tabs, this));
    // With no signed-in session the three queries stay null. The code below tests each pointer on
    // its own, so a query that was not created only leaves its own part of the page empty.
    if (const AppSession* session = signedInSession(m_context)) {
        runGuarded(this, [&] {
            WholesaleService& service = m_context.service<WholesaleService>();
            m_lists = service.watchPriceLists(session->establishment.id, this);
            m_packagings = service.watchPackagings(this);
            m_products = m_context.service<CatalogService>().watchProducts(session->establishment.id, this, {}, false, activeProductsLimit);
        });
    }
    if (m_lists)
        connect(m_lists, &WatchedQuery::resultsChanged, this, &PriceListsPage::rebuildLists);
    if (m_packagings) {
        runGuarded(this, [&] {
            // The model gets its rows from packagingLinesOf, which also reads m_products; that is
            // why the products query is set up before it.
            m_packagingLines = new WatchedTableModel<PackagingLine>(
                *m_packagings,
                { { ::tr(QStringLiteral("Conditionnements")), [](const PackagingLine& line) { return line.title; } } },
                [this](const WatchedQuery& query) { return packagingLinesOf(query); }, this);
        });
    }
    if (m_packagingLines) {
        m_packagingList->setModel(m_packagingLines);
        m_packagingLines->onFailed([this](const QString& failure) { m_packagingList->showFailure(failure); });
        // The titles carry the products' names and prices: read again when they change.
        if (m_products)
            connect(m_products, &WatchedQuery::resultsChanged, this, [this] {
                // A product's new name or price does not alter the packagings query itself, so the
                // lines have to be computed again by hand.
                runGuarded(this, [&] { m_packagingLines->reread(); });
            });
    }
    // Fills the first tab without waiting for a change signal. It also runs when m_lists is null,
    // and then shows the empty state.
    rebuildLists();
}

// Lays out a fixed-width column of entries beside a detail pane that takes the remaining width.
// Only the two empty layouts, m_listEntries and m_detail, are kept; rebuildLists and rebuildDetail
// fill them.
QWidget* PriceListsPage::buildListsTab()
{
    auto* tab = new QWidget;
    auto* row = new QHBoxLayout(tab);
    auto* left = new QWidget(tab);
    left->setFixedWidth(320);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    // The permission is read once, while the page is built, so the button does not appear or
    // vanish later.
    if (signedInCan(m_context, QStringLiteral("wholesale.create"))) {
        auto* create = new QPushButton(::tr(QStringLiteral("Nouvelle grille")), left);
        create->setProperty("variant", "filled");
        create->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        connect(create, &QPushButton::clicked, this, [this] { openListDialog(std::nullopt); });
        leftColumn->addWidget(create);
    }
    // The entries have their own container inside the scroll area, so clearing m_listEntries on a
    // rebuild leaves the create button above it in place.
    auto* entries = new QWidget;
    m_listEntries = new QVBoxLayout(entries);
    m_listEntries->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(left);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(entries);
    leftColumn->addWidget(scroll, 1);
    row->addWidget(left);
    auto* right = new QWidget(tab);
    m_detail = new QVBoxLayout(right);
    m_detail->setContentsMargins(0, 0, 0, 0);
    row->addWidget(right, 1);
    return tab;
}

// Creates the packaging list without a model; the constructor attaches one afterwards if the
// packagings query exists.
QWidget* PriceListsPage::buildPackagingsTab()
{
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    auto* heading = new QHBoxLayout;
    heading->addWidget(secondaryLabel(::tr(QStringLiteral("Un conditionnement permet de vendre et livrer en colis (carton de 24, palette de "
                                                     "60 cartons…). Son code-barres se scanne à la saisie de commande.")),
                                 tab),
                       1);
    if (signedInCan(m_context, QStringLiteral("wholesale.update"))) {
        auto* add = new QPushButton(::tr(QStringLiteral("Conditionnement")), tab);
        add->setProperty("variant", "filled");
        add->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        connect(add, &QPushButton::clicked, this, [this] { openPackagingDialog(std::nullopt); });
        heading->addWidget(add);
    }
    column->addLayout(heading);
    m_packagingList = new ListTable(AppIconKind::inbox, QStringLiteral("Aucun conditionnement."), tab);
    m_packagingList->setObjectName(QStringLiteral("packagingList"));
    // The function reads m_packagingLines when a card is asked for, not now: the model is still
    // null at this point. Rows exist only once the model is attached.
    m_packagingList->showCardLines(
        [this](int row) {
            const PackagingLine& line = m_packagingLines->lineAt(row);
            // Read anew for each card, unlike the add button above. Without the permission the
            // card offers neither a menu nor a tap.
            const bool canUpdate = signedInCan(m_context, QStringLiteral("wholesale.update"));
            CardLine card;
            card.title = line.title;
            card.details = line.subtitle;
            card.menu = canUpdate;
            card.tappable = canUpdate;
            return card;
        },
        { .titleChips = false });
    // Checks the model, the row range and the permission before lineAt, so an activation that
    // fails one of them does nothing.
    connect(m_packagingList, &ListTable::activated, this, [this](int row) {
        if (m_packagingLines && row >= 0 && row < m_packagingLines->rowCount()
            && signedInCan(m_context, QStringLiteral("wholesale.update")))
            openPackagingDialog(m_packagingLines->lineAt(row).packaging);
    });
    connect(m_packagingList, &ListTable::menuRequested, this, &PriceListsPage::popPackagingMenu);
    column->addWidget(m_packagingList, 1);
    return tab;
}

// The pointer leads into m_views and stops being valid when rebuildLists clears that vector.
// Callers fetch it again for each use instead of storing it.
const PriceListView* PriceListsPage::shown() const
{
    if (m_views.empty())
        return nullptr;
    // A selected id that matches no view falls through to the first list, but is not erased: if
    // that list comes back in a later read, it is shown again.
    if (const std::optional<QString>& selected = selectedList()) {
        for (const PriceListView& view : m_views) {
            if (view.list.id == *selected)
                return &view;
        }
    }
    return &m_views.front();
}

// Stores the id without checking that it exists, then rebuilds everything, since both the
// highlighted entry and the detail depend on it.
void PriceListsPage::select(const QString& listId)
{
    selectedList() = listId;
    rebuildLists();
}

// Reads the views again and recreates every entry, then the detail. The views must be replaced
// before shown() is called, because its result points into them.
void PriceListsPage::rebuildLists()
{
    m_views.clear();
    if (m_lists) {
        try {
            m_views = m_context.service<WholesaleService>().priceListViewsOf(*m_lists);
        } catch (...) {
            // A failed read leaves no views, so the tab falls back to the empty state and no
            // exception leaves this function, which also runs as a slot.
            m_views.clear();
        }
    }
    clearLayout(m_listEntries);
    // Cleared together with the entries and refilled in the same loop, so index i of m_listLines
    // matches index i of m_views.
    m_listLines.clear();
    const PriceListView* current = shown();
    if (m_views.empty())
        m_listEntries->addWidget(new EmptyState(AppIconKind::document, ::tr(QStringLiteral("Aucune grille tarifaire.")), nullptr));
    for (const PriceListView& view : m_views) {
        auto* entry = new ClickableFrame;
        // The border marks the list that is really shown, which is the first one when nothing is
        // selected or the selected id is not found.
        if (current && current->list.id == view.list.id)
            entry->setStyleSheet(QStringLiteral("ClickableFrame { border: 2px solid %1; }").arg(AppTheme::light().primary().name()));
        auto* texts = new QVBoxLayout(entry);
        auto* name = new QLabel(view.list.name, entry);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        if (!view.list.isActive)
            name->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
        texts->addWidget(name);
        QStringList parts;
        // A part is added only when it says something: an active list with no discount, 12 tiers
        // and 3 customers reads "12 prix · 3 client(s)".
        if (view.list.discountBp > 0)
            parts << ::tr(QStringLiteral("remise {a} %"), { { QStringLiteral("a"), percentInput(view.list.discountBp) } });
        parts << ::tr(QStringLiteral("{a} prix"), { { QStringLiteral("a"), QString::number(view.items.size()) } });
        parts << ::tr(QStringLiteral("{a} client(s)"), { { QStringLiteral("a"), QString::number(view.customerCount) } });
        if (!view.list.isActive)
            parts << ::tr(QStringLiteral("inactive"));
        m_listLines << parts.join(QStringLiteral(" · "));
        texts->addWidget(secondaryLabel(m_listLines.back(), entry));
        // The id is copied into the click handler because the view it comes from is gone after the
        // next rebuild.
        const QString id = view.list.id;
        connect(entry, &ClickableFrame::clicked, this, [this, id] { select(id); });
        m_listEntries->addWidget(entry);
    }
    // The stretch takes the spare height, so a short list of entries stays at the top.
    m_listEntries->addStretch(1);
    rebuildDetail();
}

// Recreates the pane for the list given by shown(). It ends in one of three states: nothing at
// all, a header with the "no tiers" notice, or a header with the table.
void PriceListsPage::rebuildDetail()
{
    clearLayout(m_detail);
    // These pointers refer to widgets of the previous detail. They are reset before any early
    // return, so detailLine, tableRows and showsNoTiers describe the present pane.
    m_detailLine = nullptr;
    m_table = nullptr;
    m_noTiers = nullptr;
    const PriceListView* view = shown();
    if (!view)
        return;
    const AppSession* session = signedInSession(m_context);
    const PriceList& list = view->list;
    auto* header = new QHBoxLayout;
    auto* name = new QLabel(list.name);
    QFont big = name->font();
    big.setBold(true);
    // Qt reports a point size of -1 for a font set in pixels. Such a font is enlarged in pixels by
    // the same ratio: 20 becomes 26.
    if (big.pointSizeF() > 0)
        big = scaledFont(big, 1.3);
    else
        big.setPixelSize(big.pixelSize() * 13 / 10);
    name->setFont(big);
    header->addWidget(name, 1);
    if (signedInCan(m_context, QStringLiteral("wholesale.update"))) {
        // The handler keeps its own copy of the list, since the element in m_views may be replaced
        // while the button still exists.
        const PriceList copy = list;
        auto* edit = new QPushButton(::tr(QStringLiteral("Modifier")));
        connect(edit, &QPushButton::clicked, this, [this, copy] { openListDialog(copy); });
        header->addWidget(edit);
        auto* customers = new QPushButton(::tr(QStringLiteral("Clients ({a})"), { { QStringLiteral("a"), QString::number(view->customerCount) } }));
        // This button and the tiers one capture nothing: their slots call shown() again at the
        // click.
        connect(customers, &QPushButton::clicked, this, &PriceListsPage::openCustomersDialog);
        header->addWidget(customers);
        auto* tiers = new QPushButton(::tr(QStringLiteral("Prix et paliers")));
        tiers->setProperty("variant", "filled");
        connect(tiers, &QPushButton::clicked, this, &PriceListsPage::openTiersDialog);
        header->addWidget(tiers);
        auto* active = new QCheckBox(::tr(QStringLiteral("Active")));
        // Set before the signal is connected; the other way round, merely showing an active list
        // would emit toggled and write to the service.
        active->setChecked(list.isActive);
        connect(active, &QCheckBox::toggled, this, &PriceListsPage::setShownActive);
        header->addWidget(active);
    }
    m_detail->addLayout(header);
    QStringList line { list.discountBp < 1 ? ::tr(QStringLiteral("Pas de remise générale"))
                                           : ::tr(QStringLiteral("Remise générale {a} % sur le prix public"),
                                                  { { QStringLiteral("a"), percentInput(list.discountBp) } }) };
    if (list.notes)
        line << *list.notes;
    m_detailLine = secondaryLabel(line.join(QStringLiteral(" · ")), nullptr);
    m_detail->addWidget(m_detailLine);
    if (view->items.empty()) {
        m_noTiers = new EmptyState(AppIconKind::document, ::tr(QStringLiteral("Aucun prix particulier : la remise générale s'applique.")),
                                   nullptr);
        m_detail->addWidget(m_noTiers, 1);
        // m_table stays null here, so tableRows returns no rows while showsNoTiers returns true.
        return;
    }
    const Currency currency = currentCurrency(session);
    // The size is fixed up front: one row per tier, and five columns that must match both the
    // headers and the order of the cells below.
    m_table = new QTableWidget(static_cast<int>(view->items.size()), 5);
    m_table->setHorizontalHeaderLabels({ ::tr(QStringLiteral("Article")), ::tr(QStringLiteral("Dès")), ::tr(QStringLiteral("Public")),
                                         ::tr(QStringLiteral("Gros")), ::tr(QStringLiteral("Écart")) });
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    int row = 0;
    for (const auto& [tier, product] : view->items) {
        // One tier per row, so a product with several thresholds takes several rows. A minimum of
        // 0 means the price has no threshold and is worded instead of printed as a number.
        const QStringList cells { product.name,
                                  tier.minQuantity == 0 ? ::tr(QStringLiteral("toute quantité")) : Qty::format(tier.minQuantity),
                                  currency.format(product.salePrice), currency.format(tier.price),
                                  gapText(tier.price, product.salePrice) };
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Column 3 is the tier's own price ("Gros"), set in bold to stand out from the public
            // price beside it.
            if (column == 3) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            m_table->setItem(row, column, item);
        }
        ++row;
    }
    m_detail->addWidget(m_table, 1);
}

std::vector<Product> PriceListsPage::activeProducts() const
{
    return m_products ? CatalogService::productsOf(*m_products) : std::vector<Product> {};
}

// Joins each packaging to its product. For a product "Riz", a packaging "Carton" whose quantity
// prints as 24 gets the title "Riz — Carton de 24".
std::vector<PackagingLine> PriceListsPage::packagingLinesOf(const WatchedQuery& packagings) const
{
    // Indexed by id so that each packaging finds its product without scanning the whole list.
    QHash<QString, Product> products;
    for (const Product& product : activeProducts())
        products.insert(product.id, product);
    const AppSession* session = signedInSession(m_context);
    std::vector<PackagingLine> lines;
    for (ProductPackaging& packaging : WholesaleService::packagingsOf(packagings)) {
        const auto product = products.constFind(packaging.productId);
        // The title and subtitle are fixed French texts.
        QString title = (product == products.constEnd() ? QStringLiteral("—") : product->name) + QStringLiteral(" — ")
            + packaging.name + QStringLiteral(" de ") + Qty::format(packaging.quantity);
        QStringList parts;
        if (packaging.isDefault)
            parts << QStringLiteral("par défaut");
        if (packaging.barcode)
            parts << QStringLiteral("code ") + *packaging.barcode;
        // The value needs the product's sale price, so a packaging whose product is not among the
        // watched ones has a dash in its title and no price here.
        if (product != products.constEnd())
            parts << QStringLiteral("soit ") + formatMoney(session, lineValue(packaging.quantity, product->salePrice))
                    + QStringLiteral(" au prix public");
        // The packaging is moved only now, after the title and the parts have been read from it.
        lines.push_back({ .packaging = std::move(packaging), .title = std::move(title),
                          .subtitle = parts.join(QStringLiteral(" · ")) });
    }
    return lines;
}

QStringList PriceListsPage::packagingRows() const
{
    QStringList rows;
    for (const PackagingLine& line : linesOf(m_packagingLines))
        rows << line.title + QStringLiteral(" / ") + line.subtitle;
    return rows;
}

void PriceListsPage::popPackagingMenu(int row, const QPoint& at)
{
    if (!m_packagingLines || row < 0 || row >= m_packagingLines->rowCount())
        return;
    // A copy, because the model may be read again while the menu is open and the row could then
    // stand for another packaging.
    const ProductPackaging packaging = m_packagingLines->lineAt(row).packaging;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("packagingMenu"));
    // popup() returns at once, so the menu must live on the heap and delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // After the menu has closed, so the dialog is the only modal loop.
    const auto later = [this](std::function<void()> action) {
        // Queued on the page, the action runs from the event loop once the menu's own handling is
        // over. If the page is destroyed before that, Qt drops the call.
        return [this, action] { QMetaObject::invokeMethod(this, action, Qt::QueuedConnection); };
    };
    connect(menu->addAction(::tr(QStringLiteral("Modifier"))), &QAction::triggered, this,
            later([this, packaging] { openPackagingDialog(packaging); }));
    connect(menu->addAction(::tr(QStringLiteral("Supprimer"))), &QAction::triggered, this,
            later([this, packaging] { removePackaging(packaging); }));
    menu->popup(at);
}

QString PriceListsPage::detailLine() const
{
    return m_detailLine ? m_detailLine->text() : QString();
}

QStringList PriceListsPage::tableRows() const
{
    QStringList rows;
    if (!m_table)
        return rows;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QStringList cells;
        // Each item exists, because rebuildDetail fills all the cells of the table it creates.
        for (int column = 0; column < m_table->columnCount(); ++column)
            cells << m_table->item(row, column)->text();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

bool PriceListsPage::showsNoTiers() const
{
    // Also false when no list is shown at all, since rebuildDetail then returns before creating
    // the notice.
    return m_noTiers != nullptr;
}

// No list means a new one, otherwise the given one is edited. An accepted dialog makes the saved
// list the shown one; if the query does not hold it yet, the stored id lets a later rebuild find
// it.
void PriceListsPage::openListDialog(const std::optional<PriceList>& list)
{
    // exec() runs its own event loop, during which the page may be destroyed; the guarded pointer
    // is tested before select() touches any member.
    QPointer<PriceListsPage> self(this);
    PriceListDialog dialog(m_context, list, window());
    if (dialog.exec() == QDialog::Accepted && self && dialog.saved())
        select(dialog.saved()->id);
}

void PriceListsPage::openTiersDialog()
{
    const PriceListView* view = shown();
    if (!view)
        return;
    TiersDialog dialog(m_context, *view, window());
    dialog.exec();
}

void PriceListsPage::openCustomersDialog()
{
    const PriceListView* view = shown();
    if (!view)
        return;
    // Takes all the views as well as the shown list, unlike the tiers dialog, which gets the shown
    // view alone.
    CustomersDialog dialog(m_context, view->list, m_views, window());
    dialog.exec();
}

void PriceListsPage::setShownActive(bool active)
{
    const PriceListView* view = shown();
    if (!view)
        return;
    // Copied before the call: a rebuild during the write would clear m_views and leave the view
    // pointer dangling.
    const QString id = view->list.id;
    runGuarded(this, [&] { m_context.service<WholesaleService>().setPriceListActive(m_context.requireSession(), id, active); });
}

// No packaging means a new one. The products offered are those watched at the moment of opening,
// and none if the products query is null.
void PriceListsPage::openPackagingDialog(const std::optional<ProductPackaging>& packaging)
{
    PackagingDialog dialog(m_context, activeProducts(), packaging, window());
    dialog.exec();
}

void PriceListsPage::removePackaging(const ProductPackaging& packaging)
{
    QPointer<PriceListsPage> self(this);
    // The page may go away while the question is open, so self is tested after the answer and
    // before any member is used.
    if (!confirm(this, ::tr(QStringLiteral("Supprimer")),
                 ::tr(QStringLiteral("Supprimer le conditionnement « {a} » ?"), { { QStringLiteral("a"), packaging.name } }))
        || !self)
        return;
    const QString id = packaging.id;
    runGuarded(this, [&] { m_context.service<WholesaleService>().removePackaging(m_context.requireSession(), id); });
}
