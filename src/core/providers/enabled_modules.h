#pragma once

// The enabled module codes of the signed-in session's establishment (mandatory modules
// included), following the session and the module tables. Empty without a session.

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class SessionNotifier;
class WatchedQuery;

class EnabledModules final : public QObject
{
    Q_OBJECT

public:
    // What this object asks of the module service; the composition root fills it.
    struct Sources {
        // A query over the establishment's enabled modules, re-run when they change; owned by `parent`.
        std::function<WatchedQuery*(const QString& establishmentId, QObject* parent)> watch;
        // The codes the query's rows stand for, mandatory modules included.
        std::function<QSet<QString>(const WatchedQuery& query)> codes;
    };

    // `session` is borrowed and must outlive this object.
    EnabledModules(SessionNotifier& session, Sources sources, QObject* parent = nullptr);

    // Nothing until a first set is known.
    const std::optional<QSet<QString>>& codes() const noexcept { return m_codes; }

signals:
    // Each new set, the first one included.
    void changed();

private:
    void follow();
    void publish(QSet<QString> codes);

    SessionNotifier& m_session;
    Sources m_sources;
    WatchedQuery* m_query = nullptr;
    std::optional<QSet<QString>> m_codes;
};
