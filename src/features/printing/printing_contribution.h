#pragma once

// What the printing area adds to the screens: the print settings card (70) and the receipt
// printer card (80) of the settings screen, after the logo.

#include "core/modules/area_contribution.h"

AreaContribution printingContribution();
