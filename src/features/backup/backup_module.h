#pragma once

#include "core/modules/module_registry.h"

// The "backup" module, built anew at each call; the catalogue keeps one for the run.
ModulePointer backupModule();
