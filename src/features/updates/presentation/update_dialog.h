#pragma once

// The update dialog, redrawn whenever the update state changes:
//   1. title "OStrel {a} est disponible" (the release's version), or "Mise à jour" without one;
//   2. "Version installée : {a}";
//   3. "Nouveautés" and the release notes as the server wrote them, when they are not blank;
//   4. "Vos données restent sur ce poste. OStrel se ferme pendant l'installation puis redémarre
//      seul.";
//   5. during an installation, a bar (filled to the progress, or moving without measure) and
//      "Téléchargement {a} %" or "Téléchargement…";
//   6. the state's message, in the error colour;
//   7. "Plus tard" (closes; disabled during an installation) and "Mettre à jour maintenant"
//      (installs; disabled during an installation or without a release).
// A click outside never closes it, and neither does Escape during an installation.

#include "shared/widgets/standard_dialog.h"

class QLabel;
class QProgressBar;
class QPushButton;
class UpdateController;

class UpdateDialog final : public StandardDialog
{
    Q_OBJECT

public:
    UpdateDialog(UpdateController& controller, QWidget* parent);

    QLabel* title() const { return m_title; }
    QLabel* notes() const { return m_notes; }
    QProgressBar* progressBar() const { return m_bar; }
    QLabel* progressLine() const { return m_progress; }
    QLabel* message() const { return m_message; }
    QPushButton* laterButton() const { return m_later; }
    QPushButton* installButton() const { return m_install; }

    void reject() override;

private:
    void showState();

    UpdateController& m_controller;
    QLabel* m_title;
    QLabel* m_notesHeading;
    QLabel* m_notes;
    QProgressBar* m_bar;
    QLabel* m_progress;
    QLabel* m_message;
    QPushButton* m_later;
    QPushButton* m_install;
};

// Opens the update dialog over `parent`'s window, modal to the application, and returns it at
// once; it deletes itself when closed.
UpdateDialog* showUpdateDialog(UpdateController& controller, QWidget* parent);
