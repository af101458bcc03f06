#pragma once

// A page holding what a person would lose by leaving it (a cart being rung up) says so before the
// router replaces it: every navigation away from it, whatever asked for it (the sidebar, a link,
// a shortcut), first asks the page, which may put a question to the person.

#include <QString>

class PageLeaveGuard
{
public:
    virtual ~PageLeaveGuard() = default;
    // True when the page may be left for `nextLocation` now; false keeps it shown as it is.
    virtual bool mayLeave(const QString& nextLocation) = 0;
};
