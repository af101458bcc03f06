/*
 * Asks for a designation, a price and a tax rate in a small dialog and creates a service product
 * from them. quickServiceProduct() drives the whole: it prefills a QuickServiceDialog, installs
 * the submit callback and runs the dialog modally. On submit, quickServiceDraft() turns the three
 * texts into a draft, which the catalogue service then creates. A failure at either step is thrown
 * inside runGuarded, leaves the result empty and keeps the dialog open.
 */
#include "features/services/presentation/widgets/quick_service_product.h"

#include "core/database/default_tax.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/inputs/business_inputs.h"
#include "shared/inputs/column_limits.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A labelled field with a suffix shown after it.
QWidget* suffixed(const QString& label, QLineEdit* field, const QString& suffix)
{
    // The box has no parent until the caller's layout, once part of the dialog, adopts it.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(label, box));
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(new QLabel(suffix, box));
    // Adding the row to the box's layout reparents the field, created as a child of the dialog, to
    // the box.
    layout->addLayout(row);
    return box;
}

} // namespace

std::optional<ProductDraft> quickServiceDraft(const AppSession* session, const QString& name, const QString& price,
                                              const QString& tax)
{
    // Both texts are parsed before a draft is begun, so a draft never carries one valid figure and
    // one default. Which of the two failed is not told; the caller has one message for both.
    const std::optional<qint64> salePrice = parseMoney(session, price);
    const std::optional<qint64> taxRate = parsePercentBp(tax);
    if (!salePrice || !taxRate)
        return std::nullopt;
    ProductDraft draft;
    draft.name = name.trimmed();
    draft.productType = QStringLiteral("service");
    draft.salePrice = *salePrice;
    draft.taxRateBp = *taxRate;
    return draft;
}

QuickServiceDialog::QuickServiceDialog(const AppSession* session, const QString& title, const QString& hint,
                                       QWidget* parent, qint64 taxBp)
    : StandardDialog(::tr(title), parent)
    , m_name(new QLineEdit(this))
    , m_price(new QLineEdit(this))
    , m_tax(new QLineEdit(percentInput(taxBp), this))
{
    setObjectName(QStringLiteral("quickServiceDialog"));
    setFixedWidth(380);
    m_name->setObjectName(QStringLiteral("quickServiceName"));
    // An empty hint is not sent through the translation.
    m_name->setPlaceholderText(hint.isEmpty() ? QString() : ::tr(hint));
    m_price->setObjectName(QStringLiteral("quickServicePrice"));
    m_tax->setObjectName(QStringLiteral("quickServiceTax"));
    m_tax->setFixedWidth(110);

    auto* nameLabel = new QLabel(::tr(QStringLiteral("Désignation *")), this);
    body()->addWidget(nameLabel);
    body()->addWidget(m_name);
    auto* figures = new QHBoxLayout;
    figures->addWidget(suffixed(::tr(QStringLiteral("Prix TTC *")), m_price, currentCurrency(session).symbol), 1);
    figures->addWidget(suffixed(::tr(QStringLiteral("Taxe")), m_tax, QStringLiteral("%")));
    body()->addLayout(figures);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    // Creation goes through submit(), and so through the callback installed with setSubmit(),
    // rather than accept(): a refused product must not close the dialog.
    m_create = addButton(::tr(QStringLiteral("Créer")), "filled", QStringLiteral("createButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &StandardDialog::submit);
    m_name->setFocus();
}

std::optional<Product> quickServiceProduct(AppContext& context, QWidget* place, const QString& title, const QString& hint,
                                           const QString& name, const QString& price)
{
    const AppSession* session = context.currentSession();
    QPointer<QWidget> screen(place);
    // The default rate belongs to an establishment, so without a session the tax starts at 0.
    const qint64 taxBp = session ? defaultTaxRateBp(context.database(), session->establishment.id) : 0;
    QuickServiceDialog dialog(session, title, hint, place, taxBp);
    limitToColumn(dialog.nameField(), context.database().products(), "name");
    dialog.nameField()->setText(name);
    dialog.priceField()->setText(price);
    std::optional<Product> created;
    // The callback captures locals by reference, which holds because it runs only while exec()
    // below is on the stack.
    dialog.setSubmit([&] {
        // When the inner function throws, runGuarded gives back an empty optional, so `created` is
        // set only by a creation that succeeded. A second attempt simply overwrites it.
        created = runGuarded(&dialog, [&] {
            const std::optional<ProductDraft> draft = quickServiceDraft(
                session, dialog.nameField()->text(), dialog.priceField()->text(), dialog.taxField()->text());
            // Thrown rather than returned, so that unreadable texts take the same path to the
            // person as a refusal from the catalogue.
            if (!draft)
                throw ValidationException(::tr(QStringLiteral("Prix ou taxe invalide.")));
            // The session is required again at the moment of creation, since it may have ended
            // while the dialog was open.
            return context.service<CatalogService>().createProduct(context.requireSession(), *draft);
        });
        return created.has_value();
    });
    if (dialog.exec() != QDialog::Accepted || !screen)
        return std::nullopt;
    return created;
}
