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
#include "shared/widgets/status_chip.h"
#include "shared/widgets/card_list.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString bullet = QStringLiteral("  •  ");

// "Étiquettes" opens the price labels dialog with the listed products offered.
void openPriceLabels(AppContext& context, const std::vector<Product>& products, QWidget* place)
{
    showPriceLabelsDialog(context, place, QList<Product>(products.begin(), products.end()));
}

class ProductAvatar final : public QWidget
{
public:
    ProductAvatar(bool service, QWidget* parent)
        : QWidget(parent)
        , m_service(service)
    {
        setObjectName(QStringLiteral("productAvatar"));
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = AppTheme::light();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.primaryContainer());
        painter.drawEllipse(QRectF(rect()));
        const QIcon icon = appIcon(m_service ? AppIconKind::handshake : AppIconKind::inventory, theme.onPrimaryContainer());
        icon.paint(&painter, rect().adjusted(10, 10, -10, -10));
    }

private:
    bool m_service;
};

// A product line; a click opens the form when the line is enabled for it.
class ProductLine final : public QWidget
{
public:
    ProductLine(std::function<void()> onClick, QWidget* parent)
        : QWidget(parent)
        , m_onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("productLine"));
        if (m_onClick)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColor(AppTheme::light().outlineVariant())));
    return line;
}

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
    connect(&m_context.sessionNotifier(), &SessionNotifier::sessionChanged, this, &ProductsPage::rebuild);
    rebuild();
}

QString ProductsPage::failureMessage() const
{
    return m_failure && !m_failure->isHidden() ? m_failure->text() : QString();
}

void ProductsPage::rebuild()
{
    delete m_root;
    m_root = nullptr;
    m_body = nullptr;
    m_search = nullptr;
    m_labels = m_import = m_category = m_new = nullptr;
    m_failure = nullptr;
    m_list = nullptr;
    m_listLayout = nullptr;
    m_productsQuery = nullptr;
    m_categoriesQuery = nullptr;
    m_products.clear();
    m_categoryNames.clear();
    m_lines.clear();

    const AppSession* session = nullptr;
    QString failure;
    try {
        session = &m_context.requireSession();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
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

    m_body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_root = new PageScaffold(QStringLiteral("Produits et services"), std::nullopt, actions, m_body, this);
    m_layout->addWidget(m_root);

    m_search = new QLineEdit(m_body);
    m_search->setObjectName(QStringLiteral("productSearch"));
    m_search->setPlaceholderText(::tr(QStringLiteral("Rechercher par nom, référence ou code-barres")));
    m_search->addAction(appIcon(AppIconKind::search, AppTheme::light().secondaryText()), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    bodyLayout->addWidget(m_search);

    m_failure = new QLabel(failure, m_body);
    m_failure->setObjectName(QStringLiteral("productsFailure"));
    m_failure->setProperty("role", "secondary");
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->setVisible(!failure.isEmpty());
    bodyLayout->addWidget(m_failure);

    const CardList list = makeCardList(QStringLiteral("productsList"), m_body);
    QScrollArea* scroll = list.scroll;
    m_list = list.card;
    m_listLayout = list.rows;
    bodyLayout->addWidget(scroll, 1);
    if (!session) {
        scroll->hide();
        return;
    }
    m_establishmentId = session->establishment.id;
    try {
        m_categoriesQuery = m_context.service<CatalogService>().watchCategories(m_establishmentId, m_body);
        connect(m_categoriesQuery, &WatchedQuery::resultsChanged, this, &ProductsPage::showProducts);
        watchSearch(QString());
    } catch (...) {
        m_failure->setText(failureText(std::current_exception()));
        m_failure->show();
        scroll->hide();
        return;
    }
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        runGuarded(this, [&] { watchSearch(text); });
    });
}

void ProductsPage::watchSearch(const QString& text)
{
    WatchedQuery* fresh = m_context.service<CatalogService>().watchProducts(m_establishmentId, m_body, text);
    delete m_productsQuery;
    m_productsQuery = fresh;
    connect(m_productsQuery, &WatchedQuery::resultsChanged, this, &ProductsPage::showProducts);
    connect(m_productsQuery, &WatchedQuery::failed, this, [this] {
        m_failure->setText(m_productsQuery->errorText());
        m_failure->show();
    });
    showProducts();
}

void ProductsPage::showProducts()
{
    if (!m_productsQuery)
        return;
    m_failure->hide();
    m_products = CatalogService::productsOf(*m_productsQuery);
    m_categoryNames.clear();
    if (m_categoriesQuery) {
        for (const Category& category : CatalogService::categoriesOf(*m_categoriesQuery))
            m_categoryNames.insert(category.id, category.name);
    }
    m_lines.clear();
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_products.empty()) {
        auto* empty = new EmptyState(AppIconKind::inventory, QStringLiteral("Aucun produit. Créez votre premier produit."),
                                     nullptr, m_list);
        empty->setObjectName(QStringLiteral("productsEmpty"));
        empty->setMinimumHeight(160);
        m_listLayout->addWidget(empty);
        return;
    }
    for (std::size_t i = 0; i < m_products.size(); ++i) {
        if (i > 0)
            m_listLayout->addWidget(divider(m_list));
        QWidget* line = productLine(m_products[i], m_list);
        m_lines.insert(m_products[i].id, line);
        m_listLayout->addWidget(line);
    }
}

QWidget* ProductsPage::productLine(const Product& product, QWidget* parent)
{
    std::function<void()> open;
    if (m_canUpdate)
        open = [this, product] {
            QMetaObject::invokeMethod(this, [this, product] { openProductForm(product); }, Qt::QueuedConnection);
        };
    auto* line = new ProductLine(std::move(open), parent);
    line->setEnabled(true);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(18, 10, 18, 10);
    layout->setSpacing(14);
    layout->addWidget(new ProductAvatar(product.productType == QStringLiteral("service"), line));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* name = new QLabel(product.name, line);
    name->setObjectName(QStringLiteral("productName"));
    name->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    titleRow->addWidget(name);
    if (!product.isActive)
        titleRow->addWidget(new StatusChip(QStringLiteral("Inactif"), AppTheme::saleStatuses().draft, line));
    if (product.promoPrice)
        titleRow->addWidget(new StatusChip(QStringLiteral("Promo"), AppTheme::brandOrange(), line));
    titleRow->addStretch(1);
    texts->addLayout(titleRow);

    QStringList parts { productTypeLabel(product.productType) };
    if (product.categoryId && m_categoryNames.contains(*product.categoryId))
        parts << m_categoryNames.value(*product.categoryId);
    if (product.sku)
        parts << QStringLiteral("Réf. ") + *product.sku;
    if (product.barcode)
        parts << QStringLiteral("EAN ") + *product.barcode;
    auto* details = new QLabel(parts.join(bullet), line);
    details->setObjectName(QStringLiteral("productDetails"));
    details->setProperty("role", "secondary");
    texts->addWidget(details);
    layout->addLayout(texts, 1);

    const AppSession* session = &m_context.requireSession();
    auto* price = new QLabel(formatMoney(session, product.promoPrice.value_or(product.salePrice)), line);
    price->setObjectName(QStringLiteral("productPrice"));
    price->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    layout->addWidget(price);
    return line;
}

void ProductsPage::openProductForm(const std::optional<Product>& product)
{
    ProductFormDialog dialog(m_context, product, window());
    dialog.exec();
}

void ProductsPage::createCategory()
{
    QPointer<ProductsPage> alive(this);
    const std::optional<QString> name = promptText(this, QStringLiteral("Nouvelle catégorie"), QStringLiteral("Nom"));
    if (!name || !alive)
        return;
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
        m_openLabels(m_context, m_products, this);
}
