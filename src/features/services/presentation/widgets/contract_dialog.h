#pragma once

// Creating a periodic contract: the customer, the subject, the period, the first due day (today
// at first) and an optional end day, the service lines (no discount) and notes, with the amount
// of one period following the lines. Saving goes through ServicesService::createContract inside
// runGuarded; a refusal leaves everything typed. The dialog closes with the created contract.

#include "features/services/domain/service_values.h"

#include "shared/widgets/standard_dialog.h"

#include <optional>

class AppContext;
class CustomerPicker;
class DayField;
class LinesEditor;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class WatchedQuery;

class ContractDialog final : public StandardDialog
{
    Q_OBJECT

public:
    explicit ContractDialog(AppContext& context, QWidget* parent = nullptr);

    CustomerPicker* picker() const { return m_picker; }
    QLineEdit* titleField() const { return m_title; }
    QComboBox* periodField() const { return m_period; }
    DayField* startField() const { return m_start; }
    DayField* endField() const { return m_end; }
    LinesEditor* linesEditor() const { return m_lines; }
    QLabel* amountLabel() const { return m_amount; }
    QPushButton* createButton() const { return m_create; }
    const std::optional<ServiceContract>& created() const { return m_created; }

    void chooseCustomer(const std::optional<Customer>& customer);
    void save();

private:
    void refresh();

    AppContext& m_context;
    CustomerPicker* m_picker;
    QLineEdit* m_title;
    QComboBox* m_period;
    DayField* m_start;
    DayField* m_end;
    LinesEditor* m_lines;
    QLineEdit* m_notes;
    QLabel* m_amount;
    QPushButton* m_create = nullptr;
    std::optional<Customer> m_customer;
    bool m_saving = false;
    std::optional<ServiceContract> m_created;
};

// The outcome of one invoicing run over `place`: "Aucune échéance due" or "{a} facture(s)
// émise(s)", one row per outcome (the sale's period and number, or the refusal), and "OK".
// Returns when it is closed.
void showBillingResult(AppContext& context, QWidget* place, const std::vector<ContractBilling>& outcomes);
