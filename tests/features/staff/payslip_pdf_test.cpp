// The payslip: its pay rows and notes per draft, and one paid month rendered and read back with
// poppler (pdftotext, pdfinfo), its page kept as a picture for review.

#include "staff_fixture.h"

#include "features/staff/export/payslip_pdf.h"

#include "shared/documents/document_files.h"
#include "shared/documents/document_readers.h"
#include "support/screenshots.h"

#include "core/utils/ids.h"

#include <gtest/gtest.h>

namespace {

const Currency xaf = Currency::of(QStringLiteral("XAF"));

QString amount(qint64 value)
{
    return xaf.format(value);
}

// U+2212 followed by a plain space, not the ASCII hyphen. The expected rows are compared character
// for character, so a withheld 15 000 must read with this sign before the formatted amount.
const QString minus = QString(QChar(0x2212)) + QLatin1Char(' ');

// The base goes on both the employee and the draft, but the rows are read from the draft: the case
// that sets d.baseSalary to 0 expects base(0) while the employee still earns 260 000. rateBp is in
// basis points, so 250 is 2,5 %.
PayslipDraft draftOf(qint64 base, qint64 rateBp)
{
    Employee employee;
    employee.fullName = QStringLiteral("Awa Diallo");
    employee.baseSalary = base;
    employee.commissionRateBp = rateBp;
    return { .employee = employee, .period = QStringLiteral("2026-03"), .baseSalary = base };
}

TEST(PayslipLinesTest, EachFigureHasItsRowAndNote)
{
    struct Case {
        const char* name;
        std::function<void(PayslipDraft&)> figures;
        QList<PayslipLine> lines;
    };
    const auto base = [](qint64 value) { return PayslipLine { QStringLiteral("Salaire de base"), {}, amount(value) }; };
    const auto gross = [](qint64 value) {
        return PayslipLine { QStringLiteral("Salaire brut du mois"), {}, amount(value), true };
    };
    // The day count is passed as the text expected on the page: 15 tenths read "1,5", with a
    // decimal comma, and 20 tenths read "2", with no decimal.
    const auto absences = [](const char* days, qint64 value) {
        return PayslipLine { QStringLiteral("Retenue pour absences"),
                             QString::fromUtf8(days) + QStringLiteral(" jour(s) sur 26 jours ouvrés"), minus + amount(value) };
    };
    // The deduction is given, not derived from the tenths. Its size follows 260 000 / 26 = 10 000
    // a day, so 15 tenths cost 15 000 and leave a gross of 245 000. The gross adds commissions and
    // bonus (260 000 + 25 000 + 5 000 = 290 000) but not the advances, whose row comes after it.
    // The absence row stays even when the deduction is 0.
    const std::vector<Case> cases = {
        { "nothing but the salary", [](PayslipDraft&) {}, { base(260000), gross(260000) } },
        { "one and a half days", [](PayslipDraft& d) { d.absenceTenths = 15; d.absenceDeduction = 15000; },
          { base(260000), absences("1,5", 15000), gross(245000) } },
        { "two days", [](PayslipDraft& d) { d.absenceTenths = 20; d.absenceDeduction = 20000; },
          { base(260000), absences("2", 20000), gross(240000) } },
        { "absences worth nothing still shown", [](PayslipDraft& d) { d.absenceTenths = 26; d.baseSalary = 0; },
          { base(0), absences("2,6", 0), gross(0) } },
        { "commission, bonus and advances", [](PayslipDraft& d) {
              d.salesBase = 1000000; d.commissions = 25000; d.bonus = 5000; d.advances = 30000; },
          { base(260000),
            { QStringLiteral("Commissions"), QStringLiteral("2,5 % de ") + amount(1000000) + QStringLiteral(" de ventes"),
              amount(25000) },
            { QStringLiteral("Prime"), {}, amount(5000) }, gross(290000),
            { QStringLiteral("Avances déjà versées"), {}, minus + amount(30000) } } },
        { "a paid month at the rate it was paid", [](PayslipDraft& d) {
              // A payslip already exists, so the rate shown is worked back from the paid figures,
              // 20 000 / 200 000 = 10,0 %, and not taken from the employee's current 250 basis
              // points.
              d.existing = Payslip {}; d.salesBase = 200000; d.commissions = 20000; },
          { base(260000),
            { QStringLiteral("Commissions"), QStringLiteral("10,0 % de ") + amount(200000) + QStringLiteral(" de ventes"),
              amount(20000) },
            gross(280000) } },
    };
    for (const Case& c : cases) {
        PayslipDraft draft = draftOf(260000, 250);
        c.figures(draft);
        // The whole list is compared, so a missing row, an extra one or a changed order fails the
        // case as well as a wrong figure.
        EXPECT_EQ(payslipLines(draft, xaf), c.lines) << c.name;
    }
}

TEST(PayslipLinesTest, TheFileNameHasNoForbiddenCharacters)
{
    PayslipDraft draft = draftOf(0, 0);
    // The slash and the colon become underscores while the space stays; a slash left in place
    // would be taken as a folder separator.
    draft.employee.fullName = QStringLiteral("Awa/Diallo: caisse");
    EXPECT_EQ(cleanDocumentFileName(payslipFileName(draft)), QStringLiteral("Bulletin-Awa_Diallo_ caisse-2026-03.pdf"));
    EXPECT_EQ(payslipMonthLabel(QStringLiteral("2026-12")), QStringLiteral("décembre 2026"));
}

class PayslipPdfTest : public StaffFixture
{
};

TEST_F(PayslipPdfTest, APaidMonthReadsBackWithItsFiguresAndPaymentDate)
{
    SKIP_WITHOUT_READER("pdftotext");
    EmployeesCompanion values = EmployeesCompanion::insert(newId(), m_session.establishment.id, QStringLiteral("Awa Diallo"));
    values.baseSalary = 260000;
    values.position = std::optional<QString>(QStringLiteral("Caissière"));
    values.hireDate = std::optional<QString>(QStringLiteral("2025-01-06"));
    values.phone = std::optional<QString>(QStringLiteral("699 11 22 33"));
    const Employee awa = m_database->employees().insertReturning(values);
    // One absence and one half day make 1,5 days, withheld at 260 000 / 26 = 10 000 a day: 15 000.
    addAttendance(awa.id, QStringLiteral("2026-03-02"), QStringLiteral("absent"));
    addAttendance(awa.id, QStringLiteral("2026-03-03"), QStringLiteral("half"));
    m_service->giveAdvance(m_session, awa.id, 40000, m_cardMethod);

    const PayslipDraft unpaid = m_service->compute(m_session, awa.id, QStringLiteral("2026-03"), 5000);
    m_service->pay(m_session, unpaid, m_cardMethod);
    // Computed again after the payment and with no bonus passed: the "Prime" row and the payment
    // date read back below have to come from the stored payslip.
    const PayslipDraft paid = m_service->compute(m_session, awa.id, QStringLiteral("2026-03"));
    const QByteArray pdf = payslipPdf(paid, loadPdfAssets(std::nullopt, m_session.organization.name), xaf,
                                      m_session.establishment.name, m_session.organization.name);
    const QString path = DocumentReaders::written(m_folder, payslipFileName(paid), pdf);

    // -layout keeps the columns where they stand on the page, and the final "-" sends the text to
    // standard output.
    const auto text = DocumentReaders::run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // Runs of white space shrink to one space, so column padding cannot break a match. The
    // expected amount goes through the same step because its digit groups may be set apart by
    // another kind of space.
    const QString simplified = text.out.simplified();
    for (const QString& expected :
         { QStringLiteral("BULLETIN DE PAIE"), QStringLiteral("Mars 2026"), m_session.organization.name,
           QStringLiteral("EMPLOYÉ"), QStringLiteral("Awa Diallo"), QStringLiteral("Caissière"),
           QStringLiteral("Embauche : 06/01/2025"), QStringLiteral("699 11 22 33"),
           QStringLiteral("Retenue pour absences"), QStringLiteral("1,5 jour(s) sur 26 jours ouvrés"),
           QStringLiteral("Prime"), QStringLiteral("Avances déjà versées"),
           QStringLiteral("NET À PAYER"), QStringLiteral("Payé le 10/03/2026"), QStringLiteral("Signature de l'employeur"),
           QStringLiteral("(CNPS)") })
        EXPECT_TRUE(simplified.contains(expected)) << expected.toStdString() << "\n" << text.out.toStdString();
    // 260 000 − 15 000 + 5 000 − 40 000.
    EXPECT_TRUE(simplified.contains(amount(210000).simplified())) << text.out.toStdString();

    const auto info = DocumentReaders::run(QStringLiteral("pdfinfo"), { path });
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.simplified().contains(QStringLiteral("Pages: 1"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("Bulletin de paie Awa Diallo mars 2026"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("OStrel"))) << info.out.toStdString();

    // The picture is optional and its result is not checked; -singlefile writes one image with no
    // page number added to its name.
    if (DocumentReaders::has(QStringLiteral("pdftoppm")))
        DocumentReaders::run(QStringLiteral("pdftoppm"), { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                           QStringLiteral("-singlefile"), path,
                                                           artefactPath(QStringLiteral("payslip_page")) });
}

} // namespace
