/*
 * Lays out fixed columns once, then refills them from a feed that lives as long as the page. Each
 * change runs rebuild, which sorts the orders into columns by status and reduces each one to the
 * plain values its card displays. Those values are compared with the ones kept from the previous
 * pass to decide whether a column is redrawn whole, a single card is swapped, or nothing is
 * touched. This works only while a column's stored facts, its card layout and the orders drawn
 * there keep the same sequence.
 */
#include "features/workshop/presentation/pages/workshop_board_page.h"

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/domain/work_order_screen_rules.h"
#include "features/workshop/presentation/widgets/order_card_lines.h"
#include "features/workshop/presentation/widgets/work_order_dialog.h"
#include "features/workshop/presentation/workshop_providers.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/layout_utils.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One order's card; a click opens it.
class OrderCard final : public QFrame
{
public:
    // Takes the action to run on a click, so the card itself knows nothing of orders or routes.
    OrderCard(std::function<void()> open, QWidget* parent)
        : QFrame(parent)
        , m_open(std::move(open))
    {
        setCursor(Qt::PointingHandCursor);
        setProperty("role", "card");
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Other buttons do nothing; the action runs on release, not on press.
        if (event->button() == Qt::LeftButton)
            m_open();
    }

private:
    std::function<void()> m_open;
};

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    // Makes the label's own font bold rather than naming one, so family and size stay those it was
    // given; font() returns a copy, which must be set back.
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

WorkshopBoardPage::WorkshopBoardPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("workshopBoardPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_failure = new QLabel(body);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    // Hidden explicitly, because failureText() takes the hidden flag to mean that no read failed.
    m_failure->hide();
    bodyLayout->addWidget(m_failure);
    m_columnsArea = new QWidget(body);
    auto* columns = new QHBoxLayout(m_columnsArea);
    columns->setContentsMargins(0, 0, 0, 0);
    const AppTheme& theme = AppTheme::light();
    // One entry is appended per board column in the same order, so rebuild can use a single index
    // for both lists.
    for (std::size_t i = 0; i < boardColumns().size(); ++i) {
        auto* scroll = new QScrollArea(m_columnsArea);
        // Lets the column widget follow the width of its scroll area instead of staying at its
        // size hint.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* column = new QWidget;
        auto* columnLayout = new QVBoxLayout(column);
        BoardColumnWidgets shown;
        shown.header = new QHBoxLayout;
        // The header and card layouts are nested in the column's layout, which is how rebuild
        // later finds the widget that owns their contents.
        columnLayout->addLayout(shown.header);
        shown.cards = new QVBoxLayout;
        shown.cards->setContentsMargins(0, 0, 0, 0);
        columnLayout->addLayout(shown.cards);
        shown.none = new QLabel(QStringLiteral("—"), column);
        shown.none->setAlignment(Qt::AlignCenter);
        shown.none->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText().name()));
        columnLayout->addWidget(shown.none);
        // Takes the spare height, so that a few cards stay at the top of a tall column.
        columnLayout->addStretch(1);
        scroll->setWidget(column);
        columns->addWidget(scroll, 1);
        // Copies only pointers and an empty facts list; the widgets belong to their Qt parents.
        m_columns << shown;
    }
    bodyLayout->addWidget(m_columnsArea, 1);
    QList<QWidget*> actions;
    m_receptionButton = newWorkOrderButton(m_context, this);
    if (m_receptionButton)
        actions << m_receptionButton;
    // The subtitle starts empty; rebuild writes it from the orders.
    m_scaffold = new PageScaffold(QStringLiteral("Atelier"), QString(), actions, body, this);
    layout->addWidget(m_scaffold);

    m_feed = workshopBoardProvider(m_context, this);
    connect(m_feed, &WorkOrdersFeed::changed, this, &WorkshopBoardPage::rebuild);
    // Fills the columns from what the feed holds now; later passes come from its signal.
    rebuild();
}

QString WorkshopBoardPage::subtitle() const
{
    return m_scaffold->subtitleLabel() ? m_scaffold->subtitleLabel()->text() : QString();
}

// isHidden() tells whether the label itself was hidden; isVisible() would also be false while the
// page is not on screen, and would lose the error.
QString WorkshopBoardPage::failureText() const { return m_failure->isHidden() ? QString() : m_failure->text(); }

// Runs in full on each change of the feed; the comparison with the stored facts is what spares the
// cards.
void WorkshopBoardPage::rebuild()
{
    m_columnTexts.clear();
    // A failed read shows in place of the columns.
    const bool failed = !m_feed->errorText().isEmpty();
    if (failed)
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_feed->errorText() } }));
    m_failure->setVisible(failed);
    m_columnsArea->setVisible(!failed);
    const std::vector<WorkOrderView>& orders = m_feed->orders();
    // One day for the subtitle and all the cards, so both judge lateness by the same date.
    const QString today = m_context.service<WorkshopService>().today();
    if (QLabel* subtitle = m_scaffold->subtitleLabel())
        subtitle->setText(boardSubtitle(orders, today));
    const AppSession* session = &m_context.requireSession();
    for (std::size_t c = 0; c < boardColumns().size(); ++c) {
        const BoardColumn& column = boardColumns()[c];
        BoardColumnWidgets& shown = m_columns[qsizetype(c)];
        // A nested layout reports the widget of its outermost layout, here the column inside the
        // scroll area, which becomes the parent of the new labels and cards.
        QWidget* owner = shown.cards->parentWidget();
        std::vector<CardFacts> wanted;
        for (const WorkOrderView& view : orders)
            if (view.order.status == column.status)
                wanted.push_back(cardFacts(view, today, session));

        const int count = int(wanted.size());
        // The header is cheap and is remade on each pass; only the cards are compared.
        clearLayout(shown.header);
        shown.header->addWidget(boldLabel(column.title, owner));  // as written in both languages
        shown.header->addWidget(new StatusChip(QString::number(count), QColor::fromRgba(workOrderColor(column.status)), owner));
        shown.header->addStretch(1);
        shown.none->setVisible(count == 0);

        // A card whose facts did not change stays as it is; a column whose orders changed, or
        // changed places, is drawn again.
        bool sameOrders = wanted.size() == shown.facts.size();
        // Stops at the first difference, and does not start when the sizes differ, which keeps the
        // index within both lists. Shown A, B, C and wanted A, C, B differ at index 1, so the
        // whole column is redrawn.
        for (std::size_t i = 0; sameOrders && i < wanted.size(); ++i)
            sameOrders = wanted[i].orderId == shown.facts[i].orderId;
        // Once the old cards are gone, the loop below appends the new ones in order and does not
        // look at the emptied facts.
        if (!sameOrders) {
            clearLayout(shown.cards);
            shown.facts.clear();
        }
        QStringList texts { column.title + QStringLiteral(" (%1)").arg(count) };
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            const CardFacts& facts = wanted[i];
            if (!sameOrders) {
                shown.cards->addWidget(buildCard(facts, owner));
            } else if (!(facts == shown.facts[i])) {
                // The layout holds nothing but cards, so position i is the card of fact i. takeAt
                // hands over the layout item but not the widget, so both have to be disposed of.
                QLayoutItem* old = shown.cards->takeAt(int(i));
                if (QWidget* widget = old->widget()) {
                    // Hidden at once because deleteLater waits for the event loop; the old card
                    // would otherwise remain painted over its replacement.
                    widget->hide();
                    widget->deleteLater();
                }
                delete old;
                // Put back at the same index, so the cards after it keep matching their facts.
                shown.cards->insertWidget(int(i), buildCard(facts, owner));
            }
            texts << facts.title + (facts.late ? QStringLiteral(" (en retard)") : QString());
        }
        // Kept for the next comparison, and moved only after the loop, which still reads from it.
        shown.facts = std::move(wanted);
        m_columnTexts << texts;
    }
}

// Gathers what a card displays as ready text. Anything new on a card needs a field here: a change
// left out of the facts would compare equal, and the old card would stay.
WorkshopBoardPage::CardFacts WorkshopBoardPage::cardFacts(const WorkOrderView& view, const QString& today, const AppSession* session)
{
    // The fields not set below keep their defaults: empty text and not late.
    CardFacts facts { .orderId = view.order.id };
    // An order without an asset is titled with the customer's name, which then appears on the
    // second line as well.
    facts.title = view.asset ? view.asset->label : view.customer.fullName;
    if (view.asset && view.asset->identifier)
        facts.identifier = *view.asset->identifier;
    facts.who = view.order.reference + QStringLiteral(" · ") + view.customer.fullName;
    facts.request = view.order.description;
    facts.late = view.isLate(today);
    // The first five characters are the day and month: 14/03/2025 becomes 14/03.
    if (view.order.expectedEndDate)
        facts.due = CalendarDay::display(*view.order.expectedEndDate).left(5);
    // 2 done of 5 gives "2/5"; an order without tasks keeps an empty text rather than "0/0".
    if (view.tasksTotal > 0)
        facts.tasks = QStringLiteral("%1/%2").arg(view.tasksDone).arg(view.tasksTotal);
    facts.technicians = view.technicians.join(QStringLiteral(", "));
    facts.amount = formatMoney(session, view.order.totalAmount);
    return facts;
}

QWidget* WorkshopBoardPage::buildCard(const CardFacts& facts, QWidget* owner)
{
    const AppTheme& theme = AppTheme::light();
    // The click may come long after the facts passed in were replaced, so the handler holds its
    // own copy of the id.
    const QString id = facts.orderId;
    auto* card = new OrderCard([this, id] { m_context.navigation().go(QStringLiteral("/workshop/order/") + id); }, owner);
    card->setProperty("orderId", id);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->addWidget(new CardTitleLine(facts.title, facts.identifier, card));
    auto* who = new QLabel(facts.who, card);
    who->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText().name()));
    cardLayout->addWidget(who);
    auto* request = new QLabel(facts.request, card);
    request->setWordWrap(true);
    // Room for two lines of text plus two pixels: a line spacing of 16 gives 34. A longer request
    // is cut off, so one order cannot stretch its column.
    request->setMaximumHeight(request->fontMetrics().lineSpacing() * 2 + 2);
    cardLayout->addWidget(request);
    auto* footer = new QHBoxLayout;
    // The stretch gives this line the spare width and leaves the amount at its natural size on the
    // right.
    footer->addWidget(new CardBottomLine(facts.due, facts.late, facts.tasks, facts.technicians, card), 1);
    footer->addWidget(boldLabel(facts.amount, card));
    cardLayout->addLayout(footer);
    return card;
}
