/*
 * Builds the whole card in the constructor from a ticket view and one reference time. The urgency
 * colour comes first because the border, the header tint and the waiting text take it; then come
 * the header, a checkbox per item, and a closing button or label chosen from the item statuses.
 * The class has no refresh of its own, so colours, ticks and enabled states are those of the
 * moment it was built. Clicks leave through the callbacks of TicketCardActions, which the
 * connections copy, so they outlive the constructor's argument.
 */
#include "features/restaurant/presentation/widgets/ticket_card.h"

#include "features/restaurant/presentation/widgets/restaurant_colors.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "core/utils/quantity.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/scaled_font.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

std::optional<QColor> ticketUrgency(const QDateTime& sentAt, const QDateTime& now)
{
    // Integer division keeps whole minutes: 24 min 59 s is 1499 s, which gives 24 and is still
    // orange. A `sentAt` later than `now` gives zero or less, hence no colour.
    const qint64 minutes = sentAt.secsTo(now) / 60;
    // The longer wait must be tested first: 30 minutes also passes the test for 15 and would come
    // out orange.
    if (minutes >= 25)
        return RestaurantColors::overdue;
    if (minutes >= 15)
        return RestaurantColors::occupied;
    return std::nullopt;
}

// `now` is a parameter so that the urgency and the waiting text are computed from the same
// instant.
TicketCard::TicketCard(const KitchenTicketView& view, const QDateTime& now, bool canValidate, TicketCardActions actions,
                       QWidget* parent)
    : QFrame(parent)
    , m_view(view)
    , m_urgency(ticketUrgency(view.ticket.sentAt, now))
{
    // This name is the selector of the style sheet below; the two must change together.
    setObjectName(QStringLiteral("ticketCard"));
    setFixedWidth(300);
    const AppTheme& theme = AppTheme::light();
    const QColor border = m_urgency.value_or(theme.outline());
    // The "#ticketCard" selector keeps the border on this frame. A bare "border" rule would also
    // reach the child widgets, labels included.
    setStyleSheet(QStringLiteral("#ticketCard { border: %1px solid %2; border-radius: 12px; background: %3; }")
                      .arg(m_urgency ? 2 : 1)
                      .arg(border.name(), theme.surface().name()));

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("ticketHeader"));
    QColor tint = m_urgency.value_or(theme.outlineVariant());
    // An urgent header gets a faint wash of the strong colour (0.08), a normal one a denser wash
    // of the neutral outline (0.3).
    tint.setAlphaF(m_urgency ? 0.08 : 0.3);
    // HexArgb carries the alpha set above; the default form of name() is #RRGGBB and would paint
    // the header opaque.
    header->setStyleSheet(QStringLiteral("#ticketHeader { background: %1; border-radius: 10px; }").arg(tint.name(QColor::HexArgb)));
    auto* label = new QLabel(m_view.label(), header);
    QFont heavy = label->font();
    heavy.setWeight(QFont::ExtraBold);
    heavy = scaledFont(heavy, 1.15);
    label->setFont(heavy);
    auto* number = new QLabel(::tr(QStringLiteral("Bon n° {a} — {b} couvert(s)"),
                                   { { QStringLiteral("a"), m_view.ticket.ticketNumber }, { QStringLiteral("b"), m_view.order.covers } }),
                              header);
    auto* sent = new QLabel(QLocale(I18n::localeName()).toString(m_view.ticket.sentAt.time(), QStringLiteral("HH:mm")), header);
    sent->setAlignment(Qt::AlignRight);
    m_wait = new QLabel(elapsedLabel(m_view.ticket.sentAt, now), header);
    m_wait->setObjectName(QStringLiteral("ticketWait"));
    m_wait->setAlignment(Qt::AlignRight);
    QFont bold = m_wait->font();
    bold.setBold(true);
    m_wait->setFont(bold);
    m_wait->setStyleSheet(QStringLiteral("color: %1;").arg(m_urgency.value_or(theme.primary()).name()));
    m_print = new QToolButton(header);
    m_print->setObjectName(QStringLiteral("printTicketButton"));
    m_print->setIcon(appIcon(AppIconKind::receipt, theme.secondaryText()));
    m_print->setToolTip(::tr(QStringLiteral("Imprimer le bon")));
    m_print->setAutoRaise(true);
    auto* grid = new QGridLayout(header);
    grid->addWidget(label, 0, 0);
    grid->addWidget(number, 1, 0);
    grid->addWidget(sent, 0, 1);
    grid->addWidget(m_wait, 1, 1);
    // The button spans both text rows in the third column; the stretch on column 0 then pushes the
    // times and the button to the right edge.
    grid->addWidget(m_print, 0, 2, 2, 1);
    grid->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 10);
    layout->addWidget(header);
    QStringList sentIds;
    for (const RestaurantOrderItem& item : m_view.items) {
        const bool ready = item.preparationStatus == PreparationStatus::ready;
        // Only lines in the `sent` status are collected, and they alone decide between the button
        // and the label at the foot of the card.
        if (item.preparationStatus == PreparationStatus::sent)
            sentIds << item.id;
        auto* box = new QCheckBox(Qty::format(item.quantity) + QStringLiteral(" × ") + item.productNameSnapshot, this);
        box->setObjectName(QStringLiteral("readyBox"));
        // lineBox() finds a box through this property.
        box->setProperty("itemId", item.id);
        box->setChecked(ready);
        QFont font = box->font();
        font.setWeight(QFont::DemiBold);
        font.setStrikeOut(ready);
        box->setFont(font);
        // A line already ready stays ticked and disabled, so a tick cannot be taken back from the
        // card.
        box->setEnabled(canValidate && item.preparationStatus == PreparationStatus::sent);
        // `clicked` answers to the user and not to setChecked(), so ticking a box from code
        // reports nothing. The id is captured by value because the handler runs long after the
        // loop.
        if (box->isEnabled())
            connect(box, &QCheckBox::clicked, this, [mark = actions.markReady, id = item.id] { mark({ id }); });
        layout->addWidget(box);
        m_boxes << box;
        // Trimming comes before the test, so a note made of spaces adds no row.
        if (const QString note = item.kitchenNote.value_or(QString()).trimmed(); !note.isEmpty()) {
            auto* noteLabel = new QLabel(QStringLiteral("« ") + note + QStringLiteral(" »"), this);
            noteLabel->setStyleSheet(QStringLiteral("color: %1; font-style: italic; margin-left: 24px;")
                                         .arg(RestaurantColors::overdue.name()));
            layout->addWidget(noteLabel);
        }
    }
    if (!sentIds.isEmpty()) {
        m_allReady = new QPushButton(::tr(QStringLiteral("Tout est prêt")), this);
        m_allReady->setObjectName(QStringLiteral("allReadyButton"));
        m_allReady->setProperty("variant", "filled");
        m_allReady->setIcon(appIcon(AppIconKind::checklist, theme.onPrimary()));
        m_allReady->setEnabled(canValidate);
        // The list is copied as it stands now: for items sent, ready, sent, the button hands over
        // two ids in a single call.
        connect(m_allReady, &QPushButton::clicked, this, [mark = actions.markReady, sentIds] { mark(sentIds); });
        layout->addWidget(m_allReady);
    } else {
        // Only one of m_allReady and m_ready is ever created; the other keeps its null default.
        m_ready = new QLabel(::tr(QStringLiteral("Prêt — en attente du service")), this);
        m_ready->setAlignment(Qt::AlignCenter);
        m_ready->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(RestaurantColors::free.name()));
        layout->addWidget(m_ready);
    }
    connect(m_print, &QToolButton::clicked, this, [print = actions.print] { print(); });
}

// Returns null when no line of this ticket has that id.
QCheckBox* TicketCard::lineBox(const QString& itemId) const
{
    for (QCheckBox* box : m_boxes)
        if (box->property("itemId").toString() == itemId)
            return box;
    return nullptr;
}
