#pragma once

// The customers of the signed-in establishment with what each owes and the total owed, their
// loyalty points when the programme is on; creating and editing customers, collecting a payment
// on a customer's debt, a WhatsApp debt reminder and the points history. The list follows the
// database by itself; every write goes through CustomerService or SalesService.
//
// The list is painted (no widget per customer) over the customers read a page at a time: the
// balances are summed for the customers read only, the total from the sales that owe something.

#include "features/customers/data/customer_service.h"
#include "shared/widgets/card_line.h"

#include <QHash>
#include <QWidget>

#include <optional>

class AppContext;
class ListTable;
class QLabel;
class WatchedQuery;
template <typename Row>
class WatchedTableModel;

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
    // The points history of the customer on line `row`; the points shown are read again after.
    void showPoints(int row);
    // The WhatsApp debt reminder of the customer on line `row`.
    void remind(int row);

    ListTable* list() const { return m_list; }
    // The customers read so far, in list order, and the line painted for each.
    const std::vector<CustomerWithBalance>& rows() const;
    CardLine lineOf(const CustomerWithBalance& row) const;

private:
    void showTotal();
    void popMenu(int row, const QPoint& at);
    std::vector<CustomerWithBalance> readRows(const WatchedQuery& query);

    AppContext& m_context;
    bool m_loyaltyOn = false;
    QHash<QString, qint64> m_points;
    QLabel* m_total = nullptr;
    ListTable* m_list = nullptr;
    WatchedTableModel<CustomerWithBalance>* m_model = nullptr;
    WatchedQuery* m_owed = nullptr;
};
