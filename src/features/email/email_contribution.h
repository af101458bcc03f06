#pragma once

// What the e-mail area adds to the screens: its card of the settings screen (order 100, after
// the receipt printers).

#include "core/modules/area_contribution.h"

AreaContribution emailContribution();
