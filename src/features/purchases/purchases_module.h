#pragma once

#include "core/modules/module_registry.h"

// The "purchases" module, built anew at each call; the catalogue keeps one for the run.
ModulePointer purchasesModule();
