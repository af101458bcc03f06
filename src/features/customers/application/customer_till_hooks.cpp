/*
 * Gives the till's TillHooks a chooser that runs TillCustomerDialog as a modal dialog and returns
 * its outcome.
 */
#include "features/customers/application/customer_till_hooks.h"

#include "features/customers/presentation/widgets/till_customer_dialog.h"
#include "features/sales/application/till_hooks.h"

#include "core/providers/app_context.h"

#include <QPointer>

#include <memory>

namespace {

class PickerCustomerChooser final : public TillCustomerChooser
{
public:
    std::optional<std::optional<Customer>> choose(const TillContext& till, const std::optional<Customer>& current) override
    {
        // On the heap and watched by a QPointer: the dialog is a child of the till's screen, so
        // destroying that screen during exec() deletes it, and a dialog on the stack would then be
        // deleted twice.
        QPointer<TillCustomerDialog> dialog = new TillCustomerDialog(till.context, current, till.screen);
        const bool accepted = dialog->exec() == QDialog::Accepted;
        // The till may have gone away with the dialog meanwhile.
        if (!dialog)
            return std::nullopt;
        std::optional<std::optional<Customer>> chosen;
        if (accepted)
            chosen = dialog->chosen();
        delete dialog;
        return chosen;
    }
};

} // namespace

void addCustomerTillHooks(AppContext& context)
{
    context.service<TillHooks>().setCustomerChooser(std::make_shared<PickerCustomerChooser>());
}
