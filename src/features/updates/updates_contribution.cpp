/*
 * Declares one settings card, built from the UpdateCard type.
 */
#include "features/updates/updates_contribution.h"

#include "features/updates/presentation/update_card.h"

AreaContribution updatesContribution()
{
    return { .settingsCards = { settingsCardOf<UpdateCard>(40) } };
}
