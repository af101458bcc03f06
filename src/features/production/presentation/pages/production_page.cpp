/*
 * Shows one status tab of production orders at a time, with a card above the list for missing
 * materials. watch() is the hub: it drops the current query and model, makes new ones for the
 * chosen tab and hooks the model's resets to rebuild(), which refreshes the row texts and then the
 * shortage card. The chosen tab lives in a file-level variable, so a page built later in the same
 * run starts on it. The order dialogs are modal and hand no rows back to the list; changes reach
 * it through the watched query.
 */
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
#include "shared/widgets/list_table.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/watched_table_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The tab chosen on this screen, kept while the application runs.
ProductionTab selectedTab = ProductionTab::open;

// Turns the std::logic_error of a missing session into a null pointer, so callers can build a
// reduced page instead of failing. Other exception types pass through.
const AppSession* sessionOf(AppContext& context)
{
    try {
        return &context.requireSession();
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

} // namespace

// The texts go to ProductionService::watchOrders as the filter of the list, so they must match the
// stored status values exactly. The open tab is the one that joins two statuses.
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
    // Reached only with a value outside the enum, which the cast from a tab index could produce.
    return {};
}

// Builds the widgets first and starts the query last, because watch() already writes to the list
// and, through rebuild(), to the shortage card.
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
    // Without a session or the right to create, m_newButton stays null, and code that uses it
    // later has to test for that.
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
    // The id selector keeps the border on the card itself, while the second rule colours the
    // labels inside it. The single arg() fills both %1 places with the same colour.
    m_shortages->setStyleSheet(QStringLiteral("#shortageCard { border: 1px solid %1; border-radius: 10px; } "
                                              "#shortageCard QLabel { color: %1; }")
                                   .arg(error));
    m_shortageLines = new QVBoxLayout(m_shortages);
    m_shortages->hide();
    bodyLayout->addWidget(m_shortages);
    // The labels must stay in the order of ProductionTab, since the index is cast to and from the
    // enum: index 1 is both the second label and ProductionTab::done.
    m_tabs = new SegmentedControl({ ::tr(QStringLiteral("En cours")), ::tr(QStringLiteral("Terminés")),
                                    ::tr(QStringLiteral("Annulés")) },
                                  static_cast<int>(selectedTab), body);
    connect(m_tabs, &SegmentedControl::selectedChanged, this, [this](int index) {
        // Stored before watch() runs, because watch() reads selectedTab to choose the statuses.
        selectedTab = static_cast<ProductionTab>(index);
        watch();
    });
    auto* tabRow = new QHBoxLayout;
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    bodyLayout->addLayout(tabRow);

    // The orders are painted lines of a list over the watched query (no widget per order).
    m_list = new ListTable(AppIconKind::clipboard, QStringLiteral("Aucun ordre de fabrication."), body);
    m_list->setObjectName(QStringLiteral("productionOrders"));
    // The callback reads m_model when a line is asked for, so it is set once and serves each model
    // that watch() creates.
    m_list->showCardLines([this](int row) { return lineOf(m_model->lineAt(row)); });
    // m_model is null after a watch that could not start, and the row is checked against the
    // present row count before it is used.
    connect(m_list, &ListTable::activated, this, [this](int row) {
        if (m_model && row >= 0 && row < m_model->rowCount())
            openOrder(m_model->lineAt(row).first.id);
    });
    bodyLayout->addWidget(m_list, 1);

    layout->addWidget(new PageScaffold(QStringLiteral("Production"),
                                       QStringLiteral("Ordres de fabrication, consommation des matières et coût de revient."),
                                       actions, body, this));
    // Has to come after the list and the shortage layout exist.
    watch();
}

// Replaces the query and model with those of the selected tab. The order of the teardown matters:
// the list lets go of the model, then the model is deleted, then the query that the model was
// built on. Both pointers are nulled so that a failure further down leaves no dangling pointer
// behind.
void ProductionPage::watch()
{
    m_list->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    delete m_query;
    m_query = nullptr;
    // Shared by two paths: an exception while the query is being set up, and a failure the model
    // reports later.
    const auto fail = [this](const QString& failure) {
        m_list->showFailure(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failure } }));
    };
    try {
        const AppSession& session = m_context.requireSession();
        m_query = m_context.service<ProductionService>().watchOrders(session.establishment.id,
                                                                      productionTabStatuses(selectedTab), this);
        // The single column gives the reference as plain text; the painted line comes from
        // lineOf().
        m_model = new WatchedTableModel<OrderListRow>(
            *m_query, { { ::tr(QStringLiteral("Ordre de fabrication")), [](const OrderListRow& row) { return row.first.reference; } } },
            &ProductionService::orderRowsOf, this);
    } catch (...) {
        fail(failureText(std::current_exception()));
        return;
    }
    m_model->onFailed(fail);
    m_list->setModel(m_model);
    // The connection ends with the model, so changing tabs needs no disconnect.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ProductionPage::rebuild);
    // Called once by hand, since a reset that took place before the connection would go unnoticed.
    rebuild();
}

const std::vector<OrderListRow>& ProductionPage::rows() const
{
    return linesOf(m_model);
}

// Builds the painted line of one order. rebuild() uses the same method for its texts, so
// rowTexts() and the painted list cannot drift apart.
CardLine ProductionPage::lineOf(const OrderListRow& row) const
{
    const auto& [order, product] = row;
    const ProductionStatusLook look = productionStatusLook(order.status);
    const QString today = CalendarDay::of(SystemClock().now().date());
    const bool done = order.status == ProductionStatus::done;
    // The comparison is strict and limited to open orders: one planned for today is not late, one
    // planned for yesterday is. Since today is text, this relies on the day format sorting in date
    // order.
    const bool late = ProductionStatus::isOpen(order.status) && order.plannedDay < today;
    CardLine line;
    line.avatar = CardLine::Avatar::icon;
    line.avatarIcon = AppIconKind::clipboard;
    line.avatarColor = look.color;
    line.title = order.reference + QStringLiteral(" — ") + product.name;
    // A done order shows what was produced; the others, cancelled ones included, show what was
    // planned.
    line.details = done ? ::tr(QStringLiteral("produit {a}"), { { QStringLiteral("a"), Qty::format(order.producedQuantity) } })
                        : ::tr(QStringLiteral("à produire {a}"), { { QStringLiteral("a"), Qty::format(order.plannedQuantity) } });
    line.details += QStringLiteral(" · ") + ::tr(QStringLiteral("prévu le ")) + CalendarDay::display(order.plannedDay);
    if (late) {
        line.details += ::tr(QStringLiteral(" (en retard)"));
        line.detailsColor = AppTheme::light().error();
    }
    if (done)
        line.amount = ::tr(QStringLiteral("{a} / unité"), { { QStringLiteral("a"), formatMoney(sessionOf(m_context), order.unitCost) } });
    line.chips.push_back({ ::tr(look.label), look.color });
    line.tappable = true;
    return line;
}

// Runs after each model reset and once at the end of watch(). The shortages are computed afresh
// here even though they do not depend on the selected tab.
void ProductionPage::rebuild()
{
    m_rowTexts.clear();
    for (const OrderListRow& row : rows()) {
        const CardLine line = lineOf(row);
        m_rowTexts << line.title + QStringLiteral(" | ") + line.details;
    }
    refreshShortages();
}

// Ends in one of three states: hidden when nothing is short, a list of shortages, or the reason of
// a failure unless the user has closed it.
void ProductionPage::refreshShortages()
{
    // The card's content is rebuilt as a whole from the new computation.
    if (QLayoutItem* item = m_shortageLines->takeAt(0)) {
        // takeAt() passes the item to the caller and the item does not own its widget, so both are
        // deleted. The header, close button and lines go with the content widget as its children.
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
        // From here on a failure is recognised by this text not being empty; entries stays empty
        // in that case.
        failure = guardedFailureText(std::current_exception());
    }
    // A success clears the dismissal. Failures in a row therefore stay hidden once closed, while a
    // failure after a success is shown again.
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
        // The handler hides the card and leaves its content in place, so the button is not
        // destroyed during its own click.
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
        // The last figure is the difference of the two before it: 5000 needed with 3200 available
        // formats 1800 as missing.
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
    // isVisibleTo() asks whether the card would show if the page did, so the texts can be read
    // before the page itself is on screen; isVisible() would be false then.
    return m_shortages->isVisibleTo(const_cast<ProductionPage*>(this)) ? m_shortageTexts : QStringList {};
}

bool ProductionPage::showsEmptyState() const
{
    return m_list->showsEmptyState();
}

// Blocks until the dialog closes. The list needs no refresh here because it follows its query.
void ProductionPage::openOrder(const QString& orderId)
{
    ProductionOrderDetailDialog dialog(m_context, orderId, window());
    dialog.exec();
}

void ProductionPage::newOrder()
{
    // exec() runs a nested event loop in which the page can be destroyed, so self is tested before
    // members are touched again.
    QPointer<ProductionPage> self(this);
    ProductionOrderDialog dialog(m_context, window());
    dialog.exec();
    // The new order's own dialog opens once the planning dialog has gone, with no notice left
    // where its buttons come.
    if (self && dialog.created())
        openOrder(dialog.created()->id);
    // The keyboard is back on the button that plans the next order.
    if (self && m_newButton)
        m_newButton->setFocus(Qt::OtherFocusReason);
}
