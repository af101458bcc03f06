#pragma once

// The customers of the signed-in establishment with what each owes and the total owed, their
// loyalty points when the programme is on; creating and editing customers, collecting a payment
// on a customer's debt, a WhatsApp debt reminder and the points history. The list follows the
// database by itself; every write goes through CustomerService or SalesService.

#include "features/customers/data/customer_service.h"

#include <QWidget>

#include <optional>

class AppContext;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class WatchedQuery;

class CustomersPage final : public QWidget
{
    Q_OBJECT

public:
    CustomersPage(AppContext& context, QWidget* parent = nullptr);

    // The collection field's first text: the whole amount owed in the session's currency, its
    // decimals included ("1234.56" for 123456 cents, "5000" for 5000 FCFA).
    static QString collectionText(const AppSession* session, qint64 balance);
    // The customer form's credit limit read back: blank gives 0 (no limit); text that is not an
    // amount gives nothing, refused by the form (it must never turn into "no limit").
    static std::optional<qint64> creditLimitOf(const AppSession* session, const QString& typed);

    void collect(const CustomerWithBalance& row);
    void edit(const std::optional<Customer>& customer);

private:
    void showList();

    AppContext& m_context;
    bool m_loyaltyOn = false;
    QLabel* m_total = nullptr;
    QStackedWidget* m_states = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    WatchedQuery* m_customers = nullptr;
};
