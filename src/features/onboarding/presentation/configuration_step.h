#pragma once

// Step 4 of the wizard: the commercial configuration. The default tax rate, the accepted
// payment methods as chips, the message at the foot of receipts, and a card listing what the
// set-up creates besides.

#include <QHash>
#include <QWidget>

struct WizardAnswers;
class ChoiceChip;
class QLineEdit;

class ConfigurationStep final : public QWidget
{
    Q_OBJECT

public:
    // `answers` is borrowed and must outlive the step; the fields start from it.
    explicit ConfigurationStep(WizardAnswers& answers, QWidget* parent = nullptr);

    ChoiceChip* paymentChip(const QString& code) const { return m_chips.value(code); }

private:
    WizardAnswers& m_answers;
    QHash<QString, ChoiceChip*> m_chips;
};
