#include "features/catalog/presentation/widgets/product_search_field.h"

#include "features/catalog/data/catalog_service.h"
#include "features/catalog/domain/product_text_match.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/field_label.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QVBoxLayout>

#include <exception>

namespace {

// The options list opens below the field and is never taller than this.
constexpr int optionsMaxHeight = 200;

} // namespace

ProductSearchField::ProductSearchField(std::vector<Product> products, const QString& label, Filter filter,
                                       QWidget* parent)
    : QWidget(parent)
    , m_products(std::move(products))
    , m_filter(std::move(filter))
    , m_edit(new QLineEdit(this))
    , m_model(new QStringListModel(this))
{
    m_label = fieldLabel(label, m_edit, this);
    m_edit->setPlaceholderText(::tr(QStringLiteral("Nom, référence ou code-barres")));
    m_edit->addAction(appIcon(AppIconKind::search, AppTheme::light().secondaryText()), QLineEdit::LeadingPosition);
    m_edit->setAccessibleName(label);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    setFocusProxy(m_edit);

    auto* completer = new QCompleter(m_model, this);
    // The model already holds only the options: show them all.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setMaxVisibleItems(searchOptionsLimit);
    completer->popup()->setMaximumHeight(optionsMaxHeight);
    m_edit->setCompleter(completer);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textEdited, this, &ProductSearchField::refresh);
    connect(completer, qOverload<const QModelIndex&>(&QCompleter::activated), this, [this](const QModelIndex& index) {
        const int row = index.row();
        if (row >= 0 && row < static_cast<int>(m_shown.size()))
            choose(m_shown[row]);
    });
}

void ProductSearchField::setCatalogue(CatalogService& catalog, const QString& establishmentId)
{
    m_catalog = &catalog;
    m_establishmentId = establishmentId;
}

std::vector<Product> ProductSearchField::matches(const QString& text) const
{
    const ProductTextMatch match(text);
    if (!match.isEmpty() && m_catalog && static_cast<int>(m_products.size()) >= activeProductsLimit) {
        try {
            return m_catalog->matchingProducts(m_establishmentId, match.typed(), searchOptionsLimit, m_filter);
        } catch (const std::exception&) {
            // The catalogue cannot be read now: offer what the screen holds.
        }
    }
    std::vector<Product> found;
    for (const Product& product : m_products) {
        if ((m_filter && !m_filter(product)) || !match(product))
            continue;
        found.push_back(product);
        if (found.size() == std::size_t(searchOptionsLimit))
            break;
    }
    return found;
}

void ProductSearchField::refresh(const QString& text)
{
    m_shown = matches(text);
    QStringList names;
    for (const Product& product : m_shown)
        names << product.name;
    m_model->setStringList(names);
    // An empty text offers options too, which the line does not open by itself.
    if (m_edit->hasFocus())
        m_edit->completer()->complete();
}

bool ProductSearchField::eventFilter(QObject* watched, QEvent* event)
{
    // When the user comes to the field (a click, Tab, a shortcut) or clicks in it, not when a
    // dialog opens with the focus there or the options list closes and hands it back.
    if (watched != m_edit || !m_edit->text().trimmed().isEmpty())
        return QWidget::eventFilter(watched, event);
    bool offer = event->type() == QEvent::MouseButtonPress;
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        offer = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason;
    }
    if (offer)
        QMetaObject::invokeMethod(this, [this] { refresh(m_edit->text()); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void ProductSearchField::choose(const Product& product)
{
    emit chosen(product);
    // The completer writes the chosen name into the line after this: empty it again then.
    QMetaObject::invokeMethod(m_edit, [edit = m_edit] { edit->clear(); }, Qt::QueuedConnection);
    m_edit->clear();
}
