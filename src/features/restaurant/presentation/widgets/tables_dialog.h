#pragma once

// "Tables de la salle": every dining table of the establishment, active or not, with its places
// and zone and a switch for its status; a row opens its form, "Ajouter une table" a new one.
// The list is read when the dialog opens and after each change made here, refused or not.

#include "core/database/generated/restaurant_tables.h"
#include "shared/widgets/switch_list_dialog.h"

#include <vector>

class AppContext;

class TablesDialog final : public SwitchListDialog
{
    Q_OBJECT

public:
    TablesDialog(AppContext& context, QWidget* parent);

    const std::vector<RestaurantTable>& tables() const { return m_tables; }
    // The rows' texts as shown ("<number>", "<n> place(s) — <zone>"), in order.
    QStringList rowTexts() const;
    QPushButton* addTableButton() const { return addLineButton(); }

    // Opens the form of `table` (absent: a new table) and saves it.
    void edit(const std::optional<RestaurantTable>& table);

private:
    void openLine(std::optional<std::size_t> index) override;
    void switchLine(const QString& id, bool on) override;
    void reload();
    static QString detailsOf(const RestaurantTable& table);

    AppContext& m_context;
    std::vector<RestaurantTable> m_tables;
};
