#include "core/providers/enabled_modules.h"

#include "core/database/watched_query.h"
#include "features/auth/application/session_notifier.h"
#include "features/settings/data/module_service.h"

EnabledModules::EnabledModules(SessionNotifier& session, const ModuleService& modules, QObject* parent)
    : QObject(parent), m_session(session), m_modules(modules)
{
    connect(&m_session, &SessionNotifier::sessionChanged, this, &EnabledModules::follow);
    follow();
}

void EnabledModules::follow()
{
    delete m_query;
    m_query = nullptr;
    if (!m_session.session()) {
        publish({});
        return;
    }
    m_query = m_modules.watchEnabled(m_session.session()->establishment.id, this);
    connect(m_query, &WatchedQuery::resultsChanged, this, [this] { publish(m_modules.enabledCodes(*m_query)); });
    publish(m_modules.enabledCodes(*m_query));
}

void EnabledModules::publish(QSet<QString> codes)
{
    m_codes = std::move(codes);
    emit changed();
}
