#include "features/production/presentation/pages/production_page.h"

#include "features/production/presentation/widgets/production_chip.h"
#include "features/production/presentation/widgets/production_order_dialogs.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "core/utils/quantity.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/session_money.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The tab chosen on this screen, kept while the application runs.
ProductionTab selectedTab = ProductionTab::open;

const AppSession* sessionOf(AppContext& context)
{
    try {
        return &context.requireSession();
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

// A round mark tinted with the status colour.
class StatusDot final : public QWidget
{
public:
    StatusDot(QColor color, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = m_color;
        tint.setAlpha(40);
        painter.setBrush(tint);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(rect());
        painter.setBrush(m_color);
        painter.drawEllipse(rect().adjusted(9, 9, -9, -9));
    }

private:
    QColor m_color;
};

// One order of the list; a click opens it.
class OrderRow final : public QFrame
{
public:
    OrderRow(std::function<void()> open, QWidget* parent)
        : QFrame(parent)
        , m_open(std::move(open))
    {
        setCursor(Qt::PointingHandCursor);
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

} // namespace

QStringList productionTabStatuses(ProductionTab tab)
{
    switch (tab) {
    case ProductionTab::open:
        return { QStringLiteral("planned"), QStringLiteral("in_progress") };
    case ProductionTab::done:
        return { QStringLiteral("done") };
    case ProductionTab::cancelled:
        return { QStringLiteral("cancelled") };
    }
    return {};
}

ProductionPage::ProductionPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("productionPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AppSession* session = sessionOf(m_context);
    auto* boms = new QPushButton(::tr(QStringLiteral("Nomenclatures")));
    boms->setIcon(appIcon(AppIconKind::boxTree, AppTheme::light().primary()));
    connect(boms, &QPushButton::clicked, this, [this] { m_context.navigation().go(QStringLiteral("/production/boms")); });
    QList<QWidget*> actions { boms };
    if (session && session->can(QStringLiteral("production.create"))) {
        m_newButton = new QPushButton(::tr(QStringLiteral("Ordre de fabrication")));
        m_newButton->setObjectName(QStringLiteral("newProductionOrder"));
        m_newButton->setProperty("variant", "filled");
        m_newButton->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        connect(m_newButton, &QPushButton::clicked, this, &ProductionPage::newOrder);
        actions << m_newButton;
    }

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(12);
    m_shortages = new QFrame(body);
    m_shortages->setObjectName(QStringLiteral("shortageCard"));
    const QString error = AppTheme::light().error().name();
    m_shortages->setStyleSheet(QStringLiteral("#shortageCard { border: 1px solid %1; border-radius: 10px; } "
                                              "#shortageCard QLabel { color: %1; }")
                                   .arg(error));
    m_shortageLines = new QVBoxLayout(m_shortages);
    m_shortages->hide();
    bodyLayout->addWidget(m_shortages);
    m_tabs = new SegmentedControl({ ::tr(QStringLiteral("En cours")), ::tr(QStringLiteral("Terminés")),
                                    ::tr(QStringLiteral("Annulés")) },
                                  static_cast<int>(selectedTab), body);
    connect(m_tabs, &SegmentedControl::selectedChanged, this, [this](int index) {
        selectedTab = static_cast<ProductionTab>(index);
        watch();
    });
    auto* tabRow = new QHBoxLayout;
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    bodyLayout->addLayout(tabRow);

    m_stack = new QStackedWidget(body);
    m_failure = new QLabel(m_stack);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_empty = new EmptyState(AppIconKind::clipboard, QStringLiteral("Aucun ordre de fabrication."), nullptr, m_stack);
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QFrame;
    m_list->setProperty("role", "card");
    m_listLayout = new QVBoxLayout(m_list);
    scroll->setWidget(m_list);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(scroll);
    bodyLayout->addWidget(m_stack, 1);

    layout->addWidget(new PageScaffold(QStringLiteral("Production"),
                                       QStringLiteral("Ordres de fabrication, consommation des matières et coût de revient."),
                                       actions, body, this));
    watch();
}

void ProductionPage::watch()
{
    delete m_query;
    m_query = nullptr;
    try {
        const AppSession& session = m_context.requireSession();
        m_query = m_context.service<ProductionService>().watchOrders(session.establishment.id,
                                                                      productionTabStatuses(selectedTab), this);
        connect(m_query, &WatchedQuery::resultsChanged, this, &ProductionPage::rebuild);
        connect(m_query, &WatchedQuery::failed, this, [this] {
            m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_query->errorText() } }));
            m_stack->setCurrentWidget(m_failure);
        });
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    rebuild();
}

void ProductionPage::rebuild()
{
    m_rows = ProductionService::orderRowsOf(*m_query);
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_rowTexts.clear();
    const AppSession* session = sessionOf(m_context);
    const QString today = CalendarDay::of(SystemClock().now().date());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const auto& [order, product] = m_rows[i];
        if (i > 0) {
            auto* divider = new QFrame(m_list);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().outline().name()));
            m_listLayout->addWidget(divider);
        }
        const QString id = order.id;
        auto* row = new OrderRow([this, id] { openOrder(id); }, m_list);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(new StatusDot(productionStatusLook(order.status).color, row));
        auto* texts = new QVBoxLayout;
        const QString title = order.reference + QStringLiteral(" — ") + product.name;
        auto* titleLabel = new QLabel(title, row);
        texts->addWidget(titleLabel);
        const bool done = order.status == ProductionStatus::done;
        const bool late = ProductionStatus::isOpen(order.status) && order.plannedDay < today;
        QString subtitle = done ? ::tr(QStringLiteral("produit {a}"), { { QStringLiteral("a"), Qty::format(order.producedQuantity) } })
                                : ::tr(QStringLiteral("à produire {a}"), { { QStringLiteral("a"), Qty::format(order.plannedQuantity) } });
        subtitle += QStringLiteral(" · ") + ::tr(QStringLiteral("prévu le ")) + CalendarDay::display(order.plannedDay);
        if (late)
            subtitle += ::tr(QStringLiteral(" (en retard)"));
        auto* subtitleLabel = new QLabel(subtitle, row);
        subtitleLabel->setStyleSheet(QStringLiteral("color: %1;")
                                         .arg(late ? AppTheme::light().error().name() : AppTheme::light().secondaryText().name()));
        texts->addWidget(subtitleLabel);
        layout->addLayout(texts, 1);
        if (done) {
            auto* cost = new QLabel(::tr(QStringLiteral("{a} / unité"), { { QStringLiteral("a"), formatMoney(session, order.unitCost) } }), row);
            QFont bold = cost->font();
            bold.setBold(true);
            cost->setFont(bold);
            layout->addWidget(cost);
        }
        layout->addWidget(productionChip(order.status, row));
        m_listLayout->addWidget(row);
        m_rowTexts << title + QStringLiteral(" | ") + subtitle;
    }
    m_listLayout->addStretch(1);
    m_stack->setCurrentWidget(m_rows.empty() ? m_empty : m_stack->widget(2));
    refreshShortages();
}

void ProductionPage::refreshShortages()
{
    // The card's content is rebuilt as a whole from the new computation.
    if (QLayoutItem* item = m_shortageLines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* content = new QWidget(m_shortages);
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    m_shortageLines->addWidget(content);
    m_shortageTexts.clear();
    std::vector<ShortageEntry> entries;
    QString failure;
    try {
        entries = m_context.service<ProductionService>().shortages(m_context.requireSession().establishment.id);
    } catch (...) {
        failure = guardedFailureText(std::current_exception());
    }
    if (failure.isEmpty())
        m_shortageDismissed = false;
    if ((failure.isEmpty() && entries.empty()) || (!failure.isEmpty() && m_shortageDismissed)) {
        m_shortages->hide();
        return;
    }
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(::tr(QStringLiteral("Matières à réapprovisionner pour les ordres ouverts")), content);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title, 1);
    if (!failure.isEmpty()) {
        // A failed computation shows its reason instead of stale figures, and can be put away.
        auto* close = new QToolButton(content);
        close->setObjectName(QStringLiteral("shortageClose"));
        close->setToolTip(::tr(QStringLiteral("Fermer")));
        close->setIcon(appIcon(AppIconKind::close, AppTheme::light().error()));
        connect(close, &QToolButton::clicked, this, [this] {
            m_shortageDismissed = true;
            m_shortages->hide();
        });
        header->addWidget(close);
    }
    lines->addLayout(header);
    if (!failure.isEmpty()) {
        lines->addWidget(new QLabel(failure, content));
        m_shortageTexts << failure;
    }
    for (const ShortageEntry& entry : entries) {
        const QString text = ::tr(QStringLiteral("{a} : besoin {b}, en stock {c}, manque {d}"),
                                  { { QStringLiteral("a"), entry.component.name },
                                    { QStringLiteral("b"), Qty::format(entry.needed) },
                                    { QStringLiteral("c"), Qty::format(entry.available) },
                                    { QStringLiteral("d"), Qty::format(entry.needed - entry.available) } });
        lines->addWidget(new QLabel(text, content));
        m_shortageTexts << text;
    }
    m_shortages->show();
}

QStringList ProductionPage::shortageTexts() const
{
    return m_shortages->isVisibleTo(const_cast<ProductionPage*>(this)) ? m_shortageTexts : QStringList {};
}

bool ProductionPage::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

void ProductionPage::openOrder(const QString& orderId)
{
    ProductionOrderDetailDialog dialog(m_context, orderId, window());
    dialog.exec();
}

void ProductionPage::newOrder()
{
    QPointer<ProductionPage> self(this);
    ProductionOrderDialog dialog(m_context, window());
    dialog.exec();
    if (self && dialog.created())
        openOrder(dialog.created()->id);
}
