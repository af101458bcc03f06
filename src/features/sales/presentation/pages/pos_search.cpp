// The till's search: the grid of products found as the text changes, Enter on a typed or
// scanned code, adding to the cart, and the favourites above the grid.

#include "features/sales/presentation/pages/pos_page.h"

#include "features/catalog/data/catalog_service.h"
#include "features/catalog/presentation/widgets/no_product_notice.h"
#include "features/sales/presentation/pages/pos_tap_target.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/session_money.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// What the till offers, one rule for the grid, a typed or scanned code, a trade's scan and the
// favourites (product_offer.h).
constexpr ProductList tillList = ProductList::shopTill;

qint64 priceOf(const Product& product)
{
    return product.promoPrice.value_or(product.salePrice);
}

// A five-pointed star, filled or outlined, for the favourites.
QIcon starIcon(bool filled, const QColor& colour)
{
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 18.0 : 7.5;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(20 + radius * std::cos(angle), 21 + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(filled ? QBrush(colour) : QBrush(Qt::NoBrush));
    painter.drawPath(star);
    return QIcon(pixmap);
}

void clearFlow(FlowLayout* flow)
{
    while (QLayoutItem* item = flow->takeAt(0)) {
        // Hidden at once, deleted later: the widget may be the one whose tap is running.
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
}

} // namespace

void PosPage::runSearch(const QString& text)
{
    const AppSession* current = session();
    if (!current)
        return;
    // Only the answer of the latest search is kept: an older one finishing later is dropped.
    const quint64 sequence = ++m_searchSequence;
    ++m_searchesRunning;
    CatalogService& catalog = m_context.service<CatalogService>();
    const QString establishmentId = current->establishment.id;
    runInBackground(
        this, [&catalog, establishmentId, text] { return catalog.search(establishmentId, text, searchLimit, tillList); },
        [this, sequence](std::vector<Product> found) {
            --m_searchesRunning;
            if (sequence != m_searchSequence)
                return;
            m_results = std::move(found);
            showResults();
        },
        // A failed read keeps the grid as it was, without a message.
        [this](const QString&) { --m_searchesRunning; });
}

void PosPage::submitSearch()
{
    const QString text = m_search->text().trimmed();
    if (text.isEmpty())
        return;
    const AppSession* current = session();
    if (!current)
        return;
    // A plain code is a barcode or a SKU; a code the catalogue does not know may be read by a
    // scan hook (a variable-weight label: a product and its quantity).
    std::optional<Product> product;
    std::optional<qint64> quantity;
    try {
        product = m_context.service<CatalogService>().findByBarcode(current->establishment.id, text, tillList);
    } catch (...) {
        product.reset();
    }
    if (!product) {
        const TillContext till = tillContext(*current);
        QPointer<PosPage> self(this);
        for (const std::shared_ptr<ScanResolver>& resolver : hooks().scanResolvers()) {
            const std::optional<std::optional<ScannedItem>> scanned =
                runGuarded(this, [&] { return resolver->resolve(till, text); });
            if (!self)
                return;
            if (!scanned)
                return;  // the failure is on screen; the code stays in the field
            // A code a trade reads still names a product the till must offer.
            if (*scanned && offeredAtTill((*scanned)->product)) {
                product = (*scanned)->product;
                quantity = (*scanned)->quantity;
                break;
            }
        }
    }
    if (!product && m_results.size() == 1)
        product = m_results.front();
    if (!product) {
        sayNoProductFor(this, m_search, text);
    } else {
        add(*product, quantity);
        m_search->clear();
        runSearch(QString());
    }
    m_search->setFocus();
}

void PosPage::add(const Product& product, std::optional<qint64> quantity)
{
    // Without a quantity, a scale that weighs this product on adding gives it once read (a
    // failed weighing adds nothing); otherwise one unit.
    if (!quantity) {
        if (const AppSession* current = session()) {
            const TillContext till = tillContext(*current);
            for (const std::shared_ptr<TillScale>& scale : hooks().scales()) {
                if (runGuarded(this, [&] { return scale->weighsOnAdd(till, product); }).value_or(false)) {
                    weighWith(scale, [this, product](qint64 weight) { addLine(product, weight); });
                    return;
                }
            }
        }
    }
    addLine(product, quantity.value_or(1000));
}

void PosPage::addLine(const Product& product, qint64 added)
{
    cartChanged([&] {
        const auto existing = std::find_if(m_cart.begin(), m_cart.end(),
                                           [&](const CartLine& line) { return line.productId == product.id; });
        if (existing != m_cart.end()) {
            existing->quantity += added;
            m_followLine = std::size_t(existing - m_cart.begin());
            return;
        }
        m_followLine = m_cart.size();
        m_cart.push_back({ .productId = product.id,
                           .name = product.name,
                           .sku = product.sku,
                           .quantity = added,
                           .unitPrice = priceOf(product),
                           .discount = 0,
                           .taxRateBp = product.taxRateBp,
                           .isStockable = product.isStockable,
                           .unitCost = product.purchasePrice });
    });
}

void PosPage::showResults()
{
    clearFlow(m_resultsFlow);
    m_resultsEmpty->setVisible(m_results.empty());
    m_resultsArea->setVisible(!m_results.empty());
    QWidget* parent = m_resultsFlow->parentWidget();
    for (const Product& product : m_results)
        m_resultsFlow->addWidget(resultTile(product, parent));
}

QWidget* PosPage::resultTile(const Product& product, QWidget* parent)
{
    const AppSession* current = session();
    const bool favorites = retailOn() && current && current->can(QStringLiteral("retail.create"));
    auto* tile = new PosTapTarget(parent);
    tile->setObjectName(QStringLiteral("productTile"));
    tile->setProperty("role", "card");
    tile->setProperty("productId", product.id);
    tile->setFixedSize(190, 96);
    tile->enableLongPress(favorites);
    connect(tile, &PosTapTarget::tapped, this, [this, product] { add(product); });
    connect(tile, &PosTapTarget::longPressed, this, [this, product] { toggleFavorite(product); });
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(10, 8, 10, 8);
    auto* name = new QLabel(tile);
    name->setWordWrap(true);
    name->setMaximumHeight(40);
    name->setContentsMargins(0, 0, 22, 0);
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // A name longer than the tile's two lines ends with "…", whole in the tooltip.
    QFont bold = name->font();
    bold.setBold(true);
    const int line = 190 - 20 - 22;
    const QString shown = QFontMetrics(bold).elidedText(product.name.simplified(), Qt::ElideRight, 2 * line - 24);
    name->setText(shown);
    if (shown != product.name)
        tile->setToolTip(product.name);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(name);
    layout->addStretch(1);
    auto* price = new QLabel(formatMoney(current, priceOf(product)), tile);
    price->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(cssColor(AppTheme::light().primary())));
    price->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(price);
    if (favorites) {
        const bool starred = m_favoriteIds.contains(product.id);
        auto* star = new QToolButton(tile);
        star->setObjectName(QStringLiteral("favoriteStar"));
        star->setIcon(starIcon(starred, AppTheme::brandOrange()));
        star->setIconSize(QSize(18, 18));
        star->setAutoRaise(true);
        star->setFocusPolicy(Qt::NoFocus);
        star->setToolTip(starred ? ::tr(QStringLiteral("Retirer des favoris")) : ::tr(QStringLiteral("Ajouter aux favoris")));
        star->setFixedSize(26, 26);
        star->move(190 - 30, 4);
        connect(star, &QToolButton::clicked, this, [this, product] { toggleFavorite(product); });
    }
    return tile;
}

bool PosPage::offeredAtTill(const Product& product)
{
    try {
        return m_context.service<CatalogService>().offers(tillList, product.id);
    } catch (...) {
        return false;
    }
}

void PosPage::followFavorites()
{
    const AppSession* current = session();
    if (!retailOn() || !current) {
        delete m_favoritesQuery;
        m_favoritesQuery = nullptr;
        m_favorites.clear();
        m_favoriteIds.clear();
        showFavorites();
        return;
    }
    if (m_favoritesQuery)
        return;
    try {
        m_favoritesQuery = hooks().counter().watchFavorites(tillContext(*current), this);
    } catch (...) {
        return;
    }
    if (!m_favoritesQuery)
        return;
    const auto reload = [this] {
        const AppSession* now = session();
        if (!now)
            return;
        TillCounter& counter = hooks().counter();
        try {
            m_favorites = counter.favoritesOf(tillContext(*now), *m_favoritesQuery);
            // A favourite kept by id is offered only while the till offers its product.
            std::erase_if(m_favorites, [this](const Product& product) { return !offeredAtTill(product); });
        } catch (...) {
            return;
        }
        m_favoriteIds.clear();
        for (const QString& id : counter.favoriteIdsOf(*m_favoritesQuery))
            m_favoriteIds.insert(id);
        showFavorites();
        showResults();
    };
    connect(m_favoritesQuery, &WatchedQuery::resultsChanged, this, reload);
    reload();
}

void PosPage::showFavorites()
{
    clearFlow(m_favoritesFlow);
    m_favoritesArea->setVisible(retailOn() && !m_favorites.empty());
    const AppSession* current = session();
    QWidget* parent = m_favoritesFlow->parentWidget();
    for (const Product& product : m_favorites) {
        auto* chip = new QPushButton(product.name + QStringLiteral("  ·  ") + formatMoney(current, priceOf(product)), parent);
        chip->setIcon(starIcon(true, AppTheme::brandOrange()));
        chip->setObjectName(QStringLiteral("favoriteChip"));
        chip->setAutoDefault(false);
        chip->setFocusPolicy(Qt::NoFocus);
        connect(chip, &QPushButton::clicked, this, [this, product] { add(product); });
        m_favoritesFlow->addWidget(chip);
    }
    // As high as the chips need, scrolling beyond 112 pixels.
    const int width = std::max(m_favoritesArea->width(), 200);
    const int needed = m_favoritesFlow->hasHeightForWidth() ? m_favoritesFlow->heightForWidth(width)
                                                            : m_favoritesFlow->sizeHint().height();
    m_favoritesArea->setFixedHeight(std::min(112, needed + 4));
}
