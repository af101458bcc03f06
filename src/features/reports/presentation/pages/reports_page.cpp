/*
 * Shows the activity or the stock report of the chosen period and lets the user export or e-mail
 * it. A change of view or period ends in load, which takes a kept report from the cache or has one
 * computed in the background; showActivity and showStock then turn it into a document and a view.
 * The shown report stays in m_activity or m_stock, with its document in m_document, and current
 * hands it to the export and the e-mail. Each load raises m_generation, so a result that a later
 * load has overtaken leaves the screen alone, and m_busy keeps file exports to one at a time.
 */
#include "features/reports/presentation/pages/reports_page.h"

#include "features/reports/data/accounting_export.h"
#include "features/reports/data/report_cache.h"
#include "features/reports/data/report_service.h"
#include "features/reports/export/exporters.h"
#include "features/reports/export/report_documents.h"
#include "features/reports/presentation/report_exporter.h"
#include "features/reports/presentation/widgets/period_selector.h"
#include "features/reports/presentation/widgets/report_views.h"
#include "features/email/presentation/send_email_dialog.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "shared/documents/pdf_assets.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/progress_circle.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/segmented_control.h"

#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace {

// The values are the page indexes of m_states, so the constructor has to insert the pages in this
// order.
enum State { loadingState, failureState, contentState };

const QString exportRight = QStringLiteral("reports.export");

// Both ends of the period go into the file name, which sets apart the exports of different
// periods.
QString stemOf(const QString& prefix, const ReportPeriod& period)
{
    return prefix + CalendarDay::of(period.firstDay()) + QStringLiteral("-au-") + CalendarDay::of(period.lastDay());
}

QString subtitleOf(ReportView view)
{
    return view == ReportView::activity
        ? ::tr(QStringLiteral("Ventes, marge, dépenses et encaissements, comparés à la période précédente."))
        : QStringLiteral("État du stock par article, mouvements de la période, ruptures et réapprovisionnement.");
}

} // namespace

// The bytes are built whole before returning; a document with an incomplete cell makes this throw,
// as it does for a file export.
EmailAttachment reportAttachment(const ReportDocument& document, const QString& stem, ExportFormat format, const PdfFonts& assets)
{
    const QByteArray bytes = exportDocument(document, format, assets);
    return { stem + u'.' + exportFormatExtension(format), bytes, exportFormatMimeType(format) };
}

QString reportEmailMessage(const ReportDocument& document, const QString& userName, const QString& organizationName)
{
    // Relies on the " — " that the document builders put between the kind of report and the
    // establishment: "Rapport d'activité — X" gives "rapport d'activité". Without that separator
    // the whole title would be used.
    const QString kind = document.title.section(QStringLiteral(" — "), 0, 0).toLower();
    return QStringLiteral("Bonjour,\n\nVeuillez trouver ci-joint le ") + kind + QStringLiteral(" (") + document.subtitle
        + QStringLiteral(").\n\nCordialement,\n") + userName + u'\n' + organizationName;
}

ReportsPage::ReportsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_period(ReportPeriod::of(PeriodKind::month, SystemClock().now()))
    , m_viewChoice(new SegmentedControl({ QStringLiteral("Activité"), QStringLiteral("Stock") }, 0))
    , m_refresh(new QToolButton)
    , m_states(new QStackedWidget)
    , m_failure(new QLabel)
{
    setObjectName(QStringLiteral("reportsPage"));
    const AppSession& session = m_context.requireSession();

    m_viewChoice->setObjectName(QStringLiteral("reportViewChoice"));
    connect(m_viewChoice, &SegmentedControl::selectedChanged, this,
            [this](int index) { setView(index == 0 ? ReportView::activity : ReportView::stock); });
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setIcon(appIcon(AppIconKind::autorenew, AppTheme::light().onSurface()));
    m_refresh->setToolTip(::tr(QStringLiteral("Actualiser")));
    m_refresh->setAutoRaise(true);
    connect(m_refresh, &QToolButton::clicked, this, &ReportsPage::refresh);
    QList<QWidget*> actions { m_viewChoice, m_refresh };

    // The button, its circle and its menu exist only for a user with the export right, so m_export
    // has to be tested before use.
    if (session.can(exportRight)) {
        m_export = new QPushButton(::tr(QStringLiteral("Exporter")));
        m_export->setObjectName(QStringLiteral("exportButton"));
        m_export->setProperty("variant", "filled");
        m_export->setIcon(appIcon(AppIconKind::download, AppTheme::light().onPrimary()));
        // A child of the button outside any layout: updateExportButton places it by hand.
        m_exportProgress = new ProgressCircle(16, m_export, AppTheme::light().onPrimary());
        m_exportProgress->setObjectName(QStringLiteral("exportProgress"));
        m_exportProgress->hide();
        m_menu = new QMenu(m_export);
        m_menu->setObjectName(QStringLiteral("exportMenu"));
        for (const ExportFormat format : { ExportFormat::pdf, ExportFormat::xlsx, ExportFormat::csv })
            m_menu->addAction(exportFormatLabel(format), this, [this, format] { exportReport(format); });
        m_menu->addSeparator();
        m_menu->addAction(::tr(QStringLiteral("Envoyer par e-mail…")), this, &ReportsPage::email);
        m_menu->addSeparator();
        m_menu->addAction(::tr(QStringLiteral("Export comptable SYSCOHADA (Excel)")), this,
                          [this] { exportAccounting(ExportFormat::xlsx); });
        m_menu->addAction(::tr(QStringLiteral("Export comptable SYSCOHADA (CSV)")), this,
                          [this] { exportAccounting(ExportFormat::csv); });
        m_export->setMenu(m_menu);
        actions << m_export;
    }

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_selector = new PeriodSelector(m_period, [this](const ReportPeriod& period) { setPeriod(period); }, body);
    column->addWidget(m_selector);
    column->addSpacing(16);

    auto* loading = new QWidget(m_states);
    auto* loadingLayout = new QVBoxLayout(loading);
    auto* circle = new ProgressCircle(40, loading);
    circle->setObjectName(QStringLiteral("reportProgress"));
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(circle, 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    m_states->insertWidget(loadingState, loading);
    m_failure->setObjectName(QStringLiteral("reportFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_states->insertWidget(failureState, m_failure);
    // showBody casts the page at contentState to QScrollArea, so this page has to keep that type.
    auto* scroll = new QScrollArea(m_states);
    scroll->setObjectName(QStringLiteral("reportScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_states->insertWidget(contentState, scroll);
    column->addWidget(m_states, 1);

    m_scaffold = new PageScaffold(QStringLiteral("Rapports"), QStringLiteral("Ventes, marge, dépenses et encaissements, comparés à la période précédente."),
                                  actions, body, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scaffold);
    // Comes last because a report found in the cache is shown at once, which needs the pages of
    // m_states and the export button in place.
    load(false);
}

void ReportsPage::setView(ReportView view)
{
    // Set before the comparison, so that a call from code moves the control as well; the
    // comparison then spares a reload when the view is already the current one.
    m_viewChoice->setSelected(view == ReportView::activity ? 0 : 1);
    if (view == m_view)
        return;
    m_view = view;
    m_scaffold->subtitleLabel()->setText(subtitleOf(view));
    load(false);
}

void ReportsPage::setPeriod(const ReportPeriod& period)
{
    // The selector follows even when the period is unchanged, but only a different period leads to
    // a load.
    m_selector->setPeriod(period);
    if (period == m_period)
        return;
    m_period = period;
    load(false);
}

void ReportsPage::refresh()
{
    load(true);
}

// With `again` false, a kept report is shown or the page turns to the loading state. With `again`
// true, the kept report is dropped and computed anew, while the old one stays on screen until the
// result arrives.
void ReportsPage::load(bool again)
{
    // Raised before the cache is consulted: a computation still running for an earlier choice must
    // not replace a report shown from the cache either.
    const int generation = ++m_generation;
    // Session, view and period are copied, since the background work outlasts this call and the
    // members may change meanwhile.
    const AppSession session = m_context.requireSession();
    ReportCache& cache = m_context.service<ReportCache>();
    const ReportView view = m_view;
    const ReportPeriod period = m_period;
    if (!again) {
        // A report already computed in this run shows at once.
        if (view == ReportView::activity) {
            if (std::optional<PeriodReport> kept = cache.activity(session, period)) {
                showActivity(*kept);
                return;
            }
        } else if (std::optional<StockReport> kept = cache.stock(session, period)) {
            showStock(*kept);
            return;
        }
        // A new period or view: what is shown belongs to another report.
        m_activity.reset();
        m_stock.reset();
        m_document.reset();
        m_states->setCurrentIndex(loadingState);
    } else if (view == ReportView::activity) {
        // Without this, a later visit to the same period could bring back the old figures if the
        // new computation fails.
        cache.forgetActivity(period);
    } else {
        cache.forgetStock(period);
    }
    // After a reset this disables the export; during a refresh the shown report is still there and
    // stays exportable.
    updateExportButton();

    ReportService* service = &m_context.service<ReportService>();
    // A failure that has been overtaken is ignored. A current one also drops the report that a
    // refresh had left on screen, so nothing can be exported behind the error text. The signal is
    // emitted here too, so a listener learns that the load has ended either way.
    const auto failed = [this, generation](const QString& text) {
        if (generation != m_generation)
            return;
        m_activity.reset();
        m_stock.reset();
        m_document.reset();
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), text } }));
        m_states->setCurrentIndex(failureState);
        updateExportButton();
        emit reportArrived();
    };
    if (view == ReportView::activity) {
        runInBackground(
            this, [service, session, period] { return service->build(session, period); },
            [this, generation, session](const PeriodReport& report) {
                // Kept before the generation is checked: a report overtaken by another choice is
                // still valid for its own period and shows at once when the user comes back to it.
                m_context.service<ReportCache>().keepActivity(session, report);
                if (generation != m_generation)
                    return;
                showActivity(report);
            },
            failed);
    } else {
        runInBackground(
            this, [service, session, period] { return service->stock(session, period); },
            [this, generation, session](const StockReport& report) {
                // Same order as for the activity: keep the report first, then stop if it has been
                // overtaken.
                m_context.service<ReportCache>().keepStock(session, report);
                if (generation != m_generation)
                    return;
                showStock(report);
            },
            failed);
    }
}

void ReportsPage::showActivity(const PeriodReport& report)
{
    // Only one of the two reports is held at a time, and m_document always belongs to that one.
    m_stock.reset();
    m_activity = report;
    m_document = periodReportDocument(report);
    showBody(new ActivityReportView(report, *m_document));
}

void ReportsPage::showStock(const StockReport& report)
{
    m_activity.reset();
    m_stock = report;
    m_document = stockReportDocument(report);
    showBody(new StockReportView(report, *m_document));
}

void ReportsPage::showBody(QWidget* body)
{
    auto* scroll = static_cast<QScrollArea*>(m_states->widget(contentState));
    // A name that the view has given itself is kept; only an unnamed view gets the general one.
    body->setObjectName(body->objectName().isEmpty() ? QStringLiteral("reportBody") : body->objectName());
    // The scroll area deletes the view it held before, so pointers into the previous view are
    // invalid from here on.
    scroll->setWidget(body);
    m_shown = body;
    m_states->setCurrentIndex(contentState);
    updateExportButton();
    emit reportArrived();
}

// Empty while a first load runs and after a failure. m_document is set and reset together with the
// reports, so it can be dereferenced once one of them is present. The file name uses the report's
// own period.
std::optional<std::pair<ReportDocument, QString>> ReportsPage::current() const
{
    if (m_view == ReportView::stock && m_stock)
        return std::make_pair(*m_document, stemOf(QStringLiteral("stock-"), m_stock->period));
    if (m_view == ReportView::activity && m_activity)
        return std::make_pair(*m_document, stemOf(QStringLiteral("rapport-"), m_activity->period));
    return std::nullopt;
}

// Changing m_busy through here keeps the button and its circle in step with it.
void ReportsPage::setBusy(bool busy)
{
    m_busy = busy;
    updateExportButton();
}

void ReportsPage::updateExportButton()
{
    if (!m_export)
        return;
    // Only the report of the current view counts: the button stays disabled until that one is
    // there.
    const bool ready = m_view == ReportView::activity ? m_activity.has_value() : m_stock.has_value();
    m_export->setEnabled(!m_busy && ready);
    // While an export runs, a small turning circle stands where the icon was.
    m_export->setIcon(m_busy ? QIcon() : appIcon(AppIconKind::download, AppTheme::light().onPrimary()));
    // Centres the circle vertically in the button: a height of 36 and a circle of 16 give 10. It
    // is worked out at each update because the button's height may have changed.
    m_exportProgress->move(10, (m_export->height() - m_exportProgress->sizeHint().height()) / 2);
    m_exportProgress->setVisible(m_busy);
}

void ReportsPage::finishExport(const QString& file, const QString& notice)
{
    setBusy(false);
    NoticeOptions options;
    options.actionLabel = ::tr(QStringLiteral("Afficher"));
    // The path is captured by value, as the action may be chosen long after this call has
    // returned.
    options.onAction = [file] { ReportExporter().reveal(file); };
    options.duration = std::chrono::milliseconds(8000);
    showNotice(this, notice, options);
    emit exportFinished(file);
}

void ReportsPage::exportReport(ExportFormat format)
{
    std::optional<std::pair<ReportDocument, QString>> shown = current();
    if (!shown || m_busy)
        return;
    setBusy(true);
    // Loaded before the background work starts and handed over by value, so that work touches no
    // member of the page.
    const PdfFonts assets = loadPdfAssets(m_context.database(), m_context.requireSession().organization.name);
    const ReportExporter* exporter = &m_context.service<ReportExporter>();
    // The document and its file name travel as copies: changing the period or the view during the
    // export does not alter the file being written.
    runInBackground(
        this,
        [exporter, document = shown->first, stem = shown->second, format, assets] {
            return exporter->exportReport(document, format, stem, assets);
        },
        [this, format](const QString& file) {
            finishExport(file, ::tr(QStringLiteral("Rapport {a} enregistré : {b}"),
                                    { { QStringLiteral("a"), exportFormatLabel(format) },
                                      { QStringLiteral("b"), QFileInfo(file).absoluteFilePath() } }));
        },
        [this](const QString& failure) {
            // Busy ends on failure too, or the button would stay disabled. The empty path in the
            // signal tells a listener that no file was written.
            setBusy(false);
            showNotice(this, failure, { .kind = NoticeKind::error });
            emit exportFinished(QString());
        });
}

// Works from the period alone and builds its own document, so unlike exportReport it does not ask
// for the shown report and gives the same content from either view.
void ReportsPage::exportAccounting(ExportFormat format)
{
    if (m_busy)
        return;
    setBusy(true);
    const AppSession session = m_context.requireSession();
    const ReportPeriod period = m_period;
    const QString stem = stemOf(QStringLiteral("syscohada-"), period);
    const PdfFonts assets = loadPdfAssets(m_context.database(), session.organization.name);
    AppDatabase* database = &m_context.database();
    const ReportExporter* exporter = &m_context.service<ReportExporter>();
    // Building the accounting document happens in the background together with the rendering, so
    // the page stays responsive during both. The database and the exporter are passed as pointers
    // and have to outlive the work.
    runInBackground(
        this,
        [database, exporter, session, period, stem, format, assets] {
            const ReportDocument document = AccountingExport(*database).document(session, period, SystemClock().now());
            return exporter->exportReport(document, format, stem, assets);
        },
        [this](const QString& file) {
            finishExport(file, ::tr(QStringLiteral("Export comptable enregistré : {a}"),
                                    { { QStringLiteral("a"), QFileInfo(file).absoluteFilePath() } }));
        },
        [this](const QString& failure) {
            setBusy(false);
            showNotice(this, failure, { .kind = NoticeKind::error });
            emit exportFinished(QString());
        });
}

// Leaves m_busy alone: no file is produced here, the attachment is built on demand through the
// request.
void ReportsPage::email()
{
    std::optional<std::pair<ReportDocument, QString>> shown = current();
    if (!shown)
        return;
    const AppSession& session = m_context.requireSession();
    const ReportDocument& document = shown->first;
    const QString message = reportEmailMessage(document, session.user.fullName, session.organization.name);
    const PdfFonts assets = loadPdfAssets(m_context.database(), session.organization.name);
    // The build function may run after this call has returned, once for a given format. Capturing
    // `document` by value copies the report itself, although the name is a reference to a local,
    // so the attachment still matches the message written above.
    SendEmailRequest request {
        .title = ::tr(QStringLiteral("Envoyer le rapport")),
        .subject = document.title + QStringLiteral(" — ") + document.subtitle,
        .message = message,
        .permission = exportRight,
        .build = [document, stem = shown->second, assets](ExportFormat format) {
            return std::vector<EmailAttachment> { reportAttachment(document, stem, format, assets) };
        },
        .formats = { ExportFormat::pdf, ExportFormat::xlsx, ExportFormat::csv },
        .initialRecipients = std::nullopt,
        .entityType = QStringLiteral("report"),
        .entityId = std::nullopt,
    };
    showSendEmailDialog(this, m_context, std::move(request));
}
