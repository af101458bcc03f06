/*
 * Answers time reads from one process-wide record that selects the computer's clock, a stored
 * instant or the computer's clock plus an offset. Setters change the record under its mutex and
 * readers take the same mutex, so a mode is seen together with the value that belongs to it.
 * SystemClock objects hold no state of their own, which is why a change reaches all of them at
 * once.
 */
#include "core/utils/clock.h"

#include <mutex>

namespace {

enum class Mode { system, fixed, shifted };

// The process-wide mode. The lock is held only to copy or replace these three fields.
struct ClockMode {
    std::mutex lock;
    Mode mode = Mode::system;
    qint64 fixedMSecsSinceEpoch = 0;
    std::chrono::milliseconds offset { 0 };
};

ClockMode& clockMode()
{
    // A function-local static is built once, on the first call, even when several threads arrive
    // together.
    static ClockMode instance;
    return instance;
}

} // namespace

QDateTime SystemClock::now() const
{
    ClockMode& state = clockMode();
    // Copied out so that the QDateTime work below runs without holding the lock.
    Mode mode;
    qint64 fixed;
    std::chrono::milliseconds offset;
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        mode = state.mode;
        fixed = state.fixedMSecsSinceEpoch;
        offset = state.offset;
    }
    switch (mode) {
    case Mode::fixed:
        return QDateTime::fromMSecsSinceEpoch(fixed);
    case Mode::shifted:
        return QDateTime::currentDateTime().addMSecs(offset.count());
    case Mode::system:
        break;
    }
    return QDateTime::currentDateTime();
}

qint64 SystemClock::nowMSecsSinceEpoch() const
{
    ClockMode& state = clockMode();
    const std::lock_guard<std::mutex> guard(state.lock);
    switch (state.mode) {
    case Mode::fixed:
        return state.fixedMSecsSinceEpoch;
    case Mode::shifted:
        return QDateTime::currentMSecsSinceEpoch() + state.offset.count();
    case Mode::system:
        break;
    }
    return QDateTime::currentMSecsSinceEpoch();
}

void SystemClock::fixAt(const QDateTime& at)
{
    ClockMode& state = clockMode();
    const std::lock_guard<std::mutex> guard(state.lock);
    state.mode = Mode::fixed;
    // Only the instant is kept; the time zone of `at` is dropped, and reads give the instant in
    // local time.
    state.fixedMSecsSinceEpoch = at.toMSecsSinceEpoch();
}

void SystemClock::shiftBy(std::chrono::milliseconds offset)
{
    ClockMode& state = clockMode();
    const std::lock_guard<std::mutex> guard(state.lock);
    state.mode = Mode::shifted;
    // Replaces an earlier offset and does not add to it: two shifts of one hour leave one hour.
    state.offset = offset;
}

void SystemClock::useSystemTime()
{
    ClockMode& state = clockMode();
    const std::lock_guard<std::mutex> guard(state.lock);
    // The stored instant and offset stay behind, but no reader uses them in this mode.
    state.mode = Mode::system;
}

qint64 SystemClock::steadyMSecs() const
{
    ClockMode& state = clockMode();
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        if (state.mode == Mode::fixed)
            return state.fixedMSecsSinceEpoch;
    }
    // The steady clock's origin is arbitrary, so only the difference between two readings has a
    // meaning. The shift offset is left out on purpose of measuring durations.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::optional<QDateTime> SystemClock::fixedTime()
{
    ClockMode& state = clockMode();
    const std::lock_guard<std::mutex> guard(state.lock);
    if (state.mode != Mode::fixed)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(state.fixedMSecsSinceEpoch);
}
