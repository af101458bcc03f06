/*
 * Shows a product as editable text and turns that text back into a ProductDraft for the catalogue
 * service. Whether m_product is set decides between changing and creating: it sets the title, the
 * prefilled values, the fields on view and the service call made at the end. Amounts are whole
 * numbers of the currency's smallest unit, written by productMoneyText and read back by the
 * currency's parse. save reads all the numbers first, then refuses, then asks about the barcode,
 * and calls the service only when nothing stands in the way.
 */
#include "features/catalog/presentation/widgets/product_form_dialog.h"

#include "features/catalog/data/catalog_service.h"
#include "features/catalog/domain/barcode_rule.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/database/app_database.h"
#include "core/providers/app_context.h"
#include "core/database/default_tax.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/percent.h"
#include "core/utils/quantity.h"
#include "shared/inputs/column_limits.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The tax rate is shown as an amount of a currency with two decimals: basis points.
const Currency percentCurrency { QStringLiteral("PCT"), QStringLiteral("%"), 2 };

QLabel* label(const QString& text, QWidget* parent)
{
    auto* item = new QLabel(text, parent);
    item->setProperty("role", "secondary");
    return item;
}

QLineEdit* field(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(objectName);
    return edit;
}

// The field with its unit (a currency symbol, "%") after it.
QWidget* withSuffix(QLineEdit* edit, const QString& suffix, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    edit->setParent(box);
    layout->addWidget(edit, 1);
    auto* mark = new QLabel(suffix, box);
    mark->setObjectName(QStringLiteral("fieldSuffix"));
    mark->setProperty("role", "secondary");
    layout->addWidget(mark);
    return box;
}

} // namespace

// Writes an amount as it stands in an editable field: a decimal comma, no currency symbol and no
// grouping of thousands. With two decimals 1250 gives "12,50"; with none it gives "1250".
QString productMoneyText(qint64 amountMinor, const Currency& currency)
{
    const bool negative = amountMinor < 0;
    // The sign is removed in unsigned arithmetic because the lowest qint64 has no positive
    // counterpart, and negating it as a signed number would overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(amountMinor) : quint64(amountMinor);
    QString digits = QString::number(magnitude);
    if (currency.decimals > 0) {
        // Zeros are added until one digit stands before the comma: with two decimals, 5 becomes
        // "005" and then "0,05".
        if (digits.size() <= currency.decimals)
            digits = QString(currency.decimals - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - currency.decimals, u',');
    }
    return negative ? QStringLiteral("-") + digits : digits;
}

// Drops the decimals that say nothing: 1925 gives "19,25", 1950 gives "19,5" and 1800 gives "18".
QString productPercentText(qint64 rateBp)
{
    QString text = productMoneyText(rateBp, percentCurrency);
    // The zeros of the whole part are kept because the loop stops at the comma: "10,00" shrinks to
    // "10," and the comma is then removed, leaving "10".
    while (text.endsWith(u'0') && text.contains(u','))
        text.chop(1);
    if (text.endsWith(u','))
        text.chop(1);
    return text;
}

// Pairs the code kept in the product with the text shown for it, in the order of the form's
// choices. The table is built once and lives as long as the program, so the returned reference can
// be kept.
const std::vector<std::pair<QString, QString>>& productTypeLabels()
{
    static const std::vector<std::pair<QString, QString>> labels = {
        { QStringLiteral("physical"), QStringLiteral("Produit physique") },
        { QStringLiteral("service"), QStringLiteral("Service") },
        { QStringLiteral("composite"), QStringLiteral("Produit composé") },
    };
    return labels;
}

QString productTypeLabel(const QString& code)
{
    for (const auto& [known, text] : productTypeLabels()) {
        if (known == code)
            return text;
    }
    // An unknown code is shown as it is, so a line or choice is never left without text.
    return code;
}

// The title is chosen from the parameter before m_product takes its content by move. In the body
// the product must be read from m_product, no longer from the parameter.
ProductFormDialog::ProductFormDialog(AppContext& context, std::optional<Product> product, QWidget* parent)
    : StandardDialog(product ? ::tr(QStringLiteral("Modifier le produit")) : ::tr(QStringLiteral("Nouveau produit")), parent)
    , m_context(context)
    , m_product(std::move(product))
    , m_currency(Currency::of(QStringLiteral("XAF")))
{
    setObjectName(QStringLiteral("productFormDialog"));
    setMinimumWidth(620);
    const AppSession* session = m_context.currentSession();
    // Replaces the currency given in the initializer list, and must come before the price fields,
    // which are formatted and labelled with it. The session may be null here: the form still
    // opens, with no tax preset and no categories.
    m_currency = currentCurrency(session);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);

    // Points into m_product, which the constructor does not change afterwards; null means a new
    // product.
    const Product* edited = m_product ? &*m_product : nullptr;
    // Field labels are shown as written in both languages.
    m_name = field(QStringLiteral("nameField"), edited ? edited->name : QString(), content);
    m_type = new QComboBox(content);
    m_type->setObjectName(QStringLiteral("typeField"));
    for (const auto& [code, text] : productTypeLabels())
        m_type->addItem(text, code);
    if (edited) {
        // A type that is not in the table gets an entry of its own with its code, so that saving
        // writes the same code back instead of the first choice. The type of an existing product
        // cannot be changed here, hence the disabled box.
        int index = m_type->findData(edited->productType);
        if (index < 0) {
            m_type->addItem(edited->productType, edited->productType);
            index = m_type->count() - 1;
        }
        m_type->setCurrentIndex(index);
        m_type->setEnabled(false);
    }
    grid->addWidget(label(QStringLiteral("Désignation *"), content), 0, 0, 1, 2);
    grid->addWidget(label(::tr(QStringLiteral("Type")), content), 0, 2);
    grid->addWidget(m_name, 1, 0, 1, 2);
    grid->addWidget(m_type, 1, 2);

    m_sku = field(QStringLiteral("skuField"), edited ? edited->sku.value_or(QString()) : QString(), content);
    m_barcode = field(QStringLiteral("barcodeField"), edited ? edited->barcode.value_or(QString()) : QString(), content);
    m_category = new QComboBox(content);
    m_category->setObjectName(QStringLiteral("categoryField"));
    grid->addWidget(label(QStringLiteral("Référence interne"), content), 2, 0);
    grid->addWidget(label(QStringLiteral("Code-barres"), content), 2, 1);
    grid->addWidget(label(::tr(QStringLiteral("Catégorie")), content), 2, 2);
    grid->addWidget(m_sku, 3, 0);
    grid->addWidget(m_barcode, 3, 1);
    grid->addWidget(m_category, 3, 2);

    const QString symbol = m_currency.symbol;
    m_sale = field(QStringLiteral("saleField"), edited ? productMoneyText(edited->salePrice, m_currency) : QString(),
                   content);
    m_purchase = field(QStringLiteral("purchaseField"),
                       edited ? productMoneyText(edited->purchasePrice, m_currency) : QString(), content);
    // Left empty when there is no promotional price, which save reads back as none; a 0 here would
    // be taken as a price.
    m_promo = field(QStringLiteral("promoField"),
                    edited && edited->promoPrice ? productMoneyText(*edited->promoPrice, m_currency) : QString(), content);
    grid->addWidget(label(QStringLiteral("Prix de vente *"), content), 4, 0);
    grid->addWidget(label(QStringLiteral("Prix d'achat"), content), 4, 1);
    grid->addWidget(label(QStringLiteral("Prix promotionnel"), content), 4, 2);
    grid->addWidget(withSuffix(m_sale, symbol, content), 5, 0);
    grid->addWidget(withSuffix(m_purchase, symbol, content), 5, 1);
    grid->addWidget(withSuffix(m_promo, symbol, content), 5, 2);

    // A new product starts with the shop's usual tax, as set up with the shop.
    const qint64 taxBp = edited ? edited->taxRateBp
                                : session ? defaultTaxRateBp(m_context.database(), session->establishment.id) : 0;
    m_tax = field(QStringLiteral("taxField"), productPercentText(taxBp), content);
    // The quantity fields start with a number even when hidden, because save reads them whatever
    // the type.
    m_min = field(QStringLiteral("minStockField"), edited ? Qty::format(edited->minStock) : QStringLiteral("0"), content);
    m_initial = field(QStringLiteral("initialStockField"), QStringLiteral("0"), content);
    m_minLabel = label(QStringLiteral("Seuil d'alerte"), content);
    m_initialLabel = label(QStringLiteral("Stock initial"), content);
    grid->addWidget(label(QStringLiteral("Taxe (incluse)"), content), 6, 0);
    grid->addWidget(m_minLabel, 6, 1);
    grid->addWidget(m_initialLabel, 6, 2);
    grid->addWidget(withSuffix(m_tax, QStringLiteral("%"), content), 7, 0);
    grid->addWidget(m_min, 7, 1);
    grid->addWidget(m_initial, 7, 2);

    m_desc = field(QStringLiteral("descriptionField"), edited ? edited->description.value_or(QString()) : QString(), content);
    grid->addWidget(label(QStringLiteral("Description"), content), 8, 0, 1, 3);
    grid->addWidget(m_desc, 9, 0, 1, 3);

    m_active = new QCheckBox(::tr(QStringLiteral("Actif (vendable)")), content);
    m_active->setObjectName(QStringLiteral("activeField"));
    m_active->setChecked(edited ? edited->isActive : true);
    grid->addWidget(m_active, 10, 0, 1, 3);
    int next = 11;
    if (edited) {
        auto* note = new QLabel(::tr(QStringLiteral("Les ventes déjà enregistrées conservent leurs prix et désignations.")),
                                content);
        note->setObjectName(QStringLiteral("pastSalesNote"));
        note->setProperty("role", "secondary");
        note->setStyleSheet(QStringLiteral("font-size: 12px;"));
        note->setWordWrap(true);
        grid->addWidget(note, next++, 0, 1, 3);
    }
    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("formError"));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppTheme::light().error())));
    // Its line stays reserved while hidden: the fields do not move when a refusal appears.
    QSizePolicy reserved = m_error->sizePolicy();
    reserved.setRetainSizeWhenHidden(true);
    m_error->setSizePolicy(reserved);
    // A blank gives the hidden label the height of one line, so the room kept for it is right
    // before the first message.
    m_error->setText(QStringLiteral(" "));
    m_error->hide();
    grid->addWidget(m_error, next, 0, 1, 3);
    scroll->setWidget(content);
    body()->addWidget(scroll);

    if (session) {
        // The form can be used without its categories: if the query cannot be started, the box
        // holds just its "—" entry.
        try {
            m_categories = m_context.service<CatalogService>().watchCategories(session->establishment.id, this);
            connect(m_categories, &WatchedQuery::resultsChanged, this, &ProductFormDialog::fillCategories);
        } catch (...) {
            m_categories = nullptr;
        }
    }
    // The box has to be filled before the product's category can be looked up in it. Later refills
    // keep whatever is chosen at that time.
    fillCategories();
    if (edited && edited->categoryId) {
        const int index = m_category->findData(*edited->categoryId);
        if (index >= 0)
            m_category->setCurrentIndex(index);
    }
    connect(m_type, &QComboBox::currentIndexChanged, this, &ProductFormDialog::updateVisibility);
    // Called once by hand, since the type was set before the signal was connected.
    updateVisibility();

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* saveButton = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    // Each text takes at most its column's length as it is typed or pasted.
    const Table& products = m_context.database().products();
    limitToColumn(m_name, products, "name");
    limitToColumn(m_sku, products, "sku");
    limitToColumn(m_barcode, products, "barcode");
    limitToColumn(m_desc, products, "description");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &ProductFormDialog::save);
    resize(620, 560);
}

QString ProductFormDialog::errorLine() const
{
    // Asks isHidden and not isVisible: a label in a dialog that is not on screen counts as not
    // visible even after a refusal was set. The text alone would not do either, as it starts as a
    // blank.
    return m_error->isHidden() ? QString() : m_error->text();
}

void ProductFormDialog::fillCategories()
{
    // The choice is remembered by category id and not by position, because a new result can add,
    // remove or reorder the entries.
    const QVariant chosen = m_category->currentData();
    m_category->clear();
    // The first entry has an invalid value, which save takes as no category.
    m_category->addItem(QStringLiteral("—"), QVariant());
    if (m_categories) {
        for (const Category& category : CatalogService::categoriesOf(*m_categories))
            m_category->addItem(category.name, category.id);
    }
    // If the chosen category moved from row 2 to row 4 it is found again at 4; if it is gone,
    // findData gives -1 and the box falls back to "—".
    const int index = chosen.isValid() ? m_category->findData(chosen) : 0;
    m_category->setCurrentIndex(index < 0 ? 0 : index);
}

void ProductFormDialog::updateVisibility()
{
    // Stock fields go with physical products, and the initial stock only with a new one. Hiding a
    // field does not clear it, and save still reads its text.
    const bool physical = m_type->currentData().toString() == QStringLiteral("physical");
    m_min->setVisible(physical);
    m_minLabel->setVisible(physical);
    const bool initial = physical && !m_product;
    m_initial->setVisible(initial);
    m_initialLabel->setVisible(initial);
}

// Tells whether saving may go on. It is true when there is nothing to ask or the user keeps the
// code, and false when the user wants to correct it or the dialog is gone.
bool ProductFormDialog::confirmCheckDigit()
{
    // A code kept before is not asked about again on every change of its product.
    const QString code = m_barcode->text().trimmed();
    if (m_product && m_product->barcode && m_product->barcode->trimmed() == code)
        return true;
    // No value means there is nothing to ask. For 1234567890127 the EAN rule gives 8 as the last
    // digit, so that is the digit the question would name.
    const std::optional<int> expected = expectedEanCheckDigit(code);
    if (!expected)
        return true;
    // The form may be destroyed while the question is open, so it is checked before the barcode
    // field is touched.
    QPointer<ProductFormDialog> alive(this);
    // The question names the digit, so it is translated with the digit as a placeholder.
    const QString question = ::tr(QStringLiteral("Le dernier chiffre de ce code EAN devrait être {a} : enregistrer quand même ?"),
                                  { { QStringLiteral("a"), *expected } });
    const bool kept = confirm(this, QStringLiteral("Code-barres"), question, QStringLiteral("Enregistrer"), ConfirmDefault::ok);
    if (!alive)
        return false;
    // The form stays open with the code selected, ready to be typed or scanned again.
    if (!kept) {
        m_barcode->setFocus(Qt::OtherFocusReason);
        m_barcode->selectAll();
    }
    return kept;
}

void ProductFormDialog::save()
{
    // An empty or blank quantity counts as 0 instead of being refused.
    auto orZero = [](const QString& text) { return text.trimmed().isEmpty() ? QStringLiteral("0") : text; };
    const std::optional<qint64> sale = m_currency.parse(m_sale->text());
    // An empty purchase price means 0, while an empty promotional price means there is none.
    const bool noPurchase = m_purchase->text().trimmed().isEmpty();
    const std::optional<qint64> purchase = noPurchase ? std::optional<qint64>(0) : m_currency.parse(m_purchase->text());
    // Kept apart from the parsed value because a missing promotion and an unreadable one both give
    // an empty optional. "abc" leaves promo empty with noPromo false, and that pair is what gets
    // refused below.
    const bool noPromo = m_promo->text().trimmed().isEmpty();
    const std::optional<qint64> promo = noPromo ? std::nullopt : m_currency.parse(m_promo->text());
    // An empty tax field counts as 0; one of blanks only is not empty and does not read.
    const bool blankTax = !m_tax->text().isEmpty() && m_tax->text().trimmed().isEmpty();
    const std::optional<qint64> tax = blankTax ? std::nullopt : parsePercentBp(m_tax->text());
    const std::optional<qint64> minStock = Qty::parse(orZero(m_min->text()));
    const std::optional<qint64> initialStock = Qty::parse(orZero(m_initial->text()));

    // Only shows the message and, when given a field, puts the cursor there; the caller still has
    // to return.
    auto refuse = [this](const QString& message, QLineEdit* field = nullptr) {
        m_error->setText(message);
        m_error->show();
        if (field) {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        }
    };
    if (!sale || !purchase || (!noPromo && !promo)) {
        refuse(::tr(QStringLiteral("Montant invalide.")));
        return;
    }
    if (!tax || !minStock || !initialStock) {
        refuse(::tr(QStringLiteral("Taux ou quantité invalide.")));
        return;
    }
    // A quantity never changes sign on its way to the catalogue, and two scans run together are
    // no code (a code the product already held is kept as it is).
    if (*minStock < 0) {
        refuse(::tr(QStringLiteral("Le seuil d'alerte ne peut pas être négatif.")), m_min);
        return;
    }
    if (*initialStock < 0) {
        refuse(::tr(QStringLiteral("Le stock initial ne peut pas être négatif.")), m_initial);
        return;
    }
    // The same comparison as in confirmCheckDigit: a code that differs from the stored one only by
    // blanks around it counts as kept, and neither check is applied to it.
    const bool keptCode = m_product && m_product->barcode && m_product->barcode->trimmed() == m_barcode->text().trimmed();
    if (const std::optional<QString> refusal = keptCode ? std::nullopt : barcodeRefusal(m_barcode->text())) {
        refuse(*refusal, m_barcode);
        return;
    }
    // Asked after all the refusals, so the user is not questioned about a form that would be
    // turned down anyway.
    if (!confirmCheckDigit())
        return;

    // The texts go to the service as typed, blanks included. The numbers were all checked above,
    // so their optionals can be read here.
    ProductDraft draft;
    draft.name = m_name->text();
    draft.sku = m_sku->text();
    draft.barcode = m_barcode->text();
    draft.description = m_desc->text();
    const QVariant category = m_category->currentData();
    if (category.isValid() && !category.isNull())
        draft.categoryId = category.toString();
    // The form has no field for the unit, so the unit of an edited product is carried over; the
    // draft would otherwise go out without one.
    draft.unitId = m_product ? m_product->unitId : std::nullopt;
    draft.productType = m_type->currentData().toString();
    draft.purchasePrice = *purchase;
    draft.salePrice = *sale;
    // Stays optional: an empty value tells the service that there is no promotional price.
    draft.promoPrice = promo;
    draft.taxRateBp = *tax;
    draft.minStock = *minStock;
    draft.isActive = m_active->isChecked();
    draft.initialStock = *initialStock;

    // Guarding the call can outlast the form, so the result and the form are both checked before
    // it is used again.
    QPointer<ProductFormDialog> alive(this);
    const bool saved = runGuarded(
        this,
        [&] {
            // The session is asked for inside the guard, so its absence is handled like a failed
            // save: the form stays open with everything typed.
            const AppSession& session = m_context.requireSession();
            CatalogService& catalog = m_context.service<CatalogService>();
            if (m_product)
                catalog.updateProduct(session, m_product->id, draft);
            else
                catalog.createProduct(session, draft);
        });
    if (!saved || !alive)
        return;
    // On the screen below: the form closes at once.
    showNotice(parentWidget() ? parentWidget() : this, ::tr(QStringLiteral("Produit enregistré.")));
    accept();
}
