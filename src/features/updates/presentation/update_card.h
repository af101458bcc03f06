#pragma once

// The updates card of the settings screen: an update icon, the title "Mises à jour" and one line,
// "Nouvelle version {a} disponible." when a release is known, else the state's message, else
// "Version installée : {a}. OStrel vérifie chaque jour."; beside it one button: "Rechercher"
// (a manual check; "Vérification…" and disabled while one runs) without a release, "Installer"
// (the update dialog) with one.

#include <QFrame>

class AppContext;
class QLabel;
class QPushButton;
class UpdateController;

class UpdateCard final : public QFrame
{
    Q_OBJECT

public:
    // Over the run's controller.
    UpdateCard(AppContext& context, QWidget* parent = nullptr);
    UpdateCard(UpdateController& controller, QWidget* parent = nullptr);

    QLabel* line() const { return m_line; }
    QPushButton* button() const { return m_button; }

private:
    void showState();
    void press();

    UpdateController& m_controller;
    QLabel* m_line;
    QPushButton* m_button;
};
