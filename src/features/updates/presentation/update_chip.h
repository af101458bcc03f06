#pragma once

// The update chip at the right end of the shell's top bar: hidden while no newer release is
// known; otherwise an orange update icon with "Mise à jour {a}" ({a} the release's version) and
// the tooltip "Installer la nouvelle version". Pressing it opens the update dialog.

#include <QToolButton>

class UpdateController;

class UpdateChip final : public QToolButton
{
    Q_OBJECT

public:
    explicit UpdateChip(UpdateController& controller, QWidget* parent = nullptr);

private:
    void showState();

    UpdateController& m_controller;
};
