#pragma once

// Joining the online account of a business that already works on another computer: the
// account's e-mail and password, this computer's name (its network host name when it has one),
// the server address behind "Autre serveur". "Rejoindre" runs the engine's join on a worker, with
// a progress line; a refusal stays in the dialog's error line with every typed value kept. A
// click outside does not close it.

#include "shared/widgets/standard_dialog.h"

class PasswordField;
class QLabel;
class QLineEdit;
class QProgressBar;
class SyncService;

class JoinAccountDialog final : public StandardDialog
{
    Q_OBJECT

public:
    JoinAccountDialog(SyncService& sync, QWidget* parent);

    QLineEdit* emailField() const { return m_email; }
    PasswordField* passwordField() const { return m_password; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* serverField() const { return m_server; }
    QPushButton* otherServerButton() const { return m_otherServer; }
    QPushButton* joinButton() const { return m_join; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The error line ("" when none) and the busy line.
    QString errorText() const;
    QLabel* busyLabel() const { return m_busyLabel; }
    bool isBusy() const { return m_busy; }

    void join();
    // Neither Escape nor the window's close button leave while a join is under way.
    void reject() override;

private:
    void setBusy(bool busy);
    void showError(const QString& text);

    SyncService& m_sync;
    QLineEdit* m_email;
    PasswordField* m_password;
    QLineEdit* m_name;
    QLabel* m_serverLabel;
    QLineEdit* m_server;
    QPushButton* m_otherServer;
    QLabel* m_error;
    QProgressBar* m_progress;
    QLabel* m_busyLabel;
    QPushButton* m_cancel;
    QPushButton* m_join;
    bool m_busy = false;
};

// Shows the dialog over `parent` and waits for it: true once this computer joined, false when
// it was cancelled or closed.
bool showJoinAccountDialog(SyncService& sync, QWidget* parent);
