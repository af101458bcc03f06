#pragma once

#include <QDate>
#include <QDateTime>

#include <chrono>
#include <optional>

// The time source every service receives, and the one place the application reads the time:
// the computer's current local time.
//
// Tests may set a process-wide mode instead, which every SystemClock object follows at once:
//   system time  (the default)  now() is the computer's local time;
//   fixed        fixAt(t)       now() is always t, in local time;
//   shifted      shiftBy(d)     now() is the computer's local time plus d.
// Each setter replaces the mode in force. Reads and changes are thread-safe, so work on worker
// threads sees the same time as the interface thread.
class SystemClock
{
public:
    QDateTime now() const;
    // now() as milliseconds since the epoch, without building the local date-time.
    qint64 nowMSecsSinceEpoch() const;
    // The local calendar day of now().
    QDate today() const { return now().date(); }
    // Milliseconds for measuring how long something takes (a deadline, a silence): in the system
    // and shifted modes a clock that never jumps (the computer's steady clock); in the fixed mode
    // the fixed time's milliseconds, so that durations follow the test's time alone.
    qint64 steadyMSecs() const;

    static void fixAt(const QDateTime& at);
    static void shiftBy(std::chrono::milliseconds offset);
    static void useSystemTime();
    // The time in force when the mode is fixed; nothing otherwise.
    static std::optional<QDateTime> fixedTime();
};
