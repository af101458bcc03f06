#pragma once

#include <QObject>

// Whether this computer is set up. Starts from the start-up check and only ever goes from false
// to true (after the first-run set-up or joining an existing account).
class ConfiguredNotifier final : public QObject
{
    Q_OBJECT

public:
    explicit ConfiguredNotifier(bool initial, QObject* parent = nullptr) : QObject(parent), m_configured(initial) {}

    bool isConfigured() const noexcept { return m_configured; }

    void markConfigured()
    {
        if (m_configured)
            return;
        m_configured = true;
        emit changed(true);
    }

signals:
    void changed(bool configured);

private:
    bool m_configured;
};
