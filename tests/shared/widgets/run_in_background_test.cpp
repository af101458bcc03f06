// runInBackground: where the work and the callbacks run, how failures are shown (as runGuarded
// shows them), and what becomes of the outcome when its owner goes away.

#include "support/endless_reading.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "core/database/database_connection.h"
#include "core/database/database_error.h"
#include "core/errors/failures.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <latch>
#include <optional>
#include <stdexcept>

namespace {

// Runs work on a worker thread and checks what comes back to the interface thread. Waits run the
// event loop, because results and failures are delivered there, and they give up after a limit so
// that a lost callback fails the test instead of hanging it. Latches and atomics fix the order
// between the two threads, for instance keeping work busy until its owner is being destroyed or
// its screen is left. Work started with `runInBackground` runs to its end, while a reading started
// with `readInBackground` is interrupted when its screen is left or its owner destroyed.
constexpr int waitLimitMs = 10000;

// The message and kind of the notice on view, or nothing.
std::optional<std::pair<QString, NoticeKind>> shownNotice()
{
    NoticeView* notice = Notices::current();
    if (!notice)
        return std::nullopt;
    return std::make_pair(notice->message(), notice->kind());
}

// Opens `gate` as its destruction starts, before its children (the runner's watcher) go.
class GatedOwner final : public QWidget
{
public:
    GatedOwner(std::latch& gate, QWidget* parent)
        : QWidget(parent)
        , m_gate(gate)
    {
    }
    // This body runs before QWidget's destructor deletes the children. Opened any later, the gate
    // would deadlock: the destruction would wait for the work, and the work for the gate.
    ~GatedOwner() override { m_gate.count_down(); }

private:
    // Held by reference, so the latch must outlive the owner.
    std::latch& m_gate;
};

class RunInBackgroundTest : public WidgetTest
{
protected:
    // Declared before the connection and so destroyed after it: the folder is removed only once
    // the connection object is gone.
    QTemporaryDir m_folder;
    DatabaseConnection m_connection { [this] { return m_folder.filePath(QStringLiteral("lecture.db")); },
                                      QStringLiteral("clef") };
};

TEST_F(RunInBackgroundTest, WorkRunsOnAWorkerAndTheResultArrivesOnTheInterfaceThread)
{
    QThread* const interfaceThread = QThread::currentThread();
    // Atomic because the worker writes it and this thread reads it. `result` and `resultThread`
    // are plain, as the callback that sets them is expected on this thread.
    std::atomic<QThread*> workThread = nullptr;
    std::optional<QString> result;
    QThread* resultThread = nullptr;
    runInBackground(
        window(),
        [&workThread] {
            workThread = QThread::currentThread();
            return QStringLiteral("lu");
        },
        [&](const QString& value) {
            result = value;
            resultThread = QThread::currentThread();
        });
    // Keeps handling events while it waits. A plain blocking wait would hold up the very thread
    // that has to run the callback.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, waitLimitMs));
    EXPECT_EQ(*result, QStringLiteral("lu"));
    EXPECT_NE(workThread.load(), interfaceThread);
    EXPECT_EQ(resultThread, interfaceThread);

    // Work without a result calls back without an argument.
    std::atomic<bool> worked = false;
    QThread* doneThread = nullptr;
    runInBackground(window(), [&worked] { worked = true; }, [&doneThread] { doneThread = QThread::currentThread(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return doneThread != nullptr; }, waitLimitMs));
    EXPECT_TRUE(worked);
    EXPECT_EQ(doneThread, interfaceThread);
    EXPECT_EQ(shownNotice(), std::nullopt);
}

TEST_F(RunInBackgroundTest, AFailureShowsWhatRunGuardedShowsOrGoesToTheHook)
{
    struct Case {
        const char* name;
        std::function<int()> work;
    };
    // Each lambda states `int`, since one that only throws would be deduced as void and could not
    // be stored in a `std::function<int()>`.
    const std::vector<Case> cases = {
        { "business", []() -> int { throw BusinessException(QStringLiteral("Stock insuffisant.")); } },
        { "validation", []() -> int { throw ValidationException(QStringLiteral("Le nom est obligatoire.")); } },
        { "permission", []() -> int { throw PermissionDeniedException(QStringLiteral("reports.view")); } },
        { "runtime", []() -> int { throw std::runtime_error("disque plein"); } },
        { "database", []() -> int { throw DatabaseError(QStringLiteral("database is locked"), 5); } },
        { "not an exception", []() -> int { throw 42; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearNotices();
        // The same work run directly gives the expected notice, so the two functions are held to
        // the same text and kind without repeating the messages here.
        runGuarded(window(), c.work);
        const std::optional<std::pair<QString, NoticeKind>> guarded = shownNotice();
        ASSERT_TRUE(guarded.has_value());
        clearNotices();

        bool delivered = false;
        runInBackground(window(), c.work, [&delivered](int) { delivered = true; });
        ASSERT_TRUE(QTest::qWaitFor([] { return Notices::current() != nullptr; }, waitLimitMs));
        EXPECT_EQ(shownNotice(), guarded);
        EXPECT_FALSE(delivered);
        clearNotices();

        // With a hook, the hook has the same text and no notice shows.
        std::optional<QString> handed;
        runInBackground(window(), c.work, [&delivered](int) { delivered = true; },
                        [&handed](const QString& text) { handed = text; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return handed.has_value(); }, waitLimitMs));
        EXPECT_EQ(*handed, guarded->first);
        // The hook replaces the notice, it does not add to it.
        EXPECT_EQ(shownNotice(), std::nullopt);
        EXPECT_FALSE(delivered);
    }
}

TEST_F(RunInBackgroundTest, AnOwnerDestroyedMidWayWaitsForTheWorkAndGetsNothing)
{
    struct Case {
        const char* name;
        bool throws;
    };
    for (const Case c : { Case { "result", false }, Case { "refusal", true } }) {
        SCOPED_TRACE(c.name);
        clearNotices();
        // A latch cannot be closed again, so each case needs a new one.
        std::latch ownerGone(1);
        std::atomic<bool> workEnded = false;
        bool calledBack = false;
        auto* owner = new GatedOwner(ownerGone, window());
        runInBackground(
            owner,
            [&ownerGone, &workEnded, throws = c.throws] {
                // Still running when the owner goes.
                ownerGone.wait();
                workEnded = true;
                if (throws)
                    throw BusinessException(QStringLiteral("Refusé."));
                return 1;
            },
            [&calledBack](int) { calledBack = true; });

        // Opens the gate and must then block until the work has ended. `workEnded` is checked
        // right after, with no wait in between.
        delete owner;
        EXPECT_TRUE(workEnded);
        // Delivers whatever is still queued, including deferred deletions, which
        // `sendPostedEvents` handles here only because they are asked for by type. A late callback
        // or notice would show up now, before the checks.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_FALSE(calledBack);
        EXPECT_EQ(shownNotice(), std::nullopt);
    }
}

TEST_F(RunInBackgroundTest, ACallbackMayDeleteItsOwner)
{
    // As a sign-in does when the router takes the login screen away.
    QPointer<QWidget> owner = new QWidget(window());
    bool called = false;
    runInBackground(owner.data(), [] { return 1; }, [&](int) {
        called = true;
        // The owner goes while its own callback is still running, so the runner must not touch it
        // after the callback returns.
        delete owner.data();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return called; }, waitLimitMs));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.isNull());
}

TEST_F(RunInBackgroundTest, AReadingStopsWhenItsScreenIsLeftOrGoneAndCallsNothingBack)
{
    struct Case {
        const char* name;
        bool ownerDeleted;
    };
    for (const Case c : { Case { "screen left", false }, Case { "owner destroyed", true } }) {
        SCOPED_TRACE(c.name);
        clearNotices();
        // Two levels: the outer widget stands for the screen and the inner one starts the reading.
        // Stopping the outer one must reach readings started by widgets inside it.
        auto* owner = new QWidget(new QWidget(window()));
        std::atomic<bool> started = false;
        std::atomic<bool> ended = false;
        std::atomic<bool> interrupted = false;
        bool calledBack = false;
        readInBackground(
            owner,
            [&] {
                started = true;
                interrupted = readUntilStopped(m_connection);
                ended = true;
                return 1;
            },
            [&calledBack](int) { calledBack = true; }, [&calledBack](const QString&) { calledBack = true; });
        // Without this wait the stop could come before the reading has begun, and nothing would be
        // interrupted.
        ASSERT_TRUE(waitUntil([&] { return started.load(); }));
        if (c.ownerDeleted)
            delete owner;
        else
            stopBackgroundReadings(owner->parent());
        ASSERT_TRUE(waitUntil([&] { return ended.load(); }));
        EXPECT_TRUE(interrupted);
        // The interface thread has the connection again at once.
        EXPECT_EQ(m_connection.selectValue(QStringLiteral("SELECT 1")).toInt(), 1);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(calledBack);
        EXPECT_EQ(shownNotice(), std::nullopt);
        // Deletes the screen and the owner with it. In the other case the owner is already gone.
        if (!c.ownerDeleted)
            delete owner->parent();
    }
}

TEST_F(RunInBackgroundTest, OtherWorkRunsOnWhenItsScreenIsLeft)
{
    std::latch left(1);
    std::optional<int> result;
    runInBackground(
        window(),
        [&] {
            // Holds the work until `stopBackgroundReadings` has been called, so the query starts
            // after the stop and must still run in full.
            left.wait();
            return m_connection
                .selectValue(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) SELECT count(*) FROM n"))
                .toInt();
        },
        [&result](int value) { result = value; });
    stopBackgroundReadings(window());
    left.count_down();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, 5000);
}

} // namespace
