#include "core/utils/ids.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

const QRegularExpression kVersion7(
    QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
const QRegularExpression kVersion5(
    QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

} // namespace

TEST(NewId, HasTheVersion7TextForm)
{
    // Many ids, so that the variant character takes several of its four values.
    QSet<QChar> variants;
    for (int i = 0; i < 500; ++i) {
        const QString id = newId();
        ASSERT_EQ(id.size(), 36);
        ASSERT_TRUE(kVersion7.match(id).hasMatch()) << id.toStdString();
        variants.insert(id.at(19));
    }
    EXPECT_GT(variants.size(), 1) << "the low variant bits are not random";
}

TEST(NewId, StartsWithTheWallClockMillisecondsMostSignificantFirst)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString id = newId();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    bool ok = false;
    const qint64 stamp = (id.left(8) + id.mid(9, 4)).toLongLong(&ok, 16);
    ASSERT_TRUE(ok);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

TEST(NewId, IdsOfLaterMillisecondsSortAfterEarlierOnes)
{
    QStringList ids;
    for (int i = 0; i < 5; ++i) {
        ids << newId();
        QThread::msleep(2);
    }
    for (qsizetype i = 1; i < ids.size(); ++i)
        EXPECT_LT(ids.at(i - 1), ids.at(i)) << ids.at(i - 1).toStdString() << " vs "
                                            << ids.at(i).toStdString();
}

TEST(NewId, IdsOfOneBurstAreAllDistinct)
{
    // Thousands of ids share a few milliseconds, so only the random bits keep them apart.
    QSet<QString> ids;
    for (int i = 0; i < 5000; ++i)
        ids.insert(newId());
    EXPECT_EQ(ids.size(), 5000);
}

TEST(NewId, IdsMadeOnSeveralThreadsAtOnceAreAllDistinct)
{
    // The random bits drawn on several threads at the same milliseconds keep every id apart.
    constexpr int threadCount = 4;
    constexpr int perThread = 3000;
    std::vector<QStringList> made(threadCount);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(QThread::create([&made, t] {
            for (int i = 0; i < perThread; ++i)
                made[std::size_t(t)] << newId();
        }));
    for (const auto& thread : threads)
        thread->start();
    for (const auto& thread : threads)
        thread->wait();
    QSet<QString> ids;
    for (const QStringList& list : made)
        for (const QString& id : list)
            ids.insert(id);
    EXPECT_EQ(ids.size(), threadCount * perThread);
}

#ifndef Q_OS_WIN
TEST(NewId, AForkedChildDoesNotRepeatItsParentsIds)
{
    newId();  // the reserve of random bits is filled
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QByteArray made = newId().toLatin1();
        const ssize_t written = write(channel[1], made.constData(), std::size_t(made.size()));
        _exit(written == made.size() ? 0 : 1);
    }
    close(channel[1]);
    const QString parents = newId();
    char text[36] = {};
    ASSERT_EQ(read(channel[0], text, sizeof text), ssize_t(sizeof text));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Made in the same millisecond or not, the random bits differ.
    EXPECT_NE(QString::fromLatin1(text, 36).mid(14), parents.mid(14));
}
#endif

TEST(StableId, GivesThePinnedIdsOfTheReferenceRows)
{
    // Reference ids are stored on every computer and on the account server: if any of these
    // changes, every reference row of every installation would be orphaned. The values were
    // computed outside the system as uuid5(NAMESPACE_URL, "https://ids.ostrel.app/<kind>/<code>").
    struct Case {
        const char* kind;
        const char* code;
        const char* id;
    };
    const Case cases[] = {
        {"module", "sales", "d82ed276-cc12-529b-b83f-c0d7b7205434"},
        {"permission", "sales.create", "75ca89dc-b526-5269-b006-7ab08dffb4a6"},
        {"activity", "general_trade", "8ffd008d-c60e-5054-bc21-ad59779a0908"},
        // Same code as the module above under another kind: a different row.
        {"permission", "sales", "645ab21b-db5c-561a-94c9-f84f7d747155"},
        // Outside ASCII the code is hashed as its UTF-8 bytes.
        {"activity", "pâtisserie_café", "cff4951e-d7fa-5b0f-ad4b-49e4b11f197f"},
        {"module", "ventes-€", "2f7f858e-91e5-5e33-8103-692c6f01ab10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "/" + c.code);
        const QString id = stableId(QString::fromUtf8(c.kind), QString::fromUtf8(c.code));
        EXPECT_EQ(id.toStdString(), c.id);
        EXPECT_TRUE(kVersion5.match(id).hasMatch());
    }
}
