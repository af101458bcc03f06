// Showing a file in the file manager over a private session bus started for the test: without a
// file manager on the bus the folder is opened; with one, it receives ShowItems with the file's
// address and nothing else is opened.

#include "core/platform/desktop_launcher.h"

#include "support/temp_folder_test.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <mutex>
#include <vector>

namespace {

// A stand-in for the file manager's freedesktop interface, recording what it is asked to show.
class FakeFileManager final : public QDBusVirtualObject
{
public:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QStringLiteral("org.freedesktop.FileManager1") || message.member() != QStringLiteral("ShowItems"))
            return false;
        {
            const std::lock_guard lock(mutex);
            shown.append(message.arguments().value(0).toStringList());
        }
        connection.send(message.createReply());
        return true;
    }

    QStringList items()
    {
        const std::lock_guard lock(mutex);
        return shown;
    }

private:
    std::mutex mutex;
    QStringList shown;
};

class FileManagerTest : public TempFolderTest
{
protected:
    std::vector<QUrl> opened;

    void SetUp() override
    {
        TempFolderTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed: no private session bus can be started";
        // A bus of its own on a socket in the test's folder: the machine's session configuration
        // without its service folders, so no program of the machine is ever started by the calls.
        QFile sessionConfig(QStringLiteral("/usr/share/dbus-1/session.conf"));
        if (!sessionConfig.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "no session bus configuration (dbus-daemon's session.conf) to start a private bus with";
        QString configText = QString::fromUtf8(sessionConfig.readAll());
        configText.replace(QRegularExpression(QStringLiteral("<listen>[^<]*</listen>")),
                           QStringLiteral("<listen>unix:path=%1</listen>").arg(m_folder.filePath(QStringLiteral("bus"))));
        configText.remove(QRegularExpression(QStringLiteral("<standard_session_servicedirs\\s*/>")));
        configText.remove(QRegularExpression(QStringLiteral("<servicedir>[^<]*</servicedir>")));
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(configText.toUtf8());
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"), { QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                        QStringLiteral("--print-address") });
        ASSERT_TRUE(m_daemon.waitForStarted(10000));
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());
        // The launcher's session bus is this one (read at its first use in this process).
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        DesktopLauncher::recordInstead([this](const QUrl& target) {
            opened.push_back(target);
            return true;
        });
    }

    void TearDown() override
    {
        DesktopLauncher::recordInstead({});
        m_thread.quit();
        m_thread.wait();
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }

    QProcess m_daemon;
    QString m_address;
    QThread m_thread;
};

TEST_F(FileManagerTest, AskTheFileManagerWhenOneIsOnTheBusElseOpenTheFolder)
{
    const QString file = m_folder.filePath(QStringLiteral("Rapport (été) & co.pdf"));

    // No file manager registered yet: the bus answers with an error and the folder opens.
    EXPECT_TRUE(DesktopLauncher::showInFileManager(file));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(m_folder.path()));

    // The stand-in answers on a connection served by a thread of its own, since the launcher
    // waits for the reply on this one.
    FakeFileManager fileManager;
    fileManager.moveToThread(&m_thread);
    m_thread.start();
    QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("file-manager"));
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager));

    opened.clear();
    EXPECT_TRUE(DesktopLauncher::showInFileManager(file));
    EXPECT_EQ(fileManager.items(), QStringList { QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) });
    EXPECT_TRUE(opened.empty());

    service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
}

} // namespace
