// The application's clock: the computer's local time by default, and the fixed and shifted modes
// tests set for the whole process, worker threads included.

#include "support/fixed_clock.h"

#include "core/utils/clock.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// True when `value` is the computer's local time read between `before` and `after`, moved by `offset`.
bool isSystemTime(const QDateTime& value, const QDateTime& before, const QDateTime& after,
                  std::chrono::milliseconds offset = 0ms)
{
    return value.timeSpec() == Qt::LocalTime && value >= before.addMSecs(offset.count())
           && value <= after.addMSecs(offset.count());
}

TEST(SystemClockTest, EachModeReplacesTheOneBeforeAndTheGuardGivesTheComputersTimeBack)
{
    const SystemClock clock;
    const QDateTime march(QDate(2026, 3, 1), QTime(23, 59, 30, 250));
    {
        FixedClock fixed(march);
        EXPECT_EQ(clock.now(), march);
        EXPECT_EQ(clock.now(), march);  // it does not run
        EXPECT_EQ(clock.today(), QDate(2026, 3, 1));

        // Fixed again, then shifted: the offset applies to the computer's time, not to the fixed one.
        fixed.fixAt(march.addSecs(60));
        EXPECT_EQ(clock.today(), QDate(2026, 3, 2));
        SystemClock::shiftBy(-48h);
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime shifted = clock.now();
        EXPECT_TRUE(isSystemTime(shifted, before, QDateTime::currentDateTime(), -48h)) << shifted.toString(Qt::ISODateWithMs).toStdString();
    }
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime restored = clock.now();
    EXPECT_TRUE(isSystemTime(restored, before, QDateTime::currentDateTime())) << restored.toString(Qt::ISODateWithMs).toStdString();
}

TEST(SystemClockTest, TheMillisecondsSinceTheEpochFollowEachMode)
{
    const SystemClock clock;
    const QDateTime march(QDate(2026, 3, 29), QTime(2, 30, 15, 125), QTimeZone::utc());
    const auto readBoth = [&] {
        const qint64 before = clock.now().toMSecsSinceEpoch();
        const qint64 read = clock.nowMSecsSinceEpoch();
        const qint64 after = clock.now().toMSecsSinceEpoch();
        EXPECT_GE(read, before);
        EXPECT_LE(read, after);
        return read;
    };
    readBoth();
    {
        FixedClock fixed(march);
        EXPECT_EQ(readBoth(), march.toMSecsSinceEpoch());
        SystemClock::shiftBy(-36h);
        EXPECT_LT(readBoth(), QDateTime::currentMSecsSinceEpoch() - 35 * 3600 * 1000);
    }
    readBoth();
}

TEST(SystemClockTest, AFixedTimeIsTheSameInstantInLocalTimeOnEveryThread)
{
    const QDateTime inUtc(QDate(2025, 12, 31), QTime(22, 0), QTimeZone::utc());
    const FixedClock fixed(inUtc);

    const QDateTime onWorker = QtConcurrent::run([] { return SystemClock().now(); }).result();
    EXPECT_EQ(onWorker, inUtc);
    EXPECT_EQ(onWorker.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(SystemClock().today(), inUtc.toLocalTime().date());
}

} // namespace
