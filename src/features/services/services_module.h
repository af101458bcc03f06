#pragma once

#include "core/modules/module_registry.h"

// The "services" module, built anew at each call; the catalogue keeps one for the run.
ModulePointer servicesModule();
