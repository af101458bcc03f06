#pragma once

// "Transférer vers": the free tables ("Table <number> — <zone>") in the tables' order, then
// "À emporter" for an order at a table, or "Aucune table libre." when none is free. Choosing an
// option closes the dialog with it: a table id, or none for takeaway.

#include "core/database/generated/restaurant_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

class QPushButton;

class TransferDialog final : public StandardDialog
{
    Q_OBJECT

public:
    TransferDialog(const std::vector<RestaurantTable>& freeTables, bool atTable, QWidget* parent);

    // Absent while nothing was chosen; an absent table id means takeaway.
    const std::optional<std::optional<QString>>& result() const { return m_result; }
    const std::vector<QPushButton*>& options() const { return m_options; }

private:
    std::vector<QPushButton*> m_options;
    std::optional<std::optional<QString>> m_result;
};
