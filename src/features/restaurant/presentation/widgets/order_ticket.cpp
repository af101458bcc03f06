/*
 * Shows an order's lines, its amounts and the buttons that act on them. The constructor builds the
 * whole panel once from the detail it is given, calling lineRow() for each line that is not
 * cancelled; there is no update step, so a changed order needs a new ticket. Clicks are passed on
 * through the callbacks in m_actions, and nothing here changes the order itself. lineRow() also
 * records the row of each line by id, which showLine() and lineButton() rely on to find it again.
 */
#include "features/restaurant/presentation/widgets/order_ticket.h"

#include "features/restaurant/presentation/widgets/restaurant_colors.h"

#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/quantity.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/scaled_font.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor servedColour { 0x60, 0x7D, 0x8B };
const QColor settledColour { 0x9E, 0x9E, 0x9E };

// The label is the French source text, not yet translated; lineRow() passes it through ::tr for
// the state it stores.
struct StateLook {
    QString label;
    QColor colour;
};

// The first match wins, so the order of the tests matters. Payment comes before preparation: a
// line that was served and then paid reads "Encaissé", and one with both a room charge and a sale
// reads "Sur la chambre". A line that matches no test reads as still to be sent.
StateLook lookOf(const RestaurantOrderItem& item)
{
    if (item.hotelChargeId)
        return { QStringLiteral("Sur la chambre"), settledColour };
    if (item.saleId)
        return { QStringLiteral("Encaissé"), settledColour };
    if (item.preparationStatus == PreparationStatus::sent)
        return { QStringLiteral("En cuisine"), RestaurantColors::occupied };
    if (item.preparationStatus == PreparationStatus::ready)
        return { QStringLiteral("Prêt"), RestaurantColors::free };
    if (item.preparationStatus == PreparationStatus::served)
        return { QStringLiteral("Servi"), servedColour };
    return { QStringLiteral("À envoyer"), RestaurantColors::booked };
}

// The object name must be unique within a row, because lineButton() finds the button by it.
QToolButton* toolButton(const QString& objectName, const QString& tip, AppIconKind icon, const QColor& colour, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(tip);
    button->setIcon(appIcon(icon, colour));
    button->setAutoRaise(true);
    return button;
}

} // namespace

OrderTicket::OrderTicket(const OrderDetail& detail, const AppSession* session, OrderTicketActions actions, QWidget* parent)
    : QFrame(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("orderTicket"));
    setFixedWidth(420);
    const AppTheme& theme = AppTheme::light();
    // The #orderTicket selector limits the border and background to the panel itself; without it
    // the rule would also reach child widgets such as the labels.
    setStyleSheet(QStringLiteral("#orderTicket { border: 1px solid %1; border-radius: 12px; background: %2; }")
                      .arg(theme.outline().name(), theme.surface().name()));
    // Without a session both flags are false and the ticket is read-only. An order that is no
    // longer open is read-only whatever the rights.
    const bool editable = session && session->can(QStringLiteral("restaurant.create")) && detail.order.status == OrderStatus::open;
    // This right does nothing alone: lineRow() looks at it only for an editable, unsettled line
    // that has left the pending state.
    const bool canCancel = session && session->can(QStringLiteral("restaurant.cancel"));

    auto* title = new QLabel(::tr(QStringLiteral("Commande")), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* header = new QHBoxLayout;
    header->addWidget(title, 1);
    if (!detail.tickets.empty())
        header->addWidget(new QLabel(::tr(QStringLiteral("{a} bon(s) envoyé(s)"), { { QStringLiteral("a"), qint64(detail.tickets.size()) } }), this));

    auto* list = new QWidget(this);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    int pending = 0;
    for (const RestaurantOrderItem& item : detail.items) {
        // A cancelled line gets no row and no recorded id, so showLine() and lineButton() treat it
        // as unknown.
        if (RestaurantOrderItemX::isCancelled(item))
            continue;
        // Counts lines, not portions: one line of 3 and one line of 1 make 2. A settled line is
        // left out even if it was never sent.
        if (item.preparationStatus == PreparationStatus::pending && !RestaurantOrderItemX::isSettled(item))
            ++pending;
        // lineRow() appends to m_lineIds, so the list is empty until the first visible row is
        // built. Testing it before that call puts a divider between rows and none above the first,
        // even when the order begins with cancelled lines.
        if (!m_lineIds.isEmpty()) {
            auto* divider = new QFrame(list);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.outlineVariant().name()));
            rows->addWidget(divider);
        }
        rows->addWidget(lineRow(item, editable, canCancel, session));
    }
    // Also true when all the lines have been cancelled, so the hint comes back then.
    if (m_lineIds.isEmpty())
        rows->addWidget(new EmptyState(AppIconKind::forkAndKnife,
                                       QStringLiteral("Touchez un article de la carte pour l'ajouter.\nClic droit : ajouter avec une note."),
                                       nullptr, list));
    rows->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("orderLines"));
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_scroll = scroll;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addLayout(header);
    layout->addWidget(scroll, 1);
    if (detail.billedAmount() > 0) {
        m_billed = new QLabel(::tr(QStringLiteral("Déjà encaissé : {a}"), { { QStringLiteral("a"), formatMoney(session, detail.billedAmount()) } }), this);
        m_billed->setObjectName(QStringLiteral("billedAmount"));
        m_billed->setAlignment(Qt::AlignRight);
        layout->addWidget(m_billed);
    }
    auto* dueCaption = new QLabel(::tr(QStringLiteral("À ENCAISSER")), this);
    m_due = new QLabel(formatMoney(session, detail.dueAmount()), this);
    m_due->setObjectName(QStringLiteral("dueAmount"));
    QFont large = m_due->font();
    large.setBold(true);
    large = scaledFont(large, 1.6);
    m_due->setFont(large);
    auto* totals = new QHBoxLayout;
    totals->addWidget(dueCaption, 1);
    totals->addWidget(m_due);
    layout->addLayout(totals);
    if (editable) {
        // The pending count drives both the text and the enabled state: 2 lines to send give an
        // active button showing 2, none gives a disabled one saying the kitchen is up to date.
        m_send = new QPushButton(pending > 0 ? ::tr(QStringLiteral("Envoyer en cuisine ({a})"), { { QStringLiteral("a"), pending } })
                                             : ::tr(QStringLiteral("Cuisine à jour")),
                                 this);
        m_send->setObjectName(QStringLiteral("sendToKitchenButton"));
        m_send->setIcon(appIcon(AppIconKind::soupPot, theme.primary()));
        m_send->setEnabled(pending > 0);
        m_bill = new QPushButton(::tr(QStringLiteral("Addition")), this);
        m_bill->setObjectName(QStringLiteral("billButton"));
        m_bill->setProperty("variant", "filled");
        m_bill->setIcon(appIcon(AppIconKind::payments, theme.onPrimary()));
        // The session needs no null test here, because editable is true only when there is one.
        m_bill->setEnabled(!detail.billable().empty() && session->can(QStringLiteral("sales.create")));
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(m_send, 1);
        buttons->addWidget(m_bill, 1);
        layout->addLayout(buttons);
        // These callbacks are called without testing that they are set, and an empty std::function
        // throws when called, so the caller has to fill them. The same holds for the line buttons
        // in lineRow().
        connect(m_send, &QPushButton::clicked, this, [this] { m_actions.send(); });
        connect(m_bill, &QPushButton::clicked, this, [this] { m_actions.bill(); });
    }
}

// Builds the row of one line and records it. Buttons follow the state: a pending line has less and
// more, a ready one has serve, and a line past pending can be cancelled by a user with the right.
// A settled line or a read-only ticket has none.
QWidget* OrderTicket::lineRow(const RestaurantOrderItem& item, bool editable, bool canCancel, const AppSession* session)
{
    const AppTheme& theme = AppTheme::light();
    // Created without a parent; adding it to the rows layout hands it to the list widget, which
    // then owns it.
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("orderLine"));
    auto* name = new QLabel(Qty::format(item.quantity) + QStringLiteral(" × ") + item.productNameSnapshot, row);
    QFont semi = name->font();
    semi.setWeight(QFont::DemiBold);
    name->setFont(semi);
    name->setWordWrap(true);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(name);
    // A note made only of spaces counts as no note.
    if (item.kitchenNote && !item.kitchenNote->trimmed().isEmpty()) {
        auto* note = new QLabel(QStringLiteral("« ") + item.kitchenNote->trimmed() + QStringLiteral(" »"), row);
        note->setStyleSheet(QStringLiteral("font-style: italic;"));
        text->addWidget(note);
    }
    const StateLook look = lookOf(item);
    auto* chip = new StatusChip(look.label, look.colour, row);
    auto* chipRow = new QHBoxLayout;
    chipRow->addWidget(chip);
    chipRow->addStretch(1);
    text->addLayout(chipRow);
    auto* amount = new QLabel(formatMoney(session, RestaurantOrderItemX::amount(item)), row);
    amount->setFont(semi);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->addLayout(text, 1);
    layout->addWidget(amount, 0, Qt::AlignTop);
    if (editable && !RestaurantOrderItemX::isSettled(item)) {
        if (item.preparationStatus == PreparationStatus::pending) {
            QToolButton* less = toolButton(QStringLiteral("removeOneButton"), ::tr(QStringLiteral("Retirer un")), AppIconKind::close,
                                           theme.secondaryText(), row);
            QToolButton* more = toolButton(QStringLiteral("addOneButton"), ::tr(QStringLiteral("Ajouter un")), AppIconKind::add,
                                           theme.secondaryText(), row);
            // One unit is 1000, so 2000 becomes 1000, and 500 becomes 0 instead of -500. The
            // callback gets the full new quantity, not the difference. The item is captured by
            // value because the detail it comes from belongs to the caller and may be gone by the
            // time of the click.
            connect(less, &QToolButton::clicked, this,
                    [this, item] { m_actions.setQuantity(item, std::max<qint64>(0, item.quantity - 1000)); });
            connect(more, &QToolButton::clicked, this, [this, item] { m_actions.setQuantity(item, item.quantity + 1000); });
            layout->addWidget(less, 0, Qt::AlignTop);
            layout->addWidget(more, 0, Qt::AlignTop);
        } else {
            // Reached in any state but pending. Serving is tied to the ready state, while
            // cancelling is also offered for lines that are sent or already served.
            if (item.preparationStatus == PreparationStatus::ready) {
                QToolButton* serve = toolButton(QStringLiteral("serveButton"), ::tr(QStringLiteral("Marquer servi")),
                                                AppIconKind::roomService, RestaurantColors::free, row);
                connect(serve, &QToolButton::clicked, this, [this, item] { m_actions.serve(item); });
                layout->addWidget(serve, 0, Qt::AlignTop);
            }
            if (canCancel) {
                QToolButton* cancel = toolButton(QStringLiteral("cancelLineButton"), ::tr(QStringLiteral("Annuler la ligne")),
                                                 AppIconKind::eventBusy, RestaurantColors::overdue, row);
                connect(cancel, &QToolButton::clicked, this, [this, item] { m_actions.cancel(item); });
                layout->addWidget(cancel, 0, Qt::AlignTop);
            }
        }
    }
    // Settled lines stay visible at half strength, so the list still accounts for the amount
    // already billed. The row takes ownership of the effect.
    if (RestaurantOrderItemX::isSettled(item)) {
        auto* faded = new QGraphicsOpacityEffect(row);
        faded->setOpacity(0.5);
        row->setGraphicsEffect(faded);
    }
    // Settled lines are recorded too. The ids follow the order on screen, and the states are
    // stored already translated.
    m_lineIds << item.id;
    m_quantities.insert(item.id, item.quantity);
    m_states.insert(item.id, ::tr(look.label));
    m_rows.insert(item.id, row);
    return row;
}

// Brings a line into view, or goes back to a given scroll position when there is no id or the id
// has no row. A scroll bar limits values to its range, so with an unsettled layout the range could
// still be too short and the position would be lost.
void OrderTicket::showLine(const std::optional<QString>& lineId, int scrolled)
{
    // The list's size and range come from its layout, settled first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // With margins of 0 the list moves only as far as needed, and not at all for a row already
    // fully in sight.
    if (QWidget* row = lineId ? m_rows.value(*lineId) : nullptr)
        m_scroll->ensureWidgetVisible(row, 0, 0);
    else
        m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Null when the line has no row, and also when its state offers no such button: a pending line has
// no "serveButton".
QToolButton* OrderTicket::lineButton(const QString& lineId, const QString& name) const
{
    QWidget* row = m_rows.value(lineId);
    return row ? row->findChild<QToolButton*>(name) : nullptr;
}
