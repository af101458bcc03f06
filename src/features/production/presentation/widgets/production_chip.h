#pragma once

// The French label and colour of a production order status: "planned" "Planifié" blue grey,
// "in_progress" "En cours" orange, "done" "Terminé" green, "cancelled" "Annulé" grey; any other
// code is its own label, grey.

#include "shared/widgets/status_chip.h"

#include <QColor>
#include <QString>

struct ProductionStatusLook {
    QString label;
    QColor color;
};

ProductionStatusLook productionStatusLook(const QString& status);
StatusChip* productionChip(const QString& status, QWidget* parent = nullptr);
