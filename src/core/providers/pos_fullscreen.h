#pragma once

#include <QObject>

// Whether the point-of-sale screen fills the window (the shell hides its sidebar and top bar).
class PosFullscreen final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool isOn() const noexcept { return m_on; }

    void toggle()
    {
        m_on = !m_on;
        emit changed(m_on);
    }

signals:
    void changed(bool on);

private:
    bool m_on = false;
};
