#include "features/workshop/presentation/pages/workshop_board_page.h"

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/domain/work_order_screen_rules.h"
#include "features/workshop/presentation/widgets/work_order_dialog.h"
#include "features/workshop/presentation/workshop_providers.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "shared/widgets/app_icons.h"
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

const QColor lateColor = QColor::fromRgba(0xFFF2231F);

// One order's card; a click opens it.
class OrderCard final : public QFrame
{
public:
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
        if (event->button() == Qt::LeftButton)
            m_open();
    }

private:
    std::function<void()> m_open;
};

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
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
    m_failure->hide();
    bodyLayout->addWidget(m_failure);
    auto* columns = new QHBoxLayout;
    for (std::size_t i = 0; i < boardColumns().size(); ++i) {
        auto* scroll = new QScrollArea(body);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* column = new QWidget;
        auto* columnLayout = new QVBoxLayout(column);
        scroll->setWidget(column);
        columns->addWidget(scroll, 1);
        m_columns << columnLayout;
    }
    bodyLayout->addLayout(columns, 1);
    QList<QWidget*> actions;
    m_receptionButton = newWorkOrderButton(m_context, this);
    if (m_receptionButton)
        actions << m_receptionButton;
    m_scaffold = new PageScaffold(QStringLiteral("Atelier"), QString(), actions, body, this);
    layout->addWidget(m_scaffold);

    m_feed = workshopBoardProvider(m_context, this);
    connect(m_feed, &WorkOrdersFeed::changed, this, &WorkshopBoardPage::rebuild);
    rebuild();
}

QString WorkshopBoardPage::subtitle() const
{
    return m_scaffold->subtitleLabel() ? m_scaffold->subtitleLabel()->text() : QString();
}

void WorkshopBoardPage::rebuild()
{
    m_columnTexts.clear();
    if (!m_feed->errorText().isEmpty()) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_feed->errorText() } }));
        m_failure->show();
    } else {
        m_failure->hide();
    }
    const std::vector<WorkOrderView>& orders = m_feed->orders();
    const QString today = m_context.service<WorkshopService>().today();
    if (QLabel* subtitle = m_scaffold->subtitleLabel())
        subtitle->setText(boardSubtitle(orders, today));
    const AppSession* session = &m_context.requireSession();
    const AppTheme& theme = AppTheme::light();
    for (std::size_t c = 0; c < boardColumns().size(); ++c) {
        const BoardColumn& column = boardColumns()[c];
        QVBoxLayout* layout = m_columns[qsizetype(c)];
        clear(layout);
        QWidget* owner = layout->parentWidget();
        const QColor color = QColor::fromRgba(workOrderColor(column.status));
        int count = 0;
        for (const WorkOrderView& view : orders)
            count += view.order.status == column.status ? 1 : 0;
        auto* header = new QHBoxLayout;
        header->addWidget(boldLabel(::tr(column.title), owner));
        header->addWidget(new StatusChip(QString::number(count), color, owner));
        header->addStretch(1);
        layout->addLayout(header);
        QStringList texts { ::tr(column.title) + QStringLiteral(" (%1)").arg(count) };
        for (const WorkOrderView& view : orders) {
            if (view.order.status != column.status)
                continue;
            const QString id = view.order.id;
            auto* card = new OrderCard([this, id] { m_context.navigation().go(QStringLiteral("/workshop/order/") + id); }, owner);
            auto* cardLayout = new QVBoxLayout(card);
            QString title = view.asset ? view.asset->label : view.customer.fullName;
            if (view.asset && view.asset->identifier)
                title += QStringLiteral(" [") + *view.asset->identifier + QStringLiteral("]");
            cardLayout->addWidget(boldLabel(title, card));
            auto* who = new QLabel(view.order.reference + QStringLiteral(" · ") + view.customer.fullName, card);
            who->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText().name()));
            cardLayout->addWidget(who);
            auto* request = new QLabel(view.order.description, card);
            request->setWordWrap(true);
            request->setMaximumHeight(request->fontMetrics().lineSpacing() * 2 + 2);
            cardLayout->addWidget(request);
            QStringList bottom;
            const bool late = view.isLate(today);
            if (view.order.expectedEndDate)
                bottom << CalendarDay::display(*view.order.expectedEndDate).left(5);
            if (view.tasksTotal > 0)
                bottom << QStringLiteral("%1/%2").arg(view.tasksDone).arg(view.tasksTotal);
            if (!view.technicians.isEmpty())
                bottom << view.technicians.join(QStringLiteral(", "));
            auto* footer = new QHBoxLayout;
            auto* facts = new QLabel(bottom.join(QStringLiteral("  ")), card);
            if (late)
                facts->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(lateColor.name()));
            footer->addWidget(facts, 1);
            footer->addWidget(boldLabel(formatMoney(session, view.order.totalAmount), card));
            cardLayout->addLayout(footer);
            layout->addWidget(card);
            texts << title + (late ? QStringLiteral(" (en retard)") : QString());
        }
        if (count == 0) {
            auto* none = new QLabel(QStringLiteral("—"), owner);
            none->setAlignment(Qt::AlignCenter);
            none->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText().name()));
            layout->addWidget(none);
        }
        layout->addStretch(1);
        m_columnTexts << texts;
    }
}
