#pragma once

// Where a notice's card goes inside its overlay: beside what it speaks of, over nothing a person
// reads or clicks. The overlay's content is given as weighted rectangles (a field or a button
// weighs far more than a label, a label more than a list's blank area); the spot chosen overlaps
// the least weight, and among equals lies nearest the anchor (the widget the notice was asked
// from, else the overlay's bottom centre).

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

struct NoticeObstacle {
    QRect area;
    int weight;
};

// Weights of what a card may lie over.
namespace NoticeWeight {
inline constexpr int control = 1000; // a field, a button, another window (a question)
inline constexpr int text = 10;      // a label with text
inline constexpr int list = 1;       // the body of a list or table
} // namespace NoticeWeight

// The card's rectangle of `card` size inside `room` (clamped into it when larger).
QRect chooseNoticeSpot(const QSize& card, const QRect& room, const QPoint& anchor, const QList<NoticeObstacle>& obstacles);

// The overlap weight of `spot` over `obstacles`: the sum of weight × overlapping area.
qint64 noticeOverlap(const QRect& spot, const QList<NoticeObstacle>& obstacles);

// What lies in `overlay`, in its coordinates: its shown fields, buttons, labels and lists
// (`except` and its children left out), and the other shown windows above it.
QList<NoticeObstacle> noticeObstacles(QWidget* overlay, const QWidget* except);
