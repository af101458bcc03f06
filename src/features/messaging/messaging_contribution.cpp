/*
 * Registers the message templates card among the settings cards, at order 120.
 */
#include "features/messaging/messaging_contribution.h"

#include "features/messaging/message_templates_card.h"

AreaContribution messagingContribution()
{
    return { .settingsCards = { settingsCardOf<MessageTemplatesCard>(120) } };
}
