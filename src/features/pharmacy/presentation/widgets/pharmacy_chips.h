#pragma once

// The pharmacy's chips: "Ordonnance" in the prescription blue, and the expiry of a batch or a
// medicine (its days-left label in its level's colour).

#include <QColor>
#include <QString>

class QWidget;
class StatusChip;

struct ChipLook {
    QString label;  // French; the chip translates it
    QColor color;

    bool operator==(const ChipLook&) const = default;
};

ChipLook rxChipLook();
ChipLook expiryChipLook(const QString& expiryDay, const QString& today);

StatusChip* rxChip(QWidget* parent = nullptr);
StatusChip* expiryChip(const QString& expiryDay, const QString& today, QWidget* parent = nullptr);
