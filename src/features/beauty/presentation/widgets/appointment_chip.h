#pragma once

// How an appointment's status looks, shared by the agenda's blocks and the appointment card.

#include "shared/widgets/app_icons.h"
#include "shared/widgets/status_chip.h"

#include <QColor>
#include <QString>

#include <optional>

struct AppointmentStatusLook {
    QString label;  // French; StatusChip translates it
    QColor color;
    std::optional<AppIconKind> blockIcon;  // none for "booked"
};

// "booked" "Réservé" blue; "in_service" "En cours" orange with scissors; "done" "Terminé" green
// with a check; "cancelled" "Annulé" and "no_show" "Absent" grey with the busy mark; any other
// status its own text in blue, without icon.
AppointmentStatusLook appointmentStatusLook(const QString& status);

StatusChip* appointmentChip(const QString& status, QWidget* parent = nullptr);
