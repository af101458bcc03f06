/*
 * Shows the signed-in user's open cash session with its actions and movements, and below it the
 * sessions closed lately. `rebuild` creates the layouts and the watched queries and has to run
 * before any of the show methods, which read those queries and redraw their own area from the
 * rows. The buttons open a dialog whose callback calls `CashService`; a successful write does not
 * touch the widgets, since the change comes back through the queries. What is displayed is
 * therefore always derived from stored rows, and a change of the signed-in session starts again
 * from `rebuild`.
 */
#include "features/cash/presentation/pages/cash_page.h"

#include "features/cash/data/cash_service.h"
#include "features/cash/presentation/pages/cash_history.h"
#include "features/cash/presentation/widgets/cash_amount_dialog.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/security/session_notifier.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/standard_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor inColour = AppTheme::success();

// The pattern is fixed and only the locale follows the application's language: 5 March at 14:07
// gives day 05, month 03, then the time on 24 hours.
QString shownTime(const QDateTime& at)
{
    return QLocale(I18n::localeName()).toString(at, QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Null when nobody is signed in. The pointer leads into the notifier's optional, so each method
// fetches it anew instead of keeping it in a member, where a change of session could leave it
// stale.
const AppSession* signedIn(AppContext& context)
{
    const std::optional<AppSession>& session = context.sessionNotifier().session();
    return session ? &*session : nullptr;
}

QPushButton* actionButton(const QString& french, AppIconKind icon, const char* variant, const QString& name,
                          QWidget* parent)
{
    auto* button = new QPushButton(::tr(french), parent);
    button->setObjectName(name);
    button->setProperty("variant", variant);
    const AppTheme theme = AppTheme::light();
    // The icon takes the colour that contrasts with the button: `onPrimary` on a filled one,
    // `primary` on the others.
    button->setIcon(appIcon(icon, qstrcmp(variant, "filled") == 0 ? theme.onPrimary() : theme.primary()));
    button->setIconSize(QSize(18, 18));
    return button;
}

QFrame* card(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setProperty("role", "card");
    return frame;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColor(AppTheme::light().outlineVariant())));
    return line;
}

// Deletes the old rows at once, unlike the shared clearLayout: right after a refresh, only the
// new rows are found under the page.
void clear(QVBoxLayout* layout)
{
    // `takeAt` hands the item over without its widget, so both are deleted here. Only widgets
    // placed directly in the layout are handled: a nested layout has no `widget()` and its
    // contents would stay on screen, which is why the areas cleared this way hold cards, lines and
    // labels only.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// A counted difference as the other screens write a signed amount: a shortfall with the minus
// sign "−", never a hyphen.
QString differenceText(const AppSession* session, qint64 difference)
{
    // The value is negated before formatting so that the sign is written once: −500 becomes "−"
    // followed by the formatted 500. A surplus gets no plus sign.
    return difference < 0 ? QString(QChar(0x2212)) + formatMoney(session, -difference) : formatMoney(session, difference);
}

// The computer of a closed session as its history line names it.
QString computerText(const ClosedSession& entry)
{
    // Four outcomes: this computer with its name or as "Ce poste", another one by its name or as
    // "Autre poste". The name alone never tells which case applies; `here` does.
    if (entry.here)
        return entry.computer.isEmpty() ? ::tr(QStringLiteral("Ce poste"))
                                        : ::tr(QStringLiteral("{a} (ce poste)"), {{QStringLiteral("a"), entry.computer}});
    return entry.computer.isEmpty() ? ::tr(QStringLiteral("Autre poste")) : entry.computer;
}

} // namespace

QString closingSummary(const AppSession* session, const CashSession& closed)
{
    // A session without a stored difference or count is shown as 0, and a difference of 0 is
    // written "aucun" rather than as an amount. Expected 10 000 and counted 9 500 give −500, shown
    // with the minus sign by `differenceText`.
    const qint64 difference = closed.difference.value_or(0);
    return ::tr(QStringLiteral("Attendu : {a}\nCompté : {b}\nÉcart : {c}"),
              {{QStringLiteral("a"), formatMoney(session, closed.expectedBalance)},
               {QStringLiteral("b"), formatMoney(session, closed.countedBalance.value_or(0))},
               {QStringLiteral("c"), difference == 0 ? ::tr(QStringLiteral("aucun")) : differenceText(session, difference)}});
}

CashPage::CashPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("cashPage"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Queued, so the page is rebuilt from the event loop once the code that changed the session
    // has finished, and not in the middle of it.
    connect(&context.sessionNotifier(), &SessionNotifier::sessionChanged, this, &CashPage::rebuild,
            Qt::QueuedConnection);
    // Called directly the first time, so the page is already filled when the constructor returns.
    rebuild();
}

void CashPage::rebuild()
{
    // Everything, the watched queries included, hangs from the scaffold. The old queries live on
    // until the deferred delete, so they are cut off from this screen first.
    for (WatchedQuery* query : {m_openQuery, m_movementsQuery, m_historyQuery}) {
        // A query can be null here: there is no movements query while no session is open, and a
        // failed build may have stopped before creating the others.
        if (query)
            query->disconnect(this);
    }
    if (m_scaffold)
        m_scaffold->deleteLater();
    // The old scaffold still exists until its deferred delete, so each pointer into it is dropped
    // now. From here on the members describe only the new tree, or nothing.
    m_scaffold = nullptr;
    m_failure = nullptr;
    m_openQuery = m_movementsQuery = m_historyQuery = nullptr;
    m_movementsList = nullptr;
    m_open.reset();
    m_movements.clear();
    m_history.clear();
    m_openButton = m_cashInButton = m_cashOutButton = m_closeButton = nullptr;

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(14);
    // Two separate areas, so that a new balance redraws the session without touching the history,
    // and the other way round.
    m_sessionArea = new QVBoxLayout;
    m_sessionArea->setSpacing(14);
    m_historyArea = new QVBoxLayout;
    column->addLayout(m_sessionArea);
    column->addLayout(m_historyArea);
    column->addStretch(1);
    scroll->setWidget(content);
    m_scaffold = new PageScaffold(::tr(TextContext::cashRegister, QStringLiteral("Caisse")), std::nullopt, {}, scroll, this);
    m_layout->addWidget(m_scaffold);

    const AppSession* session = signedIn(m_context);
    try {
        // The queries below dereference `session`; the throw keeps a null pointer from getting
        // that far and sends the reason to the same label as any other failure.
        if (!session)
            m_context.requireSession();  // throws the reason
        CashService& cash = m_context.service<CashService>();
        // `content` is the parent of the queries, so they disappear together with the widgets they
        // feed when the scaffold is deleted.
        m_openQuery = cash.watchOpenSession(*session, content);
        const DayRange period = lastDays(SystemClock().today(), historyDays);
        m_historyQuery = watchClosedSessions(m_context.database(), session->establishment.id, session->user.id,
                                             session->deviceId, period, content);
    } catch (...) {
        // The message takes the place of the session, and the early return leaves both queries
        // unconnected. `showSession` and `showHistory` dereference their query without a test, so
        // they must not run when one of them could not be created.
        m_failure = new QLabel(failureText(std::current_exception()), content);
        m_failure->setObjectName(QStringLiteral("cashFailure"));
        m_failure->setAlignment(Qt::AlignCenter);
        m_failure->setWordWrap(true);
        m_sessionArea->addWidget(m_failure);
        return;
    }
    connect(m_openQuery, &WatchedQuery::resultsChanged, this, &CashPage::showSession);
    connect(m_historyQuery, &WatchedQuery::resultsChanged, this, &CashPage::showHistory);
    // The rows already there are drawn at once; `resultsChanged` then brings the later changes.
    showSession();
    showHistory();
}

// Runs at each change of the open session, a moved balance included, and redraws the whole session
// area. Only the movements' query survives from one run to the next, as long as the session's id
// stays the same.
void CashPage::showSession()
{
    const AppSession* session = signedIn(m_context);
    const std::optional<CashSession> open = CashService::openSessionOf(*m_openQuery);
    // The same session with a new balance keeps its movements' query.
    const bool sameSession = open && m_open && open->id == m_open->id;
    // Replaced only after the comparison above. The other way round, each session would equal
    // itself and a newly opened one would keep the movements of the one before.
    m_open = open;
    // The widgets behind these pointers are deleted by `clear` below. A null `m_movementsList`
    // also makes `showMovements` return at once while there is no list to fill.
    m_openButton = m_cashInButton = m_cashOutButton = m_closeButton = nullptr;
    m_movementsList = nullptr;
    if (!sameSession) {
        // Deleted at once, so no late signal brings back the movements of a session that is no
        // longer shown. This also happens when the session has just been closed, because without
        // an open session nothing counts as the same.
        delete m_movementsQuery;
        m_movementsQuery = nullptr;
        m_movements.clear();
    }
    clear(m_sessionArea);
    // The area is a layout nested in the column, so its parent widget is `content`, which becomes
    // the parent of the cards.
    QWidget* parent = m_sessionArea->parentWidget();

    if (!m_open) {
        // Stays null without the permission to open a session, and the empty state is then shown
        // without a button. The service asks for the same permission again when the session is
        // opened.
        QPushButton* open = nullptr;
        if (session && session->can(QStringLiteral("cash.create"))) {
            open = actionButton(QStringLiteral("Ouvrir la caisse"), AppIconKind::pointOfSale, "filled",
                                QStringLiteral("openCashButton"), nullptr);
            connect(open, &QPushButton::clicked, this, &CashPage::openCash);
            m_openButton = open;
        }
        auto* frame = card(QStringLiteral("noSessionCard"), parent);
        auto* layout = new QVBoxLayout(frame);
        auto* empty = new EmptyState(AppIconKind::lock, QStringLiteral("Aucune session de caisse ouverte."), open, frame);
        empty->setObjectName(QStringLiteral("noSession"));
        empty->setMinimumHeight(220);
        layout->addWidget(empty);
        m_sessionArea->addWidget(frame);
        return;
    }

    auto* summary = card(QStringLiteral("openSessionCard"), parent);
    auto* row = new QHBoxLayout(summary);
    row->setContentsMargins(AppTheme::cardPadding());
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* opened = new QLabel(::tr(QStringLiteral("Session ouverte le {a}"), {{QStringLiteral("a"), shownTime(m_open->openedAt)}}),
                              summary);
    opened->setObjectName(QStringLiteral("sessionOpenedAt"));
    auto* opening = new QLabel(
        ::tr(QStringLiteral("Fond de caisse : {a}"), {{QStringLiteral("a"), formatMoney(session, m_open->openingBalance)}}),
        summary);
    opening->setObjectName(QStringLiteral("openingBalance"));
    opening->setProperty("role", "secondary");
    auto* caption = new QLabel(::tr(QStringLiteral("Espèces attendues")), summary);
    caption->setProperty("role", "secondary");
    // The stored balance is shown as it is and never summed up from the movements listed below. A
    // movement changes the session's row, which re-runs the open session's query, and the figure
    // follows.
    auto* expected = new QLabel(formatMoney(session, m_open->expectedBalance), summary);
    expected->setObjectName(QStringLiteral("expectedBalance"));
    expected->setStyleSheet(QStringLiteral("font-size: 30px; font-weight: 800;"));
    texts->addWidget(opened);
    texts->addWidget(opening);
    texts->addSpacing(8);
    texts->addWidget(caption);
    texts->addWidget(expected);
    row->addLayout(texts, 1);
    // Moving cash and closing are separate permissions, so a user may see both groups of buttons,
    // one of them or none. Those not created keep the null pointer set above.
    if (session && session->can(QStringLiteral("cash.update"))) {
        m_cashInButton = actionButton(::tr(TextContext::cashMovement, QStringLiteral("Entrée")), AppIconKind::add, "", QStringLiteral("cashInButton"), summary);
        m_cashOutButton =
            actionButton(::tr(TextContext::cashMovement, QStringLiteral("Sortie")), AppIconKind::arrowUp, "", QStringLiteral("cashOutButton"), summary);
        connect(m_cashInButton, &QPushButton::clicked, this, [this] { recordMovement(true); });
        connect(m_cashOutButton, &QPushButton::clicked, this, [this] { recordMovement(false); });
        row->addWidget(m_cashInButton, 0, Qt::AlignTop);
        row->addWidget(m_cashOutButton, 0, Qt::AlignTop);
    }
    if (session && session->can(QStringLiteral("cash.validate"))) {
        m_closeButton =
            actionButton(QStringLiteral("Clôturer"), AppIconKind::lock, "filled", QStringLiteral("closeCashButton"), summary);
        connect(m_closeButton, &QPushButton::clicked, this, &CashPage::closeCash);
        row->addWidget(m_closeButton, 0, Qt::AlignTop);
    }
    m_sessionArea->addWidget(summary);

    auto* movements = card(QStringLiteral("movementsCard"), parent);
    // Set before `showMovements` is called, since that method does nothing without a list.
    m_movementsList = new QVBoxLayout(movements);
    m_movementsList->setContentsMargins(0, 4, 0, 4);
    m_movementsList->setSpacing(0);
    m_sessionArea->addWidget(movements);

    // Null for a session not shown before, and also after a failed attempt, so a failure is tried
    // again at the next redraw of the session.
    if (!m_movementsQuery) {
        try {
            // The parent is `content` and not the movements card: the card is deleted at each
            // redraw, while the query has to outlive it to be reused for the same session.
            m_movementsQuery = m_context.service<CashService>().watchTransactions(m_open->id, m_sessionArea->parentWidget());
            connect(m_movementsQuery, &WatchedQuery::resultsChanged, this, &CashPage::showMovements);
        } catch (...) {
            m_movementsQuery = nullptr;  // a list that cannot be read counts as empty
        }
    }
    // Needed for a reused query too. Its rows may not have changed, so it may send no signal, but
    // the list that showed them has just been deleted.
    showMovements();
}

void CashPage::showMovements()
{
    if (!m_movementsList)
        return;
    const AppSession* session = signedIn(m_context);
    // The movements and both sets of marks are taken from the same rows, so the ids in the sets
    // refer to the movements listed here. Without a query all three are empty and the list says
    // that there is no movement.
    m_movements = m_movementsQuery ? CashService::transactionsOf(*m_movementsQuery) : std::vector<CashTransaction>();
    const QSet<QString> takenBack = m_movementsQuery ? CashService::takenBackRefundsOf(*m_movementsQuery) : QSet<QString>();
    const QSet<QString> madeTwice = m_movementsQuery ? CashService::madeTwiceOf(*m_movementsQuery) : QSet<QString>();
    clear(m_movementsList);
    QWidget* parent = m_movementsList->parentWidget();
    if (m_movements.empty()) {
        auto* empty = new EmptyState(AppIconKind::receipt, QStringLiteral("Aucun mouvement dans cette session."), nullptr, parent);
        empty->setMinimumHeight(160);
        m_movementsList->addWidget(empty);
        return;
    }
    const AppTheme theme = AppTheme::light();
    for (std::size_t i = 0; i < m_movements.size(); ++i) {
        const CashTransaction& movement = m_movements[i];
        // The line goes between movements only: three movements get two dividers.
        if (i > 0)
            m_movementsList->addWidget(divider(parent));
        // Anything but "in" is shown as cash out, the same reading as the service's, which
        // subtracts every other direction from the expected balance. Arrow, colour, sign and the
        // wording of the warning below all follow from this one test.
        const bool in = movement.transactionType == CashDirection::in;
        const QColor colour = in ? inColour : theme.error();
        auto* line = new QWidget(parent);
        line->setObjectName(QStringLiteral("movementLine"));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(18, 10, 18, 10);
        layout->setSpacing(14);
        auto* arrow = new QLabel(line);
        arrow->setPixmap(appIcon(in ? AppIconKind::arrowDown : AppIconKind::arrowUp, colour).pixmap(22, 22));
        layout->addWidget(arrow);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        // A movement without a description shows its reference type as stored, for example
        // "sale_refund".
        auto* title = new QLabel(movement.description.value_or(movement.referenceType), line);
        title->setObjectName(QStringLiteral("movementTitle"));
        auto* when = new QLabel(shownTime(movement.transactionDate), line);
        when->setProperty("role", "secondary");
        texts->addWidget(title);
        // This mark and the next are tested separately, so a movement found in both sets carries
        // both warnings, between its title and its time.
        if (takenBack.contains(movement.id)) {
            auto* mark = new QLabel(::tr(QStringLiteral("Retour repris : le même retour est enregistré sur un autre poste. "
                                                        "Récupérez ce remboursement auprès du client.")),
                                    line);
            mark->setObjectName(QStringLiteral("movementTakenBack"));
            mark->setWordWrap(true);
            mark->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.error())));
            texts->addWidget(mark);
        }
        if (madeTwice.contains(movement.id)) {
            // The advice depends on the direction: cash received twice has to be given back, cash
            // paid out twice has to be recovered. Either way the user may instead explain the
            // difference at closing.
            auto* mark = new QLabel(in ? ::tr(QStringLiteral("Fait aussi sur un autre poste, qui fait foi : cette somme a été reçue "
                                                             "deux fois. Rendez-la ou justifiez l'écart à la clôture."))
                                       : ::tr(QStringLiteral("Fait aussi sur un autre poste, qui fait foi : cette somme a été versée "
                                                             "deux fois. Récupérez-la ou justifiez l'écart à la clôture.")),
                                    line);
            mark->setObjectName(QStringLiteral("movementMadeTwice"));
            mark->setWordWrap(true);
            mark->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.error())));
            texts->addWidget(mark);
        }
        texts->addWidget(when);
        layout->addLayout(texts, 1);
        // Amounts are recorded above 0 whatever the direction, so the sign has to be added here: a
        // cash out of 2 500 is written "−", a space and the formatted amount.
        auto* amount = new QLabel((in ? QStringLiteral("+ ") : QStringLiteral("\u2212 ")) + formatMoney(session, movement.amount),
                                  line);
        amount->setObjectName(QStringLiteral("movementAmount"));
        amount->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(cssColor(colour)));
        layout->addWidget(amount);
        m_movementsList->addWidget(line);
    }
}

// Draws the whole history card again at each change of the history's query; `clear` has removed
// the previous one. The title stays even when the period holds no session, with a sentence under
// it instead of lines.
void CashPage::showHistory()
{
    const AppSession* session = signedIn(m_context);
    m_history = closedSessionsOf(*m_historyQuery);
    clear(m_historyArea);
    auto* frame = card(QStringLiteral("historyCard"), m_historyArea->parentWidget());
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 14, 0, 8);
    layout->setSpacing(0);
    auto* title = new QLabel(::tr(QStringLiteral("Sessions clôturées ({a} derniers jours)"),
                                {{QStringLiteral("a"), historyDays}}),
                             frame);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setProperty("role", "heading");
    title->setContentsMargins(18, 0, 18, 8);
    layout->addWidget(title);
    if (m_history.empty()) {
        auto* none = new QLabel(::tr(QStringLiteral("Aucune session clôturée sur la période.")), frame);
        none->setObjectName(QStringLiteral("noHistory"));
        none->setProperty("role", "secondary");
        none->setContentsMargins(18, 4, 18, 10);
        layout->addWidget(none);
    }
    const AppTheme theme = AppTheme::light();
    for (const ClosedSession& entry : m_history) {
        const CashSession& closed = entry.session;
        // Unlike in the movements, the first line gets a divider as well, because it separates
        // that line from the title.
        layout->addWidget(divider(frame));
        auto* line = new QWidget(frame);
        line->setObjectName(QStringLiteral("historyLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(18, 8, 18, 8);
        // Whose drawer the session counted: this computer's stands out, another's is named.
        auto* computer = new QLabel(computerText(entry), line);
        computer->setObjectName(QStringLiteral("historyComputer"));
        if (entry.here)
            computer->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(cssColor(theme.primary())));
        else
            computer->setProperty("role", "secondary");
        // `closedAt` is read without a test because the history's query selects sessions by a
        // closing time that lies within the period, so a row without one is not among them.
        auto* when = new QLabel(shownTime(closed.openedAt) + QStringLiteral(" → ") + shownTime(*closed.closedAt),
                                line);
        auto* figures = new QLabel(
            ::tr(QStringLiteral("Attendu {a} · Compté {b}"), {{QStringLiteral("a"), formatMoney(session, closed.expectedBalance)},
                                                             {QStringLiteral("b"), formatMoney(session, closed.countedBalance.value_or(0))}}),
            line);
        figures->setProperty("role", "secondary");
        // A missing difference counts as 0 and is shown as none, in the ordinary text colour. A
        // shortfall takes the error colour and a surplus the colour of cash coming in: counted 10
        // 300 for 10 000 expected is a surplus of 300.
        const qint64 difference = closed.difference.value_or(0);
        auto* gap = new QLabel(difference == 0 ? ::tr(QStringLiteral("Écart : aucun"))
                                               : ::tr(QStringLiteral("Écart : {a}"), {{QStringLiteral("a"), differenceText(session, difference)}}),
                               line);
        gap->setObjectName(QStringLiteral("historyDifference"));
        gap->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;")
                               .arg(cssColor(difference < 0 ? theme.error() : difference > 0 ? inColour : theme.onSurface())));
        row->addWidget(computer);
        row->addSpacing(12);
        row->addWidget(when, 1);
        row->addWidget(figures, 1);
        row->addWidget(gap);
        layout->addWidget(line);
    }
    m_historyArea->addWidget(frame);
}

void CashPage::openCash()
{
    // Events go on being handled while the dialog is open, so the page may be destroyed before it
    // returns. The pointer then turns null and the notice, which needs the page, is left out.
    const QPointer<CashPage> alive(this);
    const bool opened = askCashAmount(
        this, currentCurrency(signedIn(m_context)),
        {.title = QStringLiteral("Ouverture de caisse"), .amountLabel = QStringLiteral("Fond de caisse")},
        [&](QWidget* form, qint64 amount, const QString&) {
            // The session is asked for when the amount is submitted, not when the dialog opens, so
            // the write is made for whoever is signed in at that moment. The result tells the
            // dialog whether the opening succeeded; the page itself changes through the watched
            // query.
            return runGuarded(form, [&] { m_context.service<CashService>().open(m_context.requireSession(), amount); });
        });
    if (opened && alive)
        showNotice(this, ::tr(QStringLiteral("Caisse ouverte.")));
}

// One path for both directions, which differ only in the title and in the flag handed to the
// service.
void CashPage::recordMovement(bool cashIn)
{
    const QPointer<CashPage> alive(this);
    const CashAmountRequest request {
        .title = cashIn ? QStringLiteral("Entrée d'espèces") : QStringLiteral("Sortie d'espèces"),
        .amountLabel = QStringLiteral("Montant"),
        .withReason = true,
    };
    const bool recorded = askCashAmount(
        this, currentCurrency(signedIn(m_context)), request, [&](QWidget* form, qint64 amount, const QString& reason) {
            return runGuarded(form, [&] {
                // The limit on a cash out is the service's to check, not the form's: with 5 000
                // expected, taking out 6 000 is refused, while a cash in has no such ceiling. An
                // empty reason is refused there as well.
                m_context.service<CashService>().manualMovement(m_context.requireSession(), amount, reason, cashIn);
            });
        });
    if (recorded && alive)
        showNotice(this, ::tr(QStringLiteral("Mouvement enregistré.")));
}

// Asks before a session is closed with nothing counted and returns the answer. It is called from
// within the counting form, which stays the place to correct the amount after a no.
bool CashPage::confirmZeroCount(QWidget* form)
{
    // The session may have been closed by a refresh while the form was open; the question then
    // names 0 as expected.
    const qint64 expected = m_open ? m_open->expectedBalance : 0;
    const bool yes = confirm(form, QStringLiteral("Clôturer sans espèces comptées"),
                             ::tr(QStringLiteral("Le montant compté est 0 alors que {a} sont attendus en caisse. "
                                                 "Clôturer la session avec 0 compté ?"),
                                  { { QStringLiteral("a"), formatMoney(signedIn(m_context), expected) } }),
                             QStringLiteral("Clôturer à 0"));
    if (!yes) {
        // The field is looked up by its object name, so this only works while the form calls it
        // "amountField". Selecting the text lets the next digits typed replace the 0.
        if (auto* amount = form->findChild<QLineEdit*>(QStringLiteral("amountField"))) {
            amount->setFocus();
            amount->selectAll();
        }
    }
    return yes;
}

void CashPage::closeCash()
{
    const QPointer<CashPage> alive(this);
    // Filled by the callback below and read after the dialog. It tells more than the dialog's own
    // result, which is ignored: a value here means that the service closed the session, and it
    // carries the figures for the summary.
    std::optional<CashSession> closed;
    askCashAmount(this, currentCurrency(signedIn(m_context)),
                  {.title = QStringLiteral("Clôture — comptage des espèces"),
                   .amountLabel = QStringLiteral("Montant compté"),
                   .plausible = m_open ? m_open->expectedBalance : 0},
                  [&](QWidget* form, qint64 counted, const QString&) {
                      // The form opens on « 0 »: Enter pressed at once would close a session
                      // with nothing counted, so that takes a yes.
                      if (counted == 0 && !confirmZeroCount(form))
                          return false;
                      // With a callable that returns a value, `runGuarded` gives an optional, left
                      // empty when the call failed. `closed` then stays empty and the callback
                      // reports failure to the form.
                      closed = runGuarded(form, [&] {
                          return m_context.service<CashService>().close(m_context.requireSession(), counted);
                      });
                      return closed.has_value();
                  });
    // Leaves when the user cancelled, when no attempt succeeded, or when the page is gone, since
    // `window()` and the context are members of the page used below.
    if (!closed || !alive)
        return;
    StandardDialog dialog(::tr(QStringLiteral("Caisse clôturée")), window());
    dialog.setObjectName(QStringLiteral("cashClosedDialog"));
    // Built from the session that `close` returned and not from `m_open`, which the watched query
    // may have emptied by now because the session is no longer open.
    auto* text = new QLabel(closingSummary(signedIn(m_context), *closed), &dialog);
    text->setObjectName(QStringLiteral("closingSummary"));
    dialog.body()->addWidget(text);
    QPushButton* ok = dialog.addButton(QStringLiteral("OK"), "filled", QStringLiteral("okButton"));
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.exec();
}
