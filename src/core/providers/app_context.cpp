#include "core/providers/app_context.h"

#include "core/attachments/attachment_service.h"
#include "core/database/app_database.h"
#include "core/providers/configured_notifier.h"
#include "core/providers/enabled_modules.h"
#include "core/providers/pos_fullscreen.h"
#include "core/i18n/language_notifier.h"
#include "core/security/audit_logger.h"
#include "core/security/password_hasher.h"
#include "features/auth/application/session_notifier.h"
#include "features/auth/data/auth_service.h"
#include "core/synchronization/sync_queue_writer.h"
#include "features/establishments/establishment_service.h"
#include "features/onboarding/data/setup_service.h"
#include "features/settings/data/email_service.h"
#include "features/settings/data/module_service.h"
#include "features/users/data/user_service.h"

#include <stdexcept>

namespace {

AppContext* currentContext = nullptr;

} // namespace

AppContext& AppContext::current()
{
    if (!currentContext)
        throw std::logic_error("no provider container");
    return *currentContext;
}

AppContext::AppContext(std::unique_ptr<AppDatabase> database, AppDirectories directories, std::optional<QString> databaseKey,
                       ModuleRegistry registry, bool initiallyConfigured)
    : m_database(std::move(database)),
      m_directories(std::move(directories)),
      m_databaseKey(std::move(databaseKey)),
      m_registry(std::move(registry)),
      m_initiallyConfigured(initiallyConfigured),
      m_configured(std::make_unique<ConfiguredNotifier>(initiallyConfigured)),
      m_posFullscreen(std::make_unique<PosFullscreen>()),
      m_authService(std::make_unique<AuthService>(*m_database, m_registry, PasswordHasher(12))),
      m_establishmentService(std::make_unique<EstablishmentService>(*m_database)),
      m_session(std::make_unique<SessionNotifier>(*m_authService, *m_establishmentService)),
      m_language(std::make_unique<LanguageNotifier>(*m_database))
{
    // Built now, so that it follows every session change before anything that reads it does.
    enabledModules();
    currentContext = this;
}

const AppSession& AppContext::requireSession() const
{
    if (m_session->session())
        return *m_session->session();
    if (m_session->lastSession())
        return *m_session->lastSession();
    throw std::logic_error("Aucune session");
}

AuthService& AppContext::authService()
{
    return *m_authService;
}

EmailService& AppContext::emailService()
{
    if (!m_emailService)
        m_emailService = std::make_unique<EmailService>(*m_database);
    return *m_emailService;
}

ModuleService& AppContext::moduleService()
{
    if (!m_moduleService)
        m_moduleService = std::make_unique<ModuleService>(*m_database, m_registry);
    return *m_moduleService;
}

EnabledModules& AppContext::enabledModules()
{
    if (!m_enabledModules)
        m_enabledModules = std::make_unique<EnabledModules>(*m_session, moduleService());
    return *m_enabledModules;
}

EstablishmentService& AppContext::establishmentService()
{
    return *m_establishmentService;
}

SetupService& AppContext::setupService()
{
    if (!m_setupService)
        m_setupService = std::make_unique<SetupService>(*m_database, m_registry, PasswordHasher(12), SystemClock{},
                                                        SyncQueueWriter(*m_database));
    return *m_setupService;
}

UserService& AppContext::userService()
{
    if (!m_userService)
        m_userService = std::make_unique<UserService>(*m_database, PasswordHasher(12));
    return *m_userService;
}

AppContext::~AppContext()
{
    if (currentContext == this)
        currentContext = nullptr;
}

AttachmentService& AppContext::attachmentService()
{
    if (!m_attachmentService)
        m_attachmentService = std::make_unique<AttachmentService>(*m_database, SystemClock{}, AuditLogger(*m_database));
    return *m_attachmentService;
}
