/*
 * Holds back the application after a restore until one synchronisation has succeeded or the user
 * has chosen to go on without it. The owner shows the screen and then calls start(); a failed run
 * leads to showFailure(), which offers start() again or workOffline(). Both ways out record their
 * outcome with RestoreIdentity::endFirstSync() before they call `m_proceed`.
 */
#include "app/restore_sync_screen.h"

#include "core/database/document_numbering.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "features/backup/data/restore_identity.h"
#include "features/sync/application/sync_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

RestoreSyncScreen::RestoreSyncScreen(AppContext& context, std::function<void()> proceed, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_proceed(std::move(proceed))
    , m_status(new QLabel)
    , m_warning(new QLabel)
    , m_retry(new QPushButton(::tr(QStringLiteral("Réessayer"))))
    , m_offline(new QPushButton(::tr(QStringLiteral("Travailler hors ligne"))))
{
    setObjectName(QStringLiteral("restoreSync"));
    // The labels and buttons were created without a parent. The layouts give them to `column`, and
    // the page layout gives `column` to this screen, which then deletes them all.
    auto* column = new QWidget;
    column->setFixedWidth(520);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(14);
    auto* title = new QLabel(::tr(QStringLiteral("Synchronisation après la restauration")));
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignCenter);
    m_warning->setObjectName(QStringLiteral("offlineWarning"));
    m_warning->setWordWrap(true);
    m_warning->setProperty("role", "secondary");
    // A computer that took over another's numbers in a series of its own offline; one that kept
    // its own may repeat.
    if (DocumentNumbering(context.database()).held())
        m_warning->setText(::tr(QStringLiteral("Hors ligne, cet ordinateur, qui a pris la place d'un autre, numérote ses documents "
                                               "(ventes, factures…) dans une série à part, marquée « HL », jusqu'à sa première "
                                               "synchronisation.")));
    else
        m_warning->setText(::tr(QStringLiteral("Hors ligne, cet ordinateur ne connaît pas les numéros qu'il a attribués depuis "
                                               "la sauvegarde : des numéros de documents peuvent alors se répéter.")));
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setProperty("variant", "filled");
    m_offline->setObjectName(QStringLiteral("offlineButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_offline);
    buttons->addWidget(m_retry);
    layout->addWidget(title);
    layout->addWidget(m_status);
    layout->addWidget(m_warning);
    layout->addLayout(buttons);

    auto* page = new QHBoxLayout(this);
    page->addStretch(1);
    page->addWidget(column, 0, Qt::AlignVCenter);
    page->addStretch(1);

    connect(m_retry, &QPushButton::clicked, this, &RestoreSyncScreen::start);
    connect(m_offline, &QPushButton::clicked, this, &RestoreSyncScreen::workOffline);
}

void RestoreSyncScreen::start()
{
    m_status->setText(::tr(QStringLiteral("Synchronisation avec le compte en cours…")));
    m_warning->hide();
    // With both buttons hidden during a run, the user can neither start a second one nor go
    // offline while the first is pending.
    m_retry->hide();
    m_offline->hide();
    SyncController& controller = m_context.service<SyncController>();
    // The run's one controller: its first build starts the automatic runs, as the shell would.
    if (!controller.state())
        controller.build();
    // The result may arrive after the screen has been destroyed. The guarded pointer is then null
    // and the callback leaves without touching any member.
    QPointer<RestoreSyncScreen> alive(this);
    controller.syncNow(false, [alive](const std::optional<SyncResult>& result, const QString& failure) {
        if (!alive)
            return;
        // A missing result is what marks a failure, even when the failure text is empty.
        if (!result) {
            alive->showFailure(failure);
            return;
        }
        // Recorded first, because `m_proceed` replaces this screen with the application; nothing
        // may use the screen's members after that call.
        RestoreIdentity::endFirstSync(alive->m_context.database(), /*synced=*/true);
        alive->m_proceed();
    });
}

void RestoreSyncScreen::workOffline()
{
    RestoreIdentity::endFirstSync(m_context.database(), /*synced=*/false);
    m_proceed();
}

void RestoreSyncScreen::showFailure(const QString& failure)
{
    // An empty failure text gets a general message, so that the status never goes blank.
    m_status->setText(failure.isEmpty() ? ::tr(QStringLiteral("La synchronisation a échoué.")) : failure);
    m_warning->show();
    m_retry->show();
    m_offline->show();
}
