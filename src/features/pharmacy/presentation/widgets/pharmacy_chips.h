#pragma once

// The pharmacy's chips: "Ordonnance" in the prescription blue, and the expiry of a batch or a
// medicine (its days-left label in its level's colour).

#include "features/pharmacy/domain/expiry_rule.h"

#include <QString>

class QWidget;
class StatusChip;

ChipLook rxChipLook();

StatusChip* rxChip(QWidget* parent = nullptr);
StatusChip* expiryChip(const QString& expiryDay, const QString& today, QWidget* parent = nullptr);
