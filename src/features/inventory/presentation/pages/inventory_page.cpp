/*
 * Shows one establishment's stock and movements in two tabs fed by watched queries, and runs the
 * stock operations asked for on a line. A new query result marks the decoded rows stale; readStock
 * then decodes them once into m_rows, and each filter or search change only picks again from that
 * copy. The picked rows go to the table model, whose reset makes showStock refresh the valuation.
 * An operation travels from the line's menu through popMenu and startOperation to the service, and
 * its effect comes back by the queries. The whole widget tree is thrown away and built again when
 * the session changes, so member pointers are valid for one build only.
 */
#include "features/inventory/presentation/pages/inventory_page.h"

#include "features/inventory/data/product_units.h"
#include "features/inventory/domain/stock_movement_types.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/security/session_notifier.h"
#include "core/theme/app_theme.h"
#include "core/utils/quantity.h"
#include "core/utils/text_fold.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/list_panel.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/search_field.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/watched_table_model.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString bullet = QStringLiteral("  •  ");
// Positions of the entry and exit columns in the column list that rebuild makes; moving a column
// there means changing these, or the colours land on the wrong cells.
constexpr int inColumn = 3;
constexpr int outColumn = 4;

// Negative balances count as out too, so every row with nothing left to sell is in one group.
bool isOut(const StockRow& row)
{
    return row.quantity <= 0;
}

// A minimum of 0 means no alert is wanted. With a minimum of 5000, a quantity of 5000 is low, 5001
// is not, and 0 is out rather than low, so a row is in at most one of the two groups.
bool isLow(const StockRow& row)
{
    return row.product.minStock > 0 && row.quantity > 0 && row.quantity <= row.product.minStock;
}

QLabel* centredText(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setProperty("role", "secondary");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Search and filter must both hold. The search text has to be folded by the caller; readStock
// passes m_foldedSearch, which is folded once per change of the field and not once per row.
bool stockRowPasses(const StockRow& row, StockFilter filter, const QString& foldedSearch)
{
    if (!foldedContains(row.product.name, foldedSearch))
        return false;
    switch (filter) {
    case StockFilter::all:
        return true;
    case StockFilter::low:
        return isLow(row);
    case StockFilter::out:
        return isOut(row);
    }
    // Reached only by a value outside the three enumerators; such a value filters nothing.
    return true;
}

// Quantities are in thousandths, so 1500 at a price of 333 gives 499500 / 1000 = 499. Because each
// row is cut on its own, two such rows give 998, while dividing the sum once would give 999.
qint64 stockValuation(const std::vector<StockRow>& rows)
{
    qint64 total = 0;
    for (const StockRow& row : rows) {
        if (row.quantity > 0)
            total += row.quantity * row.product.purchasePrice / 1000;
    }
    return total;
}

InventoryPage::InventoryPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_layout(new QVBoxLayout(this))
    , m_productNames(std::make_shared<QHash<QString, QString>>())
{
    setObjectName(QStringLiteral("inventoryPage"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Only what hangs under m_root is replaced at a session change; the page and m_layout stay, so
    // whoever holds the page keeps a valid pointer.
    connect(&m_context.sessionNotifier(), &SessionNotifier::sessionChanged, this, &InventoryPage::rebuild);
    rebuild();
}

// These are the rows readStock let through, held by the model; m_rows keeps all of them, whatever
// the filter.
const std::vector<StockRow>& InventoryPage::shownRows() const
{
    return linesOf(m_stockModel);
}

QString InventoryPage::valuationText() const
{
    return m_valuation && !shownRows().empty() ? m_valuation->text() : QString();
}

// The product only decides whether there is a menu at all: it must be among the shown lines. The
// entries depend on the rights alone and are the same for each line.
QStringList InventoryPage::menuEntriesOf(const QString& productId) const
{
    QStringList entries;
    if (lineWhere(m_stockModel, [&](const StockRow& row) { return row.product.id == productId; })) {
        for (const MenuEntry& entry : menuOf())
            entries << entry.text;
    }
    return entries;
}

QTableView* InventoryPage::movementsView() const
{
    return m_movementsList ? m_movementsList->view() : nullptr;
}

// Goes through stockLine, as the painting does, so both give the same line.
CardLine InventoryPage::lineOf(const QString& productId) const
{
    const StockRow* row = lineWhere(m_stockModel, [&](const StockRow& shown) { return shown.product.id == productId; });
    return row ? stockLine(*row) : CardLine {};
}

QString InventoryPage::failureMessage() const
{
    return m_failure ? m_failure->text() : QString();
}

void InventoryPage::rebuild()
{
    // Everything, the watched queries included, hangs from the root, so one delete drops it all.
    delete m_root;
    // These pointed into the tree just deleted. They must be null before anything new is built,
    // because the search and filter handlers test m_stockModel, and the build below can stop
    // halfway.
    m_root = nullptr;
    m_tabs = nullptr;
    m_search = nullptr;
    m_filter = nullptr;
    m_valuation = nullptr;
    m_failure = nullptr;
    m_stockList = nullptr;
    m_stockModel = nullptr;
    m_movementsList = nullptr;
    m_stockQuery = nullptr;
    m_movementsModel = nullptr;
    // The decoded rows belong to the previous session. Clearing them and setting the stale flag
    // makes the first readStock decode the new query's result.
    m_rows.clear();
    m_rowsStale = true;
    // The hash is emptied, not replaced, because the movement columns hold a plain pointer to it.
    m_productNames->clear();

    auto* transfers = new QPushButton(::tr(QStringLiteral("Transferts entre boutiques")));
    transfers->setObjectName(QStringLiteral("transfersButton"));
    transfers->setIcon(appIcon(AppIconKind::truck, AppTheme::light().onSurface()));
    transfers->setIconSize(QSize(18, 18));
    connect(transfers, &QPushButton::clicked, this, [this] { emit routeRequested(QStringLiteral("/inventory/shops")); });
    connect(this, &InventoryPage::routeRequested, &m_context.navigation(), &NavigationRequests::go);

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // The frame goes in before the part that can throw, so that a failure still has a body to be
    // shown in.
    m_root = new PageScaffold(
        QStringLiteral("Stocks"),
        QStringLiteral("Chaque variation est un mouvement traçable ; les corrections passent par des écritures compensatoires."),
        { transfers }, body, this);
    m_layout->addWidget(m_root);

    QString failure;
    try {
        const AppSession& session = m_context.requireSession();
        // Rights are read once per build. That is enough because a session change builds the page
        // again.
        m_canCreate = session.can(QStringLiteral("inventory.create"));
        m_canValidate = session.can(QStringLiteral("inventory.validate"));
        InventoryService& service = m_context.service<InventoryService>();
        m_stockQuery = service.watchStock(session.establishment.id, body);
        auto* movements = service.watchMovements(session.establishment.id, body);
        m_tabs = new QTabWidget(body);
        m_tabs->setObjectName(QStringLiteral("inventoryTabs"));
        // The tab titles are shown as written in both languages.
        m_tabs->addTab(buildStockTab(m_tabs), QStringLiteral("État des stocks"));
        QWidget* movementsTab = buildMovementsTab(m_tabs);
        // Both tabs exist before the models are made, since setModel needs the lists that the two
        // build methods store in m_stockList and m_movementsList.
        m_tabs->addTab(movementsTab, QStringLiteral("Mouvements"));
        // Before the model's own connection: each new result is read once, then filtered.
        connect(m_stockQuery, &WatchedQuery::resultsChanged, this, [this] { m_rowsStale = true; });
        // Row reading is handed to readStock, so the model holds only rows that pass the filter.
        // The model is a child of its query and goes away with it.
        m_stockModel = new WatchedTableModel<StockRow>(
            *m_stockQuery, { { ::tr(QStringLiteral("Produit")), [](const StockRow& row) { return row.product.name; } } },
            [this](const WatchedQuery& query) { return readStock(query); }, m_stockQuery);
        m_stockList->setModel(m_stockModel);
        // Resets reach showStock only from here on, so the first valuation is set by the direct
        // call that follows.
        connect(m_stockModel, &QAbstractItemModel::modelReset, this, &InventoryPage::showStock);
        showStock();

        // The lambdas look names up when a cell is read, so names that arrive after the movements
        // still appear. A movement whose product is not among the stock rows shows the dash.
        const QHash<QString, QString>* names = m_productNames.get();
        const QString dash = QStringLiteral("—");
        // The order matters elsewhere: readStock refreshes column 1 (product), inColumn and
        // outColumn are 3 and 4, and the header sizing below expects the note at 5.
        std::vector<WatchedColumn<StockMovement>> columns {
            { ::tr(QStringLiteral("Date")),
              [](const StockMovement& m) {
                  return QLocale(I18n::localeName()).toString(m.movementDate, QStringLiteral("dd/MM/yyyy HH:mm"));
              } },
            { ::tr(QStringLiteral("Produit")), [names, dash](const StockMovement& m) { return names->value(m.productId, dash); } },
            { ::tr(QStringLiteral("Type")), [](const StockMovement& m) { return movementTypeLabel(m.movementType); } },
            { ::tr(TextContext::stockMovement, QStringLiteral("Entrée")),
              [](const StockMovement& m) {
                  // The side of the movement that is zero stays blank, so an entry shows only in
                  // this column and an exit only in the next.
                  return m.quantityIn > 0 ? QStringLiteral("+") + Qty::format(m.quantityIn) : QString();
              },
              Qt::AlignRight | Qt::AlignVCenter },
            { ::tr(TextContext::stockMovement, QStringLiteral("Sortie")),
              [](const StockMovement& m) {
                  // U+2212 is the true minus sign, not the keyboard hyphen.
                  return m.quantityOut > 0 ? QString(QChar(0x2212)) + Qty::format(m.quantityOut) : QString();
              },
              Qt::AlignRight | Qt::AlignVCenter },
            { ::tr(QStringLiteral("Note")),
              [](const StockMovement& m) {
                  // Sales keep their sale item's id in the notes: never shown.
                  if (m.referenceType == ReferenceType::sale)
                      return ::tr(QStringLiteral("Vente"));
                  return m.notes.value_or(QString());
              } },
        };
        m_movementsModel = new WatchedTableModel<StockMovement>(*movements, std::move(columns),
                                                                &InventoryService::movementsOf, movements);
        m_movementsList->setModel(m_movementsModel);
        QHeaderView* header = m_movementsList->view()->horizontalHeader();
        // Columns 0 to 4 take the width of their content, and the note gets what is left.
        for (int column = 0; column < 5; ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(5, QHeaderView::Stretch);
        // The tabs join the layout only once everything above has succeeded.
        bodyLayout->addWidget(m_tabs);
    } catch (...) {
        failure = failureText(std::current_exception());
        // Deleting the tabs also deletes the hidden failure label made in the stock tab, so
        // m_failure must be pointed at a new label in the body. If the failure came before the
        // tabs were made, m_tabs is null and the delete does nothing.
        delete m_tabs;
        m_tabs = nullptr;
        m_stockQuery = nullptr;
        m_failure = centredText(failure, QStringLiteral("inventoryFailure"), body);
        bodyLayout->addWidget(m_failure);
        // Leaving here matters: the connection below uses m_stockQuery, which is null by now.
        return;
    }
    // A failure after a good start is shown in the stock tab's own message row, with the tabs
    // still there; readStock hides it again at the next fresh result.
    connect(m_stockQuery, &WatchedQuery::failed, this, [this] {
        m_failure->setText(m_stockQuery->errorText());
        m_failure->show();
    });
}

// Runs before the stock model exists. The handlers therefore reach the model through the member
// when they are called, and the first two test it for null.
QWidget* InventoryPage::buildStockTab(QWidget* parent)
{
    auto* tab = new ListPanel(AppIconKind::inventory, QStringLiteral("Aucun produit stockable."), parent);
    tab->setContentsMargins(0, 12, 0, 0);
    tab->addSearch(QStringLiteral("Rechercher un produit"), QStringLiteral("stockSearch"));
    tab->search()->hideIcon();
    m_search = tab->search();
    connect(tab->search(), &SearchField::searched, this, [this](const QString& text) {
        // Trimmed and folded here, so that stray spaces do not empty the list.
        m_foldedSearch = foldedText(text.trimmed());
        if (m_stockModel)
            m_stockModel->reread();
    });
    // The new controls start blank and on the first segment; the stored search and filter must
    // start the same way, or a rebuilt page would filter by something it does not show.
    m_foldedSearch.clear();
    m_currentFilter = StockFilter::all;
    m_filter = new SegmentedControl(
        { ::tr(QStringLiteral("Tous")), ::tr(QStringLiteral("Seuil bas")), ::tr(QStringLiteral("Rupture")) }, 0, tab);
    m_filter->setObjectName(QStringLiteral("stockFilter"));
    connect(m_filter, &SegmentedControl::selectedChanged, this, [this](int index) {
        // The segment index is used directly as the enum value, so the labels must keep the order
        // of StockFilter: index 1 is "Seuil bas" and becomes low, index 2 is "Rupture" and becomes
        // out.
        m_currentFilter = static_cast<StockFilter>(index);
        if (m_stockModel)
            m_stockModel->reread();
    });
    tab->addFilter(m_filter);

    m_failure = centredText(QString(), QStringLiteral("inventoryFailure"), tab);
    m_failure->hide();
    tab->addRow(m_failure);

    m_valuation = new QLabel(tab);
    m_valuation->setObjectName(QStringLiteral("stockValuation"));
    m_valuation->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_valuation->setStyleSheet(QStringLiteral("font-weight: 600;"));
    tab->addRow(m_valuation);

    m_stockList = tab->list();
    m_stockList->setObjectName(QStringLiteral("stockList"));
    m_stockList->emptyState()->setObjectName(QStringLiteral("stockEmpty"));
    // The line is made from the model's row on demand, so there is no second copy of the texts to
    // keep in step.
    m_stockList->showCardLines([this](int row) { return stockLine(m_stockModel->lineAt(row)); }, { .titleChips = false });
    tab->fitListToLines();
    connect(m_stockList, &ListTable::menuRequested, this, &InventoryPage::popMenu);
    return tab;
}

QWidget* InventoryPage::buildMovementsTab(QWidget* parent)
{
    m_movementsList = new ListTable(AppIconKind::inventory, QStringLiteral("Aucun mouvement."), parent);
    m_movementsList->setObjectName(QStringLiteral("movementsTab"));
    m_movementsList->usePlainTable();
    QTableView* view = m_movementsList->view();
    view->setObjectName(QStringLiteral("movementsTable"));
    view->setShowGrid(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Entries in green, exits in red.
    m_movementsList->setCellLooks([](int, int column) {
        CellLook look;
        if (column == inColumn)
            look.text = AppTheme::trendGood();
        else if (column == outColumn)
            look.text = AppTheme::trendBad();
        return look;
    });
    return m_movementsList;
}

// Called for a new result and for a reread after a search or filter change. Only the first decodes
// anything; a reread must not touch the query, whose rows have been released by then.
std::vector<StockRow> InventoryPage::readStock(const WatchedQuery& query)
{
    if (m_rowsStale) {
        m_rows = InventoryService::stockRowsOf(query);
        m_rowsStale = false;
        // The decoded rows are the page's copy: the query's own (every product column of every
        // product, as variants) would only double the memory until the next change.
        m_stockQuery->releaseRows();
        // Names come from all rows and not from the filtered ones, so a search in the stock tab
        // does not blank names in the movements tab.
        m_productNames->clear();
        for (const StockRow& row : m_rows)
            m_productNames->insert(row.product.id, row.product.name);
        // The movement rows themselves have not changed, so their model would not announce
        // anything. This tells the view to read the product column again. The row count is tested
        // first because an empty model has no last index.
        if (m_movementsModel && m_movementsModel->rowCount() > 0)
            emit m_movementsModel->dataChanged(m_movementsModel->index(0, 1),
                                               m_movementsModel->index(m_movementsModel->rowCount() - 1, 1));
        // A fresh result means the query works again, so an earlier failure message is out of
        // date.
        if (m_failure)
            m_failure->hide();
    }
    std::vector<StockRow> shown;
    // Room for all rows is reserved only when nothing is filtered out; otherwise the vector grows
    // with the matches.
    shown.reserve(m_foldedSearch.isEmpty() && m_currentFilter == StockFilter::all ? m_rows.size() : 0);
    for (const StockRow& row : m_rows) {
        if (stockRowPasses(row, m_currentFilter, m_foldedSearch))
            shown.push_back(row);
    }
    return shown;
}

// The value covers m_rows, the whole stock, while visibility follows the shown rows. Filtering
// down to one product leaves the amount unchanged, and filtering down to none hides it.
void InventoryPage::showStock()
{
    const AppSession* session = &m_context.requireSession();
    m_valuation->setText(::tr(QStringLiteral("Valorisation (prix d'achat) : {a}"),
                              { { QStringLiteral("a"), formatMoney(session, stockValuation(m_rows)) } }));
    m_valuation->setVisible(!shownRows().empty());
}

CardLine InventoryPage::stockLine(const StockRow& row) const
{
    CardLine line;
    line.title = row.product.name;
    QStringList details;
    if (row.categoryName)
        details << *row.categoryName;
    if (row.product.minStock > 0)
        details << QStringLiteral("Seuil : ") + Qty::format(row.product.minStock);
    line.details = details.join(bullet);
    // The same tests as the filter uses, so a line found under "Rupture" or "Seuil bas" carries
    // the matching chip.
    if (isOut(row))
        line.chips.push_back({ ::tr(QStringLiteral("Rupture")), AppTheme::saleStatuses().cancelled });
    else if (isLow(row))
        line.chips.push_back({ ::tr(QStringLiteral("Seuil bas")), AppTheme::saleStatuses().partiallyPaid });
    line.amount = Qty::format(row.quantity);
    line.amountWeight = QFont::Bold;
    // The same right makes menuOf return entries, so a line does not offer an empty menu.
    line.menu = m_canCreate;
    return line;
}

// A count needs both rights: without m_canCreate the list is empty, and with it alone the list
// stops at entry and loss.
std::vector<InventoryPage::MenuEntry> InventoryPage::menuOf() const
{
    std::vector<MenuEntry> entries;
    if (!m_canCreate)
        return entries;
    entries.push_back({ ::tr(QStringLiteral("Entrée de stock")), StockOperation::entry });
    entries.push_back({ ::tr(QStringLiteral("Perte / casse")), StockOperation::loss });
    if (m_canValidate)
        entries.push_back({ ::tr(QStringLiteral("Inventaire (comptage)")), StockOperation::count });
    return entries;
}

void InventoryPage::popMenu(int row, const QPoint& at)
{
    // The row comes from the view and is checked against the model before it is used as an index.
    if (!m_stockModel || row < 0 || row >= m_stockModel->rowCount())
        return;
    // The id is copied, since a new result can move or remove the row while the menu is open.
    const QString productId = m_stockModel->lineAt(row).product.id;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("stockMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuEntry& entry : menuOf()) {
        // Copied because the entry lives only as long as this loop, while the action fires later.
        const StockOperation operation = entry.operation;
        connect(menu->addAction(entry.text), &QAction::triggered, this, [this, productId, operation] {
            // After the menu has closed, so the dialog is the only modal loop.
            QMetaObject::invokeMethod(this, [this, productId, operation] { startOperation(productId, operation); },
                                      Qt::QueuedConnection);
        });
    }
    menu->popup(at);
}

// With 3000 in the default warehouse and 2000 in another, the row's total is 5000 and this returns
// 3000. Saved unchanged, 3000 leaves the balance as it is; a prefilled 5000 would add 2000.
qint64 InventoryPage::countStartingQuantity(const StockRow& row)
{
    // A count sets the default warehouse's balance, so that is what an unchanged count must
    // show; the total over every warehouse would move stock on a count that changed nothing.
    try {
        InventoryService& service = m_context.service<InventoryService>();
        const Warehouse warehouse = service.defaultWarehouse(m_context.requireSession().establishment.id);
        return service.balanceOf(warehouse.id, row.product.id);
    } catch (...) {
        // Without a warehouse the count is refused on saving anyway, with its own message.
        return row.quantity;
    }
}

void InventoryPage::startOperation(const QString& productId, StockOperation operation)
{
    // Searched in all rows, not the shown ones, so a product hidden by the filter can still be
    // operated on; an id that is not in stock is ignored without a message.
    const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                    [&](const StockRow& row) { return row.product.id == productId; });
    if (found == m_rows.end())
        return;
    // A copy, because the dialog runs an event loop in which readStock can replace m_rows and
    // leave a reference dangling.
    const StockRow row = *found;
    const qint64 prefilled = operation == StockOperation::count ? countStartingQuantity(row) : row.quantity;

    // The page can be destroyed while the dialog is open, so it is checked again before the notice
    // is shown on it.
    QPointer<InventoryPage> alive(this);
    StockMovementDialog dialog(operation, row.product.name, row.quantity, prefilled, window());
    // A refusal shows over the dialog, which stays open with what was typed.
    dialog.setSubmit([&] {
        const QString text = dialog.textField()->text();
        return runGuarded(&dialog, [&] {
            // Letters, a scanned code or a sign typed are refused, never read as another figure.
            const std::optional<qint64> quantity = requireTypedQuantityIn(dialog.quantityField()->text(), productUnit(m_context.database(), row.product.id));
            // The session is asked for when saving, not when the dialog opens, so the operation
            // runs under whoever is signed in at that moment.
            const AppSession& session = m_context.requireSession();
            InventoryService& service = m_context.service<InventoryService>();
            switch (operation) {
            case StockOperation::entry:
                // The entry is priced at the purchase price the product had when the dialog was
                // opened.
                service.receive(session, row.product.id, *quantity, row.product.purchasePrice, text);
                break;
            case StockOperation::loss:
                service.recordLoss(session, row.product.id, *quantity, text);
                break;
            case StockOperation::count:
                // The counted figure itself is passed, not its difference from the current stock.
                service.adjustToCount(session, *quantity, row.product.id, text);
                break;
            }
        });
    });
    if (dialog.exec() == QDialog::Accepted && alive)
        showNotice(this, ::tr(QStringLiteral("Mouvement enregistré.")));
}
