#pragma once

// The composition root: the one place that names the application's concrete services and says
// how each is built. Start-up calls it once; tests call it to get the container the program
// would have.

#include "core/modules/module_registry.h"
#include "core/startup/app_directories.h"

#include <QString>

#include <memory>
#include <optional>

class AppContext;
class AppDatabase;

// The provider container over the five fixed values, with a factory for every service and the
// enabled modules already following the session.
std::unique_ptr<AppContext> composeApplication(std::unique_ptr<AppDatabase> database, AppDirectories directories,
                                               std::optional<QString> databaseKey, ModuleRegistry registry,
                                               bool initiallyConfigured);

// Gives `context` the factory of every service of the application.
void provideServices(AppContext& context);
