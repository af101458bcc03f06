#pragma once

// What the updates area adds to the screens: the updates card of the settings screen (order 40,
// after the shops). The chip of the top bar is placed by the shell itself.

#include "core/modules/area_contribution.h"

AreaContribution updatesContribution();
