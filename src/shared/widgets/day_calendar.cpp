/*
 * Takes over the painting of single cells: a day in range, both bounds included, goes to the base
 * class, while another is drawn by hand as a bare number on the base background.
 */
#include "shared/widgets/day_calendar.h"

#include <QPainter>

DayCalendar::DayCalendar(QWidget* parent) : QCalendarWidget(parent) {}

bool DayCalendar::isSelectable(QDate day) const
{
    return day >= minimumDate() && day <= maximumDate();
}

void DayCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    if (isSelectable(date)) {
        QCalendarWidget::paintCell(painter, rect, date);
        return;
    }
    painter->save();
    painter->fillRect(rect, palette().brush(QPalette::Base));
    painter->setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}
