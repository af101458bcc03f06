/*
 * Turns typing into a short list of products and a pick into one chosen signal. An edit runs
 * refresh, which stores the matches in m_shown and their names, in the same order, in m_model. The
 * completer's row is then an index into m_shown, so the two must change together.
 */
#include "features/production/presentation/widgets/product_search_field.h"

#include <QCompleter>
#include <QStringListModel>

ProductSearchField::ProductSearchField(std::vector<Product> products, const QString& placeholder, Filter filter,
                                       QWidget* parent)
    : QLineEdit(parent)
    , m_products(std::move(products))
    , m_filter(std::move(filter))
    , m_model(new QStringListModel(this))
{
    setPlaceholderText(placeholder);
    auto* completer = new QCompleter(m_model, this);
    // The model already holds only the matches: show them all.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    setCompleter(completer);
    // textEdited fires for user typing only, so the clear() calls in choose leave m_shown and the
    // model as they are.
    connect(this, &QLineEdit::textEdited, this, &ProductSearchField::refresh);
    connect(completer, qOverload<const QModelIndex&>(&QCompleter::activated), this, [this](const QModelIndex& index) {
        const int row = index.row();
        if (row >= 0 && row < static_cast<int>(m_shown.size()))
            choose(m_shown[row]);
    });
}

std::vector<Product> ProductSearchField::matches(const QString& text) const
{
    const QString typed = text.trimmed();
    std::vector<Product> found;
    if (typed.isEmpty())
        return found;
    for (const Product& product : m_products) {
        if (m_filter && !m_filter(product))
            continue;
        if (product.name.contains(typed, Qt::CaseInsensitive) || product.sku == typed || product.barcode == typed)
            found.push_back(product);
        if (found.size() == 30)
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
}

void ProductSearchField::choose(const Product& product)
{
    emit chosen(product);
    // QLineEdit writes the completed name into the field when the completer activates, which can
    // come after this slot; the queued clear then empties it again.
    QMetaObject::invokeMethod(this, [this] { clear(); }, Qt::QueuedConnection);
    clear();
}
