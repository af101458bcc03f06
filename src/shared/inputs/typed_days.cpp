/*
 * Turns typed day texts into checked day texts and compares them, throwing a translated
 * ValidationException at the first fault. The optional reader hands any text that is not blank to
 * the required one, so both refuse it with the same sentence.
 */
#include "shared/inputs/typed_days.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/utils/calendar_day.h"

QString requireTypedDay(const QString& text, const QString& label)
{
    const std::optional<QString> day = CalendarDay::fromInput(text.trimmed());
    if (!day || !CalendarDay::isValid(*day))
        throw ValidationException(
            tr(QStringLiteral("« {a} » : saisissez une date au format JJ/MM/AAAA."), {{QStringLiteral("a"), label}}));
    return *day;
}

std::optional<QString> optionalTypedDay(const QString& text, const QString& label)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return requireTypedDay(text, label);
}

void requireDaysInOrder(const QString& startDay, const std::optional<QString>& endDay,
                        const QString& startLabel, const QString& endLabel, DayOrder order)
{
    if (!endDay)
        return;
    // Day texts run from year to day with zero padding, so comparing them as strings compares the
    // dates: "2026-02-09" sorts before "2026-02-10". Texts still in the typed DD/MM/YYYY form
    // would sort by day of the month.
    if (*endDay < startDay)
        throw ValidationException(
            tr(QStringLiteral("« {a} » ne peut pas précéder « {b} »."), {{QStringLiteral("a"), endLabel}, {QStringLiteral("b"), startLabel}}));
    if (order == DayOrder::EndAfterStart && *endDay == startDay)
        throw ValidationException(
            tr(QStringLiteral("« {a} » doit venir après « {b} »."), {{QStringLiteral("a"), endLabel}, {QStringLiteral("b"), startLabel}}));
}
