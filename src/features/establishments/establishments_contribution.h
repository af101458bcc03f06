#pragma once

// What the shops area adds to the screens: the transfers screen at "/inventory/shops" (under the
// stock menu entry, which guards it) and the shops card of the settings screen (30, after the
// language).

#include "core/modules/area_contribution.h"

AreaContribution establishmentsContribution();
