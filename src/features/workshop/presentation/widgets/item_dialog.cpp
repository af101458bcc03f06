/*
 * Adds a catalogue product to a work order or edits an item already on it. For an addition,
 * search() fills the list from the loaded products, choose() records the one clicked and proposes
 * its price, and hint() tells what the choice means for the stock. An edit has no search part: the
 * product is fixed and only quantity, price and discount can change. save() first reads all the
 * figures and then makes one service call, so a figure that cannot be read stops it before
 * anything is written.
 */
#include "features/workshop/presentation/widgets/item_dialog.h"

#include "features/workshop/data/workshop_service.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"
#include "core/utils/text_fold.h"
#include "core/errors/failures.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// An existing item takes precedence over the labour flag: m_labour is true only when adding, so an
// edit never gets the hours hint.
ItemDialog::ItemDialog(AppContext& context, const WorkOrder& order, const std::optional<WorkOrderItem>& item, bool labour,
                       QWidget* parent)
    : StandardDialog(item ? item->description
                          : (labour ? ::tr(QStringLiteral("Main-d'œuvre")) : ::tr(QStringLiteral("Pièce ou prestation"))),
                     parent)
    , m_context(context)
    , m_order(order)
    , m_item(item)
    , m_labour(labour && !item)
{
    setObjectName(QStringLiteral("itemDialog"));
    setMinimumWidth(480);
    const Currency currency = currentCurrency(context.currentSession());
    // These widgets exist only when adding, which is why search(), choose() and hint() test their
    // pointers before using them.
    if (!item) {
        body()->addWidget(new QLabel(m_labour ? ::tr(QStringLiteral("Prestation *")) : ::tr(QStringLiteral("Pièce ou prestation *")), this));
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("productSearch"));
        m_matches = new QListWidget(this);
        m_matches->setObjectName(QStringLiteral("productMatches"));
        m_matches->setMaximumHeight(160);
        m_hint = new QLabel(this);
        m_hint->setObjectName(QStringLiteral("productHint"));
        body()->addWidget(m_search);
        body()->addWidget(m_matches);
        body()->addWidget(m_hint);
        // textEdited fires for typing only, not for setText(). choose() can thus write the
        // product's name into the field without starting a new search that would replace the list.
        connect(m_search, &QLineEdit::textEdited, this, &ItemDialog::search);
        connect(m_matches, &QListWidget::itemClicked, this, [this](QListWidgetItem* entry) {
            // A row of the list is also an index into m_offered, since search() fills both in the
            // same order.
            const int row = m_matches->row(entry);
            if (row >= 0 && row < int(m_offered.size()))
                choose(m_offered[std::size_t(row)]);
        });
    }
    m_quantity = new QLineEdit(item ? Qty::format(item->quantity) : QStringLiteral("1"), this);
    m_quantity->setObjectName(QStringLiteral("itemQuantity"));
    m_price = new QLineEdit(item ? moneyText(item->unitPrice, currency.decimals) : QString(), this);
    m_price->setObjectName(QStringLiteral("itemPrice"));
    // A discount of zero is shown as an empty field, which save() reads back as zero.
    m_discount = new QLineEdit(item && item->discount > 0 ? moneyText(item->discount, currency.decimals) : QString(), this);
    m_discount->setObjectName(QStringLiteral("itemDiscount"));
    body()->addWidget(new QLabel(::tr(QStringLiteral("Quantité")), this));
    body()->addWidget(m_quantity);
    // Once some of the item has been issued from stock its quantity is locked. save() still reads
    // the disabled field, so the same quantity is sent along with a new price or discount.
    if (item && item->issuedQuantity > 0) {
        m_quantity->setEnabled(false);
        body()->addWidget(new QLabel(::tr(QStringLiteral("Sortie du stock")), this));
    } else if (m_labour) {
        m_quantity->setPlaceholderText(::tr(QStringLiteral("Heures : 1,5")));
        body()->addWidget(new QLabel(::tr(QStringLiteral("Heures : 1,5")), this));
    }
    body()->addWidget(new QLabel(::tr(QStringLiteral("Prix unitaire ({a})"), { { QStringLiteral("a"), currency.symbol } }), this));
    body()->addWidget(m_price);
    body()->addWidget(new QLabel(::tr(QStringLiteral("Remise ({a})"), { { QStringLiteral("a"), currency.symbol } }), this));
    body()->addWidget(m_discount);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_save = addButton(item ? ::tr(QStringLiteral("Enregistrer")) : ::tr(QStringLiteral("Ajouter")), "filled",
                       QStringLiteral("saveButton"));
    setMainButton(m_save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ItemDialog::submit);
    setSubmit([this] { return save(); });

    // Only an addition needs the catalogue. If reading it fails there is nothing to choose from,
    // so saving is disabled.
    if (!item) {
        const std::optional<std::vector<Product>> products = runGuarded(this, [&] {
            return context.service<WorkshopService>().products(context.requireSession().establishment.id);
        });
        m_save->setEnabled(products.has_value());
        if (products)
            m_products = *products;
        // Runs once with an empty text to set up the list and the hint before anything is typed.
        search(QString());
        m_search->setFocus();
    }
}

// A name matches on any part of it and a reference only as a whole, both in folded form; a barcode
// must equal the trimmed text exactly. A barcode 12345 is found by " 12345 " but not by 1234.
std::vector<Product> ItemDialog::matches(const std::vector<Product>& products, const QString& text, bool labour)
{
    const QString wanted = foldedText(text.trimmed());
    std::vector<Product> found;
    for (const Product& product : products) {
        // Labour leaves out stocked products, and does so before the limit is counted, so they
        // take no places in the result.
        if (labour && product.isStockable)
            continue;
        const bool match = foldedContains(product.name, wanted) || (product.sku && foldedText(*product.sku) == wanted)
            || (product.barcode && *product.barcode == text.trimmed());
        if (match)
            found.push_back(product);
        // Stops at the first maxMatches products in catalogue order; the matches are not ranked.
        if (found.size() == std::size_t(maxMatches))
            break;
    }
    return found;
}

// Writes an amount held in the currency's smallest unit as plain text for an input field. With 2
// decimals the scale is 100, so 123405 gives 1234 and a remainder of 5, padded to "05": "1234.05".
// Without decimals the number is written as it is.
QString ItemDialog::moneyText(qint64 amount, int decimals)
{
    if (decimals <= 0)
        return QString::number(amount);
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // The sign is kept apart because the division can lose it: -50 with 2 decimals has a whole
    // part of 0 and must still read "-0.50".
    const QString sign = amount < 0 ? QStringLiteral("-") : QString();
    const qint64 value = amount < 0 ? -amount : amount;
    return sign + QString::number(value / scale) + QLatin1Char('.')
        + QStringLiteral("%1").arg(value % scale, decimals, 10, QLatin1Char('0'));
}

void ItemDialog::search(const QString& text)
{
    if (!m_matches)
        return;
    m_offered = matches(m_products, text, m_labour);
    m_matches->clear();
    for (const Product& product : m_offered)
        m_matches->addItem(product.name);
    hint();
}

void ItemDialog::choose(const Product& product)
{
    m_chosen = product;
    if (m_search)
        m_search->setText(product.name);
    // A promotional price comes before the normal one. The proposal replaces any price already in
    // the field, but the user can still change it before saving.
    m_price->setText(moneyText(product.promoPrice.value_or(product.salePrice), currentCurrency(m_context.currentSession()).decimals));
    hint();
}

void ItemDialog::hint()
{
    if (!m_hint)
        return;
    // The cases go from the least known to the most specific: no choice yet, a service that
    // touches no stock, then a part, where the order's status decides between leaving stock at
    // once and when work begins. This only words the hint; no stock moves here.
    if (!m_chosen)
        m_hint->setText(::tr(QStringLiteral("Rechercher dans le catalogue (nom, référence, code-barres)")));
    else if (!m_chosen->isStockable)
        m_hint->setText(::tr(QStringLiteral("Service (main-d'œuvre)")));
    else if (m_order.status == WorkOrderStatus::inProgress || m_order.status == WorkOrderStatus::completed)
        m_hint->setText(::tr(QStringLiteral("Pièce : sort du stock dès l'ajout")));
    else
        m_hint->setText(::tr(QStringLiteral("Pièce : sortira du stock au début des travaux")));
}

bool ItemDialog::save()
{
    const AppSession* current = m_context.currentSession();
    // Each figure read with its own reason: a letter, a barcode, a sign or a figure past its bound.
    struct Figures {
        qint64 quantity = 0;
        // An absent price means the field was left empty, which the service can tell apart from a
        // typed 0. An empty discount is simply 0.
        std::optional<qint64> price;
        qint64 discount = 0;
    };
    // The fields are read in order inside one guarded call, so the first bad figure ends the
    // reading and its reason is the one reported.
    const std::optional<Figures> figures = runGuarded(this, [&] {
        Figures read;
        read.quantity = requireTypedQuantity(m_quantity->text());
        // Zero and negative quantities are refused here, even when the text itself could be read
        // as a figure.
        if (read.quantity < 1)
            throw ValidationException(::tr(QStringLiteral("Quantité invalide.")));
        if (!m_price->text().trimmed().isEmpty())
            read.price = requireTypedMoney(current, m_price->text());
        if (!m_discount->text().trimmed().isEmpty())
            read.discount = requireTypedMoney(current, m_discount->text());
        return read;
    });
    if (!figures)
        return false;
    const std::optional<qint64> quantity = figures->quantity;
    const std::optional<qint64> price = figures->price;
    const std::optional<qint64> discount = figures->discount;
    WorkshopService& service = m_context.service<WorkshopService>();
    return runGuarded(this, [&] {
        const AppSession& session = m_context.requireSession();
        // An edit returns before the product check, as it has no m_chosen and needs none.
        if (m_item) {
            service.updateItem(session, m_item->id, *quantity, price, *discount);
            return;
        }
        // Thrown inside the guarded call so that a missing choice is handled like a refusal by the
        // service. As the figures were read earlier, a bad quantity is reported before a missing
        // product.
        if (!m_chosen)
            throw ValidationException(QStringLiteral("Choisissez la pièce ou la prestation."));
        service.addItem(session, m_order.id, m_chosen->id, *quantity, price, *discount);
    });
}
