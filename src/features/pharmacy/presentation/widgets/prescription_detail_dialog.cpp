/*
 * Loads one prescription and lays it out once, entirely in the constructor. The loaded detail
 * stays in m_detail; the facts and line texts are collected alongside the labels that show them,
 * so both hold the same strings. After a failed load the dialog has only its close button, the
 * text lists are empty, and both the scans panel and the invoice button are null. The scans panel
 * and the sale dialog are the parts that still reach services after opening.
 */
#include "features/pharmacy/presentation/widgets/prescription_detail_dialog.h"

#include "features/pharmacy/data/pharmacy_service.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

#include "core/attachments/attachment_service.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/utils/calendar_day.h"
#include "shared/widgets/attachments_panel.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/run_guarded.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

PrescriptionDetailDialog::PrescriptionDetailDialog(AppContext& context, const QString& prescriptionId, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Ordonnance")), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("prescriptionDetailDialog"));
    setMinimumWidth(620);
    // The session is required inside the guarded call, so a failure there is handled like a failed
    // read. An empty m_detail skips the whole block below.
    m_detail = runGuarded(this, [&] {
        return context.service<PharmacyService>().prescriptionDetail(context.requireSession(), prescriptionId);
    });
    if (m_detail) {
        const PharmacyPrescription& prescription = m_detail->prescription;
        // The number is known only after loading, so the base class was given the plain title. The
        // heading inside the dialog is a separate label and has to be updated as well.
        setWindowTitle(::tr(QStringLiteral("Ordonnance {a}"), { { QStringLiteral("a"), prescription.prescriptionNumber } }));
        if (auto* heading = findChild<QLabel*>(QStringLiteral("dialogTitle")))
            heading->setText(windowTitle());
        // The patient must stay first, because the loop below prints entry 0 in bold. Client,
        // identity document and address are added only when present, so only the first three
        // positions are fixed: with a client and an address but no document, the address is entry
        // 4.
        m_facts << ::tr(QStringLiteral("Patient : {a}"), { { QStringLiteral("a"), prescription.patientName } })
                << ::tr(QStringLiteral("Prescripteur : {a}"), { { QStringLiteral("a"), prescription.prescriber } })
                << ::tr(QStringLiteral("Du {a}"), { { QStringLiteral("a"), CalendarDay::display(prescription.prescriptionDate) } });
        if (m_detail->customer)
            m_facts << ::tr(QStringLiteral("Client : {a}"), { { QStringLiteral("a"), m_detail->customer->fullName } });
        if (prescription.patientIdNumber)
            m_facts << ::tr(QStringLiteral("Pièce : {a}"), { { QStringLiteral("a"), *prescription.patientIdNumber } });
        if (prescription.patientAddress)
            m_facts << ::tr(QStringLiteral("Adresse : {a}"), { { QStringLiteral("a"), *prescription.patientAddress } });

        auto* head = new QWidget(this);
        auto* flow = new FlowLayout(head, 16);
        for (int i = 0; i < m_facts.size(); ++i) {
            auto* label = new QLabel(m_facts[i], head);
            if (i == 0)
                label->setStyleSheet(QStringLiteral("font-weight: 700;"));
            flow->addWidget(label);
        }
        body()->addWidget(head);
        if (prescription.notes) {
            auto* notes = new QLabel(*prescription.notes, this);
            notes->setProperty("role", "secondary");
            notes->setWordWrap(true);
            body()->addWidget(notes);
        }
        body()->addWidget(divider(this));
        for (const DispensedLine& line : m_detail->lines) {
            // Uses the same batchesText() and givenText() as the labels below, so a change to the
            // wording reaches both the stored text and the screen.
            m_lineTexts << line.item.productNameSnapshot + QStringLiteral("\n") + batchesText(line) + QStringLiteral("\n")
                    + givenText(line);
            auto* row = new QWidget(this);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(new QLabel(line.item.productNameSnapshot, row));
            auto* batches = new QLabel(batchesText(line), row);
            batches->setProperty("role", "secondary");
            texts->addWidget(batches);
            auto* given = new QLabel(givenText(line), row);
            given->setStyleSheet(QStringLiteral("font-weight: 700;"));
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 4, 0, 4);
            // The stretch of 1 gives the spare width to the name and batches, which keeps the
            // quantity at the right edge.
            layout->addLayout(texts, 1);
            layout->addWidget(given);
            body()->addWidget(row);
        }
        body()->addWidget(divider(this));
        // The entity type and the prescription's id together tie the scans to this record;
        // changing the type string would separate it from scans already stored. The initialisers
        // must keep the order in which the fields are declared.
        m_scans = new AttachmentsPanel(
            { .entityType = QStringLiteral("pharmacy_prescription"),
              .entityId = prescription.id,
              .permission = QStringLiteral("pharmacy.create"),
              .title = ::tr(QStringLiteral("Scan de l'ordonnance")),
              .addLabel = QStringLiteral("Scanner / joindre"),
              .emptyText = QStringLiteral("Aucun scan : joignez la photo ou le PDF de l'ordonnance."),
              .thumbnailSize = 84 },
            context.service<AttachmentService>(), [&context] { return context.currentSession(); }, this);
        body()->addWidget(m_scans);

        if (m_detail->sale) {
            m_invoice = addButton(::tr(QStringLiteral("Facture {a}"), { { QStringLiteral("a"), m_detail->sale->invoiceNumber } }),
                                  "", QStringLiteral("invoiceButton"));
            // Copied into the handler, which runs long after this block has ended. The sale opens
            // as a modal child, and this dialog stays open beneath it.
            const QString saleId = m_detail->sale->id;
            connect(m_invoice, &QPushButton::clicked, this, [this, saleId] {
                SaleDetailDialog sale(m_context, saleId, 0, false, this);
                sale.exec();
            });
        }
    }
    // Added outside the block above, so the dialog can also be closed after a failed load.
    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}
