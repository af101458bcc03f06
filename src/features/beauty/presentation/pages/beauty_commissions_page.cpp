/*
 * Computes one month's commission report and shows it as a table, a message for an empty month or
 * the text of a failure, each a page of one stack. The month is held outside the widget, so a page
 * built later opens on the month last chosen. The arrows move that month and then run compute(),
 * the refresh button runs compute() alone, and the constructor runs it once everything it writes
 * to exists.
 */
#include "features/beauty/presentation/pages/beauty_commissions_page.h"

#include "features/beauty/data/beauty_service.h"
#include "features/beauty/domain/salon_time.h"
#include "features/beauty/presentation/widgets/salon_controls.h"
#include "features/beauty/presentation/widgets/salon_session.h"

#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/session_money.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace CommissionMonth {

namespace {
// Empty until the first move: until then shown() follows the clock, even past the end of a month.
// After a move the month stays where it was put.
std::optional<QDateTime> chosen;
}

QDateTime shown() { return chosen.value_or(monthStart(SystemClock().now())); }

QDateTime shift(int months)
{
    // Counts from the month shown, not from today, so steps add up: from June, two calls with -1
    // give May, then April.
    chosen = monthStart(shown(), months);
    return *chosen;
}

} // namespace CommissionMonth

QString averageRate(qint64 commission, qint64 base)
{
    if (base == 0)
        return QStringLiteral("—");
    // Works in doubles so that the fraction survives: 1250 on 10000 is 12.5, shown as "12,5 %".
    // QString::number writes a point whatever the locale, hence the replacement.
    return QString::number(static_cast<double>(commission) * 100.0 / static_cast<double>(base), 'f', 1)
               .replace(QLatin1Char('.'), QLatin1Char(','))
        + QStringLiteral(" %");
}

namespace {

QString monthName(const QDateTime& month)
{
    return salonLocale().toString(month.date(), QStringLiteral("MMMM yyyy"));
}

QTableWidgetItem* cell(const QString& text, bool numeric, bool bold = false)
{
    auto* item = new QTableWidgetItem(text);
    // Enabled alone, so the cell can be neither edited nor selected. The item has no owner until
    // setItem() gives it to the table.
    item->setFlags(Qt::ItemIsEnabled);
    if (numeric)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    return item;
}

} // namespace

BeautyCommissionsPage::BeautyCommissionsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("beautyCommissionsPage"));
    auto* previous = salonIconButton(AppIconKind::chevronLeft, QStringLiteral("Mois précédent"), QStringLiteral("previousMonth"), this);
    auto* next = salonIconButton(AppIconKind::chevronRight, QStringLiteral("Mois suivant"), QStringLiteral("nextMonth"), this);
    auto* refresh = salonIconButton(AppIconKind::autorenew, QStringLiteral("Actualiser"), QStringLiteral("refresh"), this);
    connect(previous, &QToolButton::clicked, this, [this] { shift(-1); });
    connect(next, &QToolButton::clicked, this, [this] { shift(1); });
    connect(refresh, &QToolButton::clicked, this, &BeautyCommissionsPage::compute);

    m_stack = new QStackedWidget(this);
    m_failure = new QLabel(m_stack);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_empty = new EmptyState(AppIconKind::percent, QStringLiteral("Aucune prestation encaissée sur ce mois."), nullptr, m_stack);
    m_table = new QTableWidget(m_stack);
    m_table->setObjectName(QStringLiteral("commissionTable"));
    m_table->setProperty("role", "card");
    m_table->setColumnCount(5);
    m_table->setHorizontalHeaderLabels({ ::tr(QStringLiteral("Employé")), ::tr(QStringLiteral("Prestations")),
                                         ::tr(QStringLiteral("Base HT")), ::tr(QStringLiteral("Taux moyen")),
                                         ::tr(QStringLiteral("Commission")) });
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_table);

    m_scaffold = new PageScaffold(QStringLiteral("Commissions"), QString(), { previous, next, refresh }, m_stack, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
    compute();
}

void BeautyCommissionsPage::shift(int months)
{
    // The namespace is needed: a bare shift(months) would call this method again, without end.
    CommissionMonth::shift(months);
    compute();
}

void BeautyCommissionsPage::compute()
{
    const QDateTime month = CommissionMonth::shown();
    // Set before the query, so the subtitle names the right month in the empty and failed cases
    // too.
    m_scaffold->subtitleLabel()->setText(
        ::tr(QStringLiteral("Prestations encaissées en {a}."), { { QStringLiteral("a"), monthName(month) } }));
    std::vector<CommissionLine> report;
    try {
        // From the first of the month to the first of the next, such as 1 March to 1 April.
        // requireSession() is called inside the try, so what it throws ends in the label as well.
        report = m_context.service<BeautyService>().commissions(m_context.requireSession(), month, monthStart(month, 1));
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    if (report.empty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    const AppSession* session = signedInSession(m_context);
    // One row more for the total: three lines give rows 0 to 2 and the total in row 3. setItem()
    // deletes the item it replaces, so a new report needs no clearing first.
    m_table->setRowCount(static_cast<int>(report.size()) + 1);
    qint64 count = 0;
    qint64 base = 0;
    qint64 commission = 0;
    int row = 0;
    for (const CommissionLine& line : report) {
        m_table->setItem(row, 0, cell(line.staff.fullName, false));
        m_table->setItem(row, 1, cell(QString::number(line.count), true));
        m_table->setItem(row, 2, cell(formatMoney(session, line.base), true));
        m_table->setItem(row, 3, cell(averageRate(line.commission, line.base), true));
        m_table->setItem(row, 4, cell(formatMoney(session, line.commission), true, true));
        count += line.count;
        base += line.base;
        commission += line.commission;
        ++row;
    }
    m_table->setItem(row, 0, cell(::tr(QStringLiteral("Total")), false, true));
    m_table->setItem(row, 1, cell(QString::number(count), true));
    m_table->setItem(row, 2, cell(formatMoney(session, base), true));
    // The total has no average rate, but the cell must still be written: after a shorter report
    // this row may hold the rate of a staff member from the month before.
    m_table->setItem(row, 3, cell(QString(), true));
    m_table->setItem(row, 4, cell(formatMoney(session, commission), true, true));
    m_stack->setCurrentWidget(m_table);
}
