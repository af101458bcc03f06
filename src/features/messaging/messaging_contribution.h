#pragma once

// What the messaging area adds to the screens: the message templates card of the settings screen
// (order 120, after mobile money).

#include "core/modules/area_contribution.h"

AreaContribution messagingContribution();
