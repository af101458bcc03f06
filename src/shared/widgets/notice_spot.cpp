/*
 * Finds the place for a notice card by trying a grid of positions and scoring each against
 * weighted rectangles. The widgets of the overlay and the windows above it are first gathered as
 * obstacles in overlay coordinates; the caller passes them on to the search, which sums weight
 * times covered area for each candidate. The search and the scoring touch no widget, so they work
 * on plain rectangles alone. Nothing is kept between calls, so the obstacles must be gathered
 * again once the layout changes.
 */
#include "shared/widgets/notice_spot.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Smaller steps find tighter gaps but cost more: a 400x100 card in an 800x600 room gives 27 x 65 =
// 1755 candidates, each scored against every obstacle.
constexpr int stepX = 16;
constexpr int stepY = 8;

// The positions tried along one side from `low` to `high`: every step, the far edge and the one
// centred on the anchor.
QList<int> positions(int low, int high, int centred, int step)
{
    // No slack, so one position is left; this also keeps std::clamp below from getting bounds in
    // the wrong order, which is undefined.
    if (high <= low)
        return { low };
    QList<int> result;
    for (int at = low; at < high; at += step)
        result << at;
    // From 0 to 40, step 16, centred 50 gives 0, 16, 32, 40, 40; the repeat merely costs a second
    // scoring.
    result << high << std::clamp(centred, low, high);
    return result;
}

// `window` opened from `other` (its parent, or its parent's parent…), across windows.
bool openedFrom(const QWidget* window, const QWidget* other)
{
    // Starts at the parent, so a window does not count as opened from itself.
    for (const QWidget* at = window ? window->parentWidget() : nullptr; at; at = at->parentWidget())
        if (at == other)
            return true;
    return false;
}

// Zero means the widget is no obstacle, as for plain containers. Scroll bars are QAbstractSliders
// and so weigh as controls.
int weightOf(const QWidget* widget)
{
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
        || qobject_cast<const QTextEdit*>(widget))
        return NoticeWeight::control;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text().isEmpty() && !label->pixmap().isNull() ? NoticeWeight::list
            : label->text().isEmpty()                               ? 0
                                                                    : NoticeWeight::text;
    if (qobject_cast<const QAbstractItemView*>(widget))
        return NoticeWeight::list;
    return 0;
}

} // namespace

qint64 noticeOverlap(const QRect& spot, const QList<NoticeObstacle>& obstacles)
{
    // Areas where obstacles overlap count once for each. The sum is 64-bit because 1000 x 1920 x
    // 1200 already exceeds an int.
    qint64 total = 0;
    for (const NoticeObstacle& obstacle : obstacles) {
        const QRect common = spot.intersected(obstacle.area);
        if (!common.isEmpty())
            total += qint64(obstacle.weight) * common.width() * common.height();
    }
    return total;
}

QRect chooseNoticeSpot(const QSize& card, const QRect& room, const QPoint& anchor, const QList<NoticeObstacle>& obstacles)
{
    const int width = std::min(card.width(), room.width());
    const int height = std::min(card.height(), room.height());
    // QRect::right() is left + width - 1, hence the + 1: a room from 8 to 791 and a card 400 wide
    // give a last x of 392.
    const QList<int> xs = positions(room.left(), room.right() + 1 - width, anchor.x() - width / 2, stepX);
    const QList<int> ys = positions(room.top(), room.bottom() + 1 - height, anchor.y() - height / 2, stepY);
    QRect best;
    qint64 bestOverlap = std::numeric_limits<qint64>::max();
    double bestDistance = std::numeric_limits<double>::max();
    for (int y : ys) {
        for (int x : xs) {
            const QRect spot(x, y, width, height);
            const qint64 overlap = noticeOverlap(spot, obstacles);
            // Equal overlap goes on to the distance test; distance never makes up for more
            // overlap.
            if (overlap > bestOverlap)
                continue;
            const QPoint centre = spot.center();
            const double distance = std::hypot(double(centre.x() - anchor.x()), double(centre.y() - anchor.y()));
            // Strict comparisons keep the first of full ties, the topmost and then the leftmost.
            if (overlap < bestOverlap || distance < bestDistance) {
                best = spot;
                bestOverlap = overlap;
                bestDistance = distance;
            }
        }
    }
    return best;
}

QList<NoticeObstacle> noticeObstacles(QWidget* overlay, const QWidget* except)
{
    QList<NoticeObstacle> obstacles;
    const QRect whole = overlay->rect();
    for (QWidget* widget : overlay->findChildren<QWidget*>()) {
        // Child windows are skipped here because the second loop handles windows.
        if (widget == except || (except && except->isAncestorOf(widget)) || widget->isWindow()
            || !widget->isVisibleTo(overlay))
            continue;
        const int weight = weightOf(widget);
        if (weight == 0)
            continue;
        // What a scrolled area cuts away is not on view.
        QRect area(widget->mapTo(overlay, QPoint(0, 0)), widget->size());
        // Clips by each ancestor in turn; a field scrolled fully out of its viewport ends up empty
        // and is dropped.
        for (QWidget* parent = widget->parentWidget(); parent && parent != overlay; parent = parent->parentWidget())
            area &= QRect(parent->mapTo(overlay, QPoint(0, 0)), parent->size());
        area &= whole;
        if (!area.isEmpty())
            obstacles.append({ area, weight });
    }
    // The other windows on view above the overlay's own: a question, a dialog opened over it.
    QWidget* own = overlay->window();
    // Windows the overlay's own was opened from lie beneath it and are skipped; of the rest, modal
    // ones and those opened from it count.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == own || !top->isVisible() || top->windowType() == Qt::ToolTip || top->inherits("QMenu")
            || openedFrom(own, top) || !(top->isModal() || openedFrom(top, own)))
            continue;
        // The frame geometry includes the title bar, so the card keeps clear of that too.
        const QRect area = QRect(overlay->mapFromGlobal(top->frameGeometry().topLeft()), top->frameGeometry().size()) & whole;
        if (!area.isEmpty())
            obstacles.append({ area, NoticeWeight::control });
    }
    return obstacles;
}
