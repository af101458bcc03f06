#pragma once

// The suppliers screen: the establishment's suppliers (active and inactive) with what is owed
// to each, a search by name or phone, the total of debts, the supplier form for a new supplier
// or on a click (with "suppliers.update"), the way to a supplier's purchases (with
// "purchases.view") and deactivation or reactivation (with "suppliers.delete").
//
// The list follows the database. A location change (the purchases of a supplier) is asked
// through `navigationRequested`, which the shell's router follows.

#include "features/suppliers/domain/supplier_values.h"

#include "shared/widgets/card_line.h"

#include <QWidget>

#include <vector>

class AppContext;
struct AppSession;
class ListTable;
class QLabel;
class QLineEdit;
class QPushButton;
class WatchedQuery;
template <typename Row>
class WatchedTableModel;

class SuppliersPage final : public QWidget
{
    Q_OBJECT

public:
    explicit SuppliersPage(AppContext& context, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QPushButton* newButton() const { return m_newButton; }
    QLabel* totalLabel() const { return m_total; }
    const std::vector<SupplierWithBalance>& rows() const;
    // The list (a view over the suppliers, painted line by line).
    ListTable* suppliersList() const { return m_listView; }
    // The line of a listed supplier as painted; an empty line when not listed.
    CardLine lineOf(const QString& supplierId) const;
    // The entries of a line's "⋮" menu, as shown.
    QStringList menuEntriesOf(const SupplierWithBalance& row) const;

    // What a line's menu entry does: setActive with the opposite of the current state.
    void toggleActive(const SupplierWithBalance& row);
    // What a click on a line does (with "suppliers.update").
    void edit(const SupplierWithBalance& row);

signals:
    void navigationRequested(const QString& location);

private:
    void watch();
    void showTotal();
    CardLine lineFor(const SupplierWithBalance& row) const;
    void popMenu(int row, const QPoint& at);

    AppContext& m_context;
    QLineEdit* m_search = nullptr;
    QPushButton* m_newButton = nullptr;
    QLabel* m_total = nullptr;
    ListTable* m_listView = nullptr;
    WatchedQuery* m_query = nullptr;
    WatchedTableModel<SupplierWithBalance>* m_model = nullptr;
    bool m_canUpdate = false;
    bool m_canDelete = false;
    bool m_canViewPurchases = false;
};

// The line under a supplier's name: code, contact, phone and "<n> achat(s)", the present ones
// joined by "  •  ".
QString supplierDetailsLine(const SupplierWithBalance& row);
// "Dette : {a}", "Avance : {a}" or "À jour" (translated).
QString supplierBalanceText(const AppSession* session, qint64 balance);
