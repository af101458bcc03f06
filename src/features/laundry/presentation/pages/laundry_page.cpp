#include "features/laundry/presentation/pages/laundry_page.h"

#include "features/laundry/data/laundry_service.h"
#include "features/laundry/export/laundry_documents.h"
#include "features/laundry/presentation/widgets/laundry_chip.h"
#include "features/laundry/presentation/widgets/laundry_order_detail_dialog.h"
#include "features/laundry/presentation/widgets/laundry_order_dialog.h"
#include "features/messaging/whatsapp_button.h"
#include "features/printing/data/receipt_printer_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/session_money.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QList<LaundryTab> tabOrder { LaundryTab::open, LaundryTab::ready, LaundryTab::delivered, LaundryTab::cancelled };

// The round badge of a line: the status colour at 15 % behind its icon.
class StatusBadge final : public QWidget
{
public:
    StatusBadge(QColor color, AppIconKind icon, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
        , m_icon(icon)
    {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = m_color;
        tint.setAlphaF(0.15);
        painter.setBrush(tint);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(rect());
        paintAppIcon(painter, QRectF(rect()).adjusted(8, 8, -8, -8), m_icon, m_color);
    }

private:
    QColor m_color;
    AppIconKind m_icon;
};

// One deposit of the list; a click opens it.
class DepositLine final : public QFrame
{
public:
    DepositLine(std::function<void()> open, QWidget* parent)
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

LaundryPage::LaundryPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_filter(context.service<LaundryFilter>())
{
    setObjectName(QStringLiteral("laundryPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AppSession* session = m_context.currentSession();
    QList<QWidget*> actions;
    if (session && session->can(QStringLiteral("laundry.create"))) {
        m_newButton = new QPushButton(::tr(QStringLiteral("Nouveau dépôt")));
        m_newButton->setObjectName(QStringLiteral("newDepositButton"));
        m_newButton->setProperty("variant", "filled");
        m_newButton->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
        connect(m_newButton, &QPushButton::clicked, this, &LaundryPage::newDeposit);
        actions << m_newButton;
    }

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(12);
    // The tab labels are shown as they stand, untranslated.
    QStringList labels;
    for (LaundryTab tab : tabOrder)
        labels << laundryTabLabel(tab);
    m_tabs = new SegmentedControl(labels, static_cast<int>(tabOrder.indexOf(m_filter.tab())), body);
    connect(m_tabs, &SegmentedControl::selectedChanged, this, [this](int index) { m_filter.setTab(tabOrder.at(index)); });
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("laundrySearch"));
    m_search->setPlaceholderText(::tr(QStringLiteral("Référence, client, téléphone ou étiquette scannée…")));
    m_search->addAction(appIcon(AppIconKind::search, AppTheme::light().secondaryText()), QLineEdit::LeadingPosition);
    m_clear = new QToolButton(body);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setIcon(appIcon(AppIconKind::close, AppTheme::light().secondaryText()));
    m_clear->setToolTip(::tr(QStringLiteral("Effacer")));
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_filter.setSearch(text); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { openTag(m_search->text()); });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        m_filter.setSearch(QString());
    });
    auto* row = new QHBoxLayout;
    row->addWidget(m_tabs);
    row->addWidget(m_search, 1);
    row->addWidget(m_clear);
    bodyLayout->addLayout(row);

    m_stack = new QStackedWidget(body);
    auto* loading = new QProgressBar(m_stack);
    loading->setRange(0, 0);
    loading->setTextVisible(false);
    m_failure = new QLabel(m_stack);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_empty = new EmptyState(AppIconKind::washingMachine, QStringLiteral("Aucun dépôt."), nullptr, m_stack);
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QFrame;
    m_list->setProperty("role", "card");
    m_listLayout = new QVBoxLayout(m_list);
    scroll->setWidget(m_list);
    m_stack->addWidget(loading);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(scroll);
    bodyLayout->addWidget(m_stack, 1);

    layout->addWidget(new PageScaffold(QStringLiteral("Pressing"),
                                       QStringLiteral("Dépôts, étiquettes, suivi du traitement et retrait."), actions, body,
                                       this));
    connect(&m_filter, &LaundryFilter::changed, this, &LaundryPage::watch);
    watch();
}

void LaundryPage::watch()
{
    m_clear->setVisible(!m_filter.search().isEmpty());
    const int tabIndex = static_cast<int>(tabOrder.indexOf(m_filter.tab()));
    if (m_tabs->selected() != tabIndex)
        m_tabs->setSelected(tabIndex);
    delete m_query;
    m_query = nullptr;
    try {
        const AppSession& session = m_context.requireSession();
        m_query = m_context.service<LaundryService>().watchOrders(session.establishment.id, m_filter.search(),
                                                                  m_filter.statuses(), this);
        connect(m_query, &WatchedQuery::resultsChanged, this, &LaundryPage::rebuild);
        connect(m_query, &WatchedQuery::failed, this, [this] {
            m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_query->errorText() } }));
            m_stack->setCurrentWidget(m_failure);
        });
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), ::failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    rebuild();
}

void LaundryPage::rebuild()
{
    try {
        m_views = m_context.service<LaundryService>().ordersOf(*m_query);
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), ::failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_rowTexts.clear();
    m_late.clear();
    const QString today = CalendarDay::of(SystemClock().now());
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame(m_list);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().outline().name()));
            m_listLayout->addWidget(divider);
        }
        m_listLayout->addWidget(lineOf(m_views[i], today));
    }
    m_listLayout->addStretch(1);
    m_stack->setCurrentWidget(m_views.empty() ? m_empty : m_stack->widget(3));
}

QWidget* LaundryPage::lineOf(const LaundryOrderView& view, const QString& today)
{
    const LaundryOrder& order = view.order;
    const AppSession* session = m_context.currentSession();
    const bool late = LaundryStatus::isLate(order.status, order.promisedDay, today);
    const QString id = order.id;
    auto* line = new DepositLine([this, id] { openOrder(id); }, m_list);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(4, 4, 4, 4);
    const LaundryLook look = laundryStatusLook(order.status);
    layout->addWidget(new StatusBadge(
        look.color, order.deliveryMode == DeliveryMode::delivery ? AppIconKind::truck : AppIconKind::washingMachine, line));

    auto* texts = new QVBoxLayout;
    const QString title = order.reference + QStringLiteral(" — ") + view.customer.fullName;
    texts->addWidget(new QLabel(title, line));
    // Only " (en retard)" is translated; the other words stand as they are.
    QStringList parts { QString::number(view.items.size()) + QStringLiteral(" pièce(s), ") + QString::number(view.readyCount())
                        + QStringLiteral(" prête(s)") };
    parts << QStringLiteral("retrait ") + CalendarDay::display(order.promisedDay)
                 + (late ? ::tr(QStringLiteral(" (en retard)")) : QString());
    if (view.customer.phone && !view.customer.phone->isEmpty())
        parts << *view.customer.phone;
    const QString subtitle = parts.join(QStringLiteral(" · "));
    auto* subtitleLabel = new QLabel(subtitle, line);
    const AppTheme theme = AppTheme::light();
    subtitleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(late ? theme.error().name() : theme.secondaryText().name()));
    texts->addWidget(subtitleLabel);
    layout->addLayout(texts, 1);

    QStringList shown { title, subtitle };
    const qint64 due = view.balanceDue();
    if (view.sale && due > 0 && order.status != LaundryStatus::cancelled) {
        auto* rest = new QLabel(::tr(QStringLiteral("Reste {a}"), { { QStringLiteral("a"), formatMoney(session, due) } }), line);
        QFont semiBold = rest->font();
        semiBold.setWeight(QFont::DemiBold);
        rest->setFont(semiBold);
        rest->setStyleSheet(QStringLiteral("color: #FF5722;"));
        layout->addWidget(rest);
        shown << rest->text();
    }
    auto* total = new QLabel(formatMoney(session, order.totalAmount), line);
    QFont bold = total->font();
    bold.setBold(true);
    total->setFont(bold);
    layout->addWidget(total);
    shown << total->text();
    if (order.status == LaundryStatus::ready) {
        const QString name = view.customer.fullName;
        const QString reference = order.reference;
        layout->addWidget(new WhatsAppButton(
            m_context, MessageKind::orderReady, view.customer.phone,
            [name, reference, due, session] {
                const QString rest = due >= 1 ? ::tr(QStringLiteral(" Reste à payer : {a}."),
                                                     { { QStringLiteral("a"), formatMoney(session, due) } })
                                              : QString();
                return MessageVariables { { QStringLiteral("client"), name }, { QStringLiteral("numero"), reference },
                                          { QStringLiteral("detail"), QStringLiteral("linge") },
                                          { QStringLiteral("reste_txt"), rest } };
            },
            ::tr(QStringLiteral("Prévenir le client (WhatsApp / SMS)")), line));
    } else {
        layout->addSpacing(12);
    }
    layout->addWidget(laundryChip(order.status, line));
    m_rowTexts << shown.join(QStringLiteral(" | "));
    m_late << late;
    return line;
}

bool LaundryPage::showsEmptyState() const { return m_stack->currentWidget() == m_empty; }

QString LaundryPage::failureText() const { return m_stack->currentWidget() == m_failure ? m_failure->text() : QString(); }

void LaundryPage::openTag(const QString& text)
{
    std::optional<LaundryItem> piece;
    try {
        piece = m_context.service<LaundryService>().findTag(m_context.requireSession().establishment.id, text);
    } catch (...) {
        return;
    }
    if (piece)
        openOrder(piece->orderId);
}

void LaundryPage::openOrder(const QString& orderId)
{
    LaundryOrderDetailDialog dialog(m_context, orderId, this);
    dialog.exec();
}

void LaundryPage::newDeposit()
{
    QPointer<LaundryPage> self(this);
    const std::optional<LaundryOrder> created = LaundryOrderDialog::take(m_context, this);
    if (!created || !self)
        return;
    try {
        const AppSession& session = m_context.requireSession();
        const PrinterConfig labels = m_context.service<ReceiptPrinterService>().current(session, PrinterRole::labels);
        const bool printer = labels.connection == PrinterConnection::windows || labels.connection == PrinterConnection::network;
        if (printer && labels.autoPrint) {
            const std::optional<LaundryOrderView> view =
                m_context.service<LaundryService>().orderView(session.establishment.id, created->id);
            if (view && self)
                printLaundryLabels(this, m_context, *view);
        }
    } catch (...) {
        // A printer setting that cannot be read prints nothing; the tags stay in the detail.
    }
    if (self)
        openOrder(created->id);
}
