/*
 * Shows the movements of classified products for a chosen period in a table and exports them as a
 * PDF or a workbook. The period box leads to choosePeriod, which replaces m_period and calls load;
 * load reads the register through PharmacyService into m_entries and fills the table's model from
 * it. exportAs builds its document from that same m_entries and m_period without reading the
 * register again, so the file matches the table. A read that fails leaves m_entries empty and both
 * export buttons disabled.
 */
#include "features/pharmacy/presentation/pages/narcotics_page.h"

#include "features/pharmacy/data/pharmacy_service.h"
#include "features/pharmacy/export/narcotics_document.h"
#include "features/inventory/domain/stock_movement_types.h"
#include "features/reports/presentation/report_exporter.h"

#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/clock.h"
#include "core/utils/quantity.h"
#include "shared/documents/pdf_assets.h"
#include "shared/widgets/list_panel.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// This order is also the order of the box: index n of the box stands for offered[n], both when the
// box is filled and when a choice is turned back into a kind. Month is fourth, so the box starts
// at index 3.
const QList<PeriodKind> offered { PeriodKind::today, PeriodKind::yesterday, PeriodKind::week,
                                  PeriodKind::month, PeriodKind::lastMonth, PeriodKind::year };

} // namespace

// m_period starts at the month of the present moment and the box is set to match it below. load
// comes last because it uses the list, the model and both buttons, which must exist by then.
NarcoticsPage::NarcoticsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_period(ReportPeriod::of(PeriodKind::month, SystemClock().now()))
{
    setObjectName(QStringLiteral("narcoticsPage"));
    m_periodBox = new QComboBox(this);
    m_periodBox->setObjectName(QStringLiteral("periodBox"));
    for (const PeriodKind kind : offered)
        m_periodBox->addItem(::tr(periodKindLabel(kind)));
    m_periodBox->setCurrentIndex(static_cast<int>(offered.indexOf(PeriodKind::month)));
    m_pdf = new QPushButton(QStringLiteral("PDF"), this);
    m_pdf->setObjectName(QStringLiteral("pdfButton"));
    m_excel = new QPushButton(QStringLiteral("Excel"), this);
    m_excel->setObjectName(QStringLiteral("excelButton"));

    auto* panel = new ListPanel(AppIconKind::medicineBottle,
                                QStringLiteral("Aucun mouvement de stupéfiant sur la période.\nClassez un médicament comme "
                                               "stupéfiant dans sa fiche."));
    m_list = panel->list();
    m_list->setObjectName(QStringLiteral("narcoticsList"));
    m_model = new QStandardItemModel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Registre des stupéfiants"),
                                       QStringLiteral("Entrées et sorties des produits classés, solde et patient pour chaque "
                                                      "délivrance."),
                                       { m_periodBox, m_pdf, m_excel }, panel, this));

    // activated fires for a choice by the user and not for setCurrentIndex, so choosePeriod can
    // set the box itself without being called again.
    connect(m_periodBox, &QComboBox::activated, this, [this](int index) { choosePeriod(offered.value(index)); });
    connect(m_pdf, &QPushButton::clicked, this, [this] { exportAs(ExportFormat::pdf); });
    connect(m_excel, &QPushButton::clicked, this, [this] { exportAs(ExportFormat::xlsx); });
    load();
}

void NarcoticsPage::choosePeriod(PeriodKind kind)
{
    // The bounds are worked out from the clock at each call, so the same kind can give another
    // period: "today" chosen again after midnight has a new start, and the comparison below lets
    // it through although the kind is unchanged.
    const ReportPeriod chosen = ReportPeriod::of(kind, SystemClock().now());
    // Needed when the call comes from code rather than from the box. A kind that is not in offered
    // gives index -1, which leaves the box without a selection.
    m_periodBox->setCurrentIndex(static_cast<int>(offered.indexOf(kind)));
    // The register is read again only when the period changes.
    if (chosen.kind() == m_period.kind() && chosen.start() == m_period.start() && chosen.end() == m_period.end())
        return;
    m_period = chosen;
    load();
}

void NarcoticsPage::load()
{
    // The old entries and rows go before the read, so a failure cannot leave the previous period
    // on screen or open to export.
    m_entries.clear();
    m_list->setModel(nullptr);
    m_model->clear();
    try {
        m_entries = m_context.service<PharmacyService>().narcoticsRegister(m_context.requireSession(), m_period.start(),
                                                                            m_period.end());
    } catch (...) {
        // A missing session and a failed read both end here. The model stays detached from the
        // list until a later load succeeds.
        m_list->showFailure(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
        m_pdf->setEnabled(false);
        m_excel->setEnabled(false);
        return;
    }
    const QLocale locale(I18n::isEnglish() ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
    // clear() dropped the headers along with the rows, so they are set at each load. Their order
    // must match the items of a row and the column numbers used below.
    m_model->setHorizontalHeaderLabels({ ::tr(QStringLiteral("Date")), ::tr(QStringLiteral("Produit")),
                                         ::tr(QStringLiteral("Mouvement")), ::tr(TextContext::stockRegister, QStringLiteral("Entrée")),
                                         ::tr(TextContext::stockRegister, QStringLiteral("Sortie")), ::tr(QStringLiteral("Solde")), ::tr(QStringLiteral("Lots")),
                                         ::tr(QStringLiteral("Ordonnance / patient")) });
    for (const NarcoticEntry& entry : m_entries) {
        // A zero quantity in or out is left blank, so a line that only takes stock out shows no
        // incoming figure; the balance is printed even at zero.
        QList<QStandardItem*> row {
            new QStandardItem(locale.toString(entry.date, QStringLiteral("dd/MM/yyyy HH:mm"))),
            new QStandardItem(entry.product.name),
            new QStandardItem(movementTypeLabel(entry.movementType)),
            new QStandardItem(entry.quantityIn ? Qty::format(entry.quantityIn) : QString()),
            new QStandardItem(entry.quantityOut ? Qty::format(entry.quantityOut) : QString()),
            new QStandardItem(Qty::format(entry.balance)),
            new QStandardItem(entry.batchNumbers),
            new QStandardItem(narcoticWho(entry)),
        };
        for (int column : { 3, 4, 5 })
            row[column]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont strong = row[5]->font();
        strong.setBold(true);
        row[5]->setFont(strong);
        // Stretched columns can cut a long text short; the tooltip holds it whole.
        row[7]->setToolTip(narcoticWho(entry));
        m_model->appendRow(row);
    }
    m_list->clearFailure();
    // The model is attached once it is complete, so the view does not have to follow the rows
    // being added one by one.
    m_list->setModel(m_model);
    m_list->view()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pdf->setEnabled(!m_entries.empty());
    m_excel->setEnabled(!m_entries.empty());
}

QStringList NarcoticsPage::cellTexts(int row) const
{
    // row must be a line of the table, because item() gives null outside it. After a failed load
    // the model has no columns, and the result is an empty list whatever the row.
    QStringList texts;
    for (int column = 0; column < m_model->columnCount(); ++column)
        texts << m_model->item(row, column)->text();
    return texts;
}

std::optional<QString> NarcoticsPage::exportAs(ExportFormat format)
{
    // The buttons are disabled in this case, but the method is public and can be called without
    // them.
    if (m_entries.empty())
        return std::nullopt;
    // Building the document, loading the fonts and writing the file share one guard, so a failure
    // in one of them gives an empty result and the success notice below is skipped.
    const std::optional<QString> file = runGuarded(this, [&] {
        const AppSession& session = m_context.requireSession();
        const ReportDocument document =
            narcoticsDocument(m_entries, m_period, Currency::of(session.organization.currencyCode), SystemClock().now());
        const PdfFonts assets = loadPdfAssets(m_context.database(), session.organization.name);
        return ReportExporter().exportReport(document, format, narcoticsBaseName(m_period), assets);
    });
    if (!file)
        return std::nullopt;
    const QString path = *file;
    // The action holds its own copy of the path, since it can run after this function has
    // returned.
    showNotice(this, ::tr(QStringLiteral("Registre enregistré : {a}"), { { QStringLiteral("a"), path } }),
               { .kind = NoticeKind::success, .actionLabel = ::tr(QStringLiteral("Afficher")),
                 .onAction = [path] { ReportExporter().reveal(path); } });
    return file;
}
