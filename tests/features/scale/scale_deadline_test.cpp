// The weighing's three seconds on a held clock: a stand-in line moves the program's clock by what
// each read waits, so the weighing's end is read off the clock exactly, whatever the computer's
// speed.

#include "support/fixed_clock.h"
#include "support/refusals.h"

#include "features/scale/scale_service.h"

#include "core/utils/clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const QDateTime start(QDate(2026, 12, 29), QTime(10, 0));

// A scale line on the held clock: each read lasts what `answer` says (never more than it was
// allowed to wait) and gives its bytes.
class HeldLine final : public ScaleLine
{
public:
    struct Answer {
        qint64 lasts = 0;
        QByteArray bytes;
    };
    // `answer` takes the wait allowed and the milliseconds since the start.
    HeldLine(FixedClock& clock, std::function<Answer(qint64 wait, qint64 at)> answer)
        : m_clock(clock)
        , m_answer(std::move(answer))
    {
    }

    QByteArray read(qint64 waitMs) override
    {
        waits.push_back(waitMs);
        const Answer answer = m_answer(waitMs, m_at);
        m_at += answer.lasts;
        m_clock.fixAt(start.addMSecs(m_at));
        return answer.bytes;
    }
    void write(const QByteArray&) override {}
    void close() override { closed = true; }

    std::vector<qint64> waits;
    bool closed = false;

private:
    FixedClock& m_clock;
    std::function<Answer(qint64, qint64)> m_answer;
    qint64 m_at = 0;
};

ScaleSettings continuousOn(const QString& port)
{
    ScaleSettings settings;
    settings.enabled = true;
    settings.serial.port = port;
    settings.mode = ScaleMode::continuous;
    return settings;
}

TEST(ScaleDeadlineTest, ASilentOrUnsteadyScaleIsGivenUpAtThreeSecondsExactly)
{
    struct Case {
        const char* name;
        std::function<HeldLine::Answer(qint64 wait, qint64 at)> answer;
        const char* refusal;
    };
    const std::vector<Case> cases {
        { "silent", [](qint64 wait, qint64) { return HeldLine::Answer { wait, {} }; },
          "La balance ne répond pas sur COM3 : vérifiez le câble, le port et la vitesse." },
        // A frame in motion every 100 ms, one read each.
        { "unstable",
          [](qint64 wait, qint64) {
              return wait >= 100 ? HeldLine::Answer { 100, QByteArrayLiteral("US,GS,+  1.234kg\r\n") } : HeldLine::Answer { wait, {} };
          },
          "Poids instable : attendez que la balance soit immobile." },
        // Frames in motion, then nothing from 1.2 s on: a pulled cable.
        { "stopped",
          [](qint64 wait, qint64 at) {
              return at < 1200 && wait >= 100 ? HeldLine::Answer { 100, QByteArrayLiteral("US,GS,+  1.234kg\r\n") }
                                              : HeldLine::Answer { wait, {} };
          },
          "La balance ne répond plus sur COM3." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedClock clock(start);
        HeldLine line(clock, c.answer);
        EXPECT_EQ(businessRefusalOf([&] { readScaleFrom(continuousOn(QStringLiteral("COM3")), line); }), QString::fromUtf8(c.refusal));
        // Ended on the deadline itself: no read waited past it, none was added after it.
        EXPECT_EQ(SystemClock().steadyMSecs() - start.toMSecsSinceEpoch(), 3000);
        for (const qint64 wait : line.waits)
            EXPECT_LE(wait, 400);
        ASSERT_FALSE(line.waits.empty());
        EXPECT_EQ(line.waits.back(), 0) << "the last look at the line waits for nothing";
        EXPECT_TRUE(line.closed);
    }
}

TEST(ScaleDeadlineTest, AFrameAlreadyOnTheLineAtTheDeadlineIsStillTaken)
{
    FixedClock clock(start);
    // Nothing while the reads wait; the stable frame is there when the line is looked at last.
    HeldLine line(clock, [](qint64 wait, qint64) {
        return wait > 0 ? HeldLine::Answer { wait, {} } : HeldLine::Answer { 0, QByteArrayLiteral("\r\nST,GS,+  0.750kg\r\n") };
    });
    EXPECT_EQ(readScaleFrom(continuousOn(QStringLiteral("COM3")), line), (ScaleReading { 750, true }));
    EXPECT_EQ(SystemClock().steadyMSecs() - start.toMSecsSinceEpoch(), 3000);
    EXPECT_TRUE(line.closed);
}

} // namespace
