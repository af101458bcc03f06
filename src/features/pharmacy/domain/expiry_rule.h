#pragma once

// How long a batch or a medicine has left, as every pharmacy screen shows it. Pure functions;
// days left count whole calendar days from today to the expiry day (negative once it is past).
//
//   days left   level      colour                 label
//   d < 0       expired    0xFFF2231F red         "Périmé (n j)", n = −d
//   0           critical   0xFFFF5722 deep orange "Expire aujourd'hui"
//   1 … 30      critical                          "d j"
//   31 … 90     warning    0xFFFF8F00 dark amber  "d j"
//   > 90        ok         0xFF3CB80F green       "m mois", m = d / 30 rounded down
//
// Labels are given in the interface language (the French above, or their English patterns), so
// a chip shows them as they come.

#include <QColor>
#include <QString>
#include <QtGlobal>

enum class ExpiryLevel { expired, critical, warning, ok };

// Both days are valid "YYYY-MM-DD" texts.
qint64 daysLeft(const QString& expiryDay, const QString& today);
ExpiryLevel expiryLevel(const QString& expiryDay, const QString& today);
QString daysLeftLabel(qint64 days);
QColor expiryColor(ExpiryLevel level);

// A chip's label and colour. The expiry labels come in the interface language; the other looks
// give French, which the chip translates.
struct ChipLook {
    QString label;
    QColor color;

    bool operator==(const ChipLook&) const = default;
};

// The days-left label of the expiry day in its level's colour.
ChipLook expiryChipLook(const QString& expiryDay, const QString& today);

// The colour of what is prescription-only, and of what needs attention.
inline constexpr QRgb prescriptionBlue = 0xFF0A7CFF;
inline constexpr QRgb attentionRed = 0xFFF2231F;
