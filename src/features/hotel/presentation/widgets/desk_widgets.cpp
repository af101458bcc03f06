/*
 * Creates the shared booking button only for a session that holds the right, so callers must test
 * the result for null before they place or connect it.
 */
#include "features/hotel/presentation/widgets/desk_widgets.h"

#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"

#include <QPushButton>

QPushButton* newReservationButton(const AppSession* session, QWidget* parent)
{
    if (!session || !session->can(QStringLiteral("hotel.create")))
        return nullptr;
    auto* button = new QPushButton(::tr(QStringLiteral("Nouvelle réservation")), parent);
    button->setObjectName(QStringLiteral("newReservationButton"));
    button->setProperty("variant", "filled");
    // The icon's colour is taken once, when the button is created.
    button->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
    return button;
}

