#pragma once

// Step 1 of the wizard: the activities. One card per activity of the catalogue, the chosen
// primary activity highlighted; below, one chip per other activity for the secondary ones.
// Choosing a card makes it the primary activity (and drops it from the secondary ones);
// toggling a chip adds or removes a secondary activity. Either discards a module choice made
// by hand, so that leaving the step recommends modules afresh.

#include <QHash>
#include <QWidget>

struct WizardAnswers;
class ActivityCard;
class ChoiceChip;

class ActivityStep final : public QWidget
{
    Q_OBJECT

public:
    // `answers` is borrowed and must outlive the step.
    explicit ActivityStep(WizardAnswers& answers, QWidget* parent = nullptr);

    ActivityCard* card(const QString& code) const { return m_cards.value(code); }
    ChoiceChip* chip(const QString& code) const { return m_chips.value(code); }

    // Shows the answers' activities.
    void sync();

private:
    WizardAnswers& m_answers;
    QHash<QString, ActivityCard*> m_cards;
    QHash<QString, ChoiceChip*> m_chips;
};
