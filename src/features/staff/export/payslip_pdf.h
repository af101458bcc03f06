#pragma once

// The simplified payslip of one employee for one month: one A4 page with the organisation's
// header, the employee, the table of the pay, the net to pay, the payment date of a paid month,
// two signature captions and a footer saying what the payslip leaves out.

#include "features/staff/domain/payslip_draft.h"

#include "shared/documents/pdf_assets.h"

#include "core/utils/money.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One row of the pay table.
struct PayslipLine {
    QString label;
    // A smaller line under the label (empty: none).
    QString note;
    QString amount;
    // Drawn in bold.
    bool strong = false;
    bool operator==(const PayslipLine&) const = default;
};

// The rows of the pay table: base salary, absences when there are any, commissions, bonus, the
// month's gross (strong) and the advances withheld; amounts in `currency`, locale fr_FR.
QList<PayslipLine> payslipLines(const PayslipDraft& draft, const Currency& currency);

// "mars 2026" for "2026-03" (the interface language's month names).
QString payslipMonthLabel(const QString& period);

// Tenths of a day as days: 20 gives "2", 15 gives "1,5".
QString absenceDays(qint64 tenths);

// The PDF file's bytes.
QByteArray payslipPdf(const PayslipDraft& draft, const PdfFonts& assets, const Currency& currency,
                      const QString& establishmentName, const QString& organizationName);

// "Bulletin-<name>-<YYYY-MM>.pdf".
QString payslipFileName(const PayslipDraft& draft);

// The documents' folder where payslips are saved: Documents/OStrel/Paie.
inline const QString payslipFolderName = QStringLiteral("Paie");
