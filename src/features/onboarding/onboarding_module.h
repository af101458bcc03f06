#pragma once

#include "core/modules/module_route.h"

// The first-run wizard at "/onboarding", outside the shell.
ModuleRoute onboardingRoute();
