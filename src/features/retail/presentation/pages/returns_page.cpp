/*
 * Builds a table page over a watched query of returns and swaps that query whenever another period
 * is picked. The constructor lays out the widgets, then watchList creates the query and its model,
 * and changes in the row count lead to showHeading, which sums the rows the model holds. m_days is
 * the filter; sinceOf turns it into the lower bound given to the service. The query and its model
 * are replaced together, and the table must let go of the model first.
 */
#include "features/retail/presentation/pages/returns_page.h"

#include "features/retail/data/return_service.h"
#include "features/retail/presentation/widgets/return_dialog.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/list_panel.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/watched_table_model.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace {

// The order must match the columns built in watchList: reasonColumn and userColumn index both that
// vector and the header sections. A column added in one place only would move the tool tip and the
// fixed width onto a neighbour.
enum Column { numberColumn, dateColumn, saleColumn, customerColumn, reasonColumn, amountColumn, refundedColumn, userColumn };

// Indexed by the position of the chosen segment, so the order follows the labels of the period
// control. 0 means no lower bound.
constexpr int periods[] = { 1, 30, 0 };

} // namespace

ReturnsPage::ReturnsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("returnsPage"));
    const AppSession& session = m_context.requireSession();

    QList<QWidget*> actions;
    // The starting index 1 has to agree with the initial m_days of 30. The signal is connected
    // after construction, so the first list comes from the call at the end of the constructor.
    m_period = new SegmentedControl({ ::tr(QStringLiteral("Aujourd'hui")), ::tr(QStringLiteral("30 jours")),
                                      ::tr(QStringLiteral("Tout")) },
                                    1);
    m_period->setObjectName(QStringLiteral("returnsPeriod"));
    connect(m_period, &SegmentedControl::selectedChanged, this, [this](int index) {
        m_days = periods[index];
        watchList();
    });
    actions << m_period;
    // The right is read once, here: a session change does not add or remove the button on a page
    // already built.
    if (session.can(QStringLiteral("retail.validate"))) {
        auto* create = new QPushButton(::tr(QStringLiteral("Nouveau retour")));
        create->setObjectName(QStringLiteral("newReturnButton"));
        create->setProperty("variant", "filled");
        create->setIcon(appIcon(AppIconKind::returnForm, Qt::white));
        // The dialog's result is dropped on purpose: a recorded return reaches the table through
        // the watched query.
        connect(create, &QPushButton::clicked, this, [this] { showReturnDialog(m_context, this); });
        actions << create;
    }

    auto* body = new ListPanel(AppIconKind::returnForm, QStringLiteral("Aucun retour sur la période."));
    body->setSpacing(12);
    m_heading = new QLabel(body);
    m_heading->setObjectName(QStringLiteral("returnsHeading"));
    m_heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    body->addRow(m_heading);

    m_list = body->list();
    m_list->setObjectName(QStringLiteral("returnsCard"));
    m_list->emptyState()->setObjectName(QStringLiteral("returnsEmpty"));
    m_list->failureLabel()->setObjectName(QStringLiteral("returnsFailure"));
    QTableView* table = m_list->view();
    table->setObjectName(QStringLiteral("returnsTable"));
    table->setTextElideMode(Qt::ElideRight);
    connect(m_list, &ListTable::activated, this, &ReturnsPage::openDetail);
    connect(m_list, &ListTable::rowCountChanged, this, &ReturnsPage::showHeading);

    auto* scaffold = new PageScaffold(QStringLiteral("Retours clients"),
                                      QStringLiteral("Articles rendus : remboursement ou déduction du reste dû, remise en stock."),
                                      actions, body, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);
    // watchList writes to m_list and m_heading, so it has to run after both are set.
    watchList();
}

// Today counts as one of the days: 30 on 30 June goes back 29 days, to 1 June at 00:00, and 1
// gives today at 00:00.
std::optional<QDateTime> ReturnsPage::sinceOf(int days, const QDate& today)
{
    if (days <= 0)
        return std::nullopt;
    return QDateTime(today.addDays(-(days - 1)), QTime(0, 0));
}

void ReturnsPage::watchList()
{
    // The view drops the model before the query is deleted. The model is a child of the query and
    // goes with it, which is why m_model is only set to null.
    m_list->setModel(nullptr);
    delete m_returns;
    m_returns = nullptr;
    m_model = nullptr;
    // Clears the heading too, so the count and total of an earlier list do not stay above an
    // error.
    const auto fail = [this](const QString& text) {
        m_list->showFailure(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), text } }));
        m_heading->clear();
    };
    try {
        const AppSession& session = m_context.requireSession();
        m_returns = m_context.service<ReturnService>().watchReturns(session.establishment.id,
                                                                     sinceOf(m_days, SystemClock().today()), this);
        // A copy: the cells outlive a session change until the page is rebuilt.
        const auto held = std::make_shared<const AppSession>(session);
        const QLocale locale(I18n::localeName());
        const Qt::Alignment numeric = Qt::AlignRight | Qt::AlignVCenter;
        std::vector<WatchedColumn<ReturnView>> columns {
            { ::tr(QStringLiteral("Avoir")), [](const ReturnView& view) { return view.saleReturn.returnNumber; } },
            { ::tr(QStringLiteral("Date")),
              [locale](const ReturnView& view) {
                  return locale.toString(view.saleReturn.returnDate, QStringLiteral("dd/MM/yyyy HH:mm"));
              } },
            { ::tr(QStringLiteral("Vente")), [](const ReturnView& view) { return view.sale.invoiceNumber; } },
            { ::tr(QStringLiteral("Client")),
              [](const ReturnView& view) { return view.customerName.value_or(::tr(QStringLiteral("Comptoir"))); } },
            { ::tr(QStringLiteral("Motif")), [](const ReturnView& view) { return view.saleReturn.reason; } },
            { ::tr(QStringLiteral("Montant")),
              [held](const ReturnView& view) { return formatMoney(held.get(), view.saleReturn.totalAmount); }, numeric },
            { ::tr(QStringLiteral("Remboursé")),
              [held](const ReturnView& view) { return formatMoney(held.get(), view.saleReturn.refundedAmount); }, numeric },
            { ::tr(QStringLiteral("Par")), [](const ReturnView& view) { return view.userName; } },
        };
        // The reason is cut to its column: the whole text shows as the cell's tool tip.
        columns[reasonColumn].toolTip = [](const ReturnView& view) { return view.saleReturn.reason; };
        // Every header reads from the left, the amounts' too.
        for (WatchedColumn<ReturnView>& column : columns)
            column.headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        // The columns are moved into the model, so tool tips and header alignments must be set
        // before this line.
        m_model = new WatchedTableModel<ReturnView>(*m_returns, std::move(columns), &ReturnService::returnsOf, m_returns);
    } catch (...) {
        // A throw at any step above leaves m_model null, which showHeading and openDetail both
        // test.
        fail(failureText(std::current_exception()));
        return;
    }
    // The connection ends when m_returns is deleted, so a replaced query can no longer report into
    // the page.
    connect(m_returns, &WatchedQuery::failed, this, [this, fail] { fail(m_returns->errorText()); });
    m_list->setModel(m_model);
    // The per-column settings below need existing sections, hence after setModel. The mode for the
    // whole header comes first, because it would overwrite the two exceptions.
    QHeaderView* header = m_list->view()->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(reasonColumn, QHeaderView::Fixed);
    header->resizeSection(reasonColumn, 180);
    header->setSectionResizeMode(userColumn, QHeaderView::Stretch);
    // Called directly so that the heading is right even if setting the model changed no row count.
    showHeading();
}

void ReturnsPage::showHeading()
{
    if (!m_model || m_model->rowCount() == 0) {
        m_heading->clear();
        return;
    }
    // Adds up the returned value, not the refunded part, and only over the rows the model holds:
    // with no period limit it is not necessarily the total of all returns.
    qint64 total = 0;
    for (const ReturnView& view : m_model->lines())
        total += view.saleReturn.totalAmount;
    m_heading->setText(::tr(QStringLiteral("{a} retour(s) — {b}"),
                            { { QStringLiteral("a"), QString::number(m_model->rowCount()) },
                              { QStringLiteral("b"), formatMoney(m_context.currentSession(), total) } }));
}

void ReturnsPage::openDetail(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    // The dialog takes what it needs from the row in its constructor, before exec starts an event
    // loop in which the list may refresh.
    ReturnDetailDialog dialog(m_context, m_model->lineAt(row), this);
    dialog.exec();
}
