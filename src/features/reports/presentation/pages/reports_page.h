#pragma once

// The Reports screen ("/reports"): for the chosen period, the activity report compared with the
// previous period or the stock report, computed off the interface thread behind a progress
// indicator and kept for the rest of the run (ReportCache); "Actualiser" computes the shown one
// again. With "reports.export" an export menu writes the report shown as PDF, XLSX or CSV in the
// reports folder, sends it by e-mail, or writes the SYSCOHADA export of the period.
//
// Leaving the page while an export runs still writes the file; no notice follows.

#include "features/reports/domain/report_models.h"
#include "features/reports/domain/stock_report_models.h"
#include "features/reports/export/report_document.h"

#include "core/email/outgoing_email.h"
#include "shared/documents/export_format.h"
#include "shared/documents/pdf_assets.h"

#include <QWidget>

#include <optional>
#include <utility>

class AppContext;
class PageScaffold;
class PeriodSelector;
class ProgressCircle;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class SegmentedControl;

enum class ReportView { activity, stock };

// The report e-mail's attachment in `format`: "<stem>.<extension>", without time stamp.
EmailAttachment reportAttachment(const ReportDocument& document, const QString& stem, ExportFormat format,
                                 const PdfFonts& assets);
// The report e-mail's body: greeting, the kind of report (its title up to " — ", lowered) with
// its subtitle, and the signature of the user and the organisation. Not translated.
QString reportEmailMessage(const ReportDocument& document, const QString& userName, const QString& organizationName);

class ReportsPage final : public QWidget
{
    Q_OBJECT

public:
    ReportsPage(AppContext& context, QWidget* parent = nullptr);

    ReportView view() const { return m_view; }
    const ReportPeriod& period() const { return m_period; }
    bool isBusy() const { return m_busy; }
    // The reports on view; none while the first computation runs or after a failure.
    const std::optional<PeriodReport>& activity() const { return m_activity; }
    const std::optional<StockReport>& stock() const { return m_stock; }

    void setView(ReportView view);
    void setPeriod(const ReportPeriod& period);
    // Computes the report of the current view and period again.
    void refresh();

    // The document and file stem of the report on view ("rapport-2024-05-01-au-2024-05-31").
    std::optional<std::pair<ReportDocument, QString>> current() const;
    void exportReport(ExportFormat format);
    void exportAccounting(ExportFormat format);
    void email();

    SegmentedControl* viewChoice() const { return m_viewChoice; }
    QToolButton* refreshButton() const { return m_refresh; }
    // Null without "reports.export".
    QPushButton* exportButton() const { return m_export; }
    QMenu* exportMenu() const { return m_menu; }
    QLabel* failureLabel() const { return m_failure; }
    // The view widget on show, null while none is.
    QWidget* reportView() const { return m_shown; }

signals:
    // A computation ended, whatever its outcome.
    void reportArrived();
    // An export ended; `file` is the written file, empty on failure.
    void exportFinished(const QString& file);

private:
    void load(bool again);
    void showActivity(const PeriodReport& report);
    void showStock(const StockReport& report);
    void showBody(QWidget* body);
    void setBusy(bool busy);
    void updateExportButton();
    void finishExport(const QString& file, const QString& notice);

    AppContext& m_context;
    ReportView m_view = ReportView::activity;
    ReportPeriod m_period;
    bool m_busy = false;
    int m_generation = 0;
    std::optional<PeriodReport> m_activity;
    std::optional<StockReport> m_stock;
    // The document of the report on view, built once for the view and every export.
    std::optional<ReportDocument> m_document;

    PageScaffold* m_scaffold;
    SegmentedControl* m_viewChoice;
    QToolButton* m_refresh;
    QPushButton* m_export = nullptr;
    ProgressCircle* m_exportProgress = nullptr;
    QMenu* m_menu = nullptr;
    PeriodSelector* m_selector;
    QStackedWidget* m_states;
    QLabel* m_failure;
    QWidget* m_shown = nullptr;
};
