#pragma once

// The form element with which a selling module chooses the customer of a document: a field that
// proposes matching customers as the user types, and, for a user who may create customers, a
// button that creates one on the spot and chooses him. The proposals come either from the
// database at each keystroke (`searchDatabase`: a statement with a limit over the customers'
// names, however many customers there are) or from a list the caller feeds (`setCustomers`). The
// caller owns the choice: it listens to `customerChosen` and passes the chosen row back with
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
    // Proposes the session establishment's customers found by CustomerService::search instead
    // (the first `maxProposals`; active ones, or every one `withInactive`), plus the customer
    // `keptId` gives even when inactive. None when they cannot be read; creating one still works.
    void searchDatabase(bool withInactive = false, std::function<std::optional<QString>()> keptId = {});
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
    // With searchDatabase: whether inactive customers are proposed, and the kept one.
    bool m_searchesDatabase = false;
    bool m_withInactive = false;
    std::function<std::optional<QString>()> m_keptId;
};

// Has `picker` propose the session establishment's active customers from the database as the
// user types (a customer just created is proposed at once), plus the customer `keptId` gives even
// when inactive.
void offerActiveCustomers(CustomerPicker* picker, std::function<std::optional<QString>()> keptId = {});
