#include "features/catalog/presentation/widgets/price_labels_dialog.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "features/catalog/data/catalog_service.h"
#include "shared/printing/print_labels.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/session_money.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

std::optional<QString> filled(const std::optional<QString>& text)
{
    if (text && !text->trimmed().isEmpty())
        return text->trimmed();
    return std::nullopt;
}

qint64 shownPrice(const Product& product)
{
    return product.promoPrice.value_or(product.salePrice);
}

} // namespace

QString labelCodeOf(const Product& product)
{
    if (const std::optional<QString> barcode = filled(product.barcode))
        return *barcode;
    if (const std::optional<QString> sku = filled(product.sku))
        return *sku;
    return QString(product.id).remove(QLatin1Char('-')).left(12).toUpper();
}

TagLabel priceLabel(const Product& product, const std::function<QString(qint64)>& money, const QString& establishmentName)
{
    const QString price = product.promoPrice
        ? QStringLiteral("PROMO ") + money(*product.promoPrice) + QStringLiteral(" (au lieu de ") + money(product.salePrice)
            + QLatin1Char(')')
        : money(product.salePrice);
    return { labelCodeOf(product), product.name, { price, establishmentName } };
}

PriceLabelsDialog::PriceLabelsDialog(AppContext& context, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Étiquettes de prix")), parent)
    , m_context(context)
    , m_searchField(new QLineEdit(this))
    , m_list(new QWidget)
    , m_rows(new QVBoxLayout(m_list))
    , m_total(new QLabel(this))
{
    setObjectName(QStringLiteral("priceLabelsDialog"));
    m_searchField->setObjectName(QStringLiteral("priceLabelsSearch"));
    m_searchField->setPlaceholderText(::tr(QStringLiteral("Nom, référence ou code-barres")));
    m_searchField->addAction(appIcon(AppIconKind::search, palette().color(QPalette::PlaceholderText)),
                             QLineEdit::LeadingPosition);
    m_searchField->setClearButtonEnabled(true);

    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("priceLabelsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_list);

    auto* content = new QWidget(this);
    content->setFixedSize(620, 500);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_searchField);
    column->addWidget(scroll, 1);
    body()->addWidget(content);

    m_total->setObjectName(QStringLiteral("priceLabelsTotal"));
    m_total->setProperty("role", "secondary");
    body()->addWidget(m_total, 0, Qt::AlignRight);
    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton"));
    m_print = addButton(::tr(QStringLiteral("Imprimer")), "filled", QStringLiteral("printButton"));
    m_print->setIcon(appIcon(AppIconKind::priceTag, Qt::white));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_print, &QPushButton::clicked, this, &PriceLabelsDialog::print);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) { watch(text.trimmed()); });

    // The frame's own minimum width would otherwise win over the content's.
    setMinimumWidth(layout()->contentsMargins().left() + 620 + layout()->contentsMargins().right());
    watch(QString());
    refreshCounts();
    m_searchField->setFocus();
}

QPushButton* PriceLabelsDialog::mainButton() const
{
    return focusWidget() == m_searchField ? nullptr : StandardDialog::mainButton();
}

void PriceLabelsDialog::watch(const QString& search)
{
    if (m_query && search == m_search)
        return;
    m_search = search;
    if (m_query)
        m_query->deleteLater();
    CatalogService& catalog = m_context.service<CatalogService>();
    m_query = catalog.watchProducts(m_context.requireSession().establishment.id, this, m_search, /*includeInactive=*/false);
    connect(m_query, &WatchedQuery::resultsChanged, this, &PriceLabelsDialog::showResults);
    showResults();
}

void PriceLabelsDialog::showResults()
{
    m_listed = CatalogService::productsOf(*m_query);
    rebuildList();
}

void PriceLabelsDialog::rebuildList()
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_listed.empty()) {
        m_rows->addWidget(new EmptyState(AppIconKind::priceTag, QStringLiteral("Aucun produit."), nullptr, m_list));
        return;
    }
    const AppSession& session = m_context.requireSession();
    for (const Product& product : m_listed) {
        auto* row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("productRow"));
        row->setProperty("productId", product.id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 4, 4, 4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = new QLabel(product.name, row);
        auto* details = new QLabel(formatMoney(&session, shownPrice(product)) + QStringLiteral(" · ") + labelCodeOf(product), row);
        details->setProperty("role", "secondary");
        texts->addWidget(name);
        texts->addWidget(details);
        line->addLayout(texts, 1);

        auto* minus = new QToolButton(row);
        minus->setObjectName(QStringLiteral("removeButton"));
        minus->setText(QStringLiteral("\u2212"));
        auto* count = new QLabel(row);
        count->setObjectName(QStringLiteral("countLabel"));
        count->setMinimumWidth(28);
        count->setAlignment(Qt::AlignCenter);
        auto* plus = new QToolButton(row);
        plus->setObjectName(QStringLiteral("addButton"));
        plus->setIcon(appIcon(AppIconKind::add, palette().color(QPalette::ButtonText)));
        line->addWidget(minus);
        line->addWidget(count);
        line->addWidget(plus);
        connect(plus, &QToolButton::clicked, this, [this, product] { add(product); });
        connect(minus, &QToolButton::clicked, this, [this, id = product.id] { remove(id); });
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
    refreshCounts();
}

void PriceLabelsDialog::refreshCounts()
{
    for (QWidget* row : m_list->findChildren<QWidget*>(QStringLiteral("productRow"), Qt::FindDirectChildrenOnly)) {
        const int count = countOf(row->property("productId").toString());
        row->findChild<QLabel*>(QStringLiteral("countLabel"))->setText(QString::number(count));
        row->findChild<QToolButton*>(QStringLiteral("removeButton"))->setEnabled(count > 0);
    }
    m_total->setText(::tr(QStringLiteral("{a} étiquette(s)"), { { QStringLiteral("a"), total() } }));
    m_print->setEnabled(!m_counts.isEmpty());
}

void PriceLabelsDialog::add(const Product& product)
{
    if (!m_counts.contains(product.id))
        m_order << product.id;
    m_counts[product.id] += 1;
    m_products[product.id] = product;
    refreshCounts();
}

void PriceLabelsDialog::remove(const QString& productId)
{
    const int count = m_counts.value(productId);
    if (count <= 0)
        return;
    if (count == 1) {
        m_counts.remove(productId);
        m_products.remove(productId);
        m_order.removeOne(productId);
    } else {
        m_counts[productId] = count - 1;
    }
    refreshCounts();
}

int PriceLabelsDialog::total() const
{
    int sum = 0;
    for (int count : m_counts)
        sum += count;
    return sum;
}

QList<TagLabel> PriceLabelsDialog::labels() const
{
    const AppSession& session = m_context.requireSession();
    const auto money = [&session](qint64 amount) { return formatMoney(&session, amount); };
    QList<TagLabel> labels;
    for (const QString& id : m_order) {
        const TagLabel label = priceLabel(m_products.value(id), money, session.establishment.name);
        for (int i = 0; i < m_counts.value(id); ++i)
            labels << label;
    }
    return labels;
}

void PriceLabelsDialog::print()
{
    printTagLabels(m_context, this, labels(), QStringLiteral("Étiquettes"), ::tr(QStringLiteral("Étiquettes de prix")));
}

void showPriceLabelsDialog(AppContext& context, QWidget* parent, const QList<Product>& preselected)
{
    PriceLabelsDialog dialog(context, parent);
    for (const Product& product : preselected)
        dialog.add(product);
    dialog.exec();
}
