#pragma once

// "Ordonnance": the prescription typed at the counter. It checks, in this order, keeping the
// first failure shown under the fields (the dialog stays open): a patient ("Le nom du patient
// est obligatoire."), a prescriber ("Le prescripteur est obligatoire."), a date that reads and
// is not after today ("Date d'ordonnance invalide."), and for a narcotic the identity document
// and the address ("Stupéfiant : pièce d'identité et adresse du patient obligatoires."); the
// service checks again when dispensing.

#include "features/pharmacy/domain/pharmacy_models.h"

#include "shared/widgets/standard_dialog.h"

#include <QString>
#include <QStringList>

#include <optional>

class DayField;
class QLabel;
class QLineEdit;

class PrescriptionDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `names`: the cart's prescription-only lines; `narcotic`: the cart holds a narcotic;
    // `today`: the calendar day that ends the calendar.
    PrescriptionDialog(const std::optional<PrescriptionDraft>& initial, const QStringList& names, bool narcotic,
                       const QString& today, QWidget* parent);

    // The entry validated; set once the dialog was accepted.
    const std::optional<PrescriptionDraft>& result() const { return m_result; }
    // The entry the fields give, or the message that refuses it.
    std::optional<PrescriptionDraft> read(QString* message) const;

    QLineEdit* patientField() const { return m_patient; }
    QLineEdit* prescriberField() const { return m_prescriber; }
    DayField* dateField() const { return m_date; }
    QLineEdit* idNumberField() const { return m_idNumber; }
    QLineEdit* addressField() const { return m_address; }
    QLineEdit* notesField() const { return m_notes; }
    QLabel* idNumberLabel() const { return m_idNumberLabel; }
    QLabel* addressLabel() const { return m_addressLabel; }
    QLabel* messageLabel() const { return m_message; }

private:
    bool save();

    bool m_narcotic;
    QString m_today;
    QLineEdit* m_patient;
    QLineEdit* m_prescriber;
    DayField* m_date;
    QLineEdit* m_idNumber;
    QLineEdit* m_address;
    QLineEdit* m_notes;
    QLabel* m_idNumberLabel;
    QLabel* m_addressLabel;
    QLabel* m_message;
    std::optional<PrescriptionDraft> m_result;
};
