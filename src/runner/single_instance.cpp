#include "runner/single_instance.h"

#include "runner/windows_integration.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

namespace {

constexpr char instanceName[] = "OStrel-6B0F1C1E-instance";
constexpr int answerTimeoutMs = 1000;
constexpr int takeOverWaitMs = 5000;
// The lock is tried again at this pace while waiting: a copy that lets it go is succeeded within
// one step (QLockFile's own wait doubles its pause, up to seconds late).
constexpr int takeOverStepMs = 20;
// A starting copy creates its lock file and writes it at once: a lock still unreadable after this
// pause was left half-made (by a power cut between the two) or written by something else.
constexpr int unreadableLockPauseMs = 200;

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
        qint64 pid = 0;
        if (m_lock->getLockInfo(&pid, nullptr, nullptr))
            WindowsIntegration::allowForeground(pid);
        socket.write("raise\n");
        socket.waitForBytesWritten(answerTimeoutMs);
        socket.disconnectFromServer();
        return Outcome::Deferred;
    }

    // Nobody answered. A lock that names no process of this computer (empty, damaged, another
    // host's) cannot belong to a copy that is starting or closing here, and would otherwise keep
    // every later start out for good: it is stale.
    if (!heldByThisComputer()) {
        QThread::msleep(unreadableLockPauseMs);
        if (!heldByThisComputer() && m_lock->removeStaleLockFile() && m_lock->tryLock(0)) {
            listen();
            return Outcome::Primary;
        }
    }

    if (takeOverWithin(takeOverWaitMs)) {
        listen();
        return Outcome::Primary;
    }
    return Outcome::Deferred;
}

bool SingleInstance::takeOverWithin(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(takeOverStepMs);
    }
    return true;
}

bool SingleInstance::heldByThisComputer() const
{
    qint64 pid = 0;
    QString hostName;
    QString application;
    return m_lock->getLockInfo(&pid, &hostName, &application) && pid > 0 && hostName == QSysInfo::machineHostName();
}

void SingleInstance::listen()
{
    // A socket file left by a crashed copy would block listening.
    QLocalServer::removeServer(m_serverName);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(m_serverName);
}
