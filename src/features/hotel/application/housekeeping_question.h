#pragma once

// The one question asked before a guest is installed in a room marked to clean, on every path
// that installs one (the reservation's "Arrivée", a walk-in booked and installed at once):
// « La chambre {a} est signalée à nettoyer. Installer quand même le client ? ».

#include "core/database/generated/hotel_tables.h"

class QWidget;

// True when the guest may be installed in `room`: the room is not marked to clean, or the person
// confirmed over `place`. A dirty room is never refused by the service; only this question stops.
bool installDespiteHousekeeping(QWidget* place, const HotelRoom& room);
