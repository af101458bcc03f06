#pragma once

// The choice of a period of whole days: two calendars side by side, the first day and the last
// day, both inside the selectable bounds. The last day never comes before the first: moving the
// first day past it moves it along. The one period dialog of the screens (a shop comparison, a
// report's custom period, a hotel season, a stay's arrival and departure); each names its
// heading, its confirm button and, when "Du" and "Au" do not fit, the two calendars.

#include "shared/widgets/standard_dialog.h"

#include <QDate>

#include <functional>
#include <optional>

class QCalendarWidget;

struct DayPeriod {
    QDate first;
    QDate last;

    bool operator==(const DayPeriod&) const = default;
};

// French, translated by the dialog.
struct PeriodPickerTexts {
    QString title = QStringLiteral("Choisir la période");
    QString confirm = QStringLiteral("Appliquer");
    // Over the first and the last calendar.
    QString firstLabel = QStringLiteral("Du");
    QString lastLabel = QStringLiteral("Au");
};

class PeriodPickerDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // Opens on `current`, clamped to `firstSelectable` … `lastSelectable`.
    PeriodPickerDialog(const DayPeriod& current, const QDate& firstSelectable, const QDate& lastSelectable,
                       QWidget* parent = nullptr, const PeriodPickerTexts& texts = {});

    DayPeriod period() const;

    QCalendarWidget* firstCalendar() const { return m_first; }
    QCalendarWidget* lastCalendar() const { return m_last; }

    // The chosen period after the confirm button; nothing after "Annuler", Escape, closing the
    // window, or when `place`'s window went away while the dialog was open. `check`, when given,
    // runs on the confirm button: its refusal (an exception) is shown over the dialog, which stays
    // open on the days chosen (a stay's departure on its arrival day).
    static std::optional<DayPeriod> ask(QWidget* place, const DayPeriod& current, const QDate& firstSelectable,
                                        const QDate& lastSelectable, const PeriodPickerTexts& texts = {},
                                        const std::function<void(const DayPeriod&)>& check = {});

private:
    QCalendarWidget* m_first;
    QCalendarWidget* m_last;
};
