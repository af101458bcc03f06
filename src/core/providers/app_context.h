#pragma once

// The one provider container of the run. Start-up builds it with the five fixed values (the
// database, the folders, the database key, the module registry and whether the computer was set
// up); it holds the notifiers that screens follow and builds each service on first use, once,
// keeping it until the container goes.
//
// Services come from one generic slot: the composition root (src/app) gives the container a
// factory per service type with `provide<Service>(…)`, and whoever needs it asks for
// `service<Service>()`. Core never names a feature's service, so a new service touches nothing
// here. A factory may ask for other services; they are built first.
//
// Invariants
//   (1) Each service is built at most once per container, by the factory given for its type.
//   (2) Services are destroyed in the reverse order of their building, before the database.
//   (3) Asking for a service with no factory is a programming error: std::logic_error.
//
// Everything here is used on the user-interface thread; a worker thread may use a service that
// was built before it started.

#include "core/modules/module_registry.h"
#include "core/startup/app_directories.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

class AppDatabase;
class ConfiguredNotifier;
class EnabledModules;
class LanguageNotifier;
class NavigationRequests;
class PosFullscreen;
class SessionNotifier;
struct AppSession;

class AppContext final
{
public:
    AppContext(std::unique_ptr<AppDatabase> database, AppDirectories directories, std::optional<QString> databaseKey,
               ModuleRegistry registry, bool initiallyConfigured);
    ~AppContext();

    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // Fixed values.
    AppDatabase& database() const { return *m_database; }
    const AppDirectories& directories() const noexcept { return m_directories; }
    const std::optional<QString>& databaseKey() const noexcept { return m_databaseKey; }
    const ModuleRegistry& moduleRegistry() const noexcept { return m_registry; }
    bool initiallyConfigured() const noexcept { return m_initiallyConfigured; }

    // Notifiers. The session holder and the enabled modules depend on services, so they come
    // from the generic slot like a service (the composition root provides them).
    ConfiguredNotifier& configured() const { return *m_configured; }
    PosFullscreen& posFullscreen() const { return *m_posFullscreen; }
    NavigationRequests& navigation() const { return *m_navigation; }
    LanguageNotifier& language() const { return *m_language; }
    SessionNotifier& sessionNotifier();
    // The enabled module codes of the session's establishment, following the session.
    EnabledModules& enabledModules();

    // How long the shell waits without activity before it locks (900 s; shorter in tests).
    std::chrono::milliseconds idleTimeout() const noexcept { return m_idleTimeout; }
    void setIdleTimeout(std::chrono::milliseconds timeout) noexcept { m_idleTimeout = timeout; }

    // The signed-in session, else the last one of the run (screens shown only after sign-in use
    // it). Throws std::logic_error "Aucune session" when nobody signed in during this run.
    const AppSession& requireSession();
    // The same session, or null when nobody signed in during this run (for screens that show
    // less without one).
    const AppSession* currentSession();

    template <typename Service>
    using Factory = std::function<std::unique_ptr<Service>(AppContext&)>;

    // Gives the factory of `Service`, replacing any earlier one. A service already built stays.
    template <typename Service>
    void provide(Factory<Service> factory)
    {
        std::lock_guard lock(m_servicesMutex);
        m_factories[std::type_index(typeid(Service))] = [factory = std::move(factory)](AppContext& context) {
            return std::shared_ptr<void>(factory(context));
        };
    }

    // The service of type `Service` (a complete type here), built on first use through its
    // factory and kept.
    template <typename Service>
    Service& service()
    {
        return *static_cast<Service*>(serviceOf(std::type_index(typeid(Service)), typeid(Service).name()));
    }

private:
    void* serviceOf(std::type_index type, const char* typeName);

    std::unique_ptr<AppDatabase> m_database;
    AppDirectories m_directories;
    std::optional<QString> m_databaseKey;
    ModuleRegistry m_registry;
    bool m_initiallyConfigured;

    std::unique_ptr<ConfiguredNotifier> m_configured;
    std::unique_ptr<PosFullscreen> m_posFullscreen;
    std::unique_ptr<NavigationRequests> m_navigation;
    std::unique_ptr<LanguageNotifier> m_language;
    std::chrono::milliseconds m_idleTimeout = std::chrono::seconds(900);

    // A factory may ask for other services from inside the lock.
    std::recursive_mutex m_servicesMutex;
    std::unordered_map<std::type_index, std::function<std::shared_ptr<void>(AppContext&)>> m_factories;
    std::unordered_map<std::type_index, void*> m_services;
    // Built services in building order; destroyed from the back.
    std::vector<std::shared_ptr<void>> m_built;
};
