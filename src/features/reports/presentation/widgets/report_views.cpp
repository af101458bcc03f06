/*
 * Builds the on-screen activity and stock reports as a column of figure tiles, an optional chart,
 * table cards and a closing note. The view constructors take the tile figures from the report and
 * the tables from the finished ReportDocument, then feed them to ReportLayout. The layout
 * remembers the column counts it last used and rearranges tiles and cards only when the width
 * calls for another count or something was added. The note must be added last, because a stretch
 * follows it.
 */
#include "features/reports/presentation/widgets/report_views.h"

#include "features/reports/export/report_documents.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/kpi_tile.h"

#include <QDate>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int gap = 12;

// Takes a figure counted in tenths, which is what a permille is to a percentage: 325 becomes 32.5,
// written with the decimal sign of the application's language.
QString oneDecimal(qint64 tenths)
{
    return QLocale(I18n::localeName()).toString(tenths / 10.0, 'f', 1);
}

// Adding the chart to the card's layout makes the card its parent, so the chart lives and dies
// with the card whatever parent it was created with.
QFrame* chartCard(const QString& title, QWidget* chart, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("chartCard"));
    card->setProperty("role", "card");
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(AppTheme::compactCardPadding());
    auto* heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("chartTitle"));
    heading->setProperty("role", "heading");
    layout->addWidget(heading);
    layout->addWidget(chart);
    return card;
}

} // namespace

// Shows at most maxRows data rows; a total row comes on top of that limit. With 14 rows, a limit
// of 10 and a total, the grid has 11 rows and the label below announces 4 more.
ReportTableCard::ReportTableCard(const ReportTable& table, const Currency& currency, int maxRows, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("tableCard"));
    setProperty("role", "card");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppTheme::compactCardPadding());
    layout->setSpacing(8);
    auto* heading = new QLabel(table.title, this);
    heading->setObjectName(QStringLiteral("tableTitle"));
    heading->setProperty("role", "heading");
    heading->setWordWrap(true);
    layout->addWidget(heading);

    // Returning here also protects the code below, which reads the first row to choose the
    // alignment. An empty table therefore shows neither grid nor total.
    if (table.rows.isEmpty()) {
        m_empty = new QLabel(::tr(QStringLiteral("Aucune donnée sur la période.")), this);
        m_empty->setProperty("role", "secondary");
        layout->addWidget(m_empty);
        return;
    }

    const int shown = std::min<int>(maxRows, table.rows.size());
    const bool total = table.totalRow.has_value();
    m_grid = new QTableWidget(shown + (total ? 1 : 0), table.columns.size(), this);
    m_grid->setObjectName(QStringLiteral("tableGrid"));
    m_grid->setHorizontalHeaderLabels(table.columns);
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setTextElideMode(Qt::ElideRight);
    m_grid->setWordWrap(false);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, a row that does not fit would be out of reach, hence the exact
    // fixed height computed further down.
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setFrameShape(QFrame::NoFrame);
    // A column of figures reads right-aligned: decided by the first row's cell.
    QList<bool> right;
    // Adds one entry per column even when the first row is shorter, so that the lookup in fill
    // stays in range; a column without a first cell reads left-aligned.
    for (int column = 0; column < table.columns.size(); ++column)
        right << (column < table.rows.front().size() && table.rows.front()[column].kind != CellKind::text);
    // Tolerates rows that do not match the headings: surplus cells are dropped and missing ones
    // stay blank. Bold and the tinted background are reserved for the total row.
    const auto fill = [&](int row, const QList<Cell>& cells, bool bold) {
        for (int column = 0; column < cells.size() && column < table.columns.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column].display(currency));
            item->setTextAlignment((right[column] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            if (bold) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
                item->setBackground(AppTheme::light().outlineVariant().lighter(115));
            }
            m_grid->setItem(row, column, item);
        }
    };
    for (int row = 0; row < shown; ++row)
        fill(row, table.rows[row], false);
    if (total)
        fill(shown, *table.totalRow, true);
    // The order matters: the first call sets the mode of every column, and the second then lets
    // the first column take the remaining width. Reversed, the stretch would be lost.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Row heights depend on the cells' text and font, so this comes after filling and before the
    // heights are added up.
    m_grid->resizeRowsToContents();
    int height = m_grid->horizontalHeader()->sizeHint().height() + 2;
    for (int row = 0; row < m_grid->rowCount(); ++row)
        height += m_grid->rowHeight(row);
    m_grid->setFixedHeight(height);
    layout->addWidget(m_grid);

    if (table.rows.size() > maxRows) {
        m_more = new QLabel(::tr(QStringLiteral("… et {a} autre(s) ligne(s), détaillées dans les exports."),
                                 { { QStringLiteral("a"), table.rows.size() - maxRows } }),
                            this);
        m_more->setObjectName(QStringLiteral("moreRows"));
        m_more->setProperty("role", "secondary");
        layout->addWidget(m_more);
    }
}

// The column starts with the tile grid at index 0 and the card grid at index 1; addChart relies on
// these positions.
ReportLayout::ReportLayout(QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
    , m_tileGrid(new QGridLayout)
    , m_cardGrid(new QGridLayout)
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(gap);
    m_tileGrid->setSpacing(gap);
    m_cardGrid->setSpacing(gap);
    m_column->addLayout(m_tileGrid);
    m_column->addLayout(m_cardGrid);
}

// Resetting the remembered count to 0 forces place() to lay the grid out again; with an unchanged
// width it would otherwise skip the new tile.
void ReportLayout::addTile(KpiTile* tile)
{
    m_tiles << tile;
    m_tileColumns = 0;
    place();
}

void ReportLayout::addChart(QWidget* card)
{
    m_chartSlot = card;
    // Index 1 puts the chart right below the tiles and pushes the card grid down to index 2.
    m_column->insertWidget(1, card);
}

// m_half runs parallel to m_cards, entry i telling whether card i may share its row, so both lists
// must grow together.
void ReportLayout::addCard(ReportTableCard* card, bool half)
{
    m_cards << card;
    m_half << half;
    m_cardColumns = 0;
    place();
}

// The stretch after the note takes up spare height and keeps the content at the top.
void ReportLayout::addNote(const QString& note)
{
    auto* label = new QLabel(note, this);
    label->setObjectName(QStringLiteral("reportNote"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
    m_column->addWidget(label);
    m_column->addStretch(1);
}

// Views are filled in their constructors, before they have their final width; this is where the
// arrangement adapts to the real one.
void ReportLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// Tiles and cards are handled separately, as each has its own column count. tilesPerRow must
// return 1 to 4: the count is used as a divisor, and the stretch loop covers four columns.
void ReportLayout::place()
{
    const int tileColumns = tilesPerRow(width());
    if (tileColumns != m_tileColumns) {
        m_tileColumns = tileColumns;
        // Taking a tile out of the grid does not delete it; it is put back in its new cell just
        // below.
        for (KpiTile* tile : std::as_const(m_tiles))
            m_tileGrid->removeWidget(tile);
        // Fills row by row: with 2 columns, the third tile (i = 2) goes to row 1, column 0.
        for (int i = 0; i < m_tiles.size(); ++i)
            m_tileGrid->addWidget(m_tiles[i], i / tileColumns, i % tileColumns);
        // Columns no longer used get stretch 0; after going from 4 to 2 they would otherwise keep
        // a share of the width.
        for (int c = 0; c < 4; ++c)
            m_tileGrid->setColumnStretch(c, c < tileColumns ? 1 : 0);
    }
    const int cardColumns = halfCardsPerRow(width());
    if (cardColumns != m_cardColumns) {
        m_cardColumns = cardColumns;
        for (ReportTableCard* card : std::as_const(m_cards))
            m_cardGrid->removeWidget(card);
        int row = 0;
        int column = 0;
        // Walks the cards in order, with row and column pointing at the next free cell. With two
        // columns, three half cards and then a full one land at (0,0), (0,1), (1,0) and row 2.
        for (int i = 0; i < m_cards.size(); ++i) {
            if (!m_half[i]) {
                // A full card cannot join a row already holding a half card, so that row is closed
                // and its second cell stays empty.
                if (column != 0) {
                    ++row;
                    column = 0;
                }
                m_cardGrid->addWidget(m_cards[i], row++, 0, 1, 2);
                continue;
            }
            // The grid keeps two columns in either arrangement: when only one half card fits per
            // row, it spans both and looks like a full one.
            m_cardGrid->addWidget(m_cards[i], row, column, 1, cardColumns == 2 ? 1 : 2, Qt::AlignTop);
            if (++column == cardColumns) {
                ++row;
                column = 0;
            }
        }
        m_cardGrid->setColumnStretch(0, 1);
        m_cardGrid->setColumnStretch(1, 1);
    }
}

// One bar per day, or per month for a monthly report, dated on the first of the month. Days of 100
// on 30 January, 50 on 31 January and 70 on 1 February give 150 and 70. Only the last point is
// compared, so the days must come in date order, or a month would get several bars.
std::vector<BarPoint> ActivityReportView::series(const PeriodReport& report)
{
    std::vector<BarPoint> points;
    if (!isMonthly(report)) {
        for (const DayLine& day : report.daily)
            points.push_back({ day.day.date(), day.sales });
        return points;
    }
    for (const DayLine& day : report.daily) {
        const QDate month(day.day.date().year(), day.day.date().month(), 1);
        if (points.empty() || points.back().day != month)
            points.push_back({ month, 0 });
        points.back().value += day.sales;
    }
    return points;
}

// Applies the same figure function to both periods, so the two sides are computed alike. Without a
// previous period there is no trend at all, rather than a trend of zero.
std::optional<Trend> ActivityReportView::trend(const PeriodReport& report, const std::function<qint64(const PeriodReport&)>& figure,
                                               bool higherIsBetter)
{
    if (!report.previous)
        return std::nullopt;
    return Trend { PeriodReport::evolution(figure(report), figure(*report.previous)), higherIsBetter };
}

ActivityReportView::ActivityReportView(const PeriodReport& report, const ReportDocument& document, QWidget* parent)
    : ReportLayout(parent)
{
    setObjectName(QStringLiteral("activityView"));
    const Currency& currency = document.currency;
    // Captures the currency by copy, because this function is also handed to the chart and must
    // not depend on the document staying alive.
    const auto money = [currency](qint64 amount) { return currency.format(amount); };
    const AppTheme::AccentColours accents = AppTheme::accents();

    // The rate may be absent; the margin tile then explains how the margin is computed instead of
    // showing a percentage.
    const std::optional<qint64> rate = report.marginRatePermille();
    const qint64 spent = report.expensesTotal + report.losses;
    const qint64 result = report.result();
    const auto tile = [this](const QString& name, KpiTileContent content) {
        auto* widget = new KpiTile(content, this);
        widget->setObjectName(name);
        addTile(widget);
    };
    tile(QStringLiteral("revenueTile"),
         { .label = QStringLiteral("Chiffre d'affaires TTC"), .value = money(report.sales.total),
           .caption = QString::number(report.sales.count) + QStringLiteral(" vente(s) · panier ") + money(report.sales.averageBasket()),
           .icon = AppIconKind::pointOfSale, .accent = accents.orange, .valueColor = std::nullopt,
           .trend = trend(report, [](const PeriodReport& r) { return r.sales.total; }) });
    tile(QStringLiteral("marginTile"),
         { .label = QStringLiteral("Marge brute"), .value = money(report.grossMargin()),
           .caption = rate ? ::tr(QStringLiteral("{a} % des ventes HT"), { { QStringLiteral("a"), oneDecimal(*rate) } })
                           : ::tr(QStringLiteral("Ventes HT − coût des marchandises")),
           .icon = AppIconKind::barChart, .accent = accents.blue, .valueColor = std::nullopt,
           .trend = trend(report, [](const PeriodReport& r) { return r.grossMargin(); }) });
    // The trend adds expenses and losses just as the tile's value does. The final false marks a
    // rise as unfavourable, unlike in the other tiles.
    tile(QStringLiteral("expensesTile"),
         { .label = QStringLiteral("Dépenses et pertes"), .value = money(spent),
           .caption = report.losses != 0 ? ::tr(QStringLiteral("dont pertes {a}"), { { QStringLiteral("a"), money(report.losses) } })
                                         : ::tr(QStringLiteral("Aucune perte de stock")),
           .icon = AppIconKind::payments, .accent = accents.amber, .valueColor = std::nullopt,
           .trend = trend(report, [](const PeriodReport& r) { return r.expensesTotal + r.losses; }, false) });
    // A result of exactly 0 does not count as a loss: it keeps the favourable accent and the
    // default value colour.
    const bool loss = result < 0;
    tile(QStringLiteral("resultTile"),
         { .label = QStringLiteral("Résultat simplifié"), .value = money(result),
           .caption = QStringLiteral("Marge brute − dépenses − pertes"),
           .icon = loss ? AppIconKind::errorCircle : AppIconKind::wallet,
           .accent = loss ? AppTheme::trendBad() : AppTheme::trendGood(),
           .valueColor = loss ? std::optional<QColor>(AppTheme::trendBad()) : std::nullopt,
           .trend = trend(report, [](const PeriodReport& r) { return r.result(); }) });

    // The same test decides the grouping in series(), so title, date formats and bars agree on
    // days or months.
    const bool monthly = isMonthly(report);
    m_chart = new BarSeries(series(report), money,
                            monthly ? std::optional<QString>(QStringLiteral("MMMM yyyy")) : std::nullopt,
                            monthly ? std::optional<QString>(QStringLiteral("MMM")) : std::nullopt, this);
    m_chart->setObjectName(QStringLiteral("turnoverChart"));
    m_chart->setFixedHeight(200);
    addChart(chartCard(monthly ? ::tr(QStringLiteral("Chiffre d'affaires par mois")) : ::tr(QStringLiteral("Chiffre d'affaires par jour")),
                       m_chart, this));

    // The two tables left out are recognised by title alone, so these functions must return
    // exactly the text that the document carries.
    const QString summary = summaryTableTitle();
    const QString daily = dailyTableTitle();
    // Holds pointers into document.tables, valid because they are used only within this
    // constructor.
    QList<const ReportTable*> shown;
    for (const ReportTable& table : document.tables)
        if (table.title != summary && table.title != daily)
            shown << &table;
    // Two passes put the wide tables first, from 5 columns up, then those of 4 or fewer as half
    // cards. Each group keeps the document's order, and no full card breaks up a row of halves.
    for (const ReportTable* table : std::as_const(shown))
        if (table->columns.size() > 4)
            addCard(new ReportTableCard(*table, currency, 10, this), false);
    for (const ReportTable* table : std::as_const(shown))
        if (table->columns.size() <= 4)
            addCard(new ReportTableCard(*table, currency, 10, this), true);
    addNote(::tr(QStringLiteral("Marge calculée au coût d'achat enregistré lors de chaque vente. Les ventes annulées sont exclues ; "
                                "les encaissements incluent les remboursements et paiements de la période.")));
}

StockReportView::StockReportView(const StockReport& report, const ReportDocument& document, QWidget* parent)
    : ReportLayout(parent)
{
    setObjectName(QStringLiteral("stockView"));
    const Currency& currency = document.currency;
    const AppTheme::AccentColours accents = AppTheme::accents();
    const QLocale locale(I18n::localeName());
    const QList<StockReportLine> dormant = report.dormant();
    // Added up here from the dormant lines, so the tile's amount and the article count in its
    // caption rest on the same list.
    qint64 dormantValue = 0;
    for (const StockReportLine& line : dormant)
        dormantValue += line.value();
    const qint64 out = report.outOfStock().size();
    const qint64 low = report.low().size();
    // With 3 articles out and 5 low the tile shows 8 and its caption gives both parts. An article
    // counts once only as long as the two lists do not overlap.
    const qint64 reorder = out + low;

    const auto tile = [this](const QString& name, KpiTileContent content) {
        auto* widget = new KpiTile(content, this);
        widget->setObjectName(name);
        addTile(widget);
    };
    tile(QStringLiteral("stockValueTile"),
         { .label = QStringLiteral("Valeur du stock"), .value = currency.format(report.totalValue()),
           .caption = QStringLiteral("Au dernier coût d'achat"), .icon = AppIconKind::inventory, .accent = accents.blue });
    tile(QStringLiteral("inStockTile"),
         { .label = QStringLiteral("Articles en stock"), .value = locale.toString(report.inStockCount()),
           .caption = QStringLiteral("sur ") + QString::number(report.lines.size()) + QStringLiteral(" article(s) suivi(s)"),
           .icon = AppIconKind::shelves, .accent = accents.green });
    // Anything to reorder turns icon and figure to the unfavourable colour; at 0 the icon is
    // favourable and the figure keeps its default colour.
    tile(QStringLiteral("reorderTile"),
         { .label = QStringLiteral("À réapprovisionner"), .value = locale.toString(reorder),
           .caption = QString::number(out) + QStringLiteral(" en rupture · ") + QString::number(low) + QStringLiteral(" sous le seuil"),
           .icon = AppIconKind::errorCircle, .accent = reorder != 0 ? AppTheme::trendBad() : AppTheme::trendGood(),
           .valueColor = reorder != 0 ? std::optional<QColor>(AppTheme::trendBad()) : std::nullopt });
    tile(QStringLiteral("dormantTile"),
         { .label = QStringLiteral("Stock dormant"), .value = currency.format(dormantValue),
           .caption = QString::number(dormant.size()) + QStringLiteral(" article(s) sans sortie sur la période"),
           .icon = AppIconKind::warehouse, .accent = accents.amber });

    const QString summary = stockSummaryTableTitle();
    QList<const ReportTable*> shown;
    for (const ReportTable& table : document.tables)
        if (table.title != summary)
            shown << &table;
    // Three passes split the tables by column count without overlap or gap: 6 or 7 columns first
    // at full width, then up to 5 as half cards, then more than 7. A table of 5 columns is thus a
    // half card here, but a full one in the activity view.
    for (const ReportTable* table : std::as_const(shown))
        if (table->columns.size() == 6 || table->columns.size() == 7)
            addCard(new ReportTableCard(*table, currency, 10, this), false);
    for (const ReportTable* table : std::as_const(shown))
        if (table->columns.size() <= 5)
            addCard(new ReportTableCard(*table, currency, 10, this), true);
    // The widest tables come last and show up to 50 rows instead of 10, so their length does not
    // push the shorter cards down.
    for (const ReportTable* table : std::as_const(shown))
        if (table->columns.size() > 7)
            addCard(new ReportTableCard(*table, currency, 50, this), false);
    addNote(::tr(QStringLiteral("Stock de début et de fin reconstitués à partir des mouvements. Couverture : jours de vente assurés par "
                                "le stock actuel, au rythme des ventes de la période. Valeur au dernier coût d'achat enregistré.")));
}
