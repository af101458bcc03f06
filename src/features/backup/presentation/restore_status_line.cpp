/*
 * Shows a line about a scheduled or a finished restore, and hides itself when there is neither.
 * refresh is the single place that picks the state: it looks for a pending restore through the
 * directories, then for a notice through the database. The constructor, the folder watcher and
 * dismiss all go through it. A restart is requested only after a confirmation.
 */
#include "features/backup/presentation/restore_status_line.h"

#include "features/backup/data/backup_service.h"

#include "core/database/app_settings.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/app_restart.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/confirm.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

RestoreStatusLine::RestoreStatusLine(AppContext& context, QWidget* parent)
    : QFrame(parent)
    , m_context(context)
    , m_text(new QLabel(this))
    , m_restart(new QPushButton(::tr(QStringLiteral("Redémarrer maintenant")), this))
    , m_dismiss(new QPushButton(::tr(QStringLiteral("OK")), this))
{
    setObjectName(QStringLiteral("restoreStatusLine"));
    setAttribute(Qt::WA_StyledBackground);
    const AppTheme theme = AppTheme::light();
    setStyleSheet(QStringLiteral("#restoreStatusLine { background: %1; border-bottom: 1px solid %2; }"
                                 "#restoreStatusLine QLabel { color: %3; }")
                      .arg(theme.primaryContainer().name(), theme.outlineVariant().name(), theme.onSurface().name()));
    m_text->setObjectName(QStringLiteral("restoreStatusText"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_restart->setObjectName(QStringLiteral("restartNowButton"));
    m_restart->setProperty("variant", "filled");
    // Inside a dialog, Enter typed in another field can press an auto-default button; this keeps a
    // restart from being started that way.
    m_restart->setAutoDefault(false);
    m_dismiss->setObjectName(QStringLiteral("restoreNoticeOk"));
    m_dismiss->setAutoDefault(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 8, 16, 8);
    layout->setSpacing(12);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_restart);
    layout->addWidget(m_dismiss);
    connect(m_restart, &QPushButton::clicked, this, &RestoreStatusLine::restartNow);
    connect(m_dismiss, &QPushButton::clicked, this, &RestoreStatusLine::dismiss);

    const QString data = m_context.directories().data();
    // A path that doesn't exist can't be watched, so the folder is tested first; the refresh below
    // reads the state in either case.
    if (QFileInfo(data).isDir())
        m_watcher.addPath(data);
    // The signal comes when entries of the folder are added or removed, so a change there updates
    // the line without a call from elsewhere.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &RestoreStatusLine::refresh);
    refresh();
}

void RestoreStatusLine::refresh()
{
    // A pending restore wins over the notice of an earlier one: the return below leaves that
    // notice for a later refresh, when nothing is scheduled.
    const std::optional<QString> pending = BackupService::pendingRestore(m_context.directories());
    if (pending) {
        m_text->setText(::tr(QStringLiteral("Restauration de « {a} » programmée : elle sera appliquée au prochain démarrage "
                                            "d'OStrel. Ce qui est enregistré d'ici là ne sera pas dans la base restaurée ; "
                                            "la copie de sécurité prise juste avant le gardera."),
                             { { QStringLiteral("a"), QFileInfo(*pending).fileName() } }));
        m_restart->show();
        m_dismiss->hide();
        show();
        return;
    }
    // A failure while reading the database counts as no notice: restored stays empty and the line
    // hides instead of passing the exception on.
    std::optional<QString> restored;
    try {
        restored = BackupService::restoredNoticeOf(m_context.database());
    } catch (...) {
    }
    if (restored && !restored->isEmpty()) {
        m_text->setText(*restored);
        m_restart->hide();
        m_dismiss->show();
        show();
        return;
    }
    hide();
}

void RestoreStatusLine::restartNow()
{
    // Cancel is the default answer because a restart drops unsaved work; any refusal leaves the
    // restore scheduled.
    if (!confirm(this, QStringLiteral("Redémarrer OStrel maintenant ?"),
                 QStringLiteral("OStrel redémarre : la copie de sécurité est prise, puis la sauvegarde choisie est "
                                "restaurée. Ce qui n'est pas encore enregistré (un panier en cours, un formulaire ouvert) "
                                "est perdu."),
                 QStringLiteral("Redémarrer"), ConfirmDefault::cancel))
        return;
    m_context.service<AppRestart>().request();
}

void RestoreStatusLine::dismiss()
{
    try {
        AppSettings(m_context.database()).remove(BackupService::restoredKey);
    } catch (...) {
    }
    // The line isn't hidden directly: refresh reads the state again, even after a failed removal,
    // so a restore scheduled in the meantime shows at once.
    refresh();
}
