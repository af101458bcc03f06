#include "features/sales/presentation/pages/sales_history_page.h"

#include "features/reports/presentation/widgets/period_selector.h"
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
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/watched_table_model.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace {

enum Column { numberColumn, dateColumn, statusColumn, totalColumn, paidColumn, dueColumn };

// The search text of the run, kept when the screen closes.
QString& historySearch()
{
    static QString text;
    return text;
}

// The status filter's entries: all, then each status in the order a sale goes through them.
const char* const statusCodes[] = { "validated", "partially_paid", "paid", "cancelled", "refunded", "draft" };

// Paints the status column as the sale status chip; the other cells as the style does.
class SaleCellDelegate final : public QStyledItemDelegate
{
public:
    SaleCellDelegate(WatchedTableModel<Sale>* model, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != statusColumn || index.row() >= m_model->rowCount()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem background(option);
        initStyleOption(&background, index);
        const QString label = background.text;
        background.text.clear();
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
        const QColor color = saleStatusLook(m_model->lineAt(index.row()).status).color;
        QFont font = option.font;
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        const QFontMetrics metrics(font);
        const QRect box(option.rect.left() + 6, option.rect.center().y() - 11, metrics.horizontalAdvance(label) + 20, 22);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QColor tint = color;
        tint.setAlpha(36);
        QPainterPath path;
        path.addRoundedRect(QRectF(box), 11, 11);
        painter->fillPath(path, tint);
        painter->setFont(font);
        painter->setPen(color.darker(130));
        painter->drawText(box, Qt::AlignCenter, label);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() == statusColumn)
            size.setWidth(size.width() + 32);
        return size;
    }

private:
    WatchedTableModel<Sale>* m_model;
};

} // namespace

SalesHistoryPage::SalesHistoryPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("salesHistoryPage"));
    m_filter.search = historySearch();

    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* filters = new QHBoxLayout;
    filters->setSpacing(12);
    m_search = new QLineEdit(historySearch(), body);
    m_search->setObjectName(QStringLiteral("historySearch"));
    m_search->setPlaceholderText(::tr(QStringLiteral("N° de facture")));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(appIcon(AppIconKind::search, AppTheme::light().secondaryText()), QLineEdit::LeadingPosition);
    filters->addWidget(m_search, 1);
    m_status = new QComboBox(body);
    m_status->setObjectName(QStringLiteral("historyStatusFilter"));
    m_status->setAccessibleName(::tr(QStringLiteral("Statut")));
    m_status->addItem(::tr(QStringLiteral("Tous les statuts")));
    for (const char* code : statusCodes)
        m_status->addItem(::tr(saleStatusLook(QLatin1String(code)).label), QString::fromLatin1(code));
    filters->addWidget(m_status);
    layout->addLayout(filters);

    auto* periods = new QHBoxLayout;
    periods->setSpacing(8);
    m_allDates = new QPushButton(::tr(QStringLiteral("Toutes les dates")), body);
    m_allDates->setObjectName(QStringLiteral("allDatesChip"));
    m_allDates->setCheckable(true);
    m_allDates->setProperty("variant", "tonal");
    periods->addWidget(m_allDates, 0, Qt::AlignTop);
    m_period = new PeriodSelector(ReportPeriod::of(PeriodKind::month, SystemClock().now()),
                                  [this](const ReportPeriod& period) { choosePeriod(period); }, body);
    m_period->setObjectName(QStringLiteral("historyPeriod"));
    periods->addWidget(m_period, 1);
    layout->addLayout(periods);

    m_totalsLabel = new QLabel(body);
    m_totalsLabel->setObjectName(QStringLiteral("historyTotals"));
    m_totalsLabel->setTextFormat(Qt::RichText);
    layout->addWidget(m_totalsLabel);

    auto* card = new QFrame(body);
    card->setProperty("role", "card");
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    m_stack = new QStackedWidget(card);
    m_failure = new QLabel(m_stack);
    m_failure->setObjectName(QStringLiteral("historyFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_empty = new EmptyState(AppIconKind::receipt, QStringLiteral("Aucune vente."), nullptr, m_stack);
    m_empty->setObjectName(QStringLiteral("historyEmpty"));
    m_table = new QTableView(m_stack);
    m_table->setObjectName(QStringLiteral("historyTable"));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(40);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setStyleSheet(QStringLiteral("QTableView { border: none; border-radius: 12px; }"
                                          "QTableView::item { padding: 0 10px; border-bottom: 1px solid %1; }"
                                          "QHeaderView::section { padding: 10px 10px; }")
                               .arg(AppTheme::light().outlineVariant().name()));
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) { openSale(index.row()); });
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_table);
    cardLayout->addWidget(m_stack);
    layout->addWidget(card, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new PageScaffold(QStringLiteral("Historique des ventes"), std::nullopt, {}, body, this));

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        historySearch() = text;
        m_filter.search = text;
        watch();
    });
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        const QVariant code = m_status->itemData(index);
        m_filter.status = code.isValid() ? std::optional<QString>(code.toString()) : std::nullopt;
        watch();
    });
    connect(m_allDates, &QPushButton::clicked, this, [this] { choosePeriod(std::nullopt); });
    choosePeriod(std::nullopt);
}

void SalesHistoryPage::choosePeriod(const std::optional<ReportPeriod>& period)
{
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

void SalesHistoryPage::watch()
{
    m_table->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    delete m_query;
    m_query = nullptr;
    delete m_totalsQuery;
    m_totalsQuery = nullptr;
    try {
        const AppSession& session = m_context.requireSession();
        // A copy: the cells outlive a session change until the page is rebuilt.
        const auto held = std::make_shared<const AppSession>(session);
        m_query = watchSales(m_context.database(), session.establishment.id, m_filter, this);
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
            { ::tr(QStringLiteral("Reste dû")),
              [held](const Sale& sale) {
                  return sale.balanceDue <= 0 ? QStringLiteral("—") : formatMoney(held.get(), sale.balanceDue);
              },
              right },
        };
        m_model = new WatchedTableModel<Sale>(*m_query, std::move(columns), &salesOf, this);
    } catch (...) {
        m_failure->setText(failureText(std::current_exception()));
        m_stack->setCurrentWidget(m_failure);
        m_totals = {};
        m_totalsLabel->clear();
        return;
    }
    m_table->setModel(m_model);
    m_table->setItemDelegate(new SaleCellDelegate(m_model, m_model));
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setSectionResizeMode(numberColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(dateColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(statusColumn, QHeaderView::ResizeToContents);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SalesHistoryPage::showState);
    connect(m_query, &WatchedQuery::failed, this, [this] {
        m_failure->setText(m_query->errorText());
        m_stack->setCurrentWidget(m_failure);
    });
    connect(m_totalsQuery, &WatchedQuery::resultsChanged, this, &SalesHistoryPage::showTotals);
    showState();
    showTotals();
}

void SalesHistoryPage::showState()
{
    const bool empty = !m_model || m_model->rowCount() == 0;
    m_stack->setCurrentWidget(empty ? m_empty : static_cast<QWidget*>(m_table));
}

void SalesHistoryPage::showTotals()
{
    if (!m_totalsQuery)
        return;
    m_totals = salesTotalsOf(*m_totalsQuery);
    const AppSession& session = m_context.requireSession();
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
    return m_model ? m_model->lines() : std::vector<Sale> {};
}

void SalesHistoryPage::openSale(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    SaleDetailDialog dialog(m_context, m_model->lineAt(row).id, 0, false, this);
    dialog.exec();
}
