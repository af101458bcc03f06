#pragma once

#include <QWidget>

#include <functional>

class PasswordField;
class QLabel;

// The window that hides the shell while it is locked: the logo, "Session verrouillée", the
// user's name, the password, and the choice between unlocking and switching user. It is a
// frameless, application-modal window laid over the shell, so that it alone takes input even
// while a dialog runs its own modal loop underneath.
class LockScreen final : public QWidget
{
    Q_OBJECT

public:
    // `check` tells whether the typed password is the signed-in user's.
    LockScreen(const QString& fullName, std::function<bool(const QString&)> check, QWidget* parent = nullptr);

    PasswordField* passwordField() const noexcept { return m_password; }
    QString errorText() const;

    // Checks the typed password: emits `unlocked` when it matches, else shows the message.
    void unlock();

signals:
    void unlocked();
    void switchUserRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<bool(const QString&)> m_check;
    PasswordField* m_password;
    QLabel* m_error;
};
