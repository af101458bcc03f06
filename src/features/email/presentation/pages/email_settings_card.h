#pragma once

// The e-mail settings of the installation on the settings screen: the SMTP server, its security
// mode and port, the login, the sender and the default report recipients. It loads the stored
// settings off the interface thread (a progress line until they arrive), and with
// "settings.update" saves them ("Enregistrer") or saves them and sends a test message to the
// sender ("Enregistrer et tester", the sending on a worker thread). Fields and buttons are
// disabled while a save runs and for a session without the right; a failure keeps what was typed.

#include "features/email/domain/email_settings.h"

#include <QFrame>

class AppContext;
class PasswordField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class EmailSettingsCard final : public QFrame
{
    Q_OBJECT

public:
    // `context` is borrowed and must outlive the card; a session must be open.
    explicit EmailSettingsCard(AppContext& context, QWidget* parent = nullptr);

    bool hasSettings() const { return m_loaded; }
    bool isBusy() const { return m_busy; }

    // The settings the form stands for: trimmed texts, the password as typed, the port typed or
    // the chosen mode's default port when the text is not a number.
    EmailSettings formValue() const;

    // "Enregistrer" (`test` false) and "Enregistrer et tester".
    void save(bool test);

    QLineEdit* hostField() const { return m_host; }
    QComboBox* securityField() const { return m_security; }
    QLineEdit* portField() const { return m_port; }
    QLineEdit* usernameField() const { return m_username; }
    PasswordField* passwordField() const { return m_password; }
    QLineEdit* fromAddressField() const { return m_fromAddress; }
    QLineEdit* fromNameField() const { return m_fromName; }
    QLineEdit* recipientsField() const { return m_recipients; }
    // Null without "settings.update".
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* saveAndTestButton() const { return m_testButton; }

signals:
    void settingsArrived();
    // A save (and its test, when asked) ended; `succeeded` when all of it went through.
    void saveFinished(bool succeeded);

private:
    void showSettings(const EmailSettings& settings);
    void securityChosen(int index);
    void setBusy(bool busy);

    AppContext& m_context;
    bool m_canUpdate = false;
    bool m_loaded = false;
    bool m_busy = false;
    QLabel* m_loading;
    QWidget* m_form;
    QLineEdit* m_host;
    QComboBox* m_security;
    QLineEdit* m_port;
    QLineEdit* m_username;
    PasswordField* m_password;
    QLineEdit* m_fromAddress;
    QLineEdit* m_fromName;
    QLineEdit* m_recipients;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_testButton = nullptr;
};
