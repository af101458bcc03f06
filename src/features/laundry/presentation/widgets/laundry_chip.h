#pragma once

// The French labels and colours of the laundry: a deposit's status ("received" "Reçu" blue grey,
// "in_progress" "En traitement" orange, "ready" "Prêt" green, "delivered" "Livré" blue,
// "cancelled" "Annulé" grey, any other code its own label in grey) and a piece's step
// ("received" "Reçu", "washing" "Lavage", "ironing" "Repassage" in blue grey, "ready" "Prêt",
// "delivered" "Rendu" in green, any other its own text in blue grey).

#include "shared/widgets/status_chip.h"

#include <QColor>
#include <QString>

struct LaundryLook {
    QString label;
    QColor color;
};

LaundryLook laundryStatusLook(const QString& status);
LaundryLook laundryStepLook(const QString& step);

// The deposit status chip (StatusChip translates its label).
StatusChip* laundryChip(const QString& status, QWidget* parent = nullptr);
