/*
 * Sets its look once, then only its tooltip and visibility change, both from the last error in the
 * controller's state at each stateChanged. The repeatedFailure signal takes a separate path: it
 * raises a notice and leaves the chip as it is.
 */
#include "features/sync/presentation/sync_status_chip.h"

#include "features/sync/application/sync_controller.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notices.h"

SyncStatusChip::SyncStatusChip(SyncController& controller, QWidget* parent)
    : QToolButton(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("syncStatusChip"));
    const QColor red = AppTheme::light().error();
    setIcon(appIcon(AppIconKind::errorCircle, red));
    setIconSize(QSize(18, 18));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setText(::tr(QStringLiteral("Synchronisation en échec")));
    setStyleSheet(QStringLiteral("QToolButton#syncStatusChip { color: %1; font-weight: 600; background: %2;"
                                 " border: 1px solid %3; border-radius: 12px; padding: 3px 10px; }")
                      .arg(cssColor(red.darker(125)), cssColor(QColor(red.red(), red.green(), red.blue(), 28)), cssColor(red)));
    connect(&controller, &SyncController::stateChanged, this, &SyncStatusChip::showState);
    connect(&controller, &SyncController::repeatedFailure, this,
            [this](const QString& notice) { showNotice(this, notice, { .kind = NoticeKind::error }); });
    // Covers a failure already recorded before the chip was built, for which no signal would come.
    showState();
}

void SyncStatusChip::showState()
{
    const std::optional<SyncState>& state = m_controller.state();
    // No state, no error and an empty error all read as no failure: the chip hides and its tooltip
    // is emptied.
    const std::optional<QString> error = state ? state->config.lastError : std::nullopt;
    const bool failed = error && !error->isEmpty();
    setToolTip(failed ? *error : QString());
    setVisible(failed);
}
