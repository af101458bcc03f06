#pragma once

// The sign-in screen of a configured computer: the product's mark on a dark panel at the left,
// the identifier and password form at the right.
//
// A submission signs in through the session holder: the password check (bcrypt, a noticeable
// fraction of a second) runs on a worker thread so that the screen keeps drawing its spinner,
// and the session is handed to the holder back on the UI thread. The screen never navigates:
// the router follows the holder and leaves the login screen once a session exists.
//
// States: idle --submit--> busy (button disabled, spinner) --refused--> idle with the error text
//                                                          --signed in--> idle, session set
// The two texts are kept after a submission, whatever its outcome, while the screen stays on
// view; once the screen is hidden (left for the shell) the password is cleared.

#include <QWidget>

#include <optional>

class AppContext;
class ProgressCircle;
class OstrelWordmark;
class PasswordField;
class QLabel;
class QLineEdit;
class QPushButton;
struct AppSession;

class LoginPage final : public QWidget
{
    Q_OBJECT

public:
    explicit LoginPage(AppContext& context, QWidget* parent = nullptr);

    // The action of the button and of Enter in either field: signs in with both texts as typed
    // (the service trims and lower-cases the identifier). Ignored while a submission runs.
    void submit();

    bool isBusy() const { return m_busy; }
    // The error of the last attempt, or "" when it succeeded or none was made.
    QString errorText() const;

    QLineEdit* identifierField() const { return m_identifier; }
    PasswordField* passwordField() const { return m_password; }
    QPushButton* submitButton() const { return m_submit; }

signals:
    // A submission has ended, signed in or refused; the busy mark is already cleared.
    void submissionFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Back on the UI thread: the session of a sign-in, or the text of its refusal or failure.
    void endSubmission(const std::optional<AppSession>& session, const QString& error);
    void setBusy(bool busy);
    void showError(const QString& message);
    void placeSpinner();

    AppContext& m_context;
    QWidget* m_brand = nullptr;
    OstrelWordmark* m_compactMark = nullptr;
    QLineEdit* m_identifier = nullptr;
    PasswordField* m_password = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_submit = nullptr;
    ProgressCircle* m_spinner = nullptr;
    bool m_busy = false;
};
