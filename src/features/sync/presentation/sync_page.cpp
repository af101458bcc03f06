/*
 * Assembles the screen around one SyncController taken from the context. Two paths keep it
 * current: stateChanged runs showState, which swaps or refreshes the account card, and a resize of
 * the body runs arrange, which picks the direction of the columns. showState ends in arrange too,
 * because the height allowed to the stacked account card depends on its contents. If the
 * controller or the activity card cannot be had, a failure label is all the body shows and none of
 * this is connected.
 */
#include "features/sync/presentation/sync_page.h"

#include "features/sync/application/sync_controller.h"
#include "features/sync/presentation/conflict_dialog.h"
#include "features/sync/presentation/sync_activity_card.h"
#include "features/sync/presentation/sync_connect_form.h"
#include "features/sync/presentation/sync_connected_card.h"

#include "core/errors/failure_text.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/security/session_notifier.h"
#include "shared/widgets/page_scaffold.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>

namespace {

constexpr int accountColumnWidth = 420;

} // namespace

SyncPage::SyncPage(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("syncPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget;
    layout->addWidget(new PageScaffold(
        QStringLiteral("Synchronisation"),
        QStringLiteral("Tous les postes de l'entreprise partagent les mêmes données via le serveur OStrel."), {}, m_body, this));
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);

    // Read once, as the page is built, and handed to whichever account card is created later;
    // without a session the right is false.
    const std::optional<AppSession>& session = context.sessionNotifier().session();
    m_canUpdate = session && session->can(QStringLiteral("settings.update"));
    try {
        m_controller = &context.service<SyncController>();
        // What waits to be sent is counted as the screen opens, not as it was at the last run.
        m_controller->reload();
        // The user's id is given as a function so that the session is read at each call; it yields
        // an empty id when nobody is signed in. It holds the context by reference, so the context
        // must outlive the card.
        m_activity = new SyncActivityCard(
            context.database(),
            [&context] {
                const std::optional<AppSession>& now = context.sessionNotifier().session();
                return now ? now->user.id : QString();
            },
            m_body);
    } catch (...) {
        // The early return below leaves the columns, the event filter and the signals unset, so
        // showState and arrange are not reached from here.
        m_failure = new QLabel(failureText(std::current_exception()), m_body);
        m_failure->setObjectName(QStringLiteral("syncFailure"));
        m_failure->setProperty("role", "secondary");
        m_failure->setAlignment(Qt::AlignCenter);
        m_failure->setWordWrap(true);
        bodyLayout->addWidget(m_failure);
        return;
    }

    // Created without a parent: setWidget below gives it to the scroll area, which then owns it.
    m_accountHolder = new QWidget;
    m_accountHolder->setObjectName(QStringLiteral("syncAccountHolder"));
    auto* holderLayout = new QVBoxLayout(m_accountHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_accountArea = new QScrollArea(m_body);
    m_accountArea->setObjectName(QStringLiteral("syncAccountArea"));
    m_accountArea->setWidgetResizable(true);
    m_accountArea->setFrameShape(QFrame::NoFrame);
    m_accountArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_accountArea->setWidget(m_accountHolder);

    m_columns = new QBoxLayout(QBoxLayout::TopToBottom);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->addWidget(m_accountArea);
    m_columns->addWidget(m_activity, 1);
    bodyLayout->addLayout(m_columns);
    // The body's width decides the layout, so its resizes are watched rather than the page's.
    m_body->installEventFilter(this);
    connect(m_activity, &SyncActivityCard::compareRequested, this,
            [this](const SyncConflict& conflict) { showConflictDialog(m_context, conflict, this); });

    connect(m_controller, &SyncController::stateChanged, this, &SyncPage::showState);
    // What waits to be sent follows the queue while the screen is open.
    connect(m_activity, &SyncActivityCard::queueChanged, m_controller, &SyncController::reload);
    // The reload above came before the connection, and the signal tells only of later changes: the
    // present state is shown by hand.
    showState();
    // Needed besides the call in showState, which returns before arranging when there is no state
    // yet.
    arrange(m_body->width());
}

bool SyncPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        arrange(m_body->width());
    return QWidget::eventFilter(watched, event);
}

void SyncPage::arrange(int width)
{
    if (!m_columns)
        return;
    // Strictly wider: at 980 pixels the cards are stacked, at 981 they stand side by side.
    m_sideBySide = width > sideBySideAbove;
    m_columns->setDirection(m_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_columns->setSpacing(m_sideBySide ? 16 : 12);
    if (m_sideBySide) {
        m_accountArea->setFixedWidth(accountColumnWidth);
        m_accountArea->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        // setFixedWidth sets both the minimum and the maximum, so both are undone when going back
        // to the stack.
        m_accountArea->setMinimumWidth(0);
        m_accountArea->setMaximumWidth(QWIDGETSIZE_MAX);
        // Caps the account card at its preferred height, so the activity card gets the rest: a
        // hint of 300 allows 302 pixels. With less room than that, the area scrolls.
        m_accountArea->setMaximumHeight(m_accountHolder->sizeHint().height() + 2);
    }
}

void SyncPage::showState()
{
    const std::optional<SyncState>& state = m_controller->state();
    if (!state)
        return;
    const bool connected = state->config.connected();
    // A card is replaced only when the link itself changes; otherwise the present one stays, and
    // with it whatever is typed in the form.
    if (connected && !m_card) {
        if (m_form) {
            // Hidden at once because deleteLater waits for the event loop, and the old form would
            // show beside the new card until then. It is not deleted directly, as the change may
            // come from a call the form itself is still running.
            m_form->hide();
            m_form->deleteLater();
            m_form = nullptr;
        }
        m_card = new SyncConnectedCard(*m_controller, m_canUpdate, m_accountHolder);
        m_accountHolder->layout()->addWidget(m_card);
    } else if (!connected && !m_form) {
        if (m_card) {
            m_card->hide();
            m_card->deleteLater();
            m_card = nullptr;
        }
        m_form = new SyncConnectForm(*m_controller, state->config, m_canUpdate, m_accountHolder);
        m_accountHolder->layout()->addWidget(m_form);
    }
    // Only the connected card follows later states; the form gets the configuration once, at its
    // creation.
    if (m_card)
        m_card->showState(*state);
    arrange(m_body->width());
}
