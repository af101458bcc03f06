#pragma once

// The page flow under every A4 document: pieces of known height stacked down the pages, a piece
// that does not fit moving whole to the next page, a table's heading row repeated at the top of
// every page the table reaches, then the pages painted once their count is known (so footers can
// say "Page 2 / 3"). Units are points: the writer's resolution is 72 dots per inch.
//
// Used on one thread at a time; a flow is private to the document being built.

#include "shared/documents/pdf_assets.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;
class QPdfWriter;

namespace PdfColors {
inline const QColor body { 0x1F, 0x1F, 0x1F };
inline const QColor secondary { 0x6B, 0x6B, 0x6B };
inline const QColor accent { 0xE8, 0x71, 0x0A };
inline const QColor tint { 0xF6, 0xF3, 0xEF };
inline const QColor rule { 0xDD, 0xDD, 0xDD };
} // namespace PdfColors

// Paints a piece inside the rectangle it was given on its page.
using PdfPaint = std::function<void(QPainter&, const QRectF&)>;

// The creator every document of the product names: "OStrel — Brevane Soft (BVT)".
QString pdfCreator();

// A writer for one A4 document at 72 dots per inch without printer margins, so that painter
// coordinates are points over the whole sheet. Its title and creator are set, and its XMP
// metadata carry them with `author`.
std::unique_ptr<QPdfWriter> makeA4Writer(QIODevice* output, QPageLayout::Orientation orientation, const QString& title,
                                         const QString& author);

// The XMP metadata packet of a document: its title, author and creator tool. The writer of this
// Qt version has no author field of its own, so documents carry their author here.
QByteArray pdfMetadata(const QString& title, const QString& author, const QString& creator);

// The height of `text` wrapped within `width` in `font` on `device` (one line's height when empty).
qreal textHeight(const QString& text, const QFont& font, qreal width, const QPaintDevice* device);
// The width of `text` on one line.
qreal textWidth(const QString& text, const QFont& font, const QPaintDevice* device);
// Draws `text` wrapped within `rect`.
void drawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour,
              Qt::Alignment alignment = Qt::AlignLeft);

// Draws `text` on one line within `rect`, cut with an ellipsis when it is too long.
void drawLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour,
              Qt::Alignment alignment = Qt::AlignLeft);

// A stack of wrapped lines, each in its own font and colour, with space before it.
struct TextLine {
    QString text;
    QFont font;
    QColor colour;
    qreal spaceBefore = 0;
};
// The height of `lines` wrapped within `width`.
qreal linesHeight(const QList<TextLine>& lines, qreal width, const QPaintDevice* device);
// Draws `lines` one under the other from the top of `rect`.
void paintLines(QPainter& painter, const QList<TextLine>& lines, QRectF rect, Qt::Alignment alignment,
                const QPaintDevice* device);

class PdfFlow
{
public:
    // `firstPage` and `laterPages` are the content rectangles of the first and of the following
    // pages on the sheet.
    PdfFlow(const QRectF& firstPage, const QRectF& laterPages);

    qreal width() const { return m_first.width(); }

    // A piece kept whole; it starts a new page when it does not fit under what the page holds
    // (a piece taller than a whole page is placed on a page of its own and runs off its end).
    void add(qreal height, PdfPaint paint);
    // Vertical space; dropped at the top of a page.
    void space(qreal height);

    // Starts a table whose heading row is `height` high: the heading is placed with the table's
    // first row (never alone at the foot of a page) and again at the top of every later page
    // until endTable.
    void beginTable(qreal height, PdfPaint heading);
    void endTable();

    int pageCount() const { return int(m_pages.size()); }

    // Paints every page in order on `painter` (begun on `writer`): first `decorate` (page number
    // from 1, page count), then its pieces.
    void render(QPdfWriter& writer, QPainter& painter, const std::function<void(QPainter&, int, int)>& decorate) const;

private:
    struct Placed {
        qreal top;
        qreal height;
        PdfPaint paint;
    };
    struct Heading {
        qreal height;
        PdfPaint paint;
    };

    const QRectF& areaOf(std::size_t page) const { return page == 0 ? m_first : m_later; }
    void newPage();
    void place(qreal height, const PdfPaint& paint);

    QRectF m_first;
    QRectF m_later;
    std::vector<std::vector<Placed>> m_pages;
    qreal m_used = 0;
    qreal m_pendingSpace = 0;
    std::optional<Heading> m_heading;
    bool m_headingPlaced = false;
};

// One cell of a table row.
struct PdfCell {
    QString text;
    QFont font;
    QColor colour = PdfColors::body;
    Qt::Alignment alignment = Qt::AlignLeft;
    // A second, smaller line under the text (empty: none).
    QString detail;
    QFont detailFont;
    QColor detailColour = PdfColors::secondary;
};

struct PdfRowStyle {
    QMarginsF padding { 6, 4, 6, 4 };
    // Invalid: no background.
    QColor background;
    // The rule under the row.
    qreal ruleWidth = 0.5;
    QColor ruleColour = PdfColors::rule;
};

// A row of `cells` in columns of `widths` (one per cell), with the height it needs.
struct PdfRow {
    qreal height = 0;
    PdfPaint paint;
};
PdfRow tableRow(const QList<qreal>& widths, const QList<PdfCell>& cells, const PdfRowStyle& style,
                const QPaintDevice* device);

// The heading of a business document: the issuer's `left` lines under the logo, the document's
// `right` lines at the right edge under the accent bar, that column as wide as its longest line
// (at least `minRightWidth`, at most half of `width`). `under` (optional, `underHeight` tall)
// paints what a document adds below the right lines, given the right column and the lines' bottom.
using PdfUnderHeading = std::function<void(QPainter& painter, const QRectF& rightColumn, qreal linesBottom)>;
void addDocumentHeading(PdfFlow& flow, qreal width, const std::optional<PdfLogo>& logo, const QList<TextLine>& left,
                        const QList<TextLine>& right, const QPaintDevice* device, qreal minRightWidth = 48,
                        qreal underHeight = 0, PdfUnderHeading under = {});

// Titled blocks side by side in one tinted box (10 points inside, 16 between blocks): each title
// in capitals (bold 7.5, secondary colour), then, 3 points under it, its lines (regular 9).
struct PdfBlock {
    QString title;
    QStringList lines;
};
void addBlockBand(PdfFlow& flow, const QList<PdfBlock>& blocks, const PdfFonts& assets, const QPaintDevice* device);

// One row per total in a column `columnWidth` wide against the right edge, the label at its left
// end and the value at its right (6 points inside left and right, 3 above and below): regular 9,
// or bold 11 on the tint when emphasised.
struct PdfTotalRow {
    QString label;
    QString value;
    bool emphasised = false;
};
void addTotalRows(PdfFlow& flow, const QList<PdfTotalRow>& rows, qreal columnWidth, const PdfFonts& assets,
                  const QPaintDevice* device);
