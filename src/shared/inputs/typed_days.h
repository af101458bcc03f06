#pragma once

// The days a person types into a form, read and put in order the same way in every trade: the
// day text ("YYYY-MM-DD", see core/utils/calendar_day.h) or a ValidationException whose French
// sentence names the field and the reason, for a form that shows its refusal over itself.
//   requireTypedDay: « <label> » : saisissez une date au format JJ/MM/AAAA. for a blank text or
//     one that names no day (letters, 31/02/2026), never today's date in its place.
//   optionalTypedDay: absent for a blank text, else requireTypedDay.
//   requireDaysInOrder: the end day may not come before the start day; with
//     DayOrder::EndAfterStart it may not be the same day either (a departure on the arrival).
//     Both days are day texts; an absent end passes.

#include <QString>

#include <optional>

enum class DayOrder {
    EndOnOrAfterStart, // a validity that ends on its issue day, a plan on the intake day
    EndAfterStart,     // a stay: the departure comes at least one night after the arrival
};

QString requireTypedDay(const QString& text, const QString& label);
std::optional<QString> optionalTypedDay(const QString& text, const QString& label);
void requireDaysInOrder(const QString& startDay, const std::optional<QString>& endDay,
                        const QString& startLabel, const QString& endLabel,
                        DayOrder order = DayOrder::EndOnOrAfterStart);
