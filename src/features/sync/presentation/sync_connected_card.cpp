/*
 * Builds its widgets once, then rewrites their contents from each SyncState passed to showState.
 * The card does not listen to the controller itself: SyncPage calls showState right after creating
 * it and again on stateChanged. Clicks go the other way, through synchronise and
 * disconnectComputer to the controller, whose new state comes back by way of the page. Since a
 * disconnection makes the page drop this card, both of these methods allow for it being gone
 * before their work ends.
 */
#include "features/sync/presentation/sync_connected_card.h"

#include "features/sync/application/sync_controller.h"
#include "features/sync/presentation/sync_texts.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/progress_circle.h"
#include "shared/widgets/run_guarded.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A label on the left and its bold value on the right; returns the value.
QLabel* addLine(QVBoxLayout* layout, const QString& label, QWidget* parent)
{
    // The row goes into `layout` and both labels belong to `parent`, so the caller frees nothing;
    // it keeps the returned label to fill it at each state.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, parent));
    row->addStretch(1);
    auto* value = new QLabel(parent);
    value->setStyleSheet(QStringLiteral("font-weight: 700;"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value);
    layout->addLayout(row);
    return value;
}

} // namespace

// The value labels, the message and the text of the synchronise button stay empty here: showState
// has to be called once before the card is readable.
SyncConnectedCard::SyncConnectedCard(SyncController& controller, bool canUpdate, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("syncConnectedCard"));
    const AppTheme theme = AppTheme::light();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(appIcon(AppIconKind::cloudSync, AppTheme::success()).pixmap(24, 24));
    heading->addWidget(icon, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    m_company = new QLabel(this);
    m_company->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px;"));
    m_email = new QLabel(this);
    m_email->setProperty("role", "secondary");
    names->addWidget(m_company);
    names->addWidget(m_email);
    heading->addLayout(names, 1);
    layout->addLayout(heading);

    m_server = addLine(layout, QStringLiteral("Serveur"), this);
    m_lastRun = addLine(layout, QStringLiteral("Dernière synchronisation"), this);
    m_pending = addLine(layout, QStringLiteral("En attente d'envoi"), this);

    m_messageBox = new QWidget(this);
    // The style sheet set in showState selects the box by this name, so the tint and the rounded
    // corners stay off the labels inside it. Renaming one means renaming the other.
    m_messageBox->setObjectName(QStringLiteral("syncMessageBox"));
    m_messageBox->setAttribute(Qt::WA_StyledBackground);
    auto* messageRow = new QHBoxLayout(m_messageBox);
    m_messageIcon = new QLabel(m_messageBox);
    messageRow->addWidget(m_messageIcon, 0, Qt::AlignTop);
    m_message = new QLabel(m_messageBox);
    m_message->setObjectName(QStringLiteral("syncMessage"));
    m_message->setWordWrap(true);
    messageRow->addWidget(m_message, 1);

    auto* syncRow = new QHBoxLayout;
    m_progress = new ProgressCircle(16, this);
    // Its room kept while hidden: the button stays where it is during a run.
    QSizePolicy keptRoom = m_progress->sizePolicy();
    keptRoom.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(keptRoom);
    m_progress->hide();
    syncRow->addWidget(m_progress);
    m_sync = new QPushButton(this);
    m_sync->setObjectName(QStringLiteral("syncNow"));
    m_sync->setProperty("variant", "filled");
    m_sync->setIcon(appIcon(AppIconKind::autorenew, theme.onPrimary()));
    connect(m_sync, &QPushButton::clicked, this, &SyncConnectedCard::synchronise);
    syncRow->addWidget(m_sync, 1);
    layout->addLayout(syncRow);

    // The interval is plain text here, not read from the controller: if the timer's period
    // changes, this "5" has to follow.
    auto* automatic = new QLabel(::tr(QStringLiteral("Synchronisation automatique toutes les {a} minutes tant que OStrel est ouvert."),
                                      { { QStringLiteral("a"), QStringLiteral("5") } }),
                                 this);
    automatic->setProperty("role", "secondary");
    automatic->setAlignment(Qt::AlignCenter);
    automatic->setWordWrap(true);
    layout->addWidget(automatic);
    // Below the button, so that a message appearing or going never moves it.
    layout->addWidget(m_messageBox);

    // Without the right neither the divider nor the button is created, and m_disconnect keeps its
    // initial null.
    if (canUpdate) {
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        layout->addWidget(divider);
        m_disconnect = new QPushButton(::tr(QStringLiteral("Déconnecter ce poste du compte")), this);
        m_disconnect->setObjectName(QStringLiteral("syncDisconnect"));
        m_disconnect->setFlat(true);
        m_disconnect->setIcon(appIcon(AppIconKind::cloudOff, theme.error()));
        connect(m_disconnect, &QPushButton::clicked, this, &SyncConnectedCard::disconnectComputer);
        layout->addWidget(m_disconnect, 0, Qt::AlignLeft);
    }
    // Takes the spare height, so the rows stay packed at the top when the card is taller than its
    // contents.
    layout->addStretch(1);
}

// Recomputes each text, the message kind and the button from the state given; only m_syncHadFocus
// is carried from one call to the next.
void SyncConnectedCard::showState(const SyncState& state)
{
    const SyncConfig& config = state.config;
    // An absent company and an empty one both fall back to the generic name.
    m_company->setText(config.company && !config.company->isEmpty() ? *config.company : ::tr(QStringLiteral("Compte OStrel")));
    m_email->setText(config.email.value_or(QString()));
    m_server->setText(serverHostOf(config.serverUrl));
    m_lastRun->setText(config.lastAt ? syncStamp(*config.lastAt) : QStringLiteral("jamais"));
    m_pending->setText(pendingOperations(state.pending));

    const AppTheme theme = AppTheme::light();
    // An error wins over a message when the state holds both, and an empty string counts as none.
    // With neither, the kind is cleared, which hides the box below; the label keeps its former
    // text, unseen.
    if (config.lastError && !config.lastError->isEmpty()) {
        m_messageKind = QStringLiteral("error");
        m_message->setText(*config.lastError);
    } else if (state.message && !state.message->isEmpty()) {
        m_messageKind = QStringLiteral("info");
        m_message->setText(*state.message);
    } else {
        m_messageKind.clear();
    }
    const bool error = m_messageKind == QStringLiteral("error");
    const QColor colour = error ? theme.error() : QColor(0x19, 0x76, 0xd2);
    m_messageIcon->setPixmap(appIcon(error ? AppIconKind::errorCircle : AppIconKind::infoCircle, colour).pixmap(18, 18));
    // The background is the icon's colour at alpha 28 out of 255, about 11 %, so one choice of
    // colour sets both.
    m_messageBox->setStyleSheet(QStringLiteral("#syncMessageBox { background: %1; border-radius: 8px; }")
                                    .arg(cssColor(QColor(colour.red(), colour.green(), colour.blue(), 28))));
    m_messageBox->setVisible(!m_messageKind.isEmpty());

    m_sync->setText(state.running ? ::tr(QStringLiteral("Synchronisation…")) : ::tr(QStringLiteral("Synchroniser maintenant")));
    // A disabled button hands the keyboard to the next one, « Déconnecter ce poste du compte »:
    // the card holds it during the run and gives it back to the button after.
    if (state.running && m_sync->hasFocus()) {
        // Noted before the button is disabled below, as it would no longer report the focus
        // afterwards. Later calls during the same run find hasFocus false and leave the flag set.
        m_syncHadFocus = true;
        setFocus(Qt::OtherFocusReason);
    }
    // Enabled before the focus is given back, since a disabled button cannot take it.
    m_sync->setEnabled(!state.running);
    if (!state.running && m_syncHadFocus) {
        // The flag is cleared even when the focus is not returned: if the user has moved to
        // another widget of the card meanwhile, focusWidget() is that widget and it keeps the
        // keyboard.
        m_syncHadFocus = false;
        if (!focusWidget() || focusWidget() == this)
            m_sync->setFocus(Qt::OtherFocusReason);
    }
    m_progress->setVisible(state.running);
}

void SyncConnectedCard::synchronise()
{
    // The button is already disabled during a run, but this method is public and can be called
    // without it.
    if (m_controller.state() && m_controller.state()->running)
        return;
    // The answer may come after the page has replaced this card; the pointer is then null and the
    // result is dropped without a notice.
    const QPointer<SyncConnectedCard> self(this);
    m_controller.syncNow(false, [self](const std::optional<SyncResult>& result, const QString& failure) {
        if (!self)
            return;
        // The run's text, which says what the timer's run did when this one found nothing left.
        const std::optional<SyncState>& state = self->m_controller.state();
        // The state's message comes first, then the result's own summary, then an empty text. It
        // is used only when there is a result; with neither a result nor a failure text, no notice
        // appears.
        const QString done = state && state->message ? *state->message : result ? result->summary() : QString();
        if (result)
            showNotice(self, ::tr(QStringLiteral("Synchronisation terminée : {a}."), { { QStringLiteral("a"), done } }));
        else if (!failure.isEmpty())
            showNotice(self, ::tr(failure), { .kind = NoticeKind::error });
    });
}

void SyncConnectedCard::disconnectComputer()
{
    // The card may be destroyed while the question is open, so it is checked again after the
    // answer and before any member is read.
    const QPointer<SyncConnectedCard> self(this);
    if (!confirm(this, QStringLiteral("Déconnecter ce poste ?"),
                 QStringLiteral("Les données restent sur ce poste, mais elles ne seront plus échangées avec les autres postes "
                                "tant que vous ne le reconnectez pas."),
                 QStringLiteral("Déconnecter"), ConfirmDefault::cancel)
        || !self)
        return;
    // The action captures the controller alone, not the card: the disconnection it performs can
    // lead the page to hide this card and schedule its deletion.
    SyncController& controller = m_controller;
    runGuarded(this, [&controller] { controller.disconnect(); }, ::tr(QStringLiteral("Poste déconnecté du compte.")));
}
