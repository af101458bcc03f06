#include "runner/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr char instanceName[] = "OStrel-6B0F1C1E-instance";
constexpr int answerTimeoutMs = 1000;
constexpr int takeOverWaitMs = 5000;

QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    return folder;
}

} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
{
    const QString folder = runtimeFolder();
#ifdef Q_OS_WIN
    // Named pipes are machine-wide: the user's name keeps each session's copy apart.
    m_serverName = QStringLiteral("%1-%2").arg(QLatin1String(instanceName), qEnvironmentVariable("USERNAME"));
#else
    m_serverName = QDir(folder).filePath(QLatin1String(instanceName));
#endif
    m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(QLatin1String(instanceName) + QStringLiteral(".lock")));
    // A running copy holds the lock for as long as it lives; only a dead owner makes it stale.
    m_lock->setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            emit raiseRequested();
        }
    });
}

SingleInstance::~SingleInstance()
{
    m_server.close();
    if (m_lock->isLocked())
        m_lock->unlock();
}

SingleInstance::Outcome SingleInstance::acquire()
{
    if (m_lock->tryLock(0)) {
        listen();
        return Outcome::Primary;
    }
    if (m_lock->error() != QLockFile::LockFailedError)
        return Outcome::Unguarded;

    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (socket.waitForConnected(answerTimeoutMs)) {
        socket.write("raise\n");
        socket.waitForBytesWritten(answerTimeoutMs);
        socket.disconnectFromServer();
        return Outcome::Deferred;
    }

    if (m_lock->tryLock(takeOverWaitMs)) {
        listen();
        return Outcome::Primary;
    }
    return Outcome::Deferred;
}

void SingleInstance::listen()
{
    // A socket file left by a crashed copy would block listening.
    QLocalServer::removeServer(m_serverName);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(m_serverName);
}
