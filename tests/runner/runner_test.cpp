// The runner: window placement on the work area, and one running copy per user session (real
// runner processes, and a second program holding the lock without answering).

#include "runner/main_window.h"
#include "support/temp_folder_test.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

TEST(MainWindowPlacement, CentresAndCapsToTheWorkArea)
{
    struct Case {
        QRect workArea;
        QSize requested;
        QRect expected;
    };
    const Case cases[] = {
        { { 0, 0, 1920, 1040 }, { 1366, 800 }, { 277, 120, 1366, 800 } },
        { { 0, 0, 1920, 1040 }, { 2049, 1200 }, { 0, 0, 1920, 1040 } },
        { { 1920, 40, 1280, 680 }, { 1366, 800 }, { 1920, 40, 1280, 680 } },
        { { 100, 50, 1367, 801 }, { 1366, 800 }, { 100, 50, 1366, 800 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindow::placement(c.workArea, c.requested), c.expected) << c.workArea.width();
}

class SingleInstanceTest : public TempFolderTest
{
protected:
    void startRunner(QProcess& process)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        environment.insert(QStringLiteral("HOME"), m_folder.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(OSTREL_RUNNER), {});
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // A second program that holds the lock of this test's runtime folder and never answers.
    void startHolder(QProcess& holder)
    {
        holder.start(QStringLiteral(OSTREL_LOCK_HOLDER), { pathOf(QStringLiteral("OStrel-6B0F1C1E-instance.lock")) });
        ASSERT_TRUE(holder.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return holder.canReadLine(); }, std::chrono::seconds(10)));
        ASSERT_EQ(holder.readLine(), QByteArray("locked\n"));
    }

    bool waitForListening()
    {
        const QString socket = pathOf(QStringLiteral("OStrel-6B0F1C1E-instance"));
        return waitUntil([&] { return QFileInfo::exists(socket); }, std::chrono::seconds(10));
    }
};

TEST_F(SingleInstanceTest, SecondStartDefersToTheFirstAndExitsZero)
{
    QProcess first;
    startRunner(first);
    ASSERT_TRUE(waitForListening());

    QProcess second;
    startRunner(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(10000);
}

TEST_F(SingleInstanceTest, LockOfACrashedCopyIsTakenOver)
{
    QProcess crashed;
    startRunner(crashed);
    ASSERT_TRUE(waitForListening());
    crashed.kill();
    crashed.waitForFinished(10000);

    QProcess next;
    startRunner(next);
    // The new copy keeps running instead of deferring to a copy that is gone.
    EXPECT_FALSE(next.waitForFinished(1500));
    EXPECT_EQ(next.state(), QProcess::Running);
    next.terminate();
    next.waitForFinished(10000);
}

TEST_F(SingleInstanceTest, DamagedLockDoesNotKeepTheProgramFromStarting)
{
    const std::pair<const char*, QByteArray> locks[] = {
        {"empty, as a power cut leaves it", QByteArray()},
        {"random bytes", QByteArray("\x9c\x01\xff\x00\x42\xe7\n\x13garbage\xfe", 17)},
        {"another host's", QByteArray::number(QCoreApplication::applicationPid()) + "\nostrel\nanother-host.example\n"},
    };
    const QString lockFile = pathOf(QStringLiteral("OStrel-6B0F1C1E-instance.lock"));
    for (const auto& [what, content] : locks) {
        // The socket a copy ended by a signal leaves would pass for the next one's.
        QFile::remove(pathOf(QStringLiteral("OStrel-6B0F1C1E-instance")));
        QFile file(lockFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << what;
        file.write(content);
        file.close();

        QProcess next;
        startRunner(next);
        // It becomes the running copy: it listens, and a later start defers to it.
        EXPECT_TRUE(waitForListening()) << what;
        QProcess second;
        startRunner(second);
        EXPECT_TRUE(second.waitForFinished(10000)) << what;
        EXPECT_EQ(second.exitCode(), 0) << what;
        EXPECT_EQ(next.state(), QProcess::Running) << what;
        next.terminate();
        next.waitForFinished(10000);
    }
}

TEST_F(SingleInstanceTest, ACopyThatHoldsTheLockWithoutAnsweringIsWaitedForThenDeferredTo)
{
    QProcess holder;
    startHolder(holder);

    QElapsedTimer waited;
    waited.start();
    QProcess second;
    startRunner(second);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_GE(waited.elapsed(), 5000);  // the whole wait, not less
    EXPECT_FALSE(QFileInfo::exists(pathOf(QStringLiteral("OStrel-6B0F1C1E-instance"))));
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
}

TEST_F(SingleInstanceTest, ACopyThatLetsTheLockGoDuringTheWaitIsSucceededWithinAFifthOfASecond)
{
    QProcess holder;
    startHolder(holder);
    QProcess next;
    startRunner(next);
    // Well into the wait for the lock (a wait that doubled its pauses would be asleep until 3.1 s).
    EXPECT_FALSE(next.waitForFinished(1600));
    QElapsedTimer sinceRelease;
    holder.write("release\n");
    ASSERT_TRUE(holder.waitForBytesWritten(10000));
    sinceRelease.start();

    // It becomes the running copy at once: it listens, and a later start defers to it.
    const QString socket = pathOf(QStringLiteral("OStrel-6B0F1C1E-instance"));
    while (!QFileInfo::exists(socket) && sinceRelease.elapsed() < 10000)
        QTest::qSleep(2);
    EXPECT_LT(sinceRelease.elapsed(), 200);
    EXPECT_TRUE(QFileInfo::exists(socket));
    ASSERT_TRUE(waitUntil([&] { return holder.canReadLine(); }, std::chrono::seconds(10)));
    QProcess later;
    startRunner(later);
    EXPECT_TRUE(later.waitForFinished(10000));
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_EQ(next.state(), QProcess::Running);
    next.terminate();
    next.waitForFinished(10000);
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
}

} // namespace
