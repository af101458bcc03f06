#include "core/providers/app_context.h"

#include "core/database/app_database.h"
#include "core/providers/enabled_modules.h"
#include "core/i18n/language_notifier.h"
#include "core/providers/configured_notifier.h"
#include "core/providers/navigation_requests.h"
#include "core/providers/pos_fullscreen.h"
#include "core/security/session_notifier.h"

AppContext::AppContext(std::unique_ptr<AppDatabase> database, AppDirectories directories, std::optional<QString> databaseKey,
                       ModuleRegistry registry, bool initiallyConfigured)
    : m_database(std::move(database)),
      m_directories(std::move(directories)),
      m_databaseKey(std::move(databaseKey)),
      m_registry(std::move(registry)),
      m_initiallyConfigured(initiallyConfigured),
      m_configured(std::make_unique<ConfiguredNotifier>(initiallyConfigured)),
      m_posFullscreen(std::make_unique<PosFullscreen>()),
      m_navigation(std::make_unique<NavigationRequests>()),
      m_language(std::make_unique<LanguageNotifier>(*m_database))
{
}

AppContext::~AppContext()
{
    while (!m_built.empty())
        m_built.pop_back();
}

SessionNotifier& AppContext::sessionNotifier()
{
    return service<SessionNotifier>();
}

EnabledModules& AppContext::enabledModules()
{
    return service<EnabledModules>();
}

const AppSession& AppContext::requireSession()
{
    if (const AppSession* session = currentSession())
        return *session;
    throw std::logic_error("Aucune session");
}

const AppSession* AppContext::currentSession()
{
    SessionNotifier& holder = sessionNotifier();
    return holder.session() ? &*holder.session() : holder.lastSession() ? &*holder.lastSession() : nullptr;
}

void* AppContext::serviceOf(std::type_index type, const char* typeName)
{
    std::lock_guard lock(m_servicesMutex);
    if (const auto built = m_services.find(type); built != m_services.end())
        return built->second;
    const auto factory = m_factories.find(type);
    if (factory == m_factories.end())
        throw std::logic_error(std::string("no factory for service ") + typeName);
    std::shared_ptr<void> instance = factory->second(*this);
    if (!instance)
        throw std::logic_error(std::string("the factory built no service ") + typeName);
    void* address = instance.get();
    m_built.push_back(std::move(instance));
    m_services.emplace(type, address);
    return address;
}
