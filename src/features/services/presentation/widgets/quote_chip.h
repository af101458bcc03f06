#pragma once

// The colour of a quote status ("sent" blue, "accepted" orange, "invoiced" green, "refused" and
// "cancelled" grey, "draft" and any other blue grey) and its chip with the status label.

#include "shared/widgets/status_chip.h"

#include <QColor>
#include <QString>

QColor quoteColor(const QString& status);
StatusChip* quoteChip(const QString& status, QWidget* parent = nullptr);
