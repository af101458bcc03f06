#pragma once

// "Tables de la salle": every dining table of the establishment, active or not, with its places
// and zone and a switch for its status; a row opens its form, "Ajouter une table" a new one.
// The list is read when the dialog opens and after each change made here, refused or not.

#include "core/database/generated/restaurant_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <vector>

class ActiveSwitch;
class AppContext;
class QPushButton;
class QVBoxLayout;

class TablesDialog final : public StandardDialog
{
    Q_OBJECT

public:
    TablesDialog(AppContext& context, QWidget* parent);

    const std::vector<RestaurantTable>& tables() const { return m_tables; }
    // The rows' texts as shown ("<number>", "<n> place(s) — <zone>"), in order.
    QStringList rowTexts() const { return m_rowTexts; }
    ActiveSwitch* switchOf(const QString& tableId) const;
    QPushButton* addTableButton() const { return m_add; }

    // Opens the form of `table` (absent: a new table) and saves it.
    void edit(const std::optional<RestaurantTable>& table);

private:
    void reload();

    AppContext& m_context;
    std::vector<RestaurantTable> m_tables;
    QStringList m_rowTexts;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QPushButton* m_add = nullptr;
};
