#pragma once

// What the mobile-money area adds to the screens: its card of the settings screen (order 110,
// after e-mail).

#include "core/modules/area_contribution.h"

AreaContribution mobileMoneyContribution();
