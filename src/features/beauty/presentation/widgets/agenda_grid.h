#pragma once

// The day grid of the agenda: a header with one column per staff member (name over an underline
// in the member's colour), then a scrolling day area from 07:00 to 21:00 with the hour gutter,
// the hour lines, each appointment as a block in its member's column, and the current-time line
// when the day is today. A click on a block asks to open its appointment; a click on a free place
// of a column asks to book its 15-minute slot, when booking is allowed.

#include "features/beauty/domain/beauty_values.h"

#include <QDate>
#include <QRectF>
#include <QWidget>

#include <vector>

class AgendaCanvas;
class QScrollArea;

class AgendaGrid final : public QWidget
{
    Q_OBJECT

public:
    explicit AgendaGrid(QWidget* parent = nullptr);

    // Redraws the grid; `canBook` false makes clicks on free places do nothing.
    void display(const QDate& day, std::vector<BeautyStaffMember> staff, std::vector<AppointmentView> appointments,
              bool canBook);

    // The day area, for tests that click it.
    QWidget* dayArea() const;
    // The block of each appointment drawn, in day-area coordinates (appointments of members
    // without a column are not drawn).
    std::vector<std::pair<QString, QRectF>> blocks() const;
    QScrollArea* scrollArea() const { return m_scroll; }

signals:
    void appointmentClicked(const QString& appointmentId);
    void slotClicked(const QDateTime& start, const QString& staffId);

private:
    QWidget* m_header;
    QScrollArea* m_scroll;
    AgendaCanvas* m_canvas;
};
