#pragma once

#include "core/startup/startup_failure.h"

#include <QWidget>

// The window shown instead of the application when start-up failed: what happened, a hint, the
// log file, the details with a copy button, and a close button that ends the program (exit 1).
// Needs neither the database nor the providers.
class StartupFailureApp final : public QWidget
{
    Q_OBJECT

public:
    explicit StartupFailureApp(StartupFailure failure, QWidget* parent = nullptr);

    const StartupFailure& failure() const noexcept { return m_failure; }

signals:
    // "Fermer" was pressed: start-up ends the program with exit code 1.
    void closeRequested();

private:
    StartupFailure m_failure;
};
