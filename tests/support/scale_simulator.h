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
//   onRequest   a stable frame only after command bytes came, which it records;
//   scripted    the steps given, in order (see Step).
//
// Time. While a simulator lives, the program's clock (SystemClock) is fixed and this simulator
// moves it: by the real time that passed, a few milliseconds at a time, and only while the serial
// side has read every byte sent. Every "after" and every silence is counted on that clock, as the
// weighing counts its own: a busy computer that delays this thread or the reading one delays
// their shared time with them, never a frame against a deadline. The newest simulator alive moves
// the clock; the clock's mode of before the first is put back when the last goes.

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

class ScaleSimulator final
{
public:
    enum class Behaviour { steady, unstable, silent, noisy, disconnect, onRequest, scripted };

    // One step of a script: `after` the previous step, send `bytes`; a repeated step sends them
    // again every `after` for the rest of the run (later steps never come); a hang-up closes the
    // scale's side, as a pulled cable.
    struct Step {
        std::chrono::milliseconds after { 0 };
        QByteArray bytes;
        bool repeat = false;
        bool hangUp = false;
    };
    explicit ScaleSimulator(std::vector<Step> script);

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
    void start();
    void run();
    void send(const QByteArray& bytes);

    Behaviour m_behaviour;
    std::vector<Step> m_script;
    QByteArray m_frame;
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    mutable QMutex m_lock;
    QByteArray m_received;
    // Moves the program's clock on by the real time since the last move (at most a tick), unless
    // bytes sent still wait on the serial side; the simulator's own time after it.
    std::chrono::milliseconds advance();

    std::atomic<bool> m_stop { false };
    QDateTime m_base;
    std::chrono::milliseconds m_now { 0 };
    std::chrono::steady_clock::time_point m_lastMove;
    std::thread m_thread;
};
