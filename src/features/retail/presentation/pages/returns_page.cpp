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
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/session_money.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { numberColumn, dateColumn, saleColumn, customerColumn, reasonColumn, amountColumn, refundedColumn, userColumn };

enum State { listState, emptyState, failureState };

constexpr int periods[] = { 1, 30, 0 };

QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    return item;
}

} // namespace

ReturnsPage::ReturnsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("returnsPage"));
    const AppSession& session = m_context.requireSession();

    QList<QWidget*> actions;
    m_period = new SegmentedControl({ ::tr(QStringLiteral("Aujourd'hui")), ::tr(QStringLiteral("30 jours")),
                                      ::tr(QStringLiteral("Tout")) },
                                    1);
    m_period->setObjectName(QStringLiteral("returnsPeriod"));
    connect(m_period, &SegmentedControl::selectedChanged, this, [this](int index) {
        m_days = periods[index];
        watchList();
    });
    actions << m_period;
    if (session.can(QStringLiteral("retail.validate"))) {
        auto* create = new QPushButton(::tr(QStringLiteral("Nouveau retour")));
        create->setObjectName(QStringLiteral("newReturnButton"));
        create->setProperty("variant", "filled");
        create->setIcon(appIcon(AppIconKind::returnForm, Qt::white));
        connect(create, &QPushButton::clicked, this, [this] { showReturnDialog(m_context, this); });
        actions << create;
    }

    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_heading = new QLabel(body);
    m_heading->setObjectName(QStringLiteral("returnsHeading"));
    m_heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(m_heading);

    m_states = new QStackedWidget(body);
    auto* card = new QFrame(m_states);
    card->setObjectName(QStringLiteral("returnsCard"));
    card->setProperty("role", "card");
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    m_table = new QTableWidget(0, userColumn + 1, card);
    m_table->setObjectName(QStringLiteral("returnsTable"));
    m_table->setHorizontalHeaderLabels({ ::tr(QStringLiteral("Avoir")), ::tr(QStringLiteral("Date")),
                                         ::tr(QStringLiteral("Vente")), ::tr(QStringLiteral("Client")),
                                         ::tr(QStringLiteral("Motif")), ::tr(QStringLiteral("Montant")),
                                         ::tr(QStringLiteral("Remboursé")), ::tr(QStringLiteral("Par")) });
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(40);
    m_table->setShowGrid(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    QHeaderView* header = m_table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(reasonColumn, QHeaderView::Fixed);
    header->resizeSection(reasonColumn, 180);
    header->setSectionResizeMode(userColumn, QHeaderView::Stretch);
    m_table->setStyleSheet(QStringLiteral("QTableWidget { border: none; border-radius: 12px; }"
                                          "QTableWidget::item { padding: 0 10px; border-bottom: 1px solid %1; }"
                                          "QHeaderView::section { padding: 10px 10px; }")
                               .arg(cssColor(AppTheme::light().outlineVariant())));
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) { openDetail(row); });
    cardLayout->addWidget(m_table);
    m_states->insertWidget(listState, card);
    auto* empty = new EmptyState(AppIconKind::returnForm, QStringLiteral("Aucun retour sur la période."), nullptr, m_states);
    empty->setObjectName(QStringLiteral("returnsEmpty"));
    m_states->insertWidget(emptyState, empty);
    m_failure = new QLabel(m_states);
    m_failure->setObjectName(QStringLiteral("returnsFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_states->insertWidget(failureState, m_failure);
    layout->addWidget(m_states, 1);

    auto* scaffold = new PageScaffold(QStringLiteral("Retours clients"),
                                      QStringLiteral("Articles rendus : remboursement ou déduction du reste dû, remise en stock."),
                                      actions, body, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);
    watchList();
}

std::optional<QDateTime> ReturnsPage::sinceOf(int days, const QDate& today)
{
    if (days <= 0)
        return std::nullopt;
    return QDateTime(today.addDays(-(days - 1)), QTime(0, 0));
}

void ReturnsPage::watchList()
{
    delete m_returns;
    m_returns = nullptr;
    const auto fail = [this](const QString& text) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), text } }));
        m_heading->clear();
        m_states->setCurrentIndex(failureState);
    };
    try {
        m_returns = m_context.service<ReturnService>().watchReturns(m_context.requireSession().establishment.id,
                                                                     sinceOf(m_days, SystemClock().today()), this);
    } catch (...) {
        fail(failureText(std::current_exception()));
        return;
    }
    connect(m_returns, &WatchedQuery::resultsChanged, this, &ReturnsPage::showList);
    connect(m_returns, &WatchedQuery::failed, this, [this, fail] { fail(m_returns->errorText()); });
    showList();
}

void ReturnsPage::showList()
{
    const AppSession& session = m_context.requireSession();
    const std::vector<ReturnView> views = ReturnService::returnsOf(*m_returns);
    if (views.empty()) {
        m_heading->clear();
        m_states->setCurrentIndex(emptyState);
        return;
    }
    qint64 total = 0;
    for (const ReturnView& view : views)
        total += view.saleReturn.totalAmount;
    m_heading->setText(::tr(QStringLiteral("{a} retour(s) — {b}"), { { QStringLiteral("a"), QString::number(views.size()) },
                                                                     { QStringLiteral("b"), formatMoney(&session, total) } }));
    const QLocale locale(I18n::localeName());
    const Qt::Alignment numeric = Qt::AlignRight | Qt::AlignVCenter;
    m_table->setRowCount(0);
    m_table->setRowCount(int(views.size()));
    for (int row = 0; row < int(views.size()); ++row) {
        const ReturnView& view = views[std::size_t(row)];
        m_table->setItem(row, numberColumn, cell(view.saleReturn.returnNumber));
        m_table->setItem(row, dateColumn, cell(locale.toString(view.saleReturn.returnDate, QStringLiteral("dd/MM/yyyy HH:mm"))));
        m_table->setItem(row, saleColumn, cell(view.sale.invoiceNumber));
        m_table->setItem(row, customerColumn, cell(view.customerName.value_or(::tr(QStringLiteral("Comptoir")))));
        QTableWidgetItem* reason = cell(view.saleReturn.reason);
        reason->setToolTip(view.saleReturn.reason);
        m_table->setItem(row, reasonColumn, reason);
        m_table->setItem(row, amountColumn, cell(formatMoney(&session, view.saleReturn.totalAmount), numeric));
        m_table->setItem(row, refundedColumn, cell(formatMoney(&session, view.saleReturn.refundedAmount), numeric));
        m_table->setItem(row, userColumn, cell(view.userName));
    }
    m_states->setCurrentIndex(listState);
}

void ReturnsPage::openDetail(int row)
{
    const std::vector<ReturnView> views = ReturnService::returnsOf(*m_returns);
    if (row < 0 || row >= int(views.size()))
        return;
    ReturnDetailDialog dialog(m_context, views[std::size_t(row)], this);
    dialog.exec();
}
