#pragma once

// What the loyalty area adds to the screens: its card of the settings screen (order 130, after
// the message templates).

#include "core/modules/area_contribution.h"

AreaContribution loyaltyContribution();
