#pragma once

// The planning's grid of rooms against 14 days, painted in one widget: a header of days (today
// bold on an orange tint), then one RoomRow per room. A tap on a bar asks to open its
// reservation, a tap on a bookable day cell to book that room from that day; the bar's tooltip
// shows under the pointer. The grid is as tall as its rows; its owner scrolls it.

#include "features/hotel/presentation/widgets/room_row.h"

#include <QWidget>

#include <vector>

// A day as the header shows it: the weekday abbreviation over the short day.
struct PlanningDay {
    QDate date;
    QString weekday;
    QString shortText;
};

class PlanningGrid final : public QWidget
{
    Q_OBJECT

public:
    explicit PlanningGrid(QWidget* parent = nullptr);

    // Shows `rooms` (in order, each with its stays) over `days`, `today` highlighted.
    struct Content {
        std::vector<PlanningDay> days;
        QDate today;
        std::vector<RoomRow::Room> rooms;
        std::vector<std::vector<PlanningStay>> stays; // per room, in the rooms' order
        bool canBook = false;
    };
    void setContent(Content content);

    double dayWidth() const;
    const std::vector<RoomRow>& rows() const { return m_rows; }
    // Where row `index` starts (its top), in the grid's coordinates.
    int rowTop(int index) const;
    // The centre of `day`'s cell on row `index`, and of a reservation's bar, in the grid's
    // coordinates; for tests and pictures.
    QPoint cellCentre(int index, const QDate& day) const;
    std::optional<QPoint> barCentre(const QString& reservationId) const;
    // What a tap at `point` reaches.
    std::optional<RowTap> tapAt(const QPoint& point, QString* roomId = nullptr) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

signals:
    void reservationTapped(const QString& reservationId);
    void dayTapped(const QString& roomId, const QDate& day);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildRows();

    Content m_content;
    std::vector<RoomRow> m_rows;
};
