/*
 * Describes the route of the first-run wizard: its path and a builder that creates a new page at
 * each call.
 */
#include "features/onboarding/onboarding_module.h"

#include "features/onboarding/presentation/onboarding_page.h"

ModuleRoute onboardingRoute()
{
    return {
        .path = QStringLiteral("/onboarding"),
        .build = [](AppContext& context, const RouteMatch&, QWidget* parent) -> QWidget* {
            return new OnboardingPage(context, parent);
        },
    };
}
