/*
 * Fills the step in one pass over the activity catalogue, giving each activity a card and a chip
 * that share its code as key. A click passes the code to a function that changes the shared
 * answers, and sync() then sets the cards and chips from those answers. The widgets hold no choice
 * of their own, so code that changes the answers elsewhere must call sync() for the step to show
 * it.
 */
#include "features/onboarding/presentation/activity_step.h"

#include "features/onboarding/domain/wizard_answers.h"
#include "features/onboarding/presentation/activity_card.h"
#include "features/onboarding/presentation/choice_chip.h"
#include "features/onboarding/presentation/wizard_form.h"

#include "core/constants/activities.h"
#include "shared/widgets/flow_layout.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int cardColumns = 3;

} // namespace

ActivityStep::ActivityStep(WizardAnswers& answers, QWidget* parent)
    : QWidget(parent)
    , m_answers(answers)
{
    setObjectName(QStringLiteral("activityStep"));

    auto* cards = new QWidget(this);
    auto* cardGrid = new QGridLayout(cards);
    cardGrid->setContentsMargins(0, 0, 0, 0);
    cardGrid->setSpacing(10);
    auto* chips = new QWidget(this);
    auto* chipFlow = new FlowLayout(chips, 8);
    int index = 0;
    for (const ActivityDefinition& activity : activityDefinitions()) {
        auto* card = new ActivityCard(activity.name, activity.description, cards);
        card->setObjectName(QStringLiteral("activityCard_") + activity.code);
        // Row by row: with three columns, index 4 lands in row 1, column 1.
        cardGrid->addWidget(card, index / cardColumns, index % cardColumns);
        m_cards.insert(activity.code, card);

        auto* chip = new ChoiceChip(activity.name, chips);
        chip->setObjectName(QStringLiteral("secondaryChip_") + activity.code);
        chipFlow->addWidget(chip);
        m_chips.insert(activity.code, chip);
        ++index;

        // The handlers run long after this iteration, so they capture their own copy of the code.
        const QString code = activity.code;
        connect(card, &ActivityCard::clicked, this, [this, code] {
            choosePrimaryActivity(m_answers, code);
            // Overwrites whatever check state the click left on the card, and hides the chip of
            // the new primary activity.
            sync();
        });
        // clicked comes from the user only, whereas toggled would also fire for the setChecked()
        // calls in sync() and re-enter this handler.
        connect(chip, &ChoiceChip::clicked, this, [this, code](bool chosen) {
            setSecondaryActivity(m_answers, code, chosen);
            sync();
        });
    }
    for (int column = 0; column < cardColumns; ++column)
        cardGrid->setColumnStretch(column, 1);
    // The chips wrap onto more rows as the step narrows, so their height depends on their width.
    QSizePolicy chipPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    chipPolicy.setHeightForWidth(true);
    chips->setSizePolicy(chipPolicy);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(groupHeading(QStringLiteral("Activité principale"), this));
    layout->addWidget(cards);
    layout->addSpacing(14);
    layout->addWidget(groupHeading(QStringLiteral("Activités secondaires (facultatif)"), this));
    layout->addWidget(chips);
    layout->addStretch(1);

    sync();
}

void ActivityStep::sync()
{
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        it.value()->setChecked(it.key() == m_answers.primaryActivity);
    // The primary activity is never offered as a secondary one.
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it) {
        it.value()->setVisible(it.key() != m_answers.primaryActivity);
        it.value()->setChecked(m_answers.secondaryActivities.contains(it.key()));
    }
}
