#pragma once

// What the till-scale area gives the application: its card on the settings screen, shown
// whatever modules are on.

#include "core/modules/area_contribution.h"

AreaContribution scaleContribution();
