#pragma once

// The form element with which a selling module chooses the customer of a document: a field that
// proposes matching customers as the user types, and, for a user who may create customers, a
// button that creates one on the spot and chooses him. The caller owns the list and the choice:
// it feeds `setCustomers`, listens to `customerChosen` and passes the chosen row back with
// `setSelected`.

#include "core/database/generated/partner_tables.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppContext;
class QCompleter;
class QLineEdit;
class QStandardItemModel;
class QToolButton;

class CustomerPicker final : public QWidget
{
    Q_OBJECT

public:
    // How many proposals the list shows at most.
    static constexpr int maxProposals = 20;

    CustomerPicker(AppContext& context, QWidget* parent = nullptr);

    // The customers offered, in the caller's order (empty while the caller's list loads).
    void setCustomers(std::vector<Customer> customers);
    // The caller's choice; a different customer puts his name in the field, the same one leaves
    // what was typed.
    void setSelected(const std::optional<Customer>& customer);

    // The first `maxProposals` customers, in the given order, whose lower-case name contains the
    // trimmed, lower-case text or whose phone contains it; every customer when it is empty.
    static std::vector<Customer> proposals(const std::vector<Customer>& customers, const QString& text);

signals:
    void customerChosen(const Customer& customer);

private:
    void propose(const QString& text);
    void createCustomer();

    AppContext& m_context;
    QLineEdit* m_field;
    QToolButton* m_create = nullptr;
    QCompleter* m_completer;
    QStandardItemModel* m_model;
    std::vector<Customer> m_customers;
    std::vector<Customer> m_proposed;
    std::optional<QString> m_selectedId;
};

// Feeds `picker` with the session establishment's active customers, followed while `picker`
// lives (a customer just created is offered at once), plus the customer `keptId` gives even when
// inactive. Offers nobody when the list cannot be read; creating a customer still works.
void offerActiveCustomers(AppContext& context, CustomerPicker* picker,
                          std::function<std::optional<QString>()> keptId = {});
