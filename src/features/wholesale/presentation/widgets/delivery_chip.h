#pragma once

// The look of a delivery note's status: its French label (the chip translates it) and colour,
// orange while prepared, green once delivered, grey otherwise.

#include <QColor>
#include <QString>

class QWidget;
class StatusChip;

struct DeliveryStatusLook {
    QString label;
    QColor color;
};

DeliveryStatusLook deliveryStatusLook(const QString& status);
StatusChip* deliveryChip(const QString& status, QWidget* parent = nullptr);
