#pragma once

// Starting the application again inside the same window, as a new start would: the screens and
// the provider container go, then start-up runs again from its first step (a restore chosen in
// this run is applied then). The composition root gives the way to do it; a screen only asks.

#include <functional>
#include <utility>

class AppRestart final
{
public:
    explicit AppRestart(std::function<void()> restart) : m_restart(std::move(restart)) {}

    // Asks for the restart; it happens once the current event is done, never inside the caller.
    void request() const
    {
        if (m_restart)
            m_restart();
    }

private:
    std::function<void()> m_restart;
};
