#pragma once

// The route tree of the application: the two top-level pages, then the shell's pages (the
// welcome page and every module's routes, module after module in catalogue order).

#include "core/router/app_router.h"

#include <vector>

class AppContext;

std::vector<AppRoute> applicationRoutes(AppContext& context);
