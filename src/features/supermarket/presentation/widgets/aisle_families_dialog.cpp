/*
 * Lets the user tick which categories belong to an aisle and returns the ticked ids without saving
 * them. The constructor seeds m_checked from the aisle's current categories, each tick or untick
 * updates that set, and ask() returns it when the dialog is accepted.
 */
#include "features/supermarket/presentation/widgets/aisle_families_dialog.h"

#include "core/i18n/translation.h"
#include "shared/widgets/empty_state.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

AisleFamiliesDialog::AisleFamiliesDialog(const AisleView& view, const std::vector<Category>& categories, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Familles du rayon {a}"), { { QStringLiteral("a"), view.aisle.name } }), parent)
{
    setObjectName(QStringLiteral("aisleFamiliesDialog"));
    resize(420, 420);
    // Filled before the list, which takes its check states from this set. An id with no row in the
    // list stays in the set, as nothing can untick it.
    for (const Category& category : view.categories)
        m_checked.insert(category.id);
    if (categories.empty()) {
        body()->addWidget(new EmptyState(AppIconKind::shelves, QStringLiteral("Aucune famille : créez-les depuis les produits."),
                                         nullptr, this));
    } else {
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("aisleFamilies"));
        for (const Category& category : categories) {
            // A category held by another aisle gets a second line warning that ticking it will
            // move it; one without an aisle, or already in this one, shows its name alone.
            QString text = category.name;
            if (category.aisleId && *category.aisleId != view.aisle.id)
                text += QLatin1Char('\n') + ::tr(QStringLiteral("Dans un autre rayon : sera déplacée"));
            auto* item = new QListWidgetItem(text, m_list);
            item->setData(Qt::UserRole, category.id);
            // These flags replace the defaults, so rows can be ticked but not selected.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(m_checked.contains(category.id) ? Qt::Checked : Qt::Unchecked);
        }
        // Connected after the rows are filled, so the initial check states do not run the handler.
        // Inserting or removing an id twice is harmless, as m_checked is a set.
        connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
            const QString id = item->data(Qt::UserRole).toString();
            if (item->checkState() == Qt::Checked)
                m_checked.insert(id);
            else
                m_checked.remove(id);
        });
        body()->addWidget(m_list, 1);
    }
    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* save = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
}

// Cancelling gives nothing, whereas saving with every box unticked gives an empty set; callers
// must keep the two apart, since the latter means the aisle has no categories left.
std::optional<QSet<QString>> AisleFamiliesDialog::ask(const AisleView& view, const std::vector<Category>& categories,
                                                      QWidget* parent)
{
    AisleFamiliesDialog dialog(view, categories, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.checked();
}
