/*
 * Lets the user count labels per product and turns the counts into a print job. The list shows the
 * result of the current search, while counts, product copies and print order are kept by product
 * id apart from it, so a selection survives a change of search. Clicks on a line go to add and
 * remove, which update that state and then call refreshCounts to repaint the lines, the total and
 * the print button. Printing reads the kept state alone, so products the search no longer lists
 * are printed as well.
 */
#include "features/catalog/presentation/widgets/price_labels_dialog.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "features/catalog/data/catalog_service.h"
#include "shared/printing/print_labels.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/watched_table_model.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Blank text counts as absent: "  " gives nothing and " A12 " gives "A12".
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
    // The id is copied because remove and toUpper would otherwise need a changeable string. An id
    // starting "3f2a9c10-7b4e-4d21" gives "3F2A9C107B4E".
    return QString(product.id).remove(QLatin1Char('-')).left(12).toUpper();
}

// The caller supplies the money format, so the label follows its currency. If money writes plain
// numbers, a sale price of 1000 with a promotion of 800 reads "PROMO 800 (au lieu de 1000)".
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
    , m_list(new ListTable(AppIconKind::priceTag, QStringLiteral("Aucun produit."), this))
    , m_total(new QLabel(this))
{
    setObjectName(QStringLiteral("priceLabelsDialog"));
    m_searchField->setObjectName(QStringLiteral("priceLabelsSearch"));
    m_searchField->setPlaceholderText(::tr(QStringLiteral("Nom, référence ou code-barres")));
    m_searchField->addAction(appIcon(AppIconKind::search, palette().color(QPalette::PlaceholderText)),
                             QLineEdit::LeadingPosition);
    m_searchField->setClearButtonEnabled(true);

    m_list->setObjectName(QStringLiteral("priceLabelsList"));
    m_list->showCardLines([this](int row) { return lineOf(row); }, { .left = 4, .right = 4, .vertical = 4, .titleChips = false });
    // The control is the "+" of a line and the link its "−". Both check the row against the
    // current model, which is null while watch is changing it.
    connect(m_list, &ListTable::controlClicked, this, [this](int row) {
        if (m_model && row >= 0 && row < m_model->rowCount())
            add(m_model->lineAt(row));
    });
    connect(m_list, &ListTable::linkClicked, this, [this](int row) {
        if (m_model && row >= 0 && row < m_model->rowCount())
            remove(m_model->lineAt(row).id);
    });

    auto* content = new QWidget(this);
    content->setFixedSize(620, 500);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_searchField);
    column->addWidget(m_list, 1);
    body()->addWidget(content);

    m_total->setObjectName(QStringLiteral("priceLabelsTotal"));
    m_total->setProperty("role", "secondary");
    body()->addWidget(m_total, 0, Qt::AlignRight);
    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton"));
    m_print = addButton(::tr(QStringLiteral("Imprimer")), "filled", QStringLiteral("printButton"));
    m_print->setIcon(appIcon(AppIconKind::priceTag, Qt::white));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_print, &QPushButton::clicked, this, &PriceLabelsDialog::print);
    // Trimming first means that a space typed before or after the text leaves the search as it is
    // and starts no new query.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) { watch(text.trimmed()); });

    // The frame's own minimum width would otherwise win over the content's.
    setMinimumWidth(layout()->contentsMargins().left() + 620 + layout()->contentsMargins().right());
    watch(QString());
    // Run after the print button exists, because it disables that button while nothing is counted.
    refreshCounts();
    m_searchField->setFocus();
}

QPushButton* PriceLabelsDialog::mainButton() const
{
    // The answer depends on where the focus is at the moment of asking: once it leaves the search
    // field, the standard main button applies again.
    return focusWidget() == m_searchField ? nullptr : StandardDialog::mainButton();
}

void PriceLabelsDialog::watch(const QString& search)
{
    // The test on m_query lets the very first call through, when the empty search already equals
    // m_search.
    if (m_query && search == m_search)
        return;
    m_search = search;
    // Taken down from the outside in: the list lets go of the model, the model is deleted, and the
    // query it reads from goes last. If asking for the session or the query throws below, the list
    // simply has no model.
    m_list->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    if (m_query)
        m_query->deleteLater();
    CatalogService& catalog = m_context.service<CatalogService>();
    m_query = catalog.watchProducts(m_context.requireSession().establishment.id, this, m_search, /*includeInactive=*/false);
    m_model = new WatchedTableModel<Product>(
        *m_query, { { ::tr(QStringLiteral("Produit")), [](const Product& product) { return product.name; } } },
        &CatalogService::productsOf, this);
    m_list->setModel(m_model);
}

int PriceLabelsDialog::rowOf(const QString& productId) const
{
    const std::vector<Product>& listed = linesOf(m_model);
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (listed[i].id == productId)
            return static_cast<int>(i);
    return -1;
}

CardLine PriceLabelsDialog::lineOf(int row) const
{
    // The row must exist in the current model; the list asks for the rows that model holds.
    const Product& product = m_model->lineAt(row);
    const int count = countOf(product.id);
    CardLine line;
    line.title = product.name;
    line.details = formatMoney(m_context.currentSession(), shownPrice(product)) + QStringLiteral(" · ") + labelCodeOf(product);
    line.amount = QString::number(count);
    line.amountPixelSize = 0;
    // The "−" appears from a count of 1, so a line at 0 offers nothing to take away.
    if (count > 0)
        line.link = QStringLiteral("\u2212");
    const QColor ink = palette().color(QPalette::ButtonText);
    line.controlSize = QSize(24, 24);
    // The colour is captured by value because the painting happens after this method has returned.
    line.paintControl = [ink](QPainter& painter, const QRect& box) { appIcon(AppIconKind::add, ink).paint(&painter, box); };
    return line;
}

void PriceLabelsDialog::refreshCounts()
{
    // The lines are painted from the counts: painted again.
    m_list->viewport()->update();
    m_total->setText(::tr(QStringLiteral("{a} étiquette(s)"), { { QStringLiteral("a"), total() } }));
    // This relies on remove erasing an entry that reaches 0: a product left in m_counts with 0
    // would keep printing enabled with no label to print.
    m_print->setEnabled(!m_counts.isEmpty());
}

void PriceLabelsDialog::add(const Product& product)
{
    // The order is noted before the count is raised, while a missing entry still marks a first
    // addition. Adding A, B and A again gives the order A, B with counts 2 and 1.
    if (!m_counts.contains(product.id))
        m_order << product.id;
    m_counts[product.id] += 1;
    m_products[product.id] = product;
    refreshCounts();
}

void PriceLabelsDialog::remove(const QString& productId)
{
    // An unknown product reads as 0 and is left alone, so a count never becomes negative.
    const int count = m_counts.value(productId);
    if (count <= 0)
        return;
    // The last label takes the product out of all three containers together; they must hold the
    // same ids, since labels walks m_order and looks up the other two.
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
    // Walks m_order because a QHash has no dependable order. With A counted twice and B once, the
    // result is A, A, B.
    for (const QString& id : m_order) {
        const TagLabel label = priceLabel(m_products.value(id), money, session.establishment.name);
        for (int i = 0; i < m_counts.value(id); ++i)
            labels << label;
    }
    return labels;
}

void PriceLabelsDialog::print()
{
    // The dialog stays open with its counts after printing, so the same labels can be printed
    // again.
    printTagLabels(m_context, this, labels(), QStringLiteral("Étiquettes"), ::tr(QStringLiteral("Étiquettes de prix")));
}

void showPriceLabelsDialog(AppContext& context, QWidget* parent, const QList<Product>& preselected)
{
    PriceLabelsDialog dialog(context, parent);
    // Added before the dialog opens, so the first paint already has the counts. A product given
    // twice here starts with two labels.
    for (const Product& product : preselected)
        dialog.add(product);
    dialog.exec();
}
