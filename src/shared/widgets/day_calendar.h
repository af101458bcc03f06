#pragma once

#include <QCalendarWidget>

// The month calendar of the day pickers: a day outside the calendar's range cannot be chosen
// and reads so, drawn in the disabled text colour (the toolkit draws it like any other day).
class DayCalendar final : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit DayCalendar(QWidget* parent = nullptr);

    // Whether `day` can be chosen: inside the range from the minimum to the maximum date.
    bool isSelectable(QDate day) const;

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
};
