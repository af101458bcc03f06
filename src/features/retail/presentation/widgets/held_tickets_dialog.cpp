/*
 * Shows held tickets as hand-built rows and lets the user resume or discard one by mouse or
 * keyboard. A watched query drives it: its resultsChanged signal calls rebuild, which recreates
 * the rows from the query, then markCurrent paints the current one. m_tickets and m_rows run in
 * parallel and m_current indexes both, so they must change together. Resuming stores the ticket
 * and accepts the dialog, while discarding only writes to the database and leaves the refresh to
 * the query.
 */
#include "features/retail/presentation/widgets/held_tickets_dialog.h"

#include "features/retail/data/retail_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/security/session_notifier.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QFrame>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gives null when nobody is signed in. The pointer leads into the notifier's own optional, so use
// it within the current call and do not keep it across a session change.
const AppSession* signedIn(AppContext& context)
{
    const std::optional<AppSession>& session = context.sessionNotifier().session();
    return session ? &*session : nullptr;
}

} // namespace

HeldTicketsDialog::HeldTicketsDialog(AppContext& context, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Tickets en attente")), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("heldTicketsDialog"));
    setHeadingIcon(appIcon(AppIconKind::receipt, AppTheme::light().primary()), 28);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setMinimumWidth(560);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumWidth(620);
    m_scroll->setMinimumHeight(140);
    auto* content = new QWidget;
    m_content = content;
    content->setObjectName(QStringLiteral("heldTicketsList"));
    // The list widget itself takes the focus and its key presses go through eventFilter. The row
    // buttons refuse focus, so a click on one does not take the arrows away from the list.
    content->setFocusPolicy(Qt::StrongFocus);
    content->installEventFilter(this);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_scroll->setWidget(content);
    body()->addWidget(m_scroll);
    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton"));
    // With no ticket, Enter is passed on to the dialog; without this line it could press the close
    // button.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    try {
        const AppSession& session = context.requireSession();
        m_query = context.service<RetailService>().watchHeld(session.establishment.id, this);
        connect(m_query, &WatchedQuery::resultsChanged, this, &HeldTicketsDialog::rebuild);
    } catch (...) {
        // The message takes the place of the rows. The early return matters: rebuild dereferences
        // m_query, which is null when the watch could not be created.
        auto* failure = new QLabel(failureText(std::current_exception()), content);
        failure->setWordWrap(true);
        m_list->addWidget(failure);
        return;
    }
    rebuild();
    content->setFocus();
}

// Throws all rows away and draws them again rather than comparing lists. The mark is kept by
// position, not by ticket, so when the marked ticket leaves, the mark falls on the one that moves
// into its place.
void HeldTicketsDialog::rebuild()
{
    // The pointers are dropped first, since the widgets they lead to are about to be deleted.
    m_rows.clear();
    while (QLayoutItem* item = m_list->takeAt(0)) {
        // Deletion is deferred because a rebuild may be running under the click of a button that
        // sits in one of these rows.
        if (item->widget())
            item->widget()->deleteLater();
        // takeAt hands over the layout item, which is separate from its widget. The stretch at the
        // end has an item but no widget.
        delete item;
    }
    m_tickets = RetailService::heldOf(*m_query);
    QWidget* parent = m_list->parentWidget();
    // m_current keeps its old value here; currentRow gives -1 for an empty list, and the next
    // filled list clamps the value.
    if (m_tickets.empty()) {
        auto* empty = new EmptyState(AppIconKind::inbox, QStringLiteral("Aucun ticket en attente."), nullptr, parent);
        empty->setObjectName(QStringLiteral("noHeldTicket"));
        empty->setFixedHeight(120);
        m_list->addWidget(empty);
        return;
    }
    const AppSession* session = signedIn(m_context);
    const AppTheme theme = AppTheme::light();
    int position = 0;
    for (const HeldTicket& ticket : m_tickets) {
        // A line goes between two rows, not before the first. Lines are left out of m_rows, so
        // that index i there still matches ticket i.
        if (position > 0) {
            auto* line = new QFrame(parent);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme.outlineVariant().name()));
            m_list->addWidget(line);
        }
        ++position;
        auto* row = new QWidget(parent);
        row->setObjectName(QStringLiteral("heldTicketRow"));
        row->setAttribute(Qt::WA_StyledBackground);
        m_rows.push_back(row);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 6, 4, 6);
        auto* badge = new QLabel(QString::number(position), row);
        badge->setFixedSize(28, 28);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("border-radius: 14px; background: %1; color: %2; font-weight: bold;")
                                 .arg(theme.primary().name(), theme.onPrimary().name()));
        layout->addWidget(badge);
        auto* texts = new QVBoxLayout;
        auto* title = new QLabel(ticket.label, row);
        title->setStyleSheet(QStringLiteral("font-weight: bold;"));
        // The date and the space after it take 11 characters, so "03/02/2025 14:05" leaves
        // "14:05". Another format would need another offset.
        const QString hour = QLocale(I18n::localeName()).toString(ticket.createdAt, QStringLiteral("dd/MM/yyyy HH:mm")).mid(11);
        auto* subtitle = new QLabel(::tr(QStringLiteral("{a} article(s) — mis en attente à {b}"),
                                         { { QStringLiteral("a"), QString::number(ticket.itemCount) },
                                           { QStringLiteral("b"), hour } }),
                                    row);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        auto* total = new QLabel(formatMoney(session, ticket.totalAmount), row);
        total->setStyleSheet(QStringLiteral("font-weight: bold;"));
        layout->addWidget(total);
        auto* discard = new QToolButton(row);
        discard->setFocusPolicy(Qt::NoFocus);
        discard->setObjectName(QStringLiteral("discardButton"));
        discard->setIcon(appIcon(AppIconKind::close, theme.error()));
        discard->setToolTip(::tr(QStringLiteral("Abandonner")));
        layout->addWidget(discard);
        auto* resume = new QPushButton(::tr(QStringLiteral("Reprendre")), row);
        resume->setObjectName(QStringLiteral("resumeButton"));
        resume->setProperty("variant", "filled");
        resume->setAutoDefault(false);
        resume->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(resume);
        // Each button holds its own copy of the ticket, so it does not depend on m_tickets, which
        // a rebuild replaces.
        connect(discard, &QToolButton::clicked, this, [this, ticket] { discardTicket(ticket); });
        connect(resume, &QPushButton::clicked, this, [this, ticket] { resumeTicket(ticket); });
        m_list->addWidget(row);
    }
    m_list->addStretch(1);
    // Keeps the mark in range after a removal: with the mark at 2 and two tickets left, it moves
    // to 1.
    m_current = std::clamp(m_current, 0, static_cast<int>(m_tickets.size()) - 1);
    markCurrent();
}

void HeldTicketsDialog::markCurrent()
{
    // The name selector limits the background to the row; a bare rule would also reach the labels
    // and buttons inside it.
    const QString marked = QStringLiteral("#heldTicketRow { background: %1; border-radius: 8px; }")
                               .arg(AppTheme::light().primaryContainer().name());
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setStyleSheet(static_cast<int>(i) == m_current ? marked : QString());
    if (m_current >= 0 && static_cast<size_t>(m_current) < m_rows.size())
        m_scroll->ensureWidgetVisible(m_rows[static_cast<size_t>(m_current)]);
}

bool HeldTicketsDialog::eventFilter(QObject* watched, QEvent* event)
{
    // An empty list is passed on, so the cases below can index m_tickets: rebuild and the arrow
    // keys keep m_current between 0 and the last position.
    if (watched != m_content || event->type() != QEvent::KeyPress || m_tickets.empty())
        return StandardDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int last = static_cast<int>(m_tickets.size()) - 1;
    switch (key->key()) {
    case Qt::Key_Up:
        // The mark stops at either end and does not wrap around.
        m_current = std::max(0, m_current - 1);
        markCurrent();
        // Returning true ends the key here, so the scroll area and the dialog do not act on it as
        // well.
        return true;
    case Qt::Key_Down:
        m_current = std::min(last, m_current + 1);
        markCurrent();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        resumeTicket(m_tickets[static_cast<size_t>(m_current)]);
        return true;
    case Qt::Key_Delete:
        discardTicket(m_tickets[static_cast<size_t>(m_current)]);
        return true;
    default:
        return StandardDialog::eventFilter(watched, event);
    }
}

void HeldTicketsDialog::resumeTicket(const HeldTicket& ticket)
{
    QPointer<HeldTicketsDialog> self(this);
    // The session is required inside the guarded call, so a missing one is reported like any other
    // failure. An empty result keeps the dialog open.
    const std::optional<HeldTicket> resumed = runGuarded(this, [&] {
        return m_context.service<RetailService>().resume(m_context.requireSession(), ticket.id);
    });
    // The dialog may have been destroyed before the guarded call returned, so self is tested
    // before any member is touched.
    if (!self || !resumed)
        return;
    // Stored before accept, because the caller reads it as soon as exec returns.
    m_result = resumed;
    accept();
}

void HeldTicketsDialog::discardTicket(const HeldTicket& ticket)
{
    QPointer<HeldTicketsDialog> self(this);
    if (!confirm(this, QStringLiteral("Abandonner le ticket"),
                 ::tr(QStringLiteral("Le ticket « {a} » sera retiré de la liste."), { { QStringLiteral("a"), ticket.label } }),
                 QStringLiteral("Abandonner"))
        || !self)
        return;
    // No row is removed here: the query reports the change and rebuild redraws the list.
    runGuarded(this, [&] { m_context.service<RetailService>().discard(m_context.requireSession(), ticket.id); });
}

std::optional<HeldTicket> showHeldTickets(AppContext& context, QWidget* parent)
{
    HeldTicketsDialog dialog(context, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // This is the dialog's own result, the ticket, which hides the integer code of QDialog. It is
    // copied out before the local dialog is destroyed.
    return dialog.result();
}
