#include "support/scale_simulator.h"

#include <QMutexLocker>

#include <chrono>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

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
    cfmakeraw(&raw);
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    m_slavePath = QString::fromLocal8Bit(name);
    m_thread = std::thread([this] { run(); });
}

ScaleSimulator::~ScaleSimulator()
{
    m_stop = true;
    m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    ::close(m_slave);
}

QByteArray ScaleSimulator::received() const
{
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
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    auto nextFrame = started;
    bool noiseSent = false;
    std::size_t step = 0;
    auto nextStep = started + (m_script.empty() ? std::chrono::milliseconds(0) : m_script.front().after);
    while (!m_stop) {
        pollfd waiting { .fd = m_master, .events = POLLIN, .revents = 0 };
        if (m_master >= 0 && ::poll(&waiting, 1, 20) > 0 && (waiting.revents & POLLIN)) {
            char buffer[256];
            const ssize_t count = ::read(m_master, buffer, sizeof(buffer));
            if (count > 0) {
                {
                    const QMutexLocker guard(&m_lock);
                    m_received.append(buffer, static_cast<qsizetype>(count));
                }
                if (m_behaviour == Behaviour::onRequest)
                    send(m_frame + "\r\n");
            }
        } else if (m_master < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const auto now = Clock::now();
        if (m_behaviour == Behaviour::scripted) {
            if (step >= m_script.size() || now < nextStep)
                continue;
            const Step& current = m_script[step];
            if (current.hangUp && m_master >= 0) {
                ::close(m_master);
                m_master = -1;
            } else {
                send(current.bytes);
            }
            if (current.repeat) {
                nextStep = now + current.after;
            } else if (++step < m_script.size()) {
                nextStep = now + m_script[step].after;
            }
            continue;
        }
        if (now < nextFrame)
            continue;
        nextFrame = now + std::chrono::milliseconds(100);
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
            if (now - started < std::chrono::milliseconds(1500)) {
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
