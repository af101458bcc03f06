/*
 * Lays the ticket out in two passes, because the page must be given its length before painting
 * starts. The first pass only collects pieces, each with a measured height and a closure that
 * paints it. The second adds up the heights, sets the page size, then runs the closures from top
 * to bottom. The finished bytes go through withExactWidth, which corrects the page box in the file
 * itself.
 */
#include "features/restaurant/export/kitchen_ticket_pdf.h"

#include "features/restaurant/export/kitchen_ticket_escpos.h"

#include "core/i18n/translation.h"
#include "core/utils/quantity.h"
#include "shared/documents/pdf_flow.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

#include <functional>
#include <vector>

namespace {

// A point is 1/72 inch and an inch is 25.4 mm, so 80 mm is 226.77 pt and the 4 mm margin 11.34 pt,
// which leaves a text column of about 204.09 pt.
constexpr qreal pointsPerMm = 72.0 / 25.4;
constexpr qreal pageWidth = 80 * pointsPerMm;
constexpr qreal margin = 4 * pointsPerMm;
// Width in points of the quantity column. Notes are indented by the same amount, so they line up
// under the product name.
constexpr qreal quantityWidth = 26;

// Qt's PDF writer stores the page box in whole points, whatever unit the size is given in: 80 mm
// (226.77 pt) comes out 227 pt wide. The box is written "/MediaBox [0 0 227.000000 …": the exact
// width takes as many characters, so it is put in place without moving any object of the file.
QByteArray withExactWidth(QByteArray pdf, qreal width)
{
    const QByteArray prefix = QByteArrayLiteral("/MediaBox [0 0 ");
    // For the 80 mm page this looks for "227.000000 " and puts "226.771654 " in its place, both
    // eleven characters with the trailing space.
    const QByteArray written = prefix + QByteArray::number(qRound(width)) + QByteArrayLiteral(".000000 ");
    const QByteArray exact = prefix + QByteArray::number(width, 'f', 6) + ' ';
    // A PDF locates its objects by byte offset, so a replacement of another length would break the
    // file. A width of 99.6, for instance, would be written as 100.000000 but replaced by
    // 99.600000, one character shorter, and the bytes are then returned as they came.
    if (written.size() == exact.size())
        pdf.replace(written, exact);
    return pdf;
}

// One horizontal band of the ticket. The height is settled when the piece is added; paint later
// receives a rectangle of that height, as wide as the text column. The closures run after the code
// that made them has gone out of scope, so they must hold their data by value.
struct Piece {
    qreal height;
    PdfPaint paint;
};

} // namespace

QByteArray kitchenTicketPdf(const KitchenTicketView& view, const PdfFonts& fonts, KitchenStation station)
{
    const QString heading = kitchenTicketTitle(station);
    const QString title = heading + QLatin1Char(' ') + QString::number(view.ticket.ticketNumber);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dpi one device unit is one point, so measured heights, margins and painted rectangles
    // share the same unit.
    writer.setResolution(72);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("OStrel"));
    // Text is measured against the writer itself, so the heights come from the device that will
    // draw it.
    const QPaintDevice* device = &writer;
    const qreal width = pageWidth - 2 * margin;

    const auto style = [&](qreal size, bool strong) { return fonts.font(size, strong); };
    std::vector<Piece> pieces;
    const auto space = [&](qreal height) { pieces.push_back({ height, [](QPainter&, const QRectF&) {} }); };
    const auto line = [&](const QString& text, const QFont& font, Qt::Alignment alignment, qreal indent = 0) {
        // The height is measured on the width left after the indent, and the painting moves the
        // left edge by that same indent. Both must stay in step, or wrapped text would no longer
        // fit its piece.
        pieces.push_back({ textHeight(text, font, width - indent, device), [=](QPainter& painter, const QRectF& rect) {
                              drawText(painter, rect.adjusted(indent, 0, 0, 0), text, font, PdfColors::body, alignment);
                          } });
    };
    const auto rule = [&] {
        pieces.push_back({ 6, [](QPainter& painter, const QRectF& rect) {
                              painter.setPen(QPen(PdfColors::body, 0.8));
                              const qreal y = rect.center().y();
                              painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
                          } });
    };

    if (const std::optional<PdfLogo> logo = pdfLogo(fonts, 120, 36)) {
        // The logo is copied into the closure because the optional ends with this block, long
        // before painting. It is centred: a logo 100 pt wide in the 204.09 pt column starts about
        // 52 pt from the left.
        pieces.push_back({ logo->size.height(), [logo = *logo](QPainter& painter, const QRectF& rect) {
                              const QPointF at(rect.left() + (rect.width() - logo.size.width()) / 2, rect.top());
                              painter.drawImage(QRectF(at, logo.size), logo.image);
                          } });
    }
    if (fonts.organizationName && !fonts.organizationName->isEmpty())
        line(*fonts.organizationName, style(8, false), Qt::AlignHCenter);
    space(4);
    line(heading + QStringLiteral(" n° ") + QString::number(view.ticket.ticketNumber), style(11, true), Qt::AlignHCenter);
    line(view.label(), style(16, true), Qt::AlignHCenter);
    space(2);
    line(tr(QStringLiteral("Commande {a} · {b} couvert(s)"),
            { { QStringLiteral("a"), view.order.orderNumber }, { QStringLiteral("b"), view.order.covers } }),
         style(8, false), Qt::AlignLeft);
    // The separator travels with the sender's name in {b}, so a ticket without a sender ends after
    // the time instead of on a dangling dot.
    line(tr(QStringLiteral("Envoyé le {a}{b}"),
            { { QStringLiteral("a"), formatStamp(view.ticket.sentAt) },
              { QStringLiteral("b"), view.sentBy ? QStringLiteral(" · ") + *view.sentBy : QString() } }),
         style(8, false), Qt::AlignLeft);
    rule();
    for (const RestaurantOrderItem& item : view.items) {
        const QFont strong = style(12, true);
        const QString quantity = Qty::format(item.quantity);
        const QString name = item.productNameSnapshot;
        // Quantity and name are painted side by side, so the taller of the two sets the height: a
        // name that wraps onto a second line pushes down what follows.
        const qreal height = std::max(textHeight(quantity, strong, quantityWidth, device),
                                      textHeight(name, strong, width - quantityWidth, device));
        pieces.push_back({ height, [=](QPainter& painter, const QRectF& rect) {
                              drawText(painter, QRectF(rect.left(), rect.top(), quantityWidth, rect.height()), quantity,
                                       strong, PdfColors::body, Qt::AlignLeft | Qt::AlignTop);
                              drawText(painter, rect.adjusted(quantityWidth, 0, 0, 0), name, strong, PdfColors::body,
                                       Qt::AlignLeft | Qt::AlignTop);
                          } });
        if (const QString note = item.kitchenNote.value_or(QString()).trimmed(); !note.isEmpty()) {
            line(QStringLiteral("» ") + note, style(9, false), Qt::AlignLeft, quantityWidth);
            space(2);
        }
        space(3);
    }
    if (view.items.empty())
        line(tr(QStringLiteral("Aucune ligne pour ce poste.")), style(9, false), Qt::AlignLeft);
    rule();
    line(tr(QStringLiteral("{a} ligne(s)"), { { QStringLiteral("a"), qint64(view.items.size()) } }), style(8, false),
         Qt::AlignHCenter);

    // One roll: the page is as long as its content.
    qreal contentHeight = 0;
    for (const Piece& piece : pieces)
        contentHeight += piece.height;
    // Back to millimetres for the page size: 300 pt of content plus two margins of 11.34 pt gives
    // about 113.8 mm.
    const qreal heightMm = (contentHeight + 2 * margin) / pointsPerMm;
    // This has to come before the QPainter is opened, since the first page takes the layout in
    // force at that moment. ExactMatch keeps Qt from replacing the size with a standard paper size
    // that is merely close.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(80, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter(&writer);
    qreal top = margin;
    for (const Piece& piece : pieces) {
        piece.paint(painter, QRectF(margin, top, width, piece.height));
        top += piece.height;
    }
    // Ending the painter makes the writer finish the document, so the bytes are complete only
    // after this call.
    painter.end();
    buffer.close();
    return withExactWidth(bytes, pageWidth);
}
