/*
 * Edits a product's pharmaceutical record through a local copy of its choices. The constructor
 * seeds m_formValue, m_rx, m_narcotic and m_tracked from the record, user actions change those
 * members, and showSwitches() derives the check boxes from them. save() reads the members rather
 * than the boxes, and takes only the DCI and dosage straight from their fields. A new switch
 * therefore needs a member, a line in showSwitches() and an argument in save().
 */
#include "features/pharmacy/presentation/widgets/medicine_dialog.h"

#include "features/pharmacy/data/pharmacy_service.h"
#include "features/pharmacy/domain/medicine_cells.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "shared/widgets/field_label.h"
#include "shared/widgets/run_guarded.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", "secondary");
    label->setWordWrap(true);
    return label;
}


} // namespace

MedicineDialog::MedicineDialog(AppContext& context, const MedicineRow& row, QWidget* parent)
    : StandardDialog(row.product.name, parent)
    , m_context(context)
    , m_row(row)
{
    setObjectName(QStringLiteral("medicineDialog"));
    setMinimumWidth(480);
    const bool stocked = row.product.isStockable;
    if (row.record) {
        m_formValue = row.record->galenicForm;
        m_rx = row.record->requiresPrescription;
        m_narcotic = row.record->isNarcotic;
        m_tracked = row.record->isBatchTracked;
    } else {
        // Without a record yet, tracking starts on for a product kept in stock and off for any
        // other; the other choices start empty or off.
        m_tracked = stocked;
    }

    m_dci = new QLineEdit(row.record ? row.record->dci.value_or(QString()) : QString(), this);
    m_dci->setObjectName(QStringLiteral("dciField"));
    m_dci->setPlaceholderText(::tr(QStringLiteral("ex. Paracétamol")));
    m_dosage = new QLineEdit(row.record ? row.record->dosage.value_or(QString()) : QString(), this);
    m_dosage->setObjectName(QStringLiteral("dosageField"));
    m_dosage->setPlaceholderText(::tr(QStringLiteral("ex. 500 mg")));
    m_form = new QComboBox(this);
    m_form->setObjectName(QStringLiteral("formBox"));
    // The dash carries no data and must stay at index 0, which the activated handler below reads
    // as "no form".
    m_form->addItem(QStringLiteral("—"));
    for (const QString& form : MedicineCells::galenicForms())
        m_form->addItem(form, form);
    // A stored form that is not in galenicForms() gives -1 and shows the dash, but m_formValue
    // still holds it, so saving without touching the box keeps the stored value.
    const int shown = m_formValue ? m_form->findData(*m_formValue) : -1;
    m_form->setCurrentIndex(std::max(shown, 0));
    m_rxSwitch = new QCheckBox(::tr(QStringLiteral("Délivrance sur ordonnance")), this);
    m_rxSwitch->setObjectName(QStringLiteral("prescriptionSwitch"));
    m_narcoticSwitch = new QCheckBox(::tr(QStringLiteral("Stupéfiant ou psychotrope")), this);
    m_narcoticSwitch->setObjectName(QStringLiteral("narcoticSwitch"));
    m_trackedSwitch = new QCheckBox(::tr(QStringLiteral("Suivi par lots et péremptions")), this);
    m_trackedSwitch->setObjectName(QStringLiteral("trackingSwitch"));

    body()->addWidget(fieldLabel(::tr(QStringLiteral("DCI (molécule)")), m_dci, this));
    body()->addWidget(m_dci);
    auto* line = new QGridLayout;
    line->addWidget(fieldLabel(::tr(QStringLiteral("Dosage")), m_dosage, this), 0, 0);
    line->addWidget(fieldLabel(::tr(QStringLiteral("Forme")), m_form, this), 0, 1);
    line->addWidget(m_dosage, 1, 0);
    line->addWidget(m_form, 1, 1);
    body()->addLayout(line);
    body()->addWidget(m_rxSwitch);
    body()->addWidget(caption(::tr(QStringLiteral("La vente exige la saisie de l'ordonnance (patient, prescripteur, date).")), this));
    body()->addWidget(m_narcoticSwitch);
    body()->addWidget(caption(::tr(QStringLiteral("Registre spécial ; pièce d'identité et adresse du patient exigées.")), this));
    body()->addWidget(m_trackedSwitch);
    body()->addWidget(caption(stocked ? ::tr(QStringLiteral("Sorties automatiques au plus proche de la péremption (FEFO)."))
                                      : ::tr(QStringLiteral("Produit non géré en stock.")),
                              this));
    showSwitches();

    // activated comes only from the user, not from setCurrentIndex(), so the selection made while
    // building cannot overwrite m_formValue.
    connect(m_form, &QComboBox::activated, this, [this](int index) {
        m_formValue = index > 0 ? std::optional<QString>(m_form->itemData(index).toString()) : std::nullopt;
    });
    // clicked is used instead of toggled because showSwitches() calls setChecked(), which emits
    // toggled but not clicked. With toggled, the box forced on by the narcotic switch would write
    // true into m_rx and the user's own choice would be lost.
    connect(m_rxSwitch, &QCheckBox::clicked, this, [this](bool on) {
        m_rx = on;
        showSwitches();
    });
    connect(m_narcoticSwitch, &QCheckBox::clicked, this, [this](bool on) {
        m_narcotic = on;
        showSwitches();
    });
    connect(m_trackedSwitch, &QCheckBox::clicked, this, [this](bool on) {
        m_tracked = on;
        showSwitches();
    });

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* ok = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setSubmit([this] { return save(); });
    connect(ok, &QPushButton::clicked, this, &StandardDialog::submit);
}

// Redraws the three boxes from the members and never writes to them. With m_rx false and
// m_narcotic true, the prescription box is checked and disabled; once m_narcotic is false again,
// it shows the untouched m_rx, unchecked and enabled.
void MedicineDialog::showSwitches()
{
    const bool stocked = m_row.product.isStockable;
    m_rxSwitch->setChecked(m_rx || m_narcotic);
    m_rxSwitch->setEnabled(!m_narcotic);
    m_narcoticSwitch->setChecked(m_narcotic);
    m_trackedSwitch->setChecked(m_tracked && stocked);
    m_trackedSwitch->setEnabled(stocked);
}

bool MedicineDialog::save()
{
    // Applies the same rule as the tracking box, since m_tracked can hold true from the record of
    // a product that is not stocked.
    const bool tracked = m_tracked && m_row.product.isStockable;
    const std::optional<PharmacyProduct> saved = runGuarded(
        this,
        [&] {
            // The three flags at the end go in the order tracking, narcotic, prescription;
            // swapping them would still compile. A narcotic is saved as requiring a prescription
            // even when m_rx is false.
            return m_context.service<PharmacyService>().saveMedicine(m_context.requireSession(), m_row.product.id, m_dci->text(),
                                                                     m_dosage->text(), m_formValue, tracked, m_narcotic,
                                                                     m_rx || m_narcotic);
        },
        ::tr(QStringLiteral("Fiche enregistrée.")));
    // An empty result means that nothing was saved, and false reports this to the submit handling.
    return saved.has_value();
}
