#pragma once

// The report area of the Reports screen. Each view is given its report and the document that the
// exports write from it, so what the screen shows is what the files hold (apart from the rows beyond a
// card's limit): figure tiles, for the activity report a turnover chart, then the document's
// detail tables as cards and a note. Tiles sit four to a row above 1100 logical pixels, else two;
// "half" cards two to a row above 1000, else one.

#include "features/reports/domain/report_models.h"
#include "features/reports/domain/stock_report_models.h"
#include "features/reports/export/report_document.h"
#include "shared/widgets/bar_series.h"
#include "shared/widgets/trend_chip.h"

#include <QFrame>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class KpiTile;
class QGridLayout;
class QLabel;
class QTableWidget;
class QVBoxLayout;

// One table of a document: its heading, its first `maxRows` rows, its total row, and a line
// saying how many rows only the exports hold.
class ReportTableCard final : public QFrame
{
    Q_OBJECT

public:
    ReportTableCard(const ReportTable& table, const Currency& currency, int maxRows, QWidget* parent = nullptr);

    // Null when the table has no rows.
    QTableWidget* grid() const { return m_grid; }
    // Null unless rows were left out.
    QLabel* moreLabel() const { return m_more; }
    // Null unless the table is empty.
    QLabel* emptyLabel() const { return m_empty; }

private:
    QTableWidget* m_grid = nullptr;
    QLabel* m_more = nullptr;
    QLabel* m_empty = nullptr;
};

// Lays out tiles, an optional chart card, full and half cards and a note; re-laid on resize.
class ReportLayout : public QWidget
{
    Q_OBJECT

public:
    static int tilesPerRow(int width) { return width > 1100 ? 4 : 2; }
    static int halfCardsPerRow(int width) { return width > 1000 ? 2 : 1; }

    const QList<KpiTile*>& tiles() const { return m_tiles; }
    // In the order laid out: full cards of the first group, half cards, then the rest.
    const QList<ReportTableCard*>& cards() const { return m_cards; }

protected:
    explicit ReportLayout(QWidget* parent);
    void addTile(KpiTile* tile);
    void addChart(QWidget* chartCard);
    void addCard(ReportTableCard* card, bool half);
    void addNote(const QString& note);
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QVBoxLayout* m_column;
    QGridLayout* m_tileGrid;
    QWidget* m_chartSlot = nullptr;
    QGridLayout* m_cardGrid;
    QList<KpiTile*> m_tiles;
    QList<ReportTableCard*> m_cards;
    QList<bool> m_half;
    int m_tileColumns = 0;
    int m_cardColumns = 0;
};

class ActivityReportView final : public ReportLayout
{
    Q_OBJECT

public:
    // `document` is periodReportDocument(report).
    ActivityReportView(const PeriodReport& report, const ReportDocument& document, QWidget* parent = nullptr);

    // The chart's points: one per day, or one per month when the period has more than 62 days.
    static std::vector<BarPoint> series(const PeriodReport& report);
    static bool isMonthly(const PeriodReport& report) { return report.daily.size() > 62; }
    // The change of a figure against the previous report, none without one.
    static std::optional<Trend> trend(const PeriodReport& report, const std::function<qint64(const PeriodReport&)>& figure,
                                      bool higherIsBetter = true);

    BarSeries* chart() const { return m_chart; }

private:
    BarSeries* m_chart;
};

class StockReportView final : public ReportLayout
{
    Q_OBJECT

public:
    // `document` is stockReportDocument(report).
    StockReportView(const StockReport& report, const ReportDocument& document, QWidget* parent = nullptr);
};
