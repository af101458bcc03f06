#pragma once

// "Ordonnance {a}": one prescription of the register with its patient and prescriber, the
// medicines given with the batches they came from, the scans of the prescription (attachments
// of "pharmacy_prescription", added and removed with "pharmacy.create"), and "Facture {a}" to
// open the sale when it is found. Read once when it opens.

#include "features/pharmacy/domain/prescription_models.h"

#include "shared/widgets/standard_dialog.h"

#include <QStringList>

#include <optional>

class AppContext;
class AttachmentsPanel;
class QPushButton;

class PrescriptionDetailDialog final : public StandardDialog
{
    Q_OBJECT

public:
    PrescriptionDetailDialog(AppContext& context, const QString& prescriptionId, QWidget* parent);

    const std::optional<PrescriptionDetail>& detail() const { return m_detail; }
    // The head's facts and each line as "name\nbatches\n× quantity", as shown.
    const QStringList& facts() const { return m_facts; }
    const QStringList& lineTexts() const { return m_lineTexts; }
    // Null without a sale.
    QPushButton* invoiceButton() const { return m_invoice; }
    AttachmentsPanel* scans() const { return m_scans; }

private:
    AppContext& m_context;
    std::optional<PrescriptionDetail> m_detail;
    QStringList m_facts;
    QStringList m_lineTexts;
    QPushButton* m_invoice = nullptr;
    AttachmentsPanel* m_scans = nullptr;
};
