#pragma once

// The enabled module codes of the signed-in session's establishment (mandatory modules
// included), following the session and the module tables. Empty without a session.

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class ModuleService;
class SessionNotifier;
class WatchedQuery;

class EnabledModules final : public QObject
{
    Q_OBJECT

public:
    // Both are borrowed and must outlive this object.
    EnabledModules(SessionNotifier& session, const ModuleService& modules, QObject* parent = nullptr);

    // Nothing until a first set is known.
    const std::optional<QSet<QString>>& codes() const noexcept { return m_codes; }

signals:
    // Each new set, the first one included.
    void changed();

private:
    void follow();
    void publish(QSet<QString> codes);

    SessionNotifier& m_session;
    const ModuleService& m_modules;
    WatchedQuery* m_query = nullptr;
    std::optional<QSet<QString>> m_codes;
};
