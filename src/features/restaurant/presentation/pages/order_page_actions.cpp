// The order screen's actions: adding from the menu, sending to the kitchen, and the order menu
// (transfer, covers, cancellation).

#include "features/restaurant/presentation/pages/order_page.h"

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/presentation/restaurant_print.h"
#include "features/restaurant/presentation/widgets/party_questions.h"
#include "features/restaurant/presentation/widgets/transfer_dialog.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <memory>

// Carries out what the user asks from the tiles, the ticket panel and the order menu. An action
// typically asks its questions, checks that the page has survived them, then writes through the
// restaurant service under runGuarded; the watched order redraws the page afterwards. Dialogs and
// printing can let other events run, so a QPointer to the page is tested before any member is used
// again. The pointer test has to come before stillShown or afterDialog, which are calls on the
// page itself.
void OrderPage::add(const Product& product, bool withNote)
{
    std::optional<QString> note;
    if (withNote) {
        const QPointer<OrderPage> guard(this);
        note = promptText(this, product.name, QStringLiteral("Note pour la cuisine"), { .ok = QStringLiteral("Ajouter") });
        if (!guard)
            return;
        // Comes before the test of the note, so that a declined prompt restores the keyboard too.
        afterDialog();
        if (!note)
            return;
    }
    const AppSession session = m_context.requireSession();
    // Without a note prompt, note is still empty here and the line is added without one.
    runGuarded(this, [&] { m_context.service<RestaurantService>().addItem(session, m_orderId, product.id, note); });
}

void OrderPage::send()
{
    const QPointer<OrderPage> guard(this);
    const AppSession session = m_context.requireSession();
    // Two levels of optional: the outer is empty when the guarded call failed, the inner when the
    // service returned no ticket. Either way there is nothing to print or announce.
    const std::optional<std::optional<RestaurantKitchenTicket>> sent =
        runGuarded(this, [&] { return m_context.service<RestaurantService>().sendToKitchen(session, m_orderId); });
    if (!guard || !sent || !*sent || !stillShown())
        return;
    const QString ticketId = (*sent)->id;
    printKitchenTickets(this, m_context, ticketId, true);
    // Tested again because the page may have been left or destroyed during the printing.
    if (!guard || !stillShown())
        return;
    // The notice's button can be pressed long after this method has returned, so its action holds
    // the context, a copy of the ticket id and the guarded pointer, but not this.
    AppContext& context = m_context;
    showNotice(this, ::tr(QStringLiteral("Bon n° {a} envoyé en cuisine."), { { QStringLiteral("a"), (*sent)->ticketNumber } }),
               { .actionLabel = ::tr(QStringLiteral("Imprimer")), .onAction = [guard, &context, ticketId] {
                    if (guard)
                        printKitchenTickets(guard, context, ticketId);
                } });
}

// Called by the constructor and by each redraw. The menu object is created once and stays attached
// to the button; only its entries are renewed, so their enabled state follows the session and
// m_detail.
void OrderPage::buildOrderMenu()
{
    const AppSession* session = m_context.currentSession();
    if (!m_orderMenu) {
        m_orderMenu = new QMenu(this);
        m_orderMenu->setObjectName(QStringLiteral("orderMenu"));
        m_menuButton->setMenu(m_orderMenu);
    }
    // Clearing deletes the old entries, which the menu owns, along with their connections. Without
    // it each redraw would add three more.
    m_orderMenu->clear();
    const AppTheme& theme = AppTheme::light();
    QAction* move = m_orderMenu->addAction(appIcon(AppIconKind::autorenew, theme.onSurface()), ::tr(QStringLiteral("Transférer de table")));
    move->setObjectName(QStringLiteral("transferAction"));
    move->setEnabled(session && session->can(QStringLiteral("restaurant.create")));
    connect(move, &QAction::triggered, this, &OrderPage::transfer);
    QAction* covers = m_orderMenu->addAction(appIcon(AppIconKind::people, theme.onSurface()), ::tr(QStringLiteral("Couverts")));
    covers->setObjectName(QStringLiteral("coversAction"));
    covers->setEnabled(session && session->can(QStringLiteral("restaurant.create")));
    connect(covers, &QAction::triggered, this, &OrderPage::changeCovers);
    QAction* cancel = m_orderMenu->addAction(appIcon(AppIconKind::eventBusy, theme.error()), ::tr(QStringLiteral("Annuler la commande")));
    cancel->setObjectName(QStringLiteral("cancelOrderAction"));
    // Cancelling needs its own right, a loaded order and nothing billed: with a billed amount of 0
    // the entry is enabled, with 1 it is not.
    cancel->setEnabled(session && session->can(QStringLiteral("restaurant.cancel")) && m_detail && m_detail->billedAmount() == 0);
    connect(cancel, &QAction::triggered, this, &OrderPage::cancelOrder);
}

// Moves the order in three steps: collect the free tables, let the user choose, then confirm the
// service's questions. A failure or refusal at any step ends it with nothing written.
void OrderPage::transfer()
{
    if (!m_detail)
        return;
    const QPointer<OrderPage> guard(this);
    const AppSession session = m_context.requireSession();
    RestaurantService& service = m_context.service<RestaurantService>();
    const std::optional<std::vector<RestaurantTable>> free = runGuarded(this, [&] {
        const std::vector<RestaurantTable> tables = service.tables(session.establishment.id);
        // The query serves for a single reading: it has no parent, so the unique_ptr owns it and
        // ends it with the lambda.
        std::unique_ptr<WatchedQuery> floor(service.watchFloor(session.establishment.id, nullptr));
        QSet<QString> taken;
        for (const FloorTable& entry : service.floorOf(session.establishment.id, *floor))
            if (entry.order)
                taken.insert(entry.table.id);
        QSet<QString> onFloor;
        for (const FloorTable& entry : service.floorOf(session.establishment.id, *floor))
            onFloor.insert(entry.table.id);
        std::vector<RestaurantTable> result;
        // A table is offered when it is on the floor and carries no order. With tables T1, T2 and
        // T3, a floor of T1 and T2, and an order on T1, only T2 is offered. The order's own table
        // is taken, so it is left out as well.
        for (const RestaurantTable& table : tables)
            if (onFloor.contains(table.id) && !taken.contains(table.id))
                result.push_back(table);
        return result;
    });
    if (!guard || !free || !stillShown())
        return;
    // The outer optional is empty when the dialog gave no choice. The inner one is the chosen
    // table id and may itself be empty, as an order can exist without a table; it is passed on
    // unchanged.
    std::optional<std::optional<QString>> target;
    {
        TransferDialog dialog(*free, m_detail->order.tableId.has_value(), this);
        dialog.exec();
        target = dialog.result();
    }
    if (!guard)
        return;
    afterDialog();
    if (!target)
        return;
    const std::optional<QStringList> questions = runGuarded(this, [&] {
        return service.partyQuestions(session, { .kind = PartyMoveKind::transfer, .tableId = *target, .orderId = m_orderId });
    });
    // The guard stands last because confirmEach asks the user, and the page may go away meanwhile.
    if (!questions || !confirmEach(this, *questions) || !guard)
        return;
    afterDialog();
    runGuarded(this, [&] { service.transfer(session, m_orderId, *target); }, ::tr(QStringLiteral("Commande transférée.")));
}

void OrderPage::changeCovers()
{
    if (!m_detail)
        return;
    const QPointer<OrderPage> guard(this);
    // Saved from the prompt itself: a number refused, or a question declined, keeps it open with
    // what was typed.
    const auto save = [this, guard](QWidget* prompt, const QString& typed) {
        // Failures are reported against the prompt, which is still open on top of the page. An
        // empty result means that the typed text was refused.
        const std::optional<qint64> covers = runGuarded(prompt, [&] { return requireTypedCount(typed, 10000); });
        if (!covers || !guard)
            return false;
        RestaurantService& service = m_context.service<RestaurantService>();
        const std::optional<QStringList> questions = runGuarded(prompt, [&] {
            return service.partyQuestions(m_context.requireSession(),
                                          { .kind = PartyMoveKind::covers, .covers = int(*covers), .orderId = m_orderId });
        });
        // Returning false keeps the prompt open; only a successful setCovers below returns true
        // and closes it.
        if (!questions || !confirmEach(prompt, *questions) || !guard)
            return false;
        return runGuarded(prompt, [&] { service.setCovers(m_context.requireSession(), m_orderId, int(*covers)); });
    };
    promptText(this, QStringLiteral("Nombre de couverts"), QStringLiteral("Couverts"),
               { .initial = QString::number(m_detail->order.covers), .keyboard = Qt::ImhDigitsOnly, .submit = save });
    // Runs whether the number was saved or the prompt was abandoned.
    if (guard)
        afterDialog();
}

void OrderPage::cancelOrder()
{
    if (!m_detail)
        return;
    const QPointer<OrderPage> guard(this);
    const std::optional<QString> reason =
        promptText(this, ::tr(QStringLiteral("Annuler la commande {a}"), { { QStringLiteral("a"), m_detail->order.orderNumber } }),
                   QStringLiteral("Motif de l'annulation"), { .ok = QStringLiteral("Annuler la commande"), .destroys = true });
    if (!guard)
        return;
    afterDialog();
    if (!reason)
        return;
    const AppSession session = m_context.requireSession();
    const bool cancelled = runGuarded(this, [&] { m_context.service<RestaurantService>().cancelOrder(session, m_orderId, *reason); },
                                      ::tr(QStringLiteral("Commande annulée.")));
    // The page returns to the floor only if the cancellation succeeded; after a failure it stays
    // on the order. If the user has already gone elsewhere, they are not pulled back.
    if (cancelled && guard && stillShown())
        m_context.navigation().go(QStringLiteral("/restaurant"));
}
