#pragma once

// Every expense category of the establishment, active or not, each with a switch that turns it on
// or off, and the creation of a new one. The list follows the table.

#include "shared/widgets/standard_dialog.h"

class AppContext;
class QVBoxLayout;
class WatchedQuery;

class ExpenseCategoriesDialog final : public StandardDialog
{
    Q_OBJECT

public:
    ExpenseCategoriesDialog(AppContext& context, QWidget* parent);

private:
    void showCategories();
    void createCategory();

    AppContext& m_context;
    WatchedQuery* m_query;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
};
