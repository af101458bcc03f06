#pragma once

// "Porter sur la chambre": the in-house guests a bill can be charged to, one option each
// ("Chambre <number> — <name>", not translated), in the given order. Choosing one closes the
// list with that guest.

#include "features/restaurant/domain/restaurant_models.h"

#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

class QPushButton;

class GuestListDialog final : public StandardDialog
{
    Q_OBJECT

public:
    GuestListDialog(std::vector<InHouseGuest> guests, QWidget* parent);

    const std::optional<InHouseGuest>& result() const { return m_result; }
    const std::vector<QPushButton*>& options() const { return m_options; }

private:
    std::vector<InHouseGuest> m_guests;
    std::vector<QPushButton*> m_options;
    std::optional<InHouseGuest> m_result;
};
