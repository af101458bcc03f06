#pragma once

// Step 3 of the wizard: the main administrator's account. Full name, sign-in identifier, and
// side by side the password and its confirmation, both hidden behind a show-or-hide toggle.

#include <QWidget>

struct WizardAnswers;
class PasswordField;
class QLineEdit;

class AdministratorStep final : public QWidget
{
    Q_OBJECT

public:
    // `answers` is borrowed and must outlive the step; the fields start from it.
    explicit AdministratorStep(WizardAnswers& answers, QWidget* parent = nullptr);

    QLineEdit* fullNameField() const { return m_fullName; }

private:
    WizardAnswers& m_answers;
    QLineEdit* m_fullName;
    PasswordField* m_password;
    PasswordField* m_confirmation;
};
