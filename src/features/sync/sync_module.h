#pragma once

#include "core/modules/module_registry.h"

// The "sync" module, built anew at each call; the catalogue keeps one for the run.
ModulePointer syncModule();
