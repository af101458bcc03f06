#pragma once

// Step 0 of the wizard: the company. Two columns of fields (trade name and registered name;
// address; city and country; telephone and e-mail; tax identifier and currency; time zone and
// language), written into the answers as they are typed.

#include <QWidget>

struct WizardAnswers;
class QComboBox;
class QLineEdit;

class CompanyStep final : public QWidget
{
    Q_OBJECT

public:
    // `answers` is borrowed and must outlive the step; the fields start from it.
    explicit CompanyStep(WizardAnswers& answers, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }

private:
    WizardAnswers& m_answers;
    QLineEdit* m_name;
};
