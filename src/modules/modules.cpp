#include "modules/modules.h"

#include <utility>

ModuleRegistry buildModuleRegistry()
{
    ModuleList modules = coreModules();
    const ModuleList& business = businessModules();
    modules.insert(modules.end(), business.begin(), business.end());
    return ModuleRegistry(std::move(modules));
}
