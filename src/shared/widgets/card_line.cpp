/*
 * Paints list rows from a CardLine that m_lineOf supplies for a row number; links and menu are not
 * widgets but boxes that are painted and recognised by position. geometryOf turns a line, a
 * rectangle and a font into those boxes, and both paint and partAt call it, so a point is matched
 * to what was drawn as long as both get the same rectangle and font. Space is dealt out from the
 * right edge inwards first, and the texts get what remains. lineHeight works out the text block
 * separately, so a change to one calculation must be made in the other.
 */
#include "shared/widgets/card_line.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/status_chip.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// In pixels: the avatar's diameter, the space before a title chip, and the space between the title
// row and the details.
constexpr int avatarSize = 40;
constexpr int chipGap = 8;
constexpr int textGap = 2;
// A text button: 12 px of padding and a 1 px border on each side, 36 px tall.
constexpr int linkPadding = 13;
constexpr int linkHeight = 36;
// A tool button that pops a menu up keeps room at its right for the (hidden) arrow.
constexpr int menuWidth = 27 + 22;
constexpr int menuHeight = 28;
const QString menuGlyph = QStringLiteral("⋮");

// A pixelSize of 0 or less keeps the size of the base font, as linkFont does; QFont accepts only
// sizes above 0.
QFont sized(const QFont& base, int pixelSize, QFont::Weight weight)
{
    QFont font = base;
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont titleFont(const QFont& base) { return sized(base, 15, QFont::DemiBold); }
QFont linkFont(const QFont& base) { return sized(base, 0, QFont::DemiBold); }

// The flag comes from the metrics, not from the line, so rows with and without title chips get the
// same height. The letter is just a sample for measuring a chip.
int titleRowHeight(const QFont& base, bool chips)
{
    const int title = QFontMetrics(titleFont(base)).height();
    return chips ? std::max(title, statusChipSize(base, QStringLiteral("M")).height()) : title;
}

// Centres vertically and takes x as given: a 36 px box in a 60 px rectangle starts 12 px below its
// top.
QRect centredBox(int x, int width, int height, const QRect& rect)
{
    return QRect(x, rect.top() + (rect.height() - height) / 2, width, height);
}

void paintAvatar(QPainter& painter, const CardLine& line, const QRect& box, const QFont& base)
{
    const AppTheme theme = AppTheme::light();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A valid avatarColor wins over avatarActive: the disc is that colour at 15 % opacity and the
    // icon or initial is the same colour at its own opacity. Without one, the theme's colours are
    // used.
    QColor tint = line.avatarColor;
    if (tint.isValid())
        tint.setAlphaF(0.15);
    painter.setBrush(tint.isValid() ? tint : line.avatarActive ? theme.primaryContainer() : theme.surfaceContainer());
    painter.drawEllipse(QRectF(box));
    // Ten pixels off each side of the 40 px disc leave a 20 px icon.
    if (line.avatar == CardLine::Avatar::icon) {
        paintAppIcon(painter, QRectF(box.adjusted(10, 10, -10, -10)), line.avatarIcon,
                     line.avatarColor.isValid() ? line.avatarColor : theme.onPrimaryContainer());
    } else {
        QFont font = base;
        font.setPixelSize(17);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(line.avatarColor.isValid() ? line.avatarColor
                       : line.avatarActive      ? theme.onPrimaryContainer()
                                                : theme.secondaryText());
        painter.drawText(box, Qt::AlignCenter, line.avatarInitial);
    }
    painter.restore();
}

} // namespace

// lineOf must not be empty, since it is called without a test. It runs at each paint and hit test,
// and twice for one tooltip, so it should be quick and give the same line for a row until the data
// changes.
CardLineDelegate::CardLineDelegate(std::function<CardLine(int row)> lineOf, CardLineMetrics metrics, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_lineOf(std::move(lineOf))
    , m_metrics(metrics)
{
}

// A detailsLines above 0 replaces the count from the metrics, and at least one details line is
// reserved even for a row without details. With vertical at 8 and texts 38 px tall, the avatar
// decides: 16 + 40 + 1 = 57.
int CardLineDelegate::lineHeight(const QFont& font, int detailsLines) const
{
    const int texts = titleRowHeight(font, m_metrics.titleChips) + textGap
                      + std::max(1, detailsLines > 0 ? detailsLines : m_metrics.detailsLines) * QFontMetrics(sized(font, m_metrics.detailsPixelSize, QFont::Normal)).height();
    // The last pixel is the divider under the line.
    return 2 * m_metrics.vertical + std::max({ avatarSize, texts, linkHeight }) + 1;
}

// The row's content is not consulted, so rows with the same font get the same height.
QSize CardLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), lineHeight(option.font));
}

// Boxes are filled in only for the parts the line has, so callers test the line's own field before
// using one.
CardLineDelegate::Geometry CardLineDelegate::geometryOf(const CardLine& line, const QRect& rect, const QFont& font) const
{
    Geometry geometry;
    // The extra pixel at the bottom is the divider's, which keeps the content centred in the space
    // above it.
    const QRect inner = rect.adjusted(m_metrics.left, m_metrics.vertical, -m_metrics.right, -m_metrics.vertical - 1);
    // QRect::right() is the last column inside, so one is added: from here on right is the first
    // column already taken.
    int right = inner.right() + 1;
    // Takes a box from the free space and moves its right limit inwards. With right at 500 and a
    // spacing of 12, the 49 px menu starts at 451 and the next box ends at 439. The calls below
    // therefore set the order on screen, the menu being outermost.
    const auto takeRight = [&](int width, int height) {
        const QRect box = centredBox(right - width, width, height, inner);
        right -= width + m_metrics.spacing;
        return box;
    };
    if (line.menu)
        geometry.menu = takeRight(menuWidth, menuHeight);
    if (line.paintControl)
        geometry.control = takeRight(line.controlSize.width(), line.controlSize.height());
    if (!line.link.isEmpty())
        geometry.link = takeRight(QFontMetrics(linkFont(font)).horizontalAdvance(line.link) + 2 * linkPadding, linkHeight);
    if (!line.leadingLink.isEmpty())
        geometry.leadingLink =
            takeRight(QFontMetrics(linkFont(font)).horizontalAdvance(line.leadingLink) + 2 * linkPadding, linkHeight);
    if (!line.amount.isEmpty()) {
        const QFontMetrics metrics(sized(font, line.amountPixelSize, line.amountWeight));
        geometry.amount = takeRight(metrics.horizontalAdvance(line.amount), metrics.height());
    }
    // Walked backwards because space is taken from the right: the last chip lands rightmost.
    // Inserting at the front keeps geometry.chips[i] matched with line.chips[i], which paint
    // relies on.
    for (auto chip = line.chips.rbegin(); chip != line.chips.rend(); ++chip) {
        const QSize size = statusChipSize(font, chip->text);
        geometry.chips.insert(geometry.chips.begin(), takeRight(size.width(), size.height()));
    }

    int left = inner.left();
    if (line.avatar != CardLine::Avatar::none) {
        geometry.avatar = centredBox(left, avatarSize, avatarSize, inner);
        left += avatarSize + m_metrics.spacing;
    }
    // When the right-hand parts use up the row, the texts get a width of 0 instead of a negative
    // one.
    const int width = std::max(0, right - left);
    const int rowHeight = titleRowHeight(font, m_metrics.titleChips);
    const int detailsHeight = std::max(1, line.detailsLines > 0 ? line.detailsLines : m_metrics.detailsLines)
                              * QFontMetrics(sized(font, m_metrics.detailsPixelSize, QFont::Normal)).height();
    // Without details the title row is centred alone; with them, title and details are centred as
    // one block.
    const int textsHeight = line.details.isEmpty() ? rowHeight : rowHeight + textGap + detailsHeight;
    const int top = inner.top() + (inner.height() - textsHeight) / 2;
    const QRect titleRow(left, top, width, rowHeight);
    int chipsWidth = 0;
    // The title chips reserve their width before the title does, so a long title is cut and the
    // chips stay whole: in 200 px, one 60 px chip with its gap leaves the title at most 132.
    for (const CardChip& chip : line.titleChips)
        chipsWidth += chipGap + statusChipSize(font, chip.text).width();
    // A pixel to spare: the title is cut only when it does not fit.
    const int titleWidth = std::min(QFontMetrics(titleFont(font)).horizontalAdvance(line.title) + 1, std::max(0, width - chipsWidth));
    geometry.title = QRect(left, top, titleWidth, rowHeight);
    int x = left + titleWidth;
    for (const CardChip& chip : line.titleChips) {
        const QSize size = statusChipSize(font, chip.text);
        x += chipGap;
        geometry.titleChips.push_back(centredBox(x, size.width(), size.height(), titleRow));
        x += size.width();
    }
    if (!line.details.isEmpty())
        geometry.details = QRect(left, top + rowHeight + textGap, width, detailsHeight);
    return geometry;
}

// The base class's paint is not called, so no selection or hover background from the style is
// drawn here. The painter is shared with the view, hence the save and restore around the pen and
// font changes.
void CardLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppTheme theme = AppTheme::light();
    const CardLine line = m_lineOf(index.row());
    const QFont& font = option.font;
    const Geometry geometry = geometryOf(line, option.rect, font);
    painter->save();
    // The divider separates rows, so the last one has none. It fills the bottom pixel row that
    // lineHeight adds.
    if (index.row() + 1 < index.model()->rowCount())
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), theme.outlineVariant());

    if (line.avatar != CardLine::Avatar::none)
        paintAvatar(*painter, line, geometry.avatar, font);
    painter->setPen(theme.onSurface());
    painter->setFont(titleFont(font));
    // Drawing and eliding both get the same 2 px of slack, so a title that just fits is not cut by
    // a rounding difference.
    painter->drawText(geometry.title.adjusted(0, 0, 2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(line.title, Qt::ElideRight, geometry.title.width() + 2));
    for (std::size_t i = 0; i < line.titleChips.size(); ++i)
        paintStatusChip(*painter, geometry.titleChips[i], line.titleChips[i].text, line.titleChips[i].color, font);
    if (!line.details.isEmpty()) {
        painter->setPen(line.detailsColor.isValid() ? line.detailsColor : theme.secondaryText());
        painter->setFont(sized(font, m_metrics.detailsPixelSize, QFont::Normal));
        const int detailsLines = line.detailsLines > 0 ? line.detailsLines : m_metrics.detailsLines;
        // One line shows the whole text elided. With more, the text is split at its line breaks
        // and each piece is elided by itself: nothing wraps, and pieces beyond the count are not
        // drawn.
        if (detailsLines <= 1) {
            painter->drawText(geometry.details, Qt::AlignLeft | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(line.details, Qt::ElideRight, geometry.details.width()));
        } else {
            const int height = painter->fontMetrics().height();
            const QStringList parts = line.details.split(QLatin1Char('\n'));
            for (int i = 0; i < std::min<int>(int(parts.size()), detailsLines); ++i)
                painter->drawText(QRect(geometry.details.left(), geometry.details.top() + i * height, geometry.details.width(), height),
                                  Qt::AlignLeft | Qt::AlignVCenter,
                                  painter->fontMetrics().elidedText(parts.at(i), Qt::ElideRight, geometry.details.width()));
        }
    }
    for (std::size_t i = 0; i < line.chips.size(); ++i)
        paintStatusChip(*painter, geometry.chips[i], line.chips[i].text, line.chips[i].color, font);
    if (!line.amount.isEmpty()) {
        painter->setPen(line.amountColor.isValid() ? line.amountColor : theme.onSurface());
        painter->setFont(sized(font, line.amountPixelSize, line.amountWeight));
        painter->drawText(geometry.amount, Qt::AlignRight | Qt::AlignVCenter, line.amount);
    }
    painter->setPen(theme.primary());
    painter->setFont(linkFont(font));
    if (!line.leadingLink.isEmpty())
        painter->drawText(geometry.leadingLink, Qt::AlignCenter, line.leadingLink);
    if (!line.link.isEmpty())
        painter->drawText(geometry.link, Qt::AlignCenter, line.link);
    // Runs inside the saved painter state, so pen and font changes made by the control end with
    // this row. It starts with the link's pen and font.
    if (line.paintControl)
        line.paintControl(*painter, geometry.control);
    if (line.menu) {
        painter->setPen(theme.onSurface());
        painter->setFont(font);
        // Leaves out the 22 px kept for the arrow, so the glyph is centred in the first 27 of the
        // menu's 49.
        painter->drawText(geometry.menu.adjusted(0, 0, -22, 0), Qt::AlignCenter, menuGlyph);
    }
    painter->restore();
}

// Builds the line and its geometry again instead of remembering the last paint, so rect and font
// must be those the row was painted with. Avatar, title, details, amount and chips have no part of
// their own and count as the line.
CardLinePart CardLineDelegate::partAt(int row, const QRect& rect, const QPoint& point, const QFont& font) const
{
    if (!rect.contains(point))
        return CardLinePart::none;
    const CardLine line = m_lineOf(row);
    const Geometry geometry = geometryOf(line, rect, font);
    if (line.menu && geometry.menu.contains(point))
        return CardLinePart::menu;
    if (line.paintControl && geometry.control.contains(point))
        return CardLinePart::control;
    if (!line.link.isEmpty() && geometry.link.contains(point))
        return CardLinePart::link;
    if (!line.leadingLink.isEmpty() && geometry.leadingLink.contains(point))
        return CardLinePart::leadingLink;
    return CardLinePart::line;
}

// The switch names each part and has no default label, so a compiler can warn when a new part is
// not handled. The line itself has no tooltip and gives an empty text.
QString CardLine::toolTipOf(CardLinePart part) const
{
    switch (part) {
    case CardLinePart::leadingLink:
        return leadingLinkToolTip;
    case CardLinePart::link:
        return linkToolTip;
    case CardLinePart::control:
        return controlToolTip;
    case CardLinePart::menu:
        return menuToolTip;
    case CardLinePart::line:
    case CardLinePart::none:
        break;
    }
    return {};
}

// For the line as a whole, and for none, this answers with the title's box, not the full row.
QRect CardLineDelegate::Geometry::rectOf(CardLinePart part) const
{
    switch (part) {
    case CardLinePart::menu:
        return menu;
    case CardLinePart::leadingLink:
        return leadingLink;
    case CardLinePart::link:
        return link;
    case CardLinePart::control:
        return control;
    case CardLinePart::line:
    case CardLinePart::none:
        break;
    }
    return title;
}

QString CardLineDelegate::toolTipAt(int row, const QRect& rect, const QPoint& point, const QFont& font) const
{
    return m_lineOf(row).toolTipOf(partAt(row, rect, point, font));
}

// Replaces the tooltip handling of the base class for valid rows; other help events still go to
// it. The event's position and option.rect are both in the viewport's coordinates, so they can be
// compared directly.
bool CardLineDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = toolTipAt(index.row(), option.rect, event->pos(), option.font);
    // Moving from a link to a place without a tooltip must take the old one away. Returning true
    // marks the event as handled.
    if (text.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), text, view);
    return true;
}
