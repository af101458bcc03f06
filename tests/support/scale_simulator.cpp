/*
 * Plays a scale on the master side of a pseudo-terminal from a thread of its own. Both
 * constructors end in start(), which opens the pair, takes over the program's clock and launches
 * run(). Each turn of run() collects incoming bytes, asks advance() for the simulated time, then
 * sends whatever is due by that time. The clock is shared by all simulators of the process through
 * ClockOwners, and the destructor stops the thread before it closes the descriptors and gives the
 * clock back.
 */
#include "support/scale_simulator.h"

#include "core/utils/clock.h"

#include <QMutexLocker>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The simulators alive in the process and the one that moves the clock.
struct ClockOwners {
    // Guards `alive` and `before`; `driver` is atomic because the simulator threads read it
    // without this lock.
    std::mutex lock;
    int alive = 0;
    std::atomic<const ScaleSimulator*> driver { nullptr };
    std::optional<QDateTime> before;
};

ClockOwners& clockOwners()
{
    static ClockOwners owners;
    return owners;
}

} // namespace

ScaleSimulator::ScaleSimulator(Behaviour behaviour, QByteArray frame)
    : m_behaviour(behaviour)
    , m_frame(std::move(frame))
{
    start();
}

ScaleSimulator::ScaleSimulator(std::vector<Step> script)
    : m_behaviour(Behaviour::scripted)
    , m_script(std::move(script))
{
    start();
}

void ScaleSimulator::start()
{
    char name[256] = {};
    termios raw {};
    // Raw mode passes bytes unchanged both ways: without it the terminal would echo frames back
    // and translate their "\r\n".
    cfmakeraw(&raw);
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    m_slavePath = QString::fromLocal8Bit(name);
    {
        // The newest simulator moves the clock; the mode of before the first is put back after
        // the last.
        const std::lock_guard<std::mutex> guard(clockOwners().lock);
        // The mode must be saved before fixAt() below, or the last simulator would put back a time
        // fixed by the first.
        if (clockOwners().alive++ == 0)
            clockOwners().before = SystemClock::fixedTime();
        clockOwners().driver = this;
        m_base = SystemClock().now();
        SystemClock::fixAt(m_base);
    }
    m_lastMove = std::chrono::steady_clock::now();
    // Started last, since run() uses the descriptors, the base time and m_lastMove at once.
    m_thread = std::thread([this] { run(); });
}

std::chrono::milliseconds ScaleSimulator::advance()
{
    using namespace std::chrono;
    const auto real = steady_clock::now();
    // A stall counts for at most one tick: after 80 ms without a turn, the time moves by 5 ms.
    const auto passed = std::min(duration_cast<milliseconds>(real - m_lastMove), milliseconds(5));
    if (clockOwners().driver != this)
        return m_now;
    int waiting = 0;
    // Bytes not yet read by the serial side hold the time where it is.
    if (::ioctl(m_slave, FIONREAD, &waiting) == 0 && waiting > 0)
        return m_now;
    // Less than a millisecond rounds down to 0. m_lastMove is left alone, so 0.6 ms now and 0.6 ms
    // more make 1 ms at the next call.
    if (passed.count() <= 0)
        return m_now;
    m_lastMove = real;
    m_now += passed;
    SystemClock::fixAt(m_base.addMSecs(m_now.count()));
    return m_now;
}

ScaleSimulator::~ScaleSimulator()
{
    m_stop = true;
    // The thread may still use or close m_master, so it is joined before the descriptor is looked
    // at; -1 then means it has already hung up.
    m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    ::close(m_slave);
    const std::lock_guard<std::mutex> guard(clockOwners().lock);
    if (clockOwners().driver == this)
        clockOwners().driver = nullptr;
    if (--clockOwners().alive == 0) {
        if (clockOwners().before)
            SystemClock::fixAt(*clockOwners().before);
        else
            SystemClock::useSystemTime();
    }
}

QByteArray ScaleSimulator::received() const
{
    // The thread appends to this buffer while a test reads it.
    const QMutexLocker guard(&m_lock);
    return m_received;
}

void ScaleSimulator::send(const QByteArray& bytes)
{
    if (m_master >= 0)
        (void)::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size()));
}

void ScaleSimulator::run()
{
    using namespace std::chrono;
    const milliseconds started { 0 };
    milliseconds nextFrame = started;
    bool noiseSent = false;
    std::size_t step = 0;
    milliseconds nextStep = started + (m_script.empty() ? milliseconds(0) : m_script.front().after);
    while (!m_stop) {
        // Waits at most 1 ms, which paces the loop and lets it notice m_stop soon.
        pollfd waiting { .fd = m_master, .events = POLLIN, .revents = 0 };
        if (m_master >= 0 && ::poll(&waiting, 1, 1) > 0 && (waiting.revents & POLLIN)) {
            char buffer[256];
            const ssize_t count = ::read(m_master, buffer, sizeof(buffer));
            if (count > 0) {
                {
                    const QMutexLocker guard(&m_lock);
                    m_received.append(buffer, static_cast<qsizetype>(count));
                }
                // One frame answers each read, not each command: two commands that arrive together
                // get a single frame.
                if (m_behaviour == Behaviour::onRequest)
                    send(m_frame + "\r\n");
            }
        } else if (m_master < 0) {
            std::this_thread::sleep_for(milliseconds(1));
        }
        const milliseconds now = advance();
        if (m_behaviour == Behaviour::scripted) {
            // After the last step the loop goes on turning, so commands are still recorded and the
            // clock still moves.
            if (step >= m_script.size() || now < nextStep)
                continue;
            const Step& current = m_script[step];
            // A hang-up step only closes the master; its `bytes` are not sent.
            if (current.hangUp && m_master >= 0) {
                ::close(m_master);
                m_master = -1;
            } else {
                send(current.bytes);
            }
            if (current.repeat) {
                nextStep = now + current.after;
            } else if (++step < m_script.size()) {
                // Counted from the moment of sending, not from the due time: a step due at 100 ms
                // but sent at 103 ms puts one with `after` 50 at 153 ms.
                nextStep = now + m_script[step].after;
            }
            continue;
        }
        if (now < nextFrame)
            continue;
        nextFrame = now + milliseconds(100);
        switch (m_behaviour) {
        case Behaviour::steady:
            send(m_frame + "\r\n");
            break;
        case Behaviour::unstable:
            send(QByteArrayLiteral("US,GS,+  1.234kg\r\n"));
            break;
        case Behaviour::noisy:
            if (!noiseSent) {
                send(QByteArrayLiteral("\x02\x7f@@ OL --\x03"));
                noiseSent = true;
            } else {
                send(m_frame + "\r\n");
            }
            break;
        case Behaviour::disconnect:
            // Looked at only when a frame is due, so the closing comes with the first one due at
            // or after 1500 ms.
            if (now - started < milliseconds(1500)) {
                send(QByteArrayLiteral("US,GS,+  1.234kg\r\n"));
            } else if (m_master >= 0) {
                ::close(m_master);
                m_master = -1;
            }
            break;
        case Behaviour::silent:
        case Behaviour::onRequest:
        case Behaviour::scripted:
            break;
        }
    }
}
