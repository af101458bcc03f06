#pragma once

// The suppliers screen: the establishment's suppliers (active and inactive) with what is owed
// to each, a search by name or phone, the total of debts, the supplier form for a new supplier
// or on a click (with "suppliers.update"), the way to a supplier's purchases (with
// "purchases.view") and deactivation or reactivation (with "suppliers.delete").
//
// The list follows the database. A location change (the purchases of a supplier) is asked
// through `navigationRequested`, which the shell's router follows.

#include "features/suppliers/domain/supplier_values.h"

#include <QWidget>

#include <vector>

class AppContext;
struct AppSession;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class WatchedQuery;

class SuppliersPage final : public QWidget
{
    Q_OBJECT

public:
    explicit SuppliersPage(AppContext& context, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QPushButton* newButton() const { return m_newButton; }
    QLabel* totalLabel() const { return m_total; }
    const std::vector<SupplierWithBalance>& rows() const { return m_rows; }
    // The line widget of a listed supplier, or null.
    QWidget* lineOf(const QString& supplierId) const;

    // What a line's menu entry does: setActive with the opposite of the current state.
    void toggleActive(const SupplierWithBalance& row);
    // What a click on a line does (with "suppliers.update").
    void edit(const SupplierWithBalance& row);

signals:
    void navigationRequested(const QString& location);

private:
    void watch();
    void showRows();
    QWidget* lineWidget(const SupplierWithBalance& row);

    AppContext& m_context;
    QLineEdit* m_search = nullptr;
    QPushButton* m_newButton = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    WatchedQuery* m_query = nullptr;
    std::vector<SupplierWithBalance> m_rows;
    bool m_canUpdate = false;
    bool m_canDelete = false;
    bool m_canViewPurchases = false;
};

// The line under a supplier's name: code, contact, phone and "<n> achat(s)", the present ones
// joined by "  •  ".
QString supplierDetailsLine(const SupplierWithBalance& row);
// "Dette : {a}", "Avance : {a}" or "À jour" (translated).
QString supplierBalanceText(const AppSession* session, qint64 balance);
