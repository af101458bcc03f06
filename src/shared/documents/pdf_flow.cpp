/*
 * Lays out A4 documents in two passes: pieces are first measured and stored with a paint function,
 * then painted page by page. The row, heading, band and total helpers compute a height from font
 * metrics and hand PdfFlow a closure, which captures its data by value because it runs later, in
 * render. Measuring and painting must use the same device and widths, or text would overrun its
 * reserved height. The flow tracks the height used on the last page, the space still pending and
 * the current table heading; finish the adds and close tables before calling render.
 */
#include "shared/documents/pdf_flow.h"

#include "core/constants/app_info.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

QString pdfCreator() { return AppInfo::name() + QStringLiteral(" — ") + AppInfo::maker(); }

std::unique_ptr<QPdfWriter> makeA4Writer(QIODevice* output, QPageLayout::Orientation orientation, const QString& title,
                                         const QString& author)
{
    const QString creator = pdfCreator();
    auto writer = std::make_unique<QPdfWriter>(output);
    // At 72 dots per inch one painter unit is one point, and the zero margins below put the origin
    // at the sheet's corner.
    writer->setResolution(72);
    writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    writer->setTitle(title);
    writer->setCreator(creator);
    // A supplied packet takes the place of the one Qt would generate, so the title and creator set
    // above have to be repeated in it.
    writer->setDocumentXmpMetadata(pdfMetadata(title, author, creator));
    return writer;
}

QByteArray pdfMetadata(const QString& title, const QString& author, const QString& creator)
{
    const auto escaped = [](QString text) {
        // The ampersand goes first: replaced last, it would turn the "&lt;" made from "<" into
        // "&amp;lt;".
        return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
            .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
            .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    };
    // The three values are passed to a single arg call, which substitutes them in one pass, so a
    // title containing "%2" is kept literally.
    return (QStringLiteral("<?xpacket begin=\"") + QChar(0xFEFF)
            + QStringLiteral("\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                             "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                             "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                             "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
                             "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>"
                             "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>"
                             "<xmp:CreatorTool>%3</xmp:CreatorTool>"
                             "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>")
                   .arg(escaped(title), escaped(author), escaped(creator)))
        .toUtf8();
}

qreal textHeight(const QString& text, const QFont& font, qreal width, const QPaintDevice* device)
{
    const QFontMetricsF metrics(font, device);
    // An empty text still takes one line, so a row of empty cells keeps its normal height.
    if (text.isEmpty())
        return metrics.height();
    // The width is raised to at least 1 so that a column narrower than its padding still gives a
    // usable rectangle, and the huge height leaves wrapping unlimited.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max<qreal>(width, 1), 1e6), Qt::TextWordWrap, text);
    return std::max(bounds.height(), metrics.height());
}

qreal textWidth(const QString& text, const QFont& font, const QPaintDevice* device)
{
    return QFontMetricsF(font, device).horizontalAdvance(text);
}

qreal linesHeight(const QList<TextLine>& lines, qreal width, const QPaintDevice* device)
{
    qreal height = 0;
    // Must advance exactly as paintLines does, with the space before the first line counted as
    // well; callers reserve their height from this sum.
    for (const TextLine& line : lines)
        height += line.spaceBefore + textHeight(line.text, line.font, width, device);
    return height;
}

void paintLines(QPainter& painter, const QList<TextLine>& lines, QRectF rect, Qt::Alignment alignment,
                const QPaintDevice* device)
{
    // The rectangle is a copy whose top moves down past each line while its bottom stays, so the
    // width used for wrapping does not change.
    for (const TextLine& line : lines) {
        rect.setTop(rect.top() + line.spaceBefore);
        drawText(painter, rect, line.text, line.font, line.colour, alignment);
        rect.setTop(rect.top() + textHeight(line.text, line.font, rect.width(), device));
    }
}

void drawLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour,
              Qt::Alignment alignment)
{
    painter.setFont(font);
    painter.setPen(colour);
    const QString shown = QFontMetricsF(font, painter.device()).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, int(alignment | Qt::AlignTop | Qt::TextSingleLine), shown);
}

void drawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour,
              Qt::Alignment alignment)
{
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, int(alignment | Qt::AlignTop | Qt::TextWordWrap), text);
}

PdfFlow::PdfFlow(const QRectF& firstPage, const QRectF& laterPages)
    : m_first(firstPage), m_later(laterPages)
{
    // The first page exists from the start, so place can use the last page without a check and an
    // empty flow still counts one page.
    m_pages.emplace_back();
}

void PdfFlow::newPage()
{
    m_pages.emplace_back();
    // Reset before the heading is placed, since place puts a piece at the used height. A heading
    // not yet placed is left to add, which would otherwise draw it twice.
    m_used = 0;
    m_pendingSpace = 0;
    if (m_heading && m_headingPlaced)
        place(m_heading->height, m_heading->paint);
}

void PdfFlow::place(qreal height, const PdfPaint& paint)
{
    // The top is relative to the page's content rectangle; render adds that rectangle's own top.
    // The paint function is copied because a heading is placed again on later pages.
    m_pages.back().push_back({ m_used, height, paint });
    m_used += height;
}

void PdfFlow::space(qreal height)
{
    // Space is only noted here and takes effect with the next piece, so successive calls add up
    // and space at the end of a document creates no page.
    if (m_used > 0)
        m_pendingSpace += height;
}

void PdfFlow::add(qreal height, PdfPaint paint)
{
    const bool withHeading = m_heading && !m_headingPlaced;
    const qreal needed = height + (withHeading ? m_heading->height : 0);
    const qreal available = areaOf(m_pages.size() - 1).height();
    // With 700 points available, 650 used, 10 pending and a piece of 50, the sum of 710 forces a
    // new page. A first row is tested together with its heading, which keeps the two on one page.
    // On an empty page the test is skipped, since a break could not help a piece that is too tall.
    if (m_used > 0 && m_used + m_pendingSpace + needed > available)
        newPage();
    m_used += m_pendingSpace;
    m_pendingSpace = 0;
    if (withHeading) {
        place(m_heading->height, m_heading->paint);
        m_headingPlaced = true;
    }
    place(height, paint);
}

void PdfFlow::beginTable(qreal height, PdfPaint heading)
{
    m_heading = Heading { height, std::move(heading) };
    // The heading is only stored; it is placed by the next add, even if that piece is not a table
    // row.
    m_headingPlaced = false;
}

void PdfFlow::endTable()
{
    // A table without rows still shows its heading.
    if (m_heading && !m_headingPlaced)
        add(0, [](QPainter&, const QRectF&) {});
    // Without this, pages started after the table would still repeat its heading.
    m_heading.reset();
    m_headingPlaced = false;
}

void PdfFlow::render(QPdfWriter& writer, QPainter& painter, const std::function<void(QPainter&, int, int)>& decorate) const
{
    const int count = pageCount();
    for (std::size_t page = 0; page < m_pages.size(); ++page) {
        // The writer already stands on its first page, so only later pages are started.
        if (page > 0)
            writer.newPage();
        if (decorate)
            decorate(painter, int(page) + 1, count);
        const QRectF& area = areaOf(page);
        for (const Placed& piece : m_pages[page]) {
            // Keeps a pen, font or clip set by one piece from reaching the next.
            painter.save();
            piece.paint(painter, QRectF(area.left(), area.top() + piece.top, area.width(), piece.height));
            painter.restore();
        }
    }
}

PdfRow tableRow(const QList<qreal>& widths, const QList<PdfCell>& cells, const PdfRowStyle& style,
                const QPaintDevice* device)
{
    qreal content = 0;
    QList<qreal> textHeights;
    // Stops at the shorter list, here and when painting, so surplus cells or widths are ignored.
    for (qsizetype column = 0; column < cells.size() && column < widths.size(); ++column) {
        const PdfCell& cell = cells[column];
        const qreal inner = widths[column] - style.padding.left() - style.padding.right();
        qreal height = textHeight(cell.text, cell.font, inner, device);
        // Kept for painting, where the detail starts this far below the top of the text; the
        // detail's own height counts only towards the row.
        textHeights.append(height);
        if (!cell.detail.isEmpty())
            height += textHeight(cell.detail, cell.detailFont, inner, device);
        content = std::max(content, height);
    }
    PdfRow row;
    // With the default style, a tallest cell of 12 points gives 12 + 4 + 4 + 0.5 = 20.5.
    row.height = content + style.padding.top() + style.padding.bottom() + style.ruleWidth;
    row.paint = [widths, cells, style, textHeights](QPainter& painter, const QRectF& rect) {
        if (style.background.isValid())
            painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), rect.height() - style.ruleWidth), style.background);
        qreal left = rect.left();
        for (qsizetype column = 0; column < cells.size() && column < widths.size(); ++column) {
            const PdfCell& cell = cells[column];
            const QRectF inner(left + style.padding.left(), rect.top() + style.padding.top(),
                               widths[column] - style.padding.left() - style.padding.right(),
                               rect.height() - style.padding.top() - style.padding.bottom() - style.ruleWidth);
            drawText(painter, inner, cell.text, cell.font, cell.colour, cell.alignment);
            if (!cell.detail.isEmpty())
                drawText(painter, inner.adjusted(0, textHeights[column], 0, 0), cell.detail, cell.detailFont,
                         cell.detailColour, cell.alignment);
            left += widths[column];
        }
        if (style.ruleWidth > 0) {
            // A stroke is centred on its line, so half its width above the bottom makes it fill
            // exactly the strip the background left free.
            const qreal y = rect.bottom() - style.ruleWidth / 2;
            painter.setPen(QPen(style.ruleColour, style.ruleWidth));
            painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
        }
    };
    return row;
}

void addDocumentHeading(PdfFlow& flow, qreal width, const std::optional<PdfLogo>& logo, const QList<TextLine>& left,
                        const QList<TextLine>& right, const QPaintDevice* device, qreal minRightWidth, qreal underHeight,
                        PdfUnderHeading under)
{
    qreal rightWidth = minRightWidth;
    // The extra point keeps rounding from wrapping the longest line.
    for (const TextLine& line : right)
        rightWidth = std::max(rightWidth, textWidth(line.text, line.font, device) + 1);
    rightWidth = std::min(rightWidth, width / 2);
    // The columns stay 12 points apart: a width of 515 with a right column of 141 leaves 362 for
    // the left.
    const qreal leftWidth = width - rightWidth - 12;
    const qreal logoHeight = logo ? logo->size.height() + 6 : 0;
    const qreal rightLines = linesHeight(right, rightWidth, device);
    const qreal height = std::max(logoHeight + linesHeight(left, leftWidth, device), rightLines + underHeight);
    // The device is captured as a bare pointer, so it must live until render has run.
    flow.add(height, [=](QPainter& painter, const QRectF& rect) {
        QRectF leftRect(rect.left(), rect.top(), leftWidth, rect.height());
        if (logo) {
            painter.drawImage(QRectF(leftRect.topLeft(), logo->size), logo->image);
            leftRect.setTop(leftRect.top() + logoHeight);
        }
        paintLines(painter, left, leftRect, Qt::AlignLeft, device);
        const QRectF rightRect(rect.right() - rightWidth, rect.top(), rightWidth, rect.height());
        // The bar adds no height of its own and the lines start from the same top, so the first
        // right line needs enough spaceBefore to clear it.
        painter.fillRect(QRectF(rightRect.right() - 48, rightRect.top(), 48, 3), PdfColors::accent);
        paintLines(painter, right, rightRect, Qt::AlignRight, device);
        if (under)
            under(painter, rightRect, rightRect.top() + rightLines);
    });
}

void addBlockBand(PdfFlow& flow, const QList<PdfBlock>& blocks, const PdfFonts& assets, const QPaintDevice* device)
{
    // Also keeps the division by the block count below from dividing by zero.
    if (blocks.isEmpty())
        return;
    const qsizetype count = blocks.size();
    // Two blocks in a flow 515 wide get (515 - 20 - 16) / 2 = 239.5 points each.
    const qreal blockWidth = (flow.width() - 20 - 16 * qreal(count - 1)) / qreal(count);
    QList<QList<TextLine>> painted;
    qreal tallest = 0;
    for (const PdfBlock& block : blocks) {
        QList<TextLine> lines { { block.title.toUpper(), assets.font(7.5, true), PdfColors::secondary } };
        bool first = true;
        for (const QString& line : block.lines) {
            lines.append({ line, assets.font(9), PdfColors::body, first ? 3.0 : 0.0 });
            first = false;
        }
        // The tallest block sets the height of the whole band; the 20 added to it is the 10 points
        // above and below.
        tallest = std::max(tallest, linesHeight(lines, blockWidth, device));
        painted.append(lines);
    }
    flow.add(tallest + 20, [=](QPainter& painter, const QRectF& rect) {
        painter.fillRect(rect, PdfColors::tint);
        qreal x = rect.left() + 10;
        for (const QList<TextLine>& lines : painted) {
            paintLines(painter, lines, QRectF(x, rect.top() + 10, blockWidth, rect.height() - 20), Qt::AlignLeft, device);
            x += blockWidth + 16;
        }
    });
}

void addTotalRows(PdfFlow& flow, const QList<PdfTotalRow>& rows, qreal columnWidth, const PdfFonts& assets,
                  const QPaintDevice* device)
{
    const qreal boxWidth = std::min(columnWidth, flow.width());
    for (const PdfTotalRow& total : rows) {
        const QFont font = total.emphasised ? assets.font(11, true) : assets.font(9);
        // The label is measured at half the inner width, 94 points for a box of 200, but drawn
        // across all 188, so the reserved height leaves it room. Each total is a piece of its own,
        // so a page break may fall between two of them.
        flow.add(textHeight(total.label, font, boxWidth / 2 - 6, device) + 6, [=](QPainter& painter, const QRectF& rect) {
            const QRectF box(rect.right() - boxWidth, rect.top(), boxWidth, rect.height());
            if (total.emphasised)
                painter.fillRect(box, PdfColors::tint);
            const QRectF inner = box.adjusted(6, 3, -6, -3);
            drawText(painter, inner, total.label, font, PdfColors::body, Qt::AlignLeft);
            drawText(painter, inner, total.value, font, PdfColors::body, Qt::AlignRight);
        });
    }
}
