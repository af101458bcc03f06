#pragma once

// Holds the application's clock (SystemClock, process-wide) at a chosen time or offset for the
// scope of a test, and gives the computer's time back afterwards, whatever the test's outcome.
// Guards do not nest: the end of any of them restores the computer's time.

#include "core/utils/clock.h"

#include <QDateTime>

#include <chrono>

class FixedClock
{
public:
    // now() is `at` until the guard ends or moves.
    explicit FixedClock(const QDateTime& at) { SystemClock::fixAt(at); }
    // now() is the computer's time plus `offset`.
    explicit FixedClock(std::chrono::milliseconds offset) { SystemClock::shiftBy(offset); }
    ~FixedClock() { SystemClock::useSystemTime(); }

    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    // Holds the clock at `at` from now on, as if time had passed (or gone back) to it.
    void fixAt(const QDateTime& at) { SystemClock::fixAt(at); }
};
