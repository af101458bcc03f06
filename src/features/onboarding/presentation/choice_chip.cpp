/*
 * Styles a checkable push button as a chip, with colours read from the light theme once, at
 * construction.
 */
#include "features/onboarding/presentation/choice_chip.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"

ChoiceChip::ChoiceChip(const QString& label, QWidget* parent)
    : QPushButton(::tr(label), parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    const AppTheme theme = AppTheme::light();
    // Rules of equal weight are settled by order: checked follows hover, so a selected chip keeps
    // its fill under the mouse. The radius is half the minimum height, 20 + 2 × 5 padding + 2 × 1
    // border = 32, which makes the ends round.
    setStyleSheet(QStringLiteral(
                      "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 16px;"
                      " padding: 5px 14px; font-weight: 500; min-height: 20px; }"
                      "QPushButton:hover { background: %4; }"
                      "QPushButton:checked { background: %5; color: %6; border-color: %7; font-weight: 600; }"
                      "QPushButton:focus { border-color: %7; }"
                      "QPushButton:disabled { color: %8; }")
                      .arg(cssColor(theme.surface()), cssColor(theme.onSurface()), cssColor(theme.outline()),
                           cssColor(theme.surfaceContainer()), cssColor(theme.primaryContainer()),
                           cssColor(theme.onPrimaryContainer()), cssColor(theme.primary()),
                           cssColor(theme.secondaryText())));
}
