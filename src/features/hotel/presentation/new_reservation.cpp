#include "features/hotel/presentation/new_reservation.h"

// The reservation dialog lands with the reservation screen; until then booking opens nothing.
void newReservation(AppContext&, QWidget*, const std::optional<QString>&, const std::optional<QString>&)
{
}
