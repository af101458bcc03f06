/*
 * Collects a batch entry in one form for two modes: receiving new stock, or attaching stock
 * already on hand to a batch. Choosing a product goes through chooseProduct, which records its id
 * and pre-fills the cost or the quantity according to the mode. On submit, save calls read, which
 * turns the fields into a draft or a message; only a complete draft reaches PharmacyService. The
 * products and suppliers are loaded once in the constructor, and m_productId, not the box, is what
 * read takes as the chosen product.
 */
#include "features/pharmacy/presentation/widgets/batch_dialog.h"

#include "features/pharmacy/data/pharmacy_service.h"
#include "features/pharmacy/domain/expiry_rule.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/quantity.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/field_label.h"
#include "shared/widgets/run_guarded.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Turns what is typed into capital letters, as batch numbers are written.
class CapitalsValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    // The line edit takes back the changed input, so "lot12a" becomes "LOT12A" as it is typed. The
    // answer is Acceptable for every text, so the validator never blocks a key, and an empty
    // number passes here as it does in read.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

BatchDialog::BatchDialog(AppContext& context, Mode mode, QWidget* parent)
    : StandardDialog(mode == Mode::receipt ? ::tr(QStringLiteral("Entrée de stock par lot")) : ::tr(QStringLiteral("Affecter un lot")),
                     parent)
    , m_context(context)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("batchDialog"));
    setMinimumWidth(520);
    const AppSession& session = context.requireSession();
    // Set before the form is built, because the label of the cost field shows the symbol; costText
    // and read use the same currency later.
    m_currency = session.currency();
    PharmacyService& pharmacy = context.service<PharmacyService>();
    m_products = pharmacy.stockableProducts(session.establishment.id);
    m_suppliers = pharmacy.suppliers(session.establishment.id);

    m_product = new QComboBox(this);
    m_product->setObjectName(QStringLiteral("productBox"));
    // Row 0 is blank so that no product is chosen at first. The product at position n of
    // m_products sits in row n + 1 and carries its id as item data, which is what chooseProduct
    // looks up.
    m_product->addItem(QString());
    for (const Product& product : m_products)
        m_product->addItem(product.name, product.id);
    m_unbatched = new QLabel(this);
    m_unbatched->setObjectName(QStringLiteral("unbatchedLabel"));
    m_unbatched->hide();
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("batchNumberField"));
    m_number->setValidator(new CapitalsValidator(m_number));
    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("quantityField"));
    m_expiry = new DayField({ .label = ::tr(QStringLiteral("Péremption")), .helper = ::tr(QStringLiteral("ou MM/AAAA")) }, this);
    m_expiry->setObjectName(QStringLiteral("expiryField"));
    m_manufacturing = new DayField({ .label = ::tr(QStringLiteral("Fabrication (facultatif)")) }, this);
    m_manufacturing->setObjectName(QStringLiteral("manufacturingField"));
    m_supplier = new QComboBox(this);
    m_supplier->setObjectName(QStringLiteral("supplierBox"));
    // Row 0 stands for no supplier; read turns it into an empty supplierId.
    m_supplier->addItem(QStringLiteral("—"));
    for (const Supplier& supplier : m_suppliers)
        m_supplier->addItem(supplier.name, supplier.id);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setProperty("role", "error");
    m_message->setWordWrap(true);
    m_message->hide();

    if (mode == Mode::assignment) {
        auto* explanation = new QLabel(::tr(QStringLiteral("Rattache à un lot du stock déjà entré (réception d'achat, stock initial, "
                                                           "inventaire) qui n'a pas encore de numéro de lot ni de date de péremption.")),
                                       this);
        explanation->setWordWrap(true);
        explanation->setProperty("role", "secondary");
        body()->addWidget(explanation);
    }
    body()->addWidget(fieldLabel(::tr(QStringLiteral("Produit")), m_product, this));
    body()->addWidget(m_product);
    body()->addWidget(m_unbatched);
    auto* grid = new QGridLayout;
    grid->addWidget(fieldLabel(::tr(QStringLiteral("N° de lot")), m_number, this), 0, 0);
    grid->addWidget(fieldLabel(::tr(QStringLiteral("Quantité")), m_quantity, this), 0, 1);
    grid->addWidget(m_number, 1, 0);
    grid->addWidget(m_quantity, 1, 1);
    grid->addWidget(m_expiry, 2, 0);
    grid->addWidget(m_manufacturing, 2, 1);
    grid->addWidget(fieldLabel(::tr(QStringLiteral("Fournisseur (facultatif)")), m_supplier, this), 3, 0);
    grid->addWidget(m_supplier, 4, 0);
    // m_cost exists in receipt mode alone and stays null otherwise, so code shared by both modes
    // has to test it, as read does.
    if (mode == Mode::receipt) {
        m_cost = new QLineEdit(this);
        m_cost->setObjectName(QStringLiteral("costField"));
        grid->addWidget(fieldLabel(::tr(QStringLiteral("Coût unitaire ({a})"), { { QStringLiteral("a"), m_currency.symbol } }),
                                   m_cost, this),
                        3, 1);
        grid->addWidget(m_cost, 4, 1);
    }
    body()->addLayout(grid);
    body()->addWidget(m_message);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* ok = addButton(mode == Mode::receipt ? ::tr(QStringLiteral("Enregistrer l'entrée")) : ::tr(QStringLiteral("Affecter")),
                                "filled", QStringLiteral("saveButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The button reaches save through submit, and the result of save tells the base dialog whether
    // the entry went through.
    setSubmit([this] { return save(); });
    connect(ok, &QPushButton::clicked, this, &StandardDialog::submit);
    // Connected after the box is filled, because adding the first item to an empty box already
    // changes its index. The blank row is ignored.
    connect(m_product, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index > 0)
            chooseProduct(m_product->itemData(index).toString());
    });
}

QString BatchDialog::costText(qint64 purchasePrice, const Currency& currency)
{
    // scale becomes ten to the power of the decimals: 100 for two decimals, 1000 for three.
    qint64 scale = 1;
    for (int i = 0; i < currency.decimals; ++i)
        scale *= 10;
    // Without this return the text would still get a point and a digit, "2500.0" instead of
    // "2500".
    if (currency.decimals == 0)
        return QString::number(purchasePrice);
    const qint64 whole = purchasePrice / scale;
    // The remainder takes the sign of the price in C++, so it is made positive before it is
    // printed after the point.
    const qint64 fraction = std::abs(purchasePrice % scale);
    // The fraction is padded with zeros to the full number of decimals: 1205 with two decimals
    // gives 12 and 5, so "12.05". The sign is added by hand only when the whole part is zero, as
    // it would be lost there: -50 gives "-0.50", while -1234 gets its minus from the whole part
    // and gives "-12.34".
    return (purchasePrice < 0 && whole == 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + QStringLiteral(".")
        + QStringLiteral("%1").arg(fraction, currency.decimals, 10, QLatin1Char('0'));
}

void BatchDialog::chooseProduct(const QString& productId)
{
    const auto found = std::find_if(m_products.begin(), m_products.end(), [&](const Product& p) { return p.id == productId; });
    // An unknown id changes nothing: the earlier product, if there is one, stays chosen.
    if (found == m_products.end())
        return;
    m_productId = productId;
    const int index = m_product->findData(productId);
    if (index >= 0 && m_product->currentIndex() != index) {
        // When the call comes from code the box has to follow, and the blocker keeps that change
        // from calling chooseProduct a second time. A choice made in the box already has the right
        // index and skips this.
        const QSignalBlocker quiet(m_product);
        m_product->setCurrentIndex(index);
    }
    // Hidden before the stock is read, so a failed read does not leave the figure of the previous
    // product beside the new one.
    m_unbatched->hide();
    if (m_mode == Mode::receipt) {
        // Only an empty field is filled, so an amount already typed is kept.
        if (m_cost->text().isEmpty())
            m_cost->setText(costText(found->purchasePrice, m_currency));
        return;
    }
    const std::optional<qint64> free = runGuarded(this, [&] { return m_context.service<PharmacyService>().unbatched(productId); });
    if (!free)
        return;
    // A negative figure is shown as zero. With -3 the label gives zero in red and the quantity is
    // left alone; with a positive figure the label is green and an empty quantity field receives
    // the whole of it.
    const qint64 shown = std::max<qint64>(*free, 0);
    m_unbatched->setText(::tr(QStringLiteral("Stock sans lot : {a}"), { { QStringLiteral("a"), Qty::format(shown) } }));
    m_unbatched->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;")
                                   .arg(QColor::fromRgba(shown > 0 ? 0xFF3CB80F : attentionRed).name()));
    m_unbatched->show();
    if (m_quantity->text().isEmpty() && shown > 0)
        m_quantity->setText(Qty::format(shown));
}

std::optional<BatchDraft> BatchDialog::read(QString* message) const
{
    // Each refusal below goes through here, and a caller that does not want the text can pass
    // null.
    const auto refuse = [message](const QString& text) -> std::optional<BatchDraft> {
        if (message)
            *message = text;
        return std::nullopt;
    };
    if (!m_productId)
        return refuse(::tr(QStringLiteral("Choisissez le produit.")));
    const std::optional<QString> expiry = CalendarDay::fromInput(m_expiry->text());
    if (!expiry)
        return refuse(::tr(QStringLiteral("Date de péremption invalide (JJ/MM/AAAA ou MM/AAAA).")));
    // A blank date means none was given, while a typed one that does not read is refused rather
    // than dropped.
    std::optional<QString> made;
    if (!m_manufacturing->text().trimmed().isEmpty()) {
        made = CalendarDay::fromInput(m_manufacturing->text());
        if (!made)
            return refuse(::tr(QStringLiteral("Date de fabrication invalide.")));
    }
    const std::optional<qint64> quantity = Qty::parse(m_quantity->text());
    // Refuses zero and negative quantities as well as text that does not parse.
    if (!quantity || *quantity < 1)
        return refuse(::tr(QStringLiteral("Quantité invalide.")));
    // Stays empty in assignment mode and for a blank field, which differs from a typed 0: zero is
    // accepted as a cost and passed on.
    std::optional<qint64> cost;
    if (m_cost && !m_cost->text().trimmed().isEmpty()) {
        cost = m_currency.parse(m_cost->text());
        if (!cost || *cost < 0)
            return refuse(::tr(QStringLiteral("Coût invalide.")));
    }
    const int supplier = m_supplier->currentIndex();
    return BatchDraft { .productId = *m_productId,
                        .batchNumber = m_number->text(),
                        .expiryDate = *expiry,
                        .manufacturingDate = made,
                        .quantity = *quantity,
                        .supplierId = supplier > 0 ? std::optional<QString>(m_supplier->itemData(supplier).toString()) : std::nullopt,
                        .purchaseId = std::nullopt,
                        .unitCost = cost };
}

bool BatchDialog::save()
{
    QString message;
    const std::optional<BatchDraft> draft = read(&message);
    if (!draft) {
        m_message->setText(message);
        m_message->show();
        return false;
    }
    // The form has passed its checks, so a message from an earlier attempt is removed before the
    // service is called.
    m_message->hide();
    const AppSession& session = m_context.requireSession();
    PharmacyService& pharmacy = m_context.service<PharmacyService>();
    // runGuarded gives an empty result when the service throws, so false covers both a refused
    // form and a refused entry, and true means that a batch came back.
    const std::optional<PharmacyBatch> saved = m_mode == Mode::receipt
        ? runGuarded(this, [&] { return pharmacy.receiveBatch(session, *draft); }, ::tr(QStringLiteral("Entrée enregistrée.")))
        : runGuarded(this, [&] { return pharmacy.assignBatch(session, *draft); }, ::tr(QStringLiteral("Lot affecté.")));
    return saved.has_value();
}
