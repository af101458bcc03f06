#include "features/customers/presentation/widgets/till_customer_dialog.h"

#include "features/customers/data/customer_service.h"
#include "features/customers/presentation/widgets/customer_picker.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

TillCustomerDialog::TillCustomerDialog(AppContext& context, const std::optional<Customer>& current, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Client")), parent)
    , m_picker(new CustomerPicker(context, this))
{
    setObjectName(QStringLiteral("customerChoiceDialog"));
    setMinimumWidth(420);
    body()->addWidget(m_picker);

    // The establishment's active customers, followed while the dialog is open (a customer just
    // created is offered at once); the one already chosen stays offered even when inactive.
    const auto offer = [this, current] {
        std::vector<Customer> customers;
        for (CustomerWithBalance& entry : CustomerService::customersOf(*m_customers))
            if (entry.customer.isActive || (current && entry.customer.id == current->id))
                customers.push_back(std::move(entry.customer));
        m_picker->setCustomers(std::move(customers));
    };
    try {
        m_customers = context.service<CustomerService>().watchCustomers(context.requireSession().establishment.id, this);
        connect(m_customers, &WatchedQuery::resultsChanged, this, offer);
        offer();
    } catch (...) {
        // Without a readable list the picker offers nobody; "Nouveau client" still works.
    }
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
