/*
 * Shows either a table of orders or one message in a stacked widget, fed by a list tied to the
 * current search text and filter. Typing, or picking another chip, goes through query, which drops
 * the old feed, asks for a new one and draws at once; later changes in that feed come back through
 * redraw. redraw writes the rows and the list of order ids together, so that row n of the table
 * and entry n of the ids are the same order. The click on a row depends on that pairing to build
 * its route.
 */
#include "features/workshop/presentation/pages/work_orders_page.h"

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/domain/work_order_screen_rules.h"
#include "features/workshop/presentation/widgets/work_order_dialog.h"
#include "features/workshop/presentation/widgets/list_table.h"
#include "features/workshop/presentation/workshop_providers.h"

#include "core/i18n/app_language.h"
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

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

WorkOrdersPage::WorkOrdersPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("workOrdersPage"));
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* controls = new QHBoxLayout;
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("orderSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(appIcon(AppIconKind::search, AppTheme::light().secondaryText()), QLineEdit::LeadingPosition);
    // The leading :: picks the free translation function; a plain tr inside a QObject class would
    // find the class's own static one.
    m_search->setPlaceholderText(::tr(QStringLiteral("N°, client, téléphone, véhicule, immatriculation")));
    controls->addWidget(m_search, 1);
    for (const auto& [key, label] : workOrderFilters()) {
        auto* chip = new QPushButton(label, body);  // shown as written in both languages
        chip->setCheckable(true);
        // The member initializer sets the filter to "all", so the chip with that key starts
        // checked without a click.
        chip->setChecked(key == m_filter);
        chip->setProperty("filterKey", key);
        // The click handler outlives this loop, so it keeps its own copy of the key.
        const QString chosen = key;
        connect(chip, &QPushButton::clicked, this, [this, chosen] { chooseFilter(chosen); });
        controls->addWidget(chip);
        m_chips << chip;
    }
    bodyLayout->addLayout(controls);
    m_stack = new QStackedWidget(body);
    m_message = new QLabel(m_stack);
    m_message->setAlignment(Qt::AlignCenter);
    m_table = new QTableWidget(m_stack);
    setUpListTable(m_table, { QStringLiteral("N°"), ::tr(QStringLiteral("Reçu le")), ::tr(QStringLiteral("Client")),
                                         ::tr(QStringLiteral("Véhicule")), ::tr(QStringLiteral("Demande")),
                                         ::tr(QStringLiteral("Prévu")), ::tr(QStringLiteral("Montant")),
                                         ::tr(QStringLiteral("Statut")) });
    // The number, the days, the amount and the status whole; the customer, the vehicle and the
    // request share what is left.
    QHeaderView* header = m_table->horizontalHeader();
    // A stretched last section overrides its resize mode, so the status column would not keep to
    // its contents with this left on.
    header->setStretchLastSection(false);
    for (const int column : { 0, 1, 5, 6, 7 })
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    for (const int column : { 2, 3, 4 })
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    m_stack->addWidget(m_message);
    m_stack->addWidget(m_table);
    bodyLayout->addWidget(m_stack, 1);

    QList<QWidget*> actions;
    // Null when the button is not offered; it is then left out of the scaffold's actions.
    m_reception = newWorkOrderButton(context, this);
    if (m_reception)
        actions << m_reception;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Ordres de travail"), std::nullopt, actions, body, this));

    connect(m_search, &QLineEdit::textChanged, this, &WorkOrdersPage::query);
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) {
        // The row indexes the ids filled by the latest redraw; a row beyond them opens nothing.
        if (row >= 0 && row < m_ids.size())
            m_context.navigation().go(QStringLiteral("/workshop/order/") + m_ids[row]);
    });
    // Comes last, because redraw writes to the message, the table and the stack created above.
    query();
}

void WorkOrdersPage::chooseFilter(const QString& key)
{
    // Runs even when the filter stays the same: a click on the checked chip makes Qt uncheck it
    // first. With "all" chosen, clicking "all" again turns it off, this loop turns it back on, and
    // no new list is asked for.
    for (QPushButton* chip : m_chips)
        chip->setChecked(chip->property("filterKey").toString() == key);
    if (key == m_filter)
        return;
    m_filter = key;
    query();
}

void WorkOrdersPage::query()
{
    // The list of the earlier text or filter goes with its feed: it can no longer land here.
    delete m_feed;
    // The page is the feed's parent, so the last feed goes with the page; the earlier ones are
    // deleted above.
    m_feed = workOrdersProvider(m_context, m_search->text(), m_filter, this);
    connect(m_feed, &WorkOrdersFeed::changed, this, &WorkOrdersPage::redraw);
    // Draws what the new feed holds already, so rows of the previous search do not stay up until
    // its first signal.
    redraw();
}

void WorkOrdersPage::redraw()
{
    // Emptied before the early returns below, so no ids remain while a message is shown.
    m_ids.clear();
    const std::vector<WorkOrderView>& orders = m_feed->orders();
    // Tested before the empty list, so that a failed read is not announced as "no orders".
    if (!m_feed->errorText().isEmpty()) {
        m_message->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_feed->errorText() } }));
        m_stack->setCurrentWidget(m_message);
        return;
    }
    if (orders.empty()) {
        m_message->setText(::tr(QStringLiteral("Aucun ordre de travail.")));
        m_stack->setCurrentWidget(m_message);
        return;
    }
    const QLocale locale(I18n::localeName());
    // Read once, so that all the rows are judged late or not against the same day.
    const QString today = m_context.service<WorkshopService>().today();
    const AppSession* session = m_context.currentSession();
    // Adds or drops rows at the end; those kept have their items replaced one by one below, and
    // the table deletes the items it replaces.
    m_table->setRowCount(int(orders.size()));
    for (int row = 0; row < int(orders.size()); ++row) {
        const WorkOrderView& view = orders[std::size_t(row)];
        m_ids << view.order.id;
        const auto cell = [&](int column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            m_table->setItem(row, column, item);
            return item;
        };
        cell(0, view.order.reference);
        // The local day can differ from the stored one: 23:30 UTC on 3 March reads 04/03 on a
        // machine one hour ahead.
        cell(1, locale.toString(view.order.receivedAt.toLocalTime().date(), QStringLiteral("dd/MM/yyyy")));
        cell(2, view.customer.fullName);
        cell(3, view.asset ? assetDisplay(*view.asset) : QStringLiteral("—"));
        cell(4, view.order.description);
        QTableWidgetItem* due = cell(5, view.order.expectedEndDate ? CalendarDay::display(*view.order.expectedEndDate) : QStringLiteral("—"));
        if (view.isLate(today)) {
            due->setForeground(QColor::fromRgba(0xFFF2231F));
            QFont font = due->font();
            font.setBold(true);
            due->setFont(font);
        }
        QTableWidgetItem* amount = cell(6, formatMoney(session, listedAmount(view)));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The chip shows the status; its cell keeps the text for reading only, not painted under it.
        QTableWidgetItem* status = cell(7, QString());
        status->setData(Qt::AccessibleTextRole, ::tr(workOrderLook(view.order.status).label));
        // The table owns the chip and drops the one set earlier on the same cell.
        m_table->setCellWidget(row, 7, workOrderChip(view.order.status));
    }
    m_stack->setCurrentWidget(m_table);
}

QStringList WorkOrdersPage::rowTexts() const
{
    // The visible page decides, since the table keeps its old rows while a message covers it.
    if (m_stack->currentWidget() == m_message)
        return { m_message->text() };
    return listTableRows(*m_table);
}
