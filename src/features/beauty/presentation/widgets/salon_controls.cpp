/*
 * Turns an icon kind and a French tooltip into a ready tool button owned by its parent, and maps
 * the interface language, read anew on each call, to a locale.
 */
#include "features/beauty/presentation/widgets/salon_controls.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"

#include <QToolButton>

QToolButton* salonIconButton(AppIconKind icon, const QString& tooltip, const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(appIcon(icon, AppTheme::light().onSurface()));
    button->setToolTip(::tr(tooltip));
    return button;
}

QLocale salonLocale() { return QLocale(I18n::isEnglish() ? QStringLiteral("en_US") : QStringLiteral("fr_FR")); }
