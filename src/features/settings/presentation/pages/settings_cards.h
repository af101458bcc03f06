#pragma once

// The settings area's own cards of the settings screen, which its module places: the company
// (10), the language (20), the logo (60), this establishment and this computer (140) and the
// product's wordmark with its version (150). The other cards come from their areas.

#include "core/modules/settings_card.h"

#include <QString>

#include <optional>

// The cards above, in that order.
SettingsCardList settingsAreaCards();

// "Nom, Ville" from the parts that are set; "" when neither is.
QString shopAddressLine(const std::optional<QString>& address, const std::optional<QString>& city);
