/*
 * Wraps ScaleCard with settingsCardOf and contributes nothing else here.
 */
#include "features/scale/scale_contribution.h"

#include "features/scale/presentation/scale_card.h"

AreaContribution scaleContribution()
{
    return { .settingsCards = { settingsCardOf<ScaleCard>(90) } };
}
