#include "features/pharmacy/presentation/pages/medicines_page.h"

#include "features/pharmacy/data/pharmacy_service.h"
#include "features/pharmacy/presentation/pages/list_page_support.h"
#include "features/pharmacy/domain/medicine_cells.h"
#include "features/pharmacy/presentation/widgets/medicine_dialog.h"

#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/widgets/list_panel.h"
#include "shared/widgets/page_scaffold.h"

#include <QVBoxLayout>

namespace {

constexpr int listColumn = 2;
constexpr int expiryColumn = 5;

} // namespace

MedicinesPage::MedicinesPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("medicinesPage"));
    m_today = context.service<PharmacyService>().today();
    const AppSession* session = context.currentSession();
    m_canUpdate = session && session->can(QStringLiteral("pharmacy.update"));

    auto* panel = new ListPanel(AppIconKind::pill, QStringLiteral("Aucun produit."));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Médicaments"),
                                       QStringLiteral("Créez les produits dans le catalogue, puis complétez ici leur fiche "
                                                      "pharmaceutique."),
                                       {}, panel, this));
    m_search = panel->addSearch(QStringLiteral("Nom, DCI ou code-barres"), QStringLiteral("medicineSearch"));
    m_list = panel->list();
    m_list->setObjectName(QStringLiteral("medicinesList"));
    m_list->setCellLooks([this](int row, int column) {
        CellLook look;
        if (!m_model || row >= m_model->rowCount())
            return look;
        const MedicineRow& line = m_model->lineAt(row);
        if (column == 0)
            look.strong = true;
        if (column == listColumn)
            if (const std::optional<ChipLook> chip = MedicineCells::listChip(line))
                look.chip = chip->color;
        if (column == expiryColumn)
            if (const std::optional<ChipLook> chip = MedicineCells::nextExpiryChip(line, m_today))
                look.chip = chip->color;
        return look;
    });
    followListInput(this, m_list, m_search, [this](int row) { openRow(row); },
                    [this](const QString& text) { watch(text); });
    watch(QString());
}

const std::vector<MedicineRow>& MedicinesPage::rows() const { return modelRows(m_model); }

QStringList MedicinesPage::cellTexts(int row) const { return modelCellTexts(m_model, row); }

void MedicinesPage::watch(const QString& text)
{
    try {
        const AppSession& session = m_context.requireSession();
        PharmacyService& pharmacy = m_context.service<PharmacyService>();
        WatchedQuery* fresh = pharmacy.watchMedicines(session.establishment.id, false, text, this);
        const QString today = m_today;
        auto* model = new WatchedTableModel<MedicineRow>(
            *fresh,
            {
                { ::tr(QStringLiteral("Produit")), [](const MedicineRow& row) { return row.product.name; } },
                { ::tr(QStringLiteral("DCI · dosage · forme")), [](const MedicineRow& row) { return MedicineCells::subtitle(row); } },
                { ::tr(QStringLiteral("Liste")), [](const MedicineRow& row) { return ::tr(MedicineCells::list(row)); } },
                { ::tr(QStringLiteral("Stock")), [](const MedicineRow& row) { return MedicineCells::stock(row); },
                  Qt::AlignRight | Qt::AlignVCenter },
                { ::tr(QStringLiteral("Sans lot")), [](const MedicineRow& row) { return ::tr(MedicineCells::unbatched(row)); },
                  Qt::AlignRight | Qt::AlignVCenter },
                { ::tr(QStringLiteral("Prochaine péremption")),
                  [today](const MedicineRow& row) {
                      const std::optional<ChipLook> chip = MedicineCells::nextExpiryChip(row, today);
                      return chip ? MedicineCells::nextExpiry(row) + QStringLiteral("  ") + ::tr(chip->label)
                                  : MedicineCells::nextExpiry(row);
                  } },
            },
            [&pharmacy](const WatchedQuery& query) { return pharmacy.medicineRowsOf(query); }, fresh);
        showFreshModel(m_list, m_query, m_model, fresh, model);
    } catch (...) {
        showListFailure(m_list, failureText(std::current_exception()));
    }
}

bool MedicinesPage::openRow(int row)
{
    if (!m_canUpdate || !m_model || row < 0 || row >= m_model->rowCount())
        return false;
    MedicineDialog dialog(m_context, m_model->lineAt(row), this);
    dialog.exec();
    return true;
}
