/*
 * Shows a modal dialog whose figures are read in the background, then laid out with one row per
 * shop and a total row. The constructor builds three stacked pages and starts the first reading;
 * later ones come from setPeriod, which choosePeriod calls with the picked days. Each reading goes
 * through load, which shows the loading page; its outcome fills the table or sets the failure
 * text, then endLoading puts the matching page on view. While m_loading is set, requests for
 * another period are dropped, so readings do not overlap.
 */
#include "features/establishments/shop_comparison_dialog.h"

#include "features/establishments/establishment_service.h"
#include "shared/widgets/period_picker_dialog.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/session_money.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int contentWidth = 860;
constexpr int loadingBandHeight = 120;
// Counts shops: fillTable adds one row for the total, so a table of ten shops shows whole, without
// vertical scrolling.
constexpr int visibleRowsAtMost = 10;

// What the stacked content shows, in the order its pages are added.
enum Shown { loadingShown, failureShown, tableShown };

// The order must match headers(). The shop name has to stay first, because the loops that align
// the headers and add up the widths run from salesColumn to columnCount and take what they meet as
// figures.
enum Column { shopColumn, salesColumn, revenueColumn, basketColumn, collectedColumn, expensesColumn, balanceColumn, stockColumn, columnCount };

const QStringList& headers()
{
    // Built once and kept untranslated; the constructor translates the texts for each dialog it
    // opens.
    static const QStringList texts = {
        QStringLiteral("Boutique"), QStringLiteral("Ventes"),   QStringLiteral("Chiffre d'affaires"),
        QStringLiteral("Panier moyen"), QStringLiteral("Encaissé"), QStringLiteral("Dépenses"),
        QStringLiteral("Encaissé − dépenses"), QStringLiteral("Valeur du stock"),
    };
    return texts;
}

QString periodText(const QDate& first, const QDate& last)
{
    return first.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" – ") + last.toString(QStringLiteral("dd/MM/yyyy"));
}

QTableWidgetItem* cell(const QString& text, bool number, bool bold = false)
{
    auto* item = new QTableWidgetItem(text);
    // Enabled alone, without the selectable and editable flags: the text keeps its normal colour,
    // but the cell can be neither picked nor edited.
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    if (bold) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    return item;
}

} // namespace

// m_session is a copy, so the readings and the money formatting keep to the session the dialog
// opened with. m_end starts as the present moment, yet only its date goes to the button text, the
// picker and the reading.
ShopComparisonDialog::ShopComparisonDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_session(context.requireSession())
    , m_start(QDateTime(QDate(SystemClock().today().year(), SystemClock().today().month(), 1), QTime(0, 0)))
    , m_end(SystemClock().now())
    , m_periodButton(new QPushButton(this))
    , m_content(new QStackedWidget(this))
    , m_failure(new QLabel(this))
    , m_table(new QTableWidget(this))
{
    setObjectName(QStringLiteral("shopComparisonDialog"));
    setWindowTitle(::tr(QStringLiteral("Comparer les boutiques")));
    setModal(true);
    const AppTheme theme = AppTheme::light();

    auto* title = new QLabel(::tr(QStringLiteral("Comparer les boutiques")), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setProperty("role", "heading");
    m_periodButton->setObjectName(QStringLiteral("periodButton"));
    m_periodButton->setProperty("variant", "text");
    m_periodButton->setIcon(appIcon(AppIconKind::calendar, theme.primary()));
    m_periodButton->setIconSize(QSize(18, 18));
    m_periodButton->setCursor(Qt::PointingHandCursor);

    auto* loadingPage = new QWidget(m_content);
    loadingPage->setFixedHeight(loadingBandHeight);
    auto* progress = new QProgressBar(loadingPage);
    progress->setObjectName(QStringLiteral("loadingIndicator"));
    // An empty range turns the bar into a busy indicator, as the reading reports no progress.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(220);
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addWidget(progress, 0, Qt::AlignCenter);

    auto* failurePage = new QWidget(m_content);
    failurePage->setMinimumHeight(loadingBandHeight);
    m_failure->setObjectName(QStringLiteral("failureText"));
    m_failure->setParent(failurePage);
    m_failure->setWordWrap(true);
    m_failure->setAlignment(Qt::AlignCenter);
    // The message comes from the failed reading, so characters that look like markup must show as
    // they are.
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.error())));
    auto* failureMark = new QLabel(failurePage);
    failureMark->setPixmap(appIcon(AppIconKind::errorCircle, theme.error()).pixmap(QSize(28, 28), devicePixelRatioF()));
    auto* failureLayout = new QVBoxLayout(failurePage);
    failureLayout->setContentsMargins(24, 16, 24, 16);
    failureLayout->setSpacing(8);
    failureLayout->addStretch(1);
    failureLayout->addWidget(failureMark, 0, Qt::AlignHCenter);
    failureLayout->addWidget(m_failure);
    failureLayout->addStretch(1);

    m_table->setObjectName(QStringLiteral("comparisonTable"));
    m_table->setColumnCount(columnCount);
    QStringList translated;
    for (const QString& header : headers())
        translated << ::tr(header);
    m_table->setHorizontalHeaderLabels(translated);
    for (int column = salesColumn; column < columnCount; ++column)
        m_table->horizontalHeaderItem(column)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_table->horizontalHeaderItem(shopColumn)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setStyleSheet(QStringLiteral("QTableWidget::item { padding: 0 6px; border-bottom: 1px solid %1; }"
                                              "QHeaderView::section { padding: 8px 6px; }")
                               .arg(cssColor(theme.outlineVariant())));

    // The indexes 0, 1 and 2 given by this order are the values of Shown; moving a page without
    // changing the enum would put the wrong one on view.
    m_content->addWidget(loadingPage);
    m_content->addWidget(failurePage);
    m_content->addWidget(m_table);
    m_content->setFixedWidth(contentWidth);

    auto* note = new QLabel(::tr(QStringLiteral("Les chiffres des autres boutiques sont ceux reçus par synchronisation.")), this);
    note->setObjectName(QStringLiteral("synchronisationNote"));
    note->setProperty("role", "caption");
    note->setWordWrap(true);
    auto* close = new QPushButton(::tr(QStringLiteral("Fermer")), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(title, 1);
    titleRow->addWidget(m_periodButton);
    auto* footRow = new QHBoxLayout;
    footRow->setSpacing(16);
    footRow->addWidget(note, 1);
    footRow->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(14);
    layout->addLayout(titleRow);
    layout->addWidget(m_content);
    layout->addLayout(footRow);
    // The user cannot resize the dialog; it follows its layout instead, and so adapts when
    // fillTable fixes another table height.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_periodButton, &QPushButton::clicked, this, &ShopComparisonDialog::choosePeriod);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    load();
}

QString ShopComparisonDialog::failureText() const
{
    // The label keeps the text of an earlier failure after a later success, so the page on view
    // decides, not the label.
    return m_content->currentIndex() == failureShown ? m_failure->text() : QString();
}

void ShopComparisonDialog::setPeriod(const QDate& first, const QDate& last)
{
    // The disabled button does not cover direct calls to this public method. Such a call during a
    // reading is ignored, not queued, and the period stays as it was.
    if (isLoading())
        return;
    // With 3 March and 5 March, the period runs from 3 March 00:00:00 to 5 March 23:59:59.
    m_start = QDateTime(first, QTime(0, 0));
    m_end = QDateTime(last, QTime(23, 59, 59));
    load();
}

void ShopComparisonDialog::choosePeriod()
{
    if (isLoading())
        return;
    const QDate today = SystemClock().today();
    // The picker opens on the present period. Cancelling returns nothing, which leaves the period
    // and the figures on view untouched.
    const std::optional<DayPeriod> chosen =
        PeriodPickerDialog::ask(this, { m_start.date(), m_end.date() }, QDate(2020, 1, 1), today);
    if (chosen)
        setPeriod(chosen->first, chosen->last);
}

void ShopComparisonDialog::load()
{
    m_periodButton->setText(periodText(m_start.date(), m_end.date()));
    m_periodButton->setEnabled(false);
    m_content->setCurrentIndex(loadingShown);
    m_loading = true;
    // The worker gets this reference and copies of the session and the days, so it touches no
    // member of the dialog. The two handlers below do the work on the widgets.
    const EstablishmentService& service = m_context.service<EstablishmentService>();
    // Every shop costs four reads over whole rows: done away from the screen, which shows the
    // loading band meanwhile. The data layer serialises the statements.
    runInBackground(
        this,
        [&service, session = m_session, start = m_start, lastDay = m_end.date()] {
            return service.compare(session, start, lastDay);
        },
        [this](const std::vector<ShopStats>& stats) {
            // The table is filled and sized before its page appears, so neither the user nor a
            // listener of loaded() meets the previous figures.
            fillTable(stats);
            endLoading(tableShown);
        },
        [this](const QString& failure) {
            m_failure->setText(failure);
            endLoading(failureShown);
        });
}

void ShopComparisonDialog::endLoading(int page)
{
    // The flag is cleared before the signal goes out, so a slot connected to loaded() may call
    // setPeriod at once without being ignored.
    m_loading = false;
    m_periodButton->setEnabled(true);
    m_content->setCurrentIndex(page);
    emit loaded();
}

void ShopComparisonDialog::fillTable(const std::vector<ShopStats>& stats)
{
    const auto money = [this](qint64 amount) { return formatMoney(&m_session, amount); };
    qint64 topRevenue = 0;
    for (const ShopStats& shop : stats)
        topRevenue = std::max(topRevenue, shop.revenue);

    // Deletes the cells of the previous reading but keeps the header items set up in the
    // constructor.
    m_table->clearContents();
    // The extra row is the total. With no shop at all, it is the only row and its sums are zero.
    m_table->setRowCount(static_cast<int>(stats.size()) + 1);
    // Serves as an accumulator for the sums; its establishment stays unset and is not shown.
    ShopStats total;
    int row = 0;
    for (const ShopStats& shop : stats) {
        // Every shop that reaches the best turnover stands out, ties included; none when nobody sold.
        const bool best = topRevenue > 0 && shop.revenue == topRevenue;
        // A shop without sales gets 0, which also avoids a division by zero. Otherwise the average
        // is rounded to a whole minor unit: 1001 over 2 sales is 500.5 and gives 501.
        const qint64 basket = shop.salesCount > 0 ? divRoundHalfUp(shop.revenue, shop.salesCount) : 0;
        // Goes below zero when expenses exceed the money collected: 5000 collected and 7000 spent
        // give -2000, shown in the error colour.
        const qint64 balance = shop.collected - shop.expenses;
        m_table->setItem(row, shopColumn, cell(shop.establishment.name, false, best));
        m_table->setItem(row, salesColumn, cell(QString::number(shop.salesCount), true));
        m_table->setItem(row, revenueColumn, cell(money(shop.revenue), true));
        m_table->setItem(row, basketColumn, cell(money(basket), true));
        m_table->setItem(row, collectedColumn, cell(money(shop.collected), true));
        m_table->setItem(row, expensesColumn, cell(money(shop.expenses), true));
        QTableWidgetItem* balanceCell = cell(money(balance), true);
        if (balance < 0)
            balanceCell->setForeground(AppTheme::light().error());
        m_table->setItem(row, balanceColumn, balanceCell);
        m_table->setItem(row, stockColumn, cell(money(shop.stockValue), true));
        total.salesCount += shop.salesCount;
        total.revenue += shop.revenue;
        total.collected += shop.collected;
        total.expenses += shop.expenses;
        total.stockValue += shop.stockValue;
        ++row;
    }
    m_table->setItem(row, shopColumn, cell(::tr(QStringLiteral("Total")), false, true));
    m_table->setItem(row, salesColumn, cell(QString::number(total.salesCount), true, true));
    m_table->setItem(row, revenueColumn, cell(money(total.revenue), true, true));
    // Averages do not add up, so this cell stays blank where the other columns carry a sum.
    m_table->setItem(row, basketColumn, cell(QString(), true, true));
    m_table->setItem(row, collectedColumn, cell(money(total.collected), true, true));
    m_table->setItem(row, expensesColumn, cell(money(total.expenses), true, true));
    m_table->setItem(row, balanceColumn, cell(money(total.collected - total.expenses), true, true));
    m_table->setItem(row, stockColumn, cell(money(total.stockValue), true, true));

    // Columns fit their figures; the shop names take whatever width is left.
    m_table->resizeColumnsToContents();
    m_table->resizeRowsToContents();
    int others = 0;
    for (int column = salesColumn; column < columnCount; ++column)
        others += m_table->columnWidth(column);
    const int frame = 2 * m_table->frameWidth();
    // With a frame of 2 and other columns of 640 in all, 860 - 2 - 640 leaves 218 for the names. A
    // name column that already needs 250 keeps its 250, and the table then becomes wider than the
    // content.
    m_table->setColumnWidth(shopColumn, std::max(m_table->columnWidth(shopColumn), contentWidth - frame - others));

    int height = m_table->horizontalHeader()->sizeHint().height() + frame;
    // Four shops count five rows. Past ten shops, only the first eleven rows set the height and
    // the others, the total among them, are reached by scrolling.
    for (int index = 0; index < std::min(m_table->rowCount(), visibleRowsAtMost + 1); ++index)
        height += m_table->rowHeight(index);
    const int totalWidth = m_table->horizontalHeader()->length() + frame;
    // The horizontal scroll bar takes its space inside the table, so without this addition it
    // would cover part of the last row. Columns adding up to 890 with a frame of 2 make 892, above
    // 860, and get the extra height.
    if (totalWidth > contentWidth)
        height += m_table->horizontalScrollBar()->sizeHint().height();
    // Must come after the rows are sized, since the height is the sum of their real heights.
    m_table->setFixedHeight(height);
}
