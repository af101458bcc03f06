/*
 * Hands the settings screen one loyalty card, placed at order 130.
 */
#include "features/loyalty/loyalty_contribution.h"

#include "features/loyalty/presentation/loyalty_settings_card.h"

AreaContribution loyaltyContribution()
{
    return { .settingsCards = { settingsCardOf<LoyaltySettingsCard>(130) } };
}
