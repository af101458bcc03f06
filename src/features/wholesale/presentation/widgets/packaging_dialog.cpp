/*
 * Edits the packaging of one product, either an existing packaging or a new one. The constructor
 * takes one of two paths: with a packaging it looks up the product and shows its name as fixed
 * text, without one it offers a search whose choice arrives through chooseProduct(). Both paths
 * meet in m_product, which enables the save button and which save() needs before it builds its
 * input. The service's answer is kept in m_saved for the caller.
 */
#include "features/wholesale/presentation/widgets/packaging_dialog.h"

#include "features/wholesale/data/wholesale_service.h"
#include "features/wholesale/presentation/widgets/screen_helpers.h"

#include "features/catalog/data/catalog_service.h"
#include "features/catalog/presentation/widgets/product_search_field.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/quantity.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

PackagingDialog::PackagingDialog(AppContext& context, std::vector<Product> products,
                                 const std::optional<ProductPackaging>& packaging, QWidget* parent)
    : StandardDialog(packaging ? ::tr(QStringLiteral("Conditionnement")) : ::tr(QStringLiteral("Nouveau conditionnement")), parent)
    , m_context(context)
    , m_packaging(packaging)
{
    setObjectName(QStringLiteral("packagingDialog"));
    resize(520, 320);
    // m_search exists only for a new packaging, so productSearch() returns null while editing.
    if (packaging) {
        for (const Product& product : products) {
            if (product.id == packaging->productId)
                m_product = product;
        }
        // If the packaging's product is not in the list given, m_product stays empty, the name is
        // blank and the save button below remains disabled.
        m_productName = new QLabel(m_product ? m_product->name : QString(), this);
        QFont bold = m_productName->font();
        bold.setBold(true);
        m_productName->setFont(bold);
        body()->addWidget(m_productName);
    } else {
        // The list can be moved because this branch is its last use; the filter limits the search
        // to stockable products.
        m_search = new ProductSearchField(std::move(products), ::tr(QStringLiteral("Article")),
                                          [](const Product& product) { return product.isStockable; }, this);
        // The search is tied to the catalogue of the signed-in establishment; with nobody signed
        // in it has just the products passed in.
        if (const AppSession* session = signedInSession(m_context))
            m_search->setCatalogue(m_context.service<CatalogService>(), session->establishment.id);
        connect(m_search, &ProductSearchField::chosen, this, &PackagingDialog::chooseProduct);
        body()->addWidget(m_search);
        m_productName = new QLabel(this);
        body()->addWidget(m_productName);
        m_search->setFocus();
    }
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(::tr(QStringLiteral("Nom *")), this), 0, 0);
    m_name = new QLineEdit(packaging ? packaging->name : ::tr(QStringLiteral("Carton")), this);
    m_name->setPlaceholderText(::tr(QStringLiteral("Carton, pack, palette…")));
    grid->addWidget(m_name, 1, 0);
    grid->addWidget(new QLabel(::tr(QStringLiteral("Unités par colis *")), this), 0, 1);
    m_units = new QLineEdit(packaging ? Qty::format(packaging->quantity) : QString(), this);
    grid->addWidget(m_units, 1, 1);
    body()->addLayout(grid);
    body()->addWidget(new QLabel(::tr(QStringLiteral("Code-barres du colis")), this));
    m_barcode = new QLineEdit(packaging ? packaging->barcode.value_or(QString()) : QString(), this);
    body()->addWidget(m_barcode);
    m_default = new QCheckBox(::tr(QStringLiteral("Conditionnement proposé par défaut")), this);
    // A new packaging starts ticked as the default, while an existing one shows its stored choice.
    m_default->setChecked(packaging ? packaging->isDefault : true);
    body()->addWidget(m_default);

    connect(addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("packagingCancel")), &QPushButton::clicked, this,
            &QDialog::reject);
    m_save = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("packagingSave"));
    m_save->setEnabled(m_product.has_value());
    connect(m_save, &QPushButton::clicked, this, &StandardDialog::submit);
    setSubmit([this] { return save(); });
}

// May run several times before saving: the last product chosen wins, and a name, unit count or
// barcode already typed is kept.
void PackagingDialog::chooseProduct(const Product& product)
{
    m_product = product;
    m_productName->setText(product.name);
    m_save->setEnabled(true);
}

bool PackagingDialog::save()
{
    // save() is public and can be called without the button, so the disabled state alone does not
    // guarantee a product.
    if (!m_product)
        return false;
    const std::optional<qint64> units = Qty::parse(m_units->text().trimmed());
    if (!units) {
        showNotice(this, ::tr(QStringLiteral("Nombre d'unités invalide.")), { .kind = NoticeKind::error });
        return false;
    }
    // The id separates the two cases: none for a new packaging, the existing one for an edit. Name
    // and barcode go to the service as typed, an empty barcode as an empty string.
    const PackagingInput input { .productId = m_product->id,
                                 .id = m_packaging ? std::optional<QString>(m_packaging->id) : std::nullopt,
                                 .name = m_name->text(),
                                 .quantity = *units,
                                 .barcode = m_barcode->text(),
                                 .isDefault = m_default->isChecked() };
    // requireSession() is called inside the guard, so a failure there and one in the service end
    // alike, with m_saved empty and a false result.
    m_saved = runGuarded(this, [&] { return m_context.service<WholesaleService>().savePackaging(m_context.requireSession(), input); });
    return m_saved.has_value();
}
