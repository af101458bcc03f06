#include "features/email/email_contribution.h"

#include "features/email/presentation/pages/email_settings_card.h"

AreaContribution emailContribution()
{
    return { .settingsCards = { settingsCardOf<EmailSettingsCard>(100) } };
}
