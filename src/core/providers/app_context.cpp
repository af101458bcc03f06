#include "core/providers/app_context.h"

#include "core/attachments/attachment_service.h"
#include "core/database/app_database.h"
#include "core/providers/configured_notifier.h"
#include "core/providers/pos_fullscreen.h"
#include "core/security/audit_logger.h"

AppContext::AppContext(std::unique_ptr<AppDatabase> database, AppDirectories directories, std::optional<QString> databaseKey,
                       ModuleRegistry registry, bool initiallyConfigured)
    : m_database(std::move(database)),
      m_directories(std::move(directories)),
      m_databaseKey(std::move(databaseKey)),
      m_registry(std::move(registry)),
      m_initiallyConfigured(initiallyConfigured),
      m_configured(std::make_unique<ConfiguredNotifier>(initiallyConfigured)),
      m_posFullscreen(std::make_unique<PosFullscreen>())
{
}

AppContext::~AppContext() = default;

AttachmentService& AppContext::attachmentService()
{
    if (!m_attachmentService)
        m_attachmentService = std::make_unique<AttachmentService>(*m_database, SystemClock{}, AuditLogger(*m_database));
    return *m_attachmentService;
}
