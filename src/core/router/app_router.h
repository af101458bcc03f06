#pragma once

// The screen router: one current location, replaced (never pushed) by each navigation and run
// through the guard first. Routes are either top-level pages or pages framed by the shell;
// the route tree never changes during the run.

#include "core/modules/module_route.h"
#include "core/router/route_guard.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class ModuleRegistry;

struct AppRoute {
    QString path;
    // Builds the page of a matched location as a child of the given widget; the application's
    // route table binds each module route's builder to the run's container.
    std::function<QWidget*(const RouteMatch& match, QWidget* parent)> build;
    // Shown inside the shell's frame (sidebar, top bar, idle lock).
    bool inShell = false;
};

class AppRouter final : public QObject
{
    Q_OBJECT

public:
    using StateSource = std::function<GuardState()>;
    // Asked before a navigation replaces the page shown with another location: false keeps it.
    using LeaveCheck = std::function<bool(const QString& nextLocation)>;

    // `registry` is borrowed. `state` is read at every navigation and refresh. Routes are matched
    // in the order given.
    AppRouter(const ModuleRegistry& registry, StateSource state, std::vector<AppRoute> routes, QObject* parent = nullptr);

    // Goes to `location` (path and optional query) as the guard allows; no history is kept. The
    // leave check is asked first when the location changes; a refusal keeps the one shown.
    void go(const QString& location);
    // Set by the view that shows the pages (see page_leave.h). Not asked on a refresh: a guard's
    // redirect (signed out, a module turned off) leaves no choice.
    void setLeaveCheck(LeaveCheck check) { m_leaveCheck = std::move(check); }
    // Runs the guard again on the current location (the set-up state, the session or the enabled
    // modules changed). Counts the refreshes.
    void refresh();

    // The location shown, with its query; "/" before the first navigation.
    const QString& location() const noexcept { return m_location; }
    // The location shown without its query: what the guard and the shell see.
    QString matchedLocation() const;
    int refreshCount() const noexcept { return m_refreshes; }

    // The route of the current location (null when none matches) and what it is given.
    const AppRoute* currentRoute() const;
    RouteMatch currentMatch() const;

signals:
    // The location changed, or was confirmed by a refresh: the view shows it again.
    void navigated();

private:
    QString guarded(QString location) const;

    const ModuleRegistry& m_registry;
    StateSource m_state;
    LeaveCheck m_leaveCheck;
    bool m_askingToLeave = false;
    std::vector<AppRoute> m_routes;
    QString m_location = QStringLiteral("/");
    int m_refreshes = 0;
};
