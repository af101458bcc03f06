#pragma once

// The pharmaceutical record of one product: DCI, dosage, galenic form, and the switches
// prescription-only, narcotic and batch tracking.
//
//   - The narcotic switch turns the prescription switch on and disables it; turned off again, the
//     prescription switch shows what it held before.
//   - The batch-tracking switch is enabled only for a product managed in stock; for any other
//     product it is off, and saving stores tracking off.
//   - "Enregistrer" saves through PharmacyService::saveMedicine ("Fiche enregistrée."); a refusal
//     leaves the dialog open.

#include "features/pharmacy/domain/pharmacy_models.h"

#include "shared/widgets/standard_dialog.h"

#include <optional>

class AppContext;
class QCheckBox;
class QComboBox;
class QLineEdit;

class MedicineDialog final : public StandardDialog
{
    Q_OBJECT

public:
    MedicineDialog(AppContext& context, const MedicineRow& row, QWidget* parent);

    QLineEdit* dciField() const { return m_dci; }
    QLineEdit* dosageField() const { return m_dosage; }
    QComboBox* formBox() const { return m_form; }
    QCheckBox* prescriptionSwitch() const { return m_rxSwitch; }
    QCheckBox* narcoticSwitch() const { return m_narcoticSwitch; }
    QCheckBox* trackingSwitch() const { return m_trackedSwitch; }
    // The galenic form that will be saved.
    const std::optional<QString>& form() const { return m_formValue; }

    bool save();

private:
    void showSwitches();

    AppContext& m_context;
    MedicineRow m_row;
    std::optional<QString> m_formValue;
    bool m_rx = false;
    bool m_narcotic = false;
    bool m_tracked = false;
    QLineEdit* m_dci;
    QLineEdit* m_dosage;
    QComboBox* m_form;
    QCheckBox* m_rxSwitch;
    QCheckBox* m_narcoticSwitch;
    QCheckBox* m_trackedSwitch;
};
