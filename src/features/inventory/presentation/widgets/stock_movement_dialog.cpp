/*
 * Lays out one small form for the three stock operations, with the title, labels and starting
 * texts chosen by the operation. It checks and saves nothing itself: the save button calls submit,
 * which leads to the callback the page sets, and that callback reads the two fields.
 */
#include "features/inventory/presentation/widgets/stock_movement_dialog.h"

#include "core/i18n/translation.h"
#include "core/utils/quantity.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString titleOf(StockOperation operation, const QString& productName)
{
    const TranslationArguments name { { QStringLiteral("a"), productName } };
    switch (operation) {
    case StockOperation::entry:
        return ::tr(QStringLiteral("Entrée de stock — {a}"), name);
    case StockOperation::loss:
        return ::tr(QStringLiteral("Perte / casse — {a}"), name);
    // A count leaves the switch for the return below, so the function has a result on each path.
    case StockOperation::count:
        break;
    }
    return ::tr(QStringLiteral("Inventaire — {a}"), name);
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", "secondary");
    return label;
}

} // namespace

StockMovementDialog::StockMovementDialog(StockOperation operation, const QString& productName, qint64 current,
                                         qint64 prefilled, QWidget* parent)
    : StandardDialog(titleOf(operation, productName), parent)
    , m_quantity(new QLineEdit(this))
    , m_text(new QLineEdit(this))
{
    setObjectName(QStringLiteral("stockMovementDialog"));
    const bool count = operation == StockOperation::count;
    auto* currentLabel = new QLabel(
        ::tr(QStringLiteral("Stock actuel : {a}"), { { QStringLiteral("a"), Qty::format(current) } }), this);
    currentLabel->setObjectName(QStringLiteral("currentStock"));
    body()->addWidget(currentLabel);

    body()->addWidget(fieldLabel(count ? ::tr(QStringLiteral("Quantité comptée")) : ::tr(QStringLiteral("Quantité")), this));
    m_quantity->setObjectName(QStringLiteral("quantityField"));
    // Only a count starts from a figure. An entry or a loss starts empty, so the amount has to be
    // typed.
    if (count)
        m_quantity->setText(Qty::format(prefilled));
    body()->addWidget(m_quantity);

    // The star marks the reason as required for a loss or a count; no check is made here.
    body()->addWidget(fieldLabel(operation == StockOperation::entry ? ::tr(QStringLiteral("Note"))
                                                                    : ::tr(QStringLiteral("Motif *")),
                                 this));
    m_text->setObjectName(QStringLiteral("reasonField"));
    // The usual reason is filled in, so a count can be saved without typing one.
    if (count)
        m_text->setText(::tr(QStringLiteral("Inventaire physique")));
    body()->addWidget(m_text);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* save = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Save goes to submit and not straight to accept, so that a refusal can leave the dialog open.
    connect(save, &QPushButton::clicked, this, &StandardDialog::submit);
    m_quantity->setFocus();
}
