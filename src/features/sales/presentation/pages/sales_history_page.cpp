/*
 * Shows the sales of the signed-in establishment in a table, with a line of totals once a period
 * is chosen. The search field, the status list and the period controls each write their part of
 * m_filter and then call watch(), which drops the running queries and the model and builds new
 * ones from the whole filter. Between two rebuilds, a change in the totals query runs
 * showTotals(). Model and queries belong to one build and are replaced together, so whoever reads
 * m_model or m_totalsQuery must expect null.
 */
#include "features/sales/presentation/pages/sales_history_page.h"

#include "features/reports/presentation/widgets/period_selector.h"
#include "features/sales/domain/sale_values.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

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
#include "shared/widgets/search_field.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/watched_table_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace {

// Positions in the column vector that watch() builds: the two orders must stay the same, since the
// status chip and the header widths are chosen by these numbers.
enum Column { numberColumn, dateColumn, statusColumn, totalColumn, paidColumn, dueColumn };

// The search text of the run, kept when the screen closes.
QString& historySearch()
{
    // A function static outlives each page, and the returned reference lets the search slot write
    // straight into it.
    static QString text;
    return text;
}

// The status filter's entries: all, then each status in the order a sale goes through them.
const char* const statusCodes[] = { "validated", "partially_paid", "paid", "cancelled", "refunded", "draft" };

} // namespace

SalesHistoryPage::SalesHistoryPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    // Control flows one way here: widgets are built first, signals connected next, and the closing
    // choosePeriod() starts the first queries. It needs m_allDates, m_period, m_list and
    // m_totalsLabel to exist already.
    setObjectName(QStringLiteral("salesHistoryPage"));
    m_filter.search = historySearch();

    auto* body = new ListPanel(AppIconKind::receipt, QStringLiteral("Aucune vente."));
    body->setSpacing(12);
    m_search = body->addSearch(QStringLiteral("N° de facture"), QStringLiteral("historySearch"));
    // Filled before the searched signal is connected below, so restoring the text cannot set off a
    // query of its own.
    m_search->setText(historySearch());
    m_status = new QComboBox(body);
    m_status->setObjectName(QStringLiteral("historyStatusFilter"));
    m_status->setAccessibleName(::tr(QStringLiteral("Statut")));
    // This entry carries no data: its itemData() is an invalid QVariant, which the slot below
    // turns into "no status filter". The other entries carry their code, so the translated label
    // never reaches the query.
    m_status->addItem(::tr(QStringLiteral("Tous les statuts")));
    for (const char* code : statusCodes)
        m_status->addItem(::tr(saleStatusLook(QLatin1String(code)).label), QString::fromLatin1(code));
    body->addFilter(m_status);

    auto* periods = new QHBoxLayout;
    periods->setSpacing(8);
    m_allDates = new QPushButton(::tr(QStringLiteral("Toutes les dates")), body);
    m_allDates->setObjectName(QStringLiteral("allDatesChip"));
    m_allDates->setCheckable(true);
    m_allDates->setProperty("variant", "tonal");
    periods->addWidget(m_allDates, 0, Qt::AlignTop);
    // The selector needs some period to start from, so it gets the current month; the
    // choosePeriod() call that ends the constructor replaces it with all dates.
    m_period = new PeriodSelector(ReportPeriod::of(PeriodKind::month, SystemClock().now()),
                                  [this](const ReportPeriod& period) { choosePeriod(period); }, body);
    m_period->setObjectName(QStringLiteral("historyPeriod"));
    periods->addWidget(m_period, 1);
    body->addRow(periods);

    m_totalsLabel = new QLabel(body);
    m_totalsLabel->setObjectName(QStringLiteral("historyTotals"));
    m_totalsLabel->setTextFormat(Qt::RichText);
    body->addRow(m_totalsLabel);

    m_list = body->list();
    m_list->emptyState()->setObjectName(QStringLiteral("historyEmpty"));
    m_list->failureLabel()->setObjectName(QStringLiteral("historyFailure"));
    m_list->view()->setObjectName(QStringLiteral("historyTable"));
    m_list->setCellLooks([this](int row, int column) {
        CellLook look;
        // Looks are asked for while the table paints, at times when no model is set or the row is
        // already gone, hence both checks before lineAt().
        if (column == statusColumn && m_model && row < m_model->rowCount())
            look.chip = saleStatusLook(m_model->lineAt(row).status).color;
        return look;
    });
    connect(m_list, &ListTable::activated, this, &SalesHistoryPage::openSale);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new PageScaffold(QStringLiteral("Historique des ventes"), std::nullopt, {}, body, this));

    connect(body->search(), &SearchField::searched, this, [this](const QString& text) {
        historySearch() = text;
        m_filter.search = text;
        watch();
    });
    // QComboBox emits activated for a choice made by the user, not for an index set by code, so a
    // program change of the entry would not refresh the list.
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        const QVariant code = m_status->itemData(index);
        m_filter.status = code.isValid() ? std::optional<QString>(code.toString()) : std::nullopt;
        watch();
    });
    connect(m_allDates, &QPushButton::clicked, this, [this] { choosePeriod(std::nullopt); });
    choosePeriod(std::nullopt);
}

// With a period, m_filter gets both bounds; with nullopt it loses both. They are set or reset
// together, and watch() decides from them whether totals are queried.
void SalesHistoryPage::choosePeriod(const std::optional<ReportPeriod>& period)
{
    // The button is checkable, so a click on it while all dates are already shown would uncheck
    // it. Setting the state from the argument puts the check back.
    m_allDates->setChecked(!period);
    if (period) {
        m_period->setPeriod(*period);
        m_filter.from = period->start();
        m_filter.to = period->end();
    } else {
        // No chip of the selector stands for all dates: none is checked, and no range is shown.
        for (const PeriodKind kind : periodKinds())
            m_period->chip(kind)->setChecked(false);
        m_period->label()->clear();
        m_filter.from.reset();
        m_filter.to.reset();
    }
    watch();
}

// Rebuilds the list for the current m_filter. The order of the teardown matters: the view lets go
// of the model, then the model goes, and last the query it was built on, so that nothing is left
// pointing at a deleted object.
void SalesHistoryPage::watch()
{
    m_list->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    delete m_query;
    m_query = nullptr;
    delete m_totalsQuery;
    m_totalsQuery = nullptr;
    // A missing session or a query that cannot start ends in the catch below with m_model still
    // null. A query created before the throw stays in its member and is deleted by the next
    // watch().
    try {
        const AppSession& session = m_context.requireSession();
        // A copy: the cells outlive a session change until the page is rebuilt.
        const auto held = std::make_shared<const AppSession>(session);
        m_query = watchSales(m_context.database(), session.establishment.id, m_filter, this);
        // The totals of a chosen period only: over all dates they would sum every sale the shop
        // ever made, again after each new one.
        if (m_filter.from || m_filter.to)
            m_totalsQuery = watchSalesTotals(m_context.database(), session.establishment.id, m_filter, this);
        const QLocale locale(I18n::localeName());
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        std::vector<WatchedColumn<Sale>> columns {
            { ::tr(QStringLiteral("Facture")), [](const Sale& sale) { return sale.invoiceNumber; } },
            { ::tr(QStringLiteral("Date")),
              [locale](const Sale& sale) {
                  return locale.toString(sale.saleDate.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
              } },
            { ::tr(QStringLiteral("Statut")), [](const Sale& sale) { return ::tr(saleStatusLook(sale.status).label); } },
            { ::tr(QStringLiteral("Total")), [held](const Sale& sale) { return formatMoney(held.get(), sale.totalAmount); }, right },
            { ::tr(QStringLiteral("Payé")), [held](const Sale& sale) { return formatMoney(held.get(), sale.paidAmount); }, right },
            // Paid beyond its total (a debt paid on two computers), a standing sale owes the
            // customer the difference: said where its balance would be.
            { ::tr(QStringLiteral("Reste dû")),
              [held](const Sale& sale) {
                  // Three cases, in this order. A balance above 0 is shown as it is. Otherwise,
                  // with a total of 10 000 and 12 000 paid, an open sale shows 2 000 to give back.
                  // Everything else, such as a settled sale or an overpaid one that is no longer
                  // open, gets a dash.
                  if (sale.balanceDue > 0)
                      return formatMoney(held.get(), sale.balanceDue);
                  const qint64 toGiveBack = sale.paidAmount - sale.totalAmount;
                  if (SaleStatus::isOpen(sale.status) && toGiveBack > 0)
                      return ::tr(QStringLiteral("À rendre au client : {a}"),
                                  { { QStringLiteral("a"), formatMoney(held.get(), toGiveBack) } });
                  return QStringLiteral("—");
              },
              right },
        };
        m_model = new WatchedTableModel<Sale>(*m_query, std::move(columns), &salesOf, this);
    } catch (...) {
        m_list->showFailure(failureText(std::current_exception()));
        // The figures of the previous filter must not stay beside a failure, neither in the label
        // nor through totals().
        m_totals = {};
        m_totalsLabel->clear();
        return;
    }
    m_list->setModel(m_model);
    QHeaderView* header = m_list->view()->horizontalHeader();
    // Header sections exist only once a model is set, so the widths come after setModel(). The
    // general mode goes first because it covers every section; the three calls after it then
    // narrow the number, date and status.
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setSectionResizeMode(numberColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(dateColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(statusColumn, QHeaderView::ResizeToContents);
    // The connection dies with the query, so when this slot runs, m_query is still the object that
    // emitted the signal.
    connect(m_query, &WatchedQuery::failed, this, [this] { m_list->showFailure(m_query->errorText()); });
    if (m_totalsQuery)
        connect(m_totalsQuery, &WatchedQuery::resultsChanged, this, &SalesHistoryPage::showTotals);
    // Called once by hand, so that the label matches the new filter at once: it is emptied when no
    // totals query was made, and otherwise shows what the query holds so far.
    showTotals();
}

void SalesHistoryPage::showTotals()
{
    if (!m_totalsQuery) {
        m_totals = {};
        m_totalsLabel->clear();
        return;
    }
    m_totals = salesTotalsOf(*m_totalsQuery);
    const AppSession& session = m_context.requireSession();
    // The label displays rich text, so each amount is escaped before the bold tags are put around
    // it; a currency symbol holding "&" or "<" would otherwise be read as markup.
    const auto bold = [&session](qint64 amount) {
        return QStringLiteral("<b>") + formatMoney(&session, amount).toHtmlEscaped() + QStringLiteral("</b>");
    };
    m_totalsLabel->setText(::tr(QStringLiteral("{n} vente(s) — total : {a} — payé : {b} — reste dû : {c}"),
                              { { QStringLiteral("n"), m_totals.count },
                                { QStringLiteral("a"), bold(m_totals.total) },
                                { QStringLiteral("b"), bold(m_totals.paid) },
                                { QStringLiteral("c"), bold(m_totals.due) } }));
}

std::vector<Sale> SalesHistoryPage::sales() const
{
    return linesOf(m_model);
}

void SalesHistoryPage::openSale(int row)
{
    // m_model is null after a failed watch(), and a caller's row may date from a longer list; both
    // end here without a dialog.
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    SaleDetailDialog dialog(m_context, m_model->lineAt(row).id, 0, false, this);
    dialog.exec();
}
