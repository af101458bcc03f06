#pragma once

#include "core/modules/module_route.h"

// The welcome page at "/welcome", inside the shell.
ModuleRoute welcomeRoute();
