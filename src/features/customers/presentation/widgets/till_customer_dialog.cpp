#include "features/customers/presentation/widgets/till_customer_dialog.h"

#include "features/customers/presentation/widgets/customer_picker.h"

#include "core/i18n/translation.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TillCustomerDialog::TillCustomerDialog(AppContext& context, const std::optional<Customer>& current, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Client")), parent)
    , m_picker(new CustomerPicker(context, this))
{
    setObjectName(QStringLiteral("customerChoiceDialog"));
    setMinimumWidth(420);
    body()->addWidget(m_picker);

    // The establishment's active customers, searched as the cashier types (a customer just
    // created is proposed at once); the one already chosen stays proposed even when inactive.
    const std::optional<QString> currentId = current ? std::optional<QString>(current->id) : std::nullopt;
    m_picker->searchDatabase(false, [currentId] { return currentId; });
    m_picker->setSelected(current);
    connect(m_picker, &CustomerPicker::customerChosen, this, [this](const Customer& customer) { choose(customer); });

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* counter = addButton(::tr(QStringLiteral("Client comptoir")), "", QStringLiteral("counterCustomerButton"));
    // Enter belongs to the picker's proposals: no button takes it.
    for (QPushButton* button : { cancel, counter })
        button->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(counter, &QPushButton::clicked, this, [this] { choose(std::nullopt); });
    if (auto* field = m_picker->findChild<QLineEdit*>(QStringLiteral("customerField")))
        field->setFocus();
}

void TillCustomerDialog::choose(const std::optional<Customer>& customer)
{
    m_chosen = customer;
    accept();
}
