#pragma once

#include "core/modules/module_route.h"

// The sign-in page at "/login", outside the shell.
ModuleRoute loginRoute();
