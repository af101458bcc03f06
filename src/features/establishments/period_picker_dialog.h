#pragma once

// The choice of a period of whole days: two calendars side by side, the first day and the last
// day, both inside the selectable bounds. The last day never comes before the first: moving the
// first day past it moves it along.

#include "shared/widgets/standard_dialog.h"

#include <QDate>

#include <optional>

class QCalendarWidget;

struct DayPeriod {
    QDate first;
    QDate last;

    bool operator==(const DayPeriod&) const = default;
};

class PeriodPickerDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // Opens on `current`, clamped to `firstSelectable` … `lastSelectable`.
    PeriodPickerDialog(const DayPeriod& current, const QDate& firstSelectable, const QDate& lastSelectable,
                       QWidget* parent = nullptr);

    DayPeriod period() const;

    QCalendarWidget* firstCalendar() const { return m_first; }
    QCalendarWidget* lastCalendar() const { return m_last; }

    // The chosen period after "Appliquer"; nothing after "Annuler", Escape or closing the window.
    static std::optional<DayPeriod> ask(QWidget* place, const DayPeriod& current, const QDate& firstSelectable,
                                        const QDate& lastSelectable);

private:
    QCalendarWidget* m_first;
    QCalendarWidget* m_last;
};
