#pragma once

// The till's customer choice: the customer picker over the establishment's customers (a search
// as the cashier types and, with the right, "Nouveau client"), and "Client comptoir" for a sale
// without a customer. Choosing a customer in the picker, or creating one, closes the dialog with
// him.

#include "core/database/generated/partner_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <optional>

class AppContext;
class CustomerPicker;

class TillCustomerDialog final : public StandardDialog
{
    Q_OBJECT

public:
    TillCustomerDialog(AppContext& context, const std::optional<Customer>& current, QWidget* parent);

    CustomerPicker* picker() const { return m_picker; }
    // After an accepted dialog: the customer chosen, or none for the counter customer.
    const std::optional<Customer>& chosen() const { return m_chosen; }

private:
    void choose(const std::optional<Customer>& customer);

    CustomerPicker* m_picker = nullptr;
    std::optional<Customer> m_chosen;
};
