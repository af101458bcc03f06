/*
 * Fills rows from left to right, with arrange() serving both to measure and to place.
 * heightForWidth() runs it without moving anything and setGeometry() runs it for real, so the
 * height promised and the height used follow the same rules. Items that report themselves empty,
 * such as hidden widgets, take no room in the rows.
 */
#include "shared/widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int spacing, Qt::Alignment rowAlignment)
    : QLayout(parent)
    , m_spacing(spacing)
    , m_rowAlignment(rowAlignment)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items, not the widgets in them, which belong to their parent. takeAt()
    // returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row holding everything.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width > 0 ? m_spacing : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QMargins margins = contentsMargins();

    // Rows first, then each row placed with its alignment.
    struct Row {
        QList<QLayoutItem*> items;
        int width = 0;
        int height = 0;
    };
    QList<Row> rows(1);
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        Row& row = rows.last();
        // With 100 of width and a spacing of 8, items of 40, 40 and 30 need 40, 88 and 126, so the
        // third starts a new row. A row's first item is taken whatever its width.
        const int needed = row.items.isEmpty() ? hint.width() : row.width + m_spacing + hint.width();
        if (!row.items.isEmpty() && needed > area.width()) {
            rows.append(Row {});
            rows.last().items.append(item);
            rows.last().width = hint.width();
            rows.last().height = hint.height();
            continue;
        }
        row.items.append(item);
        row.width = needed;
        row.height = std::max(row.height, hint.height());
    }

    int y = area.top();
    for (const Row& row : rows) {
        if (row.items.isEmpty())
            continue;
        // QRect::right() is the last pixel inside, hence the + 1: in an area from 0 to 99, a row
        // of 60 starts at 40.
        int x = m_rowAlignment.testFlag(Qt::AlignRight) ? area.right() + 1 - row.width : area.left();
        if (apply) {
            for (QLayoutItem* item : row.items) {
                const QSize hint = item->sizeHint();
                item->setGeometry(QRect(QPoint(x, y + (row.height - hint.height()) / 2), hint));
                x += hint.width() + m_spacing;
            }
        }
        y += row.height + m_spacing;
    }
    // The loop also counts a spacing after the last row, taken off here: two rows of 20 spaced by
    // 8 move y by 56 and use 48.
    const int used = y - area.top() - (y > area.top() ? m_spacing : 0);
    return used + margins.top() + margins.bottom();
}
