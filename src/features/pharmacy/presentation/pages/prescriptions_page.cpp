/*
 * Lists prescriptions with their sale, filters them by the search text and opens the detail of a
 * row. Each new text goes to watch, which asks PharmacyService for a fresh watched query, builds a
 * table model on it and hands both to the list. The other methods read m_model, which is null
 * until a first watch has succeeded, so the callbacks and openRow test it before use.
 */
#include "features/pharmacy/presentation/pages/prescriptions_page.h"

#include "features/pharmacy/data/pharmacy_service.h"
#include "features/pharmacy/presentation/pages/list_page_support.h"
#include "features/pharmacy/presentation/widgets/prescription_detail_dialog.h"

#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/widgets/list_panel.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QLocale>
#include <QVBoxLayout>

namespace {

// Zero-based place of "Facture" in the column list built by watch; moving a column there means
// changing this number too.
constexpr int invoiceColumn = 4;

// A prescription without a sale counts as not cancelled.
bool cancelled(const PrescriptionView& view) { return view.sale && view.sale->status == QStringLiteral("cancelled"); }

} // namespace

PrescriptionsPage::PrescriptionsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("prescriptionsPage"));
    auto* panel = new ListPanel(AppIconKind::document, QStringLiteral("Aucune ordonnance."));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Ordonnances"), QStringLiteral("Registre des délivrances sur ordonnance."),
                                       {}, panel, this));
    m_search = panel->addSearch(QStringLiteral("Patient, prescripteur, n° d'ordonnance"), QStringLiteral("prescriptionSearch"));
    m_list = panel->list();
    m_list->setObjectName(QStringLiteral("prescriptionsList"));
    // The callback outlives each model, so it reads m_model when a cell is drawn rather than
    // keeping the one present now. The row is checked against the current count before lineAt is
    // called.
    m_list->setCellLooks([this](int row, int column) {
        CellLook look;
        if (column == invoiceColumn && m_model && row < m_model->rowCount() && cancelled(m_model->lineAt(row)))
            look.chip = saleStatusLook(QStringLiteral("cancelled")).color;
        return look;
    });
    // m_search and m_list must be set before this call, which ties a row to openRow and a changed
    // text to watch. The first list comes from the direct call below, with no text typed.
    followListInput(this, m_list, m_search, [this](int row) { openRow(row); },
                    [this](const QString& text) { watch(text); });
    watch(QString());
}

const std::vector<PrescriptionView>& PrescriptionsPage::rows() const { return modelRows(m_model); }

QStringList PrescriptionsPage::cellTexts(int row) const { return modelCellTexts(m_model, row); }

void PrescriptionsPage::watch(const QString& text)
{
    try {
        const AppSession& session = m_context.requireSession();
        // The query belongs to this page, so it is destroyed with it at the latest.
        WatchedQuery* fresh = m_context.service<PharmacyService>().watchPrescriptions(session.establishment.id, text, this);
        // The amount column keeps a reference to the context and not to this page. It refers to
        // the context object itself, so it stays valid after watch returns as long as that object
        // lives.
        AppContext& context = m_context;
        auto* model = new WatchedTableModel<PrescriptionView>(
            *fresh,
            {
                { QStringLiteral("N°"), [](const PrescriptionView& view) { return view.prescription.prescriptionNumber; } },
                { ::tr(QStringLiteral("Date")),
                  [](const PrescriptionView& view) {
                      const QLocale locale(I18n::isEnglish() ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
                      // The date of the sale comes first; the creation date of the prescription
                      // stands in when there is no sale.
                      return locale.toString(view.sale ? view.sale->saleDate : view.prescription.createdAt,
                                             QStringLiteral("dd/MM/yyyy"));
                  } },
                { ::tr(QStringLiteral("Patient")), [](const PrescriptionView& view) { return view.prescription.patientName; } },
                { ::tr(QStringLiteral("Prescripteur")), [](const PrescriptionView& view) { return view.prescription.prescriber; } },
                { ::tr(QStringLiteral("Facture")),
                  [](const PrescriptionView& view) -> QVariant {
                      if (!view.sale)
                          return QStringLiteral("—");
                      // A cancelled sale keeps its number and adds its status: F-12 reads "F-12 ·
                      // " followed by the translated label.
                      return cancelled(view) ? view.sale->invoiceNumber + QStringLiteral(" · ") + ::tr(saleStatusLook(view.sale->status).label)
                                             : view.sale->invoiceNumber;
                  } },
                { ::tr(QStringLiteral("Montant")),
                  [&context](const PrescriptionView& view) -> QVariant {
                      // The session is looked up each time the cell is asked for, not taken from
                      // the one that started the query.
                      return view.sale ? formatMoney(context.currentSession(), view.sale->totalAmount) : QStringLiteral("—");
                  },
                  Qt::AlignRight | Qt::AlignVCenter },
            },
            &PharmacyService::prescriptionViewsOf, fresh);
        // This is the one place where m_query and m_model move on to the new pair. It comes last,
        // so a throw while the query or the model is being made leaves the members on the previous
        // pair.
        showFreshModel(m_list, m_query, m_model, fresh, model);
    } catch (...) {
        showListFailure(m_list, failureText(std::current_exception()));
    }
}

void PrescriptionsPage::openRow(int row)
{
    // Covers a call made before a list has loaded, or with a row that a newer list no longer has.
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    // The id is read from the model before exec starts its own event loop, during which the list
    // can be refreshed.
    PrescriptionDetailDialog dialog(m_context, m_model->lineAt(row).prescription.id, this);
    dialog.exec();
}
