#pragma once

// A till scale on a pseudo-terminal pair: tests open the slave side through the serial layer
// (under a COM name mapped to it) while a thread of the simulator speaks the scale's protocol
// on the master side.
//
// Behaviours:
//   steady      a stable frame every 100 ms;
//   unstable    a frame marked in motion every 100 ms;
//   silent      nothing at all;
//   noisy       bytes without digits, then stable frames;
//   disconnect  unstable frames for 1.5 s, then the master side is closed;
//   onRequest   a stable frame only after command bytes came, which it records.

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>
#include <thread>

class ScaleSimulator final
{
public:
    enum class Behaviour { steady, unstable, silent, noisy, disconnect, onRequest };

    // `frame` is what a stable frame says, such as "ST,GS,+  1.234kg".
    explicit ScaleSimulator(Behaviour behaviour, QByteArray frame = QByteArrayLiteral("ST,GS,+  1.234kg"));
    ~ScaleSimulator();
    ScaleSimulator(const ScaleSimulator&) = delete;
    ScaleSimulator& operator=(const ScaleSimulator&) = delete;

    // The slave side's device path, to map a COM name to.
    const QString& devicePath() const { return m_slavePath; }
    // Every byte the serial layer sent to the scale.
    QByteArray received() const;

private:
    void run();
    void send(const QByteArray& bytes);

    Behaviour m_behaviour;
    QByteArray m_frame;
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    mutable QMutex m_lock;
    QByteArray m_received;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};
