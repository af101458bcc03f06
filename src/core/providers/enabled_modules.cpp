#include "core/providers/enabled_modules.h"

#include "core/database/watched_query.h"
#include "core/security/session_notifier.h"

EnabledModules::EnabledModules(SessionNotifier& session, Sources sources, QObject* parent)
    : QObject(parent), m_session(session), m_sources(std::move(sources))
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
    m_query = m_sources.watch(m_session.session()->establishment.id, this);
    connect(m_query, &WatchedQuery::resultsChanged, this, [this] { publish(m_sources.codes(*m_query)); });
    publish(m_sources.codes(*m_query));
}

void EnabledModules::publish(QSet<QString> codes)
{
    m_codes = std::move(codes);
    emit changed();
}
