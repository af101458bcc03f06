/*
 * Keeps a tool button in step with the controller's release: each stateChanged runs showState,
 * which sets the text and the visibility. A click hands the same controller to the update dialog,
 * so chip and dialog read one shared state.
 */
#include "features/updates/presentation/update_chip.h"

#include "features/updates/application/update_controller.h"
#include "features/updates/presentation/update_dialog.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"

UpdateChip::UpdateChip(UpdateController& controller, QWidget* parent)
    : QToolButton(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("updateChip"));
    const QColor orange = AppTheme::brandOrange();
    setIcon(appIcon(AppIconKind::autorenew, orange));
    setIconSize(QSize(18, 18));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setCursor(Qt::PointingHandCursor);
    setToolTip(::tr(QStringLiteral("Installer la nouvelle version")));
    // darker(125) divides the colour's brightness by 1.25, so the text is darker than the border,
    // which keeps the plain orange.
    setStyleSheet(QStringLiteral("QToolButton#updateChip { color: %1; font-weight: 600; background: %2;"
                                 " border: 1px solid %3; border-radius: 12px; padding: 3px 10px; }")
                      .arg(cssColor(orange.darker(125)), cssColor(QColor(0xFF, 0xF3, 0xE0)), cssColor(orange)));
    connect(this, &QToolButton::clicked, this, [this] { showUpdateDialog(m_controller, this); });
    connect(&controller, &UpdateController::stateChanged, this, &UpdateChip::showState);
    showState();
}

void UpdateChip::showState()
{
    const std::optional<AppRelease>& release = m_controller.state().release;
    if (release)
        setText(::tr(QStringLiteral("Mise à jour {a}"), { { QStringLiteral("a"), release->version } }));
    // Without a release the former text stays in place but hidden; it is rewritten before the chip
    // shows again.
    setVisible(release.has_value());
}
