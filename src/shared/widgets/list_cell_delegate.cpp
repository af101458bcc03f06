/*
 * Asks for a cell's look each time the cell is painted or measured, giving the model's row found
 * through `rowAt`. A cell with a chip gets its background from the style and its text here, on a
 * rounded tint; other cells go to the standard delegate with at most a changed colour and weight.
 * Both functions must be set, as they are called without a check.
 */
#include "shared/widgets/list_cell_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

ListCellDelegate::ListCellDelegate(LookOf lookOf, std::function<int(int viewRow)> rowAt, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_lookOf(std::move(lookOf))
    , m_rowAt(std::move(rowAt))
{
}

void ListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CellLook look = m_lookOf(m_rowAt(index.row()), index.column());
    if (!look.chip) {
        QStyleOptionViewItem styled(option);
        if (look.text) {
            styled.palette.setColor(QPalette::Text, *look.text);
            // The same colour for a selected line, which would otherwise lose it to the style's
            // highlight colour.
            styled.palette.setColor(QPalette::HighlightedText, *look.text);
        }
        if (look.strong)
            styled.font.setWeight(QFont::DemiBold);
        QStyledItemDelegate::paint(painter, styled, index);
        return;
    }
    // The cell's background and selection as the style draws them, without its text.
    QStyleOptionViewItem background(option);
    // Fills in the text from the model; it is kept aside and cleared so that the style does not
    // paint it under the chip.
    initStyleOption(&background, index);
    const QString text = background.text;
    background.text.clear();
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
    QFont font = option.font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    // The text gets 10 on each side, so a text of 50 makes a chip of 70. The corner radius of 11
    // is half the height of 22, which makes the ends round.
    const QRect box(option.rect.left() + 6, option.rect.center().y() - 11, metrics.horizontalAdvance(text) + 20, 22);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor tint = *look.chip;
    tint.setAlpha(36);
    QPainterPath path;
    path.addRoundedRect(QRectF(box), 11, 11);
    painter->fillPath(path, tint);
    painter->setFont(font);
    painter->setPen(look.chip->darker(130));
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
}

QSize ListCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The chip starts 6 from the left and is 20 wider than its text, which takes 26 of the 32
    // added.
    if (m_lookOf(m_rowAt(index.row()), index.column()).chip)
        size.setWidth(size.width() + 32);
    return size;
}
