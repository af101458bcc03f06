/*
 * Search text goes to the catalogue, the products found fill m_products and the list row for row,
 * and picking a row copies that product into m_chosen and its price into the price field. Changes
 * of product, quantity or price end in redraw(), which sets the label and the enabled state of the
 * main button. add() relies on that state, then hands the charge to the hotel service and closes
 * the dialog only on success. Code that changes the list itself blocks its signals, so that only a
 * choice made by the user comes back through choose().
 */
#include "features/hotel/presentation/widgets/charge_dialog.h"

#include "features/hotel/data/hotel_service.h"

#include "features/catalog/data/catalog_service.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"
#include "shared/inputs/business_inputs.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/field_label.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

constexpr int searchLimit = 60;

// A promotional price wins whenever one is set: with a sale price of 1500 and a promotion of 1200
// this gives 1200, and without a promotion 1500. The list and the price field both use it, so they
// agree.
qint64 shownPrice(const Product& product) { return product.promoPrice.value_or(product.salePrice); }

} // namespace

ChargeDialog::ChargeDialog(AppContext& context, QString reservationId, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Ajouter une prestation")), parent)
    , m_context(context)
    , m_reservationId(std::move(reservationId))
    , m_search(new QLineEdit(this))
    , m_list(new QListWidget(this))
    , m_quantity(new QLineEdit(QStringLiteral("1"), this))
    , m_price(new QLineEdit(this))
{
    setObjectName(QStringLiteral("chargeDialog"));
    setMinimumWidth(460);
    const AppSession* session = context.currentSession();
    m_search->setObjectName(QStringLiteral("chargeSearch"));
    m_search->setPlaceholderText(::tr(QStringLiteral("Minibar, blanchisserie, repas…")));
    m_search->addAction(appIcon(AppIconKind::search, palette().color(QPalette::PlaceholderText)), QLineEdit::LeadingPosition);
    m_list->setObjectName(QStringLiteral("chargeProducts"));
    m_list->setMinimumHeight(220);
    m_quantity->setObjectName(QStringLiteral("chargeQuantity"));
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_price->setObjectName(QStringLiteral("chargePrice"));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    auto* fields = new QGridLayout;
    fields->addWidget(fieldLabel(::tr(QStringLiteral("Quantité")), m_quantity, this), 0, 0);
    fields->addWidget(fieldLabel(::tr(QStringLiteral("Prix unitaire")), m_price, this), 0, 1, 1, 2);
    fields->addWidget(m_quantity, 1, 0);
    fields->addWidget(m_price, 1, 1);
    fields->addWidget(new QLabel(currentCurrency(session).symbol, this), 1, 2);
    body()->addWidget(m_search);
    body()->addWidget(m_list, 1);
    body()->addLayout(fields);

    QPushButton* cancel = StandardDialog::addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    // The text is left empty here because redraw() writes it, along with the enabled state.
    m_add = StandardDialog::addButton(QString(), "filled", QStringLiteral("addChargeButton"));
    setMainButton(m_add);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &ChargeDialog::add);
    connect(m_search, &QLineEdit::textChanged, this, &ChargeDialog::search);
    // The row is -1 when the list has no current item, hence the range test. A row can index
    // m_products directly because search() fills both in the same order.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < int(m_products.size()))
            choose(m_products[std::size_t(row)]);
    });
    connect(m_quantity, &QLineEdit::textChanged, this, &ChargeDialog::redraw);
    connect(m_price, &QLineEdit::textChanged, this, &ChargeDialog::redraw);

    m_search->setFocus();
    // The first search uses an empty text. It has to come after m_add is created, since search()
    // ends in redraw(), which uses that button.
    search(QString());
}

void ChargeDialog::search(const QString& text)
{
    const AppSession* session = m_context.currentSession();
    if (!session)
        return;
    // The result is gathered in a local, so m_products is replaced in one step after the call. If
    // the call fails before the assignment, found is still empty.
    std::vector<Product> found;
    runGuarded(this, [&] {
        // The catalogue's rule leaves the nights out (product_offer.h).
        found = m_context.service<CatalogService>().search(session->establishment.id, text, searchLimit,
                                                            ProductList::roomCharge);
    });
    m_products = std::move(found);
    // Without the blocker, clearing the list or selecting an item again would emit
    // currentRowChanged and run choose(), which would overwrite a price the user had typed.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    for (const Product& product : m_products) {
        auto* item = new QListWidgetItem(product.name + QLatin1Char('\n') + formatMoney(session, shownPrice(product)), m_list);
        item->setData(Qt::UserRole, product.id);
        // The chosen product is selected again when the new results contain it. When they don't,
        // m_chosen still holds its own copy, and the button's amount and add() go on using it.
        if (m_chosen && m_chosen->id == product.id)
            m_list->setCurrentItem(item);
    }
    redraw();
}

void ChargeDialog::choose(const Product& product)
{
    // Set before the price, because setText() can trigger redraw(), which reads m_chosen. It is a
    // copy, so a later search that replaces m_products does not touch it.
    m_chosen = product;
    m_price->setText(moneyInput(m_context.currentSession(), shownPrice(product)));
    // This selects the matching row when the call did not come from the list. Signals are blocked
    // because moving the current row would otherwise call choose() again.
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->data(Qt::UserRole).toString() == product.id) {
            const QSignalBlocker blocker(m_list);
            m_list->setCurrentRow(row);
        }
    // Needed even after setText(): if the new product has the same price text as the last one,
    // textChanged is not emitted and the label would not be refreshed.
    redraw();
}

// A quantity that cannot be read counts as 0, which disables the main button.
qint64 ChargeDialog::quantity() const { return Qty::parse(m_quantity->text()).value_or(0); }

qint64 ChargeDialog::price() const { return parseMoney(m_context.currentSession(), m_price->text()).value_or(0); }

void ChargeDialog::redraw()
{
    if (!m_chosen) {
        m_add->setText(::tr(QStringLiteral("Ajouter")));
    } else {
        qint64 amount = 0;
        try {
            amount = lineValue(quantity(), price());
        } catch (...) {
            // An amount past the bounds shows as 0; the service refuses it.
        }
        m_add->setText(::tr(QStringLiteral("Ajouter {a}"), { { QStringLiteral("a"), formatMoney(m_context.currentSession(), amount) } }));
    }
    // The price takes no part in this test, so a price of 0 leaves the button enabled.
    m_add->setEnabled(m_chosen.has_value() && quantity() > 0);
}

void ChargeDialog::add()
{
    // add() is public and can be called without a click. redraw() enables the button only with a
    // product chosen and a quantity above 0, which the use of m_chosen below depends on.
    if (!m_add->isEnabled())
        return;
    // The dialog may be destroyed while the guarded call runs, so self is tested before accept()
    // touches any member.
    const QPointer<ChargeDialog> self(this);
    const QString productId = m_chosen->id;
    const qint64 typedQuantity = quantity();
    // A price that cannot be read counts as 0 in the button's amount, but is not added as a free
    // charge: the service refuses it as a negative price, over the dialog.
    const qint64 typedPrice = parseMoney(m_context.currentSession(), m_price->text()).value_or(-1);
    const bool added = runGuarded(this, [&] {
        m_context.service<HotelService>().addCharge(m_context.requireSession(), m_reservationId, productId, typedQuantity, typedPrice);
    });
    if (self && added)
        accept();
}
