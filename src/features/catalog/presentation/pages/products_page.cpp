/*
 * Builds the catalogue page from the current session and keeps its list in step with two watched
 * queries, one for products and one for categories. The constructor calls rebuild, and so does
 * each session change: it deletes the whole widget tree and makes it again with the buttons the
 * session's rights allow. watchSearch swaps in a new product query and model for each search text,
 * while readCategories keeps the id-to-name table that productLine looks into when a line is
 * painted. The dialogs opened from here do not hand results back; what they save reaches the list
 * through the queries.
 */
#include "features/catalog/presentation/pages/products_page.h"
#include "features/catalog/presentation/widgets/price_labels_dialog.h"

#include "features/catalog/data/catalog_service.h"
#include "features/catalog/presentation/widgets/product_form_dialog.h"
#include "features/catalog/presentation/widgets/product_import_dialog.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/security/session_notifier.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/list_panel.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/search_field.h"
#include "shared/widgets/watched_table_model.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString bullet = QStringLiteral("  •  ");

// "Étiquettes" opens the price labels dialog with the listed products offered.
void openPriceLabels(AppContext& context, const std::vector<Product>& products, QWidget* place)
{
    // The rows are copied into a list of the dialog's own type, so the dialog does not depend on
    // the page's model, which a new search replaces.
    showPriceLabelsDialog(context, place, QList<Product>(products.begin(), products.end()));
}

// The button is made without a parent; rebuild passes it on to the PageScaffold with the other
// actions. A filled button gets its icon in the onPrimary colour, to stand out from the filled
// background.
QPushButton* actionButton(const QString& text, const QString& name, AppIconKind icon, bool filled)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    if (filled)
        button->setProperty("variant", "filled");
    button->setIcon(appIcon(icon, filled ? AppTheme::light().onPrimary() : AppTheme::light().onSurface()));
    button->setIconSize(QSize(18, 18));
    return button;
}

} // namespace

ProductsPage::ProductsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_layout(new QVBoxLayout(this))
    , m_openLabels(&openPriceLabels)
{
    setObjectName(QStringLiteral("productsPage"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Connected once, here and not in rebuild: rebuild runs many times in the life of the page,
    // and connecting there would add one more call per session change.
    connect(&m_context.sessionNotifier(), &SessionNotifier::sessionChanged, this, &ProductsPage::rebuild);
    rebuild();
}

QString ProductsPage::failureMessage() const
{
    return m_listView ? m_listView->failureMessage() : QString();
}

const std::vector<Product>& ProductsPage::products() const
{
    return linesOf(m_model);
}

// The product is looked up by id in the model on view and goes through the same productLine as the
// painted list, so both give the same text, chips and amount.
CardLine ProductsPage::lineOf(const QString& productId) const
{
    const Product* product = lineWhere(m_model, [&](const Product& listed) { return listed.id == productId; });
    return product ? productLine(*product) : CardLine {};
}

void ProductsPage::rebuild()
{
    // The old tree goes first, then the pointers are cleared, because they refer to widgets,
    // queries and a model created under that root. The category names are emptied too: they belong
    // to the previous session's establishment.
    delete m_root;
    m_root = nullptr;
    m_body = nullptr;
    m_search = nullptr;
    m_labels = m_import = m_category = m_new = nullptr;
    m_listView = nullptr;
    m_productsQuery = nullptr;
    m_model = nullptr;
    m_categoriesQuery = nullptr;
    m_categoryNames.clear();

    // The list that displays a failure does not exist yet, so the text is kept and shown once the
    // panel is built.
    const AppSession* session = nullptr;
    QString failure;
    try {
        session = &m_context.requireSession();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Without a session both rights are false: the labels button is then the one action left, and
    // a line does not open the form.
    const bool canCreate = session && session->can(QStringLiteral("catalog.create"));
    m_canUpdate = session && session->can(QStringLiteral("catalog.update"));

    QList<QWidget*> actions;
    m_labels = actionButton(::tr(QStringLiteral("Étiquettes")), QStringLiteral("labelsButton"), AppIconKind::priceTag, false);
    connect(m_labels, &QPushButton::clicked, this, &ProductsPage::openLabels);
    actions << m_labels;
    if (canCreate) {
        m_import = actionButton(::tr(QStringLiteral("Importer (Excel)")), QStringLiteral("importButton"),
                                AppIconKind::cloudUpload, false);
        m_category = actionButton(::tr(QStringLiteral("Catégorie")), QStringLiteral("categoryButton"), AppIconKind::add, false);
        m_new = actionButton(::tr(QStringLiteral("Nouveau produit")), QStringLiteral("newProductButton"), AppIconKind::add, true);
        connect(m_import, &QPushButton::clicked, this, &ProductsPage::openImport);
        connect(m_category, &QPushButton::clicked, this, &ProductsPage::createCategory);
        connect(m_new, &QPushButton::clicked, this, [this] { openProductForm(std::nullopt); });
        actions << m_import << m_category << m_new;
    }

    auto* panel = new ListPanel(AppIconKind::inventory, QStringLiteral("Aucun produit. Créez votre premier produit."));
    m_body = panel;
    m_root = new PageScaffold(QStringLiteral("Produits et services"), std::nullopt, actions, m_body, this);
    m_layout->addWidget(m_root);

    m_search = panel->addSearch(QStringLiteral("Rechercher par nom, référence ou code-barres"), QStringLiteral("productSearch"));
    m_listView = panel->list();
    m_listView->setObjectName(QStringLiteral("productsList"));
    m_listView->emptyState()->setObjectName(QStringLiteral("productsEmpty"));
    m_listView->failureLabel()->setObjectName(QStringLiteral("productsFailure"));
    // The callback reads m_model when a line is painted, so it needs no new connection when
    // watchSearch puts another model in place.
    m_listView->showCardLines([this](int row) { return productLine(m_model->lineAt(row)); }, { .right = 18, .spacing = 14 });
    panel->fitListToLines();
    connect(m_listView, &ListTable::activated, this, [this](int row) {
        // The row is checked against the current model, since the results may have changed since
        // the line was drawn.
        if (!m_canUpdate || !m_model || row >= m_model->rowCount())
            return;
        // The product is copied and the form opened from the event loop, after the list has
        // finished handling the click. The form runs a nested loop in which the model, and the row
        // in it, can be replaced. As the call is queued on the page, it is dropped if the page is
        // destroyed first.
        const Product product = m_model->lineAt(row);
        QMetaObject::invokeMethod(this, [this, product] { openProductForm(product); }, Qt::QueuedConnection);
    });
    // With no session there is no establishment to query: the page stops here with its frame, the
    // labels button and the failure text, and the search is left unconnected.
    if (!session) {
        m_listView->showFailure(failure);
        return;
    }
    m_establishmentId = session->establishment.id;
    try {
        m_categoriesQuery = m_context.service<CatalogService>().watchCategories(m_establishmentId, m_body);
        connect(m_categoriesQuery, &WatchedQuery::resultsChanged, this, &ProductsPage::readCategories);
        // The names are read once by hand, because resultsChanged only tells of later changes.
        readCategories();
        watchSearch(QString());
    } catch (...) {
        m_listView->showFailure(failureText(std::current_exception()));
        return;
    }
    // Connected last, so typing starts a query only after the first ones were set up without an
    // exception. From then on a failing search goes through runGuarded instead of the catch above.
    connect(panel->search(), &SearchField::searched, this, [this](const QString& text) {
        runGuarded(this, [&] { watchSearch(text); });
    });
}

void ProductsPage::watchSearch(const QString& text)
{
    // An empty list says why: a search that nothing answers, or a shop without products yet.
    const QString typed = text.trimmed();
    m_listView->emptyState()->messageLabel()->setText(
        typed.isEmpty() ? ::tr(QStringLiteral("Aucun produit. Créez votre premier produit."))
                        : ::tr(QStringLiteral("Aucun produit ne répond à « {a} »."), { { QStringLiteral("a"), typed } }));
    // The new query and model are made before anything old is touched. If watchProducts throws,
    // the list keeps its previous model and the exception goes to the caller.
    WatchedQuery* fresh = m_context.service<CatalogService>().watchProducts(m_establishmentId, m_body, text);
    auto* model = new WatchedTableModel<Product>(
        *fresh, { { ::tr(QStringLiteral("Produit")), [](const Product& product) { return product.name; } } },
        &CatalogService::productsOf, fresh);
    // This connection ends with the query that sends it, so a replaced search cannot write its
    // failure over the results of a newer one.
    connect(fresh, &WatchedQuery::failed, this, [this, fresh] { m_listView->showFailure(fresh->errorText()); });
    // The order matters: the view moves to the new model first, and the old query is deleted after
    // that. The other way round, the view could still be reading rows whose source is gone.
    m_listView->setModel(model);
    delete m_productsQuery;
    m_productsQuery = fresh;
    m_model = model;
}

void ProductsPage::readCategories()
{
    m_categoryNames.clear();
    for (const Category& category : CatalogService::categoriesOf(*m_categoriesQuery))
        m_categoryNames.insert(category.id, category.name);
    // Product rows hold only the id of their category, so a renamed category leaves the product
    // model unchanged and the visible lines have to be painted again by hand.
    if (m_listView)
        m_listView->viewport()->update();
}

CardLine ProductsPage::productLine(const Product& product) const
{
    CardLine line;
    line.avatar = CardLine::Avatar::icon;
    line.avatarIcon = product.productType == QStringLiteral("service") ? AppIconKind::handshake : AppIconKind::inventory;
    line.title = product.name;
    if (!product.isActive)
        line.titleChips.push_back({ ::tr(QStringLiteral("Inactif")), AppTheme::saleStatuses().draft });
    // The chip needs a promotional price strictly below the sale price. With a sale price of 1000
    // and a promotion of 800 the line has the chip and shows 800; with a promotion of 1000 it has
    // no chip.
    if (product.promoPrice && *product.promoPrice < product.salePrice)
        line.titleChips.push_back({ ::tr(QStringLiteral("Promo")), AppTheme::brandOrange() });
    // Absent parts are skipped, so no separator is left dangling: a physical product with
    // reference A12 and neither category nor barcode reads "Produit physique  •  Réf. A12".
    QStringList parts { productTypeLabel(product.productType) };
    // A category whose name has not been read yet is left out; readCategories repaints the line
    // when it arrives.
    if (product.categoryId && m_categoryNames.contains(*product.categoryId))
        parts << m_categoryNames.value(*product.categoryId);
    if (product.sku)
        parts << ::tr(QStringLiteral("Réf. {a}"), { { QStringLiteral("a"), *product.sku } });
    if (product.barcode)
        parts << QStringLiteral("EAN ") + *product.barcode;
    line.details = parts.join(bullet);
    line.amount = formatMoney(m_context.currentSession(), product.promoPrice.value_or(product.salePrice));
    line.tappable = m_canUpdate;
    return line;
}

void ProductsPage::openProductForm(const std::optional<Product>& product)
{
    // An absent product opens the form for a new one. The parent is the window, which is also
    // where the form shows its notice after saving.
    ProductFormDialog dialog(m_context, product, window());
    dialog.exec();
}

void ProductsPage::createCategory()
{
    // The prompt waits for an answer while events go on, so the page may be destroyed before it
    // returns; it is checked before its members are used again.
    QPointer<ProductsPage> alive(this);
    const std::optional<QString> name = promptText(this, QStringLiteral("Nouvelle catégorie"), QStringLiteral("Nom"));
    if (!name || !alive)
        return;
    // The session is asked for after the prompt, inside the guard, so the category is created
    // under the session in force at that moment.
    runGuarded(
        this, [&] { m_context.service<CatalogService>().createCategory(m_context.requireSession(), *name); },
        ::tr(QStringLiteral("Catégorie créée.")));
}

void ProductsPage::openImport()
{
    ProductImportDialog dialog(m_context, window());
    dialog.exec();
}

void ProductsPage::openLabels()
{
    if (m_openLabels)
        m_openLabels(m_context, products(), this);
}
