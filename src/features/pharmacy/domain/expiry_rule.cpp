/*
 * Classifies an expiry day by the days left and derives the chip's label and colour from that one
 * count. The level and the label test their limits separately, so a change to 0 or 90 in one must
 * be matched in the other.
 */
#include "features/pharmacy/domain/expiry_rule.h"

#include "core/i18n/translation.h"
#include "core/utils/calendar_day.h"

qint64 daysLeft(const QString& expiryDay, const QString& today) { return CalendarDay::between(today, expiryDay); }

ExpiryLevel expiryLevel(const QString& expiryDay, const QString& today)
{
    // Limits are inclusive and tested in ascending order: 30 days is critical, 31 and 90 are
    // warning, 91 is ok.
    const qint64 days = daysLeft(expiryDay, today);
    if (days < 0)
        return ExpiryLevel::expired;
    if (days <= 30)
        return ExpiryLevel::critical;
    if (days <= 90)
        return ExpiryLevel::warning;
    return ExpiryLevel::ok;
}

QString daysLeftLabel(qint64 days)
{
    if (days < 0)
        return tr(QStringLiteral("Périmé ({a} j)"), { { QStringLiteral("a"), QString::number(-days) } });
    if (days == 0)
        return tr(QStringLiteral("Expire aujourd'hui"));
    if (days <= 90)
        return tr(QStringLiteral("{a} j"), { { QStringLiteral("a"), QString::number(days) } });
    // Whole division drops the remainder: 91 and 119 days both give 3 months, 120 gives 4.
    return tr(QStringLiteral("{a} mois"), { { QStringLiteral("a"), QString::number(days / 30) } });
}

QColor expiryColor(ExpiryLevel level)
{
    switch (level) {
    case ExpiryLevel::expired:
        return QColor::fromRgba(0xFFF2231F);
    case ExpiryLevel::critical:
        return QColor::fromRgba(0xFFFF5722);
    case ExpiryLevel::warning:
        return QColor::fromRgba(0xFFFF8F00);
    case ExpiryLevel::ok:
        // Leaves the switch for the green returned below.
        break;
    }
    return QColor::fromRgba(0xFF3CB80F);
}

ChipLook expiryChipLook(const QString& expiryDay, const QString& today)
{
    const ExpiryLevel level = expiryLevel(expiryDay, today);
    return { daysLeftLabel(daysLeft(expiryDay, today)), expiryColor(level) };
}
