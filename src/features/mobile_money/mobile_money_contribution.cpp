/*
 * Puts the mobile-money card on the settings screen, at position 110.
 */
#include "features/mobile_money/mobile_money_contribution.h"

#include "features/mobile_money/mobile_money_settings_card.h"

AreaContribution mobileMoneyContribution()
{
    return { .settingsCards = { settingsCardOf<MobileMoneySettingsCard>(110) } };
}
