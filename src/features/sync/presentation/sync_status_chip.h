#pragma once

// The synchronisation chip of the shell's top bar: hidden while the last run went through;
// after a failed run, a red error icon with "Synchronisation en échec" and the run's reason
// ("sync.last_error") as its tooltip. It also shows, once, the notice of the controller when the
// automatic runs keep failing.

#include <QToolButton>

class SyncController;

class SyncStatusChip final : public QToolButton
{
    Q_OBJECT

public:
    explicit SyncStatusChip(SyncController& controller, QWidget* parent = nullptr);

private:
    void showState();

    SyncController& m_controller;
};
