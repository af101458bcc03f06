#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

// One running copy per user session.
//
// The first copy holds a lock file in the user's runtime folder and listens on a local socket
// beside it. A later copy finds the lock held, asks the first one over the socket to raise its
// window and ends. When the socket does not answer (the first copy is still starting or is
// closing), the later copy waits up to five seconds for the lock: it takes over when the first
// copy ended meanwhile, and ends otherwise. A lock left by a crashed copy is recognised by its
// dead process and taken over at once; so is, when nobody answers on the socket, a lock that
// names no process of this computer (empty after a power cut, damaged, another host's).
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Primary,    // this copy runs; raiseRequested is emitted when another one starts
        Deferred,   // another copy runs: end with code 0
        Unguarded,  // the lock could not be used at all: run without protection
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    Outcome acquire();

signals:
    void raiseRequested();

private:
    // The lock file names a process of this computer (it may be dead; QLockFile tells that).
    bool heldByThisComputer() const;
    // Tries the lock in short steps until it is taken or `milliseconds` have passed.
    bool takeOverWithin(int milliseconds);
    void listen();

    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
