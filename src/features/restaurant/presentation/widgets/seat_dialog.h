#pragma once

// "Installer à la table": the free tables of the floor ("Table <number> (<n> places)") for a
// booked party without a table; "Aucune table libre." when none is free. Choosing one closes
// the dialog with its id.

#include "core/database/generated/restaurant_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

class QPushButton;

class SeatDialog final : public StandardDialog
{
    Q_OBJECT

public:
    SeatDialog(const std::vector<RestaurantTable>& freeTables, QWidget* parent);

    const std::optional<QString>& result() const { return m_result; }
    const std::vector<QPushButton*>& options() const { return m_options; }

private:
    std::vector<QPushButton*> m_options;
    std::optional<QString> m_result;
};
