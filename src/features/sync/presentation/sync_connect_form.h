#pragma once

// The account card of a computer not yet linked: why link it, and for a session that may
// "settings.update" the account's e-mail and password, the server address behind "Autre serveur",
// "Connecter ce poste" and "Créer un compte"; for any other session a lock notice.
//
// Connecting links the computer through the controller (its refusal as an error notice, every
// typed value kept, the password included), then empties the password and starts the first run.

#include <QWidget>

class PasswordField;
class ProgressCircle;
class QLabel;
class QLineEdit;
class QPushButton;
class SyncController;
struct SyncConfig;

class SyncConnectForm final : public QWidget
{
    Q_OBJECT

public:
    // The page the sign-up link opens.
    static constexpr const char* signUpAddress = "https://ostrel.app/inscription";

    SyncConnectForm(SyncController& controller, const SyncConfig& config, bool canUpdate, QWidget* parent = nullptr);

    // Null without "settings.update".
    QLineEdit* emailField() const { return m_email; }
    PasswordField* passwordField() const { return m_password; }
    QLineEdit* serverField() const { return m_server; }
    QPushButton* connectButton() const { return m_connect; }
    QPushButton* otherServerButton() const { return m_otherServer; }
    QPushButton* signUpButton() const { return m_signUp; }
    // Null with "settings.update".
    QLabel* lockNotice() const { return m_lock; }
    bool isBusy() const { return m_busy; }

    void connectComputer();

private:
    void setBusy(bool busy);
    // Whether the typed address starts with http:// or https://.
    static bool hasScheme(const QString& address);

    SyncController& m_controller;
    QLineEdit* m_email = nullptr;
    PasswordField* m_password = nullptr;
    QLineEdit* m_server = nullptr;
    QLabel* m_serverLabel = nullptr;
    QPushButton* m_connect = nullptr;
    ProgressCircle* m_progress = nullptr;
    QPushButton* m_otherServer = nullptr;
    QPushButton* m_signUp = nullptr;
    QLabel* m_lock = nullptr;
    bool m_busy = false;
};
