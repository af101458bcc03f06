/*
 * Lays out a payslip on one A4 sheet and returns it as PDF bytes. payslipLines first turns the
 * draft into plain rows of text, which payslipPdf then measures and paints. The header, employee
 * box, table and net follow one another through `y`, each block adding its measured height, so
 * their order in the code is their order on the page. The signature captions and the footer are
 * instead placed upwards from the bottom edge and do not depend on `y`.
 */
#include "features/staff/export/payslip_pdf.h"

#include "shared/documents/pdf_flow.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/utils/calendar_day.h"

#include <QBuffer>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>

namespace {

// A4 in points (1/72 inch). Every position below is in this unit; with the margins taken off,
// 515.28 remains for the content.
constexpr qreal sheetWidth = 595.28;
constexpr qreal sheetHeight = 841.89;
constexpr qreal margin = 40;
const QColor netBackground { 0xFF, 0xF4, 0xE8 };
// U+2212 and a space before a withheld amount.
const QString minus = QString(QChar(0x2212)) + QLatin1Char(' ');

// The locale is fixed, so amounts read the same whatever the interface language, while the month
// name follows that language.
QString money(const Currency& currency, qint64 amount)
{
    return currency.format(amount, QStringLiteral("fr_FR"));
}

// Basis points as a percentage with one decimal: 250 gives "2,5".
QString percent(qint64 basisPoints)
{
    return QString::number(double(basisPoints) / 100.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

// An empty list takes no height. This happens for an employee with neither hire day nor phone,
// whose box is then sized by the name alone.
qreal heightOf(const QList<TextLine>& lines, qreal width, const QPaintDevice* device)
{
    return lines.isEmpty() ? 0 : linesHeight(lines, width, device);
}

} // namespace

QString absenceDays(qint64 tenths)
{
    // Whole days are written without a decimal, so 20 does not become "2,0". Any other count has
    // exactly one decimal, so the text loses nothing.
    if (tenths % 10 == 0)
        return QString::number(tenths / 10);
    return QString::number(double(tenths) / 10.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString payslipMonthLabel(const QString& period)
{
    // The period must be "YYYY-MM": position 4 is the dash, so the month is read from position 5.
    // The day is 1 because it exists in every month and is not shown.
    const QDate month(period.left(4).toInt(), period.mid(5, 2).toInt(), 1);
    return QLocale(I18n::localeName()).toString(month, QStringLiteral("MMMM yyyy"));
}

// The rows read as a sum down to the gross. A base of 130000, absences of 7500 and commissions of
// 2500 give 125000, the figure of grossPay(). The base and the gross are listed even when they are
// 0, the other rows only above 0.
QList<PayslipLine> payslipLines(const PayslipDraft& draft, const Currency& currency)
{
    QList<PayslipLine> lines;
    lines.append({ tr(QStringLiteral("Salaire de base")), {}, money(currency, draft.baseSalary) });
    // The test is on the time absent, not on the amount, so an absence that cost nothing is still
    // listed. With 15 tenths and 26 working days the note reads "1,5 jour(s) sur 26 jours ouvrés".
    if (draft.absenceTenths > 0)
        lines.append({ tr(QStringLiteral("Retenue pour absences")),
                       absenceDays(draft.absenceTenths) + QStringLiteral(" jour(s) sur ")
                           + QString::number(draft.workingDays) + QStringLiteral(" jours ouvrés"),
                       minus + money(currency, draft.absenceDeduction) });
    // The rate comes from the draft's method and not from the employee, so a paid month keeps the
    // rate its stored figures imply even after the employee's own rate has changed.
    if (draft.commissions > 0)
        lines.append({ tr(QStringLiteral("Commissions")),
                       percent(draft.commissionRateBp()) + QStringLiteral(" % de ") + money(currency, draft.salesBase)
                           + QStringLiteral(" de ventes"),
                       money(currency, draft.commissions) });
    if (draft.bonus > 0)
        lines.append({ tr(QStringLiteral("Prime")), {}, money(currency, draft.bonus) });
    lines.append({ tr(QStringLiteral("Salaire brut du mois")), {}, money(currency, draft.grossPay()), true });
    // Listed after the gross because grossPay() leaves advances out; only netPay(), printed in the
    // box under the table, subtracts them.
    if (draft.advances > 0)
        lines.append({ tr(QStringLiteral("Avances déjà versées")), {}, minus + money(currency, draft.advances) });
    return lines;
}

QString payslipFileName(const PayslipDraft& draft)
{
    return QStringLiteral("Bulletin-") + draft.employee.fullName + QLatin1Char('-') + draft.period + QStringLiteral(".pdf");
}

QByteArray payslipPdf(const PayslipDraft& draft, const PdfFonts& assets, const Currency& currency,
                      const QString& establishmentName, const QString& organizationName)
{
    const QString monthLabel = payslipMonthLabel(draft.period);
    QByteArray bytes;
    // The buffer writes straight into `bytes`, which is declared first so that it outlives the
    // buffer, the writer and the painter.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QString title = tr(QStringLiteral("Bulletin de paie {a} {b}"),
                             { { QStringLiteral("a"), draft.employee.fullName }, { QStringLiteral("b"), monthLabel } });
    auto writer = makeA4Writer(&buffer, QPageLayout::Portrait, title, organizationName);
    // Texts are measured on the same device they are painted on, so the computed heights and line
    // breaks match the page.
    const QPaintDevice* device = writer.get();
    QPainter painter(writer.get());
    const qreal width = sheetWidth - 2 * margin;
    const qreal left = margin;
    qreal y = margin;

    // Header: the organisation on the left, the document and its month on the right.
    QList<TextLine> right { { tr(QStringLiteral("BULLETIN DE PAIE")), assets.font(16, true), PdfColors::accent },
                            { monthLabel.left(1).toUpper() + monthLabel.mid(1), assets.font(12), PdfColors::body } };
    qreal rightWidth = 0;
    for (const TextLine& line : right)
        rightWidth = std::max(rightWidth, textWidth(line.text, line.font, device) + 2);
    // The right column is as wide as its longest line but at most half the content, 257.64. With
    // the gap of 12, the organisation's names then keep at least 245.64.
    rightWidth = std::min(rightWidth, width / 2);
    const qreal leftWidth = width - rightWidth - 12;
    qreal leftHeight = 0;
    // Without a logo the names start at the top margin. With one 48 high, leftHeight is 54 and
    // they start 54 below it.
    if (const std::optional<PdfLogo> logo = pdfLogo(assets)) {
        painter.drawImage(QRectF(QPointF(left, y), logo->size), logo->image);
        leftHeight = logo->size.height() + 6;
    }
    const QList<TextLine> issuer { { organizationName, assets.font(12, true), PdfColors::body },
                                   { establishmentName, assets.font(10), PdfColors::secondary } };
    // The sheet's height is only a generous limit for the rectangle; the space really used is
    // measured by heightOf just after, with the same width.
    paintLines(painter, issuer, QRectF(left, y + leftHeight, leftWidth, sheetHeight), Qt::AlignLeft, device);
    leftHeight += heightOf(issuer, leftWidth, device);
    paintLines(painter, right, QRectF(left + width - rightWidth, y, rightWidth, sheetHeight), Qt::AlignRight, device);
    // The taller column decides where the next block starts, so neither can run into the employee
    // box.
    y += std::max(leftHeight, heightOf(right, rightWidth, device)) + 24;

    // The employee box.
    const Employee& employee = draft.employee;
    QList<TextLine> who { { tr(QStringLiteral("EMPLOYÉ")), assets.font(8, true), PdfColors::secondary },
                          { employee.fullName, assets.font(12, true), PdfColors::body } };
    if (employee.position && !employee.position->isEmpty())
        who.append({ *employee.position, assets.font(10), PdfColors::body });
    QList<TextLine> details;
    if (employee.hireDate && !employee.hireDate->isEmpty())
        // Written as every other date of the sheet: DD/MM/YYYY.
        details.append({ tr(QStringLiteral("Embauche : {a}"),
                            { { QStringLiteral("a"), CalendarDay::isValid(*employee.hireDate)
                                                         ? CalendarDay::display(*employee.hireDate)
                                                         : *employee.hireDate } }),
                         assets.font(9), PdfColors::body });
    if (employee.phone && !employee.phone->isEmpty())
        details.append({ *employee.phone, assets.font(9), PdfColors::body });
    // 12 of padding on each side, then 60 % for the name and job title and 40 % for the hire day
    // and phone.
    const qreal inner = width - 24;
    const qreal detailsWidth = inner * 0.4;
    const qreal whoHeight = heightOf(who, inner - detailsWidth, device);
    const qreal detailsHeight = heightOf(details, detailsWidth, device);
    // The 24 leaves 12 above and below the taller column, and both columns are centred on
    // `middle`. With heights of 40 and 20 the box is 64 high, and the texts start 12 and 22 below
    // its top.
    const qreal boxHeight = std::max(whoHeight, detailsHeight) + 24;
    painter.setPen(QPen(PdfColors::rule, 1));
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide is drawn half on each side of its path; the inset of 0.5 keeps the border
    // inside the box.
    painter.drawRoundedRect(QRectF(left + 0.5, y + 0.5, width - 1, boxHeight - 1), 6, 6);
    const qreal middle = y + boxHeight / 2;
    paintLines(painter, who, QRectF(left + 12, middle - whoHeight / 2, inner - detailsWidth, whoHeight), Qt::AlignLeft, device);
    paintLines(painter, details, QRectF(left + 12 + inner - detailsWidth, middle - detailsHeight / 2, detailsWidth, detailsHeight),
               Qt::AlignRight, device);
    y += boxHeight + 18;

    // The pay table, columns in the ratio 3 to 1.4.
    const QList<qreal> widths { width * 3 / 4.4, width * 1.4 / 4.4 };
    const PdfRowStyle style { .padding = QMarginsF(0, 6, 0, 6) };
    for (const PayslipLine& line : payslipLines(draft, currency)) {
        const PdfCell label { .text = line.label, .font = assets.font(10, line.strong), .detail = line.note,
                              .detailFont = assets.font(8) };
        const PdfCell amount { .text = line.amount, .font = assets.font(10, line.strong), .alignment = Qt::AlignRight };
        // The row's height is known only once its cells are measured, as a note under the label
        // makes it taller; `y` then moves by that height.
        const PdfRow row = tableRow(widths, { label, amount }, style, device);
        row.paint(painter, QRectF(left, y, width, row.height));
        y += row.height;
    }
    y += 10;

    // The net to pay.
    const QString net = money(currency, draft.netPay());
    // The taller of the two texts plus 20, which netInner takes off again as 10 above and 10
    // below.
    const qreal netHeight = std::max(textHeight(net, assets.font(15, true), width, device),
                                     textHeight(tr(QStringLiteral("NET À PAYER")), assets.font(13, true), width, device)) + 20;
    const QRectF netBox(left, y, width, netHeight);
    painter.fillRect(netBox, netBackground);
    const QRectF netInner = netBox.adjusted(12, 10, -12, -10);
    drawText(painter, netInner, tr(QStringLiteral("NET À PAYER")), assets.font(13, true), PdfColors::body,
             Qt::AlignLeft | Qt::AlignVCenter);
    drawText(painter, netInner, net, assets.font(15, true), PdfColors::accent, Qt::AlignRight | Qt::AlignVCenter);
    y += netHeight;
    // Printed only for a stored payslip that has a payment date. `y` is not moved, since nothing
    // after this is placed from it.
    if (draft.existing && draft.existing->paidAt) {
        const QString paid = tr(QStringLiteral("Payé le {a}"),
                                { { QStringLiteral("a"), draft.existing->paidAt->toString(QStringLiteral("dd/MM/yyyy")) } });
        drawText(painter, QRectF(left, y + 8, width, 20), paid, assets.font(9), PdfColors::secondary);
    }

    // At the foot of the page: the signature captions, their blank space and the footer.
    const QString footer = tr(QStringLiteral("Bulletin simplifié établi par OStrel. Les cotisations sociales (CNPS) et "
                                             "l'impôt sur le revenu ne sont pas calculés."));
    // The foot is computed upwards. A footer 9 high starts at 792.89; captions 11 high then start
    // at 731.89, which leaves 50 free beneath them for the signatures.
    const qreal footerHeight = textHeight(footer, assets.font(7.5), width, device);
    const qreal footerTop = sheetHeight - margin - footerHeight;
    drawText(painter, QRectF(left, footerTop, width, footerHeight), footer, assets.font(7.5), PdfColors::secondary);
    const QString employer = tr(QStringLiteral("Signature de l'employeur"));
    const QString received = tr(QStringLiteral("Signature de l'employé (« reçu la somme de… »)"));
    // Both captions get the height of the taller one, so they start level even if one of them
    // wraps.
    const qreal captionHeight = std::max(textHeight(employer, assets.font(9), width / 2, device),
                                         textHeight(received, assets.font(9), width / 2, device));
    const qreal captionTop = footerTop - 50 - captionHeight;
    drawText(painter, QRectF(left, captionTop, width / 2, captionHeight), employer, assets.font(9), PdfColors::secondary);
    drawText(painter, QRectF(left + width / 2, captionTop, width / 2, captionHeight), received, assets.font(9),
             PdfColors::secondary, Qt::AlignRight);

    // Ending the painter makes the writer output the rest of the document, so it must come before
    // the buffer is closed and the bytes are returned; otherwise the PDF would be incomplete.
    painter.end();
    buffer.close();
    return bytes;
}
