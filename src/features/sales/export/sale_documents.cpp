/*
 * Turns one recorded sale into two PDFs, a till receipt on a paper roll and an A4 invoice.
 * loadSaleDocument gathers the sale, its establishment, its organisation and the cashier into a
 * SaleDocument, which both builders then only read. Each builder measures its content first and
 * paints it afterwards: the receipt stacks pieces and cuts the page to their total height, while
 * the invoice queues blocks in a PdfFlow that paints them page by page at the end. Printed amounts
 * come from the stored sale, apart from the tax breakdown, the net paid and the total without tax,
 * which are worked out here.
 */
#include "features/sales/export/sale_documents.h"

#include "core/database/app_database.h"
#include "core/database/generated/security_tables.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/amount_in_words.h"
#include "core/utils/clock.h"
#include "core/utils/quantity.h"
#include "shared/documents/pdf_flow.h"

#include <QBuffer>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

// Goes before amounts that are taken off or paid out, which are themselves formatted as positive
// numbers. The trailing space is part of it, so callers add none.
const QString minus = QStringLiteral("\u2212 ");

// A stored optional text that holds something.
QString present(const std::optional<QString>& value)
{
    // Only the test trims: a text of spaces gives an empty string, but " abc " comes back with its
    // spaces. Callers rely on isEmpty() alone to drop a line.
    return value && !value->trimmed().isEmpty() ? *value : QString();
}

// The establishment's phone, or the organisation's when the establishment has none at all: an
// establishment phone stored as an empty text means "no phone line".
QString phoneOf(const SaleDocument& document)
{
    return document.establishment.phone ? present(document.establishment.phone) : present(document.organization.phone);
}

// The comma is placed only between parts that hold something, so a city without an address prints
// alone, and neither gives an empty string that callers skip.
QString addressOf(const Establishment& establishment)
{
    QStringList parts;
    for (const QString& part : { present(establishment.address), present(establishment.city) })
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(", "));
}

QString refundLabel(const PaymentMethod& method) { return QStringLiteral("Remboursé (") + method.name + QLatin1Char(')'); }

// The surplus of a deposit paid back when the sale took its part.
QString handedBackLabel(const PaymentMethod& method) { return tr(QStringLiteral("Rendu ({a})"), { { QStringLiteral("a"), method.name } }); }

// The direction carries the sign and the amount does not: netPaid negates such an amount and both
// documents print the minus themselves.
bool isRefund(const Payment& payment) { return payment.direction == QLatin1String("out"); }

// One stacked piece of a document laid out top to bottom.
struct Piece {
    // In points, and settled when the piece is built, because heights are added up before anything
    // is painted.
    qreal height = 0;
    // Runs long after the code that built it, so it must own copies of the texts, fonts and sizes
    // it uses. Capturing a loop variable or a parameter by reference would leave it dangling.
    PdfPaint paint;
};

// Paints `text`, which is `height` high, vertically centred within `rect`.
void drawCentredIn(QPainter& painter, const QRectF& rect, qreal height, const QString& text, const QFont& font,
                   const QColor& colour, Qt::Alignment alignment)
{
    // A text 10 high in a rectangle 20 high starts 5 lower. One taller than its rectangle would
    // give a negative offset, so it starts at the top instead of climbing into the piece above.
    const qreal offset = std::max<qreal>(0, (rect.height() - height) / 2);
    drawText(painter, rect.adjusted(0, offset, 0, 0), text, font, colour, alignment);
}

} // namespace

// The code stored with the sale decides, not a present setting of the organisation.
Currency SaleDocument::currency() const { return Currency::of(detail.sale.currencyCode); }

// Groups the items by tax rate and gives one line per rate, lowest rate first because std::map
// keeps its keys sorted. The result is empty when no item carries a rate or a tax.
std::vector<SaleTaxLine> SaleDocument::taxBreakdown() const
{
    std::map<qint64, std::pair<qint64, qint64>> rates;
    for (const SaleItem& item : detail.items) {
        // Both must be zero for an item to be left out: a tax amount stored under a zero rate
        // still shows, so the taxes listed add up to those of the items.
        if (item.taxRateBp == 0 && item.taxAmount == 0)
            continue;
        // The first item of a rate creates its entry with both sums at zero, so no separate
        // insertion is needed.
        auto& [base, tax] = rates[item.taxRateBp];
        // Line totals include their tax, so it is taken out to get the base. A total of 11800 with
        // 1800 of tax adds 10000 to the base and 1800 to the tax.
        base += item.lineTotal - item.taxAmount;
        tax += item.taxAmount;
    }
    std::vector<SaleTaxLine> lines;
    for (const auto& [rate, amounts] : rates)
        lines.push_back({ rate, amounts.first, amounts.second });
    return lines;
}

bool SaleDocument::isCancelled() const
{
    // A refunded sale counts as cancelled here, so both documents mark it in the same way.
    return detail.sale.status == QLatin1String("cancelled") || detail.sale.status == QLatin1String("refunded");
}

qint64 SaleDocument::netPaid() const
{
    // What each payment credited to the sale: a deposit beyond the bill counts for its part only,
    // the rest was handed back.
    qint64 paid = 0;
    for (std::size_t i = 0; i < detail.payments.size(); ++i) {
        const Payment& payment = detail.payments[i].first;
        // `credited` runs parallel to `payments` by index and may be shorter. A payment of 5000
        // credited for 3000 counts 3000; without an entry, the full amount counts, negative for a
        // refund, so 1000 paid back gives -1000.
        paid += i < detail.credited.size() ? detail.credited[i] : isRefund(payment) ? -payment.amount : payment.amount;
    }
    return paid;
}

// The sale comes first, since the ids of the establishment and the cashier are read from it.
// `change` is taken from the caller as it is, not looked up, and the receipt prints it only when
// above zero.
SaleDocument loadSaleDocument(AppDatabase& database, const AppSession& session, const QString& saleId, qint64 change)
{
    SaleDetail detail = SalesService(database).detail(session, saleId);
    const std::optional<Establishment> establishment = database.establishments().findById(detail.sale.establishmentId);
    // The documents cannot be headed without a seller, so a missing establishment or organisation
    // row stops the load with an exception.
    if (!establishment)
        throw std::runtime_error("establishments " + detail.sale.establishmentId.toStdString() + " introuvable");
    const std::optional<Organization> organization = database.organizations().findById(establishment->organizationId);
    if (!organization)
        throw std::runtime_error("organizations " + establishment->organizationId.toStdString() + " introuvable");
    // A missing user row is no error: the name stays unset, the receipt then prints the date alone
    // and the invoice leaves out the seller's line.
    std::optional<QString> cashier;
    if (const std::optional<User> user = database.users().findById(detail.sale.userId))
        cashier = user->fullName;
    // `detail` is moved from here, so whatever needs the sale's ids must be read before this
    // point.
    return { .detail = std::move(detail), .organization = *organization, .establishment = *establishment,
             .cashierName = cashier, .change = change };
}

// Works in whole numbers throughout, so no floating-point rounding shows. In French 1800 gives "18
// %", 550 gives "5,5 %" and 1925 gives "19,25 %".
QString saleRateText(qint64 rateBp)
{
    const QLocale locale(I18n::isEnglish() ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
    // The sign is set aside and put back at the end. Dividing -50 by 100 gives 0, which would lose
    // it, and the remainder would be negative; this way it reads "-0,5 %".
    const qint64 magnitude = rateBp < 0 ? -rateBp : rateBp;
    QString text = locale.toString(magnitude / 100);
    if (const qint64 fraction = magnitude % 100; fraction != 0) {
        // Padding to two digits keeps the place value: 1905 leaves 5, which must read "05" to give
        // 19,05 and not 19,5.
        QString digits = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        // One cut is enough: the fraction is not zero, so its two digits cannot both be 0.
        if (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += locale.decimalPoint() + digits;
    }
    return (rateBp < 0 ? QStringLiteral("-") : QString()) + text + QStringLiteral(" %");
}

ReceiptPageFormat receiptPageFormat(ReceiptWidth width)
{
    // 72 points to the inch over 25.4 millimetres. The 58 mm roll becomes about 164.4 points wide,
    // with margins of about 7.1 on each side.
    constexpr qreal pointsPerMillimetre = 2.834645669291339;
    const bool narrow = width == ReceiptWidth::mm58;
    return { .width = (narrow ? 58 : 80) * pointsPerMillimetre, .margin = (narrow ? 2.5 : 4.0) * pointsPerMillimetre };
}

// Works in two passes: the helpers below append measured pieces in printing order, then the sum of
// their heights sets the page length and the pieces are painted from top to bottom. A new part of
// the receipt must go through a piece, or the page will not have room for it.
QByteArray saleReceiptPdf(const SaleDocument& document, const PdfFonts& assets, const PrintSettings& settings)
{
    const Sale& sale = document.detail.sale;
    const Currency currency = document.currency();
    const auto money = [&](qint64 amount) { return currency.format(amount); };
    const bool narrow = settings.receiptWidth == ReceiptWidth::mm58;
    const ReceiptPageFormat page = receiptPageFormat(settings.receiptWidth);
    // The other text sizes are offsets from this one, so the whole receipt scales with the roll.
    const qreal base = narrow ? 7.5 : 8.5;
    // Pieces are measured against this width and later painted in rectangles of the same width; if
    // the two differed, text could wrap into more lines than its height allows.
    const qreal width = page.width - 2 * page.margin;
    const QString title = tr(QStringLiteral("Ticket {a}"), { { QStringLiteral("a"), sale.invoiceNumber } });

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one device unit is one point, so the sizes in points are used as
    // coordinates without conversion.
    writer.setResolution(72);
    writer.setTitle(title);
    writer.setCreator(pdfCreator());
    writer.setDocumentXmpMetadata(pdfMetadata(title, document.organization.name, pdfCreator()));
    // Text is measured with the writer's own metrics before a painter exists, because the page
    // size is not known yet.
    const QPaintDevice* device = &writer;

    std::vector<Piece> pieces;
    const auto space = [&](qreal height) { pieces.push_back({ height, [](QPainter&, const QRectF&) {} }); };
    // The outer lambda may use references, as it runs at once. The inner one copies the text and
    // the font, since many callers pass temporaries that are gone when painting starts.
    const auto line = [&](const QString& text, const QFont& font, Qt::Alignment alignment) {
        pieces.push_back({ textHeight(text, font, width, device), [=](QPainter& painter, const QRectF& rect) {
                              drawText(painter, rect, text, font, PdfColors::body, alignment);
                          } });
    };
    // A label on the left and a value on the right. The value gets the width it needs and the
    // label wraps in what remains: with 200 available and a value 50 wide, the value takes 51, the
    // gap 4 and the label 145.
    const auto row = [&](const QString& label, const QString& value, const QFont& font) {
        const qreal valueWidth = value.isEmpty() ? 0 : textWidth(value, font, device) + 1;
        // An empty value leaves the full width to the label. The floor of 1 keeps the width
        // positive when a very long value takes all the room.
        const qreal labelWidth = std::max<qreal>(1, width - valueWidth - (value.isEmpty() ? 0 : 4));
        const qreal labelHeight = textHeight(label, font, labelWidth, device);
        const qreal valueHeight = textHeight(value, font, width, device);
        // The taller side sets the height and the other is centred against it, so a value sits at
        // mid-height of a label that wraps.
        pieces.push_back({ std::max(labelHeight, valueHeight), [=](QPainter& painter, const QRectF& rect) {
                              drawCentredIn(painter, QRectF(rect.left(), rect.top(), labelWidth, rect.height()), labelHeight,
                                            label, font, PdfColors::body, Qt::AlignLeft);
                              if (!value.isEmpty())
                                  drawCentredIn(painter, QRectF(rect.right() - valueWidth, rect.top(), valueWidth, rect.height()),
                                                valueHeight, value, font, PdfColors::body, Qt::AlignRight);
                          } });
    };
    // The line runs through the middle of its 8 points, which leaves about 4 of white above and
    // below.
    const auto rule = [&] {
        pieces.push_back({ 8, [](QPainter& painter, const QRectF& rect) {
                              painter.setPen(QPen(PdfColors::body, 0.6));
                              const qreal y = rect.center().y();
                              painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
                          } });
    };
    const QFont regular = assets.font(base);
    const QFont bold = assets.font(base, true);

    if (settings.showLogoOnReceipt) {
        // Without a logo to draw, neither the image nor the gap under it is added. The image is
        // copied into the closure, as this optional ends with the block.
        if (const std::optional<PdfLogo> logo = pdfLogo(assets, narrow ? 100 : 140, 44)) {
            pieces.push_back({ logo->size.height(), [logo = *logo](QPainter& painter, const QRectF& rect) {
                                  const QPointF at(rect.left() + (rect.width() - logo.size.width()) / 2, rect.top());
                                  painter.drawImage(QRectF(at, logo.size), logo.image);
                              } });
            space(3);
        }
    }
    line(document.organization.name, assets.font(base + 3, true), Qt::AlignHCenter);
    // A business whose establishment bears the organisation's name would otherwise print it twice.
    if (document.establishment.name != document.organization.name)
        line(document.establishment.name, regular, Qt::AlignHCenter);
    const QString taxId = present(document.organization.taxId);
    // Missing parts are empty strings and are skipped, so they leave no blank line. The tax
    // number's label is built only when there is a number to follow it.
    for (const QString& text : { addressOf(document.establishment), phoneOf(document),
                                 taxId.isEmpty() ? QString() : QStringLiteral("NIU : ") + taxId })
        if (!text.isEmpty())
            line(text, assets.font(base - 0.5), Qt::AlignHCenter);
    space(4);
    if (document.isCancelled())
        line(tr(QStringLiteral("*** VENTE ANNULÉE ***")), assets.font(base + 2, true), Qt::AlignHCenter);
    row(title, QString(), bold);
    row(formatStamp(sale.saleDate), document.cashierName.value_or(QString()), regular);
    if (const auto& customer = document.detail.customer)
        line(tr(QStringLiteral("Client : {a}"), { { QStringLiteral("a"), customer->fullName } }), regular, Qt::AlignLeft);
    rule();
    // Two pieces per item: the name, then the calculation facing the line total. A quantity of
    // 2000 (two units) at 500 less 100 shows 2 × 500 − 100 on the left and 900 on the right.
    for (const SaleItem& item : document.detail.items) {
        line(item.productNameSnapshot, bold, Qt::AlignLeft);
        QString detail = QStringLiteral("  ") + Qty::format(item.quantity) + QStringLiteral(" × ") + money(item.unitPrice);
        if (item.discountAmount > 0)
            detail += QStringLiteral(" − ") + money(item.discountAmount);
        row(detail, money(item.lineTotal), regular);
    }
    rule();
    // Without a discount the subtotal equals the total, so both rows are left out.
    if (sale.discountAmount > 0) {
        row(tr(QStringLiteral("Sous-total")), money(sale.subtotal), regular);
        row(tr(QStringLiteral("Remises")), minus + money(sale.discountAmount), regular);
    }
    row(tr(QStringLiteral("TOTAL")), money(sale.totalAmount), assets.font(base + 3, true));
    // These taxes are already contained in the total above; the rows explain it and add nothing to
    // it.
    for (const SaleTaxLine& tax : document.taxBreakdown())
        row(tr(QStringLiteral("  dont TVA {a} sur {b}"),
               { { QStringLiteral("a"), saleRateText(tax.rateBp) }, { QStringLiteral("b"), money(tax.base) } }),
            money(tax.tax), assets.font(base - 0.5));
    space(3);
    // The index is needed beside the payment itself, because handedBack looks the payment up by
    // its position.
    for (std::size_t i = 0; i < document.detail.payments.size(); ++i) {
        const auto& [payment, method] = document.detail.payments[i];
        row(isRefund(payment) ? refundLabel(method) : method.name,
            (isRefund(payment) ? minus : QString()) + money(payment.amount), regular);
        // Printed right under its payment, which shows the full amount received, so the reader
        // sees what came in and what went back out.
        if (const qint64 back = document.detail.handedBack(i); back > 0)
            row(handedBackLabel(method), minus + money(back), regular);
    }
    if (document.change > 0)
        row(tr(QStringLiteral("Monnaie rendue")), money(document.change), regular);
    if (sale.balanceDue > 0)
        row(tr(QStringLiteral("Reste dû")), money(sale.balanceDue), bold);
    rule();
    // Counts the sale's lines, not the units: one line of three bottles counts as 1.
    line(tr(QStringLiteral("{a} article(s)"), { { QStringLiteral("a"), qint64(document.detail.items.size()) } }),
         assets.font(base - 0.5), Qt::AlignHCenter);
    if (const QString footer = settings.receiptFooter.trimmed(); !footer.isEmpty()) {
        space(3);
        line(footer, bold, Qt::AlignHCenter);
    }

    // The page is as long as its content: one roll, never a second page.
    qreal contentHeight = 0;
    for (const Piece& piece : pieces)
        contentHeight += piece.height;
    // Must be set before the painter opens, since a layout changed during painting takes effect on
    // the next page only. ExactMatch keeps Qt from swapping the size for a standard one close to
    // it, and Qt's margins are zero because the rectangles below already allow for them.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(page.width, contentHeight + 2 * page.margin), QPageSize::Point,
                                               QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter(&writer);
    qreal top = page.margin;
    for (const Piece& piece : pieces) {
        // Each piece gets exactly the height it was measured at, in the order of the sum above, so
        // the last one ends at the bottom margin.
        piece.paint(painter, QRectF(page.margin, top, width, piece.height));
        top += piece.height;
    }
    // Ending the painter writes the end of the PDF into the buffer, so it must come before the
    // buffer is closed and the bytes are returned.
    painter.end();
    buffer.close();
    return bytes;
}

namespace {

// All four are in points; this one also serves as the top margin of the invoice.
constexpr qreal sideMargin = 36;
constexpr qreal bottomMargin = 40;
constexpr qreal a4Width = 595.28;
constexpr qreal a4Height = 841.89;
const QColor cancelledColour { 0xF4, 0x43, 0x36 };

// The first value wins as soon as it is set, even when blank. An establishment whose email is
// stored as an empty text therefore shows no email, and the organisation's is not used in its
// place.
QString orDefault(const std::optional<QString>& first, const std::optional<QString>& second)
{
    return first ? present(first) : present(second);
}

} // namespace

// Every block is measured and queued in the flow with a closure that paints it; nothing is drawn
// until render at the end, when the number of pages is known. The closures copy what they use,
// since they outlive the scopes that build them.
QByteArray saleInvoicePdf(const SaleDocument& document, const PdfFonts& assets, const PrintSettings& settings)
{
    const Sale& sale = document.detail.sale;
    const Organization& organization = document.organization;
    const Establishment& establishment = document.establishment;
    const Currency currency = document.currency();
    const auto money = [&](qint64 amount) { return currency.format(amount); };
    const QString pdfTitle = QStringLiteral("Facture ") + sale.invoiceNumber;
    // Read once, so that every page carries the same time.
    const QString builtAt = formatStamp(SystemClock().now());

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    auto writer = makeA4Writer(&buffer, QPageLayout::Portrait, pdfTitle, organization.name);
    const QPaintDevice* device = writer.get();
    const qreal width = a4Width - 2 * sideMargin;

    // The footer's height is known before the body flows, so the body stops above it.
    const QFont footerFont = assets.font(7.5);
    const QString invoiceFooter = settings.invoiceFooter.value_or(QString()).trimmed();
    const qreal footerTextHeight = invoiceFooter.isEmpty() ? 0 : textHeight(invoiceFooter, footerFont, width, device);
    const qreal footerLineHeight = textHeight(QStringLiteral("Page"), footerFont, width, device);
    // With a footer text: a rule of 0.6, a gap of 2, the text, a gap of 4, then the page line. The
    // render callback at the end walks down through the same amounts, so a change here must be
    // repeated there.
    const qreal footerHeight = (invoiceFooter.isEmpty() ? 0 : 0.6 + 2 + footerTextHeight + 4) + footerLineHeight;
    // The body ends 8 points above the footer, whose top lies at the page height less the bottom
    // margin and the footer's height.
    const QRectF area(sideMargin, sideMargin, width, a4Height - sideMargin - bottomMargin - footerHeight - 8);
    PdfFlow flow(area, area);

    // Header: the seller on the left, the invoice on the right.
    const std::optional<PdfLogo> logo = pdfLogo(assets);
    QList<TextLine> left;
    // The legal name is read directly only in the branch where it was found to hold text;
    // otherwise the usual name heads the invoice.
    left.append({ present(organization.legalName).isEmpty() ? organization.name : *organization.legalName,
                  assets.font(14, true), PdfColors::body });
    if (establishment.name != organization.name)
        left.append({ establishment.name, assets.font(9), PdfColors::body });
    QStringList contact;
    for (const QString& text : { orDefault(establishment.phone, organization.phone), orDefault(establishment.email, organization.email) })
        if (!text.isEmpty())
            contact << text;
    // Address and city take a line each here, while phone and email share one. With neither, the
    // joined text is empty and is dropped like the others.
    for (const QString& text : { present(establishment.address), present(establishment.city), contact.join(QStringLiteral(" · ")),
                                 present(organization.taxId).isEmpty() ? QString() : QStringLiteral("NIU : ") + *organization.taxId })
        if (!text.isEmpty())
            left.append({ text, assets.font(9), PdfColors::secondary });

    QList<TextLine> right;
    right.append({ tr(QStringLiteral("FACTURE")), assets.font(20, true), PdfColors::body, 3 + 6 });
    right.append({ QStringLiteral("N° ") + sale.invoiceNumber, assets.font(11, true), PdfColors::body });
    right.append({ tr(QStringLiteral("Date : {a}"), { { QStringLiteral("a"), formatDay(sale.saleDate.date()) } }), assets.font(9),
                   PdfColors::body });
    if (document.cashierName)
        right.append({ tr(QStringLiteral("Vendeur : {a}"), { { QStringLiteral("a"), *document.cashierName } }), assets.font(9),
                       PdfColors::secondary });
    const QString cancelled = tr(QStringLiteral("ANNULÉE"));
    const QFont cancelledFont = assets.font(11, true);
    // Adds 6 of padding on each side, 1.2 of border on each side and 1 to spare. The height below
    // follows the same scheme with 2 of padding.
    const qreal boxWidth = textWidth(cancelled, cancelledFont, device) + 12 + 2.4 + 1;
    const qreal boxHeight = textHeight(cancelled, cancelledFont, boxWidth, device) + 4 + 2.4;
    // Stays empty for a sale that stands, and that emptiness is what the heading call tests to
    // decide whether to allow for a stamp.
    PdfUnderHeading stamp;
    if (document.isCancelled())
        stamp = [=](QPainter& painter, const QRectF& rightRect, qreal linesBottom) {
            // The pen straddles the edge it draws, so the rectangle is drawn in by half of its 1.2
            // width; the border then stays within the box that was measured.
            const QRectF box(rightRect.right() - boxWidth + 0.6, linesBottom + 4 + 0.6, boxWidth - 1.2, boxHeight - 1.2);
            painter.setPen(QPen(cancelledColour, 1.2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            drawText(painter, box.adjusted(6, 2, -6, -2), cancelled, cancelledFont, cancelledColour, Qt::AlignHCenter);
        };
    // The 4 added to the box height is the gap the stamp leaves under the heading's lines; both
    // must change together.
    addDocumentHeading(flow, width, logo, left, right, device, stamp ? std::max<qreal>(48, boxWidth) : 48,
                       stamp ? 4 + boxHeight : 0, stamp);
    flow.space(18);

    // The customer band.
    QList<TextLine> customer { { tr(QStringLiteral("FACTURÉ À")), assets.font(7.5, true), PdfColors::secondary } };
    if (const auto& buyer = document.detail.customer) {
        customer.append({ buyer->fullName, assets.font(10, true), PdfColors::body, 3 });
        for (const QString& text : { present(buyer->phone), present(buyer->email), present(buyer->address) })
            if (!text.isEmpty())
                customer.append({ text, assets.font(9), PdfColors::body });
    } else {
        customer.append({ tr(QStringLiteral("Client comptoir")), assets.font(9, true), PdfColors::body, 3 });
    }
    // The 20 taken from the width and added to the height is the padding of 10 on each side that
    // the closure applies. Measuring at the full width could miss a wrapped line.
    flow.add(linesHeight(customer, width - 20, device) + 20, [=](QPainter& painter, const QRectF& rect) {
        painter.fillRect(rect, PdfColors::tint);
        paintLines(painter, customer, rect.adjusted(10, 10, -10, -10), Qt::AlignLeft, device);
    });
    flow.space(14);

    // The lines: the heading row once, kept with the first line.
    const QList<qreal> factors { 4, 1.1, 1.6, 1.3, 1.0, 1.7 };
    qreal factorSum = 0;
    for (const qreal factor : factors)
        factorSum += factor;
    QList<qreal> widths;
    for (const qreal factor : factors)
        widths << width * factor / factorSum;
    const auto alignmentOf = [](qsizetype column) { return column == 0 ? Qt::AlignLeft : Qt::AlignRight; };
    QList<PdfCell> headingCells;
    const QStringList headings { tr(QStringLiteral("Désignation")), tr(QStringLiteral("Qté")), tr(QStringLiteral("Prix unitaire")),
                                 tr(QStringLiteral("Remise")),      tr(QStringLiteral("TVA")), tr(QStringLiteral("Montant")) };
    for (qsizetype column = 0; column < headings.size(); ++column)
        headingCells.append({ headings[column], assets.font(8.5, true), PdfColors::secondary, alignmentOf(column) });
    PdfRowStyle headingStyle;
    headingStyle.background = PdfColors::tint;
    const PdfRow heading = tableRow(widths, headingCells, headingStyle, device);
    bool first = true;
    for (const SaleItem& item : document.detail.items) {
        const QFont font = assets.font(9);
        QString designation = item.productNameSnapshot;
        // The reference goes on a second line of the same cell, so the row grows taller and no
        // column is needed for it.
        if (const QString sku = present(item.skuSnapshot); !sku.isEmpty())
            designation += QStringLiteral("\nRéf. ") + sku;
        // A zero discount or a zero rate leaves its cell blank, but the cell must remain, as each
        // is matched to a column by position.
        const QList<PdfCell> cells {
            { designation, font, PdfColors::body, Qt::AlignLeft },
            { Qty::format(item.quantity), font, PdfColors::body, Qt::AlignRight },
            { money(item.unitPrice), font, PdfColors::body, Qt::AlignRight },
            { item.discountAmount > 0 ? minus + money(item.discountAmount) : QString(), font, PdfColors::body, Qt::AlignRight },
            { item.taxRateBp != 0 ? saleRateText(item.taxRateBp) : QString(), font, PdfColors::body, Qt::AlignRight },
            { money(item.lineTotal), font, PdfColors::body, Qt::AlignRight },
        };
        const PdfRow row = tableRow(widths, cells, PdfRowStyle {}, device);
        if (first) {
            // Heading and first row form a single block, so no page break can fall between them.
            // Later rows are blocks of their own and may go on to another page.
            flow.add(heading.height + row.height, [=](QPainter& painter, const QRectF& rect) {
                heading.paint(painter, QRectF(rect.left(), rect.top(), rect.width(), heading.height));
                row.paint(painter, QRectF(rect.left(), rect.top() + heading.height, rect.width(), row.height));
            });
            first = false;
        } else {
            flow.add(row.height, row.paint);
        }
    }
    // Still true only when the sale has no items; the heading is then added alone.
    if (first)
        flow.add(heading.height, heading.paint);
    flow.space(12);

    // Summary: taxes and payments on the left, totals on the right.
    const qreal summaryLeft = (width - 24) * 5 / 9;
    const qreal summaryRight = width - 24 - summaryLeft;
    std::vector<Piece> leftPieces;
    const std::vector<SaleTaxLine> taxes = document.taxBreakdown();
    if (!taxes.empty()) {
        const QList<TextLine> caption { { tr(QStringLiteral("RÉCAPITULATIF DES TAXES")), assets.font(7.5, true), PdfColors::secondary } };
        leftPieces.push_back({ linesHeight(caption, summaryLeft, device) + 3, [=](QPainter& painter, const QRectF& rect) {
                                  paintLines(painter, caption, rect, Qt::AlignLeft, device);
                              } });
        // The last column takes what the other two leave, so the grid ends exactly at the column's
        // edge.
        const QList<qreal> taxWidths { summaryLeft / 3, summaryLeft / 3, summaryLeft - 2 * (summaryLeft / 3) };
        PdfRowStyle gridStyle;
        // The closure below draws a box around each cell, so the rows must not add a rule of their
        // own.
        gridStyle.ruleWidth = 0;
        QList<PdfRow> rows;
        rows << tableRow(taxWidths,
                         { { tr(QStringLiteral("Taux")), assets.font(8.5, true), PdfColors::secondary, Qt::AlignLeft },
                           { tr(QStringLiteral("Base HT")), assets.font(8.5, true), PdfColors::secondary, Qt::AlignRight },
                           { tr(QStringLiteral("Taxe")), assets.font(8.5, true), PdfColors::secondary, Qt::AlignRight } },
                         gridStyle, device);
        for (const SaleTaxLine& tax : taxes)
            rows << tableRow(taxWidths,
                             { { saleRateText(tax.rateBp), assets.font(9), PdfColors::body, Qt::AlignLeft },
                               { money(tax.base), assets.font(9), PdfColors::body, Qt::AlignRight },
                               { money(tax.tax), assets.font(9), PdfColors::body, Qt::AlignRight } },
                             gridStyle, device);
        qreal gridHeight = 0;
        for (const PdfRow& row : rows)
            gridHeight += row.height;
        // The extra 10 is white space between the grid and the payments under it.
        leftPieces.push_back({ gridHeight + 10, [=](QPainter& painter, const QRectF& rect) {
                                  qreal y = rect.top();
                                  painter.setPen(QPen(PdfColors::rule, 0.5));
                                  painter.setBrush(Qt::NoBrush);
                                  for (const PdfRow& row : rows) {
                                      row.paint(painter, QRectF(rect.left(), y, summaryLeft, row.height));
                                      // Painting a row uses the same painter and may leave another
                                      // pen behind, so the grid's pen is set again before the
                                      // boxes.
                                      painter.setPen(QPen(PdfColors::rule, 0.5));
                                      qreal x = rect.left();
                                      for (const qreal cell : taxWidths) {
                                          painter.drawRect(QRectF(x, y, cell, row.height));
                                          x += cell;
                                      }
                                      y += row.height;
                                  }
                              } });
    }
    if (!document.detail.payments.empty()) {
        QList<TextLine> payments { { tr(QStringLiteral("RÈGLEMENTS")), assets.font(7.5, true), PdfColors::secondary } };
        bool firstPayment = true;
        for (std::size_t i = 0; i < document.detail.payments.size(); ++i) {
            const auto& [payment, method] = document.detail.payments[i];
            QString text = formatDay(payment.paymentDate.date()) + QStringLiteral(" — ") + method.name;
            if (const QString reference = present(payment.transactionReference); !reference.isEmpty())
                text += QStringLiteral(" (") + reference + QLatin1Char(')');
            text += QStringLiteral(" : ") + (isRefund(payment) ? minus : QString()) + money(payment.amount);
            // Only the first payment gets the 3 points that set the list off from its caption.
            payments.append({ text, assets.font(9), PdfColors::body, firstPayment ? 3.0 : 0.0 });
            if (const qint64 back = document.detail.handedBack(i); back > 0)
                payments.append({ handedBackLabel(method) + QStringLiteral(" : ") + minus + money(back), assets.font(9), PdfColors::body, 0.0 });
            firstPayment = false;
        }
        leftPieces.push_back({ linesHeight(payments, summaryLeft, device), [=](QPainter& painter, const QRectF& rect) {
                                  paintLines(painter, payments, rect, Qt::AlignLeft, device);
                              } });
    }

    // One row of the totals column. When `rule` is set the row is a horizontal line and its texts
    // are ignored; `strong` selects the larger bold font.
    struct TotalRow {
        QString label;
        QString value;
        bool strong = false;
        bool rule = false;
    };
    std::vector<TotalRow> totals { { tr(QStringLiteral("Sous-total")), money(sale.subtotal) } };
    if (sale.discountAmount > 0)
        totals.push_back({ tr(QStringLiteral("Remises")), minus + money(sale.discountAmount) });
    // The stored total includes tax, so it is subtracted: 11800 with 1800 of tax gives 10000. The
    // subtotal and discount above it are still tax included.
    totals.push_back({ tr(QStringLiteral("Total HT")), money(sale.totalAmount - sale.taxAmount) });
    totals.push_back({ tr(QStringLiteral("Total taxes")), money(sale.taxAmount) });
    totals.push_back({ {}, {}, false, true });
    totals.push_back({ tr(QStringLiteral("TOTAL TTC")), money(sale.totalAmount), true });
    // Tested against zero rather than above it, so a net refund would show as a negative amount.
    // Payments fully paid back cancel out and give no row.
    if (const qint64 paid = document.netPaid(); paid != 0)
        totals.push_back({ tr(QStringLiteral("Payé")), money(paid) });
    if (sale.balanceDue > 0)
        totals.push_back({ tr(QStringLiteral("Reste à payer")), money(sale.balanceDue), true });
    std::vector<Piece> rightPieces;
    for (const TotalRow& total : totals) {
        if (total.rule) {
            rightPieces.push_back({ 8, [](QPainter& painter, const QRectF& rect) {
                                       painter.setPen(QPen(PdfColors::body, 0.8));
                                       const qreal y = rect.center().y();
                                       painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
                                   } });
            continue;
        }
        const QFont font = total.strong ? assets.font(11, true) : assets.font(9);
        const qreal valueWidth = textWidth(total.value, font, device) + 1;
        const qreal labelWidth = std::max<qreal>(1, summaryRight - valueWidth - 6);
        // The 4 added here is what the closure takes off again as 2 above and 2 below.
        const qreal height = std::max(textHeight(total.label, font, labelWidth, device), textHeight(total.value, font, summaryRight, device)) + 4;
        rightPieces.push_back({ height, [=](QPainter& painter, const QRectF& rect) {
                                   const QRectF inner = rect.adjusted(0, 2, 0, -2);
                                   drawText(painter, QRectF(inner.left(), inner.top(), labelWidth, inner.height()), total.label, font,
                                            PdfColors::body, Qt::AlignLeft);
                                   drawText(painter, inner, total.value, font, PdfColors::body, Qt::AlignRight);
                               } });
    }
    const auto stackHeight = [](const std::vector<Piece>& pieces) {
        qreal height = 0;
        for (const Piece& piece : pieces)
            height += piece.height;
        return height;
    };
    // Both columns form one block, as tall as the longer one, so they stay side by side. Each is
    // stacked from the top and the shorter leaves white space beneath it.
    flow.add(std::max(stackHeight(leftPieces), stackHeight(rightPieces)), [=](QPainter& painter, const QRectF& rect) {
        qreal top = rect.top();
        for (const Piece& piece : leftPieces) {
            piece.paint(painter, QRectF(rect.left(), top, summaryLeft, piece.height));
            top += piece.height;
        }
        top = rect.top();
        for (const Piece& piece : rightPieces) {
            piece.paint(painter, QRectF(rect.right() - summaryRight, top, summaryRight, piece.height));
            top += piece.height;
        }
    });
    flow.space(16);

    // Words and figures are both made from the same stored total, so they cannot disagree.
    const QString words = tr(QStringLiteral("Arrêtée la présente facture à la somme de {a} ({b}) toutes taxes comprises."),
                             { { QStringLiteral("a"), amountInWords(sale.totalAmount, currency) },
                               { QStringLiteral("b"), money(sale.totalAmount) } });
    const QFont wordsFont = assets.font(9);
    flow.add(textHeight(words, wordsFont, width, device),
             [=](QPainter& painter, const QRectF& rect) { drawText(painter, rect, words, wordsFont, PdfColors::body); });
    // Notes made only of spaces are skipped; others are printed as stored, without trimming.
    if (sale.notes && !sale.notes->trimmed().isEmpty()) {
        flow.space(8);
        const QString note = tr(QStringLiteral("Note : {a}"), { { QStringLiteral("a"), *sale.notes } });
        flow.add(textHeight(note, wordsFont, width, device),
                 [=](QPainter& painter, const QRectF& rect) { drawText(painter, rect, note, wordsFont, PdfColors::secondary); });
    }

    // Opened once the whole body is queued; until here the writer has served only to measure.
    QPainter painter(writer.get());
    const QString footerLeft = tr(QStringLiteral("{a} — {b} — édité le {c}"),
                                  { { QStringLiteral("a"), organization.name }, { QStringLiteral("b"), pdfTitle }, { QStringLiteral("c"), builtAt } });
    // Called for each page while render runs, so it may refer to local variables instead of
    // copying them.
    flow.render(*writer, painter, [&](QPainter& page, int number, int count) {
        qreal top = a4Height - bottomMargin - footerHeight;
        if (!invoiceFooter.isEmpty()) {
            page.setPen(QPen(PdfColors::rule, 0.6));
            // A stroke of 0.6 centred at 0.3 fills the 0.6 set aside for it; the text then starts
            // at 2.6, after the gap of 2.
            page.drawLine(QPointF(sideMargin, top + 0.3), QPointF(sideMargin + width, top + 0.3));
            drawText(page, QRectF(sideMargin, top + 2.6, width, footerTextHeight), invoiceFooter, footerFont, PdfColors::secondary,
                     Qt::AlignHCenter);
            top += 0.6 + 2 + footerTextHeight + 4;
        }
        const QRectF footer(sideMargin, top, width, footerLineHeight);
        const QString pageText = tr(QStringLiteral("Page {a} / {b}"), { { QStringLiteral("a"), number }, { QStringLiteral("b"), count } });
        const qreal pageWidth = textWidth(pageText, footerFont, device) + 2;
        // The left text stops 8 points before the page number, so a long organisation name cannot
        // run into it.
        drawLine(page, footer.adjusted(0, 0, -pageWidth - 8, 0), footerLeft, footerFont, PdfColors::secondary, Qt::AlignLeft);
        drawLine(page, footer, pageText, footerFont, PdfColors::secondary, Qt::AlignRight);
    });
    // The same order as for the receipt: the PDF is completed first, then the buffer is closed.
    painter.end();
    buffer.close();
    return bytes;
}
